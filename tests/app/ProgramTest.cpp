// The program itself as two processes: a first instance showing its first menu
// (offscreen) and second starts handing their command lines over.

#include "platform/PeerProcess.h"
#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kProgram = QStringLiteral(TC_APP_BINARY);

struct TRun {
    int ExitCode = -1;
    QString StdErr;
};

// One start of the program that runs to its end.
TRun RunProgram(const QStringList& args)
{
    QProcess p;
    p.start(kProgram, args);
    TRun run;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.StdErr = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// Every file and folder under the root, with size and time of last change.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries.append(QStringLiteral("%1 %2 %3")
                           .arg(info.filePath().mid(root.size()))
                           .arg(info.isDir() ? -1 : info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries;
}

class ProgramTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (FFirst) {
            FFirst->kill();
            FFirst->waitForFinished();
        }
    }

    // Starts the first instance and waits until its first menu takes hand-overs.
    bool StartFirst(const QStringList& args = {})
    {
        FFirst = std::make_unique<QProcess>();
        FFirst->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FFirst->start(kProgram, args);
        // Generous: a loaded machine starts a sanitized program slowly.
        QElapsedTimer timer;
        timer.start();
        const QString ready = QStringLiteral("\tTFirstMenuForm\tListening for hand-overs.\r\n");
        while (!Log().contains(ready)) {
            if (timer.elapsed() > 60000 || FFirst->state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    QStringList LogFiles() const { return QDir(GetAppLogDir()).entryList({QStringLiteral("*.log")}, QDir::Files); }

    QString Log() const
    {
        const QStringList files = LogFiles();
        if (files.isEmpty())
            return QString();
        QFile f(QDir(GetAppLogDir()).filePath(files.first()));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = f.readAll().mid(2);
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }

    // The log lines after the first count of them, without their time stamps.
    QStringList LinesAfter(qsizetype count) const
    {
        QStringList lines = Log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(count);
        for (QString& line : lines)
            line = line.section(u'\t', 1);
        return lines;
    }
    qsizetype LineCount() const { return Log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(); }

    TTestDataRoot FRoot;
    std::unique_ptr<QProcess> FFirst;
};

}  // namespace

// Second starts hand their arguments to the first instance, whose pending command
// changes only for a command it accepts; a start without arguments only activates it.
TEST_F(ProgramTest, SecondStartsHandTheirCommandToTheFirst)
{
    ASSERT_TRUE(StartFirst());
    const QString activated = QStringLiteral("TFirstMenuForm\tActivated by another start.");
    const QString handedOver = QStringLiteral("TFirstMenuForm\tCommand handed over.(%1)");
    const struct {
        QStringList Args;
        QStringList Lines;
    } starts[] = {
        {{QStringLiteral("mode=registerPhoto"), QStringLiteral("constructionId=42"),
          QStringLiteral("csvfile=/home/u/工事 \"1\",2.csv"), QStringLiteral("documentId=7")},
         {activated, handedOver.arg(QStringLiteral("pending=1, mode=registerPhoto, constructionId=42, documentId=7, "
                                                   "csvfile=/home/u/工事 \"1\",2.csv"))}},
        {{QStringLiteral("mode=createBlackboard")},
         {activated, handedOver.arg(QStringLiteral("pending=1, mode=registerPhoto, constructionId=42, documentId=7, "
                                                   "csvfile=/home/u/工事 \"1\",2.csv"))}},
        {{}, {activated}},
        {{QStringLiteral("mode=dekigata"), QString(600, u'x')}, {activated}},
        {{QStringLiteral("mode=dekigata")},
         {activated, handedOver.arg(QStringLiteral("pending=1, mode=dekigata, constructionId=0, documentId=0, csvfile="))}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.Args.join(u' ').toStdString());
        const qsizetype before = LineCount();
        const TRun run = RunProgram(start.Args);
        EXPECT_EQ(run.ExitCode, 0) << run.StdErr.toStdString();
        EXPECT_EQ(LinesAfter(before), start.Lines);
    }
    // No second start opened a log of its own.
    EXPECT_EQ(LogFiles().size(), 1);
}

// A second start whose first instance has no menu yet ends silently and touches
// no folder: nothing beyond the store's boot time and the lock changes.
TEST_F(ProgramTest, SecondStartTouchesNoFolder)
{
    TPeer first({QStringLiteral("lock"), GetAppGuid()});
    ASSERT_EQ(first.ReadLine(), QStringLiteral("acquired"));
    const QString dataDir = GetAppDataDir();
    ASSERT_TRUE(QDir().mkpath(GetDekigataDataDir() + QStringLiteral("/job1")));
    const QStringList before = Snapshot(FRoot.Path() + QStringLiteral("/User"));

    const TRun run = RunProgram({QStringLiteral("mode=dekigata"), QStringLiteral("constructionId=3")});
    EXPECT_EQ(run.ExitCode, 0) << run.StdErr.toStdString();
    EXPECT_EQ(Snapshot(FRoot.Path() + QStringLiteral("/User")), before);
    EXPECT_FALSE(QFileInfo::exists(GetAppLogDir()));
    const QStringList top = QDir(FRoot.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(top, (QStringList{QStringLiteral("Registry"), QStringLiteral("Run"), QStringLiteral("User")}));
}

// The start goes on when the boot time cannot be stored; a lock that cannot be made
// ends the program with a message on standard error.
TEST_F(ProgramTest, StoreAndLockFailures)
{
    ASSERT_TRUE(QDir().mkpath(FRoot.FilePath(QStringLiteral("Registry/user.reg"))));
    ASSERT_TRUE(StartFirst({QStringLiteral("mode=dekigata")}));
    FFirst->kill();
    FFirst->waitForFinished();
    FFirst.reset();

    QFile blocker(FRoot.FilePath(QStringLiteral("Run")));
    ASSERT_TRUE(QDir(FRoot.FilePath(QStringLiteral("Run"))).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const TRun run = RunProgram({});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.StdErr.contains(QStringLiteral("The single-instance lock"))) << run.StdErr.toStdString();
}

// The first instance empties the as-built data folder of earlier runs' results:
// every subfolder goes, files directly in it stay.
TEST_F(ProgramTest, FirstStartClearsOldAsBuiltResults)
{
    const QDir data(GetDekigataDataDir());
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("20260401_093015_123/sub"))));
    QFile kept(data.filePath(QStringLiteral("kept.json")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    ASSERT_TRUE(StartFirst());
    EXPECT_EQ(data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("kept.json")});
}
