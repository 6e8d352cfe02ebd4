/*
 * Turns a name into a lock file in the runtime folder and holds an exclusive lock on it. TryLock
 * makes the folder, opens or creates the file and asks for the lock without waiting; FData is
 * filled only once that succeeded, so a non-null FData is the whole record of being the holder. On
 * Unix the lock hangs on the open descriptor and closing it gives the lock up; elsewhere QLockFile
 * does the work.
 */
#include "platform/InstanceLock.h"

#include "platform/Folders.h"
#include "platform/LogSink.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace {

QString RuntimeDir()
{
    const QString root = TPlatformFolders::Root();
    if (!root.isEmpty())
        return root + QStringLiteral("/Run");
    // Per user and private to the user ($XDG_RUNTIME_DIR, or a folder Qt makes).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? TPlatformFolders::UserAppData() + QStringLiteral("/.run") : runtime;
}

QString FileNameOf(const QString& name)
{
    // Each odd character is replaced one for one: "a/b" gives "a_b", ".x" gives "_.x" and an empty
    // name gives "_". No separator survives, so the name cannot lead out of the runtime folder.
    QString safe = name;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        u == u'-' || u == u'_' || u == u'.' || u == u'{' || u == u'}';
        if (!ok)
            c = u'_';
    }
    if (safe.isEmpty() || safe.startsWith(u'.'))
        safe.prepend(u'_');
    return safe;
}

}  // namespace

#ifdef Q_OS_UNIX
struct TInstanceLock::TData {
    int Fd = -1;
};
#else
struct TInstanceLock::TData {
    // With a stale time of 0 the age of the lock file alone never makes it stale, so an instance
    // that runs for days keeps its lock.
    explicit TData(const QString& path) : Lock(path) { Lock.setStaleLockTime(0); }
    QLockFile Lock;
};
#endif

QString TInstanceLock::RuntimePath(const QString& name, const QString& suffix)
{
    return RuntimeDir() + u'/' + FileNameOf(name) + suffix;
}

TInstanceLock::TInstanceLock(const QString& name) : FPath(RuntimePath(name, QStringLiteral(".lock"))) {}

TInstanceLock::~TInstanceLock() { Unlock(); }

#ifdef Q_OS_UNIX

TLockState TInstanceLock::TryLock()
{
    // A second open of the file would get its own descriptor, and flock would then report this
    // object's own lock as busy.
    if (FData)
        return lsAcquired;
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    // Close-on-exec: a program started from here must not keep the lock alive.
    const int fd = ::open(QFile::encodeName(FPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        platform::Log(QStringLiteral("TInstanceLock"),
                      QStringLiteral("open(%1) failed.(%2)").arg(FPath, QString::fromLocal8Bit(strerror(errno))));
        return lsFailed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept before close(), which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return lsBusy;
        platform::Log(QStringLiteral("TInstanceLock"),
                      QStringLiteral("flock(%1) failed.(%2)").arg(FPath, QString::fromLocal8Bit(strerror(error))));
        return lsFailed;
    }
    FData = std::make_unique<TData>();
    FData->Fd = fd;
    return lsAcquired;
}

void TInstanceLock::Unlock()
{
    if (!FData)
        return;
    // The file stays: removing it would let a process that opened it just before
    // lock an orphan while a third one locks a new file.
    ::close(FData->Fd);
    FData.reset();
}

#else

TLockState TInstanceLock::TryLock()
{
    if (FData)
        return lsAcquired;
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    // Stays local until the lock is taken, so a failed try leaves FData null.
    auto data = std::make_unique<TData>(FPath);
    if (data->Lock.tryLock(0)) {
        FData = std::move(data);
        return lsAcquired;
    }
    return data->Lock.error() == QLockFile::LockFailedError ? lsBusy : lsFailed;
}

void TInstanceLock::Unlock() { FData.reset(); }

#endif

bool TInstanceLock::IsLocked() const { return FData != nullptr; }
