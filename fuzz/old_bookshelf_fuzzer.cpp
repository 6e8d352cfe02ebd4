// Reads arbitrary bytes as a bookshelf folder of the older album product releases:
// the bytes up to a NUL byte are its BKSPROF.DAT, the rest its KOUJI.XML. The folder
// reads or raises the bookshelf's own error; dates are 0 or real days; a name line put
// in front of an ASCII-compatible profile is the name that counts.

#include "album/OldPellaroBookShelf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        __builtin_trap();
}

bool PlausibleDate(TDateTime date)
{
    // 0 or a day between 0001-01-01 and 9999-12-31.
    return date == 0 || (date >= -693593 && date <= 2958465 && date == qint64(date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    QByteArray profile = split < 0 ? input : input.left(split);
    const QByteArray xml = split < 0 ? QByteArray() : input.mid(split + 1);
    const bool asciiCompatible = !profile.startsWith("\xFF\xFE") && !profile.startsWith("\xFE\xFF")
                                 && !profile.startsWith("\xEF\xBB\xBF");
    if (asciiCompatible)
        profile.prepend("BksName=fuzz name\r\n");

    const QString folder = root.filePath(QStringLiteral("BKS00001"));
    QDir().mkpath(folder);
    Write(folder + QStringLiteral("/BKSPROF.DAT"), profile);
    Write(folder + QStringLiteral("/KOUJI.XML"), xml);
    try {
        const TOldPellaroBookShelf shelf(folder);
        if (!PlausibleDate(shelf.StartDT()) || !PlausibleDate(shelf.FinishDT()))
            __builtin_trap();
        if (asciiCompatible && shelf.BookShelfName() != QLatin1String("fuzz name"))
            __builtin_trap();
        static volatile qsizetype sink;
        sink = shelf.KoujiId().size() + shelf.Hachusha().size() + shelf.Juchuusha().size() + shelf.KijunNo()
               + shelf.Nendo() + shelf.DataFolderNum();
    } catch (const EOldPellaroBookShelfError&) {
    }
    return 0;
}
