#include "app/FirstMenuForm.h"

#include "shell/BootUtils.h"
#include "platform/NestedEventLoop.h"
#include "shell/CopyData.h"
#include "support/TestEnv.h"

#include <QLabel>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The widget path runs offscreen: a window with Japanese text shows and renders.
TEST(FirstMenuFormTest, ShowsProgramTitleOffscreen)
{
    TFirstMenuForm form;
    auto* label = new QLabel(QStringLiteral("工事黒板"), &form);
    form.setCentralWidget(label);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TovelinConnect2020 for 工事黒板"));
    const QImage shot = form.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 0);
}

namespace {

class TClearedCommand {
public:
    TClearedCommand() { TBootUtils::ClearCommand(); }
    ~TClearedCommand() { TBootUtils::ClearCommand(); }
};


// Runs the queued deliveries of hand-overs.
void Deliver()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

// The receiving side of a hand-over: it always answers 1 at once, then restores the
// window, takes the command, and leaves it to the menu's next idle unless an open
// wizard takes it.
TEST(FirstMenuFormTest, HandOverReceived)
{
    TClearedCommand cleared;
    TFirstMenuForm form;
    form.showMinimized();
    EXPECT_EQ(form.HandOverReceived(QByteArray()), 1);
    Deliver();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_FALSE(form.CheckCommandOnIdle());
    EXPECT_FALSE(IsCommandPending());

    int told = 0;
    QWidget wizard;
    form.SetOpenWizard(&wizard, [&] { ++told; });
    // Not accepted (no construction): the menu checks on idle, the wizard hears nothing.
    EXPECT_EQ(form.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=createBlackboard\""))), 1);
    Deliver();
    EXPECT_TRUE(form.CheckCommandOnIdle());
    EXPECT_EQ(told, 0);

    TFirstMenuForm other;
    other.SetOpenWizard(&wizard, [&] { ++told; });
    EXPECT_EQ(other.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=dekigata\",\"documentId=3\""))), 1);
    Deliver();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(other.CheckCommandOnIdle());
    EXPECT_EQ(GetCommandMode(), QStringLiteral("dekigata"));

    // No wizard open: a pending command waits for the menu's idle.
    TFirstMenuForm third;
    EXPECT_EQ(third.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("constructionId=5"))), 1);
    Deliver();
    EXPECT_TRUE(third.CheckCommandOnIdle());
    EXPECT_EQ(GetCommandConstructionId(), 5);

    // A notice changes nothing but the log.
    TFirstMenuForm fourth;
    EXPECT_EQ(fourth.HandOverReceived(EncodeHandOverNotice(QStringLiteral("refused"))), 1);
    Deliver();
    EXPECT_FALSE(fourth.CheckCommandOnIdle());
}

// A hand-over that arrives while a nested event loop turns (an album product command
// polling its child, a sleep, a dialog) reaches the wizard only after that loop has
// ended: a command that closes the wizard never closes it under its own stack.
TEST(FirstMenuFormTest, AHandOverIsDeliveredOnlyOutsideNestedEventLoops)
{
    TClearedCommand cleared;
    TFirstMenuForm form;
    int told = 0;
    QWidget wizard;
    form.SetOpenWizard(&wizard, [&] { ++told; });
    const QByteArray block = EncodeCopyDataBlock(QStringLiteral("\"mode=dekigata\""));

    // A marked wait turning the loop by hand.
    {
        TNestedEventLoopScope wait;
        EXPECT_EQ(form.HandOverReceived(block), 1);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        EXPECT_EQ(told, 0);
    }
    ASSERT_TRUE(SpinUntil([&] { return told == 1; }));

    // An event loop inside the main one (a sleep or a dialog).
    QEventLoop mainLoop;
    int toldInside = -1;
    QTimer::singleShot(0, &mainLoop, [&] {
        EXPECT_EQ(form.HandOverReceived(block), 1);
        QEventLoop nested;
        QTimer::singleShot(100, &nested, &QEventLoop::quit);
        nested.exec();
        toldInside = told;
        QTimer::singleShot(200, &mainLoop, &QEventLoop::quit);
    });
    mainLoop.exec();
    EXPECT_EQ(toldInside, 1);
    EXPECT_EQ(told, 2);
}
