#include "platform/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <new>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Fail(const QString& path, const QString& why)
{
    throw EFileStreamError(QStringLiteral("Cannot read file \"%1\". %2").arg(QDir::toNativeSeparators(path), why));
}

QString TooLarge(qint64 size, qint64 maxSize)
{
    return QStringLiteral("The file is larger than %1 bytes (%2 bytes).").arg(maxSize).arg(size);
}

// Reads at most maxSize bytes and one more, to see a file that grew past the limit.
QByteArray ReadBounded(QFile& file, const QString& path, qint64 size, qint64 maxSize)
{
    QByteArray bytes;
    try {
        bytes.resize(qsizetype(std::min(size, maxSize) + 1));
    } catch (const std::bad_alloc&) {
        Fail(path, QStringLiteral("Not enough memory for %1 bytes.").arg(size));
    }
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            Fail(path, file.errorString());
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxSize)
        Fail(path, TooLarge(got, maxSize));
    bytes.truncate(qsizetype(got));
    return bytes;
}

}  // namespace

QByteArray ReadInputFile(const QString& path, qint64 maxSize)
{
    try {
        QFile file;
#ifdef Q_OS_UNIX
        // Opened without blocking and checked on the open descriptor, so that a FIFO
        // put in the file's place never holds the reader and nothing swapped in between
        // a check and the read gets through.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            Fail(path, QString::fromLocal8Bit(std::strerror(errno)));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            Fail(path, QStringLiteral("It is no regular file."));
        }
        const qint64 size = st.st_size;
        if (size > maxSize) {
            ::close(fd);
            Fail(path, TooLarge(size, maxSize));
        }
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            Fail(path, file.errorString());
        }
#else
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            Fail(path, QStringLiteral("It is no regular file."));
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            Fail(path, file.errorString());
        const qint64 size = file.size();
        if (size > maxSize)
            Fail(path, TooLarge(size, maxSize));
#endif
        return ReadBounded(file, path, size, maxSize);
    } catch (const std::bad_alloc&) {
        Fail(path, QStringLiteral("Not enough memory."));
    }
}
