#pragma once
// Keeps the first column of a table in place while the other columns scroll sideways,
// as a grid's fixed column does. A second view over the same model, selection and
// delegate shows that column alone over the table's left edge; it scrolls with the
// table vertically and takes the table's row heights and the column's width. Mouse
// input on it reaches the table's viewport at the column's own position, so the
// table and its owner handle clicks on the fixed column as if it scrolled with the
// rest.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QHeaderView;
class QTableView;

class TFrozenColumn : public QObject {
    Q_OBJECT
public:
    // header: the header row of the fixed view when the table shows one (the fixed view
    // takes it over), nullptr when the table shows none.
    explicit TFrozenColumn(QTableView* table, QHeaderView* header = nullptr);

    // The view that shows the fixed column.
    QTableView* View() const { return FView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncSections();
    void UpdateGeometry();
    bool Forward(QEvent* event);

    QTableView* FTable;
    QTableView* FView;
    QPointer<QWidget> FViewport;       // the fixed view's
    QPointer<QWidget> FTableViewport;  // the table's
};
