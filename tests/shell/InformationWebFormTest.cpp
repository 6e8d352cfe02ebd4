#include "shell/ui/InformationWebForm.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/NoticeBrowser.h"
#include "support/CloudStandIn.h"
#include "support/OverlayTestEnv.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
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

namespace {

// A notice page whose whole body is one block of this colour.
const QColor kNoticeColour(0, 160, 80);
const QByteArray kNoticePage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>お知らせ</title></head>"
                               "<body style=\"margin:0\"><div style=\"height:100vh;background:rgb(0,160,80);"
                               "color:white\">年末年始のサポート窓口について</div></body></html>";

// The share of the rectangle's pixels in the notice's colour.
double ColourShare(const QImage& image, const QRect& rect)
{
    qint64 hits = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            hits += image.pixelColor(x, y) == kNoticeColour;
    return double(hits) / (qint64(rect.width()) * rect.height());
}

// What the owner window shows: on an X server the screen's own pixels, elsewhere the
// window drawn into an image.
QImage GrabWindow(QWidget* window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window->screen()->grabWindow(window->winId()).toImage();
    return window->grab().toImage();
}

// Opens a notice from the cloud stand-in over a window and waits until the window
// shows the page: most of the browser's rectangle in the page's colour.
void ExpectNoticeDrawn()
{
    TEnvVar noProxy("no_proxy", "127.0.0.1,localhost");
    TTestDataRoot root;
    TCloudStandIn cloud;
    ASSERT_TRUE(cloud.Running());
    cloud.PutFile(QStringLiteral("notice.html"), kNoticePage);
    auto owner = MakeOverlayOwner();
    TNoticeRecord notice;
    notice.Url = cloud.Url(QStringLiteral("/files/notice.html"));
    notice.Width = 600;
    notice.Height = 400;
    ShowInformation(owner.get(), notice, {});
    TInformationWebForm* form = CurrentInformation();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->FBrowser, nullptr) << "the browser module did not load";
    std::optional<bool> loaded;
    QObject::connect(form, &TInformationWebForm::PageLoaded, form, [&](bool ok) { loaded = ok; });
    // The engine starts its processes on first use, slowly under the sanitizers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 120000));
    ASSERT_TRUE(*loaded);
    const QRect browser = form->WebBrowser1->geometry();
    double share = 0;
    // The expectation below tells what was drawn when the wait ran out.
    static_cast<void>(QTest::qWaitFor([&] {
        share = ColourShare(GrabWindow(owner.get()), browser.adjusted(2, 2, -2, -2));
        return share > 0.8;
    }, 30000));
    EXPECT_GT(share, 0.8) << QGuiApplication::platformName().toStdString();
    form->CloseNotice();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// The notice page is drawn with the software path where no OpenGL can be made (the
// offscreen platform) and on an X server without a GPU (Xvfb: Mesa's software
// OpenGL). The X server case runs this test again in a child under xvfb-run.
TEST(InformationWebForm, NoticeFromTheCloudIsDrawn)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ExpectNoticeDrawn();
    if (QGuiApplication::platformName() == QLatin1String("xcb") || HasFailure())
        return;
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed: the X server case is not run";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=InformationWebForm.NoticeFromTheCloudIsDrawn")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.contains(QStringLiteral("Xvfb failed to start")))
        GTEST_SKIP() << "Xvfb cannot start here: the X server case is not run";
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The browser engine keeps a few allocations of its own threads and of fontconfig
// until the process ends; the leak checker is told to pass over those libraries.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
