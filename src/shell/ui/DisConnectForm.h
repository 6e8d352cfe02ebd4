#pragma once
// The "device not connected" notice with its retry button. At most one exists.

#include "shell/ui/CustomBackForm.h"

#include <functional>

class QLabel;
class TImageButton;
class TLinkLabel;

enum TConfirmDisConnectResult { cdcRetry, cdcClose };
class TDisConnectForm;
using TConfirmDisConnectCallback = std::function<void(TDisConnectForm*, TConfirmDisConnectResult)>;

class TDisConnectForm : public TCustomBackForm {
    Q_OBJECT
public:
    // held: the device is there, but another program (the desktop's automount) holds
    // it and would not let it go; the notice says so in place of "not connected".
    explicit TDisConnectForm(QWidget* owner, bool held = false);

    TImageButton* PBConnect = nullptr;
    QLabel* LBMessage = nullptr;
    QLabel* LBFaq = nullptr;
    TLinkLabel* LBLink = nullptr;
    TConfirmDisConnectCallback Fcallback;

protected:
    void LayoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CloseWithRetry();
    bool FClosing = false;
};

// Shows the notice over AOwner; nothing when it is shown already.
void ShowDisConnect(QWidget* AOwner, TConfirmDisConnectCallback callback, bool held = false);
// Removes the notice without calling its callback.
void CloseDisConnect();
TDisConnectForm* CurrentDisConnect();
