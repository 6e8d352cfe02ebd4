/*
 * Builds, reorders and saves a two-level list of installations, where a group holds its children
 * through unique_ptr and callers work with raw pointers. Moves between groups go through
 * RemoveItem and SetParent, so the parent, the group name and the management mode change together
 * with the ownership. The sort index links the tree to the stores: LoadData fills it, AddItem
 * keeps it unless it is negative, and Sort and InsertItem replace it by the position. SaveData
 * then passes down the tree and writes these positions.
 */
#include "blackboard/CustomListItem.h"

#include "blackboard/InstallationStores.h"

#include <algorithm>

TCustomListItem::TCustomListItem(TTargetAppType targetApp, const QString& name)
    : FTargetAppType(targetApp), FName(name)
{
}

TCustomListItem::~TCustomListItem() = default;

// Goes through the virtual SetManageMode, so a group that gets a parent passes the mode on to its
// own children. Under the root, whose name is empty, the group name becomes empty as well.
void TCustomListItem::SetParent(TGroupItem* parent)
{
    FParent = parent;
    if (parent) {
        SetManageMode(parent->ManageMode());
        FGroupName = parent->Name();
    } else {
        SetManageMode(false);
        FGroupName.clear();
    }
}

// The base class is initialised before FPairingInfo, so the serial id is read while info still
// holds its pointer; the move comes afterwards.
TSerialIdItem::TSerialIdItem(TTargetAppType targetApp, TPairingInfoPtr info)
    : TCustomListItem(targetApp, info ? info->SerialId() : QString()), FPairingInfo(std::move(info))
{
}

void TSerialIdItem::LoadData()
{
    const QString id = SerialId();
    if (id.isEmpty())
        return;
    // This replaces a group name that came from a parent. SetParent in turn overwrites the loaded
    // name, so a caller that needs the stored group must read it after LoadData and before adding
    // the item to a group.
    FGroupName = TInstallationStores::ReadSerialIdGroupName(FTargetAppType, id);
    FSortIndex = TInstallationStores::ReadSerialIdIndex(FTargetAppType, id);
    FComment = TInstallationStores::ReadSerialIdComment(FTargetAppType, id);
}

void TSerialIdItem::SaveData()
{
    const QString id = SerialId();
    if (id.isEmpty())
        return;
    TInstallationStores::WriteSerialIdGroupName(FTargetAppType, id, FGroupName);
    TInstallationStores::WriteSerialIdIndex(FTargetAppType, id, FSortIndex);
    TInstallationStores::WriteSerialIdComment(FTargetAppType, id, FComment);
}

void TSerialIdItem::DeleteData()
{
    const QString id = SerialId();
    if (!id.isEmpty())
        TInstallationStores::DeleteSerialId(FTargetAppType, id);
}

TGroupItem::TGroupItem(TTargetAppType targetApp, const QString& name) : TCustomListItem(targetApp, name) {}

TGroupItem::~TGroupItem() = default;

void TGroupItem::SetName(const QString& name)
{
    FName = name;
    // The children keep their own copy of the name, and their SaveData writes that copy.
    for (const auto& child : FItems)
        child->SetGroupName(name);
}

void TGroupItem::SetSelected(bool value)
{
    // The group may refuse the selection while its children are still given the value. An empty
    // group outside management mode stays unselected.
    FSelected = value && (FManageMode || HasItem());
    for (const auto& child : FItems)
        child->SetSelected(value);
}

void TGroupItem::SetManageMode(bool value)
{
    FManageMode = value;
    if (!value && FSelected && !HasItem())
        FSelected = false;
    for (const auto& child : FItems)
        child->SetManageMode(value);
}

void TGroupItem::LoadData()
{
    if (!FName.isEmpty())
        FSortIndex = TInstallationStores::ReadGroupIndex(FTargetAppType, FName);
}

void TGroupItem::SaveData()
{
    if (!FName.isEmpty())
        TInstallationStores::WriteGroupIndex(FTargetAppType, FName, FSortIndex);
    // A closed group's children are still in the order they arrived in, not yet sorted
    // by their stored order: numbering them as they stand would lose that order.
    Sort();
    // A child group sorts and numbers its own children in the same way, so one call on the root
    // saves both levels. The root itself writes no order because its name is empty.
    for (const auto& child : FItems)
        child->SaveData();
}

void TGroupItem::DeleteData()
{
    if (!FName.isEmpty())
        TInstallationStores::DeleteGroupIndex(FTargetAppType, FName);
}

// Looks at direct children only and passes over groups: a selected installation inside a group
// does not count for the root.
bool TGroupItem::HasSelectedItem() const
{
    return std::any_of(FItems.begin(), FItems.end(),
                       [](const auto& child) { return !child->IsGroup() && child->Selected(); });
}

int TGroupItem::IndexOf(const TCustomListItem* item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

TListItemArray TGroupItem::GetItems() const
{
    TListItemArray items;
    items.reserve(static_cast<qsizetype>(FItems.size()));
    for (const auto& child : FItems)
        items.append(child.get());
    return items;
}

void TGroupItem::ClearItems() { FItems.clear(); }

TGroupItem* TGroupItem::FindGroup(const QString& name, bool create)
{
    for (const auto& child : FItems)
        if (TGroupItem* group = child->AsGroup(); group && group->Name() == name)
            return group;
    if (!create)
        return nullptr;
    auto group = std::make_unique<TGroupItem>(FTargetAppType, name);
    // The stored order has to be read before AddItem, which gives an item with a negative index
    // its position instead.
    group->LoadData();
    return static_cast<TGroupItem*>(AddItem(std::move(group)));
}

TCustomListItem* TGroupItem::AddItem(std::unique_ptr<TCustomListItem> item)
{
    TCustomListItem* added = item.get();
    // The raw pointer taken above stays valid after the move, since only the ownership passes to
    // FItems.
    added->SetParent(this);
    FItems.push_back(std::move(item));
    if (added->SortIndex() < 0)
        added->SetSortIndex(static_cast<int>(FItems.size()) - 1);
    return added;
}

// The remaining children keep their numbers: after taking 1 out of 0, 1, 2 they are 0 and 2, which
// still sort correctly. The name, mode and index of the removed child are reset, so the next group
// can set them afresh.
std::unique_ptr<TCustomListItem> TGroupItem::RemoveItem(TCustomListItem* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TCustomListItem> removed = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    removed->SetParent(nullptr);
    removed->SetSortIndex(-1);
    if (FItems.empty())
        FExpanded = false;
    return removed;
}

// Positions are looked up again after every detach, because taking an item out of this same group
// shifts the ones behind it. Items without a parent are skipped.
void TGroupItem::InsertItem(const TListItemArray& items, TCustomListItem* target, bool before)
{
    // Takes an item out of whichever group holds it.
    auto detach = [](TCustomListItem* item) -> std::unique_ptr<TCustomListItem> {
        return item->Parent() ? item->Parent()->RemoveItem(item) : nullptr;
    };
    auto place = [this](std::unique_ptr<TCustomListItem> item, int index) {
        item->SetParent(this);
        FItems.insert(FItems.begin() + index, std::move(item));
    };

    if (target && IndexOf(target) >= 0) {
        // The target may move itself: a placeholder keeps its position meanwhile.
        TCustomListItem* anchor = target;
        // Example: children A B C D, items A and C, target C, after. The placeholder P gives A B P
        // C D; C goes out and back behind P, then A goes behind P, giving B P A C D. Without P the
        // result is B A C D.
        if (items.contains(target)) {
            auto placeholder = std::make_unique<TCustomListItem>(FTargetAppType, QString());
            anchor = placeholder.get();
            place(std::move(placeholder), IndexOf(target));
        }
        if (before) {
            for (TCustomListItem* item : items)
                if (auto moved = detach(item))
                    place(std::move(moved), IndexOf(anchor));
        } else {
            // Each item lands directly behind the anchor and pushes the earlier ones back, so
            // walking backwards leaves them in their given order.
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                if (auto moved = detach(*it))
                    place(std::move(moved), IndexOf(anchor) + 1);
        }
        if (anchor != target)
            FItems.erase(FItems.begin() + IndexOf(anchor));
    } else if (before && target) {
        // The index advances only for items really moved, so a skipped item leaves no gap.
        int index = 0;
        for (TCustomListItem* item : items)
            if (auto moved = detach(item))
                place(std::move(moved), index++);
    } else {
        for (TCustomListItem* item : items)
            if (auto moved = detach(item))
                place(std::move(moved), static_cast<int>(FItems.size()));
    }
    // RemoveItem set the moved items to -1, so they have no valid order until this call.
    Renumber();
}

void TGroupItem::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return a->SortIndex() < b->SortIndex(); });
    Renumber();
}

void TGroupItem::Renumber()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->SetSortIndex(static_cast<int>(i));
}

TRootGroupItem::TRootGroupItem(TTargetAppType targetApp) : TGroupItem(targetApp, QString()) {}

void TRootGroupItem::InitGroups()
{
    // Frees ungrouped installations too, so pointers to any earlier child end here. The new groups
    // stand in the order of the name list until Sort or SaveData arranges them.
    ClearItems();
    QStringList names;
    TInstallationStores::ListupGroupNames(FTargetAppType, names);
    for (const QString& name : names) {
        auto group = std::make_unique<TGroupItem>(FTargetAppType, name);
        group->LoadData();
        AddItem(std::move(group));
    }
}
