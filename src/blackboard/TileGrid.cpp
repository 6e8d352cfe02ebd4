/*
 * Does the integer arithmetic of a scrolling tile grid: which item lies in which cell, how far the
 * grid can scroll, and which items need drawing or thumbnails. Layout has to run first, since the
 * queries use the counts and sizes it stores. The scroll position isn't kept here; callers pass it
 * in as the top row.
 */
#include "blackboard/TileGrid.h"

#include <algorithm>

QString TTileGrid::NumberText(int typeId)
{
    return QStringLiteral("No.%1").arg(typeId + 1);
}

void TTileGrid::Layout(int usableWidth, int itemCount, int minColWidth, int rowHeight)
{
    FItemCount = std::max(itemCount, 0);
    // A width of 500 with a minimum of 120 gives 4 columns, widened to 125; 10 items then take (10
    // + 3) / 4 = 3 rows.
    FColumns = std::max(usableWidth / std::max(minColWidth, 1), 1);
    FRows = (FItemCount + FColumns - 1) / FColumns;
    FColWidth = std::max(usableWidth / FColumns, 0);
    FRowHeight = std::max(rowHeight, 1);
}

int TTileGrid::IndexAt(int col, int row) const
{
    if (col < 0 || col >= FColumns || row < 0)
        return -1;
    const long long index = (long long)row * FColumns + col;
    return index < FItemCount ? int(index) : -1;
}

bool TTileGrid::CellAt(int x, int y, int& col, int& row) const
{
    if (x < 0 || y < 0 || FColWidth <= 0)
        return false;
    col = x / FColWidth;
    row = y / FRowHeight;
    return col < FColumns && row < FRows;
}

int TTileGrid::VisibleRows(int viewHeight) const
{
    return std::max(viewHeight / FRowHeight, 1);
}

int TTileGrid::MaxTopRow(int viewHeight) const
{
    // Counts whole rows only: with 5 rows of 100 and a view of 250, the last top row is 5 - 2 = 3.
    return std::max(FRows - viewHeight / FRowHeight, 0);
}

int TTileGrid::ScrollIntoView(int index, int topRow, int viewHeight) const
{
    if (index < 0 || index >= FItemCount)
        return topRow;
    const int row = RowOf(index);
    const int visible = VisibleRows(viewHeight);
    if (row < topRow)
        return row;
    // Scrolls just far enough to make the row the last whole one: row 5 with 2 visible rows gives
    // top row 4.
    if (row >= topRow + visible)
        return std::max(row - visible + 1, 0);
    return topRow;
}

bool TTileGrid::IsPartlyVisible(int row, int topRow, int viewHeight) const
{
    if (viewHeight < FRowHeight)
        return true;
    const int bottom = (row - topRow + 1) * FRowHeight;
    return row >= topRow && bottom > viewHeight;
}

std::vector<int> TTileGrid::VisibleItems(int topRow, int viewHeight) const
{
    std::vector<int> items;
    const int first = std::max(topRow, 0) * FColumns;
    // One row more than fits, for the row cut off at the bottom.
    const int count = FColumns * (VisibleRows(viewHeight) + 1);
    for (int i = first; i < FItemCount && i < first + count; ++i)
        items.push_back(i);
    return items;
}

std::vector<int> TTileGrid::ThumbnailQueue(int topRow, int preTopRow, int viewHeight) const
{
    std::vector<int> jobs = VisibleItems(topRow, viewHeight);
    // After the visible items comes a band twice their number in the scroll direction, nearest
    // first: 8 visible items queue up to 16 more, going backwards when scrolling up.
    const int band = 2 * int(jobs.size());
    const int first = std::max(topRow, 0) * FColumns;
    if (topRow < preTopRow) {
        for (int i = first - 1; i >= 0 && i >= first - band; --i)
            jobs.push_back(i);
    } else {
        const int next = first + int(jobs.size());
        for (int i = next; i < FItemCount && i < next + band; ++i)
            jobs.push_back(i);
    }
    return jobs;
}
