#pragma once
// The tile grid that the template, catalogue and confirmation pages share: a view
// that scrolls by whole rows (the scroll bar's value is the top row), lays out its
// cells through TTileGrid and lets the page paint each cell. A left press on a row
// shown only in part focuses the grid and does not scroll it; the release reports
// the cell. Pages subclass it and paint in PaintCell.

#include "blackboard/TileGrid.h"

#include <QAbstractScrollArea>
#include <QImage>

class TTileGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr QColor GridColor() { return QColor(40, 41, 42); }

    explicit TTileGridView(int minColWidth, QWidget* parent = nullptr);

    const TTileGrid& Grid() const { return FGrid; }
    int TopRow() const;
    void SetTopRow(int row);
    // The item of the cell under a viewport point, -1 for none.
    int IndexAtViewport(const QPoint& pos) const;
    // The rectangle of an item's cell in viewport coordinates.
    QRect ItemRect(int index) const;
    void UpdateItem(int index);
    // Lays the cells out again for the given item count and row height; scrolls
    // the item showIndex into view (-1: keeps the top row).
    void Relayout(int itemCount, int rowHeight, int showIndex = -1);

    // The "KOKUBAN_TAG" picture and its "No.%d" on the tag's right part.
    static void DrawTag(QPainter& painter, const QImage& tag, const QPoint& topLeft, int typeId);
    // The rounded frame of a selected tile: inset 2, RGB 255, 204, 0, 4 wide, corner 20.
    static void DrawSelection(QPainter& painter, const QRect& cell);

signals:
    void CellReleased(int index, const QPoint& viewportPos);
    void TopRowChanged(int topRow);
    void ViewportResized();
    void MouseMovedAt(const QPoint& viewportPos);

protected:
    virtual void PaintCell(QPainter& painter, int index, const QRect& cell) = 0;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TTileGrid FGrid;
    int FMinColWidth;
    int FItemCount = 0;
    int FRowHeight = 1;
};
