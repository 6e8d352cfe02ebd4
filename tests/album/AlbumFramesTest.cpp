// The bookshelf selection, missing-product and organisation item frames driven
// offscreen through their own signals and mouse input.

#include "album/ui/NoPellaroFrame.h"
#include "album/ui/SelectBksFrame2.h"
#include "album/ui/SelectOrganizeInfoFrame.h"

#include "BksFixture.h"
#include "album/P2019.h"
#include "shell/AppServices.h"
#include "shell/ArtResources.h"
#include "shell/Fonts.h"
#include "support/AlbumProductStandIn.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

class SelectBksFrame2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        TP2019::InitializePellaroPath();
        FStandIn.SetScenario(BksScenario());
        FFrame.resize(1000, 500);
        FFrame.show();
    }

    // Clicks the middle of a cell of the grid.
    void ClickCell(int row, int column)
    {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the grid itself.
        QTableView* grid = FFrame.DGBks();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(FFrame.Model()->index(row, column)).center());
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FStandIn{2021};
    TSelectBksFrame2 FFrame;
};

TEST_F(SelectBksFrame2Test, ClicksOnDataRowsSelect)
{
    QSignalSpy selected(&FFrame, &TSelectBksFrame2::OnSelect);
    FFrame.SetBookShelfGroups(KijunKindToGroups(pkkCals));
    // A null override cursor shows that loading left no wait cursor behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(FFrame.DGBks()->isVisible());
    EXPECT_FALSE(FFrame.LBNoNoKouji()->isVisible());
    // Filling the list selects nothing by itself; the name is then empty rather than that of the
    // first row.
    EXPECT_EQ(FFrame.SelectedBookShelf(), nullptr);
    EXPECT_EQ(FFrame.BookShelfName(), QString());

    // The header row is no construction.
    QHeaderView* header = FFrame.DGBks()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(3) + 10, 20));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(FFrame.SelectedBookShelf(), nullptr);

    ClickCell(2, bcName);
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the sending frame as argument 0 and the chosen bookshelf as argument 1.
    auto* bks = selected[0][1].value<TPellaroBookShelf*>();
    ASSERT_TRUE(bks);
    EXPECT_EQ(bks->BookShelfName(), QStringLiteral("〇〇小学校 体育館改修工事"));
    EXPECT_EQ(selected[0][0].value<TSelectBksFrame2*>(), &FFrame);
    EXPECT_EQ(FFrame.BookShelfName(), QStringLiteral("〇〇小学校 体育館改修工事"));

    // Another standard number selects nothing and keeps the selection.
    FFrame.SelectBks(QStringLiteral("一般国道１２３号 〇〇地区道路改良工事"), QStringLiteral("/home/sato/Pellaro/Data/BKS00101"),
                     9);
    EXPECT_EQ(FFrame.SelectedBookShelf(), bks);
    FFrame.SelectBks(QStringLiteral("一般国道１２３号 〇〇地区道路改良工事"), QStringLiteral("/home/sato/Pellaro/Data/BKS00101/"),
                     861);
    EXPECT_EQ(FFrame.SelectedBookShelf(), FFrame.Model()->BookShelf(0));
    // Selecting from code is silent: the count is still the 1 from the click, although the
    // selection has moved from row 2 to row 0.
    EXPECT_EQ(selected.count(), 1);
}

// The number column and the header row stay in place while the grid scrolls
// sideways; a click on a number selects its construction.
TEST_F(SelectBksFrame2Test, NumberColumnStaysWhileTheGridScrolls)
{
    QSignalSpy selected(&FFrame, &TSelectBksFrame2::OnSelect);
    // Half the usual width, so that the columns no longer fit and the grid has to scroll.
    FFrame.resize(500, 500);
    FFrame.SetBookShelfGroups(KijunKindToGroups(pkkCals));
    QApplication::processEvents();
    QTableView* grid = FFrame.DGBks();
    QScrollBar* bar = grid->horizontalScrollBar();
    // Without a real scrolling distance the two pictures below would be equal whatever the number
    // column did.
    ASSERT_GT(bar->maximum(), 100);
    const int width = grid->columnWidth(bcNo);
    // The negative y reaches up from the viewport's corner to the top of the header, so the strip
    // covers the header cell and the whole number column below it. It is worked out before
    // scrolling and stays fixed in the frame's coordinates.
    const QRect strip(grid->viewport()->mapTo(&FFrame, QPoint(0, -grid->horizontalHeader()->height())),
                      QSize(width, grid->horizontalHeader()->height() + grid->viewport()->height()));
    const QImage before = FFrame.grab(strip).toImage();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // Compares the pixels, so a shift of the numbers or of their heading by even one pixel would
    // fail.
    EXPECT_EQ(FFrame.grab(strip).toImage(), before);

    const QPoint number = grid->viewport()->mapTo(&FFrame, QPoint(width / 2, grid->rowViewportPosition(1) + 20));
    // Asks for whichever widget lies on top at that point, so the click lands where a user's
    // would, whether the grid or something laid over it shows the numbers.
    QWidget* shown = FFrame.childAt(number);
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->mapFrom(&FFrame, number));
    ASSERT_EQ(selected.count(), 1);
    // The grid is still scrolled fully to the right here, yet the click in row 1 must give the
    // bookshelf of row 1.
    EXPECT_EQ(selected[0][1].value<TPellaroBookShelf*>(), FFrame.Model()->BookShelf(1));
}

TEST_F(SelectBksFrame2Test, TheLabelStandsInForAnEmptyList)
{
    FFrame.SetBookShelfGroups({pkgUnknown});
    EXPECT_EQ(FStandIn.Calls().size(), 1);
    EXPECT_FALSE(FFrame.DGBks()->isVisible());
    EXPECT_TRUE(FFrame.LBNoNoKouji()->isVisible());
    EXPECT_EQ(FFrame.LBNoNoKouji()->text(), QStringLiteral("Pellaroで工事を作成してください。"));
    FFrame.SetBookShelfGroups({pkgUnknown});
    EXPECT_EQ(FStandIn.Calls().size(), 1);
    FFrame.SetBookShelfGroups({pkgNormal});
    EXPECT_TRUE(FFrame.DGBks()->isVisible());
    EXPECT_FALSE(FFrame.LBNoNoKouji()->isVisible());

    // A reply the listing refuses passes out as its error; the cursor is restored, the
    // list stays and setting the groups again retries.
    FStandIn.SetScenario(QStringLiteral("[get-constructions *]\nout [1, 2]\n"));
    // The calls made so far are dropped, so the count at the end covers the two failing attempts
    // alone.
    FStandIn.ClearCalls();
    EXPECT_ANY_THROW(FFrame.SetBookShelfGroups({pkgKokudo}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The one construction listed for pkgNormal is still there after the failure.
    EXPECT_EQ(FFrame.Model()->Count(), 1);
    EXPECT_ANY_THROW(FFrame.SetBookShelfGroups({pkgKokudo}));
    // One call for each attempt: groups whose loading failed do not count as set, unlike the
    // repeated pkgUnknown above, which asked once.
    EXPECT_EQ(FStandIn.Calls().size(), 2);
}

// Checks the upper limit of the name column and the shortening of a text that exceeds it, with the
// same font for measuring and for drawing.
TEST(SelectBksFrame2ColumnsTest, AFullWidthNameIsCutAtSeventeenW)
{
    TSelectBksFrame2 frame;
    // Forty full-width characters are far more than the seventeen the column allows, so the limit
    // decides the width and not the text.
    const QString name(40, QChar(0x5DE5));  // 工 x 40
    TPellaroBookShelfList list;
    // The filter accepts everything, so the one construction in the reply becomes row 0.
    TPellaroBookShelf::ParseBookShelfList(
        QStringLiteral(R"({"constructions":[{"constructionName":"%1","startDate":"2026/04/01","knack":{"knackId":9}}]})").arg(name),
        [](const TPellaroBookShelf&) { return true; }, list);
    frame.SetBookShelfList(std::move(list));
    const QFont font = UiFont(PointSizeToPixels(12));
    const QFontMetricsF metrics(font);
    // The cells' widths, as the delegate gets them.
    auto cellWidth = [&](int column) { return frame.DGBks()->visualRect(frame.Model()->index(0, column)).width(); };
    const int width = cellWidth(bcName);
    // The advance is rounded up before it is multiplied. If the wide letter measured 15.2 px, it
    // would count as 16, and 17 x 16 + 16 gives a cell of 288 px.
    EXPECT_EQ(width, 17 * qCeil(metrics.horizontalAdvance(QStringLiteral("Ｗ"))) + 16);
    const QString shown = TBksCellDelegate::DisplayText(bcName, name, font, width);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    // The 16 px are the cell's padding, so the shortened text, ellipsis included, must fit into
    // what remains: 272 px in that example.
    EXPECT_LE(metrics.horizontalAdvance(shown), width - 16);
    // A text that fits its measured width is shown whole.
    EXPECT_EQ(TBksCellDelegate::DisplayText(bcStart, QStringLiteral("2026/04/01"), font, cellWidth(bcStart)),
              QStringLiteral("2026/04/01"));
    // Guards against a cut that is too eager; an ellipsis alone would pass the two checks above.
    EXPECT_GT(shown.size(), 10);
}

TEST(NoPellaroFrameTest, ButtonsOpenTheDownloadPages)
{
    TTestDataRoot root;
    // Records the addresses that the buttons open, so the test can compare them in the order of
    // the clicks.
    TRecordingOpener opener;
    TNoPellaroFrame frame;
    frame.resize(900, 600);
    frame.show();
    QTest::mouseClick(frame.BtnDownloadTrial, Qt::LeftButton);
    QTest::mouseClick(frame.BtnDownload, Qt::LeftButton);
    const QString base = TAppServices::MakerApiBaseUrl();
    EXPECT_EQ(opener.Opened,
              QStringList({base + "/redirect/connect/koujikokuban/?type=pellaro_download_trial",
                           base + "/redirect/connect/koujikokuban/?type=pellaro_download"}));

    // A sixth of the height apart, every control centred.
    EXPECT_EQ(frame.LBTitle->y(), 100);
    // At a height of 600 a sixth is 100: the two labels stand at two and four sixths, and each
    // button 48 px below its label.
    EXPECT_EQ(frame.LBDownloadTrial->y(), 200);
    EXPECT_EQ(frame.BtnDownloadTrial->y(), 248);
    EXPECT_EQ(frame.LBDownload->y(), 400);
    EXPECT_EQ(frame.BtnDownload->y(), 448);
    // Half of the 900 px width is 450; one pixel of tolerance covers the rounding of whole-number
    // centres.
    for (QWidget* w : {static_cast<QWidget*>(frame.LBTitle), static_cast<QWidget*>(frame.BtnDownload)})
        EXPECT_LE(std::abs(w->geometry().center().x() - 450), 1);
    EXPECT_EQ(frame.BtnDownload->height(), 40);
    // The Tab key must go from the trial button straight to the other one.
    EXPECT_EQ(frame.BtnDownloadTrial->nextInFocusChain(), frame.BtnDownload);
}

namespace {

// Adds a node under parent and returns it for later checks. The plain pointer is taken first,
// because AddChild receives the unique_ptr by reference and can empty it.
TKoujiMasterItem* AddNode(TKoujiMasterItem* parent, const QString& id, const QString& name, TKoujiMasterKind kind)
{
    auto item = std::make_unique<TKoujiMasterItem>(id, name, kind);
    TKoujiMasterItem* raw = item.get();
    parent->AddChild(item);
    return raw;
}

}  // namespace

TEST(SelectOrganizeInfoFrameTest, MouseReleasesOnTheBoxes)
{
    // Declared before the frame, which works on these nodes through a pointer, so the tree is
    // destroyed after it.
    TKoujiMasterItem root(QStringLiteral("0"), QString(), kmkUnknown);
    TKoujiMasterItem* a = AddNode(&root, QStringLiteral("1"), QStringLiteral("工事写真"), kmkDaibunrui);
    TKoujiMasterItem* b = AddNode(a, QStringLiteral("11"), QStringLiteral("施工状況写真"), kmkKubun);
    TKoujiMasterItem* leaf = AddNode(b, QStringLiteral("111"), QStringLiteral("掘削"), kmkKoushu);
    AddNode(b, QStringLiteral("112"), QStringLiteral("床掘り"), kmkKoushu);

    TSelectOrganizeInfoFrame frame;
    frame.resize(600, 400);
    frame.show();
    frame.SetMultiSelect(false);
    frame.SetLastItemOnly(true);
    frame.SetKoujiMasterRoot(&root, true, false);
    // The rows are the two branches and their two leaves; the root itself has no row.
    ASSERT_EQ(frame.Selection().Rows().size(), 4u);
    EXPECT_FALSE(frame.HasSelected());
    QSignalSpy changed(&frame, &TSelectOrganizeInfoFrame::OnChanged);

    QWidget* viewport = frame.LBInfo()->viewport();
    const int rowHeight = TOrganizeInfoListBox::kRowHeight;
    // Finds the middle of a row's check box: past the indent, the expand picture and a gap of 10
    // px, then half the box's width. Vertically, row 2 is hit at two and a half row heights.
    auto checkPoint = [&](int row, const TKoujiMasterItem* node) {
        return QPoint(frame.Selection().Indent(node) + frame.ExpandedBmp().width() + 10 + frame.CheckOnBmp().width() / 2,
                      row * rowHeight + rowHeight / 2);
    };
    // A release without a press is enough, because the list acts on the release.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, checkPoint(2, leaf));
    EXPECT_TRUE(leaf->Selected());
    // Choosing the leaf marks its ancestors too, here the top node two levels above.
    EXPECT_TRUE(a->Selected());
    ASSERT_FALSE(changed.isEmpty());
    // Argument 1 of the signal tells whether anything is selected.
    EXPECT_TRUE(changed.last()[1].toBool());

    // A right button counts as well; the parent has no check box under LastItemOnly.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, checkPoint(1, b));
    // A click that reached a check box on the parent could have changed the leaf; its selection
    // must stand.
    EXPECT_TRUE(leaf->Selected());

    // The expand box of the first row collapses the branch.
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        QPoint(frame.Selection().Indent(a) + 4, rowHeight / 2));
    // Collapsing the top node hides its three descendants, which leaves one row of the four.
    EXPECT_EQ(frame.Selection().Rows().size(), 1u);
    EXPECT_FALSE(a->Expanded());
    // Below the last row: nothing.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(30, 3 * rowHeight + 5));
    // Row 3 existed before the collapse, so this also shows that clicks are matched against the
    // current rows.
    EXPECT_EQ(frame.Selection().Rows().size(), 1u);

    frame.ClearAll();
    // Clearing reports through the same signal, now with false.
    EXPECT_FALSE(changed.last()[1].toBool());
    EXPECT_FALSE(frame.HasSelected());
}

// Checks that each name the selection gives for a level, and each fixed box picture, exists among
// the art resources.
TEST(SelectOrganizeInfoFrameTest, EveryLevelLabelHasItsPicture)
{
    TOrganizeInfoSelection selection;
    TKoujiMasterItem root(QStringLiteral("0"), QString(), kmkUnknown);
    // The two flags are switched on one at a time, so the labels of both variants are looked up.
    for (const auto& [cals, eizen] : {std::pair{true, false}, std::pair{false, true}}) {
        selection.SetKoujiMasterRoot(&root, cals, eizen);
        for (int kind = 0; kind < KoujiMasterKindCount; ++kind) {
            const QString name = selection.LevelLabel(TKoujiMasterKind(kind));
            // A kind without a label in the current variant gives an empty name and needs no
            // picture.
            if (!name.isEmpty()) {
                EXPECT_TRUE(HasArtResource(name)) << name.toStdString();
            }
        }
    }
    for (const char* name : {"CALS_COLLAPSED", "CALS_EXPANDED", "CALS_CHECK_ON", "CALS_CHECK_OFF", "CALS_CHECK_GRAY"})
        EXPECT_TRUE(HasArtResource(QString::fromLatin1(name))) << name;
}
