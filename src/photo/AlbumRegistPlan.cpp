/*
 * Turns a registration tree into the JSON an album registration needs. WalkRegistTree pairs the
 * nodes with folders of the bookrack tree and queues an item for each new folder.
 * ApplyBookrackItemIds then puts the replied ids into those same folders, and WriteAlbumPhotoJsons
 * files each album's photos under its id, so the three run in that order on one plan object.
 * PhotoSetJson lists the files written. The plan keeps raw pointers to folders and nodes, so both
 * trees must outlive it. NewKoujiJson, PhotoJson, PhotoArrayJson and the tree helpers are static
 * and keep no state.
 */
#include "photo/AlbumRegistPlan.h"

#include "shell/CharUtils.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// The general civil standard: its photos carry their classification keys.
constexpr int kNormalDobokuNumber = 9;
// A classification value this long or longer is sent cut (without line breaks and tabs).
constexpr int kClassificationMax = 255;
constexpr int kClassificationCut = 248;

// A node type outside these four throws, which ends the walk instead of registering the node as
// some other folder.
TP2019FolderType FolderTypeOf(TAlbumRegistNodeType type)
{
    switch (type) {
    case arntBookShelf: return pftBookRack;
    case arntDivider: return pftCompartment;
    case arntBox: return pftBox;
    case arntAlbum: return pftAlbum;
    default: throw TAlbumRegistPlan::EInnerError(QStringLiteral("not support node type."));
    }
}

const char* FolderTypeName(TP2019FolderType type)
{
    switch (type) {
    case pftBookRack: return "BOOKRACK";
    case pftCompartment: return "COMPARTMENT";
    case pftBox: return "BOX";
    default: return "ALBUM";
    }
}

// The classification key a blackboard field's title stands for; nullptr for none.
const char* ClassificationKey(const QString& title)
{
    // Titles are compared whole, so a title with extra text gets no key. 測点 and 位置 share one key,
    // as do 大分類 and 写真-大分類.
    static const struct {
        const char16_t* Title;
        const char* Key;
    } keys[] = {
        {u"大分類", "largeClassification"},      {u"測点", "shootingSpot"},
        {u"位置", "shootingSpot"},               {u"写真-大分類", "largeClassification"},
        {u"写真区分", "photoClassification"},    {u"工種", "constructionType"},
        {u"種別", "middleClassification"},       {u"細別", "smallClassification"},
    };
    for (const auto& k : keys)
        if (title == QStringView(k.Title))
            return k.Key;
    return nullptr;
}

// The length test runs on the raw text, so a value of 254 keeps its line breaks, while one of 255
// loses them and is cut to 248. A value of 300 that holds 60 breaks is 240 after the removal and
// loses no other text.
QString ClassificationValue(const QString& value)
{
    if (UCharLength(value) < kClassificationMax)
        return value;
    QString text = value;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    return UCharCopy(text, 1, kClassificationCut);
}

// Field names of the measurement values, left out of the as-built comment.
bool IsMeasurementField(const QString& fieldName)
{
    // Only the beginning of the name counts, in any letter case: "Measured3" becomes "measured3"
    // and matches, "unmeasured" does not.
    const QString lower = fieldName.toLower();
    for (const char* prefix : {"plan", "symbol", "measured", "diff"})
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

}  // namespace

TAlbumRegistPlan::TAlbumRegistPlan(TTargetAppType targetAppType, int referenceNumber, TAlbumRegistKind kind)
    : FTargetAppType(targetAppType), FReferenceNumber(referenceNumber), FAlbumRegistKind(kind),
      FTreeJsonArray(std::make_unique<TJson>(TJson::array()))
{
}

// Defined here because std::unique_ptr needs the complete TJson to delete it, and the header
// includes just the forward header.
TAlbumRegistPlan::~TAlbumRegistPlan() = default;

TJson TAlbumRegistPlan::NewKoujiJson(const QString& koujiName, TTargetAppType targetAppType, int referenceNumber,
                                     TDateTime today)
{
    const QString date = FormatDateTime(QStringLiteral("yyyy/mm/dd"), today);
    TJson kouji = TJson::object();
    // The comparisons bind tighter than the conditional: tatDekigata gives "CIVIL" whatever the
    // reference number is, and the other application types need number 9 for it.
    kouji["knack"] = targetAppType == tatDekigata || referenceNumber == kNormalDobokuNumber ? "CIVIL" : "BUILDING";
    kouji["year"] = QDateTimeFromDateTime(today).date().year();
    kouji["constructionNumber"] = "";
    kouji["constructionName"] = koujiName;
    kouji["startDate"] = date;
    kouji["endDate"] = date;
    TJson contractee = TJson::object();
    for (const char* key : {"contracteeCode", "contracteeName", "largeCategory", "middleCategory", "smallCategory"})
        contractee[key] = "";
    kouji["contractee"] = std::move(contractee);
    TJson contractor = TJson::object();
    for (const char* key : {"contractorCode", "contractorName"})
        contractor[key] = "";
    kouji["contractor"] = std::move(contractor);
    return kouji;
}

void TAlbumRegistPlan::MoveTopNodesToDefaultBookShelf(TAlbumRegistNode& root)
{
    TAlbumRegistNode* defaultShelf = nullptr;
    for (TAlbumRegistNode* child : root.GetChilds()) {
        if (child->NodeType() == arntBookShelf)
            continue;
        // Looked up at the first node that has to move, so a tree whose top level holds nothing
        // but bookshelves gets no default shelf.
        if (!defaultShelf)
            defaultShelf = root.FindChild(arntBookShelf, DefaultBookShelfName(), true);
        std::unique_ptr<TAlbumRegistNode> node = root.RemoveNode(child);
        if (!defaultShelf->AddNode(node)) {
            // A refused node is still held by the local pointer. Its name and type are read before
            // it goes back to the root, because that call may take the node away. Nodes moved
            // earlier in the loop stay in the default shelf.
            const QString name = node->DisplayName();
            const int type = int(node->NodeType());
            root.AddNode(node);
            throw EInnerError(QStringLiteral("can not add node to default BookShelf. (%1:%2)").arg(name).arg(type));
        }
    }
}

QString TAlbumRegistPlan::FindRegistedBookShelfId(TAlbumRegistNode& root, TP2019Kouji& kouji)
{
    for (TAlbumRegistNode* child : root.GetChilds()) {
        if (child->NodeType() != arntBookShelf)
            continue;
        // The false asks for a plain lookup, so searching for the id adds no folder to the
        // bookrack tree.
        const TP2019Folder* folder = kouji.Find(child->DisplayName(), pftBookRack, false, nullptr);
        if (folder && !folder->Id().isEmpty())
            return folder->Id();
    }
    return QString();
}

TJson TAlbumRegistPlan::BookrackItemJson(TP2019Folder& folder, TP2019FolderBase* parent, TAlbumRegistNode& node) const
{
    TJson item = TJson::object();
    item["connectId"] = folder.ConnectId();
    item["bookrackItemType"] = FolderTypeName(folder.FolderType());
    item["bookrackItemName"] = node.DisplayName();
    // A parent that already has an id is named by it. A new parent has none until the reply
    // arrives, so its connect id stands in, and the walk has queued that parent ahead of its
    // children. A parent that is not a TP2019Folder gets neither key, which leaves the item at the
    // top level.
    if (const auto* parentFolder = dynamic_cast<const TP2019Folder*>(parent)) {
        const QString parentId = parentFolder->Id();
        if (!parentId.isEmpty())
            item["parentBookrackItemId"] = parentId;
        else
            item["parentConnectId"] = parentFolder->ConnectId();
    }
    if (folder.FolderType() == pftAlbum) {
        if (FTargetAppType == tatDekigata)
            item["dataType"] = "dekigata";
        TJson info = TJson::object();
        info["textDisplayType"] = FAlbumRegistKind == arkOrganizeInfo ? "X" : "T";
        // Values() has to give at least five entries in the order of keys below, the same order in
        // which WalkRegistTree fills the levels. The block is sent for albums of every
        // registration kind.
        const std::vector<QString> values = folder.AlbumInfo()->OrganizeInfo().Values();
        TJson organize = TJson::object();
        const char* keys[] = {"largeClassification", "photoClassification", "constructionType",
                              "middleClassification", "smallClassification"};
        for (size_t i = 0; i < 5; ++i)
            organize[keys[i]] = values[i];
        info["organizeInfo"] = std::move(organize);
        item["albumInformation"] = std::move(info);
    }
    return item;
}

// Goes depth first: a folder is found or created, queued if new, and then either noted as an album
// or walked in turn. A stop request is noticed on entering a container, so albums left in the
// current loop are still collected, but no deeper container is opened.
void TAlbumRegistPlan::WalkRegistTree(TP2019FolderBase* folder, TAlbumRegistNode* node)
{
    if (!folder || !node || Terminated())
        return;
    for (TAlbumRegistNode* child : node->GetChilds()) {
        const TP2019FolderType type = FolderTypeOf(child->NodeType());
        TP2019AlbumInfo albumInfo;
        if (type == pftAlbum && FAlbumRegistKind == arkOrganizeInfo) {
            const TAlbumRegistLevelNames names = child->OrganizeInfo();
            TP2019OrganizeInfo& info = albumInfo.OrganizeInfo();
            info.SetLargeClassification(names[0]);
            info.SetPhotoClassification(names[1]);
            info.SetConstructionType(names[2]);
            info.SetMiddleClassification(names[3]);
            info.SetSmallClassification(names[4]);
        }
        // The true lets Find create the missing folder, and the result is used without a null
        // check. Album information goes along for albums only.
        TP2019Folder* childFolder =
            folder->Find(child->DisplayName(), type, true, type == pftAlbum ? &albumInfo : nullptr);
        // A folder without an id is new; two nodes whose display names coincide (an
        // empty name and "無題", names cut to the same first characters) share it and
        // send it once.
        if (childFolder->Id().isEmpty() && !FConnectIdDictionary.contains(childFolder->ConnectId())) {
            FTreeJsonArray->push_back(BookrackItemJson(*childFolder, folder, *child));
            // The dictionary serves twice: it keeps a shared folder from being queued again, and
            // it leads ApplyBookrackItemIds from a connect id back to the folder.
            FConnectIdDictionary.insert(childFolder->ConnectId(), childFolder);
        }
        if (type == pftAlbum)
            FAlbumNodeItems.push_back({childFolder, child});
        else
            WalkRegistTree(childFolder, child);
    }
    // One step per container, after its children. Albums take theirs in WriteAlbumPhotoJsons, so
    // the two together give one step per node.
    NodeStep();
}

// Malformed elements are skipped without an error. A folder missed this way keeps an empty id,
// which WriteAlbumPhotoJsons reports if it is an album with photos.
void TAlbumRegistPlan::ApplyBookrackItemIds(const TJson& reply)
{
    if (!reply.is_array())
        return;
    for (const TJson& element : reply) {
        const TJson* connectId = FindJsonMember(element, QStringLiteral("connectId"));
        const TJson* itemId = FindJsonMember(element, QStringLiteral("bookrackItemId"));
        if (!connectId || !connectId->is_string() || !itemId || !itemId->is_string())
            continue;
        // QHash::value gives a null pointer for an unknown connect id, and the test skips it.
        if (TP2019Folder* folder = FConnectIdDictionary.value(connectId->get<QString>()))
            folder->SetId(itemId->get<QString>());
    }
}

QString TAlbumRegistPlan::CommentText(TKoujiInfoItem& photo, bool dekigataComment)
{
    QString text;
    for (const TKoujiInfoField* field : photo.GetAllFieldArray()) {
        switch (field->FieldType()) {
        case kftAlbumName:
        case kftText:
            // This break leaves the switch, not the loop, so the fields after a measurement field
            // are still added. A kftComment field is kept whatever its name is.
            if (dekigataComment && IsMeasurementField(field->FieldName()))
                break;
            text += field->FieldTitle() + QStringLiteral(" : ") + field->FieldValue() + QStringLiteral("\r\n");
            break;
        case kftComment:
            // The leading line break sets the comment off from the fields above: 工種 with 土工
            // followed by the comment "abc" gives "工種 : 土工\r\n\r\nabc\r\n\r\n".
            text += QStringLiteral("\r\n") + field->FieldValue() + QStringLiteral("\r\n\r\n");
            break;
        default:
            break;
        }
    }
    return text;
}

std::optional<TJson> TAlbumRegistPlan::PhotoJson(TKoujiInfoItem& photo, TTargetAppType targetAppType,
                                                 int referenceNumber)
{
    const QString path = photo.Path();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    TJson item = TJson::object();
    item["file"] = path;
    item["title"] = photo.GetOrganizeInfo(oitPhotoTitle);
    item["isRepresentative"] = photo.IsRepresentative();
    item["isFrequenceOfSubmission"] = photo.IsFrequencyOfSubmission();
    TJson sentence = TJson::object();
    sentence["comment"] = CommentText(photo, false);
    if (targetAppType == tatDekigata)
        sentence["dekigataComment"] = CommentText(photo, true);
    item["sentence"] = std::move(sentence);
    item["connectHash"] = photo.ConnectHash();
    // The reference number alone decides here. A tatDekigata registration with another number is
    // still "CIVIL" in NewKoujiJson, but its photos carry no classification keys.
    if (referenceNumber == kNormalDobokuNumber) {
        for (const TKoujiInfoField* field : photo.GetAllFieldArray()) {
            if (const char* key = ClassificationKey(field->FieldTitle()))
                AppendJsonMember(item, QLatin1String(key), ClassificationValue(field->FieldValue()));
        }
    }
    return item;
}

TJson TAlbumRegistPlan::PhotoArrayJson(QList<TKoujiInfoItem*> photos, TTargetAppType targetAppType,
                                       int referenceNumber, const std::function<bool(TKoujiInfoItem&)>& keep)
{
    // The dates are read once up front, so the sort compares stored values and does not ask the
    // photos again.
    std::vector<std::pair<TDateTime, TKoujiInfoItem*>> sorted;
    sorted.reserve(size_t(photos.size()));
    for (TKoujiInfoItem* photo : photos)
        sorted.emplace_back(photo->ExifDate(), photo);
    // Compares the dates alone. The default order of pairs would fall back on the pointers for
    // equal dates and lose the given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TJson array = TJson::array();
    // keep is asked after PhotoJson has succeeded. In WriteAlbumPhotoJsons it claims the connect
    // hash, so a photo whose file is gone must not reach it, or it would block a later photo with
    // the same hash.
    for (const auto& entry : sorted)
        if (std::optional<TJson> item = PhotoJson(*entry.second, targetAppType, referenceNumber))
            if (!keep || keep(*entry.second))
                array.push_back(std::move(*item));
    return array;
}

void TAlbumRegistPlan::WriteAlbumPhotoJsons(const QString& folder)
{
    for (const TNodeItem& item : FAlbumNodeItems) {
        if (Terminated())
            return;
        QList<TKoujiInfoItem*> photos;
        if (item.AlbumRegistNode->NodeType() == arntAlbum) {
            item.AlbumRegistNode->ListupKoujiInfoItems(photos);
        } else {
            TAlbumRegistNodeArray albums;
            item.AlbumRegistNode->ListupChilds(arntAlbum, albums, true);
            for (const TAlbumRegistNode* album : albums) {
                QList<TKoujiInfoItem*> own;
                album->ListupKoujiInfoItems(own);
                photos += own;
            }
        }
        // An album without photos writes no file and needs no id, but still counts as a step. If
        // keep turns down all of an album's photos, an empty array is written and listed.
        if (!photos.isEmpty()) {
            const QString albumId = item.PFolder->Id();
            if (albumId.isEmpty())
                throw EInnerError(QStringLiteral("album \"%1\" has no bookrackItemId.")
                                      .arg(item.AlbumRegistNode->DisplayName()));
            const TJson array = PhotoArrayJson(photos, FTargetAppType, FReferenceNumber, [this](TKoujiInfoItem& photo) {
                const QString hash = photo.ConnectHash();
                const QString path = photo.Path();
                // The hashes are shared by all albums of the plan. Say a.jpg is sent under hash h:
                // b.jpg with h is then left out and noted with a.jpg as its SentPath, while a
                // second a.jpg is dropped without a note.
                const auto sent = FSentHashes.constFind(hash);
                if (sent == FSentHashes.cend()) {
                    FSentHashes.insert(hash, path);
                    return true;
                }
                if (*sent != path)
                    FSameHashPhotos.push_back({path, hash, *sent});
                return false;
            });
            // The counter rises before use and belongs to the plan, so the names start at
            // 00000001.json and do not repeat within the folder of a run.
            const QString path = folder + QStringLiteral("/%1.json").arg(++FJsonFileNum, 8, 10, QLatin1Char('0'));
            // An exchange file: the album product reads it through the page cache and
            // the folder is pruned later, so it is never synced to the disk.
            SaveFileBytes(path, ToJsonBytes(array), TFileSync::None);
            FPhotoJsonItems.push_back({albumId, path});
        }
        NodeStep();
    }
}

TJson TAlbumRegistPlan::PhotoSetJson() const
{
    TJson set = TJson::array();
    for (const TPhotoJsonItem& item : FPhotoJsonItems) {
        // Looks at the disk again at the time of the call, so a file that has disappeared since it
        // was written is not named in the set.
        if (!QFileInfo::exists(item.JsonPath))
            continue;
        TJson entry = TJson::object();
        entry["target"] = item.AlbumId;
        entry["jsonfile"] = item.JsonPath;
        set.push_back(std::move(entry));
    }
    return set;
}
