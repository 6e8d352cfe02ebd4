#include "album/KoujiMasterImporter2.h"
#include "album/P2019.h"
#include "shell/Log.h"
#include "support/AlbumProductStandIn.h"
#include "support/TestEnv.h"
#include "AlbumTestText.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Each node is written as its code, a colon and a number, with its children in brackets. ":0(1:1
// 2:1(1:2))" is thus a root with an empty code over two nodes, the second of which has one child.
// A null tree gives "nil".
QString Dump(const TKoujiMasterItem* node) { return KoujiMasterTreeText(node); }

// The defaulted comparison lets a test check a whole run of reports at once, including their order
// and number.
struct TReport {
    TKoujiMasterImporter2::TCallbackType Kmi;
    int Progress;
    bool operator==(const TReport&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TReport. Without it a failed comparison would print raw bytes.
void PrintTo(const TReport& r, std::ostream* os) { *os << "{" << r.Kmi << "," << r.Progress << "}"; }

class KoujiMasterImporter2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseScenario("album/master/masters.txt");
        TP2019::InitializePellaroPath();
    }

    void UseScenario(const char* fixture) { FPellaro.SetScenario(QString::fromUtf8(ReadFixture(QString::fromUtf8(fixture)))); }

    // "word target" of every command the stand-in got, oldest first.
    QStringList Commands() const
    {
        QStringList commands;
        for (const auto& call : FPellaro.Calls()) {
            // The value follows its option in the argument list, hence the + 1 below.
            // QStringList::value gives an empty string for an index past the end, where at() would
            // assert.
            const qsizetype word = call.Args.indexOf(QStringLiteral("--command"));
            const qsizetype target = call.Args.indexOf(QStringLiteral("--target"));
            commands << call.Args.value(word + 1) + QLatin1Char(' ') + call.Args.value(target + 1);
        }
        return commands;
    }

    // Holds what the callbacks saw, because the importer is already gone when Import returns and
    // can no longer be asked.
    struct TRun {
        std::vector<TReport> Reports;
        std::unique_ptr<TKoujiMasterItem> Result;
        bool ProcessExists = false;
        bool CloudUpdated = false;
        bool CloudBusy = false;
        bool Ended = false;
    };

    // Runs an importer to its end; the result is taken in the kmiFinished report and
    // the flags are read in the kmiFailed report, as the windows do.
    TRun Import(bool usePellaroMaster, int id, bool terminateAtStart = false)
    {
        TRun run;
        QObject owner;
        auto* importer = new TKoujiMasterImporter2(&owner);
        // The QPointer turns null when the importer is deleted, and that is the end Import waits
        // for. The raw pointer must not be used after that.
        QPointer<TKoujiMasterImporter2> handle(importer);
        importer->SetUsePellaroMaster(usePellaroMaster);
        // The same number serves as construction id and as reference number, so usePellaroMaster
        // alone decides which of the two kinds of load the run makes.
        importer->SetKoujiId(id);
        importer->SetReferenceNumber(id);
        importer->SetKoujiName(QStringLiteral("県道改良工事"));
        importer->SetDaibunruiName(QStringLiteral("写真-大分類"));
        importer->SetCallback([&](TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType kmi, int progress) {
            // Reports must arrive on the main thread. The lambda relies on this, as it writes to
            // run without a lock.
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            EXPECT_EQ(sender, importer);
            run.Reports.push_back({kmi, progress});
            // Terminating from inside the first report fixes the moment of the stop, so the test
            // does not depend on how fast the worker runs.
            if (kmi == TKoujiMasterImporter2::kmiStarted && terminateAtStart)
                sender->Terminate();
            if (kmi == TKoujiMasterImporter2::kmiFinished)
                run.Result = sender->ReleaseResult();
            if (kmi == TKoujiMasterImporter2::kmiFailed) {
                run.ProcessExists = sender->PellaroProcessExistsErrorRaised();
                run.CloudUpdated = sender->PellaroCloudUpdatedErrorRaised();
                run.CloudBusy = sender->PellaroCloudBusyErrorRaised();
            }
        });
        importer->SetOnTerminate([&](TWorker*) { run.Ended = true; });
        importer->Start();
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used
        // in a function that returns TRun.
        EXPECT_TRUE(SpinUntil([&] { return handle.isNull(); }));
        return run;
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FPellaro;
};

using K = TKoujiMasterImporter2;

}  // namespace

TEST_F(KoujiMasterImporter2Test, MasterOfEachStandard)
{
    // Two construction types, code 10 without children and code 20 with a chain of two below it.
    // The first row expects this same group under each of its three classification leaves.
    const QString leafTypes = QStringLiteral("(10:4 20:4(1:5(1:6)))");
    // A given construction name replaces the root's name and an empty one keeps the name from the
    // reply: 76 gives 県道改良工事 in one row and 一般建築 in the next. The commands column also shows that
    // 0 and -3 are turned away before anything is sent.
    struct {
        int number;
        const char* koujiName;
        QString tree;
        const char* rootName;
        const char* firstChildName;
        QStringList commands;
    } cases[] = {
        // CALS: classifications with the construction types under every leaf; the
        // single large category takes the given name.
        {561, "県道改良工事", "1:0(1:2(1:3" + leafTypes + " 2:3" + leafTypes + " 3:3" + leafTypes + "))", "県道改良工事",
         "写真-大分類", {"get-photo-classifications 561", "get-construction-type-master 561"}},
        // general civil: two large categories keep their names; no construction types
        {9, "", "1:0(1:2(1:3) 2:2(1:3))", "一般土木", "着手前", {"get-photo-classifications 9", "get-construction-type-master 9"}},
        // general building: the reply's root; its single child keeps its name
        {76, "県道改良工事", "1:1(5:2(1:3(1:4)))", "県道改良工事", "仮設工事", {"get-building-master 76"}},
        {76, "", "1:1(5:2(1:3(1:4)))", "一般建築", "仮設工事", {"get-building-master 76"}},
        // 営繕: a made-up root without a code over the array's nodes; "01" repeats "1"
        {28, "県道改良工事", ":0(1:1 2:1(1:2))", "県道改良工事", "電気設備", {"get-building-master 28"}},
        // a standard the album product answers nothing for: no tree, no second command
        {999, "県道改良工事", "nil", "", "", {"get-photo-classifications 999"}},
        {0, "県道改良工事", "nil", "", "", {}},
        {-3, "県道改良工事", "nil", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        FPellaro.ClearCalls();
        const auto root =
            LoadKoujiMasterByReferenceNumber(c.number, QString::fromUtf8(c.koujiName), QStringLiteral("写真-大分類"));
        EXPECT_EQ(Dump(root.get()), c.tree);
        EXPECT_EQ(Commands(), c.commands);
        // Rows that expect "nil" have no root whose names could be read.
        if (!root)
            continue;
        EXPECT_EQ(root->Name(), QString::fromUtf8(c.rootName));
        EXPECT_EQ(root->FirstChildName(), QString::fromUtf8(c.firstChildName));
    }

    // In the CALS master the path names run from the large category down.
    const auto root = LoadKoujiMasterByReferenceNumber(561, QStringLiteral("県道改良工事"), QString());
    // Follows the first row's tree: large category, third leaf (3:3), second construction type
    // (20:4), then its 1:5 and 1:6. The large category was given an empty name this time, so the
    // path starts with the 工事 of the reply, and the root's name is not part of it.
    const TKoujiMasterItem* saibetu = root->GetChild(0)->GetChild(2)->GetChild(1)->GetChild(0)->GetChild(0);
    EXPECT_EQ(GetKoujiMasterPathNames(saibetu),
              QStringList({"工事", "施工状況写真", "道路改良", "掘削工", "土砂掘削"}));
}

TEST_F(KoujiMasterImporter2Test, TreeOfAConstruction)
{
    auto root = LoadKoujiMasterFromConstruction(12, QStringLiteral("名前を変えた工事"));
    EXPECT_EQ(Dump(root.get()), "1:0(1:2 2:2(1:3(10:4(3:5(1:6(1:0))))))");
    EXPECT_EQ(root->Name(), QStringLiteral("名前を変えた工事"));
    // An empty name leaves the name stored with the construction.
    EXPECT_EQ(LoadKoujiMasterFromConstruction(12, QString())->Name(), QStringLiteral("県道改良工事"));
    EXPECT_EQ(LoadKoujiMasterFromConstruction(13, QStringLiteral("x")), nullptr);

    // Clearing the calls first lets the empty list prove that id 0 sends no command at all.
    FPellaro.ClearCalls();
    EXPECT_EQ(LoadKoujiMasterFromConstruction(0, QStringLiteral("x")), nullptr);
    EXPECT_TRUE(Commands().isEmpty());
}

TEST_F(KoujiMasterImporter2Test, ImporterHandsOverTheTreeUnticked)
{
    const TRun master = Import(true, 561);
    EXPECT_EQ(master.Reports, (std::vector<TReport>{{K::kmiStarted, 0}, {K::kmiInterim, 100}, {K::kmiFinished, 100}}));
    ASSERT_NE(master.Result, nullptr);
    EXPECT_EQ(master.Result->Name(), QStringLiteral("県道改良工事"));
    EXPECT_EQ(master.Result->FirstChildName(), QStringLiteral("写真-大分類"));
    EXPECT_EQ(master.Result->CountSelectedLeaves(true), 0);
    EXPECT_TRUE(master.Ended);
    // The flags are copied only in a kmiFailed report, so after a finished run they keep their
    // initial false.
    EXPECT_FALSE(master.ProcessExists || master.CloudUpdated || master.CloudBusy);

    const TRun tree = Import(false, 12);
    EXPECT_EQ(tree.Reports.back(), (TReport{K::kmiFinished, 100}));
    EXPECT_EQ(Dump(tree.Result.get()), "1:0(1:2 2:2(1:3(10:4(3:5(1:6(1:0))))))");

    // No tree read is still a finished job; the caller decides what it means.
    for (int id : {0, 13}) {
        // Id 0 is refused without a command and 13 yields no tree, yet both runs report the same
        // steps as a successful one. Only the null result tells them apart.
        const TRun empty = Import(false, id);
        EXPECT_EQ(empty.Reports, (std::vector<TReport>{{K::kmiStarted, 0}, {K::kmiInterim, 100}, {K::kmiFinished, 100}}));
        EXPECT_EQ(empty.Result, nullptr);
    }
}

TEST_F(KoujiMasterImporter2Test, FailuresSetTheirFlagsAndAreLogged)
{
    const QString logDir = FRoot.FilePath(QStringLiteral("Log"));
    ASSERT_TRUE(QDir().mkpath(logDir));
    ASSERT_TRUE(OpenLogFile(logDir));
    UseScenario("album/master/errors.txt");
    // The third row sets neither flag, so its kind of failure can be recognised only by the class
    // name in the log.
    struct {
        int koujiId;
        bool cloudUpdated;
        bool cloudBusy;
        const char* className;
    } cases[] = {
        {1, true, false, "EPellaroCloudUpdatedError"},
        {2, false, true, "EPellaroCloudBusyError"},
        {3, false, false, "EPellaroLockBusyError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.koujiId);
        const TRun run = Import(false, c.koujiId);
        // A failed run goes straight from kmiStarted to kmiFailed, with no interim report and the
        // progress still at 0.
        EXPECT_EQ(run.Reports, (std::vector<TReport>{{K::kmiStarted, 0}, {K::kmiFailed, 0}}));
        EXPECT_FALSE(run.ProcessExists);
        EXPECT_EQ(run.CloudUpdated, c.cloudUpdated);
        EXPECT_EQ(run.CloudBusy, c.cloudBusy);
        EXPECT_EQ(run.Result, nullptr);
    }

    // The album product still running after every wait.
    FPellaro.StartStaying();
    const TRun busy = Import(true, 561);
    FPellaro.Release();
    EXPECT_EQ(busy.Reports, (std::vector<TReport>{{K::kmiStarted, 0}, {K::kmiFailed, 0}}));
    EXPECT_TRUE(busy.ProcessExists);
    EXPECT_FALSE(busy.CloudUpdated || busy.CloudBusy);

    // The path is taken while the log is still open, and the text is read only after closing it.
    const QString logPath = LogFilePath();
    CloseLogFile();
    const QString log = ReadLogText(logPath);
    for (const char* name : {"EPellaroCloudUpdatedError", "EPellaroCloudBusyError", "EPellaroLockBusyError",
                             "EPellaroProcessExistsError"})
        EXPECT_TRUE(log.contains(QStringLiteral("TKoujiMasterImporter2.Execute is Failed. ( %1 Raised").arg(QString::fromUtf8(name))))
            << name;
}

TEST_F(KoujiMasterImporter2Test, TerminatedImporterReportsNothingMore)
{
    // The importer is still deleted, since Import waits for that, but neither a final report nor
    // the OnTerminate handler is called.
    const TRun run = Import(true, 561, true);
    EXPECT_EQ(run.Reports, (std::vector<TReport>{{K::kmiStarted, 0}}));
    EXPECT_EQ(run.Result, nullptr);
    EXPECT_FALSE(run.Ended);
}
