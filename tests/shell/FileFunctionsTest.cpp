/*
 * Checks file time conversion, the setting of a file's time stamps, and the saving, loading and
 * deleting of files and folders. The conversion tests work on pure values in a fixed time zone,
 * while the others work on real files in a temporary folder that goes away with the test. Failures
 * are expected as exceptions whose text names the routine, except for the folder and delete calls,
 * which answer with a bool.
 */
#include "shell/FileFunctions.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TFileTime FileTimeOfUtc(const QDateTime& utc)
{
    // A file time counts steps of 100 ns from 1601-01-01 UTC. The addend is the milliseconds from
    // there to 1970-01-01, and one millisecond is 10000 steps, so the instant 1970-01-01 00:00
    // becomes 116444736000000000.
    return (utc.toMSecsSinceEpoch() + 11644473600000LL) * 10000;
}

}  // namespace

// Local and UTC file times convert with the offset in force at the date itself: a
// winter and a summer instant in a zone with summer time differ by their own offsets.
TEST(FileFunctionsTest, FileTimeConversionUsesOffsetAtThatDate)
{
    // Central European time by its rule (needs no time zone database).
    TScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    // In this zone noon UTC is 13:00 in January and 14:00 in July. Using one offset for both dates
    // would put one of the two cases an hour off.
    const struct {
        QDateTime utc;
        TDateTime local;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC), EncodeDateTime(2024, 1, 15, 13, 0, 0, 0)},
        {QDateTime(QDate(2024, 7, 15), QTime(12, 0, 0, 250), Qt::UTC), EncodeDateTime(2024, 7, 15, 14, 0, 0, 250)},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FileTimeToDateTimeEx(FileTimeOfUtc(c.utc)), c.local);
        EXPECT_EQ(DateTimeToFileTimeEx(c.local), FileTimeOfUtc(c.utc));
    }
}

TEST(FileFunctionsTest, ConversionFailuresNameTheRoutine)
{
    try {
        // The last day of 1600 lies before the zero point of file times, so it has no valid value.
        DateTimeToFileTimeEx(EncodeDate(1600, 12, 31));
        FAIL() << "no exception";
    } catch (const EFileFunctionsError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("EConvertError Raised in DateTimeToFileTimeEx. ( ")))
            << e.message().toStdString();
    }
    EXPECT_THROW(FileTimeToDateTimeEx(-1), EFileFunctionsError);
}

TEST(FileFunctionsTest, SetFileUpdateDateTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    WriteTestFile(path, "jpeg");
    const QDateTime before = QFileInfo(path).lastModified();

    // Time 0 touches nothing.
    EXPECT_EQ(SetFileUpdateDateTime(path, 0), 0);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);

    const TDateTime when = EncodeDateTime(2023, 8, 9, 10, 11, 12, 0);
    EXPECT_DOUBLE_EQ(SetFileUpdateDateTime(path, when), when);
    // The expected QDateTime has no time spec and is therefore local time, just as the value
    // passed in is taken as local.
    EXPECT_EQ(QFileInfo(path).lastModified(), QDateTime(QDate(2023, 8, 9), QTime(10, 11, 12)));
    EXPECT_EQ(QFileInfo(path).lastRead(), QDateTime(QDate(2023, 8, 9), QTime(10, 11, 12)));
    EXPECT_EQ(LoadFileBytes(path), QByteArray("jpeg"));  // content kept

    // A missing file: the open failure, wrapped with the routine's name; nothing created.
    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    try {
        SetFileUpdateDateTime(missing, when);
        FAIL() << "no exception";
    } catch (const EFileFunctionsError& e) {
        // The inner open error appears inside the outer text, with its class name in front and the
        // path in its own brackets.
        EXPECT_EQ(e.message(), QStringLiteral("EFileFunctionsError Raised in SetFileUpdateDateTime. ( "
                                              "ファイルのオープンに失敗しました。( %1 ) )").arg(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(FileFunctionsTest, SaveLoadExistsAndDelete)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/工事"));
    EXPECT_FALSE(LongPathDirectoryExists(folder));
    EXPECT_TRUE(LongPathForceDirectories(folder));
    EXPECT_TRUE(LongPathDirectoryExists(folder));
    EXPECT_FALSE(LongPathFileExists(folder));
    EXPECT_FALSE(LongPathForceDirectories(QString()));

    const QString file = folder + QStringLiteral("/data.bin");
    SaveFileBytes(file, QByteArray("old"));
    // The second save replaces the old content completely. The zero byte in the middle shows that
    // the length comes from the byte array and not from a terminator.
    SaveFileBytes(file, QByteArray("new\0bytes", 9));
    EXPECT_TRUE(LongPathFileExists(file));
    EXPECT_EQ(LoadFileBytes(file), QByteArray("new\0bytes", 9));
    // Saving does not create missing folders; LongPathForceDirectories has to run first.
    EXPECT_THROW(SaveFileBytes(dir.filePath(QStringLiteral("none/x.bin")), "x"), EFileStreamError);
    EXPECT_THROW(LoadFileBytes(dir.filePath(QStringLiteral("none.bin"))), EFileStreamError);

    EXPECT_EQ(GetLongFileName(folder + QStringLiteral("/")), folder);

    // A folder goes with everything in it, without asking.
    EXPECT_TRUE(DeletePathByShell(dir.filePath(QStringLiteral("a")), false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
    // The folder is already gone here, and deleting a missing path answers false instead of
    // throwing.
    EXPECT_FALSE(DeletePathByShell(dir.filePath(QStringLiteral("a")), false));
}

TEST(FileFunctionsTest, AppFileVersionHasFourNumbers)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(GetAppFileVersion()).hasMatch());
}
