/*
 * Shows one web notice over an owner window and routes what its page asks for. ShowInformation
 * creates the form, fills in its address list and size, and only then navigates. Each navigation
 * comes back through HandleNavigation, which lets it load, closes the notice, opens a listed
 * address or drops it. The page, the close button and a click beside the browser all end in
 * CloseNotice.
 */
#include "shell/ui/InformationWebForm.h"

#include "shell/ArtResources.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"
#include "shell/ui/ImageButton.h"

#include "shell/ui/NoticeBrowser.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// Clears itself when the form is destroyed along with its owner, so a later notice can open.
QPointer<TInformationWebForm> gInformation;

}  // namespace

TInformationWebForm::TInformationWebForm(QWidget* owner) : TCustomBackForm(owner)
{
    // The handlers hold a guarded pointer: a callback that comes after the form is gone refuses
    // the navigation or does nothing more than log.
    QPointer<TInformationWebForm> self(this);
    TNoticeBrowserHandlers handlers;
    handlers.AcceptNavigation = [self](const QUrl& url) { return self ? self->HandleNavigation(url) : false; };
    handlers.LoadFinished = [self](bool ok) {
        if (!ok)
            WriteLog(QStringLiteral("TInformationWebForm"), QStringLiteral("the notice page did not load."));
        if (self)
            emit self->PageLoaded(ok);
    };
    FBrowser = CreateNoticeBrowser(this, handlers);
    if (FBrowser) {
        WebBrowser1 = FBrowser->Widget();
    } else {
        // Keeps WebBrowser1 non-null, which LayoutPanel and mousePressEvent rely on.
        auto* fallback = new QLabel(QStringLiteral("お知らせを表示できませんでした。"), this);
        fallback->setAlignment(Qt::AlignCenter);
        fallback->setAutoFillBackground(true);
        fallback->setStyleSheet(QStringLiteral("background: white; color: black;"));
        WebBrowser1 = fallback;
    }
    PBClose = new TImageButton(QStringLiteral("INFO_BTN_CLOSE"), this);
    PBClose->resize(41, 41);
    connect(PBClose, &TImageButton::clicked, this, &TInformationWebForm::CloseNotice);
}

TInformationWebForm::~TInformationWebForm()
{
    // The browser (its page before its profile) goes before the rest of the form.
    delete FBrowser;
}

bool TInformationWebForm::HandleNavigation(const QUrl& target)
{
    const TNoticeNavigation decision = DecideNoticeNavigation(target.toString(), int(FOpenUrlList.size()));
    switch (decision.Kind) {
    case TNoticeNavigationKind::Load:
        return true;
    case TNoticeNavigationKind::Close:
        CloseNotice();
        return false;
    case TNoticeNavigationKind::OpenUrl: {
        const QString url = FOpenUrlList.at(decision.Index);
        if (IsOpenableNoticeUrl(url))
            ShellExecuteOpen(url);
        else
            WriteLog(QStringLiteral("TInformationWebForm"), QStringLiteral("not opened: %1").arg(url));
        return false;
    }
    case TNoticeNavigationKind::Ignore:
        return false;
    }
    return false;
}

void TInformationWebForm::CloseNotice()
{
    // Several paths lead here; the flag makes the close handler run at most once.
    if (FClosed)
        return;
    FClosed = true;
    hide();
    RestoreOwnerCanResize();
    // Cleared before the handler runs, so the handler can already show another notice.
    if (gInformation == this)
        gInformation = nullptr;
    if (FCloseHandler) {
        // Runs a copy, which stays valid even if FCloseHandler is changed during the call.
        const auto handler = FCloseHandler;
        handler(this);
    }
    // Deferred, because the call may come from inside the browser's navigation callback or the
    // button's own signal.
    deleteLater();
}

void TInformationWebForm::LayoutPanel()
{
    WebBrowser1->resize(FBrowserSize);
    WebBrowser1->move((width() - FBrowserSize.width()) / 2, (height() - FBrowserSize.height()) / 2);
    const QRect browser = WebBrowser1->geometry();
    // A browser top of 100 puts the 41 pixel button at y 55. With a top of 30 the result would be
    // negative, so it stays at 0 and overlaps the browser, hence the raise.
    PBClose->move(browser.left() + browser.width() - PBClose->width(),
                  std::max(0, browser.top() - PBClose->height() - 4));
    PBClose->raise();
}

void TInformationWebForm::mousePressEvent(QMouseEvent* event)
{
    // A click beside the browser closes the notice like its close button.
    if (event->button() == Qt::LeftButton && !WebBrowser1->geometry().contains(event->position().toPoint()))
        CloseNotice();
}

void ShowInformation(QWidget* AOwner, const TNoticeRecord& notice, std::function<void(QObject*)> closeHandler)
{
    // A second notice is dropped while one is open, and its close handler is not called.
    if (gInformation)
        return;
    auto* form = new TInformationWebForm(AOwner);
    gInformation = form;
    form->FOpenUrlList = notice.OpenUrlList;
    form->FBrowserSize = QSize(notice.Width, notice.Height);
    form->SetOwnerForm(AOwner, false);
    form->FCloseHandler = std::move(closeHandler);
    if (form->FBrowser)
        form->FBrowser->Navigate(QUrl(notice.Url));
    else
        WriteLog(QStringLiteral("TInformationWebForm"), QStringLiteral("not shown: %1").arg(notice.Url));
}

TInformationWebForm* CurrentInformation() { return gInformation; }
