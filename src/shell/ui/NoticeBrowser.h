#pragma once
// The browser of the server notice page. The web engine behind it, with Qt Quick and
// QML under it, weighs more than the rest of the program together and only a notice
// needs it: it lives in a module of its own (shell/ui/web), loaded when the first
// notice opens, so the program starts and idles without it.
//
// This header is all that the program and the module share; the module links Qt only.

#include <QUrl>
#include <QWidget>
#include <functional>

struct TNoticeBrowserHandlers {
    // Whether the page may load the address, asked before each navigation.
    std::function<bool(const QUrl&)> AcceptNavigation;
    // A page load ended (false: it failed).
    std::function<void(bool ok)> LoadFinished;
};

class TNoticeBrowser {
public:
    virtual ~TNoticeBrowser() = default;
    // The browser's widget, a child of the parent it was created with; deleting the
    // browser deletes the widget and the other way round.
    virtual QWidget* Widget() = 0;
    // Loads the page without history, without reading or writing the cache and
    // without stored cookies.
    virtual void Navigate(const QUrl& url) = 0;
};

// The module's one entry point, named kNoticeBrowserEntry.
using TCreateNoticeBrowserFunc = TNoticeBrowser* (*)(QWidget* parent, const TNoticeBrowserHandlers& handlers);
inline constexpr char kNoticeBrowserEntry[] = "TcCreateNoticeBrowser";

// Loads the module at the first call and creates a browser child of parent; nullptr
// (and a log line) when the module cannot be loaded.
TNoticeBrowser* CreateNoticeBrowser(QWidget* parent, const TNoticeBrowserHandlers& handlers);
// Whether the browser module is in this process yet.
bool NoticeBrowserLoaded();
