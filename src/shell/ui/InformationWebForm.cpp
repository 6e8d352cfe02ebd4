#include "shell/ui/InformationWebForm.h"

#include "shell/ArtResources.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"
#include "shell/ui/ImageButton.h"

#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QPointer<TInformationWebForm> gInformation;

// A page that asks its form before each navigation and shows no script dialogs.
class TNoticePage : public QWebEnginePage {
public:
    TNoticePage(QWebEngineProfile* profile, TInformationWebForm* form) : QWebEnginePage(profile, form), FForm(form) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return FForm ? FForm->HandleNavigation(url) : false;
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QPointer<TInformationWebForm> FForm;
};

}  // namespace

TInformationWebForm::TInformationWebForm(QWidget* owner) : TCustomBackForm(owner)
{
    // A profile without a storage name is off the record: nothing reaches the disk.
    auto* profile = new QWebEngineProfile(this);
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setPage(new TNoticePage(profile, this));
    PBClose = new TImageButton(QStringLiteral("INFO_BTN_CLOSE"), this);
    PBClose->resize(41, 41);
    connect(PBClose, &TImageButton::clicked, this, &TInformationWebForm::CloseNotice);
}

TInformationWebForm::~TInformationWebForm()
{
    // The view and its page go before the profile (a child of this form).
    QWebEnginePage* page = WebBrowser1->page();
    delete WebBrowser1;
    delete page;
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
    if (FClosed)
        return;
    FClosed = true;
    hide();
    RestoreOwnerCanResize();
    if (gInformation == this)
        gInformation = nullptr;
    if (FCloseHandler) {
        const auto handler = FCloseHandler;
        handler(this);
    }
    deleteLater();
}

void TInformationWebForm::LayoutPanel()
{
    WebBrowser1->resize(FBrowserSize);
    WebBrowser1->move((width() - FBrowserSize.width()) / 2, (height() - FBrowserSize.height()) / 2);
    const QRect browser = WebBrowser1->geometry();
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
    if (gInformation)
        return;
    auto* form = new TInformationWebForm(AOwner);
    gInformation = form;
    form->FOpenUrlList = notice.OpenUrlList;
    form->FBrowserSize = QSize(notice.Width, notice.Height);
    form->SetOwnerForm(AOwner, false);
    form->FCloseHandler = std::move(closeHandler);
    form->WebBrowser1->setUrl(QUrl(notice.Url));
}

TInformationWebForm* CurrentInformation() { return gInformation; }
