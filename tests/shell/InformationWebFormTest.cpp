#include "shell/ui/InformationWebForm.h"
#include "shell/ui/ImageButton.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

TEST(InformationWebForm, NavigationOpensListedWebAddressesAndCloses)
{
    // The tests run as root in CI, where the browser's sandbox refuses to start.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TTestDataRoot root;
    TRecordingOpener opener;
    auto owner = MakeOverlayOwner();
    int closed = 0;
    TNoticeRecord notice;
    notice.Url = QStringLiteral("about:blank");
    notice.Width = 600;
    notice.Height = 400;
    notice.OpenUrlList = {QStringLiteral("https://www.merdane.jp/news/1"), QStringLiteral("file:///etc/passwd")};
    ShowInformation(owner.get(), notice, [&](QObject*) { ++closed; });
    TInformationWebForm* form = CurrentInformation();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->WebBrowser1->geometry(), QRect(212, 150, 600, 400));
    EXPECT_EQ(form->PBClose->geometry(), QRect(812 - 41, 150 - 41 - 4, 41, 41));

    EXPECT_FALSE(form->HandleNavigation(QUrl(QStringLiteral("http://openurl/?index=0"))));
    EXPECT_FALSE(form->HandleNavigation(QUrl(QStringLiteral("http://openurl/?index=1"))));
    EXPECT_FALSE(form->HandleNavigation(QUrl(QStringLiteral("http://openurl/?index=5"))));
    EXPECT_TRUE(form->HandleNavigation(QUrl(QStringLiteral("https://notice.example/next.html"))));
    EXPECT_EQ(opener.Opened, QStringList{QStringLiteral("https://www.merdane.jp/news/1")});
    EXPECT_EQ(closed, 0);

    // A click beside the browser closes the notice like its button.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(CurrentInformation(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(owner.get()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The browser engine keeps a few allocations of its own threads and of fontconfig
// until the process ends; the leak checker is told to pass over those libraries.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
