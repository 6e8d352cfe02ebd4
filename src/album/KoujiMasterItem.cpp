/*
 * Implements a tree whose nodes own their children, sorted by numeric id, and a list of attached
 * data objects. A node's lock covers its own lists only: the recursive walks copy the child
 * pointers with ListupChilds and descend without holding it, so no child may be freed while a walk
 * is running. Unowned parent pointers lead the other way and let the path functions climb from a
 * node to the root.
 */
#include "album/KoujiMasterItem.h"

#include "shell/Compat.h"

#include <QMutexLocker>
#include <algorithm>
#include <atomic>

namespace {
// Atomic because nodes may be created on several threads at once; every node, clones included,
// draws its own serial.
std::atomic<quint64> NextKoujiMasterSerial{1};
}

TKoujiMasterData::~TKoujiMasterData() = default;

// An id that is not an integer gets number 0. Since siblings may not share a number, a parent
// accepts only one such child.
TKoujiMasterItem::TKoujiMasterItem(const QString& id, const QString& name, TKoujiMasterKind kind)
    : FSerial(NextKoujiMasterSerial.fetch_add(1)), FId(id), FIdNumber(StrToIntDef(id, 0)), FKoujiMasterKind(kind), FName(name)
{
}

TKoujiMasterItem::~TKoujiMasterItem()
{
    QMutexLocker lock(&FLock);
    FDatas.clear();
    FChilds.clear();
}

// The copy takes over id, name and kind; ticks, attached data and the parent are not carried over.
std::unique_ptr<TKoujiMasterItem> TKoujiMasterItem::CreateClone(bool recursive) const
{
    // The texts are shared with this node (implicit sharing), and the children list is
    // sized exactly: a graft makes hundreds of thousands of clones.
    auto clone = std::make_unique<TKoujiMasterItem>(FId, FName, FKoujiMasterKind);
    if (recursive) {
        const TKoujiMasterItemArray children = ListupChilds();
        // Already in order and without repeated numbers: appended as they come.
        clone->FChilds.reserve(children.size());
        for (TKoujiMasterItem* child : children) {
            clone->FChilds.push_back(child->CreateClone(true));
            // AddChild is bypassed here, so the parent link has to be set by hand; without it,
            // climbing from a cloned node would stop at once.
            clone->FChilds.back()->FParent = clone.get();
        }
    }
    return clone;
}

// Tests for any ancestor, not just the direct parent; a node does not count as its own, and null
// gives false.
bool TKoujiMasterItem::IsParent(const TKoujiMasterItem* item) const
{
    for (const TKoujiMasterItem* p = FParent; p; p = p->FParent)
        if (p == item)
            return true;
    return false;
}

// The pointer is taken by reference so that a refused item stays with the caller; on success it is
// left empty.
bool TKoujiMasterItem::AddChild(std::unique_ptr<TKoujiMasterItem>& item)
{
    if (!item)
        return false;
    QMutexLocker lock(&FLock);
    const int number = item->FIdNumber;
    // Finds the first child whose number is not below the new one, which relies on FChilds being
    // sorted. With children 1, 3 and 5, number 4 goes in before 5, while 3 meets its equal and is
    // refused.
    const auto at = std::lower_bound(FChilds.begin(), FChilds.end(), number,
                                     [](const auto& child, int n) { return child->FIdNumber < n; });
    if (at != FChilds.end() && (*at)->FIdNumber == number)
        return false;
    // Must come before the move, which empties item.
    item->FParent = this;
    FChilds.insert(at, std::move(item));
    return true;
}

TKoujiMasterItem* TKoujiMasterItem::GetChild(int index) const
{
    QMutexLocker lock(&FLock);
    return index >= 0 && index < int(FChilds.size()) ? FChilds[index].get() : nullptr;
}

int TKoujiMasterItem::ChildCount() const
{
    QMutexLocker lock(&FLock);
    return int(FChilds.size());
}

TKoujiMasterItemArray TKoujiMasterItem::ListupChilds() const
{
    QMutexLocker lock(&FLock);
    TKoujiMasterItemArray result;
    result.reserve(FChilds.size());
    for (const auto& child : FChilds)
        result.push_back(child.get());
    return result;
}

void TKoujiMasterItem::ClearChilds()
{
    QMutexLocker lock(&FLock);
    FChilds.clear();
}

QString TKoujiMasterItem::FirstChildName() const
{
    QMutexLocker lock(&FLock);
    return FChilds.empty() ? QString() : FChilds.front()->FName;
}

bool TKoujiMasterItem::HasSelectedChild() const
{
    QMutexLocker lock(&FLock);
    return std::any_of(FChilds.begin(), FChilds.end(), [](const auto& child) { return child->FSelected; });
}

bool TKoujiMasterItem::HasGrandson() const
{
    for (const TKoujiMasterItem* child : ListupChilds())
        if (child->HasChild())
            return true;
    return false;
}

bool TKoujiMasterItem::RenameSingleChild(const QString& name)
{
    QMutexLocker lock(&FLock);
    if (FChilds.size() != 1)
        return false;
    FChilds.front()->FName = name;
    return true;
}

bool TKoujiMasterItem::AddData(std::unique_ptr<TKoujiMasterData>& obj)
{
    if (!obj)
        return false;
    QMutexLocker lock(&FLock);
    for (const auto& d : FDatas)
        if (d.get() == obj.get())
            return false;
    FDatas.push_back(std::move(obj));
    return true;
}

std::unique_ptr<TKoujiMasterData> TKoujiMasterItem::RemoveData(const TKoujiMasterData* obj)
{
    QMutexLocker lock(&FLock);
    const auto it = std::find_if(FDatas.begin(), FDatas.end(), [&](const auto& d) { return d.get() == obj; });
    if (it == FDatas.end())
        return nullptr;
    // Taken out before the erase, which would otherwise destroy the object. The caller becomes the
    // owner, so ignoring the return value frees it.
    std::unique_ptr<TKoujiMasterData> taken = std::move(*it);
    FDatas.erase(it);
    return taken;
}

TObjectArray TKoujiMasterItem::ListupDatas() const
{
    QMutexLocker lock(&FLock);
    TObjectArray result;
    result.reserve(FDatas.size());
    for (const auto& d : FDatas)
        result.push_back(d.get());
    return result;
}

void TKoujiMasterItem::ClearDatas()
{
    QMutexLocker lock(&FLock);
    FDatas.clear();
}

int TKoujiMasterItem::DataCount() const
{
    QMutexLocker lock(&FLock);
    return int(FDatas.size());
}

// Counts ticked descendants that have no ticked direct child; a null list means counting only. If
// A is ticked and so is its child B, the recursive count is 1 (B) and the flat one 0. If B is
// unticked but its child C is ticked, A and C both count, giving 2.
int TKoujiMasterItem::SelectedLeaves(TKoujiMasterItemArray* list, bool recursive) const
{
    int count = 0;
    for (TKoujiMasterItem* child : ListupChilds()) {
        if (child->FSelected && !child->HasSelectedChild()) {
            if (list)
                list->push_back(child);
            ++count;
        }
        if (recursive)
            count += child->SelectedLeaves(list, true);
    }
    return count;
}

int TKoujiMasterItem::ListupSelectedLeaves(TKoujiMasterItemArray& list, bool recursive) const
{
    return SelectedLeaves(&list, recursive);
}

int TKoujiMasterItem::CountSelectedLeaves(bool recursive) const { return SelectedLeaves(nullptr, recursive); }

// Appends without clearing the list, so the return value is the number added here, not the list's
// size.
int TKoujiMasterItem::ListupItemsWithData(TKoujiMasterItemArray& list, bool recursive) const
{
    int count = 0;
    for (TKoujiMasterItem* child : ListupChilds()) {
        if (child->HasData()) {
            list.push_back(child);
            ++count;
        }
        if (recursive)
            count += child->ListupItemsWithData(list, true);
    }
    return count;
}

// The data of the starting node itself is left out; only that of its children, or all descendants
// when recursive, is summed.
int TKoujiMasterItem::GetTotalDataCount(bool recursive) const
{
    int count = 0;
    for (const TKoujiMasterItem* child : ListupChilds()) {
        count += child->DataCount();
        if (recursive)
            count += child->GetTotalDataCount(true);
    }
    return count;
}

// Unlike the counting walks, this one includes the starting node.
void TKoujiMasterItem::SetSelectedAll(bool value, bool recursive)
{
    FSelected = value;
    if (recursive)
        for (TKoujiMasterItem* child : ListupChilds())
            child->SetSelectedAll(value, true);
}

QStringList GetKoujiMasterPathNames(const TKoujiMasterItem* item)
{
    QStringList names;
    // The climb runs from leaf to root, so prepending yields root-first order. Nodes of a kind
    // outside the range are skipped without ending the climb.
    for (const TKoujiMasterItem* node = item; node; node = node->Parent()) {
        const TKoujiMasterKind kind = node->KoujiMasterKind();
        if (kind >= kmkDaibunrui && kind <= kmkPhotoTitle)
            names.prepend(node->Name());
    }
    return names;
}

TKoujiMasterInfoArray GetKoujiMasterKindTexts(const TKoujiMasterItem* item)
{
    TKoujiMasterInfoArray texts;
    for (const TKoujiMasterItem* node = item; node; node = node->Parent()) {
        const int kind = node->KoujiMasterKind();
        if (kind >= 0 && kind < KoujiMasterKindCount)
            texts[kind] = node->Name();
    }
    return texts;
}

// The same title can mean different levels: 工種 is 0 for a building but 2 otherwise. 詳細 has index 1
// in its list and becomes 2, because level 0 is taken by the two titles tested first. An unknown
// title gives -1 in both cases.
int OrganizeTitleToLevel(bool isBuilding, const QString& title)
{
    static const QStringList building = {QStringLiteral("施工状況"), QStringLiteral("詳細")};
    static const QStringList cals = {QStringLiteral("写真-大分類"), QStringLiteral("写真区分"), QStringLiteral("工種"),
                                     QStringLiteral("種別"), QStringLiteral("細別"), QStringLiteral("写真タイトル")};
    if (isBuilding) {
        if (title == QStringLiteral("工事種目") || title == QStringLiteral("工種"))
            return 0;
        const int i = building.indexOf(title);
        return i < 0 ? -1 : i + 1;
    }
    return int(cals.indexOf(title));
}
