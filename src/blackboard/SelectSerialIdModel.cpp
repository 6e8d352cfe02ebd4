/*
 * Keeps installations and groups in the tree under FRoot and derives the display from it. Rebuild
 * sorts the tree and flattens it into FSourceItems, then BuildCells lays that list out as cells,
 * row kinds and row tops, which hit tests, tile rectangles and drop targets read. The derived
 * lists hold plain pointers into the tree, so an operation that moves or removes items has to end
 * with Rebuild. A drag first asks DropTargetAt for a target and then hands it to Drop; SaveData
 * writes the tree to the stores.
 */
#include "blackboard/SelectSerialIdModel.h"

#include "blackboard/InstallationStores.h"

#include <algorithm>
#include <utility>

TSelectSerialIdModel::TSelectSerialIdModel(const TRowHeights& heights) : FHeights(heights), FRoot(tatNone) {}

TSelectSerialIdModel::~TSelectSerialIdModel() = default;

void TSelectSerialIdModel::SetManageMode(bool value)
{
    FManageMode = value;
    FRoot.SetManageMode(value);
    if (!value && FSingleSelect && SelectedSerialCount() > 1)
        FRoot.SetSelected(false);
}

void TSelectSerialIdModel::SetPairingInfos(const TPairingInfoArray& infos, const TPairingInfoArray& chosen)
{
    // Renames noted so far belong to the tree being replaced and must not reach the next save.
    FRenamedGroups.clear();
    FRoot.InitGroups();
    const TTargetAppType app = FRoot.TargetAppType();
    for (const TPairingInfoPtr& info : infos) {
        auto item = std::make_unique<TSerialIdItem>(app, info);
        item->LoadData();
        // An installation without a group name goes directly under the root; otherwise its group
        // is looked up and made when missing.
        TGroupItem* group = item->GroupName().isEmpty() ? &FRoot : FRoot.FindGroup(item->GroupName(), true);
        // Ownership moves into the group here, so the selection below works on the pointer that
        // AddItem returns.
        TCustomListItem* added = group->AddItem(std::move(item));
        group->SetExpanded(false);
        if (chosen.contains(info))
            added->SetSelected(true);
    }
    // A closed group stands for its children in SelectedItems, so a chosen installation inside one
    // has to show as a mark on the group itself.
    for (TCustomListItem* child : FRoot.GetItems())
        if (TGroupItem* group = child->AsGroup(); group && !group->Expanded() && group->HasSelectedItem())
            group->MarkSelected(true);
    Rebuild();
}

void TSelectSerialIdModel::SetClientWidth(int width)
{
    FClientWidth = std::max(width, 1);
    // A width of 1000 gives 1000 / 448 = 2 columns of 500; a width of 300 still gives one column,
    // narrowed to 300. The division may leave a few pixels at the right edge, which CellAt counts
    // to the last column.
    FColumns = std::max(FClientWidth / ColumnWidth, 1);
    FColumnWidth = std::max(FClientWidth / FColumns, 1);
    BuildCells();
}

void TSelectSerialIdModel::Rebuild()
{
    // SetPairingInfos closes whichever group received an item, and that can be the root, so it is
    // opened again here.
    FRoot.SetExpanded(true);
    FSourceItems.clear();
    FRoot.Sort();
    for (TCustomListItem* child : FRoot.GetItems()) {
        FSourceItems.append(child);
        TGroupItem* group = child->AsGroup();
        if (!group || !group->HasItem())
            continue;
        // Closed groups are put in order too, so that their selected installations
        // are reported and saved in the order the user gave them.
        group->Sort();
        if (group->Expanded())
            FSourceItems.append(group->GetItems());
    }
    BuildCells();
}

void TSelectSerialIdModel::BuildCells()
{
    // With three columns, root items a and b followed by an open group G holding c give the rows
    // "a b null", "G G G" and "c". The last row isn't padded, so FViewItems may end in the middle
    // of it.
    FViewItems.clear();
    auto pad = [this] {
        while (FViewItems.size() % FColumns != 0)
            FViewItems.append(nullptr);
    };
    const TGroupItem* previousParent = nullptr;
    for (TCustomListItem* item : FSourceItems) {
        if (item->IsGroup()) {
            pad();
            // The group fills its whole row, so a hit in whichever column finds it.
            for (int i = 0; i < FColumns; ++i)
                FViewItems.append(item);
        } else {
            // A change of parent starts a new row, which keeps a root installation out of the row
            // where the preceding group's children end.
            if (!FViewItems.isEmpty() && item->Parent() != previousParent)
                pad();
            FViewItems.append(item);
        }
        previousParent = item->Parent();
    }

    const int rows = static_cast<int>((FViewItems.size() + FColumns - 1) / FColumns);
    FRowTypes.clear();
    FRowTops.clear();
    int top = 0;
    for (int row = 0; row < rows; ++row) {
        // The first cell of a row is never null, because padding only completes a row that already
        // holds an item.
        const TCustomListItem* first = FViewItems[row * FColumns];
        TRowType type;
        if (const TGroupItem* group = first->AsGroup())
            type = group->Expanded() ? rtGroupTop : rtGroup;
        else if (first->Parent() == &FRoot)
            type = rtSerial;
        else {
            // The row below decides whether the group's frame goes on: five children in two
            // columns make two rtGroupMid rows and one rtGroupBot.
            const TCustomListItem* next = row + 1 < rows ? FViewItems[(row + 1) * FColumns] : nullptr;
            type = next && next->Parent() == first->Parent() ? rtGroupMid : rtGroupBot;
        }
        // The kind has to be stored before RowHeight is asked for this row, since RowHeight reads
        // it from FRowTypes.
        FRowTypes.append(type);
        FRowTops.append(top);
        top += RowHeight(row);
    }
    FRowTops.append(top);
}

int TSelectSerialIdModel::RowHeight(int row) const
{
    if (row < 0 || row >= FRowTypes.size())
        return DefaultRowHeight;
    switch (FRowTypes[row]) {
    case rtGroup: return FHeights.Group;
    case rtGroupTop: return FHeights.GroupTop;
    case rtGroupMid: return FHeights.GroupMid;
    case rtGroupBot: return FHeights.GroupBot;
    case rtSerial: return FHeights.Serial;
    case rtOutSide: break;
    }
    return DefaultRowHeight;
}

int TSelectSerialIdModel::RowTop(int row) const
{
    if (FRowTops.isEmpty())
        return 0;
    // Negative rows give the top of the first row, and rows past the end give the end of the last
    // one.
    return FRowTops[std::clamp<qsizetype>(row, 0, FRowTops.size() - 1)];
}

int TSelectSerialIdModel::ContentHeight() const { return FRowTops.isEmpty() ? 0 : FRowTops.back(); }

int TSelectSerialIdModel::RowAt(int y) const
{
    if (y < 0 || y >= ContentHeight())
        return -1;
    // Finds the first top beyond y and steps back one row. With tops 0, 124 and 248, y = 123 gives
    // row 0 and y = 124 gives row 1. The check above keeps y below the closing entry, so the
    // result is a real row.
    const auto it = std::upper_bound(FRowTops.begin(), FRowTops.end(), y);
    return static_cast<int>(it - FRowTops.begin()) - 1;
}

TCustomListItem* TSelectSerialIdModel::CellItem(int row, int column) const
{
    const qsizetype index = static_cast<qsizetype>(row) * FColumns + column;
    // The last row can be shorter than FColumns, so the index is checked against the list too.
    // Callers also get nullptr for a padded cell.
    if (row < 0 || column < 0 || column >= FColumns || index >= FViewItems.size())
        return nullptr;
    return FViewItems[index];
}

QRect TSelectSerialIdModel::CellRect(int row, int column) const
{
    return QRect(column * FColumnWidth, RowTop(row), FColumnWidth, RowHeight(row));
}

std::optional<QPoint> TSelectSerialIdModel::CellAt(const QPoint& pos) const
{
    const int row = RowAt(pos.y());
    if (row < 0 || pos.x() < 0 || pos.x() >= FClientWidth)
        return std::nullopt;
    // The point carries the column in x and the row in y. The limit catches the remainder of the
    // width: at 1001 pixels in two columns of 500, x = 1000 would otherwise give column 2.
    return QPoint(std::min(pos.x() / FColumnWidth, FColumns - 1), row);
}

TCustomListItem* TSelectSerialIdModel::ItemAt(const QPoint& pos) const
{
    const auto cell = CellAt(pos);
    return cell ? CellItem(cell->y(), cell->x()) : nullptr;
}

QRect TSelectSerialIdModel::TileRect(int row, int column) const
{
    // The outer columns keep a margin to the list's edges. A single column of 448 is both first
    // and last, so its tile starts at 3 + 1 = 4 and is 448 - 3 - 5 - 1 = 439 wide.
    QRect tile = CellRect(row, column);
    if (column == 0)
        tile.adjust(3, 0, 0, 0);
    if (column == FColumns - 1)
        tile.adjust(0, 0, -5, 0);
    tile.adjust(1, 0, 0, 0);
    if (row < FRowTypes.size() && FRowTypes[row] == rtSerial)
        tile.adjust(0, 2, 0, -2);
    return tile;
}

QRect TSelectSerialIdModel::GripRect(const QRect& tile)
{
    // A square of 48 that ends 12 pixels before the tile's right edge; for a tile at x = 4 with
    // width 439 it starts at 383.
    return QRect(tile.x() + tile.width() - 60, tile.y() + 40, 48, 48);
}

QRect TSelectSerialIdModel::GroupButtonRect(int row, const QSize& button) const
{
    // Centred vertically: a button 24 high in a row of 124 sits 50 below the row's top.
    return QRect(QPoint(128, RowTop(row) + (RowHeight(row) - button.height()) / 2), button);
}

bool TSelectSerialIdModel::OnDragGrip(const QPoint& pos) const
{
    if (!FManageMode)
        return false;
    const auto cell = CellAt(pos);
    if (!cell)
        return false;
    const TCustomListItem* item = CellItem(cell->y(), cell->x());
    return item && !item->IsGroup() && GripRect(TileRect(cell->y(), cell->x())).contains(pos);
}

void TSelectSerialIdModel::Click(TCustomListItem* item, bool onButton)
{
    if (!item)
        return;
    TGroupItem* group = item->AsGroup();
    if (!group) {
        item->SetSelected(!item->Selected());
        if (item->Selected() && FSingleSelect && !FManageMode) {
            // Clearing from the root takes the clicked item along, so it has to be selected again
            // afterwards. Clicking an item that was already selected just deselects it.
            FRoot.SetSelected(false);
            item->SetSelected(true);
        }
        return;
    }
    // The button of an empty group opens nothing; such a click falls through and counts as one on
    // the group itself.
    if (onButton && group->HasItem()) {
        group->SetExpanded(!group->Expanded());
        // On closing, the group takes over the mark for its children, as SelectedItems looks at
        // the group alone while it is closed.
        if (!group->Expanded())
            group->MarkSelected(group->HasSelectedItem());
        Rebuild();
    } else if (FManageMode || !FSingleSelect) {
        group->SetSelected(!group->Selected());
    }
}

TListItemArray TSelectSerialIdModel::SelectedItems() const
{
    TListItemArray items;
    for (TCustomListItem* child : FRoot.GetItems()) {
        if (const TGroupItem* group = child->AsGroup()) {
            // An open group isn't reported itself, even when it is selected; its selected children
            // are. DeletionItems treats that case differently.
            if (group->Expanded()) {
                for (TCustomListItem* item : group->GetItems())
                    if (item->Selected())
                        items.append(item);
            } else if (group->Selected()) {
                items.append(child);
            }
        } else if (child->Selected()) {
            items.append(child);
        }
    }
    return items;
}

TSerialIdActions TSelectSerialIdModel::Actions(const TListItemArray& items)
{
    // Two installations give siaGroup | siaDelete = 5, a single item gives siaComment | siaDelete
    // = 6, and a group together with an installation leaves siaDelete alone.
    const bool anyGroup = std::any_of(items.begin(), items.end(), [](const TCustomListItem* i) { return i->IsGroup(); });
    TSerialIdActions actions = 0;
    if (!anyGroup && items.size() > 1)
        actions |= siaGroup;
    if (items.size() == 1)
        actions |= siaComment;
    if (!items.isEmpty())
        actions |= siaDelete;
    return actions;
}

TPairingInfoArray TSelectSerialIdModel::SelectedInfos() const
{
    TPairingInfoArray infos;
    // The group test comes before the cast, which holds only for installations.
    auto take = [&infos](const TCustomListItem* item) {
        if (!item->IsGroup() && item->Selected())
            infos.append(static_cast<const TSerialIdItem*>(item)->PairingInfo());
    };
    const TListItemArray top = FRoot.GetItems();
    for (const TCustomListItem* child : top)
        take(child);
    // Closed groups are searched too, going by each child's own selection and not by the group's
    // mark.
    for (const TCustomListItem* child : top)
        if (const TGroupItem* group = child->AsGroup())
            for (const TCustomListItem* item : group->GetItems())
                take(item);
    return infos;
}

int TSelectSerialIdModel::SelectedSerialCount() const { return static_cast<int>(SelectedInfos().size()); }

TSelectSerialIdModel::TDropRule TSelectSerialIdModel::DropRule(TRowType row, double fx, double fy, bool severalColumns,
                                                               bool draggingGroups)
{
    switch (row) {
    // A closed group has three bands: fy = 0.1 drops before it, 0.5 into it and 0.9 after it.
    // Going into a group is refused as soon as the drag contains a group, so groups don't nest.
    case rtGroup:
        if (fy < 0.2)
            return {true, mpRowTop, dpRootBeforeGroup};
        if (fy > 0.8)
            return {true, mpRowBottom, dpRootAfterGroup};
        return {!draggingGroups, mpBox, dpIntoGroup};
    // No band for "after" here, because the lower edge of an open group borders on its own
    // children.
    case rtGroupTop:
        if (fy < 0.2)
            return {true, mpRowTop, dpRootBeforeGroup};
        return {!draggingGroups, mpBox, dpIntoGroup};
    case rtGroupMid:
    case rtGroupBot:
    case rtSerial: {
        // Neighbours lie side by side when there are several columns, so the left and right halves
        // decide; in a single column the upper and lower halves do.
        const bool before = severalColumns ? fx < 0.5 : fy < 0.5;
        // Next to a root installation groups are acceptable as well; next to a child they would
        // end up inside its group.
        return {row == rtSerial || !draggingGroups, before ? mpCellStart : mpCellEnd, before ? dpBeforeItem : dpAfterItem};
    }
    case rtOutSide: break;
    }
    return {true, mpNone, dpRootEnd};
}

TSelectSerialIdModel::TDropTarget TSelectSerialIdModel::DropTargetAt(const QPoint& pos, const TListItemArray& dragged) const
{
    TDropTarget target;
    const bool draggingGroups =
        std::any_of(dragged.begin(), dragged.end(), [](const TCustomListItem* i) { return i->IsGroup(); });
    const int row = RowAt(pos.y());
    TRowType type = rtOutSide;
    // Above the first row the target stays refused. Below the last row the kind remains rtOutSide,
    // which means the end of the root.
    if (row >= 0)
        type = FRowTypes[row];
    else if (pos.y() < 0)
        return target;

    int column = std::clamp(pos.x() / std::max(FColumnWidth, 1), 0, FColumns - 1);
    const bool serialRow = type == rtGroupMid || type == rtGroupBot || type == rtSerial;
    if (serialRow) {
        if (FColumns == 1)
            column = 0;
        // Over padding the nearest installation to the left becomes the reference. With three
        // columns of 450 and one item in the row, x = 1000 goes back from column 2 to column 0,
        // and fx = 1000 / 450 = 2.2 then means "after" that item.
        while (column > 0 && !CellItem(row, column))
            --column;
    }
    const QRect cell = row >= 0 ? CellRect(row, column) : QRect();
    const double fx = cell.isValid() ? double(pos.x() - cell.left()) / cell.width() : 0;
    const double fy = cell.isValid() ? double(pos.y() - cell.top()) / cell.height() : 0;
    const TDropRule rule = DropRule(type, fx, fy, FColumns > 1, draggingGroups);
    target.Accepted = rule.Accepted;

    TCustomListItem* item = row >= 0 ? CellItem(row, column) : nullptr;
    switch (rule.Place) {
    case dpRootBeforeGroup:
    case dpRootAfterGroup:
        // The method is const, but Drop needs a group it can change, hence the cast.
        target.Group = const_cast<TRootGroupItem*>(&FRoot);
        target.Target = item;
        target.Before = rule.Place == dpRootBeforeGroup;
        break;
    case dpIntoGroup:
        target.Group = item ? item->AsGroup() : nullptr;
        break;
    case dpBeforeItem:
    case dpAfterItem:
        target.Group = item ? item->Parent() : nullptr;
        target.Target = item;
        target.Before = rule.Place == dpBeforeItem;
        break;
    case dpRootEnd:
        target.Group = const_cast<TRootGroupItem*>(&FRoot);
        break;
    }
    // Without a receiving group the drop is refused, whatever the rule said.
    if (!target.Group)
        target.Accepted = false;

    const int top = row >= 0 ? RowTop(row) : 0;
    const int bottom = row >= 0 ? top + RowHeight(row) - 1 : 0;
    const int right = FClientWidth;
    auto horizontal = [&](int y) {
        target.Mark = ilkLine;
        target.Line = QLine(3, y, right - 3, y);
    };
    // Moves a line at the outer edges inwards so that it stays visible: with a width of 896 the
    // end of the last column at 896 becomes 891, and the start of the first at 0 becomes 3.
    auto vertical = [&](int x) {
        if (x >= right - 10)
            x -= 5;
        else if (x <= 2)
            x += 3;
        target.Mark = ilkLine;
        target.Line = QLine(x, top + 3, x, bottom - 3);
    };
    switch (rule.Mark) {
    case mpRowTop: horizontal(type == rtGroupTop ? top + 1 : top); break;
    case mpRowBottom: horizontal(bottom); break;
    case mpBox:
        target.Mark = ilkBox;
        target.Box = QRect(QPoint(2, top + 3), QPoint(right - 4, bottom - 3));
        break;
    case mpCellStart:
        // The mark follows the axis DropRule judged by: a horizontal line in a single column, a
        // vertical one between columns.
        if (FColumns == 1)
            horizontal(type == rtGroupMid ? top + 1 : top);
        else
            vertical(cell.left());
        break;
    case mpCellEnd:
        if (FColumns == 1)
            horizontal(bottom);
        else
            vertical(cell.left() + cell.width());
        break;
    case mpNone: break;
    }
    return target;
}

void TSelectSerialIdModel::Drop(const TDropTarget& target, const TListItemArray& dragged)
{
    if (!target.Accepted || !target.Group)
        return;
    TListItemArray serials;
    // Groups in the drag stay where they are, so dragging nothing but groups ends without a change
    // or a rebuild.
    for (TCustomListItem* item : dragged)
        if (!item->IsGroup())
            serials.append(item);
    if (serials.isEmpty())
        return;
    target.Group->InsertItem(serials, target.Target, target.Before);
    Rebuild();
}

TCustomListItem* TSelectSerialIdModel::EditableItem() const
{
    const TListItemArray items = SelectedItems();
    return items.size() == 1 ? items.front() : nullptr;
}

bool TSelectSerialIdModel::HasGroupNamed(const QString& name) const
{
    // The false argument asks for a look-up without making the group, which is what makes casting
    // away const acceptable here.
    return const_cast<TRootGroupItem&>(FRoot).FindGroup(name, false) != nullptr;
}

void TSelectSerialIdModel::RenameGroup(TGroupItem* group, const QString& name)
{
    if (!group || name.isEmpty() || name == group->Name())
        return;
    const QString old = group->Name();
    group->SetName(name);
    // The new name is in use again, so its stored order must survive. Renaming A to B and back to
    // A leaves only B in the set, and the next save removes B's order alone.
    FRenamedGroups.remove(name);
    if (!old.isEmpty())
        FRenamedGroups.insert(old);
}

void TSelectSerialIdModel::CreateNewGroup(const QString& name)
{
    if (name.isEmpty())
        return;
    // A group that already has this name is joined, and with nothing selected the group is still
    // made, just empty.
    TGroupItem* group = FRoot.FindGroup(name, true);
    TListItemArray serials;
    // Gathers the installations first and moves them afterwards, so the tree isn't changed while
    // it is being walked.
    auto take = [&serials](TCustomListItem* item) {
        if (!item->IsGroup() && item->Selected())
            serials.append(item);
    };
    for (TCustomListItem* child : FRoot.GetItems()) {
        take(child);
        if (const TGroupItem* g = child->AsGroup())
            for (TCustomListItem* item : g->GetItems())
                take(item);
    }
    group->InsertItem(serials, nullptr, false);
    Rebuild();
}

TListItemArray TSelectSerialIdModel::DeletionItems() const
{
    TListItemArray items;
    for (TCustomListItem* child : FRoot.GetItems()) {
        if (const TGroupItem* group = child->AsGroup()) {
            // A selected group is listed without its children, so DeleteItems, which removes them
            // along with the group, doesn't meet them a second time.
            if (group->Selected()) {
                items.append(child);
            } else {
                for (TCustomListItem* item : group->GetItems())
                    if (item->Selected())
                        items.append(item);
            }
        } else if (child->Selected()) {
            items.append(child);
        }
    }
    return items;
}

QString TSelectSerialIdModel::DeleteQuestion(const TListItemArray& items)
{
    int serials = 0, groups = 0, groupsWithItems = 0;
    for (const TCustomListItem* item : items) {
        if (const TGroupItem* group = item->AsGroup()) {
            ++groups;
            if (group->HasItem())
                ++groupsWithItems;
        } else {
            ++serials;
        }
    }
    // The order matters: a mixed selection gets the general question, and one filled group among
    // empty ones is enough for the question that mentions the installations inside.
    if (serials > 0 && groups > 0)
        return QStringLiteral("選択されているすべての項目を一覧から\r\n削除します。よろしいですか？");
    if (serials > 0)
        return QStringLiteral("このシリアルIDを一覧から削除します。\r\nよろしいですか？");
    if (groupsWithItems > 0)
        return QStringLiteral("このグループ内のシリアルIDを一覧から\r\nすべて削除します。よろしいですか？");
    if (groups > 0)
        return QStringLiteral("このグループを一覧から削除します。\r\nよろしいですか？");
    return QString();
}

void TSelectSerialIdModel::DeleteItems(const TListItemArray& items,
                                       const std::function<void(const TPairingInfoPtr&)>& deleteProc)
{
    auto deleteSerial = [&deleteProc](TCustomListItem* item) {
        auto* serial = static_cast<TSerialIdItem*>(item);
        // The callback replaces DeleteData and isn't an addition to it, so it has to do the whole
        // removal from the stores.
        if (deleteProc)
            deleteProc(serial->PairingInfo());
        else
            serial->DeleteData();
        // Removal from the parent comes last because it frees the item; neither serial nor item
        // may be used after it.
        serial->Parent()->RemoveItem(serial);
    };
    try {
        for (TCustomListItem* item : items) {
            if (TGroupItem* group = item->AsGroup()) {
                for (TCustomListItem* child : group->GetItems())
                    deleteSerial(child);
                group->DeleteData();
                group->Parent()->RemoveItem(group);
            } else {
                deleteSerial(item);
            }
        }
    } catch (...) {
        // The display must not keep the items already freed.
        Rebuild();
        // Items deleted before the failure stay deleted; the caller still gets the exception.
        throw;
    }
    Rebuild();
}

void TSelectSerialIdModel::SaveData()
{
    // A name that some group bears again is skipped, as removing its entry would drop the order of
    // a live group. This runs before the tree is written, and clearing the set afterwards keeps a
    // later save from repeating the removals.
    for (const QString& old : std::as_const(FRenamedGroups))
        if (!HasGroupNamed(old))
            TInstallationStores::DeleteGroupIndex(FRoot.TargetAppType(), old);
    FRenamedGroups.clear();
    FRoot.SaveData();
}
