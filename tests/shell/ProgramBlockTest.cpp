/*
 * Checks the steps at the program's start and end: opening the log in the application's folder,
 * and running an accepted installer through a generated shell script. The installer's path and the
 * wish to run it are held in two globals, which the tests set through a guard object. Starting is
 * intercepted by a recorder, so only the last test runs a script, and there the installer is a
 * small script itself.
 */
#include "shell/ProgramBlock.h"

#include "platform/ProcessStarter.h"
#include "shell/AppFolders.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Records what would be started instead of starting it.
class TRecordingStarter : public TProcessStarter {
public:
    TRecordingStarter() { SetInstance(this); }
    ~TRecordingStarter() override { SetInstance(nullptr); }
    // Reports success without starting anything; the process id behind the last pointer is left
    // unset.
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir,
                       qint64*) override
    {
        Program = program;
        Arguments = arguments;
        WorkingDir = workingDir;
        ++Count;
        return true;
    }
    QString Program;
    QStringList Arguments;
    QString WorkingDir;
    int Count = 0;
};

// Sets the two globals for one scope and resets them on the way out, also when an ASSERT leaves
// the test early, so no state reaches the next test.
class TAcceptedUpdater {
public:
    TAcceptedUpdater(const QString& path, bool run)
    {
        AcceptedUpdaterPath = path;
        RunUpdaterOnExit = run;
    }
    ~TAcceptedUpdater()
    {
        AcceptedUpdaterPath.clear();
        RunUpdaterOnExit = false;
    }
};

}  // namespace

TEST(ProgramBlockTest, OpenAppLogCreatesTheFolderOrRunsWithout)
{
    {
        TTestDataRoot root;
        // A fixed clock makes the log's file name predictable.
        TFakeClock clock;
        ASSERT_TRUE(OpenAppLog());
        EXPECT_EQ(LogFilePath(), GetAppLogDir() + QStringLiteral("/20260401-093015.123.log"));
        // Closed while the folder still exists, and before the second block expects an empty log
        // path.
        CloseLogFile();
    }
    {
        // "Log" is taken by a file: no log, and no failure.
        TTestDataRoot root;
        // Creates the parent folder only, so that the log folder's own path is free for a plain
        // file.
        ASSERT_TRUE(QDir().mkpath(GetAppDataDir()));
        ASSERT_TRUE(WriteTestFile(GetAppLogDir(), "x"));
        EXPECT_FALSE(OpenAppLog());
        EXPECT_EQ(LogFilePath(), QString());
        // Writing without an open log must be harmless.
        WriteLog(QStringLiteral("TBootUtils"), QStringLiteral("lost"));
    }
}

TEST(ProgramBlockTest, UpdaterScriptNameAndText)
{
    // Only the last extension of the file name is replaced: Setup_2.1.exe keeps its 2.1, and the
    // dot in the folder d.l does not count.
    const struct {
        const char* Installer;
        const char* Script;
    } names[] = {
        {"/home/u/dl/Setup_2.1.exe", "/home/u/dl/Setup_2.1.sh"},
        {"/home/u/dl/setup", "/home/u/dl/setup.sh"},
        {"/home/u/d.l/setup.run", "/home/u/d.l/setup.sh"},
        // An installer that is a shell script is never overwritten by its update script.
        {"/home/u/dl/setup.sh", "/home/u/dl/setup.sh.sh"},
    };
    for (const auto& n : names)
        EXPECT_EQ(UpdaterScriptPath(QString::fromUtf8(n.Installer)), QString::fromUtf8(n.Script));

    // Inside single quotes the shell treats nothing as special, so only the quote itself needs
    // care: it's becomes 'it'\''s', which closes the string, adds an escaped quote and opens it
    // again. The -- keeps rm from taking a path for an option.
    EXPECT_EQ(UpdaterScriptText(QStringLiteral("/tmp/it's 工事/Setup.exe"), QStringLiteral("/tmp/it's 工事/Setup.sh")),
              QStringLiteral("'/tmp/it'\\''s 工事/Setup.exe' /VERYSILENT /AUTOUPDATE\n"
                             "rm -f -- '/tmp/it'\\''s 工事/Setup.exe'\n"
                             "rm -f -- '/tmp/it'\\''s 工事/Setup.sh'"));
}

// Only an accepted installer that still exists gets its script, started detached
// through the process starter.
TEST(ProgramBlockTest, RunsTheScriptOnlyForAnAcceptedExistingInstaller)
{
    TTestDataRoot root;
    // Must be in place before RunAcceptedUpdater is called, or a real shell would be started.
    TRecordingStarter starter;
    const QString installer = root.FilePath(QStringLiteral("Setup.exe"));
    const QString script = root.FilePath(QStringLiteral("Setup.sh"));
    {
        // The run is wanted, but the installer file does not exist yet.
        TAcceptedUpdater accepted(installer, true);
        EXPECT_FALSE(RunAcceptedUpdater());
    }
    ASSERT_TRUE(WriteTestFile(installer, "MZ"));
    {
        // Now the file exists, but the run is not wanted.
        TAcceptedUpdater accepted(installer, false);
        EXPECT_FALSE(RunAcceptedUpdater());
    }
    // A refused run leaves no script behind and starts nothing.
    EXPECT_FALSE(QFileInfo::exists(script));
    EXPECT_EQ(starter.Count, 0);

    TAcceptedUpdater accepted(installer, true);
    EXPECT_TRUE(RunAcceptedUpdater());
    EXPECT_EQ(starter.Count, 1);
    EXPECT_EQ(starter.Program, QStringLiteral("/bin/sh"));
    EXPECT_EQ(starter.Arguments, QStringList{script});
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), UpdaterScriptText(installer, script));
    // The script calls the installer directly as a command, so the file needs execute permission.
    EXPECT_TRUE(QFileInfo(installer).isExecutable());
}

// The script itself, run by the shell in a folder whose name needs quoting, with a
// stand-in installer that records its arguments: it runs the installer, then deletes
// it and itself.
TEST(ProgramBlockTest, ScriptRunsTheInstallerAndRemovesBoth)
{
    TTestDataRoot root;
    // The quotes, spaces, semicolon and $(x) would each split or change the command if the path
    // were not quoted properly.
    const QString folder = root.FilePath(QStringLiteral("it's a \"dl\" 工事; $(x)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString installer = folder + QStringLiteral("/Setup.exe");
    const QString record = root.FilePath(QStringLiteral("record.txt"));
    // Writes its arguments to the record file. That path is put in plain single quotes, so the
    // test root itself must not contain one.
    ASSERT_TRUE(WriteTestFile(installer, "#!/bin/sh\necho \"$@\" > '" + record.toUtf8() + "'\n"));
    ASSERT_TRUE(QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString script = UpdaterScriptPath(installer);
    ASSERT_TRUE(WriteTestFile(script, UpdaterScriptText(installer, script).toUtf8()));

    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {script});
    ASSERT_TRUE(sh.waitForFinished(30000));
    // The exit code is that of the script's last command, the second rm; whether the installer ran
    // is shown by the record file.
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("/VERYSILENT /AUTOUPDATE\n"));
    EXPECT_FALSE(QFileInfo::exists(installer));
    // Removing the script is its own last command, so the shell has nothing left to read from it
    // afterwards.
    EXPECT_FALSE(QFileInfo::exists(script));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
