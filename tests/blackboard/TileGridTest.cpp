#include "blackboard/TileGrid.h"

#include <gtest/gtest.h>

namespace {

// Column count and width by usable width (210 per column, at least one), rows rounded up.
TEST(TileGrid, ColumnsRowsAndWidths)
{
    struct Case {
        int usable, items, columns, rows, colWidth;
    } cases[] = {
        {100, 3, 1, 3, 100},   // narrower than one column still shows one
        {0, 2, 1, 2, 0},       // no room at all
        {209, 1, 1, 1, 209},
        {210, 1, 1, 1, 210},
        {420, 5, 2, 3, 210},
        {1000, 9, 4, 3, 250},  // 1000 / 210 = 4, 1000 / 4 = 250
        {1000, 0, 4, 0, 250},
        {1000, 8, 4, 2, 250},
    };
    for (const Case& c : cases) {
        TTileGrid grid;
        grid.Layout(c.usable, c.items, 210, 250);
        EXPECT_EQ(grid.Columns(), c.columns) << c.usable << " " << c.items;
        EXPECT_EQ(grid.Rows(), c.rows) << c.usable << " " << c.items;
        EXPECT_EQ(grid.ColWidth(), c.colWidth) << c.usable << " " << c.items;
    }
    EXPECT_EQ(TTileGrid::UsableWidth(900, 1, 17), 879);
}

TEST(TileGrid, CellsAndNumbers)
{
    TTileGrid grid;
    grid.Layout(630, 7, 210, 100);  // 3 columns, rows 0..2, last row one item
    EXPECT_EQ(grid.IndexAt(0, 0), 0);
    EXPECT_EQ(grid.IndexAt(2, 1), 5);
    EXPECT_EQ(grid.IndexAt(0, 2), 6);
    EXPECT_EQ(grid.IndexAt(1, 2), -1);  // empty cell of the last row
    EXPECT_EQ(grid.IndexAt(3, 0), -1);
    EXPECT_EQ(grid.IndexAt(0, -1), -1);
    int col = -1, row = -1;
    ASSERT_TRUE(grid.CellAt(425, 150, col, row));
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(grid.CellRect(col, row), QRect(420, 100, 210, 100));
    EXPECT_FALSE(grid.CellAt(635, 10, col, row));
    EXPECT_FALSE(grid.CellAt(10, 305, col, row));
    EXPECT_EQ(TTileGrid::NumberText(0), QStringLiteral("No.1"));
    EXPECT_EQ(TTileGrid::NumberText(41), QStringLiteral("No.42"));
}

TEST(TileGrid, ScrollIntoViewAndPartlyVisibleRows)
{
    TTileGrid grid;
    grid.Layout(210, 10, 210, 100);  // one column, ten rows
    const int view = 250;            // two whole rows and half of a third
    EXPECT_EQ(grid.VisibleRows(view), 2);
    EXPECT_EQ(grid.MaxTopRow(view), 8);
    EXPECT_EQ(grid.ScrollIntoView(4, 4, view), 4);  // on top already
    EXPECT_EQ(grid.ScrollIntoView(5, 4, view), 4);  // in view
    EXPECT_EQ(grid.ScrollIntoView(2, 4, view), 2);  // above: comes to the top
    EXPECT_EQ(grid.ScrollIntoView(8, 4, view), 7);  // below: comes to the bottom
    EXPECT_EQ(grid.ScrollIntoView(-1, 4, view), 4);
    EXPECT_FALSE(grid.IsPartlyVisible(5, 4, view));
    EXPECT_TRUE(grid.IsPartlyVisible(6, 4, view));
    EXPECT_TRUE(grid.IsPartlyVisible(4, 4, 80));  // view lower than a row
}

// The thumbnail maker gets the screen plus one row, then twice as many in the
// direction of the last scroll.
TEST(TileGrid, ThumbnailQueueFollowsTheScrollDirection)
{
    TTileGrid grid;
    grid.Layout(420, 40, 210, 100);  // two columns, 20 rows
    const int view = 200;            // two rows: six items visible with the extra row
    const std::vector<int> down = grid.ThumbnailQueue(5, 3, view);
    const std::vector<int> expectDown = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    EXPECT_EQ(down, expectDown);
    const std::vector<int> up = grid.ThumbnailQueue(2, 5, view);
    const std::vector<int> expectUp = {4, 5, 6, 7, 8, 9, 3, 2, 1, 0};
    EXPECT_EQ(up, expectUp);
    // At the end nothing runs past the last item.
    const std::vector<int> end = grid.ThumbnailQueue(19, 19, view);
    const std::vector<int> expectEnd = {38, 39};
    EXPECT_EQ(end, expectEnd);
    TTileGrid empty;
    empty.Layout(420, 0, 210, 100);
    EXPECT_TRUE(empty.ThumbnailQueue(0, 0, view).empty());
}

}  // namespace
