/*
 * Wraps Qt's file calls for the rest of the program and converts between local date-times and
 * 100-nanosecond file times. The time routines run their bodies inside one wrapper that turns
 * whatever is thrown into EFileFunctionsError, while the existence tests and the deletion answer
 * with a bool. Loading and saving hand the work to ReadInputFile and TAtomicFile. No state is kept
 * between calls.
 */
#include "shell/FileFunctions.h"

#include "platform/InputFile.h"
#include "platform/ProcessStarter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/AtomicFile.h"

#ifndef TC_FILE_VERSION
#error "TC_FILE_VERSION must be defined by the build"
#endif

namespace {

// Milliseconds between 1601-01-01 and 1970-01-01 (UTC).
constexpr qint64 kFileTimeEpochOffsetMs = 11644473600000LL;
constexpr qint64 kTicksPerMs = 10000;

[[noreturn]] void Rethrow(const QString& routine, const QString& className, const QString& message)
{
    // The three texts go into one arg call, which fills the places in a single pass, so a "%1"
    // inside a caught message or path stays as it is.
    throw EFileFunctionsError(QStringLiteral("%1 Raised in %2. ( %3 )").arg(className, routine, message));
}

// Runs body; any exception leaves as EFileFunctionsError naming the routine.
template <typename Fn>
auto Wrapped(const QString& routine, Fn body) -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        Rethrow(routine, caught.ClassName, caught.Message);
    }
}

}  // namespace

TDateTime FileTimeToDateTimeEx(TFileTime fileTime)
{
    return Wrapped(QStringLiteral("FileTimeToDateTimeEx"), [&] {
        // A negative time becomes a null QDateTime, which the validity test below rejects. The
        // division drops ticks below a millisecond: 116444736000000000 gives 11644473600000 ms,
        // and minus the offset that is 0, the start of 1970.
        const QDateTime utc = fileTime < 0
            ? QDateTime()
            : QDateTime::fromMSecsSinceEpoch(fileTime / kTicksPerMs - kFileTimeEpochOffsetMs, Qt::UTC);
        const QDateTime local = utc.toLocalTime();
        if (!local.isValid() || local.date().year() > 9999)
            throw EConvertError(QStringLiteral("Invalid file time %1").arg(fileTime));
        return DateTimeFromQDateTime(local);
    });
}

TFileTime DateTimeToFileTimeEx(TDateTime dateTime)
{
    return Wrapped(QStringLiteral("DateTimeToFileTimeEx"), [&] {
        const QDateTime local = QDateTimeFromDateTime(dateTime);
        if (!local.isValid())
            throw EConvertError(QStringLiteral("Invalid date-time %1").arg(dateTime));
        const qint64 ms = local.toMSecsSinceEpoch() + kFileTimeEpochOffsetMs;
        if (ms < 0)
            throw EConvertError(QStringLiteral("Date-time before 1601: %1").arg(dateTime));
        return TFileTime(ms * kTicksPerMs);
    });
}

TDateTime SetFileUpdateDateTime(const QString& path, TDateTime dateTime)
{
    if (!(dateTime > 0))
        return 0;
    return Wrapped(QStringLiteral("SetFileUpdateDateTime"), [&] {
        QFile file(path);
        // ExistingOnly keeps the open from creating the file should it vanish after the isFile
        // test.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            throw EFileFunctionsError(QStringLiteral("ファイルのオープンに失敗しました。( %1 )").arg(path));
        const TFileTime fileTime = DateTimeToFileTimeEx(dateTime);
        const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(
            fileTime / kTicksPerMs - kFileTimeEpochOffsetMs, Qt::UTC);
        if (!file.setFileTime(stamp, QFileDevice::FileModificationTime)
            || !file.setFileTime(stamp, QFileDevice::FileAccessTime))
            throw EInOutError(file.errorString());
        return FileTimeToDateTimeEx(fileTime);
    });
}

QString GetLongFileName(const QString& path)
{
    QString result = path;
    // "/a//" becomes "/a", while the size test keeps the root "/".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QString GetAppFileVersion() { return QStringLiteral(TC_FILE_VERSION); }

bool LongPathFileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool LongPathDirectoryExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool LongPathForceDirectories(const QString& path) { return !path.isEmpty() && QDir().mkpath(path); }

QByteArray LoadFileBytes(const QString& path, qint64 maxSize)
{
    return ReadInputFile(path, maxSize);
}

void SaveFileBytes(const QString& path, const QByteArray& bytes, TFileSync sync)
{
    TAtomicFile file(path, sync);
    // The order matters: commit is reached only after a full write, so a short one never replaces
    // the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

bool DeletePathByShell(const QString& path, bool toRecycleBin)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink lets such a link be
    // deleted too.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return false;
    if (toRecycleBin)
        return QFile::moveToTrash(path);
    // A link to a folder is removed as a link; removeRecursively would delete the contents of the
    // folder it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

void ShellExecuteOpen(const QString& fileOrUrl) { TProcessStarter::Instance().OpenWithDesktop(fileOrUrl); }
