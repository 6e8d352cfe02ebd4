#pragma once
// What the installation selection frame shows and does, without widgets: the tree of
// installations and groups, the display rows and cells built from it, the selection
// rules of a click, the selected items and the actions they allow, the drop target of
// a drag, new groups, renames, deletion and saving into the stores.
//
// Coordinates are those of the list's content: x from the left edge of the client
// area, y from the top of the first row.

#include "blackboard/CustomListItem.h"

#include <QLine>
#include <QRect>
#include <QSet>
#include <functional>
#include <optional>

enum TSerialIdAction { siaGroup = 1, siaComment = 2, siaDelete = 4 };
using TSerialIdActions = int;  // a set of TSerialIdAction

// Row heights by kind, from the heights of the row pictures.
struct TSerialIdRowHeights {
    int Group = 124;     // "SERIAL_GROUPBACK_N" + 2
    int GroupTop = 124;  // "SERIAL_GROUPBACK_TOP" + 1
    int GroupMid = 124;  // "SERIAL_GROUPBACK_MID" + 4
    int GroupBot = 124;  // "SERIAL_GROUPBACK_BOT" + 4
    int Serial = 124;    // "SERIAL_BACK_NORMAL_N" + 4
};

class TSelectSerialIdModel {
public:
    enum TRowType { rtGroup, rtGroupTop, rtGroupMid, rtGroupBot, rtSerial, rtOutSide };
    enum TInsertLineKind { ilkNone, ilkLine, ilkBox };

    using TRowHeights = TSerialIdRowHeights;

    static constexpr int ColumnWidth = 448;
    static constexpr int DefaultRowHeight = 124;

    // Where a drop would go and the mark that shows it.
    struct TDropTarget {
        bool Accepted = false;
        TInsertLineKind Mark = ilkNone;
        QLine Line;  // ilkLine
        QRect Box;   // ilkBox
        TGroupItem* Group = nullptr;         // the group that receives the installations
        TCustomListItem* Target = nullptr;   // next to which (none: at the end)
        bool Before = false;
        bool operator==(const TDropTarget&) const = default;
    };

    // How a drop falls, by the row kind and the pointer's place in the reference cell
    // (fractions of its width and height).
    enum TDropPlace { dpRootBeforeGroup, dpRootAfterGroup, dpIntoGroup, dpBeforeItem, dpAfterItem, dpRootEnd };
    enum TMarkPlace { mpNone, mpRowTop, mpRowBottom, mpBox, mpCellStart, mpCellEnd };
    struct TDropRule {
        bool Accepted;
        TMarkPlace Mark;
        TDropPlace Place;
        bool operator==(const TDropRule&) const = default;
    };
    static TDropRule DropRule(TRowType row, double fx, double fy, bool severalColumns, bool draggingGroups);

    explicit TSelectSerialIdModel(const TRowHeights& heights = {});
    ~TSelectSerialIdModel();

    TRootGroupItem& Root() { return FRoot; }
    TTargetAppType TargetAppType() const { return FRoot.TargetAppType(); }
    void SetTargetAppType(TTargetAppType app) { FRoot.SetTargetAppType(app); }
    bool ManageMode() const { return FManageMode; }
    // Passes the mode down the tree; leaving it with SingleSelect and several selected
    // installations clears the selection. Rebuilds nothing.
    void SetManageMode(bool value);
    bool SingleSelect() const { return FSingleSelect; }
    void SetSingleSelect(bool value) { FSingleSelect = value; }

    // Builds the tree from the listed installations (every stored group shown, also
    // an empty one), selects the chosen ones and rebuilds the display.
    void SetPairingInfos(const TPairingInfoArray& infos, const TPairingInfoArray& chosen);

    // Display.
    void SetClientWidth(int width);  // columns := width / 448, at least one
    int ClientWidth() const { return FClientWidth; }
    int ColumnCount() const { return FColumns; }
    int CellWidth() const { return FColumnWidth; }
    void Rebuild();
    const TListItemArray& SourceItems() const { return FSourceItems; }
    // One entry per cell; nullptr where a row is padded.
    const TListItemArray& ViewItems() const { return FViewItems; }
    const QList<TRowType>& RowTypes() const { return FRowTypes; }
    int RowCount() const { return static_cast<int>(FRowTypes.size()); }
    int RowHeight(int row) const;
    int RowTop(int row) const;
    int ContentHeight() const;
    // The row at y, or -1 below the last row (and above the first).
    int RowAt(int y) const;
    TCustomListItem* CellItem(int row, int column) const;
    QRect CellRect(int row, int column) const;
    // The row and column of a point; nullopt outside every row.
    std::optional<QPoint> CellAt(const QPoint& pos) const;
    TCustomListItem* ItemAt(const QPoint& pos) const;
    // The installation tile inside a cell, and its drag grip.
    QRect TileRect(int row, int column) const;
    static QRect GripRect(const QRect& tile);
    // The open/close button of a group row (of the given button size).
    QRect GroupButtonRect(int row, const QSize& button) const;
    // Whether pos lies on the drag grip of an installation (management mode only).
    bool OnDragGrip(const QPoint& pos) const;

    // A click (press and release) on item: the selection rules. onButton: the release
    // lay inside the group's open/close button. Rebuilds when a group opened or closed.
    void Click(TCustomListItem* item, bool onButton);

    // The selected items in list order: selected installations, the selected ones of
    // open groups, closed selected groups.
    TListItemArray SelectedItems() const;
    static TSerialIdActions Actions(const TListItemArray& items);
    // The chosen installations: those outside groups first, then group by group.
    TPairingInfoArray SelectedInfos() const;
    int SelectedSerialCount() const;

    // Where a drag of items released at pos would go.
    TDropTarget DropTargetAt(const QPoint& pos, const TListItemArray& dragged) const;
    // Moves the installations among the dragged items to the target; rebuilds.
    void Drop(const TDropTarget& target, const TListItemArray& dragged);

    // The one selected item that may be edited, else nullptr.
    TCustomListItem* EditableItem() const;
    // Renames a group; an empty name changes nothing. The old name's stored order is
    // removed at the next save unless a group still bears that name.
    void RenameGroup(TGroupItem* group, const QString& name);
    // Moves the selected installations into the group of that name (made when
    // missing); nothing for an empty name. Rebuilds.
    void CreateNewGroup(const QString& name);

    // What deleting the selection would take: every selected group (open or closed,
    // with its children) and the selected installations outside them.
    TListItemArray DeletionItems() const;
    // The question for those items; empty when there is nothing to delete.
    static QString DeleteQuestion(const TListItemArray& items);
    // Deletes them: each installation through deleteProc when given, else its own
    // DeleteData; a group deletes its children so, then its stored order. Rebuilds.
    void DeleteItems(const TListItemArray& items, const std::function<void(const TPairingInfoPtr&)>& deleteProc);

    // Writes every group's order and every installation's group, order and memo, and
    // removes the stored order of renamed groups.
    void SaveData();

private:
    TRowHeights FHeights;
    TRootGroupItem FRoot;
    bool FManageMode = false;
    bool FSingleSelect = false;
    int FClientWidth = ColumnWidth;
    int FColumns = 1;
    int FColumnWidth = ColumnWidth;
    TListItemArray FSourceItems;
    TListItemArray FViewItems;
    QList<TRowType> FRowTypes;
    QList<int> FRowTops;  // one more than rows: the end of the last row
    QSet<QString> FRenamedGroups;

    void BuildCells();
    bool HasGroupNamed(const QString& name) const;
};
