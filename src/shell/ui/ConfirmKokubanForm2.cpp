/*
 * Shows a picture over the owner and passes a Yes or No to a callback. ShowConfirmKokuban attaches
 * the form and hands it the image, which is fitted once there and merely centred on each paint.
 * gKokuban is both the guard against a second form and the sign that this one is still open:
 * either way of closing clears it, and CloseWith ignores a form it no longer points to.
 */
#include "shell/ui/ConfirmKokubanForm2.h"

#include "shell/DrawPngUtils.h"
#include "shell/ui/ImageButton.h"
#include "shell/ui/OverlayImages.h"

#include <QPainter>

namespace {
QPointer<TConfirmKokubanForm2> gKokuban;
}

TConfirmKokubanForm2::TConfirmKokubanForm2(QWidget* owner) : TCustomBackForm(owner)
{
    PBYes = new TImageButton(QStringLiteral("BTN_YES"), this);
    PBNo = new TImageButton(QStringLiteral("BTN_NO"), this);
    PBYes->resize(144, 44);
    PBNo->resize(144, 44);
    connect(PBYes, &TImageButton::clicked, this, [this] { CloseWith(true); });
    connect(PBNo, &TImageButton::clicked, this, [this] { CloseWith(false); });
}

void TConfirmKokubanForm2::SetImage(const QImage& image)
{
    // A null image is stored as an empty one, which paintEvent tests to draw the blackboard alone.
    FKokubanImage = image.isNull() ? QImage() : FitImageInto(image, QSize(500, 375));
    update();
}

// The buttons stand 16 pixels either side of the middle. At 1024 x 768 No is at x 352 and Yes at
// 528, both at y 594; a picture 375 high ends near y 571, just above them.
void TConfirmKokubanForm2::LayoutPanel()
{
    PBYes->move(width() / 2 + 16, height() / 2 + 210);
    PBNo->move(width() / 2 - 144 - 16, height() / 2 + 210);
}

void TConfirmKokubanForm2::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    DrawKokubanBack(painter, rect());
    if (!FKokubanImage.isNull())
        painter.drawImage(QPoint((width() - FKokubanImage.width()) / 2, (height() - FKokubanImage.height()) / 2),
                          FKokubanImage);
}

void TConfirmKokubanForm2::CloseWith(bool answer)
{
    // A second click ends here, because the first has already cleared gKokuban.
    if (gKokuban != this)
        return;
    hide();
    RestoreOwnerCanResize();
    // Cleared before the callback, which may therefore show the next confirmation.
    gKokuban = nullptr;
    deleteLater();
    if (FCallback) {
        // The copy keeps the function alive while it runs, even if it destroys the owner and this
        // form with it.
        const auto callback = FCallback;
        callback(this, answer);
    }
}

void ShowConfirmKokuban(QWidget* AOwner, const QImage& image, std::function<void(TConfirmKokubanForm2*, bool)> callback)
{
    if (gKokuban)
        return;
    auto* form = new TConfirmKokubanForm2(AOwner);
    gKokuban = form;
    form->SetOwnerForm(AOwner, false);
    form->SetImage(image);
    // Set after the form is shown, yet in time: clicks are delivered by the event loop, after this
    // function returns.
    form->FCallback = std::move(callback);
}

// Withdraws the question without running the callback.
void CloseConfirmKokuban()
{
    TConfirmKokubanForm2* form = gKokuban;
    if (!form)
        return;
    gKokuban = nullptr;
    form->hide();
    form->RestoreOwnerCanResize();
    form->deleteLater();
}

TConfirmKokubanForm2* CurrentConfirmKokuban() { return gKokuban; }
