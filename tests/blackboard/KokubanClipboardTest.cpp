/*
 * Checks copying, clearing and pasting of grid cells as tab-separated text, using plain strings
 * and grids in memory instead of the system clipboard. The paste planner splits the text, fits it
 * to the selection, the text columns and the rows, and calls back with a question before it covers
 * a block, adds rows or cuts long text. TAsker plays the user: it gives one fixed answer and keeps
 * what was asked, with the block in question. Rectangles are left, top, right, bottom in cell
 * numbers; row 0 holds the titles and counts in RowCount.
 */
#include "blackboard/KokubanClipboard.h"

#include "blackboard/KokubanGridData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A grid of three text columns (limits 5, 5 and 10), the image and delete columns,
// and rows 1 to rows.
struct TGrid {
    explicit TGrid(int rows = 5)
    {
        // Filled one by one and then moved, because each column owns its checker through a
        // unique_ptr and cannot be copied.
        std::vector<TKokubanGridColumn> columns;
        for (int max : {5, 5, 10})
            columns.push_back({QStringLiteral("c"), std::make_unique<TMaxCountChecker>(1, max, ketValue, kftText,
                                                                                       QStringLiteral("f"))});
        Data.SetTitles(std::move(columns));
        // One more for the title row: five rows give a RowCount of 6.
        Data.SetRowCount(rows + 1);
    }
    // Row r's cells of columns 1 to 3, joined by "|".
    QString Row(int r) const
    {
        return QStringList{Data.CellText(1, r), Data.CellText(2, r), Data.CellText(3, r)}.join(u'|');
    }
    TKokubanGridData Data;
};

// Answers every question with answer and records them.
struct TAsker {
    TPasteAnswer Answer = TPasteAnswer::Yes;
    std::vector<std::pair<TPasteQuestion, TGridRect>> Asked;
    // The function returned keeps a pointer to this asker, which must outlive the planner it is
    // given to.
    TPasteAsker Fn()
    {
        return [this](TPasteQuestion q, const TGridRect& block) {
            Asked.emplace_back(q, block);
            return Answer;
        };
    }
};

// A selection of one cell, column 2 of row 2; a single cell is what makes the planner ask before
// it covers a block.
const TGridRect kCell22{2, 2, 2, 2};

TEST(KokubanClipboard, CopyWritesTsvThatSurvivesAPaste)
{
    TGrid grid;
    grid.Data.SetCellText(1, 1, QStringLiteral("a"));
    grid.Data.SetCellText(2, 1, QStringLiteral("b "));  // trailing blank stays
    grid.Data.SetCellText(1, 2, QStringLiteral("x\r\ny"));
    grid.Data.SetCellText(2, 2, QStringLiteral("t\tu"));
    grid.Data.SetCellText(3, 2, QStringLiteral("5\""));
    grid.Data.SetCellText(2, 4, QStringLiteral("m"));
    // Empty cells at the end of a row are dropped, so row 1 has one tab and the empty row 3 is a
    // bare line break, while the empty first cell of row 4 keeps its tab. Cells with a line break,
    // tab or quote are quoted and inner quotes doubled: 5" becomes "5""".
    const QString tsv = KokubanCopyAsTsv(grid.Data, {1, 1, 3, 4});
    EXPECT_EQ(tsv, QStringLiteral("a\tb \r\n\"x\r\ny\"\t\"t\tu\"\t\"5\"\"\"\r\n\r\n\tm\r\n"));

    // Pasted back elsewhere, every cell comes back as it was.
    TGrid other;
    TAsker asker;
    ASSERT_TRUE(TKokubanPastePlanner(other.Data, asker.Fn()).Paste(tsv, {1, 1, 3, 4}, TPasteMode::Replace));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(other.Row(r), grid.Row(r)) << r;
    // The selection covers more than one cell and no text is too long, so nothing had to be asked.
    EXPECT_TRUE(asker.Asked.empty());
}

TEST(KokubanClipboard, CutAndClearSkipRowsThatTakeNoText)
{
    // Row 2 stands for a title row.
    struct TView : TKokubanClipGrid {
        // Passes everything on to the grid it refers to, which must outlive it, and differs just
        // in refusing row 2 as a text row.
        TGrid& G;
        explicit TView(TGrid& g) : G(g) {}
        int RowCount() const override { return G.Data.RowCount(); }
        int LastTextCol() const override { return G.Data.LastTextCol(); }
        QString CellText(int c, int r) const override { return G.Data.CellText(c, r); }
        void SetCellText(int c, int r, const QString& t) override { G.Data.SetCellText(c, r, t); }
        const TMaxCountChecker* ColumnChecker(int c) const override { return G.Data.ColumnChecker(c); }
        bool IsTextRow(int row) const override { return row != 2; }
    };
    TGrid grid;
    for (int r = 1; r <= 3; ++r)
        grid.Data.SetCellText(1, r, QString::number(r));
    TView view(grid);
    // The refused row leaves no blank line in the copied text.
    EXPECT_EQ(KokubanCopyAsTsv(view, {1, 1, 1, 3}), QStringLiteral("1\r\n3\r\n"));
    KokubanClearCells(view, {1, 1, 1, 3});
    EXPECT_EQ(grid.Data.CellText(1, 1), QString());
    EXPECT_EQ(grid.Data.CellText(1, 2), QStringLiteral("2"));
    EXPECT_EQ(grid.Data.CellText(1, 3), QString());

    // Pasting three lines onto the row above a title row: the second line goes to
    // the first row after it.
    TAsker asker;
    // Three lines on one selected cell would normally raise the block question; the option turns
    // it off. Line A goes to row 1, B skips row 2 and goes to row 3, and C to row 4.
    TKokubanPastePlanner(view, asker.Fn(), {.AskBeforeBlock = false})
        .Paste(QStringLiteral("A\nB\nC\n"), {1, 1, 1, 1}, TPasteMode::Replace);
    EXPECT_EQ(grid.Data.CellText(1, 1), QStringLiteral("A"));
    EXPECT_EQ(grid.Data.CellText(1, 2), QStringLiteral("2"));
    EXPECT_EQ(grid.Data.CellText(1, 3), QStringLiteral("B"));
    EXPECT_EQ(grid.Data.CellText(1, 4), QStringLiteral("C"));
    EXPECT_TRUE(asker.Asked.empty());
}

TEST(KokubanClipboard, OneSelectedCellAsksBeforeExtendingOrCoveringABlock)
{
    // Four columns wide, one more than the grid has for text, so the last number of each line is
    // cut even when pasting starts at column 1.
    const QString threeByFour = QStringLiteral("1\t2\t3\t4\r\n5\t6\t7\t8\r\n9\t10\t11\t12\r\n");
    // The block is what each question must name, and is left empty where no question is expected.
    // The row count includes the title row.
    struct TCase {
        const char* name;
        QString text;
        TGridRect selection;
        TPasteAnswer answer;
        std::vector<TPasteQuestion> asked;
        TGridRect block;
        int rowCount;
        std::vector<QString> rows;  // rows 1 to 5 after the paste
    };
    // From row 4 the three lines need rows 4 to 6, but 5 is the last, so rows are asked for: no
    // pastes two lines, yes raises the count from 6 to 7. From column 2 only columns 2 and 3 take
    // text, so each line loses two numbers. A selected block of 2 by 2 cuts the text to itself
    // without a question, so its Cancel is not used.
    const std::vector<TCase> cases = {
        {"single cell pastes at once", QStringLiteral("z"), kCell22, TPasteAnswer::Cancel, {}, {}, 6,
         {"||", "|z|", "||", "||", "||"}},
        {"extend: no pastes what fits", threeByFour, {1, 4, 1, 4}, TPasteAnswer::No,
         {TPasteQuestion::ExtendRows}, {1, 4, 3, 6}, 6, {"||", "||", "||", "1|2|3", "5|6|7"}},
        {"extend: yes adds the rows", threeByFour, {1, 4, 1, 4}, TPasteAnswer::Yes,
         {TPasteQuestion::ExtendRows}, {1, 4, 3, 6}, 7, {"||", "||", "||", "1|2|3", "5|6|7"}},
        {"extend: cancel stops", threeByFour, {1, 4, 1, 4}, TPasteAnswer::Cancel,
         {TPasteQuestion::ExtendRows}, {1, 4, 3, 6}, 6, {"||", "||", "||", "||", "||"}},
        {"block cut before the image column: OK", threeByFour, kCell22, TPasteAnswer::Yes,
         {TPasteQuestion::UpdateBlock}, {2, 2, 3, 4}, 6, {"||", "|1|2", "|5|6", "|9|10", "||"}},
        {"block: cancel stops", threeByFour, kCell22, TPasteAnswer::Cancel,
         {TPasteQuestion::UpdateBlock}, {2, 2, 3, 4}, 6, {"||", "||", "||", "||", "||"}},
        {"selected block pastes at once, cut to it", threeByFour, {1, 1, 2, 2}, TPasteAnswer::Cancel, {}, {}, 6,
         {"1|2|", "5|6|", "||", "||", "||"}},
    };
    for (const TCase& c : cases) {
        TGrid grid;
        TAsker asker;
        asker.Answer = c.answer;
        TKokubanPastePlanner(grid.Data, asker.Fn()).Paste(c.text, c.selection, TPasteMode::Replace);
        std::vector<TPasteQuestion> asked;
        for (const auto& [q, block] : asker.Asked) {
            asked.push_back(q);
            EXPECT_EQ(block, c.block) << c.name;
        }
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(grid.Data.RowCount(), c.rowCount) << c.name;
        // Only the case that adds a row has a row 6; it gets the third line.
        if (c.rowCount == 7) {
            EXPECT_EQ(grid.Row(6), QStringLiteral("9|10|11")) << c.name;
        }
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(grid.Row(r), c.rows[size_t(r - 1)]) << c.name << " row " << r;
    }
}

TEST(KokubanClipboard, ModesLineBreaksAndLimits)
{
    struct TCase {
        const char* name;
        QString text;
        TPasteMode mode;
        TPasteAnswer answer;
        bool askedTooLong;
        QString row1;  // cells of row 1 (before: "ab", "cd", "")
    };
    // The limits are 5, 5 and 10. "123456" is cut to "12345", and the empty second field replaces
    // "cd" with nothing. The limit applies to the finished cell: "1234" fits alone, but behind
    // "ab" it makes 6 and is cut to "ab123", while "123" in front of "ab" makes exactly 5 and
    // raises no question.
    const std::vector<TCase> cases = {
        {"replace", QStringLiteral("x\ty\r\n"), TPasteMode::Replace, TPasteAnswer::Yes, false, "x|y|"},
        {"behind", QStringLiteral("x\ty"), TPasteMode::Behind, TPasteAnswer::Yes, false, "abx|cdy|"},
        {"in front", QStringLiteral("x\ty"), TPasteMode::InFront, TPasteAnswer::Yes, false, "xab|ycd|"},
        {"quoted line feed becomes CR LF", QStringLiteral("\"p\nq\"\t\"r\r\ns\""), TPasteMode::Replace,
         TPasteAnswer::Yes, false, "p\r\nq|r\r\ns|"},
        {"too long: OK cuts", QStringLiteral("123456\t\t12345678901"), TPasteMode::Replace, TPasteAnswer::Yes, true,
         "12345||1234567890"},
        {"too long: cancel stops", QStringLiteral("123456"), TPasteMode::Replace, TPasteAnswer::Cancel, true,
         "ab|cd|"},
        {"too long only with the cell's text", QStringLiteral("1234"), TPasteMode::Behind, TPasteAnswer::Yes, true,
         "ab123|cd|"},
        {"fits in front", QStringLiteral("123"), TPasteMode::InFront, TPasteAnswer::Yes, false, "123ab|cd|"},
    };
    for (const TCase& c : cases) {
        TGrid grid;
        grid.Data.SetCellText(1, 1, QStringLiteral("ab"));
        grid.Data.SetCellText(2, 1, QStringLiteral("cd"));
        TAsker asker;
        asker.Answer = c.answer;
        // A selected block: no block question, only the limit one.
        TKokubanPastePlanner(grid.Data, asker.Fn()).Paste(c.text, {1, 1, 3, 1}, c.mode);
        EXPECT_EQ(!asker.Asked.empty(), c.askedTooLong) << c.name;
        if (!asker.Asked.empty()) {
            // The selection is a block, so a question about the block would be wrong here; the
            // limit must be what is asked.
            EXPECT_EQ(asker.Asked.front().first, TPasteQuestion::TooLong) << c.name;
        }
        EXPECT_EQ(grid.Row(1), c.row1) << c.name;
    }
}

TEST(KokubanClipboard, NothingToPaste)
{
    TGrid grid;
    TAsker asker;
    TKokubanPastePlanner planner(grid.Data, asker.Fn());
    EXPECT_FALSE(planner.Paste(QString(), kCell22, TPasteMode::Replace));
    // The image column takes no text.
    EXPECT_FALSE(planner.Paste(QStringLiteral("a\tb\nc"), {4, 1, 4, 1}, TPasteMode::Replace));
    // Having nothing to paste is reported by the return value and not by a question.
    EXPECT_TRUE(asker.Asked.empty());
    EXPECT_EQ(grid.Data.CellText(4, 1), QString());
    // A carriage return without a line feed is dropped, a lone line feed gets one, and CR LF
    // stays: "a\r\rb" becomes "ab".
    EXPECT_EQ(NormalizePastedLineBreaks(QStringLiteral("a\r\rb\nc\r\n")), QStringLiteral("ab\r\nc\r\n"));
}

}  // namespace
