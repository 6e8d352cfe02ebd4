/*
 * Draws the menu's rows of image buttons and turns a left click into the frame's new value. A
 * button keeps only its pressed state; on release it hands its item's value to the frame, which
 * filters it through Allowed, repaints its buttons and emits valueChanged. Painting asks the frame
 * for its value, so the selected look follows from that one field. The frame's style decides both
 * the drawing offsets and the spacing on resize.
 */
#include "app/SelectChoiceFrame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"
#include "shell/Log.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QImage ButtonImage(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TSelectChoiceFrame")); }

std::vector<TChoiceButtonItem> AppChoices()
{
    return {
        {tatNormal, QStringLiteral("APP_KOUJIKOKUBAN_N"), QStringLiteral("APP_KOUJIKOKUBAN_S"),
         QStringLiteral("Tovelin工事黒板"), QStringLiteral("Tovelin工事黒板と連携します")},
        {tatDekigata, QStringLiteral("APP_DEKIGATA_N"), QStringLiteral("APP_DEKIGATA_S"), QStringLiteral("Tovelin出来形"),
         QStringLiteral("Tovelin出来形と連携します")},
    };
}

// Every app other than tatDekigata gets the blackboard set, the same split the frame's constructor
// uses to choose the style; the two must stay in step.
std::vector<TChoiceButtonItem> RenkeiChoices(TTargetAppType app)
{
    if (app == tatDekigata)
        return {
            {rmDekigataJissoku, QStringLiteral("DEKIGATA_JISSOKU_N"), QStringLiteral("DEKIGATA_JISSOKU_S"),
             QStringLiteral("実測準備"), QStringLiteral("パソコンで設定した測点や設計値を\r\nモバイルに送信します。")},
            {rmDekigataChouhyou, QStringLiteral("DEKIGATA_CHOUHYOU_N"), QStringLiteral("DEKIGATA_CHOUHYOU_S"),
             QStringLiteral("出来形帳票"), QStringLiteral("モバイルで入力した実測値で\r\n帳票を自動作成します。")},
            {rmDekigataDaichou, QStringLiteral("DEKIGATA_DAICHOU_N"), QStringLiteral("DEKIGATA_DAICHOU_S"),
             QStringLiteral("写真台帳"), QStringLiteral("写真を自動で仕分け、\r\n台帳を作成します。")},
        };
    return {
        {rmKokuban, QStringLiteral("KOKUBAN_N"), QStringLiteral("KOKUBAN_S"), QStringLiteral("黒板"),
         QStringLiteral("複数枚の電子小黒板を\r\n一括で作成します。")},
        {rmDaichou, QStringLiteral("DAICHOU_N"), QStringLiteral("DAICHOU_S"), QStringLiteral("台帳"),
         QStringLiteral("写真を自動で仕分け、\r\n台帳を作成します。")},
    };
}

// Works on a copy because replace changes the string in place; the descriptions hold CR LF, and
// the painter gets plain line feeds.
QString Lines(const QString& text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

}  // namespace

TChoiceButton::TChoiceButton(const TChoiceButtonItem& item, TSelectChoiceFrame* frame)
    : QWidget(frame), FFrame(frame), FItem(item), FImageN(ButtonImage(item.ImageN)), FImageS(ButtonImage(item.ImageS))
{
    setCursor(Qt::PointingHandCursor);
    // Without a normal image the button still gets a clickable 200 x 200 area, and its texts are
    // drawn without a picture.
    QSize size = FImageN.isNull() ? QSize(200, 200) : FImageN.size();
    // The blackboard app's buttons are one pixel larger, room for the pressed shift.
    if (frame->Style() == TSelectChoiceFrame::stNormal)
        size += QSize(1, 1);
    resize(size);
}

void TChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool selected = FFrame->Value() == FItem.Value;
    const QImage& image = selected ? FImageS : FImageN;
    const TSelectChoiceFrame::TStyle style = FFrame->Style();
    QRect r = rect();
    // Moving r shifts picture and texts together by one pixel; the other styles look the same
    // while pressed.
    if (style == TSelectChoiceFrame::stNormal && FPressed)
        r.translate(1, 1);
    painter.drawImage(style == TSelectChoiceFrame::stNormal ? r.topLeft() : QPoint(0, 0), image);
    painter.setPen(Qt::white);

    // Offsets for a button 200 high: the name starts at 140, and the description at 180, or at 196
    // in stApp with its gap of 56. stNormal replaces the proportional start with a fixed 260 below
    // the top.
    int nameTop = r.top() + r.height() * 7 / 10;
    int descGap = 40;
    int namePoints = 16;
    bool bold = false;
    if (style == TSelectChoiceFrame::stApp) {
        namePoints = 24;
        bold = true;
        descGap = 56;
    } else if (style == TSelectChoiceFrame::stNormal) {
        nameTop = r.top() + 260;
    }
    painter.setFont(UiFont(PointSizeToPixels(namePoints), bold));
    painter.drawText(QRect(r.left(), nameTop, r.width(), r.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     FItem.Name);
    painter.setFont(UiFont(PointSizeToPixels(12)));
    painter.drawText(QRect(r.left(), nameTop + descGap, r.width(), r.height()), Qt::AlignHCenter | Qt::AlignTop,
                     Lines(FItem.Description));
}

void TChoiceButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FPressed = true;
    update();
}

// A press selects only when the button is released inside it; dragging out and releasing cancels.
// The pressed state is cleared before SetValue, since that runs the slots connected to
// valueChanged.
void TChoiceButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        FFrame->SetValue(FItem.Value);
}

TSelectChoiceFrame::TSelectChoiceFrame(TStyle style, std::vector<TChoiceButtonItem> items, QWidget* parent)
    : QWidget(parent), FStyle(style)
{
    // Each button reads Style() in its constructor, so FStyle must be set before this loop. The
    // frame owns the buttons as their Qt parent; FButtons only refers to them.
    for (const TChoiceButtonItem& item : items)
        FButtons.push_back(new TChoiceButton(item, this));
}

int TSelectChoiceFrame::Allowed(int value) const { return value; }

void TSelectChoiceFrame::SetValue(int value)
{
    // Compares the requested value, before Allowed: clicking the selected button again emits
    // nothing.
    if (value == FValue)
        return;
    FValue = Allowed(value);
    for (TChoiceButton* button : FButtons)
        button->update();
    emit valueChanged(FValue);
}

void TSelectChoiceFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cw = width();
    const int ch = height();
    const int count = int(FButtons.size());
    if (FStyle == stApp) {
        int sum = 0;
        for (const TChoiceButton* b : FButtons)
            sum += b->width();
        // Equal gaps before, between and after the buttons: with a width of 1000 and two buttons
        // of 200, the gap is 600 / 3 = 200 and they start at 200 and 600.
        const int gap = (cw - sum) / (count + 1);
        int left = gap;
        for (TChoiceButton* b : FButtons) {
            b->move(left, (ch - b->height()) / 2);
            left += b->width() + gap;
        }
        return;
    }
    // Each button centred in its part of the width.
    const int part = cw / count;
    for (int i = 0; i < count; ++i) {
        TChoiceButton* b = FButtons[size_t(i)];
        b->move(part * i + (part - b->width()) / 2, (ch - b->height()) / 2);
    }
}

TSelectTargetAppFrame::TSelectTargetAppFrame(QWidget* parent) : TSelectChoiceFrame(stApp, AppChoices(), parent) {}

TSelectRenkeiFrame::TSelectRenkeiFrame(TTargetAppType app, QWidget* parent)
    : TSelectChoiceFrame(app == tatDekigata ? stDekigata : stNormal, RenkeiChoices(app), parent), FApp(app)
{
}

// A mode that does not belong to this frame's app becomes rmNone. FApp is set only after the base
// constructor has run, so that constructor must not call SetValue.
int TSelectRenkeiFrame::Allowed(int value) const
{
    return RenkeiModeAllowed(FApp, TRenkeiMode(value)) ? value : int(rmNone);
}
