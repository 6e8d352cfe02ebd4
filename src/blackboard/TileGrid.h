#pragma once
// The arithmetic of the tile grids of the registration pages (templates, catalogue
// entries, blackboards to confirm): how many columns fit, how many rows the items
// take, which item stands in which cell, which row comes to the top to show an item,
// and which items the thumbnail maker should prepare next. No widgets: the pages ask
// it and paint.

#include <QRect>
#include <QString>
#include <vector>

class TTileGrid {
public:
    // The width the cells share: the grid's width less four system borders and the
    // width of a vertical scroll bar.
    static int UsableWidth(int gridWidth, int borderWidth, int scrollBarWidth)
    {
        return gridWidth - 4 * borderWidth - scrollBarWidth;
    }
    // "No.%d" with the 1-based number of a template type id.
    static QString NumberText(int typeId);

    // Columns of at least minColWidth (at least one), rows rounded up, the column
    // width shared out evenly.
    void Layout(int usableWidth, int itemCount, int minColWidth, int rowHeight);

    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    int ColWidth() const { return FColWidth; }
    int RowHeight() const { return FRowHeight; }
    int ItemCount() const { return FItemCount; }

    // The item of a cell, -1 for an empty cell or one outside the grid.
    int IndexAt(int col, int row) const;
    int ColOf(int index) const { return index % FColumns; }
    int RowOf(int index) const { return index / FColumns; }
    // A cell in content coordinates (row 0 at y 0).
    QRect CellRect(int col, int row) const { return {col * FColWidth, row * FRowHeight, FColWidth, FRowHeight}; }
    // The cell at a point of the content, or false outside every cell.
    bool CellAt(int x, int y, int& col, int& row) const;

    // Whole rows that fit into a view of that height (at least one).
    int VisibleRows(int viewHeight) const;
    // The largest top row that still fills the view.
    int MaxTopRow(int viewHeight) const;
    // The top row that shows the row of an item: unchanged when it is in view, that
    // row on top when it stands above, at the bottom when it stands below.
    int ScrollIntoView(int index, int topRow, int viewHeight) const;
    // A row that the view (with that top row) shows only in part, or any row while
    // the view is lower than one row.
    bool IsPartlyVisible(int row, int topRow, int viewHeight) const;

    // The items on screen from the top row on plus one row more.
    std::vector<int> VisibleItems(int topRow, int viewHeight) const;
    // The next jobs of a thumbnail maker: the visible items, then up to twice as many
    // more, going backwards from the first visible one when the grid was scrolled up
    // since preTopRow, else forwards after the visible ones.
    std::vector<int> ThumbnailQueue(int topRow, int preTopRow, int viewHeight) const;

private:
    int FColumns = 1;
    int FRows = 0;
    int FColWidth = 0;
    int FRowHeight = 1;
    int FItemCount = 0;
};
