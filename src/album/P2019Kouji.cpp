/*
 * Builds and searches the in-memory tree of one construction's bookracks, compartments, boxes and
 * albums. ParseBookShelfTree makes the root from the JSON reply and ParseBookrackItem walks down
 * the nested arrays, attaching items through Find, which keeps the siblings sorted by key so that
 * a binary search can serve both lookup and insertion. Parents own their children; the pointers
 * that Find and GetChilds give out are borrowed and last as long as the tree. Locks are per object
 * and not re-entrant, so code that holds one reads the fields directly instead of calling the
 * locked getters.
 */
#include "album/P2019Kouji.h"

#include "album/P2019.h"

#include "platform/Locked.h"
#include "shell/Compat.h"
#include "shell/Json.h"

#include <algorithm>
#include <atomic>

namespace {

// Connect numbers are unique over the whole run; the first node gets 1.
std::atomic<int> ConnectCounter{0};

// Deeper trees than this are no reply of the album product (its trees have four levels).
constexpr int MaxTreeDepth = 64;

// One shared instance stands for "no organisation values" when Find gets no albumInfo. It is
// handed out by reference because the class holds a mutex and cannot be copied.
const TP2019OrganizeInfo& EmptyOrganizeInfo()
{
    static const TP2019OrganizeInfo empty;
    return empty;
}

// Compares code units without regard to locale, so "B" (0x42) sorts before "a" (0x61). Find's
// binary search depends on this order being the same on every machine; a locale-aware comparison
// could miss existing children.
int CompareOrdinal(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

}  // namespace

// ---- TP2019OrganizeInfo ----

QString TP2019OrganizeInfo::Get(const QString& field) const
{
    // The field comes in as a reference and is copied after the lock is taken, so a concurrent Set
    // cannot change it halfway through the copy. The caller must pass a member of this same
    // object, as FLock guards no other.
    QMutexLocker lock(&FLock);
    return field;
}

void TP2019OrganizeInfo::Set(QString& field, const QString& value)
{
    QMutexLocker lock(&FLock);
    field = value;
}

QString TP2019OrganizeInfo::LargeClassification() const { return Get(FLargeClassification); }
void TP2019OrganizeInfo::SetLargeClassification(const QString& value) { Set(FLargeClassification, value); }
QString TP2019OrganizeInfo::PhotoClassification() const { return Get(FPhotoClassification); }
void TP2019OrganizeInfo::SetPhotoClassification(const QString& value) { Set(FPhotoClassification, value); }
QString TP2019OrganizeInfo::ConstructionType() const { return Get(FConstructionType); }
void TP2019OrganizeInfo::SetConstructionType(const QString& value) { Set(FConstructionType, value); }
QString TP2019OrganizeInfo::MiddleClassification() const { return Get(FMiddleClassification); }
void TP2019OrganizeInfo::SetMiddleClassification(const QString& value) { Set(FMiddleClassification, value); }
QString TP2019OrganizeInfo::SmallClassification() const { return Get(FSmallClassification); }
void TP2019OrganizeInfo::SetSmallClassification(const QString& value) { Set(FSmallClassification, value); }

// Takes all five values under one lock, so the result is a consistent set, which five separate
// getter calls would not guarantee. Assign and CompareOrganizeInfo rely on the positions in this
// list.
std::vector<QString> TP2019OrganizeInfo::Values() const
{
    QMutexLocker lock(&FLock);
    return {FLargeClassification, FPhotoClassification, FConstructionType, FMiddleClassification,
            FSmallClassification};
}

void TP2019OrganizeInfo::Assign(const TP2019OrganizeInfo& source)
{
    // Nothing would change on self-assignment, so it returns before copying.
    if (&source == this)
        return;
    // The source is copied and its lock released before the own lock is taken. Holding both would
    // let two threads that assign a to b and b to a block each other forever.
    const std::vector<QString> values = source.Values();
    QMutexLocker lock(&FLock);
    FLargeClassification = values[0];
    FPhotoClassification = values[1];
    FConstructionType = values[2];
    FMiddleClassification = values[3];
    FSmallClassification = values[4];
}

// ---- TP2019AlbumInfo ----

int TP2019AlbumInfo::FrameCount() const { return ReadLocked(FLock, FFrameCount); }

void TP2019AlbumInfo::SetFrameCount(int value) { WriteLocked(FLock, FFrameCount, value); }

int TP2019AlbumInfo::PhotoCount() const { return ReadLocked(FLock, FPhotoCount); }

void TP2019AlbumInfo::SetPhotoCount(int value) { WriteLocked(FLock, FPhotoCount, value); }

void TP2019AlbumInfo::Assign(const TP2019AlbumInfo& source)
{
    if (&source == this)
        return;
    // Both counts are read through the source's getters before the own lock is taken, so the two
    // album locks are not held together. Each getter locks separately, so a writer may change the
    // source between the two reads.
    const int frames = source.FrameCount();
    const int photos = source.PhotoCount();
    QMutexLocker lock(&FLock);
    FFrameCount = frames;
    FPhotoCount = photos;
    FOrganizeInfo.Assign(source.OrganizeInfo());
}

int TP2019AlbumInfo::CompareOrganizeInfo(const TP2019OrganizeInfo& info) const
{
    const std::vector<QString> own = FOrganizeInfo.Values();
    const std::vector<QString> other = info.Values();
    // The first differing value decides. With equal large classifications and photo
    // classifications "A" and "B" the result is negative, whatever the last three values hold.
    for (size_t i = 0; i < own.size(); ++i) {
        const int result = CompareOrdinal(own[i], other[i]);
        if (result != 0)
            return result;
    }
    return 0;
}

// ---- TP2019FolderBase ----

TP2019FolderBase::~TP2019FolderBase()
{
    // Waits for a call still working on the child list, then destroys the children, and through
    // their own destructors the whole subtree. Pointers obtained earlier from Find or GetChilds
    // dangle afterwards.
    QMutexLocker lock(&FLock);
    FItems.clear();
}

TP2019Folder* TP2019FolderBase::Find(const QString& name, TP2019FolderType type, bool create,
                                     const TP2019AlbumInfo* albumInfo)
{
    const TP2019OrganizeInfo& organize = albumInfo ? albumInfo->OrganizeInfo() : EmptyOrganizeInfo();
    // Search and insertion run under one lock, so two threads asking for the same missing key
    // cannot both create it.
    QMutexLocker lock(&FLock);
    int low = 0;
    int high = int(FItems.size()) - 1;
    // Tracks where a missing key belongs. With children "A" and "C" and the name "B", the first
    // step looks at "A" and sets position 1, the second looks at "C" and leaves it at 1, so "B"
    // goes between them.
    int position = 0;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const TP2019Folder& child = *FItems[size_t(middle)];
        int result = CompareOrdinal(child.Name(), name);
        if (result == 0)
            result = int(child.FolderType()) - int(type);
        // Result 0 at this point means the child has the wanted type too, so it is an album and
        // its AlbumInfo is not null. Albums of the same name with different organisation values
        // therefore stay separate nodes.
        if (result == 0 && type == pftAlbum)
            result = child.AlbumInfo()->CompareOrganizeInfo(organize);
        if (result == 0)
            return FItems[size_t(middle)].get();
        if (result < 0) {
            low = middle + 1;
            position = middle + 1;
        } else {
            high = middle - 1;
            position = middle;
        }
    }
    if (!create)
        return nullptr;
    auto node = std::make_unique<TP2019Folder>(QString(), albumInfo, type, name);
    // The raw pointer is taken before the move empties node. It stays valid when later insertions
    // shift FItems, because the vector moves the owning pointers and not the nodes.
    TP2019Folder* result = node.get();
    FItems.insert(FItems.begin() + position, std::move(node));
    return result;
}

int TP2019FolderBase::ChildCount() const
{
    QMutexLocker lock(&FLock);
    return int(FItems.size());
}

void TP2019FolderBase::GetChilds(TP2019FolderArray& childs) const
{
    QMutexLocker lock(&FLock);
    childs.clear();
    childs.reserve(FItems.size());
    for (const auto& item : FItems)
        childs.push_back(item.get());
}

// ---- TP2019Folder ----

TP2019Folder::TP2019Folder(const QString& id, const TP2019AlbumInfo* albumInfo, TP2019FolderType type,
                           const QString& name)
    : FId(id), FName(name), FFolderType(type), FConnectIdNum(++ConnectCounter)
{
    // Every album has album information, even without a source, which Find relies on when it
    // compares keys. The values are copied, so the caller keeps ownership of albumInfo.
    if (type == pftAlbum) {
        FAlbumInfo = std::make_unique<TP2019AlbumInfo>();
        if (albumInfo)
            FAlbumInfo->Assign(*albumInfo);
    }
}

TP2019FolderType TP2019Folder::StringToFolderType(const QString& text)
{
    // The order must match TP2019FolderType, since the index found is cast to the enum: "BOX" at
    // index 2 becomes pftBox.
    static const char* const names[] = {"BOOKRACK", "COMPARTMENT", "BOX", "ALBUM"};
    for (int i = 0; i < 4; ++i) {
        if (SameText(text, QLatin1String(names[i])))
            return TP2019FolderType(i);
    }
    throw EP2019FolderTypeError(QStringLiteral("unknown type \"%1\"").arg(text));
}

QString TP2019Folder::Id() const { return ReadLocked(FLock, FId); }

void TP2019Folder::SetId(const QString& id)
{
    QMutexLocker lock(&FLock);
    FId = id;
}

// Connect number 26 gives "connectId_0000001A".
QString TP2019Folder::ConnectId() const
{
    QMutexLocker lock(&FLock);
    return QStringLiteral("connectId_") + IntToHex(FConnectIdNum, 8);
}

// ---- TP2019Kouji ----

TP2019Kouji::TP2019Kouji(int koujiId, const QString& koujiName) : FKoujiId(koujiId), FKoujiName(koujiName) {}

void TP2019Kouji::GetChildsSortedByPellaroIndex(TP2019FolderArray& childs) const
{
    GetChilds(childs);
    // Nodes that were not given an index keep 0. The stable sort leaves nodes with equal indexes
    // in the key order that GetChilds delivers.
    std::stable_sort(childs.begin(), childs.end(), [](const TP2019Folder* a, const TP2019Folder* b) {
        return a->PellaroIndex() < b->PellaroIndex();
    });
}

// ---- reading get-bookrack-tree ----

namespace {

// A missing member and one of another JSON type raise the same error; an empty text is accepted.
QString RequiredString(const TJson& object, const char* name)
{
    const TJson* member = FindJsonMember(object, QLatin1String(name));
    if (!member || !member->is_string())
        throw EP2019BookrackTreeError(QStringLiteral("bookrack item without the text \"%1\"").arg(QLatin1String(name)));
    return member->get<QString>();
}

int RequiredNumber(const TJson& object, const char* name)
{
    const TJson* member = FindJsonMember(object, QLatin1String(name));
    if (!member || !member->is_number())
        throw EP2019BookrackTreeError(QStringLiteral("album information without the number \"%1\"").arg(QLatin1String(name)));
    return GetJsonInteger(object, QLatin1String(name));
}

std::unique_ptr<TP2019AlbumInfo> ParseAlbumInformation(const TJson& object)
{
    if (!object.is_object())
        throw EP2019BookrackTreeError(QStringLiteral("album without \"albumInformation\""));
    // The counts are mandatory, but "organizeInfo" may be missing or of another type; the five
    // values then stay empty, and the album is keyed by name and type with empty organisation
    // values.
    auto info = std::make_unique<TP2019AlbumInfo>();
    info->SetFrameCount(RequiredNumber(object, "frameTotalCount"));
    info->SetPhotoCount(RequiredNumber(object, "photoTotalCount"));
    const TJson* organize = FindJsonMember(object, QStringLiteral("organizeInfo"));
    if (organize && organize->is_object()) {
        TP2019OrganizeInfo& values = info->OrganizeInfo();
        values.SetLargeClassification(GetJsonString(*organize, QStringLiteral("largeClassification")));
        values.SetPhotoClassification(GetJsonString(*organize, QStringLiteral("photoClassification")));
        values.SetConstructionType(GetJsonString(*organize, QStringLiteral("constructionType")));
        values.SetMiddleClassification(GetJsonString(*organize, QStringLiteral("middleClassification")));
        values.SetSmallClassification(GetJsonString(*organize, QStringLiteral("smallClassification")));
    }
    return info;
}

TP2019Folder* ParseBookrackItem(TP2019FolderBase& parent, const TJson& object, int depth)
{
    // Bounds the recursion, so that a deeply nested reply raises an error instead of exhausting
    // the stack. Top-level items have depth 1, so depth 64 still passes and 65 raises.
    if (depth > MaxTreeDepth)
        throw EP2019BookrackTreeError(QStringLiteral("bookrack tree deeper than %1 levels").arg(MaxTreeDepth));
    const QString id = RequiredString(object, "bookrackItemId");
    const QString name = RequiredString(object, "bookrackItemName");
    const TP2019FolderType type = TP2019Folder::StringToFolderType(RequiredString(object, "bookrackItemType"));

    std::unique_ptr<TP2019AlbumInfo> albumInfo;
    if (type == pftAlbum) {
        const TJson* member = FindJsonMember(object, QStringLiteral("albumInformation"));
        // A missing member is passed on as a JSON null, which fails the object test there and
        // raises the same error as a value of the wrong type.
        albumInfo = ParseAlbumInformation(member ? *member : TJson());
    }
    // Siblings with the same key share one node: the later item's id replaces the earlier one and
    // the children of both are gathered below it.
    TP2019Folder* node = parent.Find(name, type, true, albumInfo.get());
    node->SetId(id);
    if (type == pftBookRack) {
        const TJson* kind = FindJsonMember(object, QStringLiteral("bookrackKind"));
        if (kind && kind->is_string())
            node->SetIsSystem(SameText(kind->get<QString>(), QStringLiteral("SYSTEM")));
    }
    // Needed for a reused node: the counts are not part of the key, so Find returns the node with
    // its old counts. For a node just created it repeats the same copy.
    if (albumInfo)
        node->AlbumInfo()->Assign(*albumInfo);

    const TJson* items = FindJsonMember(object, QStringLiteral("bookrackItems"));
    if (items && items->is_array()) {
        for (const TJson& element : *items) {
            if (!element.is_object())
                throw EP2019BookrackTreeError(QStringLiteral("bookrack item \"%1\" holds a child that is no object").arg(name));
            ParseBookrackItem(*node, element, depth + 1);
        }
    }
    return node;
}

}  // namespace

std::unique_ptr<TP2019Kouji> ParseBookShelfTree(const QString& reply)
{
    const std::optional<TJson> json = ParseJson(reply);
    if (!json)
        return nullptr;
    if (!json->is_object())
        throw EP2019BookrackTreeError(QStringLiteral("bookrack tree reply is no object"));
    const int koujiId = GetJsonInteger(*json, QStringLiteral("constructionId"));
    const QString koujiName = GetJsonString(*json, QStringLiteral("constructionName"));
    if (koujiId <= 0 || koujiName.isEmpty())
        return nullptr;

    // The root owns everything attached so far, so an exception from an item below frees the
    // partial tree.
    auto root = std::make_unique<TP2019Kouji>(koujiId, koujiName);
    const TJson* items = FindJsonMember(*json, QStringLiteral("bookrackItems"));
    if (items && items->is_array()) {
        int index = 0;
        for (const TJson& element : *items) {
            if (element.is_object())
                ParseBookrackItem(*root, element, 1)->SetPellaroIndex(index);
            // Counts skipped elements as well, so the index remains the position in the reply: an
            // object, a number and an object give the indexes 0 and 2. Only at this level is a
            // non-object passed over; inside an item it raises.
            ++index;
        }
    }
    return root;
}

// The album product's not-installed and command errors pass to the caller.
std::unique_ptr<TP2019Kouji> TP2019::GetBookShelfTreeEx(int AKoujiID)
{
    return ParseBookShelfTree(GetBookShelfTree(AKoujiID));
}
