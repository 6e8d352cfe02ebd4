/*
 * Checks the process list twice: against the live system, by looking up a child it has just
 * started, and against a made-up proc tree whose entries are incomplete or odd. ReadProcFolder
 * takes the folder as an argument, which is what makes the second check possible.
 */
#include "platform/ProcessList.h"

#include "PeerProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ProcessList, FindsAChildWithItsFullPath)
{
    TPeer child({QStringLiteral("wait")});
    // QProcess gives 0 for a process that is not running, so a failed start stops here.
    ASSERT_GT(child.Pid(), 0);
    const QList<TProcessEntry> entries = TProcessList::Instance().Snapshot();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TProcessEntry& e) { return e.Pid == child.Pid(); });
    ASSERT_NE(it, entries.end());
    // Linux reports the executable with symbolic links resolved, so the expected path has to be
    // resolved as well.
    EXPECT_EQ(it->Path, QFileInfo(PeerProgram()).canonicalFilePath());
    EXPECT_EQ(it->Name, QStringLiteral("instancepeer"));
    EXPECT_EQ(it->ParentPid, qint64(getpid()));
}

TEST(ProcessList, SkipsWhatItCannotReadAndWhatEndsMidScan)
{
    TTestDataRoot root;
    const QString proc = root.FilePath(QStringLiteral("proc"));
    // A process of the album product; its name holds blanks and parentheses.
    WriteTestFile(proc + QStringLiteral("/101/stat"), "101 (Pellaro (x) y) S 1 101 101 0 -1\n");
    // The link's target need not exist: the path is taken from the text of the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/opt/Pellaro/Pellaro.exe"), proc + QStringLiteral("/101/exe")));
    // Another user's process or a kernel thread: no readable executable.
    WriteTestFile(proc + QStringLiteral("/102/stat"), "102 (kthreadd) S 0 0 0 0 -1\n");
    // Its executable was replaced since it started.
    WriteTestFile(proc + QStringLiteral("/103/stat"), "103 (app) S 101 103 103 0 -1\n");
    // Linux adds " (deleted)" to the link once the file is gone; the expected path below comes
    // without it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/gone/app (deleted)"), proc + QStringLiteral("/103/exe")));
    // Ended between reading its executable and its status.
    ASSERT_TRUE(QDir().mkpath(proc + QStringLiteral("/104")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/true"), proc + QStringLiteral("/104/exe")));
    // Neither "self" nor "12ab" is a plain number, so neither may yield an entry.
    WriteTestFile(proc + QStringLiteral("/self/stat"), "1 (x) S 0\n");
    WriteTestFile(proc + QStringLiteral("/12ab/stat"), "1 (x) S 0\n");

    const QList<TProcessEntry> entries = TProcessList::ReadProcFolder(proc);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].Pid, 101);
    // The parent follows the state letter after the last ")": "S 1" gives 1. Cutting at the first
    // ")" or counting blanks would hit the wrong field.
    EXPECT_EQ(entries[0].ParentPid, 1);
    EXPECT_EQ(entries[0].Path, QStringLiteral("/opt/Pellaro/Pellaro.exe"));
    EXPECT_EQ(entries[0].Name, QStringLiteral("Pellaro.exe"));
    EXPECT_EQ(entries[1].Pid, 103);
    EXPECT_EQ(entries[1].ParentPid, 101);
    EXPECT_EQ(entries[1].Path, QStringLiteral("/gone/app"));
    EXPECT_EQ(entries[1].Name, QStringLiteral("app"));

    EXPECT_TRUE(TProcessList::ReadProcFolder(root.FilePath(QStringLiteral("missing"))).isEmpty());
}

}  // namespace
