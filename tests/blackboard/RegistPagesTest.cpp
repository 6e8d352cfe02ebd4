// The registration wizard's pages driven through their own signals and QTest input.

#include "blackboard/DekigataFileBook.h"
#include "blackboard/ui/ConfirmRegistKokubanFrame.h"
#include "blackboard/ui/KokubanHint.h"
#include "blackboard/ui/RegistMessageFrames.h"
#include "blackboard/ui/SelectChoiceFrames.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/SelectKoujiCacheFrame.h"
#include "TmplStore.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends one left press and release at pos, which is in the widget's own coordinates. For the
// scrolling grids and the list, callers pass the viewport, because that is the child widget that
// receives the mouse there.
void Click(QWidget* widget, const QPoint& pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

// Clicking a button chooses its value once; clicking it again or writing the same
// value raises nothing; the pressed picture is only shown while the button is down.
TEST(RegistPages, TwoChoicePagesReportChangedChoices)
{
    TSelectTCIMFrame tcim;
    tcim.resize(800, 400);
    tcim.show();
    // The spy is attached before the first click, so its count covers each report of the page from
    // here on.
    QSignalSpy uses(&tcim, &TSelectTCIMFrame::OnSelectUse);
    EXPECT_EQ(tcim.TCIMUse(), tcimUnknown);
    TPictureChoiceButton* use = tcim.Button(2);
    EXPECT_GT(use->x(), 400);  // centred in the right half
    EXPECT_EQ(use->y(), (400 - use->height()) / 2);
    // Press and release are sent apart, so that Pressed() can be read between them; a single
    // mouseClick would leave no moment to see it.
    QTest::mousePress(use, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(use->Pressed());
    QTest::mouseRelease(use, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(use->Pressed());
    EXPECT_EQ(tcim.TCIMUse(), tcimUse);
    EXPECT_TRUE(use->Selected());
    Click(use, QPoint(5, 5));
    tcim.SetTCIMUse(tcimUse);
    // ASSERT rather than EXPECT, because at(0) on an empty spy would read outside its list.
    ASSERT_EQ(uses.count(), 1);
    EXPECT_EQ(uses.at(0).at(0).value<TTCIMUse>(), tcimUse);
    // The two buttons exclude each other: choosing Button(1) takes the mark off Button(2) without
    // a separate call, and counts as the second report.
    Click(tcim.Button(1), QPoint(5, 5));
    EXPECT_EQ(tcim.TCIMUse(), tcimNotUse);
    EXPECT_FALSE(use->Selected());
    EXPECT_EQ(uses.count(), 2);

    TSelectKijunKindFrame kijun;
    kijun.resize(800, 400);
    QSignalSpy kinds(&kijun, &TSelectKijunKindFrame::OnSelectKijun);
    Click(kijun.Button(2), QPoint(5, 5));
    EXPECT_EQ(kijun.SelectedKijunKind(), pkkCals);
    // The setter reports like a click when the value really changes: pkkCals by click and
    // pkkNormal by write make the two signals counted below.
    kijun.SetSelectedKijunKind(pkkNormal);
    EXPECT_TRUE(kijun.Button(1)->Selected());
    EXPECT_EQ(kinds.count(), 2);
}

TEST(RegistPages, MessagePages)
{
    TAbortedFrame aborted;
    EXPECT_EQ(aborted.LBNotInstalled->text(), QStringLiteral("端末をパソコンに接続し直してください。"));
    // The page is never shown, so isVisible() would be false for each child and prove nothing.
    // isHidden() tells whether the button itself has been hidden.
    EXPECT_TRUE(aborted.PBUpdate->isHidden());
    TFinishedRegistKokubanFrame finished;
    EXPECT_EQ(finished.LBMessage->text(),
              QStringLiteral("続けて、他の黒板を登録しますか？\n\n続ける場合には「次へ」をクリックして下さい"));
    // The "\r\n" of the message must reach the label as a plain "\n". The colour is passed along
    // but not checked here.
    finished.SetMessageText(QStringLiteral("登録しました。\r\n次へ"), Qt::red);
    EXPECT_EQ(finished.LBMessage->text(), QStringLiteral("登録しました。\n次へ"));
    EXPECT_EQ(finished.LBMessage->alignment(), Qt::AlignCenter);
}

TEST(RegistPages, KoujiCacheListNewestFirstAndEmptyMessage)
{
    TSelectKoujiCacheFrame frame;
    frame.resize(600, 400);
    // The page has to be shown, since isVisible() is true only when the parents are visible too.
    frame.show();
    QSignalSpy selected(&frame, &TSelectKoujiCacheFrame::OnSelected);
    frame.SetKoujiCacheItems({});
    EXPECT_TRUE(frame.LBNotInstalled->isVisible());
    EXPECT_FALSE(frame.LBKoujiName->isVisible());
    // With no items the message takes the place of the list and nothing is chosen, so the getter
    // gives nullptr.
    EXPECT_EQ(frame.KoujiCacheItem(), nullptr);

    TKoujiCacheItem old(QStringLiteral("〇〇川護岸改修工事"), 1), recent(QStringLiteral("県道12号線舗装工事"), 2),
        middle(QStringLiteral("市営住宅外壁改修工事"), 3), absent(QStringLiteral("他の工事"), 4);
    // The dates run in another order than the items are handed over. Sorted downwards they are
    // 45300, 45100 and 45000, which gives the rows recent, middle, old.
    old.SetLastModified(45000);
    recent.SetLastModified(45300);
    middle.SetLastModified(45100);
    frame.SetKoujiCacheItems({&old, &recent, &middle});
    EXPECT_FALSE(frame.LBNotInstalled->isVisible());
    ASSERT_EQ(frame.LBKoujiName->count(), 3);
    EXPECT_EQ(frame.LBKoujiName->item(0)->text(), recent.KoujiName());
    EXPECT_EQ(frame.LBKoujiName->item(2)->text(), old.KoujiName());
    // Filling the list chooses nothing by itself and raises no signal; the count of one after the
    // click below depends on that.
    EXPECT_EQ(frame.KoujiCacheItem(), nullptr);

    // A click on the second row reports it.
    QWidget* rows = frame.LBKoujiName->viewport();
    // The first row takes the first ItemHeight pixels, so this point is 30 pixels into the second
    // row, which holds middle after sorting.
    Click(rows, QPoint(100, TSelectKoujiCacheFrame::ItemHeight + 30));
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the very pointer that was handed in, so callers can compare items by
    // address.
    EXPECT_EQ(selected.at(0).at(0).value<TKoujiCacheItem*>(), &middle);
    EXPECT_EQ(frame.KoujiCacheItem(), &middle);
    // Every write reports, an absent item as none.
    frame.SetKoujiCacheItem(&old);
    EXPECT_EQ(frame.KoujiCacheItem(), &old);
    frame.SetKoujiCacheItem(&absent);
    EXPECT_EQ(frame.KoujiCacheItem(), nullptr);
    // The three reports are the click on middle, the write of old and the write of absent.
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(selected.at(2).at(0).value<TKoujiCacheItem*>(), nullptr);
}

// Clicks select the template under the mouse; the colour filter keeps a template
// that is still shown and reports -1 when no template supports the colour.
TEST(RegistPages, TemplateGridSelectsAndFilters)
{
    TTestTmplStore store;
    for (int type : {12, 101, 111})  // 101 green and white, the others green only
        store.Install(tatNormal, type);
    TSelectKokubanFrame frame;
    frame.resize(700, 500);
    frame.show();
    QSignalSpy selects(&frame, &TSelectKokubanFrame::OnSelectKokuban);
    // The types come unsorted and with 12 twice. The first report is 12 and cell 1 turns out to be
    // 101, so the grid shows them in ascending order with the duplicate dropped.
    frame.InitKokubans(tatNormal, {111, 12, 101, 12}, kcGreen, {});
    ASSERT_EQ(selects.count(), 1);
    EXPECT_EQ(selects.at(0).at(0).toInt(), 12);
    EXPECT_EQ(frame.Grid().Columns(), 3);
    Click(frame.viewport(), frame.ItemRect(1).center());
    EXPECT_EQ(frame.KokubanType(), 101);
    EXPECT_EQ(selects.count(), 2);

    // A narrower frame only lays the cells out again. The choice of 101 stays and is not reported
    // a second time.
    frame.resize(250, 500);
    EXPECT_EQ(frame.Grid().Columns(), 1);
    frame.SetKokubanColor(kcWhite);  // 101 stays
    EXPECT_EQ(frame.KokubanType(), 101);
    EXPECT_EQ(selects.count(), 2);
    frame.SetKokubanColor(kcYellow);
    ASSERT_EQ(selects.count(), 3);
    EXPECT_EQ(selects.last().at(0).toInt(), -1);
    // The signal carries the new colour even when the type is -1, so a receiver learns of the
    // colour change although nothing can be chosen.
    EXPECT_EQ(selects.last().at(1).value<TKokubanColor>(), kcYellow);
    EXPECT_TRUE(frame.GetSelectedKokubanImage().isNull());
    // Returning to white brings 101 back and chooses it again without a click, which is the fourth
    // report.
    frame.SetKokubanColor(kcWhite);
    EXPECT_EQ(frame.KokubanType(), 101);
    // White leaves one cell, so just under it there is nothing. Clicking there clears the choice
    // and makes the fifth report, after the initial choice, the click, yellow and white.
    Click(frame.viewport(), QPoint(10, frame.ItemRect(0).bottom() + 5));  // below the last item
    EXPECT_EQ(frame.KokubanType(), -1);
    EXPECT_EQ(selects.count(), 5);
}

// The hint follows the text area of the cell under the mouse.
TEST(RegistPages, ConfirmationGridHintFollowsTheMouse)
{
    TTestTmplStore store;
    store.Install(tatNormal, 1);
    // The boards differ only in their locate value, so the hint text shows which cell it was made
    // for. The vector holds unique_ptrs and can't be copied, so it stays the owner; declared
    // before the frame, it outlives it.
    std::vector<std::unique_ptr<TKokubanData>> list;
    for (const char* locate : {"No.1", "No.2", "No.3"}) {
        auto item = std::make_unique<TKokubanDataItem>(tatNormal);
        item->SetKokubanType(1);
        item->SetValue(QStringLiteral("locate"), QString::fromUtf8(locate));
        list.push_back(std::make_unique<TKokubanData>(std::move(item)));
    }
    TConfirmRegistKokubanFrame frame;
    frame.resize(900, 600);
    frame.show();
    frame.SetKokubanDatas(list);
    EXPECT_EQ(frame.Grid().Columns(), 2);
    QSignalSpy hints(&frame, &TConfirmRegistKokubanFrame::HintChanged);
    const QRect cell = frame.ItemRect(1);
    // RowExtra is taken off the row height before the text area is worked out. The test needs the
    // same rectangle as the frame, because HintRect() is compared with it exactly.
    const QRect area = TConfirmKokubanList::TextArea(cell, frame.Grid().RowHeight() - TConfirmRegistKokubanFrame::RowExtra);
    QTest::mouseMove(frame.viewport(), area.center());
    ASSERT_EQ(hints.count(), 1);
    EXPECT_EQ(frame.HintRect(), area);
    // Cell 1 is the second board, hence No.2. Only this line is looked for, so other lines of the
    // hint may change freely.
    EXPECT_TRUE(frame.HintText().contains(QStringLiteral("測点 : No.2\r\n")));
    QTest::mouseMove(frame.viewport(), area.center() + QPoint(5, 5));  // same cell: no change
    EXPECT_EQ(hints.count(), 1);
    QTest::mouseMove(frame.viewport(), cell.topLeft() + QPoint(20, 20));  // over the thumbnail
    // Leaving the text area is one change of its own: the hint is withdrawn by a signal with empty
    // text and a null rectangle, although the mouse is still in the same cell.
    EXPECT_EQ(hints.count(), 2);
    EXPECT_TRUE(frame.HintText().isEmpty());
    EXPECT_TRUE(frame.HintRect().isNull());

    TKokubanHint hint;
    hint.SetText(frame.Items().ItemText(*frame.Items().Item(0)));
    // The hint is as large as its text wrapped at 600 pixels, plus 36 in each direction: a text of
    // 100 by 40 gives 136 by 76. The height of 10000 only leaves room for the wrapped lines.
    const QSize text = hint.fontMetrics().boundingRect(QRect(0, 0, 600, 10000), Qt::TextWordWrap,
                                                       MessageLabelText(hint.Text())).size();
    EXPECT_EQ(hint.size(), text + QSize(36, 36));

    // An emptied list leaves no cell behind.
    frame.SetKokubanDatas({});
    // The same point lay in cell 1 before, so this shows that cells are looked up in the current
    // list and not in an earlier layout.
    EXPECT_EQ(frame.IndexAtViewport(area.center()), -1);
    QTest::mouseMove(frame.viewport(), area.center() + QPoint(1, 1));
    EXPECT_TRUE(frame.HintText().isEmpty());
    // Nothing is checked in the picture; grab() makes the grid paint itself once without items.
    frame.grab();
}

// In the as-built use a click on a book's tile chooses or unchooses the book and
// reports how many are chosen; a click beside the tiles reports nothing.
TEST(RegistPages, ConfirmationGridTogglesFileBooks)
{
    TTestTmplStore store;
    store.Install(tatDekigata, 2);
    const QString json = store.FRoot.FilePath(QStringLiteral("DekigataData.json"));
    ASSERT_TRUE(WriteTestFile(json, R"({"constructionId": 1, "constructionName": "道路改良工事", "dekigata": [
        {"documentId": 1, "stationPoints": [{"stationId": 1, "stationName": "No.1"}]},
        {"documentId": 2, "stationPoints": [{"stationId": 1, "stationName": "No.2"}]}]})"));
    // The second number of each book matches a documentId in the JSON above, so the two books find
    // different stations in the same file.
    TDekigataFileBook first(1, 1, QStringLiteral("掘削工"), QString()), second(1, 2, QStringLiteral("路盤工"), QString());
    // Both books get their type and data before the grid receives them.
    for (TDekigataFileBook* book : {&first, &second}) {
        book->SetKokubanType(2);
        book->LoadDekigataJson(json);
    }
    TConfirmRegistKokubanFrame frame;
    frame.resize(900, 600);
    frame.show();
    frame.SetDekigataFileBooks({&first, &second});
    QSignalSpy changed(&frame, &TConfirmRegistKokubanFrame::SelectChanged);
    // The number chosen runs 1, 2, 1: second is chosen, first is added, then second is dropped.
    // The last click hits no tile and adds no report, so only first remains chosen.
    Click(frame.viewport(), frame.ItemRect(1).center());
    Click(frame.viewport(), frame.ItemRect(0).center());
    Click(frame.viewport(), frame.ItemRect(1).center());
    Click(frame.viewport(), QPoint(10, 590));  // no tile
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 1);
    EXPECT_TRUE(first.Selected());
    EXPECT_FALSE(second.Selected());
}

}  // namespace
