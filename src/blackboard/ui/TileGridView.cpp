/*
 * Draws a grid of equal cells and turns mouse input into item indexes. FGrid does the arithmetic
 * in content coordinates, while the scroll bar holds the top row, so the pixel offset is the top
 * row times the row height. Relayout must be called to set the item count and row height, and
 * again after a resize, which this class only announces. Scrolling, by the user or through
 * SetTopRow, arrives in scrollContentsBy, which repaints and reports the new top row.
 */
#include "blackboard/ui/TileGridView.h"

#include "shell/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

TTileGridView::TTileGridView(int minColWidth, QWidget* parent)
    : QAbstractScrollArea(parent), FMinColWidth(minColWidth)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
}

int TTileGridView::TopRow() const { return verticalScrollBar()->value(); }

void TTileGridView::SetTopRow(int row) { verticalScrollBar()->setValue(row); }

int TTileGridView::IndexAtViewport(const QPoint& pos) const
{
    int col = 0, row = 0;
    // Moves the point from viewport to content coordinates: with rows of 100 and top row 3, y = 50
    // becomes 350.
    if (!FGrid.CellAt(pos.x(), pos.y() + TopRow() * FGrid.RowHeight(), col, row))
        return -1;
    return FGrid.IndexAt(col, row);
}

QRect TTileGridView::ItemRect(int index) const
{
    if (index < 0 || index >= FGrid.ItemCount())
        return {};
    // The reverse shift of IndexAtViewport. Items scrolled off the top get a negative y, and an
    // invalid index gives an empty rectangle, which UpdateItem ignores.
    return FGrid.CellRect(FGrid.ColOf(index), FGrid.RowOf(index)).translated(0, -TopRow() * FGrid.RowHeight());
}

void TTileGridView::UpdateItem(int index)
{
    const QRect rect = ItemRect(index);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void TTileGridView::Relayout(int itemCount, int rowHeight, int showIndex)
{
    FItemCount = itemCount;
    FRowHeight = rowHeight;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Takes the width of the whole widget plus the bar's extent, not the viewport's width, which
    // changes when the bar appears or goes.
    FGrid.Layout(TTileGrid::UsableWidth(width(), 1, scrollBar), itemCount, FMinColWidth, rowHeight);
    const int viewHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // Read before setRange, which may already clamp the value. If the top row was 12 and the new
    // maximum is 8, the grid ends at 8 and TopRowChanged reports it.
    const int before = bar->value();
    {
        // Blocked so that intermediate values don't reach scrollContentsBy. The signal goes out at
        // most once, below, when the layout is complete.
        const QSignalBlocker block(bar);
        bar->setRange(0, FGrid.MaxTopRow(viewHeight));
        bar->setPageStep(FGrid.VisibleRows(viewHeight));
        bar->setValue(FGrid.ScrollIntoView(showIndex, std::min(before, bar->maximum()), viewHeight));
    }
    viewport()->update();
    if (bar->value() != before)
        emit TopRowChanged(bar->value());
}

void TTileGridView::DrawTag(QPainter& painter, const QImage& tag, const QPoint& topLeft, int typeId)
{
    painter.drawImage(topLeft, tag);
    painter.setPen(QColor(116, 116, 116));
    painter.setFont(UiFont(PointSizeToPixels(11)));
    // The maximum keeps the text width from going negative when the tag is null or narrower than
    // 10.
    const QRect text(topLeft.x() + 10, topLeft.y(), std::max(tag.width() - 10, 0), tag.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, TTileGrid::NumberText(typeId));
}

void TTileGridView::DrawSelection(QPainter& painter, const QRect& cell)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, which lies 4 inside the cell, so a stroke of 4 covers the
    // pixels from 2 to 6.
    painter.setPen(QPen(QColor(255, 204, 0), 4));
    // A rounded rectangle with a corner of 20 has radii of 10.
    painter.drawRoundedRect(QRectF(cell.adjusted(2, 2, -2, -2)).adjusted(2, 2, -2, -2), 10, 10);
    painter.restore();
}

void TTileGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), GridColor());
    const int top = TopRow();
    // One row more than VisibleRows, for the row cut off at the bottom edge; the loop also stops
    // at the last row.
    const int rows = FGrid.VisibleRows(viewport()->height()) + 1;
    for (int row = top; row < top + rows && row < FGrid.Rows(); ++row) {
        for (int col = 0; col < FGrid.Columns(); ++col) {
            const int index = FGrid.IndexAt(col, row);
            if (index < 0)
                continue;
            const QRect cell = ItemRect(index);
            if (!cell.intersects(event->rect()))
                continue;
            // Clipping and restoring for each cell keeps what PaintCell draws or sets, such as
            // DrawTag's pen and font, out of the next one.
            painter.save();
            painter.setClipRect(cell);
            PaintCell(painter, index, cell);
            painter.restore();
        }
    }
}

void TTileGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    emit ViewportResized();
}

void TTileGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A press on a row shown only in part would scroll it into view; the grid
        // takes the focus and stays where it is.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TTileGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The index is -1 when the release falls on no cell, so receivers must check it.
        emit CellReleased(IndexAtViewport(event->position().toPoint()), event->position().toPoint());
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TTileGridView::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMovedAt(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TTileGridView::scrollContentsBy(int, int)
{
    // The arguments count rows, not pixels, so the view is repainted whole and not shifted.
    viewport()->update();
    emit TopRowChanged(TopRow());
}
