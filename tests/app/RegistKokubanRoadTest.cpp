// The blackboard registration walked end to end: the program's first menu built in
// this process as the program builds it, offscreen, against the stand-ins of the
// outside world (the album product with a CALS and a general construction, the cloud
// with the template catalogue, signed upload URLs and storage, two tablets in
// "Installations.json"). The user is played through the widgets' own input: clicks on
// buttons, tiles and rows, keys typed into the editors' cells; questions are answered
// through the confirm asker, the save dialogs through the wizard's choosers.

#include "album/KoujiCache.h"
#include "album/PellaroBookShelf.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"
#include "blackboard/IPadKokubanExporter.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/AddMamezuAnyForm.h"
#include "blackboard/ui/CalsKokubanDataFrame.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanDataFrame.h"
#include "blackboard/ui/OrqDrawGrid.h"
#include "blackboard/ui/OrqInplaceEdit.h"
#include "blackboard/ui/RegistKokubanForm.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "shell/CopyData.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/ProgramBlock.h"
#include "shell/Worker.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/ProgressForm2.h"
#include "support/ModalDialogDriver.h"
#include "support/RoadFixture.h"
#include "support/UnzipTool.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>

namespace {

using R = TRegistKokubanController;

const QString kCalsKouji = QStringLiteral("県道123号線道路改良工事");
const QString kNormalKouji = QStringLiteral("市道中央線側溝改修工事");
const QStringList kPairingKeys = {QStringLiteral("PK-3F7A-0001"), QStringLiteral("PK-3F7A-0002")};
const QStringList kAppIds = {QStringLiteral("demo-app-0001"), QStringLiteral("demo-app-0002")};


// ---- reading what the cloud received with independent tools ----

using TFiles = TUnzippedFiles;

// "fieldname=value" of every field of a blackboard file read with libxml2, the values
// of its text fields; empty when the file is not well-formed.
QStringList BlackboardFields(const QByteArray& xml)
{
    QStringList fields;
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return fields;
    const auto child = [](const xmlNode* parent, const char* name) -> xmlNode* {
        for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name))
                return n;
        return nullptr;
    };
    const xmlNode* list = child(child(xmlDocGetRootElement(doc), "kokuban"), "fields");
    for (const xmlNode* f = list ? list->children : nullptr; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* name = xmlGetProp(f, BAD_CAST "fieldname");
        xmlChar* value = xmlNodeGetContent(child(f, "value"));
        fields << QString::fromUtf8(reinterpret_cast<const char*>(name)) + QLatin1Char('=') +
                      QString::fromUtf8(reinterpret_cast<const char*>(value));
        xmlFree(name);
        xmlFree(value);
    }
    xmlFreeDoc(doc);
    return fields;
}

// The fields of every blackboard file of an unpacked package, in file order.
QList<QStringList> PackageBlackboards(const TFiles& files)
{
    QList<QStringList> boards;
    for (const auto& [name, bytes] : files)
        if (name.contains(QLatin1String("/kokuban/")) && name.endsWith(QLatin1String(".xml")))
            boards << BlackboardFields(bytes);
    return boards;
}

// Types each character as a key press carrying it (an input method's text included).
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// ---- the fixture ----

class RegistKokubanRoad : public TWizardRoad<TRegistKokubanForm> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpRoad());
        TRegistKokubanController::ResetFolders();
        TRegistKokubanForm::SetWzbChooser([this](QWidget*, const QString& folder, const QString& name, int) {
            FOffered << folder + QLatin1Char('|') + name;
            return std::optional<QString>(FSaveDir.filePath(QStringLiteral("連携/") + name));
        });
        TRegistKokubanForm::SetPdfChooser([this](QWidget*, const QString& folder, const QString& name, int count) {
            FOffered << QStringLiteral("%1|%2|%3").arg(folder, name).arg(count);
            return std::optional<QString>(FSaveDir.filePath(QStringLiteral("プレビュー.pdf")));
        });
        TRegistKokubanForm::SetFileOpener([this](const QString& path) { FOpened << path; });
        ASSERT_TRUE(QDir().mkpath(FSaveDir.filePath(QStringLiteral("連携"))));
        OpenFirstMenu();
    }

    void TearDown() override
    {
        TWizardRoad::TearDown();
        TRegistKokubanForm::SetWzbChooser({});
        TRegistKokubanForm::SetPdfChooser({});
        TRegistKokubanForm::SetFileOpener({});
    }

    // ---- the window and its state ----

    bool Idle(R& c) const override { return !c.Initializer() && !c.TmplDownloader() && !c.KoujiMasterImporter(); }

    void ClickButton(TRegistButton which)
    {
        TRegistKokubanForm* wizard = Wizard();
        ASSERT_NE(wizard, nullptr);
        Click(wizard->Button(which));
    }

    // ---- the road's common steps ----

    // The first menu passes its update check; 黒板 on its linkage page opens the wizard.
    void OpenWizard()
    {
        ASSERT_NO_FATAL_FAILURE(OpenFromMenu(tatNormal, 0));
        ASSERT_TRUE(ReachMode(R::mmSelectPairingKey));
    }

    // Both tablets and the partner-system answer.
    void ChooseTabletsAndUse(bool partnerSystem)
    {
        ASSERT_NO_FATAL_FAILURE(ClickTablets(Page<TSelectSerialIdFrame>()));
        ASSERT_EQ(Wizard()->Controller().SelectedPairingInfos().size(), 2);
        ClickNext();
        ASSERT_TRUE(ReachMode(R::mmSelectTCIMUse));
        Click(Page<TSelectTCIMFrame>()->Button(partnerSystem ? 2 : 1), QPoint(5, 5));
        ClickNext();
    }

    // The same and the standard.
    void ChooseTabletsUseAndStandard(bool partnerSystem, TPellaroKijunKind kind)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseTabletsAndUse(partnerSystem));
        ASSERT_TRUE(ReachMode(R::mmSelectKijun));
        Click(Page<TSelectKijunKindFrame>()->Button(kind == pkkCals ? 2 : 1), QPoint(5, 5));
        ClickNext();
    }

    // The album product's bookshelf of that name on the construction page.
    void ChooseBookShelf(const QString& name)
    {
        ASSERT_TRUE(ReachMode(R::mmSelectPellaroKouji));
        ASSERT_NO_FATAL_FAILURE(ClickBookShelf(Page<TSelectBksFrame2>(), name));
        ClickNext();
    }

    // The template page is empty on a fresh data root: 黒板を追加 downloads the
    // template from the catalogue, after which it is chosen in the colour.
    void DownloadAndChooseTemplate(int type, TRegistButton colour)
    {
        ASSERT_TRUE(ReachMode(R::mmSelectKokuban));
        ASSERT_NE(Page<TSelectKokubanFrame>(), nullptr);
        EXPECT_TRUE(Page<TSelectKokubanFrame>()->Items().ViewItems().empty());
        ClickNext();  // nothing to choose: the user is pointed to 黒板を追加
        EXPECT_EQ(FAsked.value(FAsked.size() - 1), TRegistKokubanController::kNoKokubanToSelect);
        ASSERT_EQ(Mode(), R::mmSelectKokuban);
        ClickButton(TRegistButton::AddKokuban);
        ASSERT_TRUE(ReachMode(R::mmAddKokuban));
        ASSERT_NO_FATAL_FAILURE(ClickCatalogueTemplate(Page<TAddKokubanFrame>(), type));
        ClickNext();
        ASSERT_TRUE(ReachMode(R::mmSelectKokuban));
        EXPECT_TRUE(FAsked.contains(QStringLiteral("1個の黒板をダウンロードしました。"))) << FAsked.join('/').toStdString();

        // No choice stored for the construction yet: the first shown template is chosen.
        ASSERT_NE(Page<TSelectKokubanFrame>(), nullptr);
        EXPECT_GE(Page<TSelectKokubanFrame>()->KokubanType(), 0);
        ClickButton(colour);
        auto* templates = Page<TSelectKokubanFrame>();
        ASSERT_NO_FATAL_FAILURE(ClickTemplate(templates, type));
        ASSERT_EQ(templates->KokubanType(), type);
        ClickNext();
        ConfirmKokubanYes();
    }

    // From the first menu to the grid editor: both tablets, the standard, the
    // construction and the downloaded template 1 in the colour.
    void ReachGridEditor(bool partnerSystem, TPellaroKijunKind kind, const QString& kouji, TRegistButton colour)
    {
        ASSERT_NO_FATAL_FAILURE(OpenWizard());
        ASSERT_NO_FATAL_FAILURE(ChooseTabletsUseAndStandard(partnerSystem, kind));
        ASSERT_NO_FATAL_FAILURE(ChooseBookShelf(kouji));
        ASSERT_NO_FATAL_FAILURE(DownloadAndChooseTemplate(1, colour));
        ASSERT_TRUE(ReachMode(R::mmNormalData));
        ASSERT_NE(Page<TKokubanDataFrame>(), nullptr);
    }

    // Types the text into the grid editor's cell (grid row and column from 0).
    void TypeIntoGrid(int row, int column, const QString& text)
    {
        auto* editor = Page<TKokubanDataFrame>();
        ASSERT_NE(editor, nullptr);
        QTableView* grid = editor->SGCSV;
        grid->setFocus();
        Click(grid->viewport(), grid->visualRect(grid->model()->index(row, column)).center());
        QTest::keyClick(grid, Qt::Key_F2);
        QPlainTextEdit* cell = nullptr;
        for (QPlainTextEdit* e : grid->viewport()->findChildren<QPlainTextEdit*>())
            if (e->isVisible())
                cell = e;
        ASSERT_NE(cell, nullptr);
        TypeText(cell, text);
        QTest::keyClick(cell, Qt::Key_Return);
    }
    // The grid column whose caption is the field title.
    int GridColumn(const QString& title) const
    {
        QTableView* grid = Page<TKokubanDataFrame>()->SGCSV;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        return -1;
    }

    // The packages the cloud stand-in stored, unpacked, with the app each was for.
    std::map<QString, TFiles> UploadedPackages() const
    {
        std::map<QString, TFiles> packages;
        QStringList order;  // app ids in the order of their signed URLs
        std::map<QString, QString> appOfUpload;
        int next = 1;
        for (const TRecordedRequest& r : FCloud.Requests()) {
            const QString path = r.Target.section(QLatin1Char('?'), 0, 0);
            if (r.Method == QLatin1String("POST") && path == QLatin1String("/kokuban/upload3")) {
                const std::optional<TJson> body = ParseJsonObject(r.Body);
                if (body && body->contains("upload_info_list"))
                    for (const TJson& item : (*body)["upload_info_list"])
                        appOfUpload[QStringLiteral("kip-%1").arg(next++)] =
                            QString::fromStdString(item.value("app_id", std::string()));
            } else if (r.Method == QLatin1String("PUT") && path.startsWith(QLatin1String("/upload/"))) {
                const QString id = path.section(QLatin1Char('/'), -1);
                EXPECT_TRUE(FCloud.HasUpload(id)) << id.toStdString();
                packages[appOfUpload[id]] = UnzipWithTool(FCloud.Upload(id), TIPadKokubanExporter::KipPassword());
            }
        }
        return packages;
    }

    QTemporaryDir FSaveDir;
    QStringList FOffered;
    QStringList FOpened;
};

}  // namespace

// 黒板 → both tablets → no partner system → CALS → the CALS bookshelf → a downloaded
// template in white → the grid editor's 写真整理情報付与 → two organisation items →
// texts typed into the tree editor → the count question → one package per tablet.
TEST_F(RegistKokubanRoad, CalsTreeToTwoTablets)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(false, pkkCals, kCalsKouji, TRegistButton::White));

    ClickButton(TRegistButton::AddPhotoInfo);
    ASSERT_TRUE(ReachMode(R::mmSelectOrganizeInfo));
    auto* organise = Page<TSelectOrganizeInfoFrame>();
    ASSERT_NE(organise, nullptr);
    EXPECT_FALSE(Wizard()->BtnNextEnabled());
    for (const QString& name : {QStringLiteral("土砂掘削"), QStringLiteral("下層路盤")})
        ASSERT_NO_FATAL_FAILURE(TickOrganizeItem(organise, name));
    EXPECT_TRUE(Wizard()->BtnNextEnabled());
    ClickNext();

    ASSERT_TRUE(ReachMode(R::mmCalsData));
    auto* tree = Page<TCalsKokubanDataFrame>();
    ASSERT_NE(tree, nullptr);
    const TCalsKokubanRows& rows = tree->Rows();
    int locate = -1;
    for (int c = 0; c < rows.ColCount(); ++c)
        if (rows.Col(c).Title() == QStringLiteral("測点"))
            locate = c + 1;
    ASSERT_GT(locate, 0);
    QStringList typed;
    for (int row = 0; row < rows.RowCount(); ++row) {
        if (!rows.IsDataRow(row))
            continue;
        const QString text = QStringLiteral("No.%1+5.0 測点").arg(typed.size() + 12);
        tree->DGKokuban->setFocus();
        Click(tree->DGKokuban->viewport(),
              QPoint(tree->DGKokuban->columnViewportPosition(locate) + 10, tree->DGKokuban->rowViewportPosition(row) + 10));
        QTest::keyClick(tree->DGKokuban, Qt::Key_F2);
        ASSERT_NE(tree->DGKokuban->Editor(), nullptr);
        TypeText(tree->DGKokuban->Editor(), text);
        QTest::keyClick(tree->DGKokuban->Editor(), Qt::Key_Return);
        ASSERT_EQ(rows.CellText(row, locate), text);
        typed << text;
    }
    ASSERT_GE(typed.size(), 4);  // 土砂掘削 and 下層路盤 with their photo titles

    FAsked.clear();
    ClickNext();
    ASSERT_TRUE(ReachMode(R::mmFinished));
    EXPECT_EQ(FAsked.value(0), QStringLiteral("工事黒板に%1枚の黒板情報を登録します。\r\nよろしいですか？").arg(typed.size()));
    EXPECT_NE(Page<TFinishedRegistKokubanFrame2>(), nullptr);

    // One package per tablet, each holding every typed text.
    const std::map<QString, TFiles> packages = UploadedPackages();
    ASSERT_EQ(packages.size(), 2u);
    for (const QString& app : kAppIds) {
        SCOPED_TRACE(app.toStdString());
        ASSERT_EQ(packages.count(app), 1u);
        const QList<QStringList> boards = PackageBlackboards(packages.at(app));
        ASSERT_EQ(boards.size(), typed.size());
        QStringList locates;
        for (const QStringList& fields : boards) {
            EXPECT_TRUE(fields.contains(QStringLiteral("KoujiName=") + kCalsKouji)) << fields.join('|').toStdString();
            for (const QString& f : fields)
                if (f.startsWith(QLatin1String("locate=")))
                    locates << f.mid(7);
        }
        locates.sort();
        QStringList expected = typed;
        expected.sort();
        EXPECT_EQ(locates, expected);
    }

    // The program's construction cache records the construction for both tablets, and
    // its file holds the record already: a crash from here on keeps it.
    ASSERT_NE(KoujiCache(), nullptr);
    const TKoujiCacheItem* item = KoujiCache()->FindKoujiCacheItem(kCalsKouji, 561);
    ASSERT_NE(item, nullptr);
    for (const QString& key : kPairingKeys)
        EXPECT_TRUE(item->HasPairingKey(key)) << key.toStdString();
    {
        TKoujiCache early;
        ASSERT_EQ(early.LoadFromFile(QDir(GetAppDataDir()).filePath(QStringLiteral("KoujiCache2"))),
                  TKoujiCacheLoad::Loaded);
        const TKoujiCacheItem* recorded = early.FindKoujiCacheItem(kCalsKouji, 561);
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->PairingKeyList(), item->PairingKeyList());
    }

    // Next on the finish page starts another registration at the standard choice,
    // which reads the cache again.
    ClickNext();
    ASSERT_TRUE(ReachMode(R::mmSelectKijun));
    Click(Page<TSelectKijunKindFrame>()->Button(1), QPoint(5, 5));
    ClickNext();
    ASSERT_TRUE(ReachMode(R::mmSelectPellaroKouji));  // no general construction delivered yet

    // The program's end writes the cache to "KoujiCache2".
    Wizard()->close();
    ASSERT_TRUE(SpinUntil([&] { return !FMenu->Controller().WizardOpen(); }));
    FMenu->CloseMenu();
    ASSERT_TRUE(TWorker::TerminateAll(30000));
    ASSERT_TRUE(SaveKoujiCache());
    TKoujiCache stored;
    stored.LoadFromFile(QDir(GetAppDataDir()).filePath(QStringLiteral("KoujiCache2")));
    item = stored.FindKoujiCacheItem(kCalsKouji, 561);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->CompanyName(), QStringLiteral("株式会社山陽建設"));
    for (const QString& key : kPairingKeys)
        EXPECT_TRUE(item->HasPairingKey(key)) << key.toStdString();
}

// The general construction through the grid editor for a partner system: typed rows →
// the confirmation page → the count question → the ".wzb" saved into the chosen folder.
// The CALS grid editor linked to the partner system: its title row holds 写真整理情報付与
// and 文字配置 beside the partner-system mark. The mark stands after the title's text and
// clear of every shown bitmap button, also when a long construction name leaves the
// title too little room: the title gives way, cut with an ellipsis.
TEST_F(RegistKokubanRoad, PartnerSystemMarkStaysClearOfTheEditorButtons)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(true, pkkCals, kCalsKouji, TRegistButton::White));
    TRegistKokubanForm* wizard = Wizard();
    const QLabel* mark = wizard->ImageTCIM();
    const QLabel* title = wizard->LabelTitle;
    ASSERT_TRUE(mark->isVisible());
    ASSERT_TRUE(wizard->Button(TRegistButton::AddPhotoInfo)->isVisible());
    ASSERT_TRUE(wizard->Button(TRegistButton::Text)->isVisible());
    const auto clear = [&]() -> ::testing::AssertionResult {
        std::vector<const QWidget*> buttons = {wizard->PBHelp, wizard->PBBack, wizard->PBNext};
        for (int b = int(TRegistButton::AddMamezu); b <= int(TRegistButton::SerialDelete); ++b)
            buttons.push_back(wizard->Button(TRegistButton(b)));
        for (const QWidget* button : buttons)
            if (button && button->isVisible() && button->geometry().intersects(mark->geometry()))
                return ::testing::AssertionFailure() << "the mark at " << mark->x() << " covers a button at " << button->x();
        const int textEnd = title->x() + title->fontMetrics().horizontalAdvance(title->text());
        if (mark->x() < textEnd || mark->geometry().intersects(title->geometry()))
            return ::testing::AssertionFailure() << "the mark at " << mark->x() << " on the title ending at " << textEnd;
        return ::testing::AssertionSuccess();
    };
    // The title shows whole characters of the name, cut with an ellipsis where needed.
    const auto cutFrom = [&](const QString& name) {
        const QString shown = title->text();
        return shown == name || (shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1)));
    };
    EXPECT_TRUE(clear());
    EXPECT_TRUE(cutFrom(kCalsKouji)) << title->text().toStdString();

    const QString longName = QStringLiteral("令和8年度 県道123号線道路改良工事（その2）第3工区 No.12〜No.28 区間 舗装補修");
    wizard->TBaseForm::SetTitle(longName);
    EXPECT_TRUE(clear());
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_TRUE(cutFrom(longName)) << title->text().toStdString();
    EXPECT_EQ(wizard->Title(), longName);
}

TEST_F(RegistKokubanRoad, GridToPartnerSystemFile)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(true, pkkNormal, kNormalKouji, TRegistButton::Green));
    const int locate = GridColumn(QStringLiteral("測点"));
    ASSERT_GE(locate, 0);
    const QStringList typed = {QStringLiteral("No.3+10.0 側溝"), QStringLiteral("No.4 集水桝")};
    for (int row = 0; row < typed.size(); ++row)
        ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(row, locate, typed[row]));

    ClickNext();
    ASSERT_TRUE(ReachMode(R::mmConfirmRegistKokuban));
    auto* confirm = Page<TConfirmRegistKokubanFrame>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->Items().Count(), 2);
    FAsked.clear();
    ClickNext();
    ASSERT_TRUE(ReachMode(R::mmFinished));
    EXPECT_EQ(FAsked.value(0), QStringLiteral("2枚の黒板を作成します。\r\nよろしいですか？"));
    EXPECT_NE(Page<TFinishedRegistKokubanFrame>(), nullptr);

    // Offered in the desktop folder under the export's name; saved where chosen.
    ASSERT_EQ(FOffered.size(), 1);
    EXPECT_EQ(FOffered[0], GetDesktopPath() + QStringLiteral("|kokuban_20260401_093015.wzb"));
    const QString saved = FSaveDir.filePath(QStringLiteral("連携/kokuban_20260401_093015.wzb"));
    ASSERT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(TRegistKokubanController::WzbFolder(), FSaveDir.filePath(QStringLiteral("連携/")));
    const TFiles outer = UnzipWithTool(LoadFileBytes(saved), QString());
    ASSERT_EQ(outer.count(QStringLiteral("templates.kip")), 1u);
    const QList<QStringList> boards =
        PackageBlackboards(UnzipWithTool(outer.at(QStringLiteral("templates.kip")), TIPadKokubanExporter::KipPassword()));
    ASSERT_EQ(boards.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(boards[i].contains(QStringLiteral("locate=") + typed[i])) << boards[i].join('|').toStdString();
    // Nothing went to the cloud's upload.
    for (const TRecordedRequest& r : FCloud.Requests())
        EXPECT_NE(r.Method, QStringLiteral("PUT"));

    // Back on the finish page closes the wizard: the first menu shows again.
    Click(Wizard()->PBBack);
    EXPECT_TRUE(SpinUntil([&] { return !Wizard() && FMenu->isVisible() && !FMenu->Controller().WizardOpen(); }));
    EXPECT_EQ(FMenu->Controller().MainMode(), mmReady);
}

// Escape in the real folder dialog of the picture-folder overlay cancels that dialog
// only: the overlay and the typed grid stay; Escape in the wizard then closes the
// overlay, and the registration goes on.
TEST_F(RegistKokubanRoad, EscapeInThePictureFolderDialogKeepsTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(false, pkkNormal, kNormalKouji, TRegistButton::Green));
    const int locate = GridColumn(QStringLiteral("測点"));
    ASSERT_GE(locate, 0);
    ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(0, locate, QStringLiteral("No.5 側溝")));
    QTableView* grid = Page<TKokubanDataFrame>()->SGCSV;
    const auto typed = [&] { return grid->model()->index(0, locate).data().toString(); };
    ASSERT_EQ(typed(), QStringLiteral("No.5 側溝"));

    ClickButton(TRegistButton::AddMamezu);
    QPointer<TAddMamezuAnyForm> overlay = TAddMamezuAnyForm::Current();
    ASSERT_NE(overlay, nullptr);
    QString dialogClass;
    OnNextModalDialog([&](QWidget* dialog) {
        dialogClass = QString::fromLatin1(dialog->metaObject()->className());
        PressEscapeIn(dialog);
    });
    Click(overlay->PBSelectFolder);
    EXPECT_EQ(dialogClass, QStringLiteral("QFileDialog"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(overlay.isNull());
    EXPECT_EQ(TAddMamezuAnyForm::Current(), overlay.data());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(Mode(), R::mmNormalData);
    EXPECT_EQ(typed(), QStringLiteral("No.5 側溝"));

    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(TAddMamezuAnyForm::Current(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
    EXPECT_EQ(typed(), QStringLiteral("No.5 側溝"));

    ClickNext();
    ASSERT_TRUE(ReachMode(R::mmFinished));
    EXPECT_EQ(UploadedPackages().size(), 2u);
}

// The grid editor's PDF button writes the blackboards to the chosen path; poppler
// reads the file, and the offer to open it opens it.
TEST_F(RegistKokubanRoad, GridToPdf)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(false, pkkNormal, kNormalKouji, TRegistButton::White));
    const int locate = GridColumn(QStringLiteral("測点"));
    ASSERT_GE(locate, 0);
    ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(0, locate, QStringLiteral("No.7 床掘")));
    ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(1, locate, QStringLiteral("No.8 埋戻し")));

    FAsked.clear();
    ClickButton(TRegistButton::Pdf);
    ASSERT_TRUE(SpinUntil([&] { return !FOpened.isEmpty(); }));
    EXPECT_EQ(FAsked, QStringList{QStringLiteral("PDFファイルの出力が完了しました。\r\n作成したPDFを表示しますか？")});
    ASSERT_EQ(FOffered.size(), 1);
    EXPECT_EQ(FOffered[0], QDir::cleanPath(GetMyPicturesPath()) + QStringLiteral("|黒板プレビュー_0401093015.pdf|2"));
    EXPECT_EQ(Mode(), R::mmNormalData);
    for (const QString& path : FOpened) {
        SCOPED_TRACE(path.toStdString());
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
        // Both blackboards are numbered on the page (their pictures and listings are
        // images), above the footer.
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("(^|\\n)1\\n\\s*2\\n")))) << page.toStdString();
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("(^|\\n)3\\n")))) << page.toStdString();
        EXPECT_TRUE(page.contains(TPDFCreator::FooterText)) << page.toStdString();
    }
    // One file for up to 150 blackboards, numbered.
    EXPECT_EQ(FOpened, QStringList{FSaveDir.filePath(QStringLiteral("プレビュー_01.pdf"))});
}

// A second start's command handed over while the export stands in its middle (the
// upload's retry pause held) is refused with the busy message; the export then ends.
TEST_F(RegistKokubanRoad, ASecondStartDuringTheExportIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(false, pkkNormal, kNormalKouji, TRegistButton::Green));
    ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(0, GridColumn(QStringLiteral("測点")), QStringLiteral("No.1")));

    FCloud.AddFault(QStringLiteral("/kokuban/upload3"), QStringLiteral("status"), 1, 500);
    FClock.Hold();
    ClickNext();
    TRegistKokubanForm* wizard = Wizard();
    ASSERT_TRUE(SpinUntil([&] { return FClock.Waiting() > 0; }));
    ASSERT_NE(wizard->Controller().Exporter(), nullptr);

    EXPECT_EQ(FMenu->HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=createBlackboard\",\"constructionId=5\""))), 1);
    ASSERT_TRUE(SpinUntil([&] { return wizard->CmdReceivedForm() != nullptr; }));
    EXPECT_EQ(wizard->CmdReceivedForm()->Title(),
              QStringLiteral("TovelinConnectがデータ転送中のため\r\n黒板の作成ができません。\r\n"
                             "転送が終わってから、再度お試しください。"));
    EXPECT_FALSE(IsCommandPending());
    EXPECT_EQ(Wizard(), wizard);
    EXPECT_NE(wizard->Controller().Exporter(), nullptr);

    FClock.Release();
    ASSERT_TRUE(ReachMode(R::mmFinished));
    EXPECT_EQ(UploadedPackages().size(), 2u);
    EXPECT_EQ(Wizard(), wizard);

    // The export ended and gave the semaphore back: a command now closes this wizard
    // and the menu opens the command's own.
    QPointer<TRegistKokubanForm> first(wizard);
    EXPECT_EQ(FMenu->HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=createBlackboard\",\"constructionId=101\""))), 1);
    ASSERT_TRUE(SpinUntil([&] { return (!first || !first->isVisible()) && Wizard() != nullptr; }));
    EXPECT_EQ(FMenu->Controller().CommandKoujiId(), 101);
    ASSERT_TRUE(ReachMode(R::mmSelectPairingKey));

    // That wizard takes the command's construction from the album product: past the
    // tablets it goes straight to the templates, with the listed bookshelf's fields
    // (the company is its contractor); Back returns to the bookshelves with that row
    // taken, so Next goes on at once.
    ASSERT_NO_FATAL_FAILURE(ChooseTabletsAndUse(false));
    ASSERT_TRUE(ReachMode(R::mmSelectKokuban));
    const TRegistKokubanController& c = Wizard()->Controller();
    EXPECT_EQ(c.KoujiName(), kCalsKouji);
    EXPECT_EQ(c.KoujiId(), 101);
    EXPECT_EQ(c.KijunKind(), pkkCals);
    EXPECT_EQ(c.CalsReferenceNumber(), 561);
    EXPECT_EQ(c.CompanyName(), QStringLiteral("株式会社山陽建設"));
    Click(Wizard()->PBBack);
    ASSERT_TRUE(ReachMode(R::mmSelectPellaroKouji));
    auto* shelves = Page<TSelectBksFrame2>();
    ASSERT_NE(shelves, nullptr);
    ASSERT_NE(shelves->SelectedBookShelf(), nullptr);
    EXPECT_EQ(shelves->SelectedBookShelf()->BookShelfName(), kCalsKouji);
    ClickNext();
    EXPECT_TRUE(ReachMode(R::mmSelectKokuban));
}

// The cloud gone during the upload of the first tablet's package: while the HTTP
// client waits to retry, the progress overlay says that it reconnects; once the cloud
// is back both packages arrive.
TEST_F(RegistKokubanRoad, TheUploadSaysThatItReconnectsWhileTheCloudIsGone)
{
    ASSERT_NO_FATAL_FAILURE(ReachGridEditor(false, pkkNormal, kNormalKouji, TRegistButton::Green));
    ASSERT_NO_FATAL_FAILURE(TypeIntoGrid(0, GridColumn(QStringLiteral("測点")), QStringLiteral("No.1")));

    FCloud.AddFault(QStringLiteral("/upload/kip-1"), QStringLiteral("reset"), 2);
    FClock.Hold();
    ClickNext();
    TRegistKokubanForm* wizard = Wizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return FClock.Waiting() > 0; }));
    // The overlay as the user reads it while the client waits.
    QCoreApplication::processEvents();
    TProgressForm2* progress = wizard->Progress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->TitleLines(), (QStringList{QStringLiteral("黒板情報をアップロードしています。"),
                                                   QStringLiteral("しばらくお待ちください。"),
                                                   QStringLiteral("再接続しています…（1 回目）")}));

    FClock.Release();
    ASSERT_TRUE(ReachMode(R::mmFinished));
    EXPECT_EQ(UploadedPackages().size(), 2u);
}
