// The measurement preparation walked end to end: the program's first menu built in this
// process as the program builds it, offscreen, against the stand-ins of the outside
// world (the album product with its constructions and photo-organisation trees, its
// as-built client with the demo's file books, the cloud with the as-built template
// catalogue and the as-built upload, two as-built tablets in "Installations.json").
// The user is played through the widgets' own input; questions are answered through
// the confirm asker, the PDF's save dialog through the wizard's chooser.

#include "album/KoujiCache.h"
#include "album/PellaroBookShelf.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"
#include "asbuilt/DekigataDataTransfer.h"
#include "asbuilt/ui/AsBuiltPageFrames.h"
#include "asbuilt/ui/PrepareMeasurementForm.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "shell/CopyData.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "shell/ProgramBlock.h"
#include "platform/Folders.h"
#include "shell/ui/ImageButton.h"
#include "shell/Worker.h"
#include "support/RoadFixture.h"
#include "support/UnzipTool.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using C = TPrepareMeasurementController;

const QString kCalsKouji = QStringLiteral("県道123号線道路改良工事");
const QStringList kSerials = {QStringLiteral("現場事務所-iPad-01"), QStringLiteral("測量班-iPad-03")};
const QStringList kPairingKeys = {QStringLiteral("PK-3F7A-0101"), QStringLiteral("PK-3F7A-0103")};


class PrepareMeasurementRoad : public TWizardRoad<TPrepareMeasurementForm> {
protected:
    void SetUp() override
    {
        // The demo's world with the as-built client and its file books.
        ASSERT_NO_FATAL_FAILURE(SetUpRoad({.AsBuiltClient = true}));
        C::ResetFolders();
        TPrepareMeasurementForm::SetPdfChooser([this](QWidget*, const QString& folder, const QString& name, int count) {
            FOffered << QStringLiteral("%1|%2|%3").arg(folder, name).arg(count);
            return std::optional<QString>(FSaveDir.filePath(QStringLiteral("出来形黒板.pdf")));
        });
        TPrepareMeasurementForm::SetFileOpener([this](const QString& path) { FOpened << path; });
        OpenFirstMenu();
    }

    void TearDown() override
    {
        TWizardRoad::TearDown();
        TPrepareMeasurementForm::SetPdfChooser({});
        TPrepareMeasurementForm::SetFileOpener({});
    }

    bool Idle(C& c) const override { return !c.ModeRequested() && !c.AnyJobRunning(); }

    void ClickButton(TMeasureButton which)
    {
        ASSERT_NE(Wizard(), nullptr);
        Click(Wizard()->Button(which));
    }

    // The first menu: the as-built app, then 実測準備.
    void OpenWizard()
    {
        ASSERT_NO_FATAL_FAILURE(OpenFromMenu(tatDekigata, 0));
        ASSERT_TRUE(ReachMode(C::mmSelectPairingKey));
    }

    void ChooseBothTablets()
    {
        ASSERT_NO_FATAL_FAILURE(ClickTablets(Page<TSelectSerialIdFrame>()));
        ASSERT_EQ(Wizard()->Controller().SelectedPairingInfos().size(), 2);
        ClickNext();
    }

    void ChooseBookShelf(const QString& name)
    {
        ASSERT_TRUE(ReachMode(C::mmSelectPellaroKouji));
        ASSERT_NO_FATAL_FAILURE(ClickBookShelf(Page<TSelectBksFrame2>(), name));
        ClickNext();
    }

    // Clicks the file book of that document id on the file-book page.
    void ClickFileBook(int documentId)
    {
        ASSERT_TRUE(ReachMode(C::mmSelectFileBook));
        auto* page = Page<TSelectFileBookFrame>();
        ASSERT_NE(page, nullptr);
        const auto& books = page->Selection().Books();
        int index = -1;
        for (size_t i = 0; i < books.size(); ++i)
            if (books[i]->DocumentId() == documentId)
                index = int(i);
        ASSERT_GE(index, 0) << documentId;
        Click(page->viewport(), page->ItemRect(index).center());
    }

    // Ticks the organisation leaf of that name, opening rows until it shows.
    void TickOrganizeItem(const QString& name)
    {
        ASSERT_TRUE(ReachMode(C::mmSelectOrganizeInfo));
        ASSERT_NO_FATAL_FAILURE(TRoadFixture::TickOrganizeItem(Page<TSelectOrganizeInfoFrame>(), name));
    }

    // The template page is empty on a fresh data root: 黒板を追加 downloads the
    // as-built template 2, which is then chosen in white.
    void DownloadAndChooseTemplate(int type)
    {
        ASSERT_TRUE(ReachMode(C::mmSelectKokuban));
        ClickButton(TMeasureButton::AddKokuban);
        ASSERT_TRUE(ReachMode(C::mmAddKokuban));
        ASSERT_NO_FATAL_FAILURE(ClickCatalogueTemplate(Page<TAddKokubanFrame>(), type));
        ClickNext();
        ASSERT_TRUE(ReachMode(C::mmSelectKokuban));
        EXPECT_TRUE(FAsked.contains(QStringLiteral("1個の黒板をダウンロードしました。"))) << FAsked.join('/').toStdString();
        ClickButton(TMeasureButton::White);
        ASSERT_NO_FATAL_FAILURE(ClickTemplate(Page<TSelectKokubanFrame>(), type));
        ClickNext();
        ConfirmKokubanYes();
    }

    // The as-built packages the cloud stand-in stored, unpacked, by serial id, in the
    // order of the upload addresses handed out (every address asked for was used).
    std::map<QString, TUnzippedFiles> UploadedPackages() const
    {
        QStringList serials;
        for (const TRecordedRequest& r : FCloud.Requests())
            if (r.Method == QLatin1String("POST") &&
                r.Target.section(QLatin1Char('?'), 0, 0) == QLatin1String("/dekigata/app/api/createuploads3url"))
                if (const std::optional<TJson> body = ParseJsonObject(r.Body))
                    serials << QString::fromStdString(body->value("serial_id", std::string()));
        std::map<QString, TUnzippedFiles> packages;
        int n = 0;
        for (const TRecordedRequest& r : FCloud.Requests()) {
            const QString path = r.Target.section(QLatin1Char('?'), 0, 0);
            if (r.Method == QLatin1String("PUT") && path.startsWith(QLatin1String("/upload/dip-"))) {
                const QString id = path.section(QLatin1Char('/'), -1);
                EXPECT_TRUE(FCloud.HasUpload(id)) << id.toStdString();
                packages[serials.value(n++)] = UnzipWithTool(FCloud.Upload(id), TDekigataDataTransfer::DipPassword());
            }
        }
        return packages;
    }

    QTemporaryDir FSaveDir;
    QStringList FOffered;
    QStringList FOpened;
};

std::set<int> DocumentIds(const QByteArray& dekigataJson)
{
    std::set<int> ids;
    const std::optional<TJson> root = ParseJsonObject(dekigataJson, JsonAsWritten);
    if (root && root->contains("dekigata") && (*root)["dekigata"].is_array())
        for (const TJson& d : (*root)["dekigata"])
            ids.insert(d.value("documentId", 0));
    return ids;
}

}  // namespace

// 実測準備 → both as-built tablets → CALS → the CALS construction → data and
// blackboards → a file book, its template, colour and organisation item → the
// confirmation page → a second pass adds the other book → the PDF → the transfer:
// one package per tablet holding both books' data, the merged DekigataData.json,
// DocumentsData.json and the template.
TEST_F(PrepareMeasurementRoad, BlackboardsOfTwoBooksInTwoPassesToTwoTablets)
{
    ASSERT_NO_FATAL_FAILURE(OpenWizard());
    ASSERT_NO_FATAL_FAILURE(ChooseBothTablets());
    ASSERT_TRUE(ReachMode(C::mmSelectKijun));
    Click(Page<TSelectKijunKindFrame>()->Button(2), QPoint(5, 5));
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(ChooseBookShelf(kCalsKouji));

    ASSERT_TRUE(ReachMode(C::mmSelectTransferType));
    EXPECT_EQ(Wizard()->Controller().FileBooks().size(), 2u);
    EXPECT_FALSE(Wizard()->BtnNextEnabled());
    Click(Page<TSelectTransferTypeFrame>()->Button(tdtKokuban));
    ClickNext();

    // First pass: the first book.
    ASSERT_NO_FATAL_FAILURE(ClickFileBook(11));
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(DownloadAndChooseTemplate(2));
    ASSERT_NO_FATAL_FAILURE(TickOrganizeItem(QStringLiteral("掘削状況")));
    ClickNext();
    ASSERT_TRUE(ReachMode(C::mmConfirmRegistKokuban));
    ASSERT_NE(Page<TConfirmRegistKokubanFrame>(), nullptr);
    EXPECT_EQ(Page<TConfirmRegistKokubanFrame>()->Items().Count(), 1);
    EXPECT_FALSE(Wizard()->Button(TMeasureButton::Pdf)->isEnabled());

    // Second pass: Back (continue choosing) keeps the first book registered.
    Click(Wizard()->PBBack);
    ASSERT_TRUE(ReachMode(C::mmSelectFileBook));
    ASSERT_NO_FATAL_FAILURE(ClickFileBook(11));  // registered: cannot be picked again
    EXPECT_FALSE(Wizard()->BtnNextEnabled());
    ASSERT_NO_FATAL_FAILURE(ClickFileBook(12));
    ClickNext();
    ASSERT_TRUE(ReachMode(C::mmSelectKokuban));
    ASSERT_NE(Page<TSelectKokubanFrame>(), nullptr);
    EXPECT_EQ(Page<TSelectKokubanFrame>()->KokubanType(), 2);  // the construction's choice
    ClickNext();
    ConfirmKokubanYes();
    ASSERT_NO_FATAL_FAILURE(TickOrganizeItem(QStringLiteral("敷均し状況")));
    // One item at a time: the new tick replaces the first pass's.
    FAsked.clear();
    ClickNext();
    EXPECT_TRUE(FAsked.isEmpty()) << FAsked.join('/').toStdString();
    ASSERT_TRUE(ReachMode(C::mmConfirmRegistKokuban));
    auto* confirm = Page<TConfirmRegistKokubanFrame>();
    ASSERT_NE(confirm, nullptr);
    ASSERT_EQ(confirm->Items().Count(), 2);

    // The PDF of the chosen tiles: each book on its own page.
    Click(confirm->viewport(), confirm->ItemRect(0).center());
    Click(confirm->viewport(), confirm->ItemRect(1).center());
    ASSERT_TRUE(Wizard()->Button(TMeasureButton::Pdf)->isEnabled());
    FAsked.clear();
    ClickButton(TMeasureButton::Pdf);
    ASSERT_TRUE(SpinUntil([&] { return !FOpened.isEmpty(); }));
    EXPECT_EQ(FAsked, QStringList{QStringLiteral("PDFファイルの出力が完了しました。\r\n作成したPDFを表示しますか？")});
    ASSERT_EQ(FOffered.size(), 1);
    EXPECT_TRUE(FOffered[0].startsWith(QDir::cleanPath(GetMyPicturesPath()) + QStringLiteral("|黒板プレビュー_")))
        << FOffered[0].toStdString();
    EXPECT_TRUE(FOffered[0].endsWith(QStringLiteral(".pdf|6"))) << FOffered[0].toStdString();  // 3 + 3 stations
    ASSERT_EQ(FOpened, QStringList{FSaveDir.filePath(QStringLiteral("出来形黒板_01.pdf"))});
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {FOpened[0]});
        ASSERT_TRUE(info.waitForFinished(60000));
        ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {FOpened[0], QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(TPDFCreator::FooterText));
    }

    // The transfer.
    FAsked.clear();
    ClickNext();
    ASSERT_TRUE(ReachMode(C::mmFinished));
    EXPECT_EQ(FAsked.value(0), C::kConfirmKokubanTransfer);
    EXPECT_NE(Page<TFinishedRegistDekigataDataFrame>(), nullptr);

    const std::map<QString, TUnzippedFiles> packages = UploadedPackages();
    ASSERT_EQ(packages.size(), 2u);
    for (const QString& serial : kSerials) {
        SCOPED_TRACE(serial.toStdString());
        ASSERT_EQ(packages.count(serial), 1u);
        const TUnzippedFiles& files = packages.at(serial);
        QStringList names;
        for (const auto& [name, bytes] : files)
            names << name;
        ASSERT_EQ(files.count(QStringLiteral("DekigataData.json")), 1u) << names.join('\n').toStdString();
        EXPECT_EQ(DocumentIds(files.at(QStringLiteral("DekigataData.json"))), (std::set<int>{11, 12}));
        ASSERT_EQ(files.count(QStringLiteral("DocumentsData.json")), 1u) << names.join('\n').toStdString();
        const std::optional<TJson> documents = ParseJsonObject(files.at(QStringLiteral("DocumentsData.json")));
        ASSERT_TRUE(documents);
        const QString documentsText = QString::fromStdString(documents->dump());
        // Each book with its own organisation item, down to its small classification.
        const qsizetype first = documentsText.indexOf(QStringLiteral("土砂掘削"));
        const qsizetype second = documentsText.indexOf(QStringLiteral("下層路盤"));
        EXPECT_GE(first, 0) << documentsText.toStdString();
        EXPECT_GT(second, first) << documentsText.toStdString();
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [](const QString& n) { return n.startsWith(QLatin1String("kokubanTmpl/")); }))
            << names.join('\n').toStdString();
    }

    // The construction is recorded for both tablets, in the program's cache and in its
    // file already: a crash from here on keeps the record.
    TKoujiCache stored;
    ASSERT_EQ(stored.LoadFromFile(QDir(GetAppDataDir()).filePath(QStringLiteral("KoujiCache2"))),
              TKoujiCacheLoad::Loaded);
    for (const TKoujiCache* cache : {KoujiCache(), &stored}) {
        const TKoujiCacheItem* item = cache->FindKoujiCacheItem(kCalsKouji, 561);
        ASSERT_NE(item, nullptr);
        for (const QString& key : kPairingKeys)
            EXPECT_TRUE(item->HasPairingKey(key)) << key.toStdString();
    }

    // Next on the finish page starts another transfer at the standard page.
    ClickNext();
    EXPECT_TRUE(ReachMode(C::mmSelectKijun));
}

// The as-built data alone, through a start-up command "dekigata" naming the
// construction and a document: past the tablets the wizard reads the command's
// construction and preselects its document. A second command handed over while the
// upload stands in its middle is refused; the transfer then ends. The document holds
// numbers of any range (valid JSON): its data goes to the tablets as the client wrote it.
TEST_F(PrepareMeasurementRoad, StartUpCommandDataOnlyAndACommandDuringTheUploadIsRefused)
{
    const QByteArray numbers = R"([1e400,-1E+999,-0,12345678901234567890123456789012345678,100.50])";
    {
        const QString storeFile =
            TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro2021/dekigata-store/101.json");
        std::optional<TJson> store = ParseJsonObject(ReadTestFile(storeFile));
        ASSERT_TRUE(store);
        TJson& document = (*store)["books"][1]["document"];
        ASSERT_EQ(document.value("documentId", 0), 12);
        document["measurements"][0]["plan"] = "@plan@";
        document["limits"] = "@limits@";
        WriteTestFile(storeFile, QByteArray::fromStdString(store->dump())
                                     .replace(R"("@plan@")", "-1E+999")
                                     .replace(R"("@limits@")", numbers));
    }
    ASSERT_NO_FATAL_FAILURE(ReachLinkagePage(tatDekigata));
    EXPECT_EQ(FMenu->HandOverReceived(EncodeCopyDataBlock(
                  QStringLiteral("\"mode=dekigata\",\"constructionId=101\",\"documentId=12\""))),
              1);
    ASSERT_TRUE(ReachMode(C::mmSelectPairingKey));
    ASSERT_NO_FATAL_FAILURE(ChooseBothTablets());
    ASSERT_TRUE(ReachMode(C::mmSelectTransferType));
    const C& c = Wizard()->Controller();
    EXPECT_EQ(c.KoujiName(), kCalsKouji);
    EXPECT_EQ(c.KoujiId(), 101);
    EXPECT_EQ(c.KijunKind(), pkkCals);
    Click(Page<TSelectTransferTypeFrame>()->Button(tdtData));
    ClickNext();
    ASSERT_TRUE(ReachMode(C::mmSelectFileBook));
    auto* books = Page<TSelectFileBookFrame>();
    ASSERT_NE(books, nullptr);
    ASSERT_EQ(books->SelectedCount(), 1);
    EXPECT_EQ(books->Selection().Book(books->Selection().FirstSelected())->DocumentId(), 12);
    EXPECT_TRUE(Wizard()->BtnNextEnabled());

    FCloud.AddFault(QStringLiteral("/dekigata/app/api/createuploads3url"), QStringLiteral("status"), 1, 500);
    FClock.Hold();
    FAsked.clear();
    ClickNext();
    TPrepareMeasurementForm* wizard = Wizard();
    ASSERT_TRUE(SpinUntil([&] { return FClock.Waiting() > 0; }));
    EXPECT_EQ(FAsked.value(0), C::kConfirmDataTransfer);
    ASSERT_NE(wizard->Controller().DataTransfer(), nullptr);

    EXPECT_EQ(FMenu->HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=dekigata\",\"constructionId=102\""))), 1);
    ASSERT_TRUE(SpinUntil([&] { return wizard->CmdReceivedForm() != nullptr; }));
    EXPECT_FALSE(IsCommandPending());
    EXPECT_EQ(Wizard(), wizard);

    FClock.Release();
    ASSERT_TRUE(ReachMode(C::mmFinished));
    EXPECT_EQ(Wizard(), wizard);
    // The refused address request was asked again: two packages went up all the same.
    int puts = 0;
    for (const TRecordedRequest& r : FCloud.Requests()) {
        if (r.Method != QLatin1String("PUT") || !r.Target.startsWith(QLatin1String("/upload/dip-")))
            continue;
        ++puts;
        const TUnzippedFiles files =
            UnzipWithTool(FCloud.Upload(r.Target.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1)),
                          TDekigataDataTransfer::DipPassword());
        ASSERT_EQ(files.count(QStringLiteral("DekigataData.json")), 1u);
        const QByteArray data = files.at(QStringLiteral("DekigataData.json"));
        EXPECT_EQ(DocumentIds(data), (std::set<int>{12}));
        EXPECT_TRUE(data.contains(R"("plan":-1E+999)")) << data.toStdString();
        EXPECT_TRUE(data.contains(R"("limits":)" + numbers)) << data.toStdString();
        EXPECT_EQ(files.count(QStringLiteral("DocumentsData.json")), 0u);
    }
    EXPECT_EQ(puts, 2);

    // Back on the finish page closes the wizard: the first menu shows again.
    Click(Wizard()->PBBack);
    EXPECT_TRUE(SpinUntil([&] { return !Wizard() && FMenu->isVisible() && !FMenu->Controller().WizardOpen(); }));
}

// Closing the wizard while the upload stands in its middle: the window goes at once,
// the transfer is told to stop and lets go of nothing the window owned (its books and
// installations are its own shares and copies), and none of its reports reaches the
// closed window.
TEST_F(PrepareMeasurementRoad, ClosingDuringTheUploadStopsTheTransfer)
{
    ASSERT_NO_FATAL_FAILURE(OpenWizard());
    ASSERT_NO_FATAL_FAILURE(ChooseBothTablets());
    ASSERT_TRUE(ReachMode(C::mmSelectKijun));
    Click(Page<TSelectKijunKindFrame>()->Button(2), QPoint(5, 5));
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(ChooseBookShelf(kCalsKouji));
    ASSERT_TRUE(ReachMode(C::mmSelectTransferType));
    Click(Page<TSelectTransferTypeFrame>()->Button(tdtData));
    ClickNext();
    ASSERT_NO_FATAL_FAILURE(ClickFileBook(11));
    ASSERT_NO_FATAL_FAILURE(ClickFileBook(12));

    FCloud.AddFault(QStringLiteral("/dekigata/app/api/createuploads3url"), QStringLiteral("status"), 1, 500);
    FClock.Hold();
    ClickNext();
    QPointer<TPrepareMeasurementForm> wizard(Wizard());
    ASSERT_TRUE(SpinUntil([&] { return FClock.Waiting() > 0; }));
    QPointer<TDekigataDataTransfer> transfer(wizard->Controller().DataTransfer());
    ASSERT_NE(transfer, nullptr);

    FAsked.clear();
    wizard->close();
    ASSERT_TRUE(SpinUntil([&] { return !wizard && !FMenu->Controller().WizardOpen() && FMenu->isVisible(); }));
    ASSERT_TRUE(transfer);
    EXPECT_TRUE(transfer->Terminated());

    FClock.Release();
    ASSERT_TRUE(SpinUntil([&] { return TWorker::LiveCount() == 0; }));
    EXPECT_TRUE(FAsked.isEmpty()) << FAsked.join('/').toStdString();
    for (const TRecordedRequest& r : FCloud.Requests())
        EXPECT_NE(r.Method, QStringLiteral("PUT")) << r.Target.toStdString();
    EXPECT_EQ(FMenu->Controller().MainMode(), mmReady);
}
