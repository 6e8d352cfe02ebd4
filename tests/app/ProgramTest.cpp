// The program itself as two processes: a first instance showing its first menu
// (offscreen) and second starts handing their command lines over.

#include "blackboard/KokubanTmpl.h"
#include "photo/IPadImporter.h"
#include "platform/PeerProcess.h"
#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "support/CloudStandIn.h"
#include "support/FolderTablet.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <sys/types.h>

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
    ProgramTest() { UseCloud(); }

    // The first menu's update check asks the cloud stand-in (nothing to update, no
    // notice): its address goes into the machine-wide settings of the current data root.
    void UseCloud() { EXPECT_TRUE(FCloud.ServeTheProgram()); }

    void TearDown() override
    {
        if (FFirst) {
            FFirst->kill();
            FFirst->waitForFinished();
        }
    }

    // Starts the first instance and waits until its first menu takes hand-overs and
    // has settled on its linkage page.
    bool StartFirst(const QStringList& args = {})
    {
        FFirst = std::make_unique<QProcess>();
        FFirst->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FFirst->start(kProgram, args);
        // Generous: a loaded machine starts a sanitized program slowly.
        QElapsedTimer timer;
        timer.start();
        const QString ready = QStringLiteral("\tTFirstMenuForm\tListening for hand-overs.\r\n");
        const QString page = QStringLiteral("\tTFirstMenuForm\tPage : mmReady\r\n");
        while (!Log().contains(ready) || !Log().contains(page)) {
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
    // The first instance acts on a hand-over after it has answered: its lines follow.
    QStringList WaitForLinesAfter(qsizetype count, qsizetype lines) const
    {
        QElapsedTimer timer;
        timer.start();
        while (LinesAfter(count).size() < lines && timer.elapsed() < 30000)
            QThread::msleep(20);
        QThread::msleep(50);  // a line too many would show now
        return LinesAfter(count);
    }

    TTestDataRoot FRoot;
    // No tablet: the device layer of the program reads an empty folder of tablets.
    TFolderTablets FTablets;
    TCloudStandIn FCloud;
    std::unique_ptr<QProcess> FFirst;
};

}  // namespace

// Second starts hand their arguments to the first instance, which dispatches a
// command it accepts from its linkage page; a start without arguments only activates it.
TEST_F(ProgramTest, SecondStartsHandTheirCommandToTheFirst)
{
    ASSERT_TRUE(StartFirst());
    // The linkage page comes after the update check, which asked the cloud.
    bool asked = false;
    for (const TRecordedRequest& r : FCloud.Requests())
        asked = asked || r.Target == QLatin1String("/connect/koujikokuban/getinfo");
    EXPECT_TRUE(asked);
    const QString activated = QStringLiteral("TFirstMenuForm\tActivated by another start.");
    const QString handedOver = QStringLiteral("TFirstMenuForm\tCommand handed over.(%1)");
    const struct {
        QStringList Args;
        QStringList Lines;
    } starts[] = {
        // Dispatched at once: the album product is not installed, so reading the
        // construction fails and the menu says so.
        {{QStringLiteral("mode=registerPhoto"), QStringLiteral("constructionId=42"),
          QStringLiteral("csvfile=/home/u/工事 \"1\",2.csv"), QStringLiteral("documentId=7")},
         {activated,
          handedOver.arg(QStringLiteral("pending=1, mode=registerPhoto, constructionId=42, documentId=7, "
                                        "csvfile=/home/u/工事 \"1\",2.csv")),
          QStringLiteral("TFirstMenuForm\tDispatch : mode=registerPhoto, constructionId=42, documentId=7"),
          QStringLiteral("TFirstMenuForm : EInnerError Raised ( Pellaroがインストールされていません。 )")}},
        // Not accepted: nothing is pending.
        {{QStringLiteral("mode=createBlackboard")},
         {activated, handedOver.arg(QStringLiteral("pending=0, mode=, constructionId=0, documentId=0, csvfile="))}},
        {{}, {activated}},
        // Refused in the second start; the first instance's log says so.
        {{QStringLiteral("mode=dekigata"), QString(600, u'x')},
         {activated, QStringLiteral("TFirstMenuForm\tAnother start : The command line is too long to hand over.(618 "
                                    "characters)")}},
        // The as-built mode without a construction opens nothing.
        {{QStringLiteral("mode=dekigata")},
         {activated, handedOver.arg(QStringLiteral("pending=1, mode=dekigata, constructionId=0, documentId=0, csvfile=")),
          QStringLiteral("TFirstMenuForm\tDispatch : mode=dekigata, constructionId=0, documentId=0")}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.Args.join(u' ').toStdString());
        const qsizetype before = LineCount();
        const TRun run = RunProgram(start.Args);
        EXPECT_EQ(run.ExitCode, 0) << run.StdErr.toStdString();
        EXPECT_EQ(WaitForLinesAfter(before, start.Lines.size()), start.Lines);
    }
    // No second start opened a log of its own.
    EXPECT_EQ(LogFiles().size(), 1);
}

// The first menu reaches its linkage page and opens the wizard of a second start's
// command; a further command closes that wizard (no job runs) and opens its own.
TEST_F(ProgramTest, ASecondStartsCommandOpensItsWizard)
{
    ASSERT_TRUE(StartFirst());
    qsizetype before = LineCount();
    TRun run = RunProgram({QStringLiteral("mode=createBlackboard"), QStringLiteral("constructionId=5")});
    EXPECT_EQ(run.ExitCode, 0) << run.StdErr.toStdString();
    QStringList lines = WaitForLinesAfter(before, 4);
    EXPECT_TRUE(lines.contains(QStringLiteral("TFirstMenuForm\tDispatch : mode=createBlackboard, constructionId=5, documentId=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TFirstMenuForm\tOpen : TRegistKokubanForm"))) << lines.join(u'\n').toStdString();

    before = LineCount();
    run = RunProgram({QStringLiteral("mode=dekigata"), QStringLiteral("constructionId=8"), QStringLiteral("documentId=3")});
    EXPECT_EQ(run.ExitCode, 0) << run.StdErr.toStdString();
    lines = WaitForLinesAfter(before, 4);
    EXPECT_TRUE(lines.contains(QStringLiteral("TFirstMenuForm\tDispatch : mode=dekigata, constructionId=8, documentId=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TFirstMenuForm\tOpen : TPrepareMeasurementForm"))) << lines.join(u'\n').toStdString();
}

// A second start whose first instance never takes hand-overs gives up after a
// bounded wait and says so; it touches no folder: nothing beyond the store's boot
// time and the lock changes.
TEST_F(ProgramTest, SecondStartTouchesNoFolder)
{
    TPeer first({QStringLiteral("lock"), GetAppGuid()});
    ASSERT_EQ(first.ReadLine(), QStringLiteral("acquired"));
    const QString dataDir = GetAppDataDir();
    ASSERT_TRUE(QDir().mkpath(GetDekigataDataDir() + QStringLiteral("/job1")));
    const QStringList before = Snapshot(FRoot.Path() + QStringLiteral("/User"));

    const TRun run = RunProgram({QStringLiteral("mode=dekigata"), QStringLiteral("constructionId=3")});
    EXPECT_EQ(run.ExitCode, 1) << run.StdErr.toStdString();
    EXPECT_TRUE(run.StdErr.contains(QStringLiteral("The running instance took no hand-over within 15 s: this start "
                                                   "(mode=dekigata constructionId=3) ends without it.")))
        << run.StdErr.toStdString();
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

// A second start while the first instance is still starting or already ending (no
// hand-over taken) waits and retries: once the first has ended, it takes its place
// and keeps its command.
TEST_F(ProgramTest, ASecondStartRetriesAndTakesThePlaceOfAnEndedFirst)
{
    auto first = std::make_unique<TPeer>(QStringList{QStringLiteral("lock"), GetAppGuid()});
    ASSERT_EQ(first->ReadLine(), QStringLiteral("acquired"));
    FFirst = std::make_unique<QProcess>();
    FFirst->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FFirst->start(kProgram, {QStringLiteral("mode=dekigata"), QStringLiteral("constructionId=8")});
    ASSERT_TRUE(FFirst->waitForStarted());
    // It keeps trying while the other holds the lock.
    EXPECT_FALSE(FFirst->waitForFinished(1000));
    first.reset();
    QElapsedTimer timer;
    timer.start();
    while (!Log().contains(QStringLiteral("\tTFirstMenuForm\tListening for hand-overs.\r\n")) && timer.elapsed() < 60000)
        QThread::msleep(20);
    EXPECT_TRUE(Log().contains(QStringLiteral("\tSTART\t")));
    EXPECT_TRUE(Log().contains(QStringLiteral("Listening for hand-overs."))) << Log().toStdString();
}

// SIGTERM, SIGINT and SIGHUP end the first instance through its normal exit path:
// the exchange folder is pruned and the log ends with its END banner.
TEST_F(ProgramTest, TerminationSignalsEndTheProgramThroughItsExitPath)
{
    const struct {
        int Signal;
        const char* Name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestDataRoot root;
        UseCloud();
        for (int i = 1; i <= 9; ++i)
            ASSERT_TRUE(QDir().mkpath(GetAppJsonDir() + QStringLiteral("/2025010%1_1").arg(i)));
        ASSERT_TRUE(StartFirst());
        ASSERT_EQ(::kill(pid_t(FFirst->processId()), c.Signal), 0);
        ASSERT_TRUE(FFirst->waitForFinished(60000));
        EXPECT_EQ(FFirst->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FFirst->exitCode(), 0);
        FFirst.reset();
        const QString log = Log();
        EXPECT_TRUE(log.contains(QStringLiteral("\tProgram\t%1 received : the program ends.\r\n").arg(QLatin1String(c.Name))))
            << log.toStdString();
        EXPECT_TRUE(log.endsWith(QStringLiteral("\tEND\r\n////////////////////////////////////////////////////////////\r\n")))
            << log.toStdString();
        EXPECT_EQ(QDir(GetAppJsonDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 8);
    }
}

// The first instance removes what writes cut short by a killed run left behind:
// temporary files of processes that no longer run, in the data folders, the photo
// import root (half-copied photos, the device cache's temporary file) and the as-built
// work folder (a packing run's folder with unencrypted data, an upload's package), and
// nothing else; a template folder parked aside by an interrupted replacement is put back.
TEST_F(ProgramTest, FirstStartRemovesTemporaryFilesOfKilledRuns)
{
    const QString parked = TKokubanTmpl::GetTmplsRootDir(tatDekigata) + QStringLiteral("/3.~old");
    ASSERT_TRUE(QDir().mkpath(parked));
    const QString data = GetAppDataDir();
    const QString import = GetImportRootDir();
    const QString work = GetDekigataWorkDir();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString stale = data + QStringLiteral("/Cache/.kouji.dat.~tcw999999999-3");
    const QStringList staleToo = {import + QStringLiteral("/.20260401-093015-123.tmp.~tcw999999999-1"),
                                  import + QStringLiteral("/.unknown.dat.~tcw999999999-2"),
                                  work + QStringLiteral("/20260401_093015_123-999999999/DekigataData.json"),
                                  work + QStringLiteral("/20260401_093015_456-999999999.dip")};
    const QString live = data + QStringLiteral("/.kouji.dat.~tcw%1-1").arg(pid);
    const QStringList liveToo = {import + QStringLiteral("/.20260401-093015-123.tmp.~tcw%1-1").arg(pid),
                                 work + QStringLiteral("/20260401_093015_789-%1.dip").arg(pid),
                                 import + QStringLiteral("/unknown.dat"), import + QStringLiteral("/工事/20260401-093015.jpg")};
    const QString user = data + QStringLiteral("/kouji.dat.~tcw999999999-3");
    for (const QString& path : QStringList{stale, live, user} + staleToo + liveToo) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(StartFirst());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(user));
    EXPECT_TRUE(Log().contains(QStringLiteral("RemoveStaleTemporaryFiles\tremoved ") + stale));
    for (const QString& path : staleToo)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/20260401_093015_123-999999999")));
    for (const QString& path : liveToo)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(parked));
    EXPECT_TRUE(QFileInfo(TKokubanTmpl::GetTmplsRootDir(tatDekigata) + QStringLiteral("/3")).isDir());
}
