#pragma once
// The cells of the blackboard grid editor: one row per blackboard, one column per text
// entry of the chosen template (each with its character limit), then the image column
// ("豆図") and the delete-button column ("..."). Column 0 and row 0 are the fixed
// cells (row numbers, captions). Builds the blackboards from the rows that hold
// anything.

#include "blackboard/KokubanClipboard.h"
#include "blackboard/KokubanData.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/MaxCountChecker.h"
#include "shell/AppTypes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKokubanTmpl;

// One entry column: its caption and its limit (which also names the field and the
// entry the column stands for).
struct TKokubanGridColumn {
    QString Caption;
    std::unique_ptr<TMaxCountChecker> Checker;
};

class TKokubanGridData : public TKokubanClipGrid {
public:
    static constexpr int InitialColCount = 2;
    static constexpr int InitialRowCount = 101;  // the fixed row and 100 rows
    static constexpr int AddRowStep = 10;
    // Fixed widths of the row-number, image and delete columns.
    static constexpr int NumberColWidth = 48;
    static constexpr int MamezuColWidth = 104;
    static constexpr int WorkColWidth = 60;
    static constexpr int HeaderRowHeight = 32;
    static constexpr int DefaultRowHeight = 52;
    // An entry column is never narrower than this, however small the grid.
    static constexpr int MinEntryColWidth = 24;

    TKokubanGridData();

    // The entry columns of a template: for each field of type construction name,
    // album name, company, text or remarks, in order, one column per entry, except
    // the value entry of a construction-name or company field.
    static std::vector<TKokubanGridColumn> ColumnsFromTemplate(const TKokubanTmpl& tmpl);

    // Stores what every blackboard made receives (alpha 255) and builds the columns
    // from the installed template of that app and type; the rows keep their cells.
    // A template that cannot be read raises its error and changes nothing.
    void SetKokubanData(TTargetAppType tat, const QString& koujiName, TKokubanColor color, int kokubanType);
    // Sets the entry columns followed by the image and delete columns. The rows keep
    // their texts in the entry columns that remain (texts of columns that go are
    // dropped) and their images.
    void SetTitles(std::vector<TKokubanGridColumn> titles);

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    int KokubanType() const { return FKokubanType; }
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    const QString& KoujiName() const { return FKoujiName; }
    TKokubanTextInfo KokubanTextInfo;

    int ColCount() const { return FColCount; }
    int EntryColCount() const { return int(FColumns.size()); }
    // -1 before the columns are set.
    int MamezuColIndex() const { return FMamezuColIndex; }
    int WorkColIndex() const { return FWorkColIndex; }
    bool IsEntryCol(int col) const { return col >= 1 && col <= EntryColCount(); }
    // Row 0: "No", the captions, "豆図", "...".
    QString Caption(int col) const;
    // Widths of all columns for a grid of that client width.
    std::vector<int> ColumnWidths(int clientWidth, int borderWidth) const;

    // TKokubanClipGrid
    int RowCount() const override { return int(FRows.size()) + 1; }
    // At least two (the fixed row and one row); new rows are empty.
    void SetRowCount(int count) override;
    int LastTextCol() const override { return EntryColCount(); }
    QString CellText(int col, int row) const override;
    void SetCellText(int col, int row, const QString& text) override;
    const TMaxCountChecker* ColumnChecker(int col) const override;

    // Sets a typed text. A text over its column's limit is cut to the limit; the
    // limit is returned then (0 otherwise), for the message.
    int SetTypedText(int col, int row, const QString& text);
    // Deletes rows first..last (grid rows, clipped to the rows there are); when only
    // the fixed row would remain, one empty row is left.
    void DeleteRows(int first, int last);
    // Spreads the image files that exist, in natural order, over the rows whose image
    // cell is empty (each after the one used last, from row 1), adding ten rows when
    // they run out. Returns how many were placed.
    int SetMamezuFiles(QStringList files);

    // A row counts when any cell after column 0 holds a text that is not empty after
    // trimming (an image alone counts).
    bool RowCounts(int row) const;
    int ModifiedDataCount() const;
    // New blackboards from the counted rows, in row order. A template that cannot be
    // read raises its error.
    std::vector<std::unique_ptr<TKokubanData>> ListupModifiedKokubanData() const;

private:

    TTargetAppType FTargetAppType = tatNone;
    int FKokubanType = 0;
    TKokubanColor FKokubanColor = kcGreen;
    int FKokubanAlpha = 255;
    QString FKoujiName;
    std::vector<TKokubanGridColumn> FColumns;
    int FColCount = InitialColCount;
    int FMamezuColIndex = -1;
    int FWorkColIndex = -1;
    // Rows 1 and below; each holds ColCount cells (column 0 stays empty).
    std::vector<std::vector<QString>> FRows;
};

// The image files a folder of small diagrams gives: the files directly in each folder
// (no subfolders) whose extension is ".jpg", ".jpeg" or ".bmp" in any case, folder by
// folder, each folder's by name; paths that are no folder add nothing. Names are read
// as bytes, UTF-8 else code page 932; a file of a code-page-932 name is given as a link
// of its decoded name (in the program's temporary folder) to its own bytes. Entries that
// cannot be read are named in the log.
QStringList ListMamezuFolderFiles(const QStringList& folders);
