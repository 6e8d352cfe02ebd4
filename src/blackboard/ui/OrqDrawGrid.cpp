/*
 * Shows a table whose cells are edited in place and whose owner can redirect or refuse cursor
 * moves. The delegate creates each editor, records it in the grid's FEditor and connects its
 * signals back to the grid; closeEditor clears that record. Cell text goes from the model through
 * setEditorData into the editor and returns through commitData and setModelData. Arrow keys,
 * whether pressed in the grid or passed on by the editor, end in moveCursor, which applies
 * FixedCols and RowRule.
 */
#include "blackboard/ui/OrqDrawGrid.h"

#include "blackboard/ui/OrqInplaceEdit.h"

#include <QKeyEvent>

TOrqDrawGrid::TOrqDrawGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new TOrqDrawGridDelegate(this));
    // F2 is not left to an edit trigger: keyPressEvent opens the editor for it, so that the text
    // comes up unselected.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
}

void TOrqDrawGrid::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    viewport()->update();
}

bool TOrqDrawGrid::OpenEditor(bool selectAll)
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsEditable))
        return false;
    // setEditorData reads this flag while edit() runs. It goes back to true afterwards, so an
    // editor opened by a typed key or a double click selects its text.
    FSelectAllOnOpen = selectAll;
    // AllEditTriggers forces the edit, whatever triggers the constructor has set.
    const bool opened = QTableView::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    FSelectAllOnOpen = true;
    return opened;
}

void TOrqDrawGrid::FinishEditor()
{
    if (!FEditor)
        return;
    // The pointer is kept here because closeEditor resets FEditor. The commit has to come first:
    // closing alone does not write the text to the model.
    TOrqInplaceEdit* editor = FEditor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Any key other than Left, Right or Up counts as Down. A refused move comes back from moveCursor
// as the current cell and changes nothing.
void TOrqDrawGrid::MoveByKey(int key)
{
    CursorAction action = MoveDown;
    switch (key) {
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    case Qt::Key_Up: action = MoveUp; break;
    default: break;
    }
    const QModelIndex next = moveCursor(action, Qt::NoModifier);
    if (next.isValid() && next != currentIndex())
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}

QModelIndex TOrqDrawGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    int row = current.row();
    int col = current.column();
    const int lastCol = model()->columnCount() - 1;
    switch (cursorAction) {
    case MoveUp: --row; break;
    case MoveDown: ++row; break;
    // With FixedCols 1, Left from column 1 gives max(1, 0) = 1, so the cursor stays.
    case MoveLeft: col = std::max(FixedCols, col - 1); break;
    case MoveRight: col = std::min(lastCol, col + 1); break;
    case MoveHome: col = FixedCols; break;
    case MoveEnd: col = lastCol; break;
    // Paging and Tab moves take their target from the base class; only the column is corrected, to
    // keep it out of the fixed ones.
    default: {
        const QModelIndex base = QTableView::moveCursor(cursorAction, modifiers);
        if (!base.isValid())
            return current;
        row = base.row();
        col = std::clamp(base.column(), FixedCols, lastCol);
        break;
    }
    }
    // The rule is asked before the range check, so Up from row 0 calls RowRule(0, -1). Moves
    // within a row do not ask it.
    if (row != current.row() && RowRule) {
        const int to = RowRule(current.row(), row);
        if (to < 0) {
            // A refused move to row 0 or above still scrolls up, which brings rows into view that
            // the cursor may not enter.
            if (row <= 0)
                scrollToTop();
            return current;
        }
        row = to;
    }
    // This catches moves past the first or last row as well as a row out of range returned by the
    // rule.
    if (row < 0 || row >= model()->rowCount())
        return current;
    return model()->index(row, col);
}

void TOrqDrawGrid::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier; without the mask it would not count
    // as a plain key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (state() != EditingState && mods == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F2) {
            OpenEditor(false);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TOrqDrawGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // FEditor is cleared before the base call, which for a hint such as EditNextItem can open
    // another editor and so set FEditor anew.
    if (editor == FEditor)
        FEditor = nullptr;
    QTableView::closeEditor(editor, hint);
}

// ---------------------------------------------------------------------------------

TOrqDrawGridDelegate::TOrqDrawGridDelegate(TOrqDrawGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

QWidget* TOrqDrawGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new TOrqInplaceEdit(parent);
    editor->setFont(FGrid->font());
    editor->SetMaxCount(FGrid->MaxCount ? FGrid->MaxCount(index) : 0);
    TOrqDrawGrid* grid = FGrid;
    QObject::connect(editor, &TOrqInplaceEdit::finishRequested, grid, [grid] { grid->FinishEditor(); });
    // Finishing comes first, so the text is stored in the cell it was typed in before the current
    // cell changes. The grid then takes the focus, and the next cell is not opened.
    QObject::connect(editor, &TOrqInplaceEdit::moveRequested, grid, [grid](int key) {
        grid->FinishEditor();
        grid->MoveByKey(key);
        grid->setFocus();
    });
    QObject::connect(editor, &TOrqInplaceEdit::limitExceeded, grid, &TOrqDrawGrid::limitExceeded);
    FGrid->FEditor = editor;
    return editor;
}

void TOrqDrawGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = static_cast<TOrqInplaceEdit*>(editor);
    // The text is set before the selection, because setting it resets the caret and any selection.
    e->SetText(index.data(Qt::EditRole).toString());
    if (FGrid->FSelectAllOnOpen)
        e->selectAll();
    else
        e->SelectNone();
}

void TOrqDrawGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<TOrqInplaceEdit*>(editor)->Text(), Qt::EditRole);
}

void TOrqDrawGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    // The editor lies one pixel inside the cell on each side: a cell of 100 by 40 gets an editor
    // of 98 by 38.
    editor->setGeometry(option.rect.adjusted(1, 1, -1, -1));
}
