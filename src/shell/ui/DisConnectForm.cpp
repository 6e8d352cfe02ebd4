/*
 * Tells the user that a device is missing or in use and offers one button to try again.
 * ShowDisConnect picks the wording, stores the callback and attaches the form; the button leads to
 * CloseWithRetry, which frees gDisConnect and then reports cdcRetry. CloseDisConnect removes the
 * form without reporting, for instance when the question no longer matters.
 */
#include "shell/ui/DisConnectForm.h"

#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QPainter>

namespace {
QPointer<TDisConnectForm> gDisConnect;
}

TDisConnectForm::TDisConnectForm(QWidget* owner, bool held) : TCustomBackForm(owner)
{
    PBConnect = new TImageButton(QStringLiteral("BTN_CONNECT"), this);
    PBConnect->resize(144, 44);
    connect(PBConnect, &TImageButton::clicked, this, &TDisConnectForm::CloseWithRetry);
    const QString message =
        held ? QStringLiteral("%1を他のプログラムが使用しています。\r\n"
                              "そのプログラムを終了するか、\r\n%1を接続し直して、お試しください。")
             : QStringLiteral("%1が接続されていません。\r\n再度接続して、お試しください。");
    // One arg call fills every %1, including both in the longer message. The CR LF pairs become LF
    // for the label.
    LBMessage = new QLabel(
        QString(message).arg(QStringLiteral("端末")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    LBMessage->setTextFormat(Qt::PlainText);
    LBMessage->setAlignment(Qt::AlignCenter);
    LBMessage->setFont(UiFont(PointSizeToPixels(16)));
    LBMessage->setStyleSheet(QStringLiteral("color: white;"));
    // Takes the size from the text and font, so it has to follow setFont.
    LBMessage->adjustSize();
    LBFaq = new QLabel(QStringLiteral("よくある質問は"), this);
    LBFaq->setFont(UiFont(21));
    LBFaq->setStyleSheet(QStringLiteral("color: white;"));
    LBFaq->adjustSize();
    LBLink = new TLinkLabel(QStringLiteral("こちら"), QColor(102, 204, 255), UiFont(21), this);
    // Opens the help page and leaves the overlay up, so the user can still retry afterwards.
    connect(LBLink, &TLinkLabel::clicked, this, &TCustomBackForm::OpenUsbFaqPage);
}

// Offsets count from the top of a centred panel 212 high. In an overlay 600 high top0 is 194,
// which puts the message at 204, the help line at 294 and the button at 354.
void TDisConnectForm::LayoutPanel()
{
    const int top0 = (height() - 212) / 2;
    const int cx = width() / 2;
    PlaceCentredAt(LBMessage, cx, top0 + 10);
    PlaceSideBySide(LBFaq, LBLink, cx, top0 + 100, 8);
    PlaceCentredAt(PBConnect, cx, top0 + 160);
}

void TDisConnectForm::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    DrawDialogBack(painter, rect());
}

// FClosing makes the answer a single one even if the button is clicked again before the queued
// deletion happens. It belongs to the form, so this also works for a form that gDisConnect does
// not hold.
void TDisConnectForm::CloseWithRetry()
{
    if (FClosing)
        return;
    hide();
    RestoreOwnerCanResize();
    FClosing = true;
    // Done before the callback, so that a retry which fails again can show a new form from inside
    // it.
    if (gDisConnect == this)
        gDisConnect = nullptr;
    deleteLater();
    if (Fcallback) {
        // Runs from a copy, which survives if the callback destroys this form through its owner.
        const TConfirmDisConnectCallback callback = Fcallback;
        callback(this, cdcRetry);
    }
}

// While a form is shown the request is ignored: its callback is discarded and the wording on
// screen stays, even if held differs.
void ShowDisConnect(QWidget* AOwner, TConfirmDisConnectCallback callback, bool held)
{
    if (gDisConnect)
        return;
    auto* form = new TDisConnectForm(AOwner, held);
    gDisConnect = form;
    form->Fcallback = std::move(callback);
    form->SetOwnerForm(AOwner, false);
}

// Hides and unlocks at once but leaves the deletion to the event loop; Fcallback is not run.
void CloseDisConnect()
{
    TDisConnectForm* form = gDisConnect;
    if (!form)
        return;
    gDisConnect = nullptr;
    form->hide();
    form->RestoreOwnerCanResize();
    form->deleteLater();
}

TDisConnectForm* CurrentDisConnect() { return gDisConnect; }
