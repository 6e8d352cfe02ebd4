#include "shell/ui/NoticeBrowser.h"

#include "shell/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace {

TCreateNoticeBrowserFunc gCreate = nullptr;
bool gTried = false;

// Where the module is: the install's library folder beside the program's, else the
// build tree it was built in.
QStringList ModuleCandidates()
{
    const QString name = QStringLiteral("libtc_noticebrowser.so");
    QStringList paths = {QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/TovelinConnect2020/") + name};
#ifdef TC_NOTICE_BROWSER_MODULE
    paths.append(QStringLiteral(TC_NOTICE_BROWSER_MODULE));
#endif
    return paths;
}

// The web engine warns, as it loads after the application object, that it was not set
// up before it; the module sets up its graphics itself (see WebNoticeBrowser.cpp), so
// that one warning is left out while the module loads.
QtMessageHandler gPreviousHandler = nullptr;
void FilterLoadWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QStringLiteral("Qt WebEngine seems to be initialized from a plugin")))
        return;
    if (gPreviousHandler)
        gPreviousHandler(type, context, text);
    else
        qt_message_output(type, context, text);
}

TCreateNoticeBrowserFunc LoadModule()
{
    if (gTried)
        return gCreate;
    gTried = true;
    QStringList failures;
    for (const QString& path : ModuleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: the web engine's threads live until the process ends.
        auto* library = new QLibrary(path);
        gPreviousHandler = qInstallMessageHandler(FilterLoadWarning);
        const bool loaded = library->load();
        qInstallMessageHandler(gPreviousHandler);
        gPreviousHandler = nullptr;
        if (loaded) {
            gCreate = reinterpret_cast<TCreateNoticeBrowserFunc>(library->resolve(kNoticeBrowserEntry));
            if (gCreate)
                return gCreate;
        }
        failures.append(library->errorString());
        delete library;
    }
    WriteLog(QStringLiteral("NoticeBrowser"),
             QStringLiteral("the browser module cannot be loaded: %1")
                 .arg(failures.isEmpty() ? ModuleCandidates().join(QStringLiteral(", ")) + QStringLiteral(" not found")
                                         : failures.join(QStringLiteral("; "))));
    return nullptr;
}

}  // namespace

TNoticeBrowser* CreateNoticeBrowser(QWidget* parent, const TNoticeBrowserHandlers& handlers)
{
    const TCreateNoticeBrowserFunc create = LoadModule();
    return create ? create(parent, handlers) : nullptr;
}

bool NoticeBrowserLoaded() { return gCreate != nullptr; }
