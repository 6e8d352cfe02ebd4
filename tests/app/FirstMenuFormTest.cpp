#include "app/FirstMenuForm.h"

#include "shell/BootUtils.h"
#include "shell/CopyData.h"

#include <QLabel>
#include <QTest>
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

}  // namespace

// The receiving side of a hand-over: it always answers 1, restores the window, takes
// the command, and leaves it to the menu's next idle unless an open wizard takes it.
TEST(FirstMenuFormTest, HandOverReceived)
{
    TClearedCommand cleared;
    TFirstMenuForm form;
    form.showMinimized();
    EXPECT_EQ(form.HandOverReceived(QByteArray()), 1);
    EXPECT_FALSE(form.isMinimized());
    EXPECT_FALSE(form.CheckCommandOnIdle());
    EXPECT_FALSE(IsCommandPending());

    int told = 0;
    QWidget wizard;
    form.SetOpenWizard(&wizard, [&] { ++told; });
    // Not accepted (no construction): the menu checks on idle, the wizard hears nothing.
    EXPECT_EQ(form.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=createBlackboard\""))), 1);
    EXPECT_TRUE(form.CheckCommandOnIdle());
    EXPECT_EQ(told, 0);

    TFirstMenuForm other;
    other.SetOpenWizard(&wizard, [&] { ++told; });
    EXPECT_EQ(other.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("\"mode=dekigata\",\"documentId=3\""))), 1);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(other.CheckCommandOnIdle());
    EXPECT_EQ(GetCommandMode(), QStringLiteral("dekigata"));

    // No wizard open: a pending command waits for the menu's idle.
    TFirstMenuForm third;
    EXPECT_EQ(third.HandOverReceived(EncodeCopyDataBlock(QStringLiteral("constructionId=5"))), 1);
    EXPECT_TRUE(third.CheckCommandOnIdle());
    EXPECT_EQ(GetCommandConstructionId(), 5);
}
