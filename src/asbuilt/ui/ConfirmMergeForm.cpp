/*
 * Asks whether file books of the same name are overwritten or saved as new ones, in a panel
 * painted over the owner window. ShowConfirmMerge creates the dialog and records it in gMergeForm;
 * clicks on a radio or its label arrive in eventFilter, which sets FMergeFileBook, the one flag
 * both radios draw from. OK and Cancel go through CloseWithResult, which releases the dialog first
 * and calls the callback last, while CloseConfirmMerge releases it without an answer.
 */
#include "asbuilt/ui/ConfirmMergeForm.h"

#include "shell/ArtResources.h"
#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

// A QPointer, so it also falls back to null when the form is destroyed by another route than
// Release.
QPointer<TConfirmMergeForm> gMergeForm;

constexpr int kPanelWidth = 512;
constexpr int kPanelHeight = 212;

QLabel* WhiteLabel(const QString& text, int size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UiFont(size));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->adjustSize();
    return label;
}

// A radio image: on while its choice is the dialog's.
class TRadioBox : public QWidget {
public:
    // The radio holds no state: it asks on() at each paint, so whoever changes the choice must
    // also call update() on both radios.
    TRadioBox(std::function<bool()> on, QWidget* parent) : QWidget(parent), FOn(std::move(on))
    {
        resize(LoadPngResource(QStringLiteral("USERINFO_RADIO_ON")).size());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool on = FOn();
        DrawPngResourceCentered(painter, rect(), on ? QStringLiteral("USERINFO_RADIO_ON") : QStringLiteral("USERINFO_RADIO_OFF"));
        if (on) {
            // The chosen row's mark: the accent dot inside the ring.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 204, 0));
            // A quarter of the shorter side as radius: a 24 px radio gets radius 6, a dot of 12
            // px.
            const qreal r = std::min(width(), height()) / 4.0;
            painter.drawEllipse(QRectF(rect()).center(), r, r);
        }
    }

private:
    std::function<bool()> FOn;
};

}  // namespace

TConfirmMergeForm::TConfirmMergeForm(QWidget* owner) : TCustomBackForm(owner)
{
    setFont(UiFont(PointSizeToPixels(12)));
    LBTitle = WhiteLabel(QStringLiteral("既に同名のファイルブックが存在します。"), PointSizeToPixels(14), this);
    // Both functions read the same flag in opposite senses, so exactly one radio is on.
    PBMergeFileBook = new TRadioBox([this] { return FMergeFileBook; }, this);
    PBNewFileBook = new TRadioBox([this] { return !FMergeFileBook; }, this);
    LBMerge = WhiteLabel(QStringLiteral("同じファイルブックに上書き保存する"), PointSizeToPixels(12), this);
    LBNew = WhiteLabel(QStringLiteral("新規ファイルブックに保存する"), PointSizeToPixels(12), this);
    // Radios and labels have no click handling of their own; the filter lets a label act like the
    // radio beside it.
    for (QWidget* w : {static_cast<QWidget*>(LBMerge), static_cast<QWidget*>(LBNew), PBMergeFileBook, PBNewFileBook}) {
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(this);
    }
    PBCancel = new TImageButton(QStringLiteral("SERIAL_COMMENT_CANCEL_N"), this);
    PBCancel->SetPressedImageName(QStringLiteral("SERIAL_COMMENT_CANCEL_D"));
    PBCancel->resize(LoadPngResource(QStringLiteral("SERIAL_COMMENT_CANCEL_N")).size());
    PBOK = new TImageButton(QStringLiteral("SERIAL_COMMENT_OK_N"), this);
    PBOK->SetPressedImageName(QStringLiteral("SERIAL_COMMENT_OK_D"));
    PBOK->resize(LoadPngResource(QStringLiteral("SERIAL_COMMENT_OK_N")).size());
    connect(PBOK, &TImageButton::clicked, this, [this] { CloseWithResult(true); });
    connect(PBCancel, &TImageButton::clicked, this, [this] { CloseWithResult(false); });
}

TConfirmMergeForm::~TConfirmMergeForm()
{
    // A released form is destroyed later, when a newer dialog may already be recorded; the
    // comparison leaves that one alone.
    if (gMergeForm == this)
        gMergeForm = nullptr;
}

bool TConfirmMergeForm::ShowConfirmMerge(QWidget* owner, TConfirmMergeCallback callback)
{
    // A refused call drops its callback uncalled, so the caller learns of it from the return value
    // alone.
    if (gMergeForm || !owner)
        return false;
    auto* form = new TConfirmMergeForm(owner);
    gMergeForm = form;
    form->FCallback = std::move(callback);
    form->SetOwnerForm(owner, false);
    form->show();
    form->raise();
    form->update();
    return true;
}

TConfirmMergeForm* TConfirmMergeForm::Current() { return gMergeForm; }

void TConfirmMergeForm::CloseConfirmMerge()
{
    if (TConfirmMergeForm* form = gMergeForm)
        form->Release();
}

void TConfirmMergeForm::SetMergeFileBook(bool value)
{
    FMergeFileBook = value;
    PBMergeFileBook->update();
    PBNewFileBook->update();
}

QRect TConfirmMergeForm::PanelRect() const
{
    // In a 1024 x 768 overlay the panel starts at (256, 278).
    return QRect((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2, kPanelWidth, kPanelHeight);
}

void TConfirmMergeForm::LayoutPanel()
{
    const QRect panel = PanelRect();
    const QRect inner(panel.x() + 12, panel.y() + 8, 486, 140);
    LBTitle->move(inner.x() + (inner.width() - LBTitle->width()) / 2, inner.y() + 12);
    // The radios line up with the title's left edge, so the title has to be placed first.
    const int left = LBTitle->x();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a title at y 20 with
    // height 20 has bottom 39, and the radio starts at 52.
    PBMergeFileBook->move(left, LBTitle->geometry().bottom() + 1 + 12);
    PBNewFileBook->move(left, PBMergeFileBook->geometry().bottom() + 1 + 12);
    const auto besideRadio = [](QLabel* label, QWidget* radio) {
        label->move(radio->geometry().right() + 1 + 16, radio->y() + (radio->height() - label->height()) / 2);
    };
    besideRadio(LBMerge, PBMergeFileBook);
    besideRadio(LBNew, PBNewFileBook);
    const int centreX = panel.x() + panel.width() / 2;
    // The buttons start 106 + 48 = 154 px below the panel's top, 24 px apart around its centre.
    const int top = panel.y() + panel.height() / 2 + 48;
    PBCancel->move(centreX - 12 - PBCancel->width(), top);
    PBOK->move(centreX + 12, top);
}

void TConfirmMergeForm::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    DrawDialogBack(painter, PanelRect());
}

bool TConfirmMergeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == PBMergeFileBook || watched == LBMerge) {
            SetMergeFileBook(true);
            return true;
        }
        if (watched == PBNewFileBook || watched == LBNew) {
            SetMergeFileBook(false);
            return true;
        }
    }
    return TCustomBackForm::eventFilter(watched, event);
}

void TConfirmMergeForm::CloseWithResult(bool result)
{
    // The callback is taken out before anything else, so a second call finds none and the question
    // is answered once.
    const TConfirmMergeCallback callback = std::move(FCallback);
    FCallback = nullptr;
    const bool merge = FMergeFileBook;
    hide();
    Release();
    // Runs after Release, so the callback can already show the next dialog. The sender pointer
    // still holds because deleteLater only queues the deletion. After Cancel, merge still carries
    // the last choice, so ok has to be looked at first.
    if (callback)
        callback(this, result, merge);
}

void TConfirmMergeForm::Release()
{
    RestoreOwnerCanResize();
    hide();
    if (gMergeForm == this)
        gMergeForm = nullptr;
    deleteLater();
}
