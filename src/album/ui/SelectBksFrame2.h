#pragma once
// The bookshelf selection frame: the album product's constructions of the chosen
// standard groups in a nine-column grid, and the construction the user clicks. When
// no construction of those groups exists, a label asks the user to create one in the
// album product instead of the grid.

#include "album/SelectBksModel.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QTableView;

// Draws the grid's cells: the number column as a fixed cell, selected rows in the
// highlight colours, texts on one line narrowed by 8 pixels on each side, with an
// ellipsis at the end, for the data folder in the middle of the path.
class TBksCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text a cell of the column shows in a cell of that width.
    static QString DisplayText(int column, const QString& text, const QFont& font, int cellWidth);
    // Light grey with a raised frame and grey text: the header row and the number column.
    static void PaintFixedCell(QPainter* painter, const QRect& rect, const QString& text);
};

// The header row, drawn as fixed cells.
class TBksHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TBksHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class TSelectBksFrame2 : public QWidget {
    Q_OBJECT
public:
    explicit TSelectBksFrame2(QWidget* parent = nullptr);
    ~TSelectBksFrame2() override;

    QTableView* DGBks() const { return FGrid; }
    QLabel* LBNoNoKouji() const { return FLabel; }
    TSelectBksModel* Model() const { return FModel; }

    const TPellaroKijunGroups& BookShelfGroups() const { return FModel->BookShelfGroups(); }
    // Lists the constructions of the groups when they differ from the current ones
    // (with the busy cursor; user input is held back while the album product's command
    // runs). A command error passes out to the caller.
    void SetBookShelfGroups(const TPellaroKijunGroups& groups);
    // Shows a listing directly (stand-in data).
    void SetBookShelfList(TPellaroBookShelfList list);

    // The construction of the current row, nullptr while no data row is current.
    TPellaroBookShelf* SelectedBookShelf() const;
    QString BookShelfName() const;
    // Makes the row of the construction current; without one the selection stays.
    void SelectBks(const QString& bksName, const QString& bksDir, int referenceNumber);
    // Scrolls the current row into view.
    void ShowSelected();

signals:
    // A data row was clicked; the construction stays the frame's until the next listing.
    void OnSelect(TSelectBksFrame2* sender, TPellaroBookShelf* bks);

private:
    void Listed();
    void FitColumns();
    void GridClicked(const QModelIndex& index);

    TSelectBksModel* FModel = nullptr;
    QTableView* FGrid = nullptr;
    QLabel* FLabel = nullptr;
};
