#pragma once
// A grid whose cell editor (TOrqInplaceEdit) wraps its text. Enter opens the editor on
// the current cell and, in the editor, finishes editing; F2 opens it with the text
// unselected; a typed key opens it with the text selected so that typing replaces
// it. Ctrl with an arrow in the editor goes on to the neighbouring cell. Cursor
// moves go through RowRule, so an owner can keep the cursor off some rows.

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class TOrqInplaceEdit;

class TOrqDrawGrid : public QTableView {
    Q_OBJECT
public:
    explicit TOrqDrawGrid(QWidget* parent);

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Columns left of this one never take the cursor.
    int FixedCols = 1;
    // The row the cursor goes to when it moves from one row to another; -1 refuses
    // the move. Without a rule every row is taken.
    std::function<int(int fromRow, int toRow)> RowRule;
    // Characters a cell's editor takes (0 for no limit).
    std::function<int(const QModelIndex&)> MaxCount;

    // The open cell editor, or nullptr.
    TOrqInplaceEdit* Editor() const { return FEditor; }
    // Opens the editor on the current cell; false when it cannot be edited.
    bool OpenEditor(bool selectAll);
    // Commits and closes the open editor.
    void FinishEditor();
    // Moves the cursor as the plain arrow key would.
    void MoveByKey(int key);

signals:
    // A typed text went over its limit and was cut to it.
    void limitExceeded(int max);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TOrqDrawGridDelegate;
    bool FWordWrap = true;
    bool FSelectAllOnOpen = true;
    TOrqInplaceEdit* FEditor = nullptr;
};

// The delegate that makes TOrqDrawGrid's editors; owners that draw cells derive
// from it.
class TOrqDrawGridDelegate : public QStyledItemDelegate {
public:
    explicit TOrqDrawGridDelegate(TOrqDrawGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    TOrqDrawGrid* FGrid;
};
