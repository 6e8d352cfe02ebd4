#pragma once
// The blackboard grid's cells as a table model: model row r and column c are grid row
// r + 1 and column c + 1 (the grid's fixed row and column are the view's headers).
// The image and delete columns are neither selectable nor editable.

#include "blackboard/KokubanGridData.h"

#include <QAbstractTableModel>

class TKokubanGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKokubanGridModel(QObject* parent = nullptr);

    TKokubanGridData& Data() { return FData; }
    const TKokubanGridData& Data() const { return FData; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Edits go through the column's limit; a cut text raises TextCut.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds rows at the end.
    void AppendRows(int count);
    // Runs a change of the cells or rows and tells the views (a reset).
    template <typename F>
    void Change(F&& change)
    {
        beginResetModel();
        change(FData);
        endResetModel();
    }
    // Tells the views that the cells of the rectangle (grid numbers) changed.
    void CellsChanged(const TGridRect& rect);

signals:
    // A typed text was cut to the column's limit.
    void TextCut(int max);

private:
    TKokubanGridData FData;
};
