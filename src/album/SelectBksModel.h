#pragma once
// The list behind the bookshelf selection grid: the album product's constructions of
// the chosen standard groups, one row each, in nine columns (No, 年度, 工事番号,
// 工事名称, 発注者, 工事開始日, 工事終了日, 準拠する要領, データフォルダ), with the rules
// that fit the columns to their texts and shorten a data folder in the middle of its
// path. Without widgets: the frame shows it through a view and a delegate.

#include "album/PellaroBookShelf.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <functional>
#include <vector>

constexpr int BksColumnCount = 9;
// Columns of the grid.
enum TBksColumn { bcNo, bcNendo, bcKoujiNumber, bcName, bcHachusha, bcStart, bcFinish, bcKijun, bcDataFolder };

using TBksColumnWidths = std::array<int, BksColumnCount>;
using TTextWidthFunc = std::function<int(const QString&)>;

class TSelectBksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSelectBksModel(QObject* parent = nullptr);
    ~TSelectBksModel() override;

    const TPellaroKijunGroups& BookShelfGroups() const { return FBksGroups; }
    // Lists the constructions of the groups (one get-constructions command) unless the
    // groups equal the current ones; returns whether it listed. Constructions of a
    // standard the program does not know are left out. A command error passes out and
    // leaves the list and the groups as they were, so that setting the groups again
    // retries.
    bool SetBookShelfGroups(const TPellaroKijunGroups& groups);
    // Shows a list directly (the listing's result, or stand-in data).
    void SetBookShelfList(TPellaroBookShelfList list);

    int Count() const { return int(FBksList.size()); }
    TPellaroBookShelf* BookShelf(int row) const;
    // The first row whose name equals name under the locale comparison, whose data
    // folder equals dir (paths compared exactly, a trailing separator ignored) and
    // whose standard number is referenceNumber; -1 without one.
    int FindBookShelf(const QString& name, const QString& dir, int referenceNumber) const;

    static QString HeaderText(int column);
    // The text of a cell of a data row.
    QString CellText(int row, int column) const;
    static Qt::Alignment CellAlignment(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TPellaroBookShelfList FBksList;
    TPellaroKijunGroups FBksGroups;
};

// Column widths: each column the widest of its header and cell texts plus 16; column
// 工事番号 then at most 16 "W" plus 16, 工事名称 and 発注者 at most 17 "Ｗ" plus 16.
TBksColumnWidths FitBksColumnWidths(const TSelectBksModel& model, const TTextWidthFunc& textWidth);

// A path shortened to fit width: its first component, "..." and as many of its last
// components as fit (the last one always, itself cut in the middle when even that
// does not fit). A text that fits stays whole.
QString ElidePathMiddle(const QString& path, int width, const TTextWidthFunc& textWidth);
