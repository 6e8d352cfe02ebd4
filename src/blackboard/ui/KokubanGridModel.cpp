/*
 * Presents the cells held in FData to Qt's views, whose rows and columns count from 0 while
 * FData's count from 1 past a fixed row and column. Each call that names a cell shifts by one on
 * the way in or out. Edits are stored through FData first and announced to the views afterwards.
 */
#include "blackboard/ui/KokubanGridModel.h"

TKokubanGridModel::TKokubanGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int TKokubanGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FData.RowCount() - 1;
}

int TKokubanGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FData.ColCount() - 1;
}

QVariant TKokubanGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return FData.CellText(index.column() + 1, index.row() + 1);
}

bool TKokubanGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !FData.IsEntryCol(index.column() + 1))
        return false;
    // A positive result is the limit the text was cut to. The edit still counts as done, so the
    // view is refreshed before TextCut goes out and true is returned.
    const int max = FData.SetTypedText(index.column() + 1, index.row() + 1, value.toString());
    emit dataChanged(index, index);
    if (max > 0)
        emit TextCut(max);
    return true;
}

Qt::ItemFlags TKokubanGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !FData.IsEntryCol(index.column() + 1))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TKokubanGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    return FData.Caption(section + 1);
}

void TKokubanGridModel::AppendRows(int count)
{
    if (count <= 0)
        return;
    // The range must be announced before FData grows. With 3 model rows and count 2 it is rows 3
    // to 4.
    const int first = rowCount();
    beginInsertRows({}, first, first + count - 1);
    FData.SetRowCount(FData.RowCount() + count);
    endInsertRows();
}

void TKokubanGridModel::CellsChanged(const TGridRect& rect)
{
    emit dataChanged(index(rect.Top - 1, rect.Left - 1), index(rect.Bottom - 1, rect.Right - 1));
}
