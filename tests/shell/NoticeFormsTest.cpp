/*
 * Exercises the notices that are laid over an owner window. Each test shows a form, fetches it
 * through its accessor for the current form, clicks its controls and checks the callback, the
 * opened address or the layout. The show functions return at once and the answer arrives through a
 * callback, so the clicks can follow in the same test. Closed forms are deleted later, which is
 * why the tests flush deferred deletes while the owner still exists.
 */
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/DisConnectForm.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/NoPdfViewerForm.h"
#include "shell/ui/SuppotInfoForm2.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Without a running event loop deleteLater() stays pending; this carries it out for all objects at
// once.
void DeleteReleased() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST(DisConnectForm, RetryClosesThenCallsBackOnce)
{
    auto owner = MakeOverlayOwner();
    std::vector<TConfirmDisConnectResult> results;
    ShowDisConnect(owner.get(), [&](TDisConnectForm*, TConfirmDisConnectResult r) {
        // By the time the callback runs, the form is no longer current and the owner is unlocked,
        // so a callback can rely on the notice being gone.
        EXPECT_EQ(CurrentDisConnect(), nullptr);
        EXPECT_FALSE(TOwnerResizeLock::IsLocked(owner.get()));
        results.push_back(r);
    });
    TDisConnectForm* form = CurrentDisConnect();
    ASSERT_NE(form, nullptr);
    // A second call while the form is open changes nothing: the same form stays current, and the
    // click below still reaches the first callback.
    ShowDisConnect(owner.get(), {});
    EXPECT_EQ(CurrentDisConnect(), form);
    EXPECT_EQ(form->LBMessage->text(), QStringLiteral("端末が接続されていません。\n再度接続して、お試しください。"));
    // A button 144 wide centred in 1024 starts at (1024 - 144) / 2 = 440; its top is 244 + 160 =
    // 404.
    EXPECT_EQ(form->PBConnect->geometry(), QRect((1024 - 144) / 2, 244 + 160, 144, 44));
    QTest::mouseClick(form->PBConnect, Qt::LeftButton);
    EXPECT_EQ(results, std::vector<TConfirmDisConnectResult>{cdcRetry});
    DeleteReleased();

    ShowDisConnect(owner.get(), [&](TDisConnectForm*, TConfirmDisConnectResult r) { results.push_back(r); });
    // Closing from code releases the owner but does not call the callback, so the count stays at
    // the one answer from the click.
    CloseDisConnect();
    DeleteReleased();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(owner.get()));
}

TEST(SuppotInfoForm2, LinksAndCloseHandler)
{
    TTestDataRoot root;
    // Collects the addresses that the clicks below ask to open, in click order.
    TRecordingOpener opener;
    auto owner = MakeOverlayOwner();
    int closed = 0;
    TSuppotInfoForm2::ShowSupportInfo(owner.get(), [&](QObject*) { ++closed; });
    TSuppotInfoForm2* form = TSuppotInfoForm2::Current();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LBTitle->text(), QStringLiteral("お問い合わせ"));
    EXPECT_EQ(form->LBUrl->Text(), QStringLiteral("https://www.merdane.jp/all_contact/"));
    QTest::mouseClick(form->LBUrl, Qt::LeftButton);
    QTest::mouseClick(form->LBLink, Qt::LeftButton);
    ASSERT_EQ(opener.Opened.size(), 2);
    EXPECT_EQ(opener.Opened[0], QStringLiteral("https://www.merdane.jp/all_contact/"));
    // Only the start is compared; the value after T= is left open.
    EXPECT_TRUE(opener.Opened[1].startsWith(QStringLiteral("https://api.merdane.jp/redirect/connect/koujikokuban/?type=faq&T=")));
    QTest::mouseClick(form->BtnClose, Qt::LeftButton);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(TSuppotInfoForm2::Current(), nullptr);
    DeleteReleased();
}

TEST(ConfirmKokubanForm2, FitsThePictureAndAnswers)
{
    auto owner = MakeOverlayOwner();
    QImage board(1000, 500, QImage::Format_RGB32);
    board.fill(QColor(29, 90, 58));
    std::vector<bool> answers;
    ShowConfirmKokuban(owner.get(), board, [&](TConfirmKokubanForm2*, bool ret) { answers.push_back(ret); });
    TConfirmKokubanForm2* form = CurrentConfirmKokuban();
    ASSERT_NE(form, nullptr);
    // The 1000 x 500 board is halved to 500 x 250, keeping its 2:1 shape.
    EXPECT_EQ(form->KokubanImage().size(), QSize(500, 250));
    QImage other(10, 10, QImage::Format_RGB32);
    // The board already on show is kept: a 10 x 10 picture passed meanwhile does not replace it.
    ShowConfirmKokuban(owner.get(), other, {});
    EXPECT_EQ(form->KokubanImage().size(), QSize(500, 250));
    // The buttons sit 16 pixels either side of the middle of the 1024 wide owner: Yes starts at
    // 528, and No runs from 352 to 496.
    EXPECT_EQ(form->PBYes->pos(), QPoint(512 + 16, 350 + 210));
    EXPECT_EQ(form->PBNo->pos(), QPoint(512 - 144 - 16, 350 + 210));
    QTest::mouseClick(form->PBNo, Qt::LeftButton);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(CurrentConfirmKokuban(), nullptr);
    DeleteReleased();
}

TEST(NoPdfViewerForm, TextsLinkAndClose)
{
    TTestDataRoot root;
    TRecordingOpener opener;
    auto owner = MakeOverlayOwner();
    TNoPdfViewerForm::ShowNoPdfInfo(owner.get());
    TNoPdfViewerForm* form = TNoPdfViewerForm::Current();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LB3->text(), QStringLiteral("Adobe Reader（無料）などのPDFソフトが必要です。"));
    // The 560 x 310 panel is centred in 1024 x 700, which puts its corner at (232, 195).
    EXPECT_EQ(form->PBBack->geometry(), QRect((1024 - 560) / 2, (700 - 310) / 2, 560, 310));
    QTest::mouseClick(form->LBLink, Qt::LeftButton);
    ASSERT_EQ(opener.Opened.size(), 1);
    EXPECT_TRUE(opener.Opened[0].contains(QStringLiteral("type=adobe_acrobat_reader&T=")));
    QTest::mouseClick(form->PBClose, Qt::LeftButton);
    EXPECT_EQ(TNoPdfViewerForm::Current(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(owner.get()));
    DeleteReleased();
}
