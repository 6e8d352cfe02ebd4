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

TEST(DirReplaceTest, ParkedFoldersOfACutSwapAreRestored)
{
    // What a swap without exchange leaves when cut short: between its first two renames
    // only the parked old folder ("5"); after the second one both ("6", whose parked
    // copy is the old one).
    TTestDataRoot root;
    const QDir store(root.FilePath(QStringLiteral("store")));
    WriteTestFile(store.filePath(QStringLiteral("5.~old/a")), "old 5");
    WriteTestFile(store.filePath(QStringLiteral("6/b")), "new 6");
    WriteTestFile(store.filePath(QStringLiteral("6.~old/a")), "old 6");
    WriteTestFile(store.filePath(QStringLiteral("7/c")), "untouched");

    EXPECT_EQ(RestoreParkedDirs(store.path()), QStringList{store.filePath(QStringLiteral("5"))});
    EXPECT_EQ(store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), QStringList({"5", "6", "7"}));
    EXPECT_EQ(ReadTestFile(store.filePath(QStringLiteral("5/a"))), "old 5");
    EXPECT_EQ(ReadTestFile(store.filePath(QStringLiteral("6/b"))), "new 6");
    EXPECT_TRUE(RestoreParkedDirs(store.path()).isEmpty());

    EXPECT_TRUE(IsParkedDirName(QStringLiteral("5.~old")));
    EXPECT_FALSE(IsParkedDirName(QStringLiteral(".~old")));
    EXPECT_FALSE(IsParkedDirName(QStringLiteral("5")));
}
