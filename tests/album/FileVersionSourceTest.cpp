/*
 * Builds small program images in memory with PeImageWriter and checks the file version read from
 * them. ReadPeFileVersion works on bytes alone, while TFileVersionSource reads a file by its path;
 * both give the empty string when there is no version to be had.
 */
#include "album/FileVersionSource.h"

#include "AlbumTestFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace PeImageWriter;

TEST(FileVersionSourceTest, ReadsFileVersionOfFirstTranslation)
{
    const QByteArray info = VersionInfo({{QStringLiteral("040904b0"), QStringLiteral("1.0.0.0")},
                                         {QStringLiteral("041104B0"), QStringLiteral("18.10.0.3")}},
                                        {{0x411, 0x4B0}, {0x409, 0x4B0}});
    EXPECT_EQ(ReadPeFileVersion(Image(info)), QStringLiteral("18.10.0.3"));
    EXPECT_EQ(ReadPeFileVersion(Image(info, true)), QStringLiteral("18.10.0.3"));
    // Without a translation list the first string table counts.
    EXPECT_EQ(ReadPeFileVersion(Image(VersionInfo({{QStringLiteral("040904b0"), QStringLiteral("16.2")}}, {}))),
              QStringLiteral("16.2"));
    // A translation without its string table: no version.
    EXPECT_EQ(ReadPeFileVersion(Image(VersionInfo({{QStringLiteral("040904b0"), QStringLiteral("16.2")}},
                                                  {{0x411, 0x3A4}}))),
              QString());
}

TEST(FileVersionSourceTest, AnythingElseHasNoVersion)
{
    // The whole image must give 17.0 first; only then does an empty result below come from the
    // cut.
    const QByteArray good = ImageWithVersion(QStringLiteral("17.0"));
    ASSERT_EQ(ReadPeFileVersion(good), QStringLiteral("17.0"));
    EXPECT_EQ(ReadPeFileVersion(QByteArray()), QString());
    EXPECT_EQ(ReadPeFileVersion(QByteArray("#!/bin/sh\necho\n")), QString());
    // Cut anywhere, the image yields no version and reads nothing outside the buffer.
    for (qsizetype size : {qsizetype(2), qsizetype(0x40), qsizetype(0x100), qsizetype(0x410), good.size() - 40})
        EXPECT_EQ(ReadPeFileVersion(good.left(size)), QString()) << size;
    // A data entry pointing far outside the image.
    QByteArray broken = good;
    // 0x7FFFFFF0 is just below the signed 32-bit limit: adding a length of 16 to it in that type
    // would already overflow.
    Put32(broken, 0x400 + 0x4C, 0x7FFFFFF0);
    EXPECT_EQ(ReadPeFileVersion(broken), QString());
}

TEST(FileVersionSourceTest, PeSourceReadsTheFile)
{
    TTestDataRoot root;
    const QString path = root.FilePath(QStringLiteral("VORNALE.EXE"));
    WriteFile(path, ImageWithVersion(QStringLiteral("18.9")));
    EXPECT_EQ(TFileVersionSource::Instance().FileVersion(path), QStringLiteral("18.9"));
    EXPECT_EQ(TFileVersionSource::Instance().FileVersion(root.FilePath(QStringLiteral("missing.exe"))), QString());
}
