// hivewriter <user|machine> <key> <prefix> <count>
// Writes count values into key of the hive under the data root that
// TOVELINCONNECT2020_ROOT names (see HiveWriter.h); exits 0 when all went well.

#include "HiveWriter.h"

#include <QTextStream>

int main(int argc, char** argv)
{
    if (argc != 5) {
        QTextStream(stderr) << "usage: hivewriter <user|machine> <key> <prefix> <count>\n";
        return 2;
    }
    const THive hive = qstrcmp(argv[1], "machine") == 0 ? THive::LocalMachine : THive::CurrentUser;
    const QString error = HiveWriterRun(hive, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), atoi(argv[4]));
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    return 0;
}
