#pragma once
// One node of a photo-organisation master: the tree of classification items under
// which construction photos and their blackboards are filed (大分類, 写真区分, 工種,
// 種別, 細別, 写真タイトル for the CALS standards; 工事種目 or 工種, 施工状況, 詳細 for
// the building standards).
//
// A node owns its children and the data objects attached to it (the blackboard
// editors attach blackboards). The children stand in ascending order of IdNumber and
// no two children of one node share an IdNumber. Each node's lock guards its children
// list and its data list; callers get snapshot arrays and iterate outside the lock.
// Name, Selected and Expanded are plain fields without locking.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

enum TKoujiMasterKind : quint8 {
    kmkUnknown,     // no level (synthetic roots, unrecognised kinds)
    kmkRoot,        // root of a building master
    kmkDaibunrui,   // 大分類
    kmkKubun,       // 写真区分
    kmkKoushu,      // 工種
    kmkShubetu,     // 種別
    kmkSaibetu,     // 細別
    kmkPhotoTitle,  // 写真タイトル
};
constexpr int KoujiMasterKindCount = 8;

// An object attached to a node; the node owns it.
class TKoujiMasterData {
public:
    virtual ~TKoujiMasterData();
};

class TKoujiMasterItem;
using TKoujiMasterItemArray = std::vector<TKoujiMasterItem*>;
using TObjectArray = std::vector<TKoujiMasterData*>;
// Names indexed by TKoujiMasterKind.
using TKoujiMasterInfoArray = std::array<QString, KoujiMasterKindCount>;

class TKoujiMasterItem {
public:
    // IdNumber is id read as an integer, 0 when it is not one.
    TKoujiMasterItem(const QString& id, const QString& name, TKoujiMasterKind kind);
    ~TKoujiMasterItem();
    TKoujiMasterItem(const TKoujiMasterItem&) = delete;
    TKoujiMasterItem& operator=(const TKoujiMasterItem&) = delete;

    // A new node with the same id, name and kind; with recursive, clones of all
    // children below it. Selected, Expanded and data objects are not copied.
    std::unique_ptr<TKoujiMasterItem> CreateClone(bool recursive) const;

    // A number no other node of this run has had, also after this one is freed: tells
    // a tree apart from a later one that happens to get the same address.
    quint64 Serial() const { return FSerial; }
    const QString& Id() const { return FId; }
    int IdNumber() const { return FIdNumber; }
    TKoujiMasterKind KoujiMasterKind() const { return FKoujiMasterKind; }
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    TKoujiMasterItem* Parent() const { return FParent; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value) { FSelected = value; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value) { FExpanded = value; }

    // True when item is a strict ancestor of this node.
    bool IsParent(const TKoujiMasterItem* item) const;

    // Inserts item at its place among the children and takes it (item becomes empty).
    // False, leaving item with the caller, when a child with the same IdNumber exists.
    bool AddChild(std::unique_ptr<TKoujiMasterItem>& item);
    TKoujiMasterItem* GetChild(int index) const;
    int ChildCount() const;
    bool HasChild() const { return ChildCount() > 0; }
    TKoujiMasterItemArray ListupChilds() const;
    void ClearChilds();
    QString FirstChildName() const;
    bool HasSelectedChild() const;
    bool HasGrandson() const;
    // Renames the only child; false when the node has not exactly one child.
    bool RenameSingleChild(const QString& name);

    // Appends obj and takes it (obj becomes empty); false when it is already attached.
    bool AddData(std::unique_ptr<TKoujiMasterData>& obj);
    // Detaches obj and hands it back; empty when it was not attached.
    std::unique_ptr<TKoujiMasterData> RemoveData(const TKoujiMasterData* obj);
    TObjectArray ListupDatas() const;
    // The data objects of type T among the node's data, in their order: the one place
    // that tells the kinds of data apart.
    template <typename T>
    std::vector<T*> ListupDatasOf() const
    {
        std::vector<T*> found;
        for (TKoujiMasterData* data : ListupDatas())
            if (auto* typed = dynamic_cast<T*>(data))
                found.push_back(typed);
        return found;
    }
    void ClearDatas();
    int DataCount() const;
    bool HasData() const { return DataCount() > 0; }

    // For each child in order: appends it when it is Selected and has no Selected
    // child; with recursive, does the same below it. The node itself is never
    // appended. Returns the number appended.
    int ListupSelectedLeaves(TKoujiMasterItemArray& list, bool recursive) const;
    int CountSelectedLeaves(bool recursive) const;
    // Appends every child (with recursive every descendant, parents first) that has
    // data; returns the number appended.
    int ListupItemsWithData(TKoujiMasterItemArray& list, bool recursive) const;
    // Data objects of the children (with recursive of all descendants), not the node's own.
    int GetTotalDataCount(bool recursive) const;
    void SetSelectedAll(bool value, bool recursive);

private:
    int SelectedLeaves(TKoujiMasterItemArray* list, bool recursive) const;

    mutable QMutex FLock;
    std::vector<std::unique_ptr<TKoujiMasterItem>> FChilds;
    std::vector<std::unique_ptr<TKoujiMasterData>> FDatas;
    const quint64 FSerial;
    const QString FId;
    const int FIdNumber;
    const TKoujiMasterKind FKoujiMasterKind;
    QString FName;
    TKoujiMasterItem* FParent = nullptr;
    bool FSelected = false;
    bool FExpanded = false;
};

// Names of the nodes from the topmost classification level down to item; nodes
// without a level (roots, unknown kinds) contribute nothing.
QStringList GetKoujiMasterPathNames(const TKoujiMasterItem* item);
// The names along item's path by kind; where two nodes share a kind the upper one's
// name stands.
TKoujiMasterInfoArray GetKoujiMasterKindTexts(const TKoujiMasterItem* item);
// The level of an organisation title of the album product, -1 for other titles.
int OrganizeTitleToLevel(bool isBuilding, const QString& title);
