#pragma once
// The server notice: a web page in an off-the-record browser without cache or script
// dialogs (shell/ui/NoticeBrowser.h), with a close button above its top-right corner.
// The page closes itself and opens the notice's listed addresses through
// pseudo-addresses (see NoticeRecord.h). At most one exists.

#include "shell/NoticeRecord.h"
#include "shell/ui/CustomBackForm.h"

#include <functional>

class TImageButton;
class TNoticeBrowser;

class TInformationWebForm : public TCustomBackForm {
    Q_OBJECT
public:
    explicit TInformationWebForm(QWidget* owner);
    ~TInformationWebForm() override;

    // Whether the browser may load target; closes the notice or opens a listed address
    // as the target asks.
    bool HandleNavigation(const QUrl& target);
    // Hides, gives the owner its resizing back, calls the close handler, releases.
    void CloseNotice();

    // The browser's widget; a plain page that says the notice cannot be shown when the
    // browser cannot be loaded.
    QWidget* WebBrowser1 = nullptr;
    TNoticeBrowser* FBrowser = nullptr;  // none when the browser cannot be loaded
    TImageButton* PBClose = nullptr;
    QStringList FOpenUrlList;
    std::function<void(QObject*)> FCloseHandler;
    QSize FBrowserSize;

signals:
    // A load of the page ended (false: it failed).
    void PageLoaded(bool ok);

protected:
    void LayoutPanel() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool FClosed = false;
};

void ShowInformation(QWidget* AOwner, const TNoticeRecord& notice, std::function<void(QObject*)> closeHandler);
TInformationWebForm* CurrentInformation();
