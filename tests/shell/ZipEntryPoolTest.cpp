/*
 * Gives lists of files to a TZipEntryPool and checks what comes back for each index. The test
 * thread calls Wait(i), reads the entry's bytes from memory or from its temporary file, then calls
 * Release(i). The stored bytes are inflated again with plain zlib and held against the contents
 * written at the start, so the check does not rely on the pool's own code.
 */
#include "shell/ZipEntryPool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Expects a raw deflate stream, which negative window bits select, since zip entries carry no zlib
// header. A failure returns a text in place of the data, so the caller's comparison fails and
// shows it.
QByteArray Inflate(const QByteArray& raw)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return "inflateInit2 failed";
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    int result = Z_OK;
    // A cut-off stream also ends the loop: with no input left, inflate makes no progress and
    // returns Z_BUF_ERROR.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray("inflate failed");
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

QStringList SpoolFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("zipentry_*")}, QDir::Files | QDir::Hidden);
}

// Four workers under a budget too small for any entry: the entry the writer waits for
// still starts, so every entry comes out whole and in order, large ones through a
// temporary file that goes when released; an unreadable file fails alone.
TEST(ZipEntryPool, EveryEntryComesOutWholeUnderATinyBudget)
{
    QTemporaryDir tmp;
    QStringList files;
    QList<QByteArray> contents;
    for (int i = 0; i < 24; ++i) {
        // Sizes fall on both sides of the 2000-byte limit: i = 3 gives 3000 bytes and i = 12 gives
        // 6000, while i = 23 gives only 46.
        const QByteArray data = QByteArray::number(i).repeated(i % 3 == 0 ? 3000 : i);
        const QString path = tmp.filePath(QStringLiteral("f%1").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        files.append(path);
        contents.append(data);
    }
    // Inserted in both lists at once, so index i still pairs a file with its contents.
    files.insert(5, tmp.filePath(QStringLiteral("missing")));
    contents.insert(5, QByteArray());

    TZipEntryPool pool(files, QByteArray(), tmp.path(), {4, 1, 2000});
    for (int i = 0; i < pool.Count(); ++i) {
        const TZipEntryOutput& entry = pool.Wait(i);
        if (i == 5) {
            EXPECT_TRUE(entry.Error.contains(QStringLiteral("missing"))) << entry.Error.toStdString();
            pool.Release(i);
            continue;
        }
        ASSERT_TRUE(entry.Error.isEmpty()) << entry.Error.toStdString();
        // The plain size decides, not the compressed one: 3000 equal digits deflate to a few bytes
        // and still go to a file.
        const bool spooled = contents.at(i).size() >= 2000;
        EXPECT_EQ(!entry.SpoolPath.isEmpty(), spooled) << i;
        const QByteArray stored = spooled ? ReadFile(entry.SpoolPath) : entry.Data;
        EXPECT_EQ(stored.size(), entry.StoredSize) << i;
        EXPECT_EQ(Inflate(stored), contents.at(i)) << i;
        EXPECT_EQ(entry.Size, contents.at(i).size());
        EXPECT_EQ(entry.Crc, crc32(0, reinterpret_cast<const Bytef*>(contents.at(i).constData()), uInt(contents.at(i).size())));
        const QString spool = entry.SpoolPath;
        pool.Release(i);
        if (spooled) {
            EXPECT_FALSE(QFile::exists(spool));
        }
    }
    EXPECT_TRUE(pool.FirstError().contains(QStringLiteral("missing")));
}

// A pool dropped half-way (an aborted zip) stops its workers and leaves no temporary file.
TEST(ZipEntryPool, DroppedHalfWayStopsAndLeavesNoTemporaryFile)
{
    QTemporaryDir tmp;
    QStringList files;
    for (int i = 0; i < 40; ++i) {
        const QString path = tmp.filePath(QStringLiteral("f%1").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file is above the 100000-byte limit, and all 40 together stay near 12 MB, far under
        // the budget of 1 GiB.
        file.write(QByteArray(300000 + i, char('a' + i % 26)));
        files.append(path);
    }
    {
        TZipEntryPool pool(files, QByteArrayLiteral("pw"), tmp.path(), {3, qint64(1) << 30, 100000});
        ASSERT_TRUE(pool.Wait(2).Error.isEmpty());
    }
    EXPECT_EQ(SpoolFiles(tmp.path()), QStringList());
}

}  // namespace
