// The as-built report walked end to end: the program's first menu built in this
// process as the program builds it, offscreen, against the stand-ins (the cloud with
// the as-built tablet's constructions, the album product in store mode with its
// as-built client and the client's store of file books). The user is played through
// the widgets' own input; the one-button messages are answered through the confirm
// asker, the merge dialog by clicks on its rows and buttons.

#include "album/ui/SelectBksFrame2.h"
#include "asbuilt/DekigataDataTransfer.h"
#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "asbuilt/ui/ConfirmMergeForm.h"
#include "asbuilt/ui/CreateChouhyouForm.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "photo/ui/AlbumMessageFrames.h"
#include "platform/Folders.h"
#include "shell/AppFolders.h"
#include "shell/Json.h"
#include "shell/ZipUtils.h"
#include "shell/ui/ImageButton.h"
#include "support/PellaroCliStandIn.h"
#include "support/RoadFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using C = TCreateChouhyouController;

const QString kSerial = QStringLiteral("現場事務所-iPad-01");
const QString kStoreConstruction = QStringLiteral("県道123号線道路改良工事");  // 101 in the demo's store
const QString kSideDitch = QStringLiteral("市道中央線側溝改修工事");           // 102
const QString kBridge = QStringLiteral("橋梁補修工事");                        // 103 and 104, added here
const QString kNewRoad = QStringLiteral("新設道路工事");                       // none
const QString kSlope = QStringLiteral("法面測量工事");                         // none

// The tablet's data file of kSlope, as the writer of the program would write it (so
// that a rewrite that keeps everything gives these very bytes): numbers beyond the
// range of a double, -0 and integers beyond 64 bits beside ordinary ones, all valid.
const QByteArray kSlopeData =
    R"({"constructionId":7,"constructionName":"\u6CD5\u9762\u6E2C\u91CF\u5DE5\u4E8B","dekigata":[)"
    R"({"documentId":1,"documentName":"\u6CD5\u9762\u5DE5","dekigataID":12345678901234567890123456789012345678,)"
    R"("stationPoints":[{"stationId":1,"stationName":"No.1"}],)"
    R"("examPoints":[{"examId":1,"examName":"W","symbol":"W","unit":"mm"},{"examId":2,"examName":"H","symbol":"H","unit":"mm"}],)"
    R"("measurements":[{"stationId":1,"examId":1,"plan":1e400,"actual":-1E+999},)"
    R"({"stationId":1,"examId":2,"plan":-0,"actual":100.50},)"
    R"({"stationId":1,"examId":1,"plan":-12345678901234567890123456789012345678,"actual":2.5e-3}]}]})";

// A cloud package holding this DekigataData.json.
QByteArray PackageOf(const QByteArray& dataJson)
{
    QTemporaryDir dir;
    WriteTestFile(dir.filePath(QStringLiteral("src/DekigataData.json")), dataJson);
    EXPECT_TRUE(ZipFolderWithPassword(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("p.zip")),
                                      TDekigataDataTransfer::DipPassword()));
    return ReadTestFile(dir.filePath(QStringLiteral("p.zip")));
}

// A cloud package: DekigataData.json with one document per name (ids from 1).
QByteArray Package(const QString& name, const QStringList& documents)
{
    TJson docs = TJson::array();
    for (int i = 0; i < documents.size(); ++i)
        docs.push_back({{"documentId", i + 1},
                        {"documentName", documents[i].toStdString()},
                        {"division1", "道路土工"},
                        {"stationPoints", TJson::array({{{"stationId", 1}, {"stationName", "No.1"}}})},
                        {"examPoints", TJson::array({{{"examId", 1}, {"examName", "幅"}, {"symbol", "W"}, {"unit", "mm"}}})},
                        {"measurements", TJson::array({{{"stationId", 1}, {"examId", 1}, {"plan", 100}, {"actual", 101}}})}});
    const TJson file = {{"constructionId", 7}, {"constructionName", name.toStdString()}, {"dekigata", docs}};
    return PackageOf(QByteArray::fromStdString(file.dump()));
}

class CreateChouhyouRoad : public TWizardRoad<TCreateChouhyouForm> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpRoad({.AsBuiltClient = true}));
        // Two album constructions of one name, each with a file book of the cloud's.
        const QString storeFile = InstallDir() + QStringLiteral("/store/constructions.json");
        std::optional<TJson> store = ParseJsonObject(ReadTestFile(storeFile));
        ASSERT_TRUE(store);
        for (int id : {103, 104}) {
            TJson k = (*store)["constructions"][1];
            k["constructionId"] = id;
            k["constructionName"] = kBridge.toStdString();
            (*store)["constructions"].push_back(k);
            FCli.SetStore(id, QStringLiteral(R"({"constructionName":"%1","books":[{"type":"Book","archiveId":1,)"
                                             R"("documentId":31,"name":"支承工","document":{"documentId":31,)"
                                             R"("documentName":"支承工","stationPoints":[]}}]})")
                                  .arg(kBridge)
                                  .toUtf8());
        }
        (*store)["nextConstructionId"] = 105;
        WriteTestFile(storeFile, QByteArray::fromStdString(store->dump()));

        const qint64 week = 4102444800;
        FCloud.AddDekigata(kSerial, QString::fromLatin1(kNewRoad.toUtf8().toBase64()),
                           Package(kNewRoad, {QStringLiteral("舗装工"), QStringLiteral("区画線工")}), 1700000300, week);
        FCloud.AddDekigata(kSerial, QString::fromLatin1(kSideDitch.toUtf8().toBase64()),
                           Package(kSideDitch, {QStringLiteral("側溝工"), QStringLiteral("路盤工")}), 1700000200, week);
        FCloud.AddDekigata(kSerial, QString::fromLatin1(kBridge.toUtf8().toBase64()),
                           Package(kBridge, {QStringLiteral("支承工")}), 1700000100, week);
        FCloud.AddDekigata(kSerial, QString::fromLatin1(kSlope.toUtf8().toBase64()), PackageOf(kSlopeData), 1700000050,
                           week);
    }

    // The merge dialog stands over the wizard: it goes first.
    void CloseWizard() override
    {
        TConfirmMergeForm::CloseConfirmMerge();
        TWizardRoad::CloseWizard();
    }

    bool Idle(C& c) const override { return !c.Busy(); }

    static QString InstallDir() { return TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro2021"); }

    // A fresh start of the program: the first menu, the as-built app, 出来形帳票, the
    // installation and the cloud list.
    void OpenWizardAtCloudList()
    {
        OpenFirstMenu();
        ASSERT_NO_FATAL_FAILURE(OpenFromMenu(tatDekigata, 1));
        ASSERT_TRUE(ReachMode(C::mmSelectPairingKey));

        ASSERT_NO_FATAL_FAILURE(ClickTablets(Page<TSelectSerialIdFrame>(), 1));
        ASSERT_EQ(Wizard()->Controller().SelectedPairingInfos().size(), 1);
        ClickNext();
        ASSERT_TRUE(ReachMode(C::mmSelectCloudKouji));
    }

    // The cloud construction of that name, downloaded: the document list.
    void ChooseCloudKouji(const QString& name, const QStringList& documents)
    {
        auto* page = Page<TSelectCloudKoujiFrame>();
        ASSERT_NE(page, nullptr);
        QListWidget* list = page->LBKoujiName;
        ASSERT_EQ(list->count(), 4);
        int row = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name)
                row = i;
        ASSERT_GE(row, 0);
        EXPECT_FALSE(Wizard()->BtnNextEnabled());
        Click(list->viewport(), list->visualItemRect(list->item(row)).center());
        ClickNext();
        ASSERT_TRUE(ReachMode(C::mmConfirmFileBooks));
        EXPECT_EQ(Wizard()->Title(), QStringLiteral("データを%1冊のファイルブックとして取り込みます。").arg(documents.size()));
        QListWidget* docs = Page<TConfirmFileBookFrame>()->LBFileBook;
        QStringList shown;
        for (int i = 0; i < docs->count(); ++i)
            shown << docs->item(i)->text();
        EXPECT_EQ(shown, documents);
        ClickNext();
    }

    void ChooseAlbumKouji(int id)
    {
        ASSERT_TRUE(ReachMode(C::mmSelectRegistKouji));
        auto* page = Page<TSelectBksFrame2>();
        ASSERT_NE(page, nullptr);
        QTableView* grid = page->DGBks();
        ASSERT_TRUE(SpinUntil([&] { return grid->model()->rowCount() > 0; }));
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            Click(grid->viewport(), grid->visualRect(grid->model()->index(r, 1)).center());
            if (page->SelectedBookShelf() && page->SelectedBookShelf()->KoiujiID() == id)
                break;
        }
        ASSERT_TRUE(page->SelectedBookShelf());
        ASSERT_EQ(page->SelectedBookShelf()->KoiujiID(), id);
        ClickNext();
        ASSERT_TRUE(ReachMode(C::mmConfirmRegistPellaroKouji));
        EXPECT_EQ(Wizard()->Controller().RegistPellaroKoujiId(), id);
    }

    // The merge dialog over the wizard: the row chosen, then OK or Cancel.
    void AnswerMerge(bool merge, bool ok)
    {
        ASSERT_TRUE(SpinUntil([] { return TConfirmMergeForm::Current() != nullptr; }));
        TConfirmMergeForm* dialog = TConfirmMergeForm::Current();
        EXPECT_TRUE(dialog->MergeFileBook());  // preselected
        EXPECT_EQ(dialog->OwnerForm(), Wizard());
        Click(merge ? dialog->LBMerge : dialog->LBNew);
        EXPECT_EQ(dialog->MergeFileBook(), merge);
        Click(ok ? dialog->PBOK : dialog->PBCancel);
        EXPECT_EQ(TConfirmMergeForm::Current(), nullptr);
    }

    // The report created, the as-built view started for the construction and the
    // program ended; with calls, the client's calls.
    void ExpectFinished(int id, QList<TPellaroCliStandIn::TCall>* clientCalls = nullptr)
    {
        ASSERT_TRUE(SpinUntil([&] { return !FMenu->isVisible() && !FMenu->Controller().WizardOpen(); }))
            << FAsked.join('/').toStdString();
        EXPECT_TRUE(FAsked.contains(C::kCompleted));
        const QList<TPellaroCliStandIn::TCall> calls = FCli.Calls();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.last().Args, (QStringList{QStringLiteral("--command"), QStringLiteral("dekigata-show"),
                                                  QStringLiteral("--constructionId"), QString::number(id)}));
        if (clientCalls)
            *clientCalls = calls;
        FMenu.reset();
        FCli.ClearCalls();
        FAsked.clear();
    }

    // "name documentId:documentName" of each book of the client's store.
    QStringList Books(int id) const
    {
        QStringList books;
        const std::optional<TJson> store = ParseJsonObject(FCli.Store(id), JsonAsWritten);
        if (!store)
            return books;
        for (const TJson& b : (*store)["books"])
            books << QStringLiteral("%1 %2:%3")
                         .arg(QString::fromStdString(b.value("name", std::string())))
                         .arg(b.value("documentId", 0))
                         .arg(QString::fromStdString(b["document"].value("documentName", std::string())));
        return books;
    }

    TPellaroCliStandIn FCli{InstallDir()};
};

}  // namespace

// None of the album constructions has the name: a new one is registered with the report.
TEST_F(CreateChouhyouRoad, NewConstructionRegisteredWithTheReport)
{
    ASSERT_NO_FATAL_FAILURE(OpenWizardAtCloudList());
    ASSERT_NO_FATAL_FAILURE(ChooseCloudKouji(kNewRoad, {QStringLiteral("舗装工"), QStringLiteral("区画線工")}));
    ASSERT_TRUE(ReachMode(C::mmConfirmRegistPellaroKouji));
    EXPECT_EQ(Page<TConfirmRegistKoujiFrame>()->PBMsg->Text(), QStringLiteral("『%1』に\r\n帳票を作成します。").arg(kNewRoad));
    EXPECT_EQ(Wizard()->Controller().RegistPellaroKoujiId(), 0);
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(105));
    EXPECT_EQ(Books(105), (QStringList{QStringLiteral("舗装工 1:舗装工"), QStringLiteral("区画線工 2:区画線工")}));
}

// One album construction of the name: its file book of the same name is found; the
// user cancels, takes another construction whose check finds another book of the
// same name, and overwrites it. The first construction's match never reaches the
// second one's merge instructions.
TEST_F(CreateChouhyouRoad, OneConstructionThenAnotherWithMerge)
{
    const QStringList before102 = Books(102);
    ASSERT_NO_FATAL_FAILURE(OpenWizardAtCloudList());
    ASSERT_NO_FATAL_FAILURE(ChooseCloudKouji(kSideDitch, {QStringLiteral("側溝工"), QStringLiteral("路盤工")}));
    ASSERT_TRUE(ReachMode(C::mmConfirmRegistPellaroKouji));
    EXPECT_EQ(Wizard()->Controller().RegistPellaroKoujiId(), 102);
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(AnswerMerge(true, false));
    ASSERT_TRUE(ReachMode(C::mmConfirmRegistPellaroKouji));

    Click(Page<TConfirmRegistKoujiFrame>()->KoujiRow->Link);
    ASSERT_NO_FATAL_FAILURE(ChooseAlbumKouji(101));
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(AnswerMerge(true, true));
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(101));
    EXPECT_EQ(Books(101), (QStringList{QStringLiteral("擁壁工（A区間） 11:擁壁工（A区間）"),
                                       QStringLiteral("路盤工 12:路盤工"), QStringLiteral("側溝工 13:側溝工")}));
    const std::optional<TJson> store = ParseJsonObject(FCli.Store(101));
    ASSERT_TRUE(store);
    EXPECT_EQ((*store)["books"][1]["document"].value("division1", std::string()), "道路土工");  // the cloud's document
    EXPECT_EQ(Books(102), before102);
}

// Two album constructions of the name: the user picks one from the list and saves
// the data as new file books beside the book of the same name.
TEST_F(CreateChouhyouRoad, SeveralConstructionsChosenFromTheListSavedAsNew)
{
    ASSERT_NO_FATAL_FAILURE(OpenWizardAtCloudList());
    ASSERT_NO_FATAL_FAILURE(ChooseCloudKouji(kBridge, {QStringLiteral("支承工")}));
    ASSERT_NO_FATAL_FAILURE(ChooseAlbumKouji(104));
    EXPECT_TRUE(FAsked.contains(C::kSeveralKouji));
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(AnswerMerge(false, true));
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(104));
    EXPECT_EQ(Books(104), (QStringList{QStringLiteral("支承工 31:支承工"), QStringLiteral("支承工 32:支承工")}));
    EXPECT_EQ(Books(103).size(), 1);
}

// The tablet's data holds numbers of any range (valid JSON): the download takes it, and
// the as-built client receives the downloaded file as the tablet wrote it, byte for
// byte, with only the merge instructions added.
TEST_F(CreateChouhyouRoad, NumbersOfAnyRangeReachTheClientAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(OpenWizardAtCloudList());
    ASSERT_NO_FATAL_FAILURE(ChooseCloudKouji(kSlope, {QStringLiteral("法面工")}));
    ASSERT_TRUE(ReachMode(C::mmConfirmRegistPellaroKouji));
    ClickNext();
    QList<TPellaroCliStandIn::TCall> calls;
    ASSERT_NO_FATAL_FAILURE(ExpectFinished(105, &calls));
    const auto update = std::find_if(calls.begin(), calls.end(), [](const TPellaroCliStandIn::TCall& call) {
        return call.Args.contains(QStringLiteral("update-dekigata-data"));
    });
    ASSERT_NE(update, calls.end());
    QByteArray expected = kSlopeData;
    expected.chop(1);
    expected += R"(,"merge":[{"documentId":1,"mergeType":0}]})";
    EXPECT_EQ(update->Files.value(QStringLiteral("DekigataData.json")), expected);
    EXPECT_EQ(Books(105), QStringList{QStringLiteral("法面工 1:法面工")});
}
