#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QMutex>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::atomic<quint64> gCounter{0};

const QRegularExpression& TemporaryNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.~tcw(\\d+)-\\d+\\z"));
    return pattern;
}

QMutex gHookLock;
TAtomicFile::TStepHook gStepHook;
TAtomicFile::TFaultHook gFaultHook;

// Tells the hooks of a step; false when a test makes the step fail.
bool Step(const char* step, const QString& path)
{
    TAtomicFile::TStepHook hook;
    TAtomicFile::TFaultHook fault;
    {
        QMutexLocker lock(&gHookLock);
        hook = gStepHook;
        fault = gFaultHook;
    }
    if (hook)
        hook(QString::fromLatin1(step), path);
    return !fault || !fault(QString::fromLatin1(step), path);
}

const QString InjectedFault = QStringLiteral("Input/output error (injected)");

// Syncs an open file's data to the disk; the reason on failure. A file system that
// cannot sync (EINVAL) counts as done.
bool SyncHandle(int handle, QString* reason, bool dataOnly)
{
#ifdef Q_OS_UNIX
    if ((dataOnly ? ::fdatasync(handle) : ::fsync(handle)) == 0 || errno == EINVAL || errno == EROFS)
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(strerror(errno));
    return false;
#else
    (void)handle;
    (void)reason;
    (void)dataOnly;
    return true;
#endif
}

bool SyncPath(const QString& path, QString* reason);

}  // namespace

TAtomicFile::TAtomicFile(const QString& targetPath, TFileSync sync) : FTarget(targetPath), FSync(sync) {}

TAtomicFile::~TAtomicFile()
{
    if (!FCommitted)
        cancelWriting();
}

bool TAtomicFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("TAtomicFile: open for writing once"));
        return false;
    }
    FWriteError = false;
    FCommitted = false;
    setFileName(TemporaryPathFor(FTarget));
    if (!QFile::open(mode | NewOnly | Truncate))
        return false;
    // An existing target keeps its permissions.
    const QFileInfo existing(FTarget);
    if (existing.exists())
        setPermissions(existing.permissions());
    return true;
}

qint64 TAtomicFile::writeData(const char* data, qint64 len)
{
    const qint64 written = QFile::writeData(data, len);
    if (written != len)
        FWriteError = true;
    return written;
}

bool TAtomicFile::commit()
{
    if (!isOpen())
        return false;
    bool flushed = flush();
    QString flushError = errorString();
    // On the disk before it takes the target's place: a rename that reaches the disk
    // before the data would leave an empty file there after a power cut.
    if (flushed && !FWriteError && FSync == TFileSync::Durable) {
        flushed = Step("sync file", fileName()) ? SyncHandle(handle(), &flushError, true) : false;
        if (!flushed && flushError.isEmpty())
            flushError = InjectedFault;
    }
    QFile::close();
    if (!flushed || FWriteError || error() != NoError) {
        const QString reason = !flushed || FWriteError ? flushError : errorString();
        QFile::remove(fileName());
        setErrorString(reason);
        return false;
    }
    // rename() replaces the target in one step.
    if (FSync == TFileSync::Durable)
        Step("rename", FTarget);
    if (std::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(FTarget).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(fileName());
        setErrorString(reason);
        return false;
    }
    FCommitted = true;
    if (FSync == TFileSync::Durable) {
        const QString folder = QFileInfo(FTarget).absolutePath();
        Step("sync folder", folder);
        SyncPath(folder, nullptr);
    }
    return true;
}

void TAtomicFile::SetStepHookForTesting(TStepHook hook)
{
    QMutexLocker lock(&gHookLock);
    gStepHook = std::move(hook);
}

void TAtomicFile::SetFaultHookForTesting(TFaultHook hook)
{
    QMutexLocker lock(&gHookLock);
    gFaultHook = std::move(hook);
}

bool SyncPathToDisk(const QString& path, QString* reason)
{
    if (!Step("sync path", path)) {
        if (reason)
            *reason = InjectedFault;
        return false;
    }
    return SyncPath(path, reason);
}

// The bytes go in pieces of 32 KiB: one write of a whole photo lets the page cache take
// pages of up to megabytes at once, and on a virtual machine that hands free memory back
// to its host filling those fresh pages cost several times the copy itself; pieces of
// 32 KiB and less wrote at the speed of memory.
bool WriteWhole(const QString& path, const QByteArray& data, QString* reason)
{
    constexpr qsizetype piece = 32 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    QString failure;
    if (!Step("write", path))
        failure = InjectedFault;
    for (qsizetype at = 0; at < data.size() && failure.isEmpty(); at += piece) {
        const qsizetype n = qMin(piece, data.size() - at);
        if (file.write(data.constData() + at, n) != n)
            failure = file.errorString();
    }
    if (failure.isEmpty())
        StartWriteBack(file.handle());
    // A file system may report a failed write only at the close.
    file.close();
    if (failure.isEmpty() && file.error() != QFileDevice::NoError)
        failure = file.errorString();
    if (failure.isEmpty() && !Step("close", path))
        failure = InjectedFault;
    if (failure.isEmpty())
        return true;
    QFile::remove(path);
    if (reason)
        *reason = failure;
    return false;
}

namespace {

bool SyncPath(const QString& path, QString* reason)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    const bool synced = SyncHandle(fd, reason, false);
    ::close(fd);
    return synced;
#else
    (void)path;
    (void)reason;
    return true;
#endif
}

}  // namespace

void TAtomicFile::cancelWriting()
{
    if (fileName().isEmpty() || FCommitted)
        return;
    if (isOpen())
        QFile::close();
    QFile::remove(fileName());
}

void StartWriteBack(int handle)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
#endif
}

QString TAtomicFile::TemporaryPathFor(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
           + QStringLiteral(".~tcw%1-%2").arg(QCoreApplication::applicationPid()).arg(++gCounter);
}

bool TAtomicFile::ProcessRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return pid == QCoreApplication::applicationPid();
#endif
}

bool TAtomicFile::IsTemporaryName(const QString& fileName)
{
    return TemporaryNamePattern().match(fileName).hasMatch();
}

QStringList TAtomicFile::RemoveStaleTemporaryFiles(const QStringList& folders, bool recursive)
{
    QStringList removed;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QRegularExpressionMatch match = TemporaryNamePattern().match(info.fileName());
            if (!match.hasMatch() || ProcessRuns(match.captured(1).toLongLong()))
                continue;
            if (QFile::remove(info.filePath()))
                removed.append(info.filePath());
        }
    }
    return removed;
}
