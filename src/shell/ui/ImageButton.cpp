/*
 * Draws an image button and a link label as plain widgets that emit clicked, and offers two
 * helpers that place widgets around a centre line. The button keeps its pressed state in FDown
 * between press and release, and painting reads it.
 */
#include "shell/ui/ImageButton.h"

#include "shell/DrawPngUtils.h"

#include <QMouseEvent>
#include <QPainter>

TImageButton::TImageButton(const QString& imageName, QWidget* parent) : QWidget(parent), FImageName(imageName)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TImageButton::SetImageName(const QString& name)
{
    FImageName = name;
    update();
}

void TImageButton::SetPressedImageName(const QString& name)
{
    FPressedImageName = name;
    update();
}

void TImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A pressed image replaces the shift; without one the normal image is drawn one pixel right
    // and down.
    if (FDown && !FPressedImageName.isEmpty())
        DrawPngResourceCentered(painter, rect(), FPressedImageName);
    else
        DrawPngResourceCentered(painter, rect().translated(FDown ? 1 : 0, FDown ? 1 : 0), FImageName);
}

void TImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDown = true;
    update();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release that follows a left press here counts. Releasing outside the button resets it
    // without a click.
    if (event->button() != Qt::LeftButton || !FDown)
        return;
    FDown = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

TLinkLabel::TLinkLabel(const QString& text, const QColor& color, const QFont& font, QWidget* parent)
    : QWidget(parent), FText(text), FColor(color)
{
    QFont f = font;
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    // The label is sized to its text, so the placing helpers can centre it by its width.
    resize(fontMetrics().horizontalAdvance(text) + 2, fontMetrics().height());
}

void TLinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(FColor);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FText);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PlaceSideBySide(QWidget* left, QWidget* right, int centreX, int top, int gap)
{
    // Widths 100 and 40 with gap 8 make 148; around centreX 400 the left widget goes to 326 and
    // the right one to 434.
    const int total = left->width() + gap + right->width();
    left->move(centreX - total / 2, top);
    right->move(left->x() + left->width() + gap, top);
}

void PlaceCentredAt(QWidget* widget, int centreX, int top) { widget->move(centreX - widget->width() / 2, top); }
