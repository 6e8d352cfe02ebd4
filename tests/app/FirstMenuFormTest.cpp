#include "app/FirstMenuForm.h"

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
