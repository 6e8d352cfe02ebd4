/*
 * Plans where the photos of a construction not yet registered go. BuildAlbumRegistTree makes the
 * root, picks the node to start from and passes each such photo to AddPhotoToRegistTree, which
 * turns the photo's level names into a path of containers ending in an album. FindChild finds or
 * inserts every node of the path, so photos with the same names meet in the same album. Each node
 * guards its own children, photos and level names with a lock that is not recursive: a method must
 * release it before it calls another locking method of the same node.
 */
#include "photo/AlbumRegistNode.h"

#include "album/KoujiItems.h"
#include "album/PellaroBookShelf.h"
#include "shell/CharUtils.h"

#include <QCollator>
#include <QLocale>

namespace {

constexpr int kDisplayNameMax = 127;

// The user's locale collation, case-sensitive; one collator per thread (a collator is
// not shared between threads), renewed when the default locale changes.
int CompareLocale(const QString& a, const QString& b)
{
    thread_local QString localeName;
    thread_local std::unique_ptr<QCollator> collator;
    const QLocale locale;
    if (!collator || locale.name() != localeName) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseSensitive);
        localeName = locale.name();
    }
    return collator->compare(a, b);
}

// Type first, then the collation; names it rates equal by code units.
int CompareKey(TAlbumRegistNodeType typeA, const QString& nameA, TAlbumRegistNodeType typeB, const QString& nameB)
{
    if (typeA != typeB)
        return typeA < typeB ? -1 : 1;
    if (nameA == nameB)
        return 0;
    int result = CompareLocale(nameA, nameB);
    if (result == 0)
        result = QString::compare(nameA, nameB, Qt::CaseSensitive);
    return result;
}

// The breaks are removed without a space in their place: "A\r\nB" becomes "AB". The cleaned text
// is the node's key, so names that differ only in line breaks share a node.
QString CleanLevelName(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

TAlbumRegistNodeType NextType(TAlbumRegistNodeType t)
{
    switch (t) {
    case arntBookShelf: return arntDivider;
    case arntDivider: return arntBox;
    default: return arntAlbum;
    }
}

}  // namespace

TAlbumRegistNode::TAlbumRegistNode(TAlbumRegistNode* AParent, TAlbumRegistNodeType arnt, const QString& AName)
    : FParent(AParent), FNodeType(arnt), FNodeLebel(AParent ? AParent->NodeLebel() + 1 : 0), FName(AName)
{
    // Only an album gets a photo list; the list's absence is what makes AddKoujiInfoItem and
    // ListupKoujiInfoItems raise on other nodes.
    if (arnt == arntAlbum)
        FKoujiInfoItems = std::make_unique<QList<TKoujiInfoItem*>>();
}

TAlbumRegistNode::~TAlbumRegistNode()
{
    // Children are destroyed under this lock and take their own, so locks nest from parent to
    // child. Code that locks a child first and then its parent could deadlock.
    QMutexLocker lock(&FLock);
    FChilds.clear();
    FKoujiInfoItems.reset();
}

QString TAlbumRegistNode::DisplayName() const
{
    if (FName.isEmpty())
        return QStringLiteral("無題");
    // size() counts UTF-16 units and is never below the character count, so short names skip the
    // slower count. A name of 100 surrogate pairs has 200 units but 100 characters and stays
    // whole.
    if (FName.size() > kDisplayNameMax && UCharLength(FName) > kDisplayNameMax)
        return UCharCopy(FName, 1, kDisplayNameMax);
    return FName;
}

int TAlbumRegistNode::PhotoCount() const
{
    QMutexLocker lock(&FLock);
    return FKoujiInfoItems ? int(FKoujiInfoItems->size()) : 0;
}

int TAlbumRegistNode::NotRegistedPhotoCount() const
{
    QMutexLocker lock(&FLock);
    if (!FKoujiInfoItems)
        return 0;
    int count = 0;
    for (const TKoujiInfoItem* photo : *FKoujiInfoItems)
        if (!photo->AlreadyRegisted())
            ++count;
    return count;
}

// The caller must hold FLock. On a miss, index is the place that keeps the children sorted: with
// boxes A and C, a search for box B passes A (index 1), stops before C (index 1) and returns false
// with 1. Without children it is 0.
bool TAlbumRegistNode::Search(TAlbumRegistNodeType arnt, const QString& AName, qsizetype& index) const
{
    qsizetype low = 0;
    qsizetype high = qsizetype(FChilds.size()) - 1;
    index = 0;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        const TAlbumRegistNode& child = *FChilds[size_t(middle)];
        const int result = CompareKey(child.FNodeType, child.FName, arnt, AName);
        if (result == 0) {
            index = middle;
            return true;
        }
        if (result < 0) {
            low = middle + 1;
            index = low;
        } else {
            high = middle - 1;
            index = middle;
        }
    }
    return false;
}

TAlbumRegistNode* TAlbumRegistNode::FindChild(TAlbumRegistNodeType arnt, const QString& AName, bool CanCreate)
{
    // Search and insertion share one lock, so two threads asking for the same missing child get
    // the same node.
    QMutexLocker lock(&FLock);
    qsizetype index;
    if (Search(arnt, AName, index))
        return FChilds[size_t(index)].get();
    if (!CanCreate)
        return nullptr;
    auto node = std::make_unique<TAlbumRegistNode>(this, arnt, AName);
    TAlbumRegistNode* result = node.get();
    FChilds.insert(FChilds.begin() + index, std::move(node));
    return result;
}

// A null node also gives false. The depth is left as constructed, like the parent, so a node
// should be built with this node as its parent for both to be right.
bool TAlbumRegistNode::AddNode(std::unique_ptr<TAlbumRegistNode>& ANode)
{
    if (!ANode)
        return false;
    QMutexLocker lock(&FLock);
    qsizetype index;
    if (Search(ANode->FNodeType, ANode->FName, index))
        return false;
    FChilds.insert(FChilds.begin() + index, std::move(ANode));
    return true;
}

std::unique_ptr<TAlbumRegistNode> TAlbumRegistNode::RemoveNode(TAlbumRegistNode* ANode)
{
    QMutexLocker lock(&FLock);
    // Compares addresses among the direct children only; deeper descendants are not found.
    for (auto it = FChilds.begin(); it != FChilds.end(); ++it) {
        if (it->get() == ANode) {
            // Ownership is moved out before the erase, which would otherwise delete the node.
            std::unique_ptr<TAlbumRegistNode> node = std::move(*it);
            FChilds.erase(it);
            return node;
        }
    }
    return nullptr;
}

// The array is a copy, but its pointers do not own: a node removed and freed later leaves a
// dangling entry. Callers recurse over it without holding this node's lock.
TAlbumRegistNodeArray TAlbumRegistNode::GetChilds() const
{
    QMutexLocker lock(&FLock);
    TAlbumRegistNodeArray childs;
    childs.reserve(FChilds.size());
    for (const auto& child : FChilds)
        childs.push_back(child.get());
    return childs;
}

int TAlbumRegistNode::ListupChilds(TAlbumRegistNodeType ANodeType, TAlbumRegistNodeArray& AList, bool Recursive) const
{
    int count = 0;
    for (TAlbumRegistNode* child : GetChilds()) {
        if (child->NodeType() == ANodeType) {
            AList.push_back(child);
            ++count;
        }
        if (Recursive)
            count += child->ListupChilds(ANodeType, AList, true);
    }
    return count;
}

int TAlbumRegistNode::CountNodes() const
{
    int count = 1;
    for (const TAlbumRegistNode* child : GetChilds())
        count += child->CountNodes();
    return count;
}

QString TAlbumRegistNode::GetOrganizeInfo(TOrganizeInfoType oit) const
{
    QMutexLocker lock(&FLock);
    return oit >= 0 && size_t(oit) < FOrganizeInfo.size() ? FOrganizeInfo[size_t(oit)] : QString();
}

void TAlbumRegistNode::SetOrganizeInfo(TOrganizeInfoType oit, const QString& Value)
{
    QMutexLocker lock(&FLock);
    if (oit >= 0 && size_t(oit) < FOrganizeInfo.size())
        FOrganizeInfo[size_t(oit)] = Value;
}

TAlbumRegistLevelNames TAlbumRegistNode::OrganizeInfo() const
{
    QMutexLocker lock(&FLock);
    return FOrganizeInfo;
}

void TAlbumRegistNode::AddKoujiInfoItem(TKoujiInfoItem* AKoujiInfoItem)
{
    QMutexLocker lock(&FLock);
    if (!FKoujiInfoItems)
        throw EInnerError(QStringLiteral("can not add KoujiInfoItem. (NodeType is not arntAlbum)"));
    FKoujiInfoItems->append(AKoujiInfoItem);
}

void TAlbumRegistNode::ListupKoujiInfoItems(QList<TKoujiInfoItem*>& AKoujiInfoItemns) const
{
    QMutexLocker lock(&FLock);
    if (!FKoujiInfoItems)
        throw EInnerError(QStringLiteral("can not listup KoujiInfoItem. (NodeType is not arntAlbum)"));
    // Replaces what the caller's list held, unlike ListupChilds, which appends.
    AKoujiInfoItemns = *FKoujiInfoItems;
}

// With album name A and text fields 1 = x, 2 = y, 3 = z, the names are A, y, x, z and an empty
// one. An empty album name still takes index 0; entries past the fifth are dropped.
TAlbumRegistLevelNames GetKokubanLevelNames(TKoujiInfoItem* Photo)
{
    QString albumName;
    QStringList entries;
    for (const TKoujiInfoField* field : Photo->GetAllFieldArray()) {
        if (field->FieldType() == kftAlbumName) {
            albumName = field->FieldValue();
        } else if (field->FieldType() == kftText && !field->FieldValue().isEmpty()) {
            if (field->FieldIndex() == 2)
                entries.prepend(field->FieldValue());
            else
                entries.append(field->FieldValue());
        }
    }
    // Done after the loop so that the album name stands before the entry of field index 2, which
    // is prepended too.
    entries.prepend(albumName);
    TAlbumRegistLevelNames names;
    for (size_t i = 0; i < names.size() && qsizetype(i) < entries.size(); ++i)
        names[i] = CleanLevelName(entries[qsizetype(i)]);
    return names;
}

TAlbumRegistLevelNames GetOrganizeLevelNames(TKoujiInfoItem* Photo)
{
    TAlbumRegistLevelNames names = Photo->OrganizeKaisouTexts();
    for (QString& name : names)
        name = CleanLevelName(name);
    return names;
}

bool TAlbumRegistNode::AddPhotoToRegistTree(TAlbumRegistNode* StartNode, TAlbumRegistKind Kind,
                                            TAlbumRegistType2 RegistType, bool SkipFirstLevel, TKoujiInfoItem* Photo)
{
    TAlbumRegistNodeType type;
    switch (RegistType) {
    case art2Album: type = arntAlbum; break;
    case art2Box: type = arntBox; break;
    case art2Divider: type = arntDivider; break;
    case art2BookShelf: type = arntBookShelf; break;
    default: return false;
    }
    if (Kind == arkNone || !StartNode || !Photo)
        return false;
    const TAlbumRegistLevelNames names =
        Kind == arkKokuban ? GetKokubanLevelNames(Photo) : GetOrganizeLevelNames(Photo);
    const int first = SkipFirstLevel ? 1 : 0;
    // Finds the deepest level with a name. If all are empty, last stays at first and the photo
    // goes into one album with an empty name.
    int last = first;
    for (int i = int(names.size()) - 1; i >= first; --i) {
        if (!names[size_t(i)].isEmpty()) {
            last = i;
            break;
        }
    }
    TAlbumRegistNode* node = StartNode;
    // The path ends at the last named level or when the container types run out. For art2Divider,
    // names A, "", C give divider A, a box with an empty name and album C; A alone gives album A
    // directly. For art2Box, A, B, C give box A and album B, and C is not used.
    for (int level = first;; ++level) {
        const TAlbumRegistNodeType t = level == last ? arntAlbum : type;
        node = node->FindChild(t, names[size_t(level)], true);
        {
            // The lock ends with this block, since the next FindChild or AddKoujiInfoItem locks
            // the same node. Levels deeper than the node are blanked; a skipped first level is
            // still recorded.
            QMutexLocker lock(&node->FLock);
            for (size_t i = 0; i < node->FOrganizeInfo.size(); ++i)
                node->FOrganizeInfo[i] = int(i) <= level ? names[i] : QString();
        }
        if (level == last || type == arntAlbum)
            break;
        type = NextType(type);
    }
    node->AddKoujiInfoItem(Photo);
    return true;
}

std::shared_ptr<TAlbumRegistNode> BuildAlbumRegistTree(const std::shared_ptr<TKoujiItem>& KoujiItem,
                                                       const QString& KoujiName, const QString& BookShelfName,
                                                       TAlbumRegistKind Kind, TAlbumRegistType2 RegistType)
{
    if (!KoujiItem)
        return nullptr;
    auto root = std::make_shared<TAlbumRegistNode>(nullptr, arntKouji, KoujiName);
    root->SetPhotoKeeper(KoujiItem);
    if (Kind == arkNone || RegistType == art2None)
        return root;
    const int reference = KoujiItem->ReferenceNumber();
    // Only the organisation kind can skip; the path then starts at level index 1.
    const bool skipFirstLevel =
        Kind == arkOrganizeInfo &&
        (TPellaroBookShelf::IsNormalDoboku(reference) ||
         (TPellaroBookShelf::IsCals(reference) && !TPellaroBookShelf::IsEizen(reference)));
    // With art2BookShelf the bookshelves are named by the photos' own levels, so BookShelfName is
    // not used. Otherwise the one bookshelf is created here, even if no photo follows.
    TAlbumRegistNode* start =
        RegistType == art2BookShelf ? root.get() : root->FindChild(arntBookShelf, BookShelfName, true);
    QList<TKoujiInfoItem*> photos;
    KoujiItem->GetAllItems(photos);
    for (TKoujiInfoItem* photo : photos)
        if (!photo->AlreadyRegisted())
            TAlbumRegistNode::AddPhotoToRegistTree(start, Kind, RegistType, skipFirstLevel, photo);
    return root;
}
