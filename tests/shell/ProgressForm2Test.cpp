/*
 * Checks the progress panel's geometry, its title, and the dummy ticker that advances the value
 * when no real progress is known. The layout is a plain function of the client size, the title's
 * line count and height, and the percentage. The ticker tests call Tick() by hand instead of
 * waiting for a timer. A ticker that is replaced or hidden away is cancelled at once but deleted
 * later.
 */
#include "shell/ui/ProgressForm2.h"
#include "support/OverlayTestEnv.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

TEST(ProgressLayout, PanelPartsFollowTheClientSize)
{
    // 1024 x 700: the 512 x 212 panel starts at (256, 244).
    const TProgressLayout one = ProgressLayout(QSize(1024, 700), 1, 30, 50);
    EXPECT_EQ(one.Title, QRect(268, 258, 486, 80));
    EXPECT_EQ(one.Percent, QRect(0, 96, 1024, 604));
    // The full bar is 400 wide, so 50 percent gives 200; its left edge is 56 inside the panel, 256
    // + 56 = 312.
    EXPECT_EQ(one.Bar, QRect(312, 356, 200, 22));

    // Two lines of 50 pixels grow the title by 10 above and below; three of 20 shrink it.
    EXPECT_EQ(ProgressLayout(QSize(1024, 700), 2, 50, 0).Title, QRect(268, 248, 486, 100));
    EXPECT_EQ(ProgressLayout(QSize(1024, 700), 3, 20, 0).Title, QRect(268, 268, 486, 60));
    EXPECT_TRUE(ProgressLayout(QSize(1024, 700), 0, 30, 0).Title.isNull());

    EXPECT_EQ(ProgressLayout(QSize(1024, 700), 1, 30, 0).Bar.width(), 0);
    EXPECT_EQ(ProgressLayout(QSize(1024, 700), 1, 30, 100).Bar.width(), 400);
}

TEST(ProgressForm2, CoversTheOwnerWithItsTitle)
{
    auto owner = MakeOverlayOwner();
    // The owner is its parent and deletes it. The forms on the stack in the later tests are
    // declared after their owner, so they go first and are not deleted twice.
    auto* form = new TProgressForm2(owner.get());
    form->SetOwnerForm(owner.get());
    form->SetTitle(QStringLiteral("黒板を登録しています。\r\nしばらくお待ちください。"));
    EXPECT_EQ(form->geometry(), owner->rect());
    EXPECT_EQ(form->BackImage().size(), owner->size());
    EXPECT_EQ(form->TitleLines(), QStringList({QStringLiteral("黒板を登録しています。"), QStringLiteral("しばらくお待ちください。")}));
    form->SetProgress(0);
    // grab() paints the form into a picture, so the drawing code runs here; its look is not
    // compared.
    const QImage shot = form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST(ProgressForm2, DummyTicksReachOneHundredAndStay)
{
    auto owner = MakeOverlayOwner();
    TProgressForm2 form(owner.get());
    form.SetOwnerForm(owner.get());
    form.StartDummy(5);
    TDummyProgress* ticker = form.DummyTicker();
    ASSERT_NE(ticker, nullptr);
    for (int i = 1; i <= 20; ++i) {
        ticker->Tick();
        EXPECT_EQ(form.Value(), i * 5);
    }
    ticker->Tick();
    EXPECT_EQ(form.Value(), 100);

    // A job value takes over; a new ticker starts from it.
    form.SetProgress(30);
    form.StartDummy(7);
    EXPECT_NE(form.DummyTicker(), ticker);
    // The old pointer is still valid only because deletion is deferred; flushing deferred deletes
    // before this line would leave it dangling.
    ticker->Tick();  // the replaced ticker is cancelled: nothing changes
    EXPECT_EQ(form.Value(), 30);
    form.DummyTicker()->Tick();
    EXPECT_EQ(form.Value(), 37);
}

TEST(ProgressForm2, HidingStopsTheTicker)
{
    auto owner = MakeOverlayOwner();
    TProgressForm2 form(owner.get());
    form.SetOwnerForm(owner.get());
    form.StartDummy(10);
    // A QPointer turns null when its object is deleted, which tells a cancelled ticker from a
    // deleted one.
    QPointer<TDummyProgress> ticker = form.DummyTicker();
    form.hide();
    EXPECT_EQ(form.DummyTicker(), nullptr);
    ASSERT_FALSE(ticker.isNull());
    // Still alive but cancelled: the tick must not move the value from 0 to 10.
    ticker->Tick();
    EXPECT_EQ(form.Value(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ticker.isNull());
}
