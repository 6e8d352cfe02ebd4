/*
 * Drives the installation list through mouse events on its viewport and through direct calls, then
 * checks the model, the signals and what ends up in the store. Each test gets a fresh frame over
 * an owner widget, with its own data root and a clock that moves only when told. Tile and grip
 * positions come from the model in content coordinates and are shifted by the scroll offset before
 * a click. The memo and information forms exist once at a time and are reached through Current(),
 * so they must be closed between tests. Edits are written back when the frame is destroyed.
 */
#include "blackboard/ui/SelectSerialIdFrame.h"

#include "blackboard/InstallationStores.h"
#include "blackboard/ui/SerialIdCommentForm.h"
#include "blackboard/ui/SerialIdInfoForm.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ImageButton.h"
#include "SerialIdListHelpers.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using S = TInstallationStores;
using Model = TSelectSerialIdModel;

// Gives SN-1 up to SN-count. The names count from 1 and the rows from 0, so SN-3 starts out in row
// 2.
TPairingInfoArray Infos(int count)
{
    QStringList ids;
    for (int i = 1; i <= count; ++i)
        ids.append(QStringLiteral("SN-%1").arg(i));
    // The leading :: is needed: inside this namespace the plain name finds the function being
    // defined, which takes an int and not a list.
    return ::Infos(ids);
}

// The mouse as the viewport gets it (buttons held as given).
void Mouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // A move changes no button, so its button is NoButton and the held ones travel in buttons. For
    // a release the callers pass NoButton as held, since the button is already up by then.
    QMouseEvent event(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so a test can check the frame on the next line without running
    // the event loop.
    QCoreApplication::sendEvent(viewport, &event);
}

// Builds the frame for each test and clears the state that would outlive it: open forms, the
// confirm asker and pending deletions.
class SelectSerialIdFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFrame = new TSelectSerialIdFrame(FOwner.get());
        FFrame->SetTargetAppType(tatNormal);
        FFrame->setGeometry(0, 0, 480, 300);  // one column, two rows and a half
        FFrame->show();
    }
    void TearDown() override
    {
        // Deleted by hand although it has a parent, so that its saving happens while the data root
        // and the clock still exist. A test that has deleted it must set the pointer to null,
        // which makes this line do nothing.
        delete FFrame;
        // A form left open would make the next test's Show call keep the old form instead of
        // opening a new one.
        TSerialIdCommentForm::CloseCommentForm();
        TSerialIdInfoForm::CloseSerialIdInfoForm();
        CloseConfirmDialog();
        // Removes an asker installed by a test, whose lambda must not answer for later ones.
        SetConfirmAsker({});
        // Objects handed to deleteLater normally wait for an event loop; this destroys them now,
        // while the owner still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The viewport point inside the tile of a cell (content row and column).
    QPoint TilePoint(int row, int column, QPoint offset = {100, 30})
    {
        // The model counts from the top of the content and the viewport from its visible top, so
        // the scroll offset is taken off. Unscrolled, both are the same.
        return FFrame->Model().TileRect(row, column).topLeft() + offset - QPoint(0, FFrame->TopOffset());
    }
    QPoint GripPoint(int row, int column)
    {
        return Model::GripRect(FFrame->Model().TileRect(row, column)).center() - QPoint(0, FFrame->TopOffset());
    }

    // Members are destroyed in reverse order, so the data root goes last and the owner widget
    // before the clock.
    TTestDataRoot FRoot;
    TFakeClock FClock;
    std::unique_ptr<QWidget> FOwner = MakeOverlayOwner();
    TSelectSerialIdFrame* FFrame = nullptr;
};

TEST_F(SelectSerialIdFrame, ClicksSelectAndRaiseTheEvents)
{
    const TPairingInfoArray infos = Infos(3);
    QSignalSpy selected(FFrame, &TSelectSerialIdFrame::SelectIdChanged);
    QSignalSpy callback(FFrame, &TSelectSerialIdFrame::Callback);
    FFrame->SetSingleSelect(true);
    // The second list names what is chosen from the start, and this first choice is reported like
    // a click.
    FFrame->SetPairingInfos(infos, {infos[0]});
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(Ids(selected.last()[0].value<TPairingInfoArray>()), QStringList({"SN-1"}));
    // The width for the tiles is the full 480 less the style's scroll bar. Asking the style keeps
    // the test independent of the platform's bar width.
    EXPECT_EQ(FFrame->ClientWidth(), 480 - FFrame->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FFrame));

    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, TilePoint(1, 0));
    EXPECT_EQ(Ids(selected.last()[0].value<TPairingInfoArray>()), QStringList({"SN-2"}));
    // The second argument is a set of flags. With one installation chosen, both the memo and the
    // delete action are offered.
    EXPECT_EQ(callback.last()[1].toInt(), siaComment | siaDelete);

    // The third row is shown in part: a press there selects and never scrolls.
    ASSERT_GT(FFrame->verticalScrollBar()->maximum(), 0);
    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, QPoint(200, 280));
    EXPECT_EQ(FFrame->TopOffset(), 0);
    EXPECT_EQ(Ids(selected.last()[0].value<TPairingInfoArray>()), QStringList({"SN-3"}));

    // Outside management mode the grip is hidden: a press there only selects.
    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, GripPoint(0, 0));
    EXPECT_FALSE(FFrame->Dragging());
    EXPECT_EQ(Ids(selected.last()[0].value<TPairingInfoArray>()), QStringList({"SN-1"}));

    // Management mode raises the events too.
    const qsizetype before = selected.size();
    FFrame->SetManageMode(true);
    EXPECT_EQ(selected.size(), before + 1);
}

TEST_F(SelectSerialIdFrame, TheGroupButtonOpensAndClosesTheGroup)
{
    // The group name has to be in the store before the list is filled, because the model sorts
    // installations into groups at that moment.
    S::WriteSerialIdGroupName(tatNormal, "SN-1", "工区");
    FFrame->SetSingleSelect(true);
    FFrame->SetPairingInfos(Infos(1), {});
    TGroupItem* group = FFrame->Model().Root().FindGroup("工区", false);
    // The only installation is in the group, so row 0 is the group's own row. The list is not
    // scrolled, so the content point serves as a viewport point.
    const QPoint button = FFrame->Model().GroupButtonRect(0, QSize(36, 36)).center();

    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, QPoint(400, 60));
    EXPECT_FALSE(group->Expanded());  // beside the button: single select leaves it
    EXPECT_FALSE(group->Selected());
    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(group->Expanded());
    // Opened, the group takes two rows: its own and one below for its single installation. That is
    // why SN-1 is clicked at row 1 next.
    EXPECT_EQ(FFrame->Model().RowTypes(), QList<Model::TRowType>({Model::rtGroupTop, Model::rtGroupBot}));
    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, TilePoint(1, 0));
    QTest::mouseClick(FFrame->viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(group->Expanded());
    EXPECT_TRUE(group->Selected());  // closed over a chosen installation
}

TEST_F(SelectSerialIdFrame, DragMovesTheInstallationThroughPressMovesAndRelease)
{
    // With all three rows in view, the grip of the last one can be pressed without scrolling
    // first.
    FFrame->setGeometry(0, 0, 480, 400);  // three rows in full
    const TPairingInfoArray infos = Infos(3);
    FFrame->SetPairingInfos(infos, {});
    FFrame->SetManageMode(true);
    // Attached after management mode is switched on, which raises the signal itself, so the count
    // of one below belongs to the drop alone.
    QSignalSpy selected(FFrame, &TSelectSerialIdFrame::SelectIdChanged);
    QWidget* view = FFrame->viewport();

    const QPoint grip = GripPoint(2, 0);
    Mouse(view, QEvent::MouseButtonPress, grip);
    // The distance is judged for each direction on its own: 3 across and 4 up is 5 pixels in a
    // straight line, yet neither exceeds 4. The next move is 5 up and starts the drag.
    Mouse(view, QEvent::MouseMove, grip + QPoint(-3, -4));
    EXPECT_FALSE(FFrame->Dragging());  // not past 4 pixels yet
    Mouse(view, QEvent::MouseMove, grip + QPoint(0, -5));
    EXPECT_TRUE(FFrame->Dragging());
    // The picture under the mouse has the size of the whole cell and not of the smaller tile in
    // it.
    EXPECT_EQ(FFrame->DragImage().size(), FFrame->Model().CellRect(2, 0).size());
    // Over the upper half of the first tile: before it, a line along its top.
    Mouse(view, QEvent::MouseMove, TilePoint(0, 0, {100, 20}));
    EXPECT_TRUE(FFrame->DropTarget().Accepted);
    EXPECT_EQ(FFrame->DropTarget().Mark, Model::ilkLine);
    EXPECT_EQ(FFrame->DropTarget().Line.y1(), 0);
    EXPECT_EQ(FFrame->viewport()->cursor().shape(), Qt::ClosedHandCursor);
    Mouse(view, QEvent::MouseButtonRelease, TilePoint(0, 0, {100, 20}), Qt::NoButton);

    EXPECT_FALSE(FFrame->Dragging());
    // Dropped before the first tile, SN-3 moves to the front and the other two keep their order.
    EXPECT_EQ(Names(FFrame->Model().SourceItems()), QStringList({"SN-3", "SN-1", "SN-2"}));
    EXPECT_EQ(selected.size(), 1);  // the drop rebuilds and reports
    EXPECT_TRUE(FFrame->Model().SelectedItems().isEmpty());  // a drag selects nothing
}

TEST_F(SelectSerialIdFrame, AutoScrollNearTheBottomAtMostEveryHundredMilliseconds)
{
    // Eight rows are far more than the frame shows, so the bar has room for the two steps taken
    // below.
    FFrame->SetPairingInfos(Infos(8), {});
    FFrame->SetManageMode(true);
    QWidget* view = FFrame->viewport();
    QScrollBar* bar = FFrame->verticalScrollBar();

    const QPoint grip = GripPoint(0, 0);
    Mouse(view, QEvent::MouseButtonPress, grip);
    // Ten pixels are past the drag threshold; scrolling at the edges is tried only once the drag
    // runs.
    Mouse(view, QEvent::MouseMove, grip + QPoint(0, 10));
    ASSERT_TRUE(FFrame->Dragging());
    const QPoint bottom(200, view->height() - 5);
    // The first move near the edge scrolls one step at once, without waiting out an interval.
    Mouse(view, QEvent::MouseMove, bottom);
    EXPECT_EQ(bar->value(), bar->singleStep());
    EXPECT_FALSE(FFrame->DropTarget().Accepted);  // no drop while scrolling
    // The clock stands at 60 ms after the last step, so the next move is ignored. With 40 more it
    // is exactly 100, which is already enough for the second step.
    FClock.Advance(60);
    Mouse(view, QEvent::MouseMove, bottom + QPoint(1, 0));
    EXPECT_EQ(bar->value(), bar->singleStep());
    FClock.Advance(40);
    Mouse(view, QEvent::MouseMove, bottom);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    // Up again near the top; away from the edges the drop is offered again.
    FClock.Advance(100);
    Mouse(view, QEvent::MouseMove, QPoint(200, 5));
    EXPECT_EQ(bar->value(), bar->singleStep());
    // The middle of the view never scrolls, so a drop is offered again without advancing the
    // clock.
    Mouse(view, QEvent::MouseMove, QPoint(200, 150));
    EXPECT_TRUE(FFrame->DropTarget().Accepted);
    Mouse(view, QEvent::MouseButtonRelease, QPoint(200, 150), Qt::NoButton);
    EXPECT_FALSE(FFrame->Dragging());
}

TEST_F(SelectSerialIdFrame, EditRenameDeleteAndSaveOnDestruction)
{
    // SN-3 goes into a group, which leaves SN-1 and SN-2 as single items at the top level; Item(0)
    // is therefore SN-1.
    S::WriteSerialIdGroupName(tatNormal, "SN-3", "工区");
    const TPairingInfoArray infos = Infos(3);
    FFrame->SetPairingInfos(infos, {});
    FFrame->SetManageMode(true);
    // This refers to a part of the frame and must not be used after the delete near the end.
    Model& m = FFrame->Model();

    // The memo of the one selected installation; Cancel keeps it.
    m.Click(m.Root().Item(0), false);
    FFrame->EditSerialId();
    TSerialIdCommentForm* form = TSerialIdCommentForm::Current();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LBTitle->text(), "シリアルIDにメモを入力");
    form->EditComment->setText("捨てるメモ");
    // Cancel closes the form and drops its text, so the call below opens a fresh form for the same
    // installation.
    form->Cancel();
    EXPECT_EQ(m.Root().Item(0)->Comment(), "");
    FFrame->EditSerialId();
    TSerialIdCommentForm::Current()->EditComment->setText("１階 詰所");
    QTest::mouseClick(TSerialIdCommentForm::Current()->PBOk, Qt::LeftButton);
    EXPECT_EQ(m.Root().Item(0)->Comment(), "１階 詰所");

    // A selected group is renamed.
    m.Root().SetSelected(false);
    TGroupItem* group = m.Root().FindGroup("工区", false);
    m.Click(group, false);
    FFrame->EditSerialId();
    EXPECT_EQ(TSerialIdCommentForm::Current()->LBTitle->text(), "グループ名を入力してください。");
    EXPECT_EQ(TSerialIdCommentForm::Current()->Comment(), "工区");
    TSerialIdCommentForm::Current()->EditComment->setText("第二工区");
    TSerialIdCommentForm::Current()->Accept();
    EXPECT_EQ(group->Name(), "第二工区");
    // A rename must reach the members as well, since each installation carries the name of its
    // group.
    EXPECT_EQ(group->Item(0)->GroupName(), "第二工区");

    // Deleting asks, and Yes hands each installation to the wizard.
    SetConfirmAsker([](const TConfirmRequest& request) -> std::optional<bool> {
        EXPECT_EQ(request.Text, "このグループ内のシリアルIDを一覧から\r\nすべて削除します。よろしいですか？");
        return true;
    });
    QStringList handed;
    FFrame->OnDeleteSerialId = [&](const TPairingInfoPtr& info) { handed.append(info->SerialId()); };
    FFrame->DeleteSerialId();
    // The handler may be called only after the event loop has run, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE(SpinUntil([&] { return !handed.isEmpty(); }));
    EXPECT_EQ(handed, QStringList({"SN-3"}));
    // The group lost its only installation and goes with it. Called with false, FindGroup gives
    // nullptr for a missing name.
    EXPECT_EQ(m.Root().FindGroup("第二工区", false), nullptr);

    // Destroying the frame is what writes to the store, so the reads below must come after it. The
    // pointer is cleared to keep TearDown from deleting it twice.
    delete FFrame;
    FFrame = nullptr;
    EXPECT_EQ(S::ReadSerialIdComment(tatNormal, "SN-1"), "１階 詰所");
    // Positions count from 0, so SN-2 as the second item has index 1. The old group name has none
    // and reads as -1.
    EXPECT_EQ(S::ReadSerialIdIndex(tatNormal, "SN-2"), 1);
    EXPECT_EQ(S::ReadGroupIndex(tatNormal, "工区"), -1);
}

TEST_F(SelectSerialIdFrame, CommentFormTakesEighteenCodePointsAndOpensOnce)
{
    QString got;
    int calls = 0;
    TSerialIdCommentForm::ShowCommentForm(FOwner.get(), "", [&](const QString& text) {
        got = text;
        ++calls;
    });
    TSerialIdCommentForm* form = TSerialIdCommentForm::Current();
    ASSERT_NE(form, nullptr);
    // While a form is open a further request is ignored, even one for the other kind of text: the
    // object and the title stay as they were.
    TSerialIdCommentForm::ShowGroupNameForm(FOwner.get(), "x", {});
    EXPECT_EQ(TSerialIdCommentForm::Current(), form);
    EXPECT_EQ(form->LBTitle->text(), "シリアルIDにメモを入力");

    // Japanese arrives committed by the input method.
    auto commit = [&](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(form->EditComment, &event);
    };
    // These are 17 characters. The emoji inserted next is the 18th and is kept whole, while the
    // one after it is dropped, so text set by code is limited too.
    commit(QStringLiteral("一二三四五六七八九十一二三四五六七"));
    form->EditComment->insert(QStringLiteral("😀あ"));
    EXPECT_EQ(form->Comment(), QStringLiteral("一二三四五六七八九十一二三四五六七😀"));
    // At the limit, both ways of typing are refused: a commit from the input method and a plain
    // key.
    commit(QStringLiteral("い"));
    QTest::keyClicks(form->EditComment, "z");
    EXPECT_EQ(form->Comment().size(), 19);  // 18 code points, 19 UTF-16 units
    // A longer text handed in is cut on a character boundary.
    EXPECT_EQ(TCodePointLimit::Cut(QStringLiteral("😀😀😀"), 2), QStringLiteral("😀😀"));
    EXPECT_EQ(TCodePointLimit::Cut(QStringLiteral("ab"), 5), QStringLiteral("ab"));

    // Return confirms the form: the callback runs once with the limited text, the form is no
    // longer current and the owner is left free to resize.
    QTest::keyClick(form->EditComment, Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, QStringLiteral("一二三四五六七八九十一二三四五六七😀"));
    EXPECT_EQ(TSerialIdCommentForm::Current(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(FOwner.get()));
}

TEST_F(SelectSerialIdFrame, InfoFormAnswersOnceAndCloses)
{
    int calls = 0;
    // The first callback adds 1 and the second would add 10, so the total shows which ran. A 1
    // means that the second request was dropped together with its callback; 11 would mean both had
    // answered.
    TSerialIdInfoForm::ShowSerialIdInfoForm(FOwner.get(), [&] { ++calls; });
    TSerialIdInfoForm* form = TSerialIdInfoForm::Current();
    ASSERT_NE(form, nullptr);
    TSerialIdInfoForm::ShowSerialIdInfoForm(FOwner.get(), [&] { calls += 10; });
    EXPECT_EQ(TSerialIdInfoForm::Current(), form);
    EXPECT_TRUE(form->LBInfo->text().contains(QStringLiteral("アプリの識別番号『シリアルID』に変わりました。")));
    QTest::mouseClick(form->PBYes, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TSerialIdInfoForm::Current(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(FOwner.get()));
}

}  // namespace
