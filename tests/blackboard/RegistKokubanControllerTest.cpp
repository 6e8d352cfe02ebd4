#include "blackboard/RegistKokubanController.h"

#include "album/BksFixture.h"
#include "album/KoujiCache.h"
#include "album/KoujiMasterItem.h"
#include "album/KoujiRegistValues.h"
#include "album/P2019.h"
#include "blackboard/InstallationSource.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/TmplServer.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "support/AlbumProductStandIn.h"
#include "support/CloudStandIn.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

// Steps by name in failure messages.
static void PrintTo(TRegistKokubanController::TMainMode mode, std::ostream* os)
{
    *os << TRegistKokubanController::ModeName(mode).toStdString();
}

namespace {

using C = TRegistKokubanController;
using TMode = C::TMainMode;

// Cached under reference number 9 by most tests. Name and number together are the cache key, so a
// look-up needs both.
const QString kKouji = QStringLiteral("県道改良工事");

// The window as the controller sees it: it records what it is told and answers the
// questions from a script (or leaves them open for the test to answer).
class TFakeView : public IRegistKokubanView {
public:
    // OneButton separates a plain notice from a Yes/No question, which lets a test check that a
    // refusal offers no way on.
    struct TQuestion {
        QString Text;
        bool OneButton = false;
    };

    // The view exists before the controller that receives it, so this is filled in afterwards. It
    // has to be set again whenever the view is replaced, because the colour and the grid's copies
    // are read through it.
    const C* Controller = nullptr;

    // What the wizard showed.
    std::vector<TMode> Pages;
    QString Title;
    bool TitleAlert = false;
    bool BackEnabled = false;
    bool NextEnabled = false;
    std::vector<TQuestion> Questions;
    int SerialIdInfoShown = 0;
    int KokubanConfirms = 0;
    QStringList Progress;  // "show <title>", "title <title>", "hide"
    int PageHidden = 0;
    int Closed = 0;
    // Plays the window's job semaphore. A test that sets it to true makes TryBeginJob refuse, as
    // if another job were running.
    bool JobTaken = false;
    std::vector<TKokubanColor> PageColors;

    // Answers: taken in order as questions come; an open question waits otherwise.
    std::deque<bool> Script;
    // Holds one waiting question. A second one asked without a script entry would replace it, so a
    // test answers each before going on.
    TAnswer Open;
    std::function<void()> OpenNotice;
    bool ConfirmKokubanAnswer = true;

    // The current page's state.
    int PageType = -1;
    // -1 means that no template is selected. Next on the template page then shows a notice and
    // does not reach the confirmation.
    TTmplCacheItemArray Tmpls;
    // Stays as the test set it, also after an export or a refusal, because nothing in the view
    // resets it. The same blackboards are therefore reported as changed each time the controller
    // asks.
    int GridModified = 0;
    int GridType = 1;
    // An empty value acts as a cancelled save dialog.
    std::optional<QString> WzbPath;

    // Answers the open question.
    void Answer(bool value)
    {
        // ASSERT_TRUE leaves this method but not the calling test, which runs on with the failure
        // recorded.
        ASSERT_TRUE(Open) << "no open question";
        // The answer is taken out and the slot emptied before the call, because answering can lead
        // straight to the next question. Clearing the slot afterwards would throw that new
        // question away.
        TAnswer answer = std::move(Open);
        Open = nullptr;
        answer(value);
    }
    QString LastQuestion() const { return Questions.empty() ? QString() : Questions.back().Text; }
    bool Asked(const QString& text) const
    {
        // Compares the whole text, line breaks included, and looks through all questions since the
        // view was created, not just the latest.
        return std::any_of(Questions.begin(), Questions.end(), [&](const TQuestion& q) { return q.Text == text; });
    }

    void ShowPage(TMode mode) override { Pages.push_back(mode); }
    void SetTitle(const QString& text, bool alert) override
    {
        Title = text;
        TitleAlert = alert;
    }
    void SetBackEnabled(bool value) override { BackEnabled = value; }
    void SetNextEnabled(bool value) override { NextEnabled = value; }
    void UpdateButtons() override {}
    void Ask(const QString& text, bool oneButton, int, TAnswer answer) override
    {
        // Recorded before it is answered, so that questions asked from within the answer come
        // after this one in the list.
        Questions.push_back({text, oneButton});
        if (!Script.empty()) {
            // The entry leaves the script before the callback runs. A nested question then takes
            // the next entry: with {true, false} the outer one gets true and the inner one false.
            // The callback has finished by the time Ask returns.
            const bool value = Script.front();
            Script.pop_front();
            answer(value);
        } else {
            Open = std::move(answer);
        }
    }
    void ShowSerialIdInfo(std::function<void()> answered) override
    {
        ++SerialIdInfoShown;
        OpenNotice = std::move(answered);
    }
    void ConfirmKokuban(const QImage&, TAnswer answer) override
    {
        // Answers at once, so a single Next takes the wizard from the template page through the
        // confirmation to the grid.
        ++KokubanConfirms;
        answer(ConfirmKokubanAnswer);
    }
    void ShowProgress(const QString& title) override { Progress << QStringLiteral("show ") + title; }
    // The bare position is not recorded. Tests compare the Progress list entry by entry, and the
    // number of position reports would make that list unpredictable.
    void SetProgress(int) override {}
    void SetProgressWithTitle(int, const QString& title) override { Progress << QStringLiteral("title ") + title; }
    void HideProgress() override { Progress << QStringLiteral("hide"); }
    void HidePage() override { ++PageHidden; }
    // The three special errors carry no callback, so they are kept as one-button questions under
    // fixed English texts and leave nothing open to answer.
    void ShowProcessExistsError() override { Questions.push_back({QStringLiteral("process exists"), true}); }
    void ShowCloudUpdatedError() override { Questions.push_back({QStringLiteral("cloud updated"), true}); }
    void ShowCloudBusyError() override { Questions.push_back({QStringLiteral("cloud busy"), true}); }
    bool TryBeginJob() override
    {
        // Refuses while the job is held and leaves the holder's state alone. EndJob has to come
        // between two successful calls.
        if (JobTaken)
            return false;
        JobTaken = true;
        return true;
    }
    void EndJob() override { JobTaken = false; }
    void CloseWindow() override { ++Closed; }

    int PageKokubanType() const override { return PageType; }
    TKokubanColor PageKokubanColor() const override { return Controller->KokubanColor(); }
    void SetPageKokubanColor(TKokubanColor color) override { PageColors.push_back(color); }
    void SetPageManageMode(bool) override {}
    TTmplCacheItemArray PageSelectedTmpls() const override { return Tmpls; }
    int GridModifiedCount() const override { return GridModified; }
    // Copies of the changed blackboards: the editor keeps them as changed.
    void GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list) override
    {
        // Builds new items on every call and hands their ownership to the caller's list. With
        // GridModified 2 and GridType 12 it appends two blackboards of type 12 under the
        // controller's current construction name. What the list already holds stays, which lets
        // the blackboards of several templates add up.
        for (int i = 0; i < GridModified; ++i) {
            auto item = std::make_unique<TKokubanDataItem>(tatNormal);
            item->SetKokubanType(GridType);
            item->SetKoujiName(Controller->KoujiName());
            list->push_back(std::make_unique<TKokubanData>(std::move(item)));
        }
    }
    // The tree never has blackboards here, so what the tests export comes from the grid.
    int TreeKokubanCount() const override { return 0; }
    int TreeNewKokubanCount() const override { return 0; }
    void TreeRegistKokubanData() override {}
    std::vector<const TKokubanDataItem*> TreeKokubanItems() override { return {}; }
    std::optional<QString> ChooseWzbPath(const QString&, const QString&) override { return WzbPath; }
    std::optional<QString> ChoosePdfPath(const QString&, const QString&, int) override { return std::nullopt; }
    bool CheckPdfViewer() override { return true; }
    void ShowNoPdfInfo() override {}
    void OpenFiles(const QStringList&) override {}
};

// Works on its own copy, so that sets of template types can be compared whatever order the
// preparation delivered them in.
TKokubanTypes Sorted(TKokubanTypes types)
{
    std::sort(types.begin(), types.end());
    return types;
}

// Names of the files of a zip, extracted by unzip (with the password when given).
QStringList ZipNames(const QString& zipPath, const QString& password, QByteArray* inner = nullptr,
                     const QString& innerName = QString())
{
    // The folder and the extracted files disappear on return, so the bytes of an inner file have
    // to be read before that.
    QTemporaryDir dir;
    QStringList args{QStringLiteral("-q")};
    if (!password.isEmpty())
        args << QStringLiteral("-P") << password;
    args << zipPath << QStringLiteral("-d") << dir.path();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), args);
    // EXPECT is used because the fatal ASSERT macros cannot stand in a function that returns a
    // value. After a failed unzip the function therefore goes on and returns the names it finds.
    EXPECT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    QStringList names;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir.path()).relativeFilePath(it.next());
    // A directory iterator promises no order. Sorting lets callers compare with a fixed list.
    names.sort();
    // innerName is relative to the root of the archive, for example "templates.kip". It is used
    // only when the caller passes a buffer.
    if (inner)
        *inner = LoadFileBytes(QDir(dir.path()).filePath(innerName));
    return names;
}

class RegistKokubanControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCloud.Running());
        // These two types are what the first preparation finds. Tests expect exactly {1, 12} until
        // a download adds another.
        for (int type : {1, 12})
            FStore.InstallPrinted(tatNormal, type);
        ASSERT_TRUE(FCloud.ServeTheProgram());
        QDir().mkpath(GetAppTempDir());
        InitTmplCaches();
        LoadKoujiCache();
        // The extra answers are appended to the fixture's basic scenario. A test that calls
        // SetScenario itself replaces both.
        FAlbum.SetScenario(BksScenario() + Scenario());
        TP2019::InitializePellaroPath();
        // Written before any wizard asks for the list, which happens at the first idle. A test
        // that needs another list rewrites the file before calling FirstIdle.
        WriteInstallations(3);
        // The remembered save folders are static and outlive a controller, so without this a
        // folder saved to in one test would show up in the next.
        C::ResetFolders();

        // The controller gets the view first and the view learns of the controller second. Nothing
        // may ask the view for its colour between these two lines.
        FController = std::make_unique<C>(FView, tatNormal);
        FView.Controller = FController.get();
        FController->SetSupportNewKokubanColor(true);
    }

    void TearDown() override
    {
        // The controller goes first, then the test waits for the last worker to end, and only then
        // are the template caches finalized. A worker that never ends makes the wait fail the
        // test.
        FController.reset();
        EXPECT_TRUE(SpinUntil([] { return TWorker::LiveCount() == 0; }));
        FinalizeTmplCaches();
        SaveKoujiCache();
    }

    // The album product's answers beyond its constructions: the construction of a
    // start-up command, a photo-organisation tree with one top node only (construction
    // 12) and the classification master of the standard 861 with one large category.
    static QString Scenario()
    {
        // Construction 102 names both a contractee and a contractor, and the start-up test expects
        // the contractee as the company name. The tree's single top node 本工事 differs on purpose
        // from the master's large category 工事, so a test can see which of the two names was used.
        return QStringLiteral(
            "[get-construction-information 102]\n"
            "out {\"constructionId\":102,\"constructionName\":\"〇〇川護岸改修工事\",\"knack\":{\"knackId\":9},"
            "\"contractee\":{\"contracteeName\":\"〇〇県 土木部\"},\"contractor\":{\"contractorName\":\"丸山建設\"},"
            "\"dataFolder\":\"/home/sato/Pellaro/Data/BKS00102\"}\n"
            "[get-photo-information-tree 12]\n"
            "out {\"itemId\":\"1\",\"itemName\":\"国道改良工事\",\"kind\":\"root\",\"children\":["
            "{\"itemId\":\"2\",\"itemName\":\"本工事\",\"kind\":\"largeClassification\"}]}\n"
            "[get-photo-classifications 861]\n"
            "out {\"constructionRootCode\":\"1\",\"constructionLabel\":\"土木工事\",\"photoLargeCategorys\":["
            "{\"photoLargeCategoryCode\":\"1\",\"photoLargeCategoryLabel\":\"工事\",\"photoClassifications\":["
            "{\"photoClassificationCode\":\"3\",\"photoClassificationLabel\":\"施工状況写真\"}]}]}\n"
            "[get-construction-type-master 861]\n"
            "out {\"constructionTypes\":[]}\n");
    }

    // "Installations.json" with count blackboard-app installations SN-1.. (app-n, pk-n).
    static void WriteInstallations(int count, bool carriedOver = false)
    {
        // The number fills all three places of an entry: n = 2 gives app-2, pk-2 and SN-2. With
        // count 0 the file holds an empty list, which is a valid answer, unlike a missing file.
        QStringList entries;
        for (int n = 1; n <= count; ++n)
            entries << QStringLiteral(R"({"appId":"app-%1","pairingKey":"pk-%1","serialId":"SN-%1"})").arg(n);
        ASSERT_TRUE(ForceAppDataDir());
        WriteTestFile(TInstallationSource::FilePath(),
                      QStringLiteral(R"({"blackboard":{"carriedOver":%1,"installations":[%2]}})")
                          .arg(carriedOver ? "true" : "false", entries.join(QLatin1Char(',')))
                          .toUtf8());
    }

    // A construction delivered earlier (to an installation not listed now).
    static void CacheKouji(const QString& name, int reference)
    {
        // The key pk-0 matches none of the listed installations. A test can tell by it whether an
        // export has added a key of its own.
        KoujiCache()->AddKoujiInfo(name, QStringLiteral("丸山建設"), reference, 46000, QStringLiteral("pk-0"));
    }

    static std::unique_ptr<TPellaroBookShelf> BookShelf(int id, const QString& name, int reference)
    {
        // The id fills both the construction id and the folder, so 12 gives /data/BKS12. The
        // reference goes in as the knack's id, which is the number the wizard derives the standard
        // from.
        return TPellaroBookShelf::ParseBookShelf(
            QStringLiteral(R"({"constructionId":%1,"constructionName":"%2","knack":{"knackId":%3},)"
                           R"("contractor":{"contractorName":"丸山建設"},"dataFolder":"/data/BKS%1"})")
                .arg(id)
                .arg(name)
                .arg(reference));
    }

    // A new wizard in a new window (the caches and stand-ins stay).
    void Restart()
    {
        FController.reset();
        FView = TFakeView();
        FController = std::make_unique<C>(FView, tatNormal);
        FView.Controller = FController.get();
        FController->SetSupportNewKokubanColor(true);
    }

    TMode Mode() const { return FController->MainMode(); }
    // The running export has reported its end.
    bool WaitExport() { return SpinUntil([&] { return !FController->Exporter(); }); }
    bool WaitMode(TMode mode) { return SpinUntil([&] { return Mode() == mode; }); }
    // Also satisfied by the same text asked earlier in this view. To wait for a repeated question,
    // a test has to restart or compare counts.
    bool WaitQuestion(const QString& text) { return SpinUntil([&] { return FView.Asked(text); }); }

    // The installation page, then Next with the first count installations chosen.
    void ChooseInstallations(int count)
    {
        // Acts once per controller, so this helper can serve each wizard one time only. The list
        // is read within the call, which is why the page can be asserted without waiting.
        FController->FirstIdle();
        ASSERT_EQ(Mode(), C::mmSelectPairingKey);
        FController->SelectIdChanged(FController->PairingInfos().mid(0, count));
        FController->DoNext();
        ASSERT_EQ(Mode(), C::mmSelectTCIMUse);
    }

    // From the installation page to the standard page.
    void ToKijunPage(TTCIMUse use, int installations = 1)
    {
        ChooseInstallations(installations);
        // The use is chosen before the standard page and later decides between upload and
        // partner-system file, so it cannot be changed from a test that is already past this
        // helper.
        FController->SelectUse(use);
        FController->DoNext();
        ASSERT_EQ(Mode(), C::mmSelectKijun);
    }

    // The normal standard and the cached construction kKouji, to the template page
    // (prepared on the way when it was not yet).
    void ToTemplatePage(TTCIMUse use = tcimNotUse)
    {
        // The cache has to hold a normal construction before Next on the standard page. Without
        // one the wizard would go to the album product's list, and the assertion on the cache page
        // would fail.
        CacheKouji(kKouji, 9);
        ToKijunPage(use);
        FController->SelectKijun(pkkNormal);
        FController->DoNext();
        ASSERT_EQ(Mode(), C::mmSelectPadKouji);
        FController->KoujiCacheSelected(KoujiCache()->FindKoujiCacheItem(kKouji, 9));
        FController->DoNext();
        // On first entry the preparation runs on a worker, so the page comes later. Once the
        // templates are prepared the wait ends at once.
        ASSERT_TRUE(WaitMode(C::mmSelectKokuban));
    }

    // The CALS bookshelf 12 of the album product, to the grid editor.
    void ToCalsGrid()
    {
        ToKijunPage(tcimNotUse);
        FController->SelectKijun(pkkCals);
        FController->DoNext();
        ASSERT_EQ(Mode(), C::mmSelectPellaroKouji);
        // Id 12 and reference 861 match the tree and the classification master in Scenario().
        // Other numbers would find no answer there when the photo information is imported.
        const auto bks = BookShelf(12, QStringLiteral("国道改良工事"), 861);
        FController->BookShelfSelected(bks.get());
        FController->DoNext();
        ASSERT_TRUE(WaitMode(C::mmSelectKokuban));
        ToGrid();
        EXPECT_TRUE(FController->ButtonShown(TRegistButton::AddPhotoInfo));
    }

    // The template of that type chosen and confirmed: the grid editor.
    void ToGrid(int type = 1)
    {
        // The page's selected type and the type of the grid's blackboards are set together, so the
        // exported blackboards belong to the template that was chosen.
        FView.PageType = type;
        FView.GridType = type;
        FController->DoNext();
        ASSERT_EQ(Mode(), C::mmNormalData);
    }

    // Next on the grid with count changed blackboards, Yes to the count question: the
    // export starts.
    void ExportFromGrid(int count)
    {
        // Needs an empty script, because the question must stay open to be checked before Yes is
        // given. It also needs a free job guard: when the export is refused no exporter exists and
        // the last assertion fails.
        FView.GridModified = count;
        FController->DoNext();
        ASSERT_EQ(FView.LastQuestion(),
                  QStringLiteral("工事黒板に%1枚の黒板情報を登録します。\r\nよろしいですか？").arg(count));
        FView.Answer(true);
        ASSERT_TRUE(FController->Exporter());
    }

    QList<TRecordedRequest> Puts() const
    {
        // The finished archives are sent with PUT, one for each chosen installation, so the size
        // of this list tells how many installations were served, whatever the number of
        // blackboards.
        QList<TRecordedRequest> puts;
        for (const TRecordedRequest& r : FCloud.Requests())
            if (r.Method == QLatin1String("PUT"))
                puts << r;
        return puts;
    }

    TTestTmplStore FStore;
    TFakeClock FClock;
    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TCloudStandIn FCloud;
    TAlbumProductStandIn FAlbum{2021};
    TFakeView FView;
    std::unique_ptr<C> FController;
};

// ---- installations ----

TEST_F(RegistKokubanControllerTest, EmptyInstallationListShowsAnEmptyPageWhoseBackCloses)
{
    // An empty list is no failure: the page comes up with nothing to choose, and no retry question
    // is asked.
    WriteInstallations(0);
    FController->FirstIdle();
    FController->FirstIdle();  // the first idle only
    EXPECT_EQ(FView.Pages, (std::vector<TMode>{C::mmInitPairingInfos, C::mmSelectPairingKey}));
    EXPECT_EQ(FView.Progress, QStringList({"show 登録情報を確認しています...", "hide"}));
    EXPECT_TRUE(FController->PairingInfos().isEmpty());
    EXPECT_FALSE(FView.NextEnabled);
    EXPECT_TRUE(FView.BackEnabled);
    // The controller itself ignores Next here. It does not rely on the disabled button to keep the
    // call away.
    FController->DoNext();
    EXPECT_EQ(Mode(), C::mmSelectPairingKey);
    FController->DoBack();
    EXPECT_EQ(FView.Closed, 1);
}

TEST_F(RegistKokubanControllerTest, ListingFailureOffersRetryAndCarriedOverListShowsTheNoticeFirst)
{
    // A missing file counts as a failed listing and leads to the retry question, whereas a file
    // with an empty list leads to the page.
    QFile::remove(TInstallationSource::FilePath());
    FController->FirstIdle();
    EXPECT_EQ(Mode(), C::mmInitPairingInfos);
    ASSERT_EQ(FView.LastQuestion(), C::kCommunicationRetry);

    // Yes lists again; the list now carried over shows the notice before the page.
    WriteInstallations(2, true);
    // The new file has to be in place before this, because Yes lists again inside the call. The
    // mode stays at the listing step until the notice that follows is dismissed.
    FView.Answer(true);
    EXPECT_EQ(FView.SerialIdInfoShown, 1);
    EXPECT_EQ(Mode(), C::mmInitPairingInfos);
    ASSERT_TRUE(FView.OpenNotice);
    FView.OpenNotice();
    EXPECT_EQ(Mode(), C::mmSelectPairingKey);
    EXPECT_EQ(FController->PairingInfos().size(), 2);
    EXPECT_EQ(FView.Closed, 0);

    // No closes the wizard.
    Restart();
    // A new wizard was needed to get here, since FirstIdle does its work once per controller.
    QFile::remove(TInstallationSource::FilePath());
    FController->FirstIdle();
    FView.Answer(false);
    EXPECT_EQ(FView.Closed, 1);
}

TEST_F(RegistKokubanControllerTest, ManagementModeTurnsNextIntoDoneAndHidesBack)
{
    FController->FirstIdle();
    const TPairingInfoArray infos = FController->PairingInfos();
    ASSERT_EQ(infos.size(), 3);
    EXPECT_FALSE(FView.NextEnabled);

    // Next is enabled in management mode whatever is chosen, because it means Done there. After
    // leaving, it follows the choice again: 0 chosen disables it, 2 chosen enables it.
    struct TCase {
        int Chosen;
        bool NextAfterLeaving;
    };
    for (const TCase c : {TCase{0, false}, TCase{2, true}}) {
        SCOPED_TRACE(c.Chosen);
        FController->SelectIdChanged(infos.mid(0, c.Chosen));
        FController->ButtonClicked(TRegistButton::AddPairingKey);
        EXPECT_TRUE(FController->ManageMode());
        EXPECT_TRUE(FView.NextEnabled);
        EXPECT_FALSE(FView.BackEnabled);
        EXPECT_FALSE(FController->BackShown());
        EXPECT_TRUE(FController->ButtonShown(TRegistButton::SerialDelete));
        EXPECT_FALSE(FController->ButtonShown(TRegistButton::AddPairingKey));
        // Next leaves management mode and stays on the page.
        FController->DoNext();
        EXPECT_FALSE(FController->ManageMode());
        EXPECT_EQ(Mode(), C::mmSelectPairingKey);
        EXPECT_EQ(FView.NextEnabled, c.NextAfterLeaving);
        EXPECT_TRUE(FView.BackEnabled);
        EXPECT_TRUE(FController->BackShown());
        EXPECT_FALSE(FController->ButtonShown(TRegistButton::SerialDelete));
    }

    // Deleting a chosen installation drops it from the choice and forgets it in the file.
    FController->DeleteSerialId(infos[0]);
    // The last case left infos[0] and infos[1] chosen. Deleting infos[0] leaves two listed
    // installations and infos[1] as the only chosen one, and reading the file again also gives
    // two.
    EXPECT_EQ(FController->PairingInfos(), infos.mid(1));
    EXPECT_EQ(FController->SelectedPairingInfos(), infos.mid(1, 1));
    EXPECT_EQ(TInstallationSource::ListInstallations(tatNormal).Installations.size(), 2);
    FController->DeleteSerialId(infos[0]);  // not listed any more: nothing happens
    EXPECT_EQ(FController->PairingInfos().size(), 2);
}

TEST_F(RegistKokubanControllerTest, FailedLookUpOfTheStartUpConstructionStillListsTheInstallations)
{
    // Replaces the whole scenario, so the look-up of 555 meets an error object where the
    // construction would be.
    FAlbum.SetScenario(QStringLiteral("[get-construction-information 555]\n"
                                     "out {\"command\":\"get-construction-information\",\"target\":\"555\","
                                     "\"error\":\"construction lock busy\"}\n"));
    FController->SetCommandKoujiId(555);
    // The error still reaches the caller, but not before the list and its page are in place. If
    // the look-up threw earlier, the wizard would stay at the listing step with nothing to choose.
    EXPECT_ANY_THROW(FController->FirstIdle());
    EXPECT_EQ(Mode(), C::mmSelectPairingKey);
    EXPECT_EQ(FController->PairingInfos().size(), 3);
    // Without the construction the user chooses the standard.
    FController->SelectIdChanged(FController->PairingInfos().mid(0, 1));
    FController->DoNext();
    FController->SelectUse(tcimNotUse);
    FController->DoNext();
    // With a start-up construction in hand this page would be skipped. The failed look-up must
    // leave no half-set construction that has the same effect.
    EXPECT_EQ(Mode(), C::mmSelectKijun);
}

// ---- standard and construction ----

TEST_F(RegistKokubanControllerTest, KijunAndCacheChooseWhereTheConstructionComesFrom)
{
    // CacheHasNormal and Installed describe the surroundings, Next and UsePellaro the result. The
    // cache page needs both the normal standard and a cached normal construction. Otherwise the
    // construction has to come from the album product, and without its program the wizard ends at
    // the page saying so.
    struct TCase {
        TPellaroKijunKind Kijun;
        bool CacheHasNormal;
        bool Installed;
        TMode Next;
        bool UsePellaro;
    };
    const TCase cases[] = {
        {pkkNormal, true, true, C::mmSelectPadKouji, false},
        {pkkNormal, false, true, C::mmSelectPellaroKouji, true},
        {pkkCals, true, true, C::mmSelectPellaroKouji, true},
        {pkkCals, true, false, C::mmNoPellaro, true},
        {pkkNormal, false, false, C::mmNoPellaro, true},
    };
    // A CALS construction is always cached: it is no normal one.
    CacheKouji(QStringLiteral("国道工事"), 861);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kijun << c.CacheHasNormal << c.Installed);
        if (c.CacheHasNormal)
            CacheKouji(kKouji, 9);
        // Removing the program's file is what makes the album product count as not installed.
        if (!c.Installed)
            QFile::remove(FAlbum.ExePath());
        // The cache and the program are arranged first, so the new wizard meets the case's
        // surroundings from its first step.
        Restart();
        ToKijunPage(tcimNotUse);
        FController->SelectKijun(c.Kijun);
        EXPECT_TRUE(FView.NextEnabled);
        FController->DoNext();
        EXPECT_EQ(Mode(), c.Next);
        EXPECT_EQ(FController->UsePellaroKouji(), c.UsePellaro);
        if (c.Next == C::mmNoPellaro) {
            EXPECT_TRUE(FView.TitleAlert);
            EXPECT_EQ(FController->NoPellaroText(), QStringLiteral("電子納品対応の黒板を作成するためには「Pellaro」の2020以上が"
                                                                   "インストールされている必要があります。"));
        }
        // Back returns to the standard from each of them (from the album product's list
        // too, as the user did not come through the cache page).
        FController->DoBack();
        EXPECT_EQ(Mode(), C::mmSelectKijun);

        // Cleanup for the next case: the cache loses the normal construction again.
        SaveKoujiCache();
        // With the file gone, loading gives an empty cache. That also drops the CALS construction,
        // so it is added again below.
        QFile::remove(QDir(GetAppDataDir()).filePath(QStringLiteral("KoujiCache2")));
        LoadKoujiCache();
        CacheKouji(QStringLiteral("国道工事"), 861);
        if (!c.Installed) {
            // QFile::copy does not overwrite. It succeeds here because the file was removed for
            // this case.
            ASSERT_TRUE(QFile::copy(TAlbumProductStandIn::BuiltExe(), FAlbum.ExePath()));
        }
    }
}

TEST_F(RegistKokubanControllerTest, AlbumProductButtonOnTheCachePageAndBackReturnToIt)
{
    CacheKouji(kKouji, 9);
    ToKijunPage(tcimNotUse);
    FController->SelectKijun(pkkNormal);
    FController->DoNext();
    ASSERT_EQ(Mode(), C::mmSelectPadKouji);
    EXPECT_TRUE(FController->ButtonShown(TRegistButton::SelectPellaroKouji));
    // The cache page offers the constructions of the normal groups only.
    CacheKouji(QStringLiteral("国道工事"), 861);
    // The list is filtered when it is asked for: the CALS construction was added while the page
    // was already showing and still does not appear.
    ASSERT_EQ(FController->KoujiCacheItems().size(), 1u);
    EXPECT_EQ(FController->KoujiCacheItems()[0]->KoujiName(), kKouji);

    // The album product's bookshelf of the same name gives the id and folder.
    FController->KoujiCacheSelected(KoujiCache()->FindKoujiCacheItem(QStringLiteral("〇〇川護岸改修工事"), 9));
    EXPECT_FALSE(FView.NextEnabled);  // not in the cache: nothing taken
    CacheKouji(QStringLiteral("〇〇川護岸改修工事"), 9);
    FController->KoujiCacheSelected(KoujiCache()->FindKoujiCacheItem(QStringLiteral("〇〇川護岸改修工事"), 9));
    EXPECT_TRUE(FView.NextEnabled);
    // A construction taken from the cache has no album product id. The id 102 and the folder
    // arrive with the change to the album product's list, where the bookshelf is matched by name.
    EXPECT_EQ(FController->KoujiId(), 0);
    FController->ButtonClicked(TRegistButton::SelectPellaroKouji);
    EXPECT_EQ(Mode(), C::mmSelectPellaroKouji);
    EXPECT_TRUE(FController->UsePellaroKouji());
    EXPECT_EQ(FController->KoujiId(), 102);
    EXPECT_EQ(FController->BookShelfDirectory(), QStringLiteral("/home/sato/Pellaro/Data/BKS00102"));
    // Back depends on the way taken: through this button it leads to the cache page, whereas a
    // user who came straight from the standard page returns there.
    FController->DoBack();
    EXPECT_EQ(Mode(), C::mmSelectPadKouji);
}

TEST_F(RegistKokubanControllerTest, ConstructionChecks)
{
    // The two sides of the limit: 127 characters pass and 128 are refused. The chosen character is
    // one UTF-16 unit, so the length of the QString equals the number of characters.
    const QString longName127 = QString(127, QChar(0x5DE5));
    const QString longName128 = QString(128, QChar(0x5DE5));
    const QString longMessage = QStringLiteral("工事名が127文字以上あるため\r\n工事黒板に取り込むことが出来ません。\r\n"
                                               "Pellaroで工事名称を短く変更してください。");
    const QString sameNormal = QStringLiteral("※同じ名称で一般工事がすでに\r\n登録されている場合、正常に黒板が\r\n"
                                              "登録できない可能性がございます。");
    const QString sameCals = QStringLiteral("※同じ名称で電子納品工事がすでに\r\n登録されている場合、正常に黒板が\r\n"
                                            "登録できない可能性がございます。");
    const QString oldEizen = QStringLiteral("『営繕工事電子納品要領(案)H14.11』は\r\n電子納品機能に対応していません。\r\n"
                                            "【一般工事】で作成してください。");
    // Answer is what the script gives if a question comes, and Passes tells whether the wizard
    // moves on. Over-long names and the reference 4 refuse for good. A name cached as the other
    // kind of construction warns, and the user decides.
    struct TCase {
        TPellaroKijunKind Kijun;
        QString Name;
        int Reference;
        QString Question;  // empty: the template step follows at once
        bool Answer;
        bool Passes;
    };
    // "二重工事" is cached as a general construction (9) and as a CALS one (861).
    const TCase cases[] = {
        {pkkNormal, longName127, 9, QString(), false, true},
        {pkkNormal, longName128, 9, longMessage, false, false},
        {pkkCals, longName128, 861, longMessage, false, false},
        {pkkCals, QStringLiteral("旧営繕"), 4, oldEizen, false, false},
        {pkkCals, QStringLiteral("一般の名"), 861, sameNormal, false, false},
        {pkkCals, QStringLiteral("一般の名"), 861, sameNormal, true, true},
        {pkkNormal, QStringLiteral("電子の名"), 9, sameCals, false, false},
        {pkkNormal, QStringLiteral("電子の名"), 9, sameCals, true, true},
        {pkkNormal, QStringLiteral("一般の名"), 76, QString(), false, true},  // same kind: no question
    };
    // One name for each kind. Choosing 一般の名 as a CALS construction (861) or 電子の名 as a normal one
    // (9) clashes, while 一般の名 under 76 is normal like the cached 9 and passes without a question.
    CacheKouji(QStringLiteral("一般の名"), 9);
    CacheKouji(QStringLiteral("電子の名"), 861);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name.left(8).toStdString() << " " << c.Reference << " " << c.Answer);
        Restart();
        ToKijunPage(tcimNotUse);
        C& wizard = *FController;
        TFakeView& view = FView;
        wizard.SelectKijun(c.Kijun);
        wizard.DoNext();
        // Remembers the page the construction was chosen on, as a refused check has to leave the
        // wizard there.
        TMode step = C::mmSelectPadKouji;
        if (c.Kijun == pkkCals) {
            step = C::mmSelectPellaroKouji;
            ASSERT_EQ(wizard.MainMode(), step);
            const auto bks = BookShelf(7, c.Name, c.Reference);
            wizard.BookShelfSelected(bks.get());
            EXPECT_EQ(wizard.KoujiId(), 7);
        } else {
            ASSERT_EQ(wizard.MainMode(), step);
            // This item and the bookshelf above are gone before DoNext is called. The wizard must
            // take what it needs during the selection and may not keep the pointer.
            TKoujiCacheItem item(c.Name, c.Reference);
            wizard.KoujiCacheSelected(&item);
        }
        ASSERT_TRUE(view.NextEnabled);
        // Set for the cases without a question as well. The unused entry does no harm there, as
        // each case starts with a new view.
        view.Script = {c.Answer};
        wizard.DoNext();
        if (c.Question.isEmpty()) {
            EXPECT_TRUE(view.Questions.empty());
        } else {
            ASSERT_EQ(view.Questions.size(), 1u);
            EXPECT_EQ(view.Questions[0].Text, c.Question);
            EXPECT_EQ(view.Questions[0].OneButton, c.Question == longMessage || c.Question == oldEizen);
        }
        // The mode can be read right after Next because the preparation's end is reported later,
        // once the event loop runs.
        EXPECT_EQ(wizard.MainMode(), c.Passes ? C::mmInitializeKokuban : step);
        // Lets the preparation finish before the next case destroys this controller.
        ASSERT_TRUE(SpinUntil([&] { return !wizard.Initializer(); }));
    }
}

// ---- template ----

TEST_F(RegistKokubanControllerTest, SavedColourFallsBackToGreenWhenTheNewColoursAreNotOffered)
{
    // Prepares the templates once, so that in the loop Next reaches the template page within the
    // call.
    ToTemplatePage();
    struct TCase {
        TKokubanColor Saved;
        bool Support;
        TKokubanColor Shown;
    };
    // Jet black and yellow depend on the setting, white does not. With the setting off, a saved
    // yellow is shown as green and a saved white stays white.
    const TCase cases[] = {
        {kcJetBlack, false, kcGreen}, {kcYellow, false, kcGreen}, {kcWhite, false, kcWhite},
        {kcJetBlack, true, kcJetBlack}, {kcYellow, true, kcYellow},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Saved << c.Support);
        FController->SetSupportNewKokubanColor(c.Support);
        // Saved per construction name and reference, and read when the template page is entered.
        // Going Back and Next is what makes the wizard pick up the new value.
        WriteRegistKokubanColors(kKouji, 9, quint8(c.Saved));
        FController->DoBack();
        ASSERT_EQ(Mode(), C::mmSelectPadKouji);
        FController->DoNext();
        ASSERT_EQ(Mode(), C::mmSelectKokuban);
        EXPECT_EQ(FController->KokubanColor(), c.Shown);
        EXPECT_TRUE(FController->ColorSelected(c.Shown));
        EXPECT_EQ(FController->ButtonShown(TRegistButton::Yellow), c.Support);
    }
    // A click on a colour not offered chooses green as well.
    FController->SetSupportNewKokubanColor(false);
    // White is chosen first, so that the green at the end comes from the click on black and was
    // not simply there before.
    FController->ButtonClicked(TRegistButton::White);
    FController->ButtonClicked(TRegistButton::Black);
    EXPECT_EQ(FView.PageColors.back(), kcGreen);
}

TEST_F(RegistKokubanControllerTest, TemplatesArePreparedOnFirstEntryAndAgainAfterADownload)
{
    // Type 21 is offered by the cloud but not installed, so it is missing from the first
    // preparation's types and appears after the download.
    const TServedTmpl served = ServeTmpl(FCloud, 21, 1);
    ToTemplatePage();
    // Counts page changes and not calls: each preparation shows its page once, which makes this
    // the number of preparations.
    auto count = [&](TMode mode) { return std::count(FView.Pages.begin(), FView.Pages.end(), mode); };
    EXPECT_EQ(count(C::mmInitializeKokuban), 1);
    EXPECT_EQ(Sorted(FController->InitializedKokubanTypes()), (TKokubanTypes{1, 12}));
    EXPECT_TRUE(FView.NextEnabled);  // also while no template is selected
    FController->DoNext();           // ... which says where templates come from
    EXPECT_EQ(Mode(), C::mmSelectKokuban);
    EXPECT_EQ(FView.KokubanConfirms, 0);
    ASSERT_EQ(FView.LastQuestion(), C::kNoKokubanToSelect);
    EXPECT_TRUE(FView.Questions.back().OneButton);
    FView.Answer(true);

    // Again on the page: no preparation.
    FController->DoBack();
    FController->DoNext();
    EXPECT_EQ(Mode(), C::mmSelectKokuban);
    EXPECT_EQ(count(C::mmInitializeKokuban), 1);

    FController->ButtonClicked(TRegistButton::AddKokuban);
    ASSERT_EQ(Mode(), C::mmAddKokuban);
    EXPECT_FALSE(FView.NextEnabled);
    // The view reports these as the page's selection. TmplsSelected then tells the controller that
    // it changed, which enables Next.
    FView.Tmpls = {FindTargetTmplCacheItem(tatNormal, 21, 1, served.XmlUrl, served.ThumbsUrl, true)};
    FController->TmplsSelected(FView.Tmpls);
    EXPECT_TRUE(FView.NextEnabled);
    FController->DoNext();
    // A QPointer turns null when the downloader is deleted, so the comparison after the second
    // Next cannot match a new object by accident.
    const QPointer<TTmplDownloader> downloader = FController->TmplDownloader();
    ASSERT_TRUE(downloader);
    FController->DoNext();  // a second Next while it runs starts nothing
    EXPECT_EQ(FController->TmplDownloader(), downloader.data());

    ASSERT_TRUE(WaitQuestion(QStringLiteral("1個の黒板をダウンロードしました。")));
    EXPECT_TRUE(FView.Questions.back().OneButton);
    int xmlRequests = 0;
    for (const TRecordedRequest& r : FCloud.Requests())
        xmlRequests += r.Target.endsWith(QLatin1String("template.xml"));
    // Two downloads would have asked for the file twice, so this also proves that the second Next
    // started nothing in the background.
    EXPECT_EQ(xmlRequests, 1);
    EXPECT_EQ(Mode(), C::mmAddKokuban);
    FView.Answer(true);
    // The new template is known to the wizard only after another preparation, and that one starts
    // when the notice is dismissed.
    EXPECT_EQ(Mode(), C::mmInitializeKokuban);
    ASSERT_TRUE(WaitMode(C::mmSelectKokuban));
    EXPECT_EQ(count(C::mmInitializeKokuban), 2);
    EXPECT_EQ(Sorted(FController->InitializedKokubanTypes()), (TKokubanTypes{1, 12, 21}));
}

TEST_F(RegistKokubanControllerTest, ARetriedTemplateDownloadSaysThatItReconnects)
{
    const TServedTmpl served = ServeTmpl(FCloud, 21, 1);
    // The first two requests for the file are cut off and the third gets through, which gives two
    // reconnect texts.
    FCloud.AddFault(QStringLiteral("/files/") + served.Prefix + QStringLiteral("template.xml"), QStringLiteral("reset"), 2);
    ToTemplatePage();
    FController->ButtonClicked(TRegistButton::AddKokuban);
    FView.Tmpls = {FindTargetTmplCacheItem(tatNormal, 21, 1, served.XmlUrl, served.ThumbsUrl, true)};
    FController->TmplsSelected(FView.Tmpls);
    // Drops what the preparation showed, so the list below holds the download's entries alone.
    FView.Progress.clear();
    const qint64 sleptBefore = FClock.SleptMs();
    FController->DoNext();
    ASSERT_TRUE(WaitQuestion(QStringLiteral("1個の黒板をダウンロードしました。")));
    // While the HTTP client waited, the overlay said so; the progress after the file came
    // gave it its own title back.
    const QString title = QStringLiteral("黒板をダウンロードしています...");
    EXPECT_EQ(FView.Progress, (QStringList{QStringLiteral("show ") + title,
                                           QStringLiteral("title ") + title + QStringLiteral("\r\n再接続しています…（1 回目）"),
                                           QStringLiteral("title ") + title + QStringLiteral("\r\n再接続しています…（2 回目）"),
                                           QStringLiteral("title ") + title, QStringLiteral("hide")}));
    // The waits are 1000 ms and then 2000 ms, counted by the fake clock. The difference is taken
    // because earlier steps may have slept too.
    EXPECT_EQ(FClock.SleptMs() - sleptBefore, 1000 + 2000);
}

// ---- grid, count questions and export ----

TEST_F(RegistKokubanControllerTest, GridWithoutChangedBlackboardsExportsNothing)
{
    // The check comes before the two uses part: neither the count question of the upload nor the
    // confirmation page of the partner-system file is reached.
    for (const TTCIMUse use : {tcimNotUse, tcimUse}) {
        SCOPED_TRACE(use);
        Restart();
        ToTemplatePage(use);
        ToGrid();
        FController->DoNext();
        ASSERT_EQ(FView.Questions.size(), 1u);
        EXPECT_EQ(FView.Questions[0].Text, C::kNoNewKokuban);
        EXPECT_TRUE(FView.Questions[0].OneButton);
        EXPECT_EQ(Mode(), C::mmNormalData);
        EXPECT_FALSE(FController->Exporter());
        EXPECT_FALSE(FView.JobTaken);
        EXPECT_TRUE(FController->KokubanDataList().empty());
    }
}

TEST_F(RegistKokubanControllerTest, StartUpConstructionOnFirstPassAndOneRecordPerInstallationBeforeTheUpload)
{
    const QString name = QStringLiteral("〇〇川護岸改修工事");
    // Has to be set before the first idle, where the construction is looked up.
    FController->SetCommandKoujiId(102);
    ChooseInstallations(3);
    FController->SelectUse(tcimNotUse);
    FController->DoNext();
    // Straight to the album product's bookshelf and through the checks.
    ASSERT_TRUE(WaitMode(C::mmSelectKokuban));
    // The standard follows from the construction's reference, here 9 for the normal one, so the
    // user is not asked for it. The bookshelf page is passed on the way and is where Back leads.
    EXPECT_EQ(std::count(FView.Pages.begin(), FView.Pages.end(), C::mmSelectKijun), 0);
    EXPECT_EQ(std::count(FView.Pages.begin(), FView.Pages.end(), C::mmSelectPellaroKouji), 1);
    EXPECT_EQ(FController->KoujiId(), 102);
    EXPECT_EQ(FController->KoujiName(), name);
    EXPECT_EQ(FController->CompanyName(), QStringLiteral("〇〇県 土木部"));
    EXPECT_EQ(FController->BookShelfDirectory(), QStringLiteral("/home/sato/Pellaro/Data/BKS00102"));
    EXPECT_EQ(FController->CalsReferenceNumber(), 9);
    EXPECT_EQ(FController->KijunKind(), pkkNormal);
    EXPECT_TRUE(FController->UsePellaroKouji());
    // Back returns to the bookshelf list.
    FController->DoBack();
    EXPECT_EQ(Mode(), C::mmSelectPellaroKouji);
    FController->DoNext();
    ASSERT_EQ(Mode(), C::mmSelectKokuban);

    ToGrid();
    ExportFromGrid(2);
    // Recorded for every chosen installation as soon as the export starts.
    const TKoujiCacheItem* item = KoujiCache()->FindKoujiCacheItem(name, 9);
    ASSERT_TRUE(item);
    // This construction was not cached before, so the list holds the three chosen keys and nothing
    // else.
    EXPECT_EQ(item->PairingKeyList(), QStringList({"pk-1", "pk-2", "pk-3"}));
    EXPECT_EQ(item->CompanyName(), QStringLiteral("〇〇県 土木部"));
    EXPECT_TRUE(FView.JobTaken);

    ASSERT_TRUE(WaitExport());
    ASSERT_EQ(Mode(), C::mmFinished) << FController->ErrorMessage().toStdString();
    EXPECT_FALSE(FView.JobTaken);
    // Three installations give three uploads, although there are two blackboards.
    EXPECT_EQ(Puts().size(), 3);
    EXPECT_EQ(FView.PageHidden, 1);
    EXPECT_EQ(FView.Progress.count(QStringLiteral("show 黒板情報を出力しています。\r\nしばらくお待ちください。")), 1);
    EXPECT_EQ(FView.Progress.count(QStringLiteral("title 黒板情報をアップロードしています。\r\nしばらくお待ちください。")), 1);

    // The next registration starts at the standard, chosen freely.
    FController->DoNext();
    EXPECT_EQ(Mode(), C::mmSelectKijun);
    FController->SelectKijun(pkkNormal);
    FController->DoNext();
    EXPECT_EQ(Mode(), C::mmSelectPadKouji);
    int lookups = 0;
    for (const auto& call : FAlbum.Calls())
        lookups += call.Args.contains(QStringLiteral("get-construction-information"));
    // The start-up construction serves the first registration. The later pass neither looks it up
    // again nor skips the standard page.
    EXPECT_EQ(lookups, 1);
}

TEST_F(RegistKokubanControllerTest, UpdateNoticeComesBeforeTheFinishPage)
{
    ToTemplatePage();
    ToGrid();
    // The URL contains %2F, which a further arg() call would take for a place marker. It is
    // therefore the last and only value put in.
    FCloud.SetReply(QStringLiteral("/kokuban/upload3"),
                    QStringLiteral(R"({"code":200,"upload_url_set":{"app-1":"%1"},"alert_serial_id_list":["S-1","S-2"]})")
                        .arg(FCloud.Url(QStringLiteral("/upload/given?Content-Type=application%2Fzip&X-Signature=s")))
                        .toUtf8());
    ExportFromGrid(1);
    ASSERT_TRUE(WaitExport());
    // The export has ended, but the page does not change while the notice is open. The answer is
    // what leads to the finish page.
    EXPECT_EQ(Mode(), C::mmNormalData);
    EXPECT_EQ(FView.LastQuestion(), QStringLiteral("以下のシリアルIDのTovelin工事黒板アプリを\r\n最新版にアップデートしてください。\r\n"
                                                   "S-1\r\nS-2"));
    EXPECT_TRUE(FView.Questions.back().OneButton);
    FView.Answer(true);
    EXPECT_EQ(Mode(), C::mmFinished);
}

// While the HTTP client waits to retry the upload's request, the overlay says that it
// reconnects; the next progress gives it the phase's title back.
TEST_F(RegistKokubanControllerTest, ARetriedUploadSaysThatItReconnects)
{
    ToTemplatePage();
    ToGrid();
    // The fault hits the request that asks for the upload addresses. No archive has been sent by
    // then, so the retries do not add to the single PUT counted at the end.
    FCloud.AddFault(QStringLiteral("/kokuban/upload3"), QStringLiteral("reset"), 2);
    FView.Progress.clear();
    const qint64 sleptBefore = FClock.SleptMs();
    ExportFromGrid(1);
    ASSERT_TRUE(WaitExport());
    ASSERT_EQ(Mode(), C::mmFinished) << FController->ErrorMessage().toStdString();
    const QString upload = QStringLiteral("title 黒板情報をアップロードしています。\r\nしばらくお待ちください。");
    EXPECT_EQ(FView.Progress, (QStringList{QStringLiteral("show 黒板情報を出力しています。\r\nしばらくお待ちください。"),
                                           QStringLiteral("title サイズをチェックしています。\r\nしばらくお待ちください。"),
                                           QStringLiteral("title 黒板情報を変換しています。\r\nしばらくお待ちください。"),
                                           upload, upload + QStringLiteral("\r\n再接続しています…（1 回目）"),
                                           upload + QStringLiteral("\r\n再接続しています…（2 回目）"), upload,
                                           QStringLiteral("hide")}));
    EXPECT_EQ(FClock.SleptMs() - sleptBefore, 1000 + 2000);
    EXPECT_EQ(Puts().size(), 1);
}

TEST_F(RegistKokubanControllerTest, CommunicationFailureOnTheGrid)
{
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry);
        Restart();
        // Empties the recorded requests, so that the upload count at the end belongs to this pass.
        FCloud.Clear();
        ToTemplatePage();
        ToGrid();
        FCloud.SetReply(QStringLiteral("/kokuban/upload3"), R"({"code":500})");
        ExportFromGrid(2);
        ASSERT_TRUE(WaitExport());
        ASSERT_EQ(FView.LastQuestion(), C::kCommunicationRetry);
        EXPECT_FALSE(FView.Questions.back().OneButton);
        // The export is let go before the answer: Yes passes the guard again.
        EXPECT_FALSE(FView.JobTaken);
        // The collected blackboards are kept while the question is open, because Yes exports the
        // same list again without asking the grid.
        EXPECT_EQ(FController->KokubanDataList().size(), 2u);
        // The record is made when the export starts, so it is there even though the upload failed.
        EXPECT_TRUE(KoujiCache()->FindKoujiCacheItem(kKouji, 9)->HasPairingKey(QStringLiteral("pk-1")));
        // Takes the error reply away before the answer is given. Yes starts the next export inside
        // the call, and it has to find the normal reply.
        FCloud.Clear();
        FView.Answer(retry);
        if (retry) {
            EXPECT_TRUE(FController->Exporter());
        } else {
            // The collected copies go; the next Next collects and counts the grid's once.
            EXPECT_FALSE(FController->Exporter());
            EXPECT_TRUE(FController->KokubanDataList().empty());
            ExportFromGrid(2);
        }
        // Both ways end with 2. Without dropping the first copies after No, the second collection
        // would make it 4.
        EXPECT_EQ(FController->KokubanDataList().size(), 2u);
        ASSERT_TRUE(WaitExport());
        EXPECT_EQ(Mode(), C::mmFinished);
        EXPECT_EQ(Puts().size(), 1);
    }
}

TEST_F(RegistKokubanControllerTest, ExportRefusedByTheJobGuardIsCountedOnceWhenAskedAgain)
{
    ToTemplatePage();
    ToGrid();
    // ExportFromGrid cannot be used for the first attempt, as it insists on a running exporter.
    FView.JobTaken = true;  // the window's semaphore is held
    FView.GridModified = 2;
    FController->DoNext();
    FView.Answer(true);
    EXPECT_FALSE(FController->Exporter());
    // The guard is asked before the construction is recorded: a refused export leaves the key from
    // CacheKouji and adds none.
    EXPECT_EQ(KoujiCache()->FindKoujiCacheItem(kKouji, 9)->PairingKeyList(), QStringList({"pk-0"}));

    // The editor still holds the two as changed: they are counted and exported once.
    FView.JobTaken = false;
    ExportFromGrid(2);
    EXPECT_EQ(FController->KokubanDataList().size(), 2u);
    ASSERT_TRUE(WaitExport());
    EXPECT_EQ(Mode(), C::mmFinished);
}

TEST_F(RegistKokubanControllerTest, PartnerSystemModeExportsTheBlackboardsOfTwoTemplatesTogether)
{
    const QString saved = FStore.FRoot.FilePath(QStringLiteral("saved"));
    QDir().mkpath(saved);
    FView.WzbPath = saved + QStringLiteral("/連携.wzb");
    ToTemplatePage(tcimUse);
    EXPECT_TRUE(FController->TCIMMarkShown());
    ToGrid(1);
    EXPECT_FALSE(FController->ButtonShown(TRegistButton::AddMamezu));
    FView.GridModified = 2;
    FController->DoNext();
    // In this mode the grid's Next only collects. The count question waits until the confirmation
    // page, when the blackboards of all templates are together.
    ASSERT_EQ(Mode(), C::mmConfirmRegistKokuban);
    EXPECT_TRUE(FView.Questions.empty());
    EXPECT_EQ(FController->KokubanDataList().size(), 2u);

    // Back adds blackboards of another template; the collected ones stay.
    FController->DoBack();
    ASSERT_EQ(Mode(), C::mmSelectKokuban);
    EXPECT_EQ(FController->KokubanDataList().size(), 2u);
    ToGrid(12);
    FView.GridModified = 3;
    FController->DoNext();
    ASSERT_EQ(Mode(), C::mmConfirmRegistKokuban);
    // Two of type 1 and three of type 12 are appended to one list, and the count question below
    // speaks of all 5.
    ASSERT_EQ(FController->KokubanDataList().size(), 5u);

    FController->DoNext();
    ASSERT_EQ(FView.LastQuestion(), QStringLiteral("5枚の黒板を作成します。\r\nよろしいですか？"));
    FView.Answer(true);
    ASSERT_TRUE(WaitExport());
    ASSERT_EQ(Mode(), C::mmFinished) << FController->ErrorMessage().toStdString();
    EXPECT_FALSE(FController->FinishedText().isEmpty());
    EXPECT_TRUE(Puts().isEmpty());
    // The folder of the saved file is remembered, with its closing slash, for the next save
    // dialog.
    EXPECT_EQ(C::WzbFolder(), saved + QLatin1Char('/'));

    QByteArray kip;
    // The outer archive opens without a password and holds exactly these two files. The second is
    // itself an archive, so its bytes are taken out for a closer look.
    EXPECT_EQ(ZipNames(*FView.WzbPath, QString(), &kip, QStringLiteral("templates.kip")),
              QStringList({"kokubanFields.xml", "templates.kip"}));
    QTemporaryDir dir;
    const QString kipPath = dir.filePath(QStringLiteral("templates.kip"));
    // unzip works on files, so the inner archive is written out again before it is opened with its
    // password.
    SaveFileBytes(kipPath, kip);
    const QStringList names = ZipNames(kipPath, TIPadKokubanExporter::KipPassword());
    const QRegularExpression board(QStringLiteral("/kokuban/\\d+\\.xml$"));
    // One numbered file for each of the 5 blackboards, and below one template.xml for each of the
    // two templates used.
    EXPECT_EQ(names.filter(board).size(), 5) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(names.filter(QStringLiteral("kokubanTmpl/")).filter(QStringLiteral("template.xml")).size(), 2);
}

// The save dialogs open in Pictures (PDF) and on the desktop (partner-system file) at
// first use, and in the home folder where those folders are missing.
TEST_F(RegistKokubanControllerTest, SaveDialogsOpenInPicturesAndDesktopElseAtHome)
{
    C::ResetFolders();
    // The fallback to the home folder is not remembered. Once the folders exist the same calls
    // return them, with no reset in between.
    EXPECT_EQ(C::PdfFolder(), GetHomePath());
    EXPECT_EQ(C::WzbFolder(), GetHomePath());
    ASSERT_TRUE(QDir().mkpath(GetMyPicturesPath()));
    ASSERT_TRUE(QDir().mkpath(GetDesktopPath()));
    EXPECT_EQ(C::PdfFolder(), GetMyPicturesPath());
    EXPECT_EQ(C::WzbFolder(), GetDesktopPath());
}

const QString kNoOrganisation = QStringLiteral("写真整理情報が登録されていません。\r\n工事マスターから読み込みますか？");

TEST_F(RegistKokubanControllerTest, CancelledSaveOfThePartnerSystemFileEndsAtTheCancelledPage)
{
    ToTemplatePage(tcimUse);
    ToGrid();
    FView.GridModified = 1;
    FController->DoNext();
    ASSERT_EQ(Mode(), C::mmConfirmRegistKokuban);
    // Answers the count question inside DoNext. The view has no save path, so the dialog that the
    // export opens counts as cancelled.
    FView.Script = {true};
    FController->DoNext();
    ASSERT_TRUE(FController->Exporter());
    ASSERT_TRUE(WaitExport());
    EXPECT_EQ(Mode(), C::mmAborted);
    EXPECT_EQ(FView.Title, QStringLiteral("作業はキャンセルされました"));
    EXPECT_TRUE(FView.TitleAlert);
    EXPECT_FALSE(FView.JobTaken);
    EXPECT_EQ(C::WzbFolder(), GetHomePath());  // nothing saved: not remembered (and no Desktop folder)
    FController->DoBack();
    EXPECT_EQ(FView.Closed, 1);
}

TEST_F(RegistKokubanControllerTest, ImportWithoutOrganisationAnsweredNoLeavesTheGridToExport)
{
    ToCalsGrid();
    // Nothing typed yet: the import starts without a question.
    FController->ButtonClicked(TRegistButton::AddPhotoInfo);
    // The importer is running as soon as the button is handled. What it finds out about the
    // organisation arrives later as a question.
    ASSERT_TRUE(FController->KoujiMasterImporter());
    ASSERT_TRUE(WaitQuestion(kNoOrganisation));
    EXPECT_EQ(Mode(), C::mmNormalData);
    FView.Answer(false);
    // After No there must be no root left, since a remaining one would be taken for data to export
    // in place of the grid.
    EXPECT_FALSE(FController->KoujiMasterRoot());

    // The grid's blackboards are exported, not the tree without organisation.
    ExportFromGrid(2);
    ASSERT_TRUE(WaitExport());
    EXPECT_EQ(Mode(), C::mmFinished) << FController->ErrorMessage().toStdString();
    EXPECT_EQ(Puts().size(), 1);
}

TEST_F(RegistKokubanControllerTest, ConstructionMasterIsReadUnderTheSingleTopNodesName)
{
    ToCalsGrid();
    // Typed blackboards would be lost: the user is asked first.
    FView.GridModified = 1;
    // With No nothing is started and the typed blackboards stay. The second click asks again, and
    // its Yes starts the import.
    FView.Script = {false};
    FController->ButtonClicked(TRegistButton::AddPhotoInfo);
    EXPECT_FALSE(FController->KoujiMasterImporter());
    FView.Script = {true};
    FController->ButtonClicked(TRegistButton::AddPhotoInfo);
    // One question for each click. The script is used up by now, so the question about the missing
    // organisation stays open for the test to answer.
    EXPECT_EQ(FView.Questions.size(), 2u);
    ASSERT_TRUE(WaitQuestion(kNoOrganisation));

    // Yes reads the standard's construction master, its one large category named after
    // the photo-organisation tree's top node.
    FView.Answer(true);
    ASSERT_TRUE(WaitMode(C::mmSelectOrganizeInfo));
    const TKoujiMasterItem* root = FController->KoujiMasterRoot();
    ASSERT_TRUE(root);
    EXPECT_TRUE(FController->KoujiMasterRootIsPellaroMaster());
    ASSERT_EQ(root->ChildCount(), 1);
    // The master calls this category 工事. The name seen here comes from the tree, which is possible
    // because both sides have a single entry at that level.
    EXPECT_EQ(root->GetChild(0)->Name(), QStringLiteral("本工事"));
    FController->DoNext();
    EXPECT_EQ(Mode(), C::mmCalsData);
    FController->DoBack();
    EXPECT_EQ(Mode(), C::mmSelectOrganizeInfo);
    // Leads past the grid to the bookshelf list and drops the tree that was read, so another
    // construction starts without the old one's organisation.
    FController->DoBack();
    EXPECT_EQ(Mode(), C::mmSelectPellaroKouji);
    EXPECT_FALSE(FController->KoujiMasterRoot());
}

// ---- closing ----

TEST_F(RegistKokubanControllerTest, CloseQueryStopsThePreparationAndTheExport)
{
    CacheKouji(kKouji, 9);
    ToKijunPage(tcimNotUse);
    FController->SelectKijun(pkkNormal);
    FController->DoNext();
    // The steps are written out because ToTemplatePage would wait for the preparation to end, and
    // this test has to close the window in the middle of it.
    FController->KoujiCacheSelected(KoujiCache()->FindKoujiCacheItem(kKouji, 9));
    FController->DoNext();
    ASSERT_EQ(Mode(), C::mmInitializeKokuban);
    const QPointer<TKokubanTmplInitializer> initializer = FController->Initializer();
    ASSERT_TRUE(initializer);
    FController->CloseQuery();
    // The controller forgets the worker at once but does not delete it there, so it can still be
    // asked here. It goes away later, when the event loop runs.
    EXPECT_TRUE(initializer->Terminated());
    EXPECT_FALSE(FController->Initializer());
    EXPECT_EQ(Mode(), C::mmNone);
    ASSERT_TRUE(SpinUntil([&] { return initializer.isNull(); }));
    // Checked again after the worker is gone: its late end must not bring up the template page in
    // a closed wizard.
    EXPECT_EQ(Mode(), C::mmNone);
    EXPECT_EQ(FView.Pages.back(), C::mmNone);

    Restart();
    ToTemplatePage();
    ToGrid();
    ExportFromGrid(1);
    // Taken before closing, as the controller no longer gives access to the exporter afterwards.
    const QPointer<TIPadKokubanExporter> exporter = FController->Exporter();
    FController->CloseQuery();
    EXPECT_TRUE(exporter->Terminated());
    EXPECT_FALSE(FController->Exporter());
    EXPECT_EQ(Mode(), C::mmNone);
    ASSERT_TRUE(SpinUntil([&] { return exporter.isNull(); }));
    EXPECT_EQ(Mode(), C::mmNone);
    EXPECT_EQ(FView.Questions.size(), 1u);  // the count question only
}

TEST_F(RegistKokubanControllerTest, AfterCloseQueryNoReportOrAnswerReachesTheWizard)
{
    // A download is let go: it runs to its end, and its reports are ignored.
    const TServedTmpl served = ServeTmpl(FCloud, 21, 1);
    ToTemplatePage();
    FController->ButtonClicked(TRegistButton::AddKokuban);
    FView.Tmpls = {FindTargetTmplCacheItem(tatNormal, 21, 1, served.XmlUrl, served.ThumbsUrl, true)};
    // Next reads the selected templates from the view, so the download starts here without a call
    // to TmplsSelected.
    FController->DoNext();
    const QPointer<TTmplDownloader> downloader = FController->TmplDownloader();
    ASSERT_TRUE(downloader);
    FController->CloseQuery();
    // Unlike the preparation and the export, a download is not told to stop. It finishes by
    // itself, and the template is on disk afterwards.
    EXPECT_FALSE(downloader->Terminated());
    EXPECT_FALSE(FController->TmplDownloader());
    ASSERT_TRUE(SpinUntil([&] { return downloader.isNull(); }));
    EXPECT_TRUE(QFileInfo::exists(TKokubanTmpl::GetTmplDir(tatNormal, 21) + QStringLiteral("/template.xml")));
    EXPECT_TRUE(FView.Questions.empty());
    // The overlay's text would also arrive as a report from the downloader, so its absence shows
    // that the connection was cut before the first one.
    EXPECT_FALSE(FView.Progress.contains(QStringLiteral("show 黒板をダウンロードしています...")));
    EXPECT_EQ(Mode(), C::mmNone);

    // A question still open when the window closes: its answer is dropped.
    Restart();
    ToTemplatePage();
    ToGrid();
    FView.GridModified = 1;
    FController->DoNext();
    FController->CloseQuery();
    // The view still holds the callback, and calling it must have no effect: no export starts, the
    // job guard stays free and the collected blackboards are gone.
    FView.Answer(true);
    EXPECT_FALSE(FController->Exporter());
    EXPECT_FALSE(FView.JobTaken);
    EXPECT_TRUE(FController->KokubanDataList().empty());
}

}  // namespace
