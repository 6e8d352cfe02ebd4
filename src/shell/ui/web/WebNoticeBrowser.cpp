// The notice page's browser module: Qt WebEngine in an off-the-record profile without
// cache or script dialogs. Loaded by the program when the first notice opens (see
// shell/ui/NoticeBrowser.h); links Qt only.
//
// Graphics: the web engine draws through Qt Quick. On a GPU it shares one OpenGL
// context with the page's view; where there is no GPU (no OpenGL context can be made,
// or only Mesa's software rasteriser, as under an X server without a GPU) Qt Quick
// draws in software and the engine composites without OpenGL. Both are set up here,
// when the module is first used, because the program starts without the engine.

#include "shell/ui/NoticeBrowser.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace {

// Whether OpenGL runs on a GPU here: a context can be made and its renderer is not one
// of Mesa's software rasterisers (the engine's GPU thread on those fails now and then
// and leaves the page blank; drawing in software is the sure way there).
bool HardwareOpenGL()
{
    QOpenGLContext probe;
    QOffscreenSurface surface;
    surface.create();
    if (!probe.create() || !surface.isValid() || !probe.makeCurrent(&surface))
        return false;
    const auto* renderer = reinterpret_cast<const char*>(probe.functions()->glGetString(GL_RENDERER));
    const QByteArray name = QByteArray(renderer ? renderer : "").toLower();
    probe.doneCurrent();
    return !name.isEmpty() && !name.contains("llvmpipe") && !name.contains("softpipe") && !name.contains("swrast")
           && !name.contains("software");
}

void PrepareGraphics()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (!HardwareOpenGL())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Makes the shared context the engine needs (an unusable one on the software path,
    // where nothing draws with it, but the engine still asks for its format).
    QtWebEngineQuick::initialize();
}

// A page that asks the program before each navigation and shows no script dialogs.
class TNoticePage : public QWebEnginePage {
public:
    TNoticePage(QWebEngineProfile* profile, QObject* parent, std::function<bool(const QUrl&)> accept)
        : QWebEnginePage(profile, parent), FAccept(std::move(accept))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return FAccept ? FAccept(url) : false; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    std::function<bool(const QUrl&)> FAccept;
};

class TWebNoticeBrowser : public QWebEngineView, public TNoticeBrowser {
public:
    TWebNoticeBrowser(QWidget* parent, const TNoticeBrowserHandlers& handlers) : QWebEngineView(parent)
    {
        // A profile without a storage name is off the record: nothing reaches the disk.
        FProfile = new QWebEngineProfile(this);
        FProfile->setHttpCacheType(QWebEngineProfile::NoCache);
        FProfile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        setPage(new TNoticePage(FProfile, this, handlers.AcceptNavigation));
        if (handlers.LoadFinished)
            connect(this, &QWebEngineView::loadFinished, this, handlers.LoadFinished);
    }
    ~TWebNoticeBrowser() override
    {
        // The page goes before its profile.
        delete page();
    }

    QWidget* Widget() override { return this; }
    void Navigate(const QUrl& url) override { load(url); }

private:
    QWebEngineProfile* FProfile = nullptr;
};

}  // namespace

extern "C" Q_DECL_EXPORT TNoticeBrowser* TcCreateNoticeBrowser(QWidget* parent, const TNoticeBrowserHandlers& handlers)
{
    PrepareGraphics();
    return new TWebNoticeBrowser(parent, handlers);
}
