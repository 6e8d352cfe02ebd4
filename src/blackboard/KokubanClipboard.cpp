/*
 * Moves texts between a grid and tab-separated clipboard text, and clears cells. Copying collects
 * the selected text rows and quotes cells where needed. Pasting splits the clipboard into rows and
 * cells, fits them to the selection, asks its questions through the given callback and only then
 * writes. The length check and the writing walk the same cells through one helper, so what was
 * checked is what gets written.
 */
#include "blackboard/KokubanClipboard.h"

#include "blackboard/MaxCountChecker.h"
#include "shell/Compat.h"
#include "shell/CsvUtils.h"

#include <algorithm>

namespace {

QString TsvCell(const QString& text)
{
    // These characters would otherwise be taken for a cell or row boundary, or for the start of a
    // quoted cell, when the text is read back.
    const bool quote = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\r' || c == u'\n' || c == u'\t' || c == u'"';
    });
    return quote ? AnsiQuotedStr(text) : text;
}

}  // namespace

QString KokubanCellsToTsv(const std::vector<QStringList>& rows)
{
    QString out;
    for (const QStringList& cells : rows) {
        // Trailing empty cells are dropped, inner ones keep their tabs: "a", "", "b", "" becomes
        // a, two tabs, b. A row with only empty cells ends with last at -1 and still gives a blank
        // line, so the rows below keep their places.
        qsizetype last = cells.size() - 1;
        while (last >= 0 && cells[last].isEmpty())
            --last;
        for (qsizetype i = 0; i <= last; ++i) {
            if (i > 0)
                out += u'\t';
            out += TsvCell(cells[i]);
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString KokubanCopyAsTsv(const TKokubanClipGrid& grid, const TGridRect& selection)
{
    std::vector<QStringList> rows;
    for (int row = selection.Top; row <= selection.Bottom; ++row) {
        // Rows that hold no text are left out completely and leave no blank line in the copy.
        if (!grid.IsTextRow(row))
            continue;
        QStringList cells;
        for (int col = selection.Left; col <= selection.Right; ++col)
            cells.append(grid.CellText(col, row));
        rows.push_back(std::move(cells));
    }
    return KokubanCellsToTsv(rows);
}

void KokubanClearCells(TKokubanClipGrid& grid, const TGridRect& selection)
{
    for (int row = selection.Top; row <= selection.Bottom; ++row) {
        // Rows that hold no text keep their content even inside the selection.
        if (!grid.IsTextRow(row))
            continue;
        for (int col = selection.Left; col <= selection.Right; ++col)
            grid.SetCellText(col, row, QString());
    }
}

std::vector<QStringList> SplitTsvRows(const QString& text)
{
    QStringList lines;
    TCsvUtils::ExtractTsvLines(text, lines);
    std::vector<QStringList> rows;
    rows.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        rows.push_back(CommaTextToList(line));
    return rows;
}

QString NormalizePastedLineBreaks(const QString& text)
{
    // Text without line breaks needs no rebuilding.
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // Dropping each CR and putting one before each LF gives the same result for LF and CR LF
        // input, and does not double the CR of a pair that was already right.
        if (c == u'\r')
            continue;
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out;
}

QString PasteQuestionText(TPasteQuestion question)
{
    switch (question) {
    case TPasteQuestion::ExtendRows:
        return QStringLiteral("クリップボードのデータは、現在の行数を超えています。\r\n\r\n行数を拡張して、データを貼り付けますか？");
    case TPasteQuestion::UpdateBlock:
        return QStringLiteral("選択されている範囲のデータを更新してよろしいですか？");
    case TPasteQuestion::TooLong:
        return QStringLiteral("クリップボードのデータは入力できる文字数を超えています。（超えている部分は切り捨てられます。）\r\n\r\nよろしいですか？");
    }
    return {};
}

TKokubanPastePlanner::TKokubanPastePlanner(TKokubanClipGrid& grid, TPasteAsker ask, TPasteOptions options)
    : FGrid(grid), FAsk(std::move(ask)), FOptions(options)
{
}

QString TKokubanPastePlanner::Combine(TPasteMode mode, const QString& cell, const QString& pasted)
{
    // With "ab" in the cell and "cd" pasted, Behind gives "abcd", InFront "cdab" and Replace "cd".
    switch (mode) {
    case TPasteMode::Behind:
        return cell + pasted;
    case TPasteMode::InFront:
        return pasted + cell;
    case TPasteMode::Replace:
        break;
    }
    return pasted;
}

std::vector<int> TKokubanPastePlanner::TargetRows(const TGridRect& area, size_t pastedRows) const
{
    std::vector<int> rows;
    // A row without text is passed over without using up a pasted row: for area rows 1 to 5 with
    // row 3 not a text row, three pasted rows go to 1, 2 and 4. The result is shorter than the
    // paste when the area runs out.
    for (int row = area.Top; row <= area.Bottom && rows.size() < pastedRows; ++row) {
        if (FGrid.IsTextRow(row))
            rows.push_back(row);
    }
    return rows;
}

bool TKokubanPastePlanner::Paste(const QString& clipboardText, const TGridRect& selection, TPasteMode mode)
{
    // 1. The clipboard's rows and cells.
    const std::vector<QStringList> pasted = SplitTsvRows(clipboardText);
    if (pasted.empty())
        return false;
    const int lastCol = FGrid.LastTextCol();
    TGridRect sel = selection;
    // Row 0 and column 0 are never pasted into. Clamping comes before the single-cell test below,
    // which so judges the clamped selection.
    sel.Left = std::max(sel.Left, 1);
    sel.Top = std::max(sel.Top, 1);
    if (sel.Left > lastCol || sel.Top >= FGrid.RowCount())
        return false;
    int pastedWidth = 0;
    // Rows may differ in length; the widest one decides the block's width.
    for (const QStringList& cells : pasted)
        pastedWidth = std::max(pastedWidth, int(cells.size()));
    const int pastedHeight = int(pasted.size());

    // 2. One selected cell and more than one pasted cell: extend the rows when they
    // run out, else confirm the block the paste covers.
    const bool single = sel.IsSingleCell();
    if (single && FOptions.AskBeforeBlock && (pastedWidth > 1 || pastedHeight > 1)) {
        // Both ends are inclusive: from column 2 a width of 3 reaches column 4, capped at the last
        // text column. A width of 0 counts as 1, so the block does not end left of its start.
        const TGridRect block{sel.Left, sel.Top, std::min(sel.Left + std::max(pastedWidth, 1) - 1, lastCol),
                              sel.Top + pastedHeight - 1};
        // With 6 rows the last is 5. Three rows pasted at row 4 need row 6, so the question comes
        // up, and Yes sets the count to 4 + 3 = 7. An answer other than Yes or Cancel goes on
        // without extending, and the rows that do not fit are dropped.
        if (block.Bottom > FGrid.RowCount() - 1) {
            const TPasteAnswer answer = FAsk(TPasteQuestion::ExtendRows, block);
            if (answer == TPasteAnswer::Cancel)
                return false;
            if (answer == TPasteAnswer::Yes)
                FGrid.SetRowCount(sel.Top + pastedHeight);
        } else if (FAsk(TPasteQuestion::UpdateBlock, block) != TPasteAnswer::Yes) {
            return false;
        }
    }

    // 3. The area: from the selected cell to the last row and text column, or the
    // selection; never beyond the last text column or row.
    const TGridRect area = single ? TGridRect{sel.Left, sel.Top, lastCol, FGrid.RowCount() - 1}
                                  : TGridRect{sel.Left, sel.Top, std::min(sel.Right, lastCol),
                                              std::min(sel.Bottom, FGrid.RowCount() - 1)};
    const std::vector<int> rows = TargetRows(area, pasted.size());
    // Entry i of rows belongs to pasted row i. TargetRows returns no more rows than were pasted,
    // so the index stays in range. A short pasted row leaves the remaining cells of its grid row
    // untouched.
    const auto forEachCell = [&](auto&& visit) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const QStringList& cells = pasted[i];
            for (int j = 0; j < cells.size() && area.Left + j <= area.Right; ++j)
                visit(area.Left + j, rows[i], cells[j]);
        }
    };

    // 4. Texts over their column's limit (as the clipboard gives them) are cut only
    // when the user agrees.
    bool tooLong = false;
    forEachCell([&](int col, int row, const QString& text) {
        // One text over its limit is enough to ask, so the remaining cells are skipped and the
        // question comes at most once per paste. Columns without a checker have no limit.
        if (tooLong)
            return;
        if (const TMaxCountChecker* checker = FGrid.ColumnChecker(col))
            tooLong = !checker->Check(Combine(mode, FGrid.CellText(col, row), text));
    });
    // No cell has been written yet, so refusing here leaves the existing texts as they were.
    if (tooLong && FAsk(TPasteQuestion::TooLong, area) != TPasteAnswer::Yes)
        return false;

    // 5. Put each text with CR LF line breaks, cut to the column's limit.
    forEachCell([&](int col, int row, const QString& text) {
        QString value = Combine(mode, FGrid.CellText(col, row), NormalizePastedLineBreaks(text));
        // Adjusting happens even when the check above passed, because that check saw the raw text
        // and added CRs can lengthen it: "a", LF, "b" grows from 3 to 4 characters.
        if (const TMaxCountChecker* checker = FGrid.ColumnChecker(col))
            value = checker->Adjust(value);
        FGrid.SetCellText(col, row, value);
    });
    // True says that the paste was carried through, even if the area had no text row to take
    // anything.
    return true;
}
