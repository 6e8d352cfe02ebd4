// instancepeer: another process of the program, driven by the platform tests.
//   lock <name>                 takes the instance lock; prints "acquired", "busy" or
//                               "failed"; when acquired holds it until stdin closes
//   serve <name>                takes the lock and serves hand-overs (answer: the
//                               block's size; each block printed as "block <sha1>")
//                               until stdin closes; prints "listening" when ready
//   send <name> <text> <ms>     hands the text (UTF-8) over; prints the answer or "none"
//   wait                        runs until stdin closes
//   record <file> <args...>     writes its working folder and arguments, one a line,
//                               to the file (through a temporary file) and ends

#include "platform/HandOver.h"
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

void Print(const QString& line)
{
    QTextStream(stdout) << line << '\n';
    std::fflush(stdout);
}

void WaitForStdinToClose()
{
    char buffer[256];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);

    if (mode == QLatin1String("lock") && args.size() == 2) {
        TInstanceLock lock(args[1]);
        const TLockState state = lock.TryLock();
        Print(state == lsAcquired ? QStringLiteral("acquired") : state == lsBusy ? QStringLiteral("busy")
                                                                                 : QStringLiteral("failed"));
        if (state == lsAcquired)
            WaitForStdinToClose();
        return 0;
    }
    if (mode == QLatin1String("serve") && args.size() == 2) {
        TInstanceLock lock(args[1]);
        if (lock.TryLock() != lsAcquired) {
            Print(QStringLiteral("busy"));
            return 1;
        }
        THandOverServer server(args[1], [](const QByteArray& block) {
            Print(QStringLiteral("block ") + QString::fromLatin1(QCryptographicHash::hash(block, QCryptographicHash::Sha1).toHex()));
            return qint32(block.size());
        });
        if (!server.Listen()) {
            Print(QStringLiteral("failed"));
            return 1;
        }
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[256];
            if (::read(0, buffer, sizeof buffer) <= 0)
                app.quit();
        });
        Print(QStringLiteral("listening"));
        return app.exec();
    }
    if (mode == QLatin1String("send") && args.size() == 4) {
        const std::optional<qint32> answer = THandOverClient::Send(args[1], args[2].toUtf8(), args[3].toInt());
        Print(answer ? QString::number(*answer) : QStringLiteral("none"));
        return 0;
    }
    if (mode == QLatin1String("wait") && args.size() == 1) {
        WaitForStdinToClose();
        return 0;
    }
    if (mode == QLatin1String("record") && args.size() >= 2) {
        QSaveFile file(args[1]);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QStringList lines = QStringList{QDir::currentPath()} + args.mid(2);
        file.write(lines.join(u'\n').toUtf8());
        return file.commit() ? 0 : 1;
    }
    QTextStream(stderr) << "usage: instancepeer lock|serve|send|wait|record ...\n";
    return 2;
}
