#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

std::atomic<quint64> gCounter{0};

const QRegularExpression& TemporaryNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.~tcw(\\d+)-\\d+$"));
    return pattern;
}

QString TemporaryPathFor(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
           + QStringLiteral(".~tcw%1-%2").arg(QCoreApplication::applicationPid()).arg(++gCounter);
}

bool ProcessRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return pid == QCoreApplication::applicationPid();
#endif
}

}  // namespace

TAtomicFile::TAtomicFile(const QString& targetPath) : FTarget(targetPath) {}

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
    const bool flushed = flush();
    const QString flushError = errorString();
    QFile::close();
    if (!flushed || FWriteError || error() != NoError) {
        const QString reason = !flushed || FWriteError ? flushError : errorString();
        QFile::remove(fileName());
        setErrorString(reason);
        return false;
    }
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(FTarget).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(fileName());
        setErrorString(reason);
        return false;
    }
    FCommitted = true;
    return true;
}

void TAtomicFile::cancelWriting()
{
    if (fileName().isEmpty() || FCommitted)
        return;
    if (isOpen())
        QFile::close();
    QFile::remove(fileName());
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
