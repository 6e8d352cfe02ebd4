#include "support/RoadFixture.h"

#include "album/KoujiCache.h"
#include "album/P2019.h"
#include "album/PellaroApplications.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"
#include "app/AppMenuCollaborators.h"
#include "app/SelectChoiceFrame.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/ui/AddKokubanFrame.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectSerialIdFrame.h"
#include "shell/AppFolders.h"
#include "shell/AssocProgram.h"
#include "shell/BootUtils.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "shell/PellaroRestarter.h"
#include "shell/ProgramBlock.h"
#include "shell/Worker.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/ImageButton.h"
#include "support/AlbumProductStandIn.h"

#include <QDirIterator>
#include <QProcess>
#include <QTableView>

namespace {

// Runs the demo's set-up program with the arguments; fails the test when it fails.
void RunDemoSetup(const QStringList& arguments)
{
    // A fatal assertion leaves just this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    QProcess setup;
    setup.start(QStringLiteral(TC_FAKES_BIN_DIR "/demo/demosetup"), arguments);
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
}

}  // namespace

void TRoadFixture::SetUpRoad(const TRoadWorld& world)
{
    // The cloud must be up before the first set-up run, which is given its base URL.
    ASSERT_TRUE(FCloud.Running());
    // The demo's world: settings pointing at the cloud stand-in, the album product
    // stand-in with its scenario, the tablets' installations, and the cloud's files.
    ASSERT_NO_FATAL_FAILURE(RunDemoSetup({FCloud.BaseUrl(), TAlbumProductStandIn::BuiltExe(), FCloudFiles.path()}));
    if (world.AsBuiltClient) {
        ASSERT_NO_FATAL_FAILURE(RunDemoSetup({QStringLiteral("--asbuilt-client"), TAlbumProductStandIn::BuiltExe()}));
    }
    // Every file is served under its path relative to the folder. The server information is the
    // exception: it becomes a fixed reply, with its list emptied and its other entries kept.
    QDirIterator it(FCloudFiles.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(FCloudFiles.path()).relativeFilePath(path);
        if (name != QLatin1String("getinfo.json")) {
            FCloud.PutFile(name, ReadTestFile(path));
            continue;
        }
        // No server notice: the road starts at the linkage page.
        std::optional<TJson> info = ParseJsonObject(ReadTestFile(path));
        ASSERT_TRUE(info);
        (*info)["info_list"] = TJson::array();
        FCloud.SetReply(QStringLiteral("/connect/koujikokuban/getinfo"), QByteArray::fromStdString(info->dump()));
    }
    if (world.Tablet) {
        ASSERT_NO_FATAL_FAILURE(RunDemoSetup({QStringLiteral("--tablet"), FTablets.Path(QString())}));
    }

    // The first instance's start-up, as the program block runs it.
    ASSERT_TRUE(ForceAppDataDir());
    ASSERT_TRUE(QDir().mkpath(GetMyPicturesPath()));  // a desktop user's folders
    ASSERT_TRUE(QDir().mkpath(GetDesktopPath()));
    OpenAppLog();
    TP2019::InitializePellaroPath();
    PellaroApplications().Initialize();
    InitTmplCaches();
    LoadKoujiCache();
    SetPellaroProcessHooks({[] { return TP2019::ProcessExists(); }, [] { TP2019::Boot(); }});

    TAssocSource::SetInstance(&FPdfViewer);
    // Every confirmation is answered with yes at once, so no dialog blocks the test. The texts are
    // kept for the test to check and for Diagnosis.
    SetConfirmAsker([this](const TConfirmRequest& request) -> std::optional<bool> {
        FAsked << request.Text;
        return true;
    });
}

void TRoadFixture::TearDown()
{
    // A worker held in the clock's Sleep would never end, so the clock is released before anything
    // waits for workers or wizards.
    FClock.Release();
    // The wizard goes before the menu, because EndProgram waits until no wizard is open.
    CloseWizard();
    EndProgram();
    CloseConfirmKokuban();
    CloseConfirmDialog();
    // Outside a running event loop, objects given to deleteLater stay alive; this deletes them
    // now, while the services they may use still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TWorker::TerminateAll(30000));
    FinalizeTmplCaches();
    SaveKoujiCache();
    CloseLogFile();
    // The asker captures this fixture and the PDF handler is one of its members, so both must be
    // unhooked before the fixture is destroyed.
    SetConfirmAsker({});
    TAssocSource::SetInstance(nullptr);
    SetPellaroProcessHooks({});
    TBootUtils::ClearCommand();
    ParseCommandLine({});
}

void TRoadFixture::OpenFirstMenu(const QStringList& commandLine)
{
    if (!commandLine.isEmpty())
        ParseCommandLine(commandLine);
    TFirstMenuServices services;
    services.Updates = AppUpdateCheck();
    services.Notices = ServerNotices();
    FMenu = std::make_unique<TFirstMenuForm>(std::move(services));
    FMenu->show();
}

void TRoadFixture::EndProgram()
{
    if (!FMenu)
        return;
    // The result is not checked: after ten seconds the menu is closed even if a wizard is still
    // open, so tear-down goes on after a failed test.
    SpinUntil([&] { return !FMenu->Controller().WizardOpen(); }, 10000);
    FMenu->CloseMenu();
    FMenu.reset();
}

// With tatDekigata the menu has to show the choice of application first, and the second button is
// taken. For other values the linkage page must come up without a click.
void TRoadFixture::ReachLinkagePage(TTargetAppType app)
{
    ASSERT_NE(FMenu, nullptr);
    if (app == tatDekigata) {
        ASSERT_TRUE(SpinUntil([&] { return FMenu->Controller().MainMode() == mmSelectApp; }));
        auto* apps = qobject_cast<TSelectTargetAppFrame*>(FMenu->MainFrame());
        ASSERT_NE(apps, nullptr);
        Click(apps->Buttons().at(1));
        Click(FMenu->PBNext);
    }
    ASSERT_TRUE(SpinUntil([&] { return FMenu->Controller().MainMode() == mmReady; }));
}

// The linkage page has a different class for each kind of application, so the cast also checks
// that the right page came up. The button is an index from 0 in that page's order.
void TRoadFixture::OpenFromMenu(TTargetAppType app, int button)
{
    ASSERT_NO_FATAL_FAILURE(ReachLinkagePage(app));
    TSelectRenkeiFrame* linkage = nullptr;
    if (app == tatDekigata)
        linkage = qobject_cast<TSelectRenkeiDekigataFrame*>(FMenu->MainFrame());
    else
        linkage = qobject_cast<TSelectRenkeiNormalFrame*>(FMenu->MainFrame());
    ASSERT_NE(linkage, nullptr);
    Click(linkage->Buttons().at(size_t(button)));
    Click(FMenu->PBNext);
}

// A null point means the centre, and QPoint(0, 0) counts as null, so the very corner can't be
// asked for. A failed check ends only this function; the caller runs on unless it tests for the
// failure.
void TRoadFixture::Click(QWidget* widget, const QPoint& pos)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos.isNull() ? widget->rect().center() : pos);
}

// Sends the click to the native window instead of the widget, so Qt itself picks the receiver at
// that place. An overlay lying above the widget gets the click, which Click would bypass.
void TRoadFixture::ClickOnWindow(QWidget* widget, const QPoint& pos)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QWidget* window = widget->window();
    ASSERT_NE(window->windowHandle(), nullptr);
    const QPoint at = widget->mapTo(window, pos.isNull() ? widget->rect().center() : pos);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void TRoadFixture::ConfirmKokubanYes()
{
    ASSERT_TRUE(SpinUntil([] { return CurrentConfirmKokuban() != nullptr; }));
    Click(CurrentConfirmKokuban()->PBYes);
}

// Clicks tablet tiles row by row and passes over empty places and groups. A negative limit means
// all tablets; 0 clicks none.
void TRoadFixture::ClickTablets(TSelectSerialIdFrame* tablets, int most)
{
    ASSERT_NE(tablets, nullptr);
    TSelectSerialIdModel& model = tablets->Model();
    int clicked = 0;
    for (int row = 0; row < model.RowCount(); ++row)
        for (int column = 0; column < 4; ++column) {
            if (most >= 0 && clicked >= most)
                return;
            const QRect tile = model.TileRect(row, column);
            if (!tile.isEmpty() && model.ItemAt(tile.center()) && !model.ItemAt(tile.center())->IsGroup()) {
                // Tiles are measured in the scrolled content, the click in the viewport, so the
                // scroll offset is taken off. A tile whose top is at 500 with an offset of 400 is
                // clicked at y = 130.
                Click(tablets->viewport(), tile.topLeft() + QPoint(100, 30) - QPoint(0, tablets->TopOffset()));
                ++clicked;
            }
        }
}

// The name may stand in any column, and the first row that holds it is taken. The click goes to
// column 1 of that row.
void TRoadFixture::ClickBookShelf(TSelectBksFrame2* page, const QString& name)
{
    ASSERT_NE(page, nullptr);
    QTableView* grid = page->DGBks();
    ASSERT_TRUE(SpinUntil([&] { return grid->model()->rowCount() > 0; }));
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount() && row < 0; ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->index(r, c).data().toString() == name)
                row = r;
    ASSERT_GE(row, 0) << name.toStdString();
    Click(grid->viewport(), grid->visualRect(grid->model()->index(row, 1)).center());
}

// The click opens a confirmation, which is answered here too, so the template is accepted on
// return. If the type is missing, the failure lists the ids that were there.
void TRoadFixture::ClickCatalogueTemplate(TAddKokubanFrame* catalogue, int type)
{
    ASSERT_NE(catalogue, nullptr);
    int index = -1;
    QStringList ids;
    for (size_t i = 0; i < catalogue->AllTmpls().size(); ++i) {
        ids << QString::number(catalogue->AllTmpls()[i]->Id());
        if (catalogue->AllTmpls()[i]->Id() == type)
            index = int(i);
    }
    ASSERT_GE(index, 0) << "shown: " << ids.join(',').toStdString();
    Click(catalogue->viewport(), catalogue->ItemRect(index).center());
    ConfirmKokubanYes();
}

// Unlike the catalogue's helper, this one expects no confirmation after the click.
void TRoadFixture::ClickTemplate(TSelectKokubanFrame* templates, int type)
{
    ASSERT_NE(templates, nullptr);
    const auto& items = templates->Items().ViewItems();
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->KokubanType() == type)
            index = int(i);
    ASSERT_GE(index, 0);
    Click(templates->viewport(), templates->ItemRect(index).center());
}

// The rows are looked up anew each time, as opening a node changes their number and positions.
void TRoadFixture::TickOrganizeItem(TSelectOrganizeInfoFrame* organise, const QString& name)
{
    ASSERT_NE(organise, nullptr);
    const auto rowOf = [&] {
        const auto& rows = organise->Selection().Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->Name() == name)
                return int(i);
        return -1;
    };
    // The row's expander or its check box.
    const auto boxPoint = [&](int row, bool check) {
        // Goes along the row from its left edge: indent, expander, gap, check box. With an indent
        // of 20 and an expander 16 wide, the expander's middle is at 28 and the check box begins
        // one gap after 36.
        const TKoujiMasterItem* node = organise->Selection().Rows()[size_t(row)];
        const QRect rect = organise->LBInfo()->RowRect(row);
        const int indent = organise->Selection().Indent(node);
        const QSize expand = organise->ExpandedBmp().size();
        const int x = check ? indent + expand.width() + TOrganizeInfoSelection::kPictureGap + organise->CheckOnBmp().width() / 2
                            : indent + expand.width() / 2;
        return QPoint(rect.left() + x, rect.center().y());
    };
    // Opens one closed node per pass until the name shows. The limit of 12 passes keeps a click
    // without effect from looping forever.
    for (int guard = 0; rowOf() < 0 && guard < 12; ++guard) {
        // Opens the first closed row that has children.
        const auto& rows = organise->Selection().Rows();
        int closed = -1;
        for (size_t i = 0; i < rows.size() && closed < 0; ++i)
            if (rows[i]->HasChild() && !rows[i]->Expanded())
                closed = int(i);
        // With no closed node left, the name is nowhere in the tree and the test fails here.
        ASSERT_GE(closed, 0) << name.toStdString();
        Click(organise->LBInfo()->viewport(), boxPoint(closed, false));
    }
    ASSERT_GE(rowOf(), 0) << name.toStdString();
    Click(organise->LBInfo()->viewport(), boxPoint(rowOf(), true));
}

// Meant for a failure message: the questions asked so far and the last 3000 characters of the log,
// which keeps the output short and shows the latest events.
std::string TRoadFixture::Diagnosis() const
{
    return "asked: " + FAsked.join(QStringLiteral(" / ")).toStdString() +
           "\nlog: " + QString::fromUtf8(ReadTestFile(LogFilePath())).right(3000).toStdString();
}
