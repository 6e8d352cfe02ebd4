/*
 * Tests the confirm overlay, the lock that holds its owner's size, the darkened backdrop and the
 * help page addresses. ShowConfirmDialog puts one shared dialog over the owner and locks the
 * owner's size; a button click hides the dialog, frees the lock and clears the shared pointer
 * before the callback gets the answer. An installed asker can answer in place of the user. Dialog
 * and asker outlive a single call, so the fixture has to reset both after each of its tests.
 */
#include "shell/HelpLinks.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/ImageButton.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class ConfirmDialog : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the owner still exists while its dialog
    // is closed. The asker is removed because its lambda may refer to locals of a finished test.
    // The last call carries out pending deletions now instead of leaving them to a later test.
    void TearDown() override
    {
        CloseConfirmDialog();
        SetConfirmAsker({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<QWidget> FOwner = MakeOverlayOwner();
};

}  // namespace

TEST(ConfirmDialogText, LinesCountAsAStringListCountsThem)
{
    // CR LF is one break, and a lone CR or LF is one too. A break at the very end opens no further
    // line, so "a\r\nb\r\n" counts 2, while an empty line in the middle does count.
    const struct {
        const char* text;
        int lines;
    } cases[] = {
        {"", 0},        {"a", 1},           {"a\r\nb", 2},         {"a\r\nb\r\n", 2},
        {"a\nb\rc", 3}, {"a\r\n\r\nb", 3}, {"1\r\n2\r\n3\r\n4\r\n5", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountTextLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST_F(ConfirmDialog, FourLinesInTheLabelFiveInTheScrollingMemo)
{
    // The break after the fourth line adds no fifth, so this text is still within the label's
    // limit.
    ShowConfirmDialog(FOwner.get(), QStringLiteral("一\r\n二\r\n三\r\n四\r\n"), false, 0, {});
    TConfilmDialogForm* dialog = SharedConfirmDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->LBInfo->isVisible());
    EXPECT_FALSE(dialog->MemoInfo->isVisible());
    EXPECT_EQ(dialog->LBInfo->text(), QStringLiteral("一\n二\n三\n四\n"));

    dialog->SetTitle(QStringLiteral("一\r\n二\r\n三\r\n四\r\n五"));
    EXPECT_FALSE(dialog->LBInfo->isVisible());
    EXPECT_TRUE(dialog->MemoInfo->isVisible());
    EXPECT_EQ(dialog->MemoInfo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Title gives back the text as it was set, with its CR LF breaks, although the label was shown
    // to hold plain LF.
    EXPECT_EQ(dialog->Title(), QStringLiteral("一\r\n二\r\n三\r\n四\r\n五"));
}

TEST_F(ConfirmDialog, CoversTheOwnerAndLaysOutItsButtons)
{
    ShowConfirmDialog(FOwner.get(), QStringLiteral("削除しますか？"), false, 12, {});
    TConfilmDialogForm* dialog = SharedConfirmDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->geometry(), FOwner->rect());
    EXPECT_TRUE(TOwnerResizeLock::IsLocked(FOwner.get()));
    EXPECT_EQ(dialog->BackBmp().size(), FOwner->size());
    // The buttons mirror each other around x = 512, the middle of the 1024 wide owner: the left
    // one runs from 356 to 500 and the right one starts at 524, which leaves 12 on either side.
    EXPECT_EQ(dialog->PBClose->geometry(), QRect(512 - 144 - 12, 350 + 48, 144, 44));
    EXPECT_EQ(dialog->PBConnect->geometry(), QRect(512 + 12, 350 + 48, 144, 44));
    EXPECT_EQ(dialog->LBInfo->geometry(), QRect(256 + 12, 244 + 8, 486, 140));
    EXPECT_EQ(dialog->LBInfo->font().pixelSize(), 16);
}

TEST_F(ConfirmDialog, OneButtonIsCentredAndAnswersTrue)
{
    std::vector<bool> answers;
    ShowConfirmDialog(FOwner.get(), QStringLiteral("完了しました。"), true, 0,
                      [&](TConfilmDialogForm*, bool ret) { answers.push_back(ret); });
    TConfilmDialogForm* dialog = SharedConfirmDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->PBClose->isVisible());
    // Without the second button the remaining one moves to the middle: (1024 - 144) / 2 = 440.
    EXPECT_EQ(dialog->PBConnect->geometry(), QRect((1024 - 144) / 2, 398, 144, 44));
    // QTest delivers the click synchronously, so the answer, the cleared pointer and the freed
    // lock can be checked right after it.
    QTest::mouseClick(dialog->PBConnect, Qt::LeftButton);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(SharedConfirmDialog(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(FOwner.get()));
}

TEST_F(ConfirmDialog, SecondRequestWhileShownIsDroppedAndLogged)
{
    TTestDataRoot root;
    int firstCalls = 0;
    int secondCalls = 0;
    ShowConfirmDialog(FOwner.get(), QStringLiteral("一つ目"), false, 0, [&](TConfilmDialogForm*, bool) { ++firstCalls; });
    TConfilmDialogForm* first = SharedConfirmDialog();
    ShowConfirmDialog(FOwner.get(), QStringLiteral("二つ目"), false, 0, [&](TConfilmDialogForm*, bool) { ++secondCalls; });
    // The request that came second neither replaces the dialog nor queues up behind it, and its
    // callback is dropped: closing the first dialog leaves secondCalls at 0.
    EXPECT_EQ(SharedConfirmDialog(), first);
    EXPECT_EQ(FOwner->findChildren<TConfilmDialogForm*>().size(), 1);
    QTest::mouseClick(first->PBClose, Qt::LeftButton);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(ConfirmDialog, ClosesInOrderSoACallbackMayShowTheNext)
{
    QStringList steps;
    TConfilmDialogForm* next = nullptr;
    // By the time the callback runs the dialog is hidden and no longer the shared one. If the
    // pointer were cleared later, the ShowConfirmDialog call in here would be dropped as a second
    // request.
    ShowConfirmDialog(FOwner.get(), QStringLiteral("続けますか？"), false, 0, [&](TConfilmDialogForm* sender, bool ret) {
        steps << QStringLiteral("callback %1").arg(ret);
        EXPECT_FALSE(sender->isVisible());
        EXPECT_EQ(SharedConfirmDialog(), nullptr);
        ShowConfirmDialog(FOwner.get(), QStringLiteral("本当に？"), true, 0, {});
        next = SharedConfirmDialog();
    });
    TConfilmDialogForm* dialog = SharedConfirmDialog();
    // The wrapper has to call the procedure it replaces, or the close work installed by
    // ShowConfirmDialog would be skipped.
    const auto closeProc = dialog->CloseProc;
    dialog->CloseProc = [&] {
        steps << QStringLiteral("close %1").arg(TOwnerResizeLock::IsLocked(FOwner.get()));
        closeProc();
    };
    QTest::mouseClick(dialog->PBClose, Qt::LeftButton);
    // "close 0" says that the owner was already unlocked when CloseProc ran, and "callback 0" that
    // PBClose answers false.
    EXPECT_EQ(steps, QStringList({QStringLiteral("close 0"), QStringLiteral("callback 0")}));
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, dialog);
    EXPECT_EQ(next->Title(), QStringLiteral("本当に？"));
    EXPECT_TRUE(next->isVisible());
}

TEST_F(ConfirmDialog, CloseProc2RunsOnlyWithoutCloseProc)
{
    // Built directly, so no CloseProc is installed and CloseProc2 gets its turn.
    auto* dialog = new TConfilmDialogForm(FOwner.get());
    dialog->SetOwnerForm(FOwner.get(), true);
    int proc2 = 0;
    dialog->CloseProc2 = [&](TConfilmDialogForm* sender) {
        EXPECT_EQ(sender, dialog);
        ++proc2;
    };
    dialog->CloseWith(true);
    // A repeated close has no effect, which keeps the count at 1.
    dialog->CloseWith(true);
    EXPECT_EQ(proc2, 1);
    delete dialog;
}

TEST_F(ConfirmDialog, ClosingFromOutsideSkipsTheCallbackAndFreesTheOwner)
{
    bool called = false;
    ShowConfirmDialog(FOwner.get(), QStringLiteral("保存しますか？"), false, 0, [&](TConfilmDialogForm*, bool) { called = true; });
    // QPointer turns null when the object is destroyed, so it can show that the deferred deletion
    // really took place.
    QPointer<TConfilmDialogForm> dialog = SharedConfirmDialog();
    CloseConfirmDialog();
    EXPECT_EQ(SharedConfirmDialog(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(FOwner.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(called);
}

TEST_F(ConfirmDialog, OwnerGoneTakesTheDialogAlong)
{
    ShowConfirmDialog(FOwner.get(), QStringLiteral("閉じます"), true, 0, {});
    // The dialog is a child of the owner and dies with it. The shared pointer must become null as
    // well, since a stale one would block the next request below.
    FOwner.reset();
    EXPECT_EQ(SharedConfirmDialog(), nullptr);
    FOwner = MakeOverlayOwner();
    ShowConfirmDialog(FOwner.get(), QStringLiteral("次"), true, 0, {});
    EXPECT_NE(SharedConfirmDialog(), nullptr);
}

TEST_F(ConfirmDialog, AskerAnswersOnceTheLoopTurns)
{
    std::vector<TConfirmRequest> asked;
    // The asker decides at once, yet the callback waits for the event loop. Callers can therefore
    // rely on ShowConfirmDialog returning before their callback runs, just as with a real click.
    SetConfirmAsker([&](const TConfirmRequest& request) -> std::optional<bool> {
        asked.push_back(request);
        return false;
    });
    std::optional<bool> answer;
    ShowConfirmDialog(FOwner.get(), QStringLiteral("上書きしますか？"), false, 0,
                      [&](TConfilmDialogForm*, bool ret) { answer = ret; });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Owner, FOwner.get());
    EXPECT_EQ(asked[0].Text, QStringLiteral("上書きしますか？"));
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(SpinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

TEST(OwnerResizeLock, NestedLocksReleaseInAnyOrder)
{
    // The second lock is taken while the size is already fixed at 640 x 480. Whichever lock goes
    // last must bring back the limits from before the first one, 200 x 100 and Qt's default
    // maximum, and not the fixed size it found itself.
    auto owner = MakeOverlayOwner(640, 480);
    owner->setMinimumSize(200, 100);
    auto first = std::make_unique<TOwnerResizeLock>(owner.get());
    auto second = std::make_unique<TOwnerResizeLock>(owner.get());
    EXPECT_EQ(owner->minimumSize(), QSize(640, 480));
    EXPECT_EQ(owner->maximumSize(), QSize(640, 480));
    first.reset();
    EXPECT_TRUE(TOwnerResizeLock::IsLocked(owner.get()));
    EXPECT_EQ(owner->maximumSize(), QSize(640, 480));
    second.reset();
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(owner.get()));
    EXPECT_EQ(owner->minimumSize(), QSize(200, 100));
    EXPECT_EQ(owner->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST(OwnerResizeLock, OverlayDestroyedWithoutClosingFreesTheOwner)
{
    auto owner = MakeOverlayOwner(640, 480);
    auto* overlay = new TCustomBackForm(owner.get());
    overlay->SetOwnerForm(owner.get(), false);
    EXPECT_TRUE(TOwnerResizeLock::IsLocked(owner.get()));
    // No close procedure runs here, so destroying the overlay must be enough to release the lock.
    delete overlay;
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(owner.get()));
}

TEST(OverlayBackdrop, ShadowDarkensToThirtyPercent)
{
    auto owner = std::make_unique<QWidget>();
    owner->setStyleSheet(QStringLiteral("background: rgb(200, 255, 100);"));
    owner->setAttribute(Qt::WA_StyledBackground);
    owner->resize(64, 48);
    owner->show();
    TCustomBackForm overlay(owner.get());
    overlay.SetOwnerForm(owner.get(), true);
    // Each channel is multiplied by 0.3: 200 gives 60, 255 gives 76.5 and is rounded to 77, 100
    // gives 30. With false the owner's colours are taken over unchanged.
    EXPECT_EQ(overlay.BackBmp().pixel(10, 10), qRgb(60, 77, 30));
    overlay.SetOwnerForm(owner.get(), false);
    EXPECT_EQ(overlay.BackBmp().pixel(10, 10), qRgb(200, 255, 100));
}

TEST(HelpLinks, AddressesCarryTheLocalWallClock)
{
    // 2026-01-01 00:00:00 UTC is 09:00 in Tokyo and 19:00 of the day before in New York.
    const qint64 instant = 1767225600;
    // T is the instant shifted by the zone's offset, not a true UTC time stamp: for Tokyo
    // 1767225600 + 32400 = 1767258000. In these POSIX zone names the sign is reversed, so "JST-9"
    // lies nine hours ahead of UTC.
    const struct {
        const char* zone;
        qint64 t;
    } cases[] = {{"UTC0", instant}, {"JST-9", instant + 9 * 3600}, {"EST5", instant - 5 * 3600}};
    TTestDataRoot root;
    TFakeClock clock(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC));
    // Collects the addresses that the overlay opens, so they can be compared in order below.
    TRecordingOpener opener;
    for (const auto& c : cases) {
        TScopedTimeZone zone(c.zone);
        EXPECT_EQ(LocalWallClockSeconds(clock.Now()), c.t) << c.zone;
        EXPECT_EQ(FaqPageUrl(), QStringLiteral("https://api.merdane.jp/redirect/connect/koujikokuban/?type=faq&T=%1").arg(c.t));
    }
    TScopedTimeZone zone("JST-9");
    auto owner = MakeOverlayOwner(200, 100);
    TCustomBackForm overlay(owner.get());
    // The contact address carries no T, unlike the two that follow.
    overlay.OpenContactPage();
    overlay.OpenUsbFaqPage();
    overlay.OpenPdfViewerPage();
    const QString t = QString::number(instant + 9 * 3600);
    EXPECT_EQ(opener.Opened,
              QStringList({QStringLiteral("https://www.merdane.jp/all_contact/"),
                           QStringLiteral("https://api.merdane.jp/redirect/connect/koujikokuban/?type=faq_usbconnection&T=") + t,
                           QStringLiteral("https://api.merdane.jp/redirect/connect/koujikokuban/?type=adobe_acrobat_reader&T=") + t}));
}
