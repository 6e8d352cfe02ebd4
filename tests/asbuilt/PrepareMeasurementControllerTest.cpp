#include "asbuilt/PrepareMeasurementController.h"

#include "PellaroCliJobFixture.h"
#include "blackboard/InstallationSource.h"
#include "blackboard/TmplStore.h"
#include "shell/AppFolders.h"
#include "shell/Json.h"

#include <QDir>
#include <deque>
#include <gtest/gtest.h>

static void PrintTo(TPrepareMeasurementController::TMainMode mode, std::ostream* os)
{
    *os << TPrepareMeasurementController::ModeName(mode).toStdString();
}

namespace {

using C = TPrepareMeasurementController;

// The window as the controller sees it: it records what it is told and answers the
// questions from a script (yes when the script is empty).
class TFakeView : public IPrepareMeasurementView {
public:
    std::vector<C::TMainMode> Pages;
    QString Title;
    bool NextEnabled = false;
    QStringList Questions;
    std::deque<bool> Script;
    int Closed = 0;
    bool JobTaken = false;
    int JobsBegun = 0;
    int PageType = -1;
    // Runs when a question is asked, before it is answered.
    std::function<void(const QString&)> OnAsk;

    void ShowPage(C::TMainMode mode) override { Pages.push_back(mode); }
    void SetTitle(const QString& text, bool) override { Title = text; }
    void SetBackEnabled(bool) override {}
    void SetNextEnabled(bool value) override { NextEnabled = value; }
    void UpdateButtons() override {}
    void Ask(const QString& text, bool, int, TAnswer answer) override
    {
        Questions << text;
        if (OnAsk)
            OnAsk(text);
        bool value = true;
        if (!Script.empty()) {
            value = Script.front();
            Script.pop_front();
        }
        if (answer)
            answer(value);
    }
    void ShowSerialIdInfo(std::function<void()> answered) override { answered(); }
    void ConfirmKokuban(const QImage&, TAnswer answer) override { answer(true); }
    void ShowProgress(const QString&) override {}
    void SetProgress(int) override {}
    void SetProgressWithTitle(int, const QString&) override {}
    void HideProgress() override {}
    void ShowProcessExistsError() override { Questions << QStringLiteral("process exists"); }
    void ShowCloudUpdatedError() override {}
    void ShowCloudBusyError() override {}
    bool TryBeginJob() override
    {
        if (JobTaken)
            return false;
        JobTaken = true;
        ++JobsBegun;
        return true;
    }
    void EndJob() override { JobTaken = false; }
    void CloseWindow() override { ++Closed; }
    void Guard(const std::function<void()>& fn) override { fn(); }
    int PageKokubanType() const override { return PageType; }
    void SetPageKokubanColor(TKokubanColor) override {}
    void SetPageManageMode(bool) override {}
    TTmplCacheItemArray PageSelectedTmpls() const override { return {}; }
    std::optional<QString> ChoosePdfPath(const QString&, const QString&, int) override { return std::nullopt; }
    bool CheckPdfViewer() override { return true; }
    void ShowNoPdfInfo() override {}
    void OpenFiles(const QStringList&) override {}
};

void WriteAsBuiltInstallations()
{
    ASSERT_TRUE(ForceAppDataDir());
    WriteTestFile(TInstallationSource::FilePath(),
                  R"({"asbuilt":{"installations":[{"appId":"app-1","pairingKey":"pk-1","serialId":"SN-1"}]}})");
}

// The construction 77 of the album product (a general one) with the client stand-in's
// books of the test.
class PrepareMeasurementControllerTest : public PellaroCliJobTest {
protected:
    void SetUp() override
    {
        PellaroCliJobTest::SetUp();
        WriteAsBuiltInstallations();
        FController = std::make_unique<C>(FView);
    }
    void TearDown() override
    {
        FController.reset();
        EXPECT_TRUE(SpinUntil([] { return TWorker::LiveCount() == 0; }));
    }

    bool WaitMode(C::TMainMode mode)
    {
        return SpinUntil([&] {
            return FController->MainMode() == mode && !FController->ModeRequested() && !FController->AnyJobRunning();
        });
    }

    // The installation, the general standard and construction 77, to the file-book
    // page of a transfer of data alone.
    void ToFileBookPage()
    {
        FController->FirstIdle();
        ASSERT_TRUE(WaitMode(C::mmSelectPairingKey));
        FController->SelectIdChanged(FController->PairingInfos());
        FController->DoNext();
        ASSERT_TRUE(WaitMode(C::mmSelectKijun));
        FController->SelectKijun(pkkNormal);
        const auto bks = TPellaroBookShelf::ParseBookShelf(
            QStringLiteral(R"({"constructionId":77,"constructionName":"市道改良工事","knack":{"knackId":9},)"
                           R"("contractor":{"contractorName":"丸山建設"},"dataFolder":"/data/BKS77"})"));
        ASSERT_NE(bks, nullptr);
        FController->BookShelfSelected(bks.get());
        FController->DoNext();  // nothing installed: the album product is asked at the next step
        ASSERT_TRUE(SpinUntil([&] { return !FController->ModeRequested(); }));
        FController->SetMainMode(C::mmSelectPellaroKouji);
        FController->BookShelfSelected(bks.get());
        FController->DoNext();
        ASSERT_TRUE(WaitMode(C::mmSelectTransferType)) << FView.Questions.join('/').toStdString();
        FController->TransferTypeChanged(tdtData);
        FController->DoNext();
        ASSERT_TRUE(WaitMode(C::mmSelectFileBook));
    }

    TFakeView FView;
    std::unique_ptr<C> FController;
};

}  // namespace

// The data import's failures are told in a fixed order: the client's code 201/202
// before the station texts, the stations before the symbols, then the error code.
TEST_F(PrepareMeasurementControllerTest, DataImportFailuresAreToldInTheirOrder)
{
    const QStringList twoSymbols = {QStringLiteral("W"), QStringLiteral("H")};
    struct TCase {
        const char* name;
        QByteArray document;
        QString scenario;
        QString expected;
    };
    const std::vector<TCase> cases = {
        {"no stations (202)", DocumentJson(11, QStringLiteral("空"), {}, twoSymbols), QString(), C::kNoTransferableData},
        {"blank and duplicate stations",
         DocumentJson(11, QStringLiteral("擁壁"), {QStringLiteral("No.1"), QStringLiteral("No.1"), QString()}, {QString(), QStringLiteral("H")}),
         QString(), C::StationText(true, true)},
        {"duplicate stations only",
         DocumentJson(11, QStringLiteral("擁壁"), {QStringLiteral("No.1"), QStringLiteral("No.1")}, twoSymbols), QString(),
         C::StationText(false, true)},
        {"blank symbol",
         DocumentJson(11, QStringLiteral("擁壁"), {QStringLiteral("No.1")}, {QString(), QStringLiteral("H")}), QString(),
         C::SymbolText(true, false)},
        {"duplicate symbols",
         DocumentJson(11, QStringLiteral("擁壁"), {QStringLiteral("No.1")}, {QStringLiteral("H"), QStringLiteral("H")}),
         QString(), C::SymbolText(false, true)},
        {"client error 500", DocumentJson(11, QStringLiteral("擁壁"), {QStringLiteral("No.1")}, twoSymbols),
         QStringLiteral("get-dekigata-data code 500\n"), C::CliErrorCodeText(500)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        FCli.SetStore(77, StoreJson(QStringLiteral("市道改良工事"), {BookJson(1, 11, QStringLiteral("擁壁工"), c.document)}));
        FCli.SetScenario(c.scenario);
        FController.reset();
        FView = TFakeView();
        FController = std::make_unique<C>(FView);
        ASSERT_NO_FATAL_FAILURE(ToFileBookPage());
        ASSERT_EQ(FController->FileBooks().size(), 1u);
        FController->FileBooks()[0]->SetSelected(true);
        FView.Questions.clear();
        FController->DoNext();
        ASSERT_TRUE(SpinUntil([&] { return !FController->DekigataImporter() && !FView.JobTaken; }));
        EXPECT_EQ(FView.Questions, QStringList{c.expected});
        EXPECT_EQ(FController->MainMode(), C::mmSelectFileBook);
        EXPECT_EQ(FView.JobsBegun, 2);  // the archive import and the data import, each released
    }
}

// A client whose as-built view is already in use (code 476) is asked about; yes runs
// the data import again once the failed one has given the job back, and the import
// that then succeeds asks before the transfer.
TEST_F(PrepareMeasurementControllerTest, AlreadyRunningClientRetriesTheDataImport)
{
    FCli.SetStore(77, StoreJson(QStringLiteral("市道改良工事"),
                                {BookJson(1, 11, QStringLiteral("擁壁工"),
                                          DocumentJson(11, QStringLiteral("擁壁"), {QStringLiteral("No.1")}, {QStringLiteral("W")}))}));
    ASSERT_NO_FATAL_FAILURE(ToFileBookPage());
    FController->FileBooks()[0]->SetSelected(true);
    FCli.SetScenario(QStringLiteral("get-dekigata-data code 476\n"));
    // The retry is answered while the failed import still holds the job; the client
    // is free again by then.
    FView.OnAsk = [&](const QString& text) {
        if (text == C::kDekigataRunningRetry)
            FCli.SetScenario(QString());
    };
    FView.Script = {true, false};  // retry, then refuse the transfer
    FView.Questions.clear();
    FController->DoNext();
    ASSERT_TRUE(SpinUntil([&] { return FView.Questions.size() == 2 && !FView.JobTaken && !FController->AnyJobRunning(); }))
        << FView.Questions.join('/').toStdString();
    EXPECT_EQ(FView.Questions, (QStringList{C::kDekigataRunningRetry, C::kConfirmDataTransfer}));
    EXPECT_EQ(FView.JobsBegun, 3);  // archive import, the failed data import, the retry
    EXPECT_FALSE(FController->DataTransfer());  // answered no
}

// A construction without file books stays on its page with the notice; the job is
// given back, so Next asks the client again.
TEST_F(PrepareMeasurementControllerTest, ConstructionWithoutFileBooksStaysOnItsPage)
{
    FCli.SetStore(77, StoreJson(QStringLiteral("市道改良工事"), {}));
    FController->FirstIdle();
    ASSERT_TRUE(WaitMode(C::mmSelectPairingKey));
    FController->SelectIdChanged(FController->PairingInfos());
    FController->DoNext();
    ASSERT_TRUE(WaitMode(C::mmSelectKijun));
    const auto bks = TPellaroBookShelf::ParseBookShelf(
        QStringLiteral(R"({"constructionId":77,"constructionName":"市道改良工事","knack":{"knackId":9},"dataFolder":"/d"})"));
    ASSERT_NE(bks, nullptr);
    FController->SetMainMode(C::mmSelectPellaroKouji);
    FController->BookShelfSelected(bks.get());
    for (int pass = 1; pass <= 2; ++pass) {
        FView.Questions.clear();
        FController->DoNext();
        ASSERT_TRUE(SpinUntil([&] { return !FView.Questions.isEmpty() && !FView.JobTaken && !FController->AnyJobRunning(); }));
        EXPECT_EQ(FView.Questions, QStringList{C::kNoTransferData});
        EXPECT_EQ(FController->MainMode(), C::mmSelectPellaroKouji);
        EXPECT_FALSE(FController->ModeRequested());
        EXPECT_EQ(FView.JobsBegun, pass);
    }
}

// A start-up command whose construction cannot be read (here the album product is not
// installed, so the look-up raises) is dropped with its document id: the wizard stays
// open and goes on as without a command.
TEST(PrepareMeasurementStartUp, ConstructionThatCannotBeReadDropsTheCommandAndTheWindowStays)
{
    TTestDataRoot root;
    TP2019::InitializePellaroPath();  // nothing installed
    WriteAsBuiltInstallations();
    TFakeView view;
    C controller(view);
    controller.SetCommandKoujiId(55);
    controller.SetCommandDocumentId(7);
    controller.FirstIdle();
    ASSERT_TRUE(SpinUntil([&] { return controller.MainMode() == C::mmSelectPairingKey; }));
    EXPECT_EQ(controller.CommandKoujiId(), 0);
    EXPECT_EQ(controller.CommandDocumentId(), 0);
    EXPECT_EQ(view.Closed, 0);
    EXPECT_EQ(controller.PairingInfos().size(), 1);
    controller.SelectIdChanged(controller.PairingInfos());
    controller.DoNext();
    ASSERT_TRUE(SpinUntil([&] { return controller.MainMode() == C::mmSelectKijun; }));
    // Without the album product the construction page is replaced by its notice, with
    // the CALS text after the CALS standard; Back returns to the standard page.
    controller.SelectKijun(pkkCals);
    controller.DoNext();
    ASSERT_TRUE(SpinUntil([&] { return controller.MainMode() == C::mmNoPellaro; }));
    EXPECT_TRUE(controller.NoPellaroText().startsWith(QStringLiteral("電子納品対応")));
    controller.DoBack();
    EXPECT_TRUE(SpinUntil([&] { return controller.MainMode() == C::mmSelectKijun; }));
}

// The PDF list: each book's blackboards padded to a multiple of three, only for books
// both registered and chosen on the confirmation page.
TEST(PrepareMeasurementPdf, EachBookStartsANewPage)
{
    TTestTmplStore store;
    store.Install(tatDekigata, 2);
    TJson dekigata = TJson::array();
    const std::vector<int> stations = {4, 1, 3, 2};
    for (size_t d = 0; d < stations.size(); ++d) {
        TJson points = TJson::array();
        for (int s = 1; s <= stations[d]; ++s)
            points.push_back({{"stationId", s}, {"stationName", "No." + std::to_string(s)}});
        dekigata.push_back({{"documentId", int(d) + 1},
                            {"stationPoints", points},
                            {"examPoints", TJson::array({{{"examId", 1}, {"symbol", "H"}, {"unit", "mm"}}})},
                            {"measurements", TJson::array()}});
    }
    const QString path = store.FRoot.FilePath(QStringLiteral("data/DekigataData.json"));
    ASSERT_TRUE(WriteTestFile(path, ToJsonBytes({{"constructionId", 5}, {"dekigata", dekigata}})));
    std::vector<std::unique_ptr<TDekigataFileBook>> books;
    std::vector<TDekigataFileBook*> pointers;
    for (size_t d = 0; d < stations.size(); ++d) {
        books.push_back(std::make_unique<TDekigataFileBook>(int(d) + 1, int(d) + 1, QStringLiteral("帳票"), QString()));
        books.back()->SetKokubanType(2);
        books.back()->LoadDekigataJson(path);
        books.back()->SetRegisted(true);
        books.back()->SetSelected(d < 3);  // the fourth is not chosen
        pointers.push_back(books.back().get());
    }
    const std::vector<const TKokubanDataItem*> items = C::PdfItems(pointers);
    ASSERT_EQ(items.size(), 12u);  // 4 + 2, 1 + 2, 3
    const std::vector<bool> filled = {true, true, true, true, false, false, true, false, false, true, true, true};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i] != nullptr, filled[i]) << i;
    books[1]->SetRegisted(false);
    EXPECT_EQ(C::PdfItems(pointers).size(), 9u);
}
