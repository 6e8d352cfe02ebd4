#include "platform/DirReplace.h"

#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(DirReplaceTest, PutsTheNewFolderInPlaceAndHandsBackTheOld)
{
    TTestDataRoot root;
    const QString target = root.FilePath(QStringLiteral("store/5"));
    const QString staging = root.FilePath(QStringLiteral("store/.5.~staging"));
    WriteTestFile(QDir(staging).filePath(QStringLiteral("a")), "new");
    // No folder yet: a plain rename.
    ASSERT_TRUE(ReplaceDirWith(staging, target));
    EXPECT_EQ(ReadTestFile(QDir(target).filePath(QStringLiteral("a"))), "new");
    EXPECT_FALSE(QDir(staging).exists());

    WriteTestFile(QDir(staging).filePath(QStringLiteral("b")), "newer");
    ASSERT_TRUE(ReplaceDirWith(staging, target));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"b"});
    EXPECT_EQ(QDir(staging).entryList(QDir::Files), QStringList{"a"});

    // A missing staging folder moves nothing.
    QDir(staging).removeRecursively();
    EXPECT_FALSE(ReplaceDirWith(staging, target));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{"b"});
}
