// The as-built report wizard's decisions against the stand-ins: the cloud with the
// installation's as-built packages, the album product in store mode and its as-built
// client with its store of file books. The window is a recording view whose questions
// stay open until the test answers them.

#include "asbuilt/CreateChouhyouController.h"

#include "AsBuiltCloudFixture.h"
#include "PellaroCliJobFixture.h"
#include "album/P2019.h"
#include "asbuilt/DekigataDataTransfer.h"
#include "blackboard/InstallationSource.h"
#include "shell/ZipUtils.h"

#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace {

using C = TCreateChouhyouController;

// Two album constructions share a name; one has a name of its own.
const char kConstructions[] = R"({"nextConstructionId":40,"nextItemId":1,"constructions":[
{"constructionId":31,"year":2026,"constructionNumber":"","constructionName":"県道改良工事","startDate":"2026-04-01",
 "endDate":"2026-12-25","lastShownBookrackId":"","contractee":{"contracteeCode":"","contracteeName":"岡山県"},
 "contractor":{"contractorCode":"","contractorName":"山陽建設"},"knack":{"knackId":9,"knackName":"一般土木工事"},
 "dataFolder":"D:/PellaroData/31","photoClassificationPosition":"lower"},
{"constructionId":32,"year":2026,"constructionNumber":"","constructionName":"橋梁補修工事","startDate":"2026-04-01",
 "endDate":"2026-12-25","lastShownBookrackId":"","contractee":{"contracteeCode":"","contracteeName":"岡山県"},
 "contractor":{"contractorCode":"","contractorName":"山陽建設"},"knack":{"knackId":9,"knackName":"一般土木工事"},
 "dataFolder":"D:/PellaroData/32","photoClassificationPosition":"lower"},
{"constructionId":33,"year":2026,"constructionNumber":"","constructionName":"橋梁補修工事","startDate":"2026-04-01",
 "endDate":"2026-12-25","lastShownBookrackId":"","contractee":{"contracteeCode":"","contracteeName":"岡山県"},
 "contractor":{"contractorCode":"","contractorName":"山陽建設"},"knack":{"knackId":9,"knackName":"一般土木工事"},
 "dataFolder":"D:/PellaroData/33","photoClassificationPosition":"lower"}]})";

// Written both to the installation file and to the cloud's packages; the two must agree for the
// list to find anything.
const QString kSerial = QStringLiteral("現場-iPad-01");

// The window: records what the controller shows; questions and the merge dialog stay
// open until answered.
class TRecordingView : public ICreateChouhyouView {
public:
    // An open question together with the callback that continues the controller. Answer runs the
    // callback later, as a user's click would.
    struct TQuestion {
        QString Text;
        bool OneButton;
        int FontSize;
        TAnswer Answer;
    };
    void ShowPage(C::TMainMode mode) override { Pages.push_back(mode); }
    void SetTitle(const QString& text, bool) override { Title = text; }
    void SetBackEnabled(bool value) override { Back = value; }
    void SetNextEnabled(bool value) override { Next = value; }
    void UpdateButtons() override {}
    // Returns without answering, so the controller has to go on from the callback. Asked keeps the
    // text after the question is answered, which lets a test compare everything asked so far.
    void Ask(const QString& text, bool oneButton, int fontSize, TAnswer answer) override
    {
        Asked << text;
        Questions.push_back({text, oneButton, fontSize, std::move(answer)});
    }
    // Answered on the spot, so this notice does not hold up a test.
    void ShowSerialIdInfo(std::function<void()> answered) override { answered(); }
    // Keeps only the latest callback; the test calls Merge itself, with false as the first
    // argument for Cancel.
    void ConfirmMerge(TMergeAnswer answer) override
    {
        ++MergeShown;
        Merge = std::move(answer);
    }
    // Sets the title that later changes are measured against, then tells the test's hook which job
    // has begun.
    void ShowProgress(const QString& title) override
    {
        Progress << title;
        ShownTitle = title;
        if (OnProgress)
            OnProgress(title);
    }
    // Kept as "title|step", for example "Pellaroの工事を確認しています...|20".
    void ShowDummyProgress(const QString& title, int step) override { Progress << QStringLiteral("%1|%2").arg(title).arg(step); }
    void SetProgress(int) override {}
    void SetProgressWithTitle(int value, const QString& title) override
    {
        // Only a change of title is recorded. Progress under the same title adds nothing, so
        // Titles shows just the reconnecting notices and the return to the job's own title.
        if (title != ShownTitle)
            Titles << QStringLiteral("%1|%2").arg(value).arg(title);
        ShownTitle = title;
    }
    void HideProgress() override {}
    // Lets one job through at a time: a second call is refused until EndJob. A path in the
    // controller that forgets EndJob would therefore block the next step of a test.
    bool TryBeginJob() override
    {
        if (JobTaken)
            return false;
        JobTaken = true;
        return true;
    }
    void EndJob() override { JobTaken = false; }
    // Counted rather than flagged, so that closing twice would show.
    void CloseWindow() override { ++Closed; }
    void SetPageManageMode(bool) override {}

    // Answers the oldest open question.
    void Answer(bool value)
    {
        ASSERT_FALSE(Questions.empty());
        // Taken out of the queue before its callback runs, because the callback may ask the next
        // question and add to the queue. The local copy also keeps the callback alive while it
        // runs.
        TQuestion q = std::move(Questions.front());
        Questions.pop_front();
        // A plain message may come without a callback; answering it just removes it.
        if (q.Answer)
            q.Answer(value);
    }

    std::vector<C::TMainMode> Pages;
    QString Title;
    bool Back = false, Next = false, JobTaken = false;
    QStringList Asked, Progress;
    QStringList Titles;  // "value|title" of each change of the overlay's title
    QString ShownTitle;
    // A queue, as several questions can be open and Answer takes them in the order they were
    // asked.
    std::deque<TQuestion> Questions;
    int MergeShown = 0;
    TMergeAnswer Merge;
    int Closed = 0;
    // Empty unless a test sets it; used to catch the moment a certain job starts.
    std::function<void(const QString&)> OnProgress;
};

// A cloud package: DekigataData.json with the documents named, enciphered as the
// cloud serves it.
QByteArray Package(const QString& name, const QStringList& documents)
{
    QTemporaryDir dir;
    QStringList items;
    // The documents get the ids 1, 2 and so on in the order of the names.
    for (int i = 0; i < documents.size(); ++i)
        items << QString::fromUtf8(DocumentJson(i + 1, documents[i], {QStringLiteral("No.1")}, {QStringLiteral("W")}));
    // The two-argument arg fills both places in one pass, so a percent sign followed by a digit in
    // the name is not taken for a place marker.
    WriteTestFile(dir.filePath(QStringLiteral("src/DekigataData.json")),
                  QStringLiteral(R"({"constructionId":7,"constructionName":"%1","merge":[],"dekigata":[%2]})")
                      .arg(name, items.join(QLatin1Char(',')))
                      .toUtf8());
    // The zip is placed beside the src folder, not in it, so it can't become part of itself.
    EXPECT_TRUE(ZipFolderWithPassword(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("p.zip")),
                                      TDekigataDataTransfer::DipPassword()));
    return ReadTestFile(dir.filePath(QStringLiteral("p.zip")));
}

// Gives a name in one of the two encodings the list getter decodes, UTF-8 bytes in Base64.
QString Base64(const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

// Holds one installation, three cloud packages and three album constructions, set up so that one
// package matches a single album construction by name, one matches two and one matches none. The
// Reach helpers walk the wizard to a given page and assert on the way; a test calls them inside
// ASSERT_NO_FATAL_FAILURE, since an ASSERT in a helper leaves only the helper.
class CreateChouhyouControllerTest : public AsBuiltCloudTest {
protected:
    void SetUp() override
    {
        AsBuiltCloudTest::SetUp();
        // The folder has to exist before the installation file is written into it.
        ASSERT_TRUE(ForceAppDataDir());
        // One installation in this file gives the controller the single entry that ReachCloudList
        // expects in PairingInfos.
        WriteTestFile(TInstallationSource::FilePath(),
                      QStringLiteral(R"({"asbuilt":{"installations":[{"serialId":"%1","appId":"a-1","pairingKey":"pk-1"}]}})")
                          .arg(kSerial)
                          .toUtf8());
        // The store's next construction id is 40, which is the id a newly registered construction
        // gets in the tests below.
        FPellaro.UseStore(kConstructions);
        TP2019::InitializePellaroPath();
        // Newest first: 新設工事, 橋梁補修工事, 県道改良工事.
        FCloud.AddDekigata(kSerial, Base64(QStringLiteral("県道改良工事")),
                           Package(QStringLiteral("県道改良工事"), {QStringLiteral("擁壁工"), QStringLiteral("側溝工")}),
                           1700000000, 4102444800);
        // The insert times lie 100 seconds apart so that the order in the controller's list is
        // fixed.
        FCloud.AddDekigata(kSerial, Base64(QStringLiteral("橋梁補修工事")),
                           Package(QStringLiteral("橋梁補修工事"), {QStringLiteral("支承工")}), 1700000100, 4102444800);
        FCloud.AddDekigata(kSerial, Base64(QStringLiteral("新設工事")),
                           Package(QStringLiteral("新設工事"), {QStringLiteral("舗装工")}), 1700000200, 4102444800);
        // Created last, when the installation, the album store and the cloud are in place. It
        // keeps working on the view it is given here, so the view has to outlive it.
        FController = std::make_unique<C>(*FView, tatDekigata);
    }

    void TearDown() override
    {
        // Null after the test that closes the window itself; then only the wait for the workers is
        // left to do.
        if (FController)
            FController->CloseQuery();
        FController.reset();
        // A stopped job's thread may run on for a while. Waiting here keeps it from using the
        // cloud and the folders while the fixture is being taken down.
        EXPECT_TRUE(SpinUntil([] { return TWorker::LiveCount() == 0; }));
    }

    ::testing::AssertionResult Idle()
    {
        // SpinUntil gives up at some point, so a job that hangs becomes a failed assertion with a
        // reason and not an endless wait.
        if (SpinUntil([&] { return !FController->Busy(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a job still runs";
    }

    // The installation chosen and the cloud list fetched.
    void ReachCloudList()
    {
        FController->FirstIdle();
        ASSERT_EQ(FController->MainMode(), C::mmSelectPairingKey);
        ASSERT_EQ(FController->PairingInfos().size(), 1);
        // Selects every installation the page offers, which is the one from SetUp.
        FController->SelectIdChanged(FController->PairingInfos());
        FController->DoNext();
        ASSERT_TRUE(Idle());
        // A failed job shows itself as a question, so the questions asked are printed to explain
        // why the page was not reached.
        ASSERT_EQ(FController->MainMode(), C::mmSelectCloudKouji) << FView->Asked.join('/').toStdString();
    }

    // The result belongs to the list the controller holds now. After a new fetch it has to be
    // looked up again. The first match is enough because the three packages have different names.
    TDekigataCloudKouji* CloudKouji(const QString& name) const
    {
        for (TDekigataCloudKouji* k : FController->CloudKoujis())
            if (k->ConstructionName() == name)
                return k;
        return nullptr;
    }

    // The cloud construction chosen and downloaded: the document list.
    void ReachDocuments(const QString& name)
    {
        TDekigataCloudKouji* kouji = CloudKouji(name);
        ASSERT_NE(kouji, nullptr);
        FController->CloudKoujiSelected(kouji);
        // Choosing a construction is what enables Next; without this check a refused step would
        // surface only later, as a wrong page.
        ASSERT_TRUE(FView->Next);
        // Each download gets a data folder named by the time.
        FClock.Advance(1000);
        // Starts the download and returns while it runs, hence the wait for Idle before the page
        // is checked.
        FController->DoNext();
        ASSERT_TRUE(Idle());
        ASSERT_EQ(FController->MainMode(), C::mmConfirmFileBooks) << FView->Asked.join('/').toStdString();
    }

    // Held by pointer so that a test can swap in a fresh window.
    std::unique_ptr<TRecordingView> FView = std::make_unique<TRecordingView>();
    TAlbumProductStandIn FPellaro;
    // Built from the install folder of FPellaro, so it must be declared after it.
    TPellaroCliStandIn FCli{FPellaro.InstallDir()};
    // Declared last and so destroyed first, before the view and the other members it works with.
    std::unique_ptr<C> FController;
};

}  // namespace

TEST_F(CreateChouhyouControllerTest, FindsTheAlbumConstructionByName)
{
    // Id is the album construction found, or 0 when none is settled. An empty Asked means that no
    // question is expected.
    struct TCase {
        QString Cloud;
        C::TMainMode Mode;
        int Id;
        QString Asked;
    };
    // A name found once gives its id, 31. A name not found goes to the same page with id 0, to be
    // registered later. A name found twice can't be settled by the controller, so it asks and
    // moves on to the list of album constructions.
    const TCase cases[] = {
        {QStringLiteral("県道改良工事"), C::mmConfirmRegistPellaroKouji, 31, QString()},
        {QStringLiteral("新設工事"), C::mmConfirmRegistPellaroKouji, 0, QString()},
        {QStringLiteral("橋梁補修工事"), C::mmSelectRegistKouji, 0, C::kSeveralKouji},
    };
    ASSERT_NO_FATAL_FAILURE(ReachCloudList());
    // 新設工事 was added last and has the latest insert time, 1700000200.
    EXPECT_EQ(FController->CloudKoujis().front()->ConstructionName(), QStringLiteral("新設工事"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cloud.toStdString());
        ASSERT_NO_FATAL_FAILURE(ReachDocuments(c.Cloud));
        // The count comes from the downloaded package, so 県道改良工事 gives 2 and the others give 1.
        EXPECT_EQ(FView->Title, QStringLiteral("データを%1冊のファイルブックとして取り込みます。")
                                    .arg(FController->SelectedCloudKouji()->DekigataDataCount()));
        // Drops earlier texts so that the comparison below sees only what this step asks.
        FView->Asked.clear();
        FController->DoNext();
        EXPECT_EQ(FView->Progress.last(), QStringLiteral("Pellaroの工事を確認しています...|20"));
        // The question has to be answered before the page is checked, as the controller waits for
        // it.
        if (!c.Asked.isEmpty()) {
            EXPECT_EQ(FView->Asked, QStringList{c.Asked});
            FView->Answer(true);
        }
        EXPECT_EQ(FController->MainMode(), c.Mode);
        EXPECT_EQ(FController->RegistPellaroKoujiId(), c.Id);
        // The name is taken from the cloud construction even when no album construction was found,
        // as the registration needs one.
        EXPECT_EQ(FController->RegistPellaroKoujiName(), c.Cloud);
        if (c.Mode == C::mmSelectRegistKouji) {
            // A construction from the list goes to the confirmation; Back from the list
            // returns to the documents.
            FController->DoBack();
            EXPECT_EQ(FController->MainMode(), C::mmConfirmFileBooks);
        }
        // Goes straight back to the list, so the one controller and its fetched list serve all
        // three cases.
        FController->SetMainMode(C::mmSelectCloudKouji);
    }
}

TEST_F(CreateChouhyouControllerTest, SameConstructionAgainKeepsTheAlbumChoiceButARefetchForgetsIt)
{
    ASSERT_NO_FATAL_FAILURE(ReachCloudList());
    ASSERT_NO_FATAL_FAILURE(ReachDocuments(QStringLiteral("県道改良工事")));
    FController->DoNext();
    // The album construction is looked up by the step off the document page, not by the download.
    ASSERT_EQ(FController->RegistPellaroKoujiId(), 31);

    // The same construction again: downloaded again, the album construction stays.
    FController->DoBack();
    // The first step back leads to the document page, the second to the cloud list.
    FController->DoBack();
    ASSERT_EQ(FController->MainMode(), C::mmSelectCloudKouji);
    // The list page still offers the construction chosen before, so the user can go on with it
    // without choosing again.
    EXPECT_EQ(FController->PageCloudKouji(), FController->SelectedCloudKouji());
    ASSERT_NO_FATAL_FAILURE(ReachDocuments(QStringLiteral("県道改良工事")));
    // The download ran again, yet the id is still there before any new look-up. An album
    // construction picked by hand would otherwise be lost by going back and forth.
    EXPECT_EQ(FController->RegistPellaroKoujiId(), 31);

    // Back to the installation and the list fetched again: the chosen construction
    // went with the old list, so the one of the new list is a new choice.
    FController->DoBack();
    FController->DoBack();
    ASSERT_EQ(FController->MainMode(), C::mmSelectPairingKey);
    FController->DoNext();
    // Checked before the wait: the choice is dropped when the fetch starts, not when the answer
    // arrives, so nothing can refer to the old list in between.
    EXPECT_EQ(FController->SelectedCloudKouji(), nullptr);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(FController->MainMode(), C::mmSelectCloudKouji);
    EXPECT_EQ(FController->PageCloudKouji(), nullptr);
    // With no construction chosen there is nothing to download, so Next is off.
    EXPECT_FALSE(FView->Next);
    ASSERT_NO_FATAL_FAILURE(ReachDocuments(QStringLiteral("県道改良工事")));
    // In contrast to the repeat above, the id is back to 0 until the next step looks it up again,
    // while the name is already filled in.
    EXPECT_EQ(FController->RegistPellaroKoujiId(), 0);
    EXPECT_EQ(FController->RegistPellaroKoujiName(), QStringLiteral("県道改良工事"));
}

TEST_F(CreateChouhyouControllerTest, ClosingWhileAJobRunsStopsItAndNothingReachesTheClosedWindow)
{
    // The album holds a file book named like a document of the package. That makes the merge
    // dialog appear, and the creation job can be reached only through it.
    FCli.SetStore(31, StoreJson(QStringLiteral("県道改良工事"),
                                {BookJson(1, 11, QStringLiteral("擁壁工"), DocumentJson(11, QStringLiteral("擁壁工"),
                                                                                         {QStringLiteral("No.9")},
                                                                                         {QStringLiteral("T")}))}));
    // The overlay titles of the download, the check for existing file books and the creation. A
    // title serves as the sign that its job has begun.
    const QString jobs[] = {QStringLiteral("出来形データを取得しています..."),
                            QStringLiteral("既存のファイルブックを確認しています..."),
                            QStringLiteral("帳票を作成しています...")};
    for (const QString& job : jobs) {
        SCOPED_TRACE(job.toStdString());
        FView = std::make_unique<TRecordingView>();
        FController = std::make_unique<C>(*FView, tatDekigata);
        ASSERT_NO_FATAL_FAILURE(ReachCloudList());
        TDekigataCloudKoujiPtr held;
        bool started = false;
        // Stays true once the title has been seen, so the wait below can't miss a job that starts
        // before the wait does.
        FView->OnProgress = [&](const QString& title) { started = started || title == job; };
        FController->CloudKoujiSelected(CloudKouji(QStringLiteral("県道改良工事")));
        FClock.Advance(1000);
        FController->DoNext();
        // For the later jobs the download is allowed to finish first; the download case skips this
        // and closes in the middle of it.
        if (job != jobs[0]) {
            ASSERT_TRUE(Idle());
            FController->DoNext();  // the album construction 31
            FController->DoNext();  // the check
            if (job == jobs[2]) {
                ASSERT_TRUE(Idle());
                ASSERT_EQ(FView->MergeShown, 1);
                FView->Merge(true, true);
            }
        }
        // Ensures that the window closes during the job under test and not during an earlier one.
        ASSERT_TRUE(SpinUntil([&] { return started; }));
        // The window closes in the middle of the job and goes away at once.
        FController->CloseQuery();
        // Busy turns false at once, without waiting for the worker's thread to end.
        EXPECT_FALSE(FController->Busy());
        // The controller goes before the view it refers to. From here a late report from the
        // worker would reach objects that no longer exist, so the loop also waits until the last
        // worker is gone.
        FController.reset();
        FView.reset();
        EXPECT_TRUE(SpinUntil([] { return TWorker::LiveCount() == 0; }));
    }
    FView = std::make_unique<TRecordingView>();
}

TEST_F(CreateChouhyouControllerTest, MergeChoiceAndAFailedCreationKeepsTheConstructionItRegistered)
{
    ASSERT_NO_FATAL_FAILURE(ReachCloudList());
    // Gives the album construction 31 a book 擁壁工, which the package holds too, so the check finds
    // something to merge.
    FCli.SetStore(31, StoreJson(QStringLiteral("県道改良工事"),
                                {BookJson(1, 11, QStringLiteral("擁壁工"), DocumentJson(11, QStringLiteral("擁壁工"),
                                                                                         {QStringLiteral("No.9")},
                                                                                         {QStringLiteral("T")}))}));
    ASSERT_NO_FATAL_FAILURE(ReachDocuments(QStringLiteral("県道改良工事")));
    FController->DoNext();
    ASSERT_EQ(FController->MainMode(), C::mmConfirmRegistPellaroKouji);

    // Cancel in the merge dialog stays on the page; Next checks and asks again.
    FController->DoNext();
    ASSERT_TRUE(Idle());
    // The question comes from the check's result, so it is there only after the job has ended.
    ASSERT_EQ(FView->MergeShown, 1);
    FView->Merge(false, true);
    EXPECT_EQ(FController->MainMode(), C::mmConfirmRegistPellaroKouji);
    // The job slot has to be free again after Cancel, or the next step would be refused.
    EXPECT_FALSE(FView->JobTaken);
    FController->DoNext();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(FView->MergeShown, 2);
    FView->Merge(true, true);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(FController->MainMode(), C::mmFinished) << FView->Asked.join('/').toStdString();
    EXPECT_TRUE(FController->Completed());
    const QString store = QString::fromUtf8(FCli.Store(31));
    // Merging leaves one book 擁壁工 rather than adding a second of that name, and 側溝工, which the
    // album did not have, is added.
    EXPECT_EQ(store.count(QStringLiteral("\"name\":\"擁壁工\"")), 1);
    EXPECT_TRUE(store.contains(QStringLiteral("\"name\":\"側溝工\"")));

    // A construction of no album construction's name: registered by the creation,
    // which then fails; its id is kept and the retry updates that construction.
    FView->Questions.clear();
    FView->Asked.clear();
    // A new controller starts again from the installation page and knows nothing of the
    // construction registered or chosen before.
    FController = std::make_unique<C>(*FView, tatDekigata);
    ASSERT_NO_FATAL_FAILURE(ReachCloudList());
    ASSERT_NO_FATAL_FAILURE(ReachDocuments(QStringLiteral("新設工事")));
    FController->DoNext();
    // No album construction is called 新設工事, so the creation job has to register one first.
    ASSERT_EQ(FController->RegistPellaroKoujiId(), 0);
    // Only the update of the as-built data is made to fail; the registration before it succeeds.
    FCli.SetScenario(QStringLiteral("update-dekigata-data code 500\n"));
    FController->DoNext();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(FView->Asked, QStringList{C::CliErrorCodeText(500)});
    EXPECT_EQ(FView->Questions.back().FontSize, 14);
    // One button, since there is nothing to choose: the user reads the message and may press Next
    // again.
    EXPECT_TRUE(FView->Questions.back().OneButton);
    FView->Answer(true);
    const int registered = FController->RegistPellaroKoujiId();
    // The next free id of the album store in SetUp. It is kept although the job as a whole failed.
    EXPECT_EQ(registered, 40);
    // Takes the fault away, so the second attempt can go through.
    FCli.SetScenario(QString());
    FController->DoNext();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(FController->MainMode(), C::mmFinished) << FView->Asked.join('/').toStdString();
    EXPECT_EQ(FController->RegistPellaroKoujiId(), registered);
    EXPECT_TRUE(QString::fromUtf8(FCli.Store(registered)).contains(QStringLiteral("\"name\":\"舗装工\"")));
    // Adds one for each call to the album product that registers a construction. Two attempts with
    // a total of 1 show that the retry used the construction already made.
    int registrations = 0;
    for (const TAlbumProductStandIn::TCall& call : FPellaro.Calls())
        registrations += call.Args.contains(QStringLiteral("register-construction"));
    EXPECT_EQ(registrations, 1);
}

TEST_F(CreateChouhyouControllerTest, StartsTheAsBuiltSoftwareOffTheMainThread)
{
    // Scenario is the fault of the as-built client, and Retry says whether the first retry
    // question is answered with yes. Asked lists all the questions of the run in order.
    struct TCase {
        QString Scenario;
        QStringList Asked;
        bool Retry;
        int Closed;
    };
    // Code 500 ends with a plain failure message, while code 476 offers a retry. The fault stays
    // in place in the last case, so one retry brings the same question a second time.
    const TCase cases[] = {
        {QString(), {C::kCompleted}, false, 1},
        {QStringLiteral("dekigata-show code 500\n"), {C::kCompleted, C::kBootFailed}, false, 1},
        {QStringLiteral("dekigata-show code 476\n"), {C::kCompleted, C::kDekigataRunningRetry}, false, 1},
        {QStringLiteral("dekigata-show code 476\n"), {C::kCompleted, C::kDekigataRunningRetry, C::kDekigataRunningRetry},
         true, 1},
    };
    for (const TCase& c : cases) {
        // Two cases share one scenario, so the trace adds a word to tell them apart.
        SCOPED_TRACE(c.Scenario.toStdString() + (c.Retry ? " retry" : ""));
        FView = std::make_unique<TRecordingView>();
        FController = std::make_unique<C>(*FView, tatDekigata);
        FCli.SetScenario(c.Scenario);
        // Jumps to the final page without creating anything; this alone makes the controller ask
        // whether to go on to the as-built software.
        FController->SetMainMode(C::mmFinished);
        EXPECT_TRUE(FController->Completed());
        FView->Answer(true);
        ASSERT_EQ(FController->MainMode(), C::mmBootDekigata);
        // The client runs on its own thread: the main thread is free meanwhile.
        EXPECT_NE(FController->DekigataShower(), nullptr);
        EXPECT_EQ(FView->Progress.last(), QStringLiteral("出来形管理ソフトを起動しています。"));
        ASSERT_TRUE(Idle());
        // The yes starts the client once more, so a second wait is needed before the remaining
        // questions are answered.
        if (c.Retry) {
            FView->Answer(true);
            ASSERT_TRUE(Idle());
        }
        // Answers no until nothing is open, as an answer may bring up a further question.
        while (!FView->Questions.empty())
            FView->Answer(false);
        EXPECT_EQ(FView->Asked, c.Asked);
        // The window closes exactly once, whether the software started, failed or was given up on.
        EXPECT_EQ(FView->Closed, c.Closed);
        if (c.Scenario.contains(QLatin1String("500"))) {
            EXPECT_EQ(FController->MainMode(), C::mmClose);
        }
    }
    // Leaves no fault behind for whatever still runs afterwards.
    FCli.SetScenario(QString());
}

TEST_F(CreateChouhyouControllerTest, NetworkFailuresOfTheListAndTheDownloadAskToRetry)
{
    // Every attempt of the HTTP client fails once: the list, then the package.
    FCloud.AddFault(QStringLiteral("/dekigata/app/api/getdekigatadata"), QStringLiteral("reset"), 5);
    // The steps of ReachCloudList done by hand, because that helper asserts that the list page is
    // reached, which must not happen here.
    FController->FirstIdle();
    FController->SelectIdChanged(FController->PairingInfos());
    FController->DoNext();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(FView->Asked, QStringList{C::kCommunicationRetry});
    // A failed fetch leaves the wizard on the page it came from, and the job slot is free so that
    // the retry can start.
    EXPECT_EQ(FController->MainMode(), C::mmSelectPairingKey);
    EXPECT_FALSE(FView->JobTaken);
    // While the client waited to retry, the overlay said so; the question came once the
    // retries were spent.
    const auto reconnecting = [](const char* value, const char* title) {
        // Builds the four notices of one failed job, for instance "10|", the job's title, a line
        // break and the reconnecting text with its count from 1 to 4. The value is the progress
        // shown when the connection failed: 10 for the list, 0 for a download.
        QStringList titles;
        for (int retry = 1; retry <= 4; ++retry)
            titles << QStringLiteral("%1|%2\r\n再接続しています…（%3 回目）").arg(QLatin1String(value), QString::fromUtf8(title)).arg(retry);
        return titles;
    };
    // The list's progress after the request gave the overlay its own title back.
    EXPECT_EQ(FView->Titles, reconnecting("10", "工事情報を取得しています...")
                                 << QStringLiteral("50|工事情報を取得しています..."));
    // Emptied so that the check after the retry sees only the second fetch.
    FView->Titles.clear();
    // The five resets are used up by the first attempt and its four retries, so this fetch gets
    // through and no reconnecting notice appears.
    FView->Answer(true);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(FController->MainMode(), C::mmSelectCloudKouji);
    EXPECT_TRUE(FView->Titles.isEmpty());

    TDekigataCloudKouji* kouji = CloudKouji(QStringLiteral("新設工事"));
    ASSERT_NE(kouji, nullptr);
    // The package has its own path, so it needs a fault of its own; five resets again cover every
    // attempt of one download.
    FCloud.AddFault(QUrl(kouji->DownloadUrl()).path(), QStringLiteral("reset"), 5);
    FController->CloudKoujiSelected(kouji);
    FController->DoNext();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(FView->Asked, (QStringList{C::kCommunicationRetry, C::kCommunicationRetry}));
    // Unlike the list, the failed download reports no progress after its last retry, so no entry
    // brings the job's own title back.
    EXPECT_EQ(FView->Titles, reconnecting("0", "出来形データを取得しています..."));
    // The construction list stays open, so the retry can use the same choice.
    EXPECT_EQ(FController->MainMode(), C::mmSelectCloudKouji);
    // Moves the time on so that the repeated download gets a new folder name.
    FClock.Advance(1000);
    FView->Answer(true);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(FController->MainMode(), C::mmConfirmFileBooks);
    EXPECT_EQ(FController->SelectedCloudKouji()->DekigataDataCount(), 1);
}

TEST_F(CreateChouhyouControllerTest, ADownloadThatReconnectsSaysSoUntilItMovesOn)
{
    ReachCloudList();
    TDekigataCloudKouji* kouji = CloudKouji(QStringLiteral("新設工事"));
    ASSERT_NE(kouji, nullptr);
    // Two resets are fewer than the four retries the client makes, so the third attempt delivers
    // the package.
    FCloud.AddFault(QUrl(kouji->DownloadUrl()).path(), QStringLiteral("reset"), 2);
    FController->CloudKoujiSelected(kouji);
    FController->DoNext();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(FController->MainMode(), C::mmConfirmFileBooks);
    // Retries that succeed are shown on the overlay and raise no question.
    EXPECT_TRUE(FView->Asked.isEmpty());
    // Two notices and the return to the plain title. An ASSERT, as the lines below read the
    // entries by index. For the third only the ending is compared, because its progress value is
    // left open.
    ASSERT_EQ(FView->Titles.size(), 3) << FView->Titles.join('/').toStdString();
    EXPECT_EQ(FView->Titles[0], QStringLiteral("0|出来形データを取得しています...\r\n再接続しています…（1 回目）"));
    EXPECT_EQ(FView->Titles[1], QStringLiteral("0|出来形データを取得しています...\r\n再接続しています…（2 回目）"));
    // The first progress after the pause gives the overlay its own title back.
    EXPECT_TRUE(FView->Titles[2].endsWith(QStringLiteral("|出来形データを取得しています..."))) << FView->Titles[2].toStdString();
}
