#pragma once
// The installation list of the selection frame as a two-level tree: the root holds
// groups and ungrouped installations, a group holds installations only. Every item
// knows the app whose stores keep its memo, group and order (TInstallationStores)
// and reads and writes them through LoadData and SaveData.
//
// A group owns its children; RemoveItem hands the child back to the caller.

#include "blackboard/PairingInfo.h"
#include "shell/AppTypes.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TGroupItem;

class TCustomListItem {
public:
    TCustomListItem(TTargetAppType targetApp, const QString& name);
    virtual ~TCustomListItem();
    TCustomListItem(const TCustomListItem&) = delete;
    TCustomListItem& operator=(const TCustomListItem&) = delete;

    TGroupItem* Parent() const { return FParent; }
    // With a group: takes the group's management mode and name; without: neither.
    void SetParent(TGroupItem* parent);

    virtual TTargetAppType TargetAppType() const { return FTargetAppType; }
    virtual QString Name() const { return FName; }
    virtual void SetName(const QString& name) { FName = name; }
    virtual bool Selected() const { return FSelected; }
    virtual void SetSelected(bool value) { FSelected = value; }
    // Marks the item alone, without the rules of SetSelected.
    void MarkSelected(bool value) { FSelected = value; }
    virtual bool ManageMode() const { return FManageMode; }
    virtual void SetManageMode(bool value) { FManageMode = value; }

    const QString& GroupName() const { return FGroupName; }
    void SetGroupName(const QString& name) { FGroupName = name; }
    int SortIndex() const { return FSortIndex; }
    void SetSortIndex(int index) { FSortIndex = index; }
    const QString& Comment() const { return FComment; }
    void SetComment(const QString& comment) { FComment = comment; }

    virtual void LoadData() {}
    virtual void SaveData() {}
    virtual void DeleteData() {}

    virtual TGroupItem* AsGroup() { return nullptr; }
    const TGroupItem* AsGroup() const { return const_cast<TCustomListItem*>(this)->AsGroup(); }
    bool IsGroup() const { return AsGroup() != nullptr; }

protected:
    TTargetAppType FTargetAppType;
    TGroupItem* FParent = nullptr;
    QString FName;
    QString FGroupName;
    int FSortIndex = -1;
    QString FComment;
    bool FSelected = false;
    bool FManageMode = false;
};

using TListItemArray = QList<TCustomListItem*>;

// One listed installation; its name is the serial id.
class TSerialIdItem : public TCustomListItem {
public:
    TSerialIdItem(TTargetAppType targetApp, TPairingInfoPtr info);

    const TPairingInfoPtr& PairingInfo() const { return FPairingInfo; }
    QString SerialId() const { return FPairingInfo ? FPairingInfo->SerialId() : QString(); }

    // Group name, order and memo from the stores (nothing for an empty serial id).
    void LoadData() override;
    void SaveData() override;
    // Makes the source forget the installation and deletes its stored values.
    void DeleteData() override;

private:
    TPairingInfoPtr FPairingInfo;
};

class TGroupItem : public TCustomListItem {
public:
    TGroupItem(TTargetAppType targetApp, const QString& name);
    ~TGroupItem() override;

    // Also renames the group of every child.
    void SetName(const QString& name) override;
    // Selected only for true, and then only in management mode or with children;
    // every child takes the value.
    void SetSelected(bool value) override;
    // Outside management mode a selected group without children is unselected.
    void SetManageMode(bool value) override;

    // The stored order of a named group.
    void LoadData() override;
    // Writes the group's order (named groups), puts the children in their order,
    // numbers them by position and saves each.
    void SaveData() override;
    void DeleteData() override;

    using TCustomListItem::AsGroup;
    TGroupItem* AsGroup() override { return this; }

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value) { FExpanded = value; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    bool HasItem() const { return !FItems.empty(); }
    // At least one child installation is selected.
    bool HasSelectedItem() const;
    TCustomListItem* Item(int index) const { return FItems[index].get(); }
    int IndexOf(const TCustomListItem* item) const;
    TListItemArray GetItems() const;

    void ClearItems();
    // The first child group of exactly that name; with create, a new group (its order
    // read from the store) is added when there is none.
    TGroupItem* FindGroup(const QString& name, bool create);
    // Appends; an item not yet placed (SortIndex below 0) takes its position.
    TCustomListItem* AddItem(std::unique_ptr<TCustomListItem> item);
    // Detaches the child (not placed, no parent) and hands it back; nullptr when it
    // is no child. A group left without children closes.
    std::unique_ptr<TCustomListItem> RemoveItem(TCustomListItem* item);
    // Moves items (children of any group) next to target: before it in their order, or
    // after it in their order; target may be among them. A target that is no child
    // puts them at the front (before) or the end. The children are numbered anew.
    void InsertItem(const TListItemArray& items, TCustomListItem* target, bool before);
    // Children by ascending order (ties keep their place), then numbered by position.
    void Sort();

protected:
    void Renumber();

    std::vector<std::unique_ptr<TCustomListItem>> FItems;
    bool FExpanded = false;
};

// The unnamed root of the tree.
class TRootGroupItem : public TGroupItem {
public:
    explicit TRootGroupItem(TTargetAppType targetApp);

    void SetTargetAppType(TTargetAppType app) { FTargetAppType = app; }
    // Frees all children, then adds a group for every stored group name with its
    // stored order: every stored group is shown, also an empty one.
    void InitGroups();
};
