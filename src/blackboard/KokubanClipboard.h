#pragma once
// Clipboard exchange of the blackboard editors with spreadsheets: a selection copied
// as tab-separated text, and pasted tab-separated text planned onto a grid (the rows
// to extend, the block to confirm, texts over a column's limit, the three paste
// modes, line breaks, cutting per column). Works on any grid through TKokubanClipGrid;
// the questions go to the caller, which asks the user.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TMaxCountChecker;

// Cells from (Left, Top) to (Right, Bottom), both corners included; columns and rows
// are the grid's own numbers (row 0 and column 0 are the fixed header cells).
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool IsSingleCell() const { return Left == Right && Top == Bottom; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
    bool operator==(const TGridRect&) const = default;
};

// What the clipboard needs of a grid.
class TKokubanClipGrid {
public:
    virtual ~TKokubanClipGrid() = default;
    // Number of rows, the fixed row 0 included.
    virtual int RowCount() const = 0;
    // Only asked for when the caller lets the paste extend the rows.
    virtual void SetRowCount(int count) { (void)count; }
    // The last column that takes text (the columns after it hold images or buttons).
    virtual int LastTextCol() const = 0;
    virtual QString CellText(int col, int row) const = 0;
    virtual void SetCellText(int col, int row, const QString& text) = 0;
    // The limit of a column, or null for a column without one.
    virtual const TMaxCountChecker* ColumnChecker(int col) const = 0;
    // False for rows that neither take pasted lines nor are copied (title rows).
    virtual bool IsTextRow(int row) const
    {
        (void)row;
        return true;
    }
};

// Tab-separated text of rows of cells: each cell followed by a tab, the tabs after the
// last non-empty cell left out, each line ended by CR LF. A cell that holds a line
// break, a tab or a double quote is written in double quotes with inner quotes
// doubled, so a spreadsheet gives it back whole.
QString KokubanCellsToTsv(const std::vector<QStringList>& rows);
// The selected cells of the grid's text rows as KokubanCellsToTsv writes them.
QString KokubanCopyAsTsv(const TKokubanClipGrid& grid, const TGridRect& selection);
// Empties the selected cells of the grid's text rows.
void KokubanClearCells(TKokubanClipGrid& grid, const TGridRect& selection);

// Tab-separated text split into rows of cells (quoted cells, CR, LF or CR LF line
// ends); no rows for an empty text.
std::vector<QStringList> SplitTsvRows(const QString& text);
// The text without carriage returns and with every line feed turned into CR LF.
QString NormalizePastedLineBreaks(const QString& text);

// How a pasted text meets the cell's text (the tags of the paste commands).
enum class TPasteMode { Replace = 0, Behind = 1, InFront = 2 };

enum class TPasteQuestion {
    ExtendRows,   // yes/no/cancel: the pasted rows reach beyond the last row
    UpdateBlock,  // OK/cancel: the block the paste covers
    TooLong,      // OK/cancel: some pasted texts are cut to their column's limit
};
enum class TPasteAnswer { Yes, No, Cancel };  // Yes also stands for OK

// The texts of the questions.
QString PasteQuestionText(TPasteQuestion question);

// Asks one question; block is the range the paste covers (for UpdateBlock, the range
// to show selected while the question is open).
using TPasteAsker = std::function<TPasteAnswer(TPasteQuestion question, const TGridRect& block)>;

struct TPasteOptions {
    // One selected cell: ask before extending the rows and confirm the block first.
    bool AskBeforeBlock = true;
};

class TKokubanPastePlanner {
public:
    TKokubanPastePlanner(TKokubanClipGrid& grid, TPasteAsker ask, TPasteOptions options = {});

    // Pastes the clipboard text onto the selection (see the comments in the source
    // for the steps); false when nothing was pasted (empty text or a question
    // cancelled).
    bool Paste(const QString& clipboardText, const TGridRect& selection, TPasteMode mode);

private:
    // The grid row of each pasted row that lands in the area: text rows only, from
    // the area's top to its bottom.
    std::vector<int> TargetRows(const TGridRect& area, size_t pastedRows) const;
    static QString Combine(TPasteMode mode, const QString& cell, const QString& pasted);

    TKokubanClipGrid& FGrid;
    TPasteAsker FAsk;
    TPasteOptions FOptions;
};
