/*
 * Measures a text, sizes a borderless tool tip window to it and paints it there. Measuring and
 * painting share the font, the word wrap and the MessageLabelText conversion; changing one side
 * alone would make the text miss its window.
 */
#include "blackboard/ui/KokubanHint.h"

#include "blackboard/ui/RegistMessageFrames.h"
#include "shell/Fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {
const QColor kSilver(192, 192, 192);
}

TKokubanHint::TKokubanHint(QWidget* parent, int maxWidth)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), FMaxWidth(maxWidth)
{
    setFont(UiFont(PointSizeToPixels(11)));
    // Showing the hint must not take the activation from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QSize TKokubanHint::HintSize(const QString& text) const
{
    const QRect bounds =
        QFontMetrics(font()).boundingRect(QRect(0, 0, FMaxWidth, 100000), Qt::AlignLeft | Qt::TextWordWrap,
                                          MessageLabelText(text));
    // The maximum width limits the text, not the window: 200 by 30 pixels of text give 236 by 66.
    // Painting insets by 16 on both sides, which leaves 4 spare pixels.
    return {bounds.width() + Extra, bounds.height() + Extra};
}

void TKokubanHint::SetText(const QString& text)
{
    FText = text;
    resize(HintSize(text));
    update();
}

void TKokubanHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 41, 42));
    // The raised outer edge.
    painter.setPen(QColor(120, 121, 122));
    painter.drawLine(rect().topLeft(), rect().topRight());
    painter.drawLine(rect().topLeft(), rect().bottomLeft());
    // Drawn after the light lines, so the two corners they share end up dark.
    painter.setPen(QColor(16, 16, 16));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    painter.drawLine(rect().topRight(), rect().bottomRight());
    painter.setPen(kSilver);
    painter.setFont(font());
    painter.drawText(rect().adjusted(TextInset, TextInset, -TextInset, -TextInset),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, MessageLabelText(FText));
}
