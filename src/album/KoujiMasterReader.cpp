/*
 * Turns reply texts into trees of TKoujiMasterItem and joins two of the results. One recursive
 * pair, ReadChild and ReadChildren, walks the JSON; a TReplyFormat tells it which member names to
 * look up and which kind a depth stands for, so another layout needs another table rather than
 * another walker. A node is attached to its parent before its own children are read, and AddChild
 * passes the ownership on. The classification tree and the construction types are read separately
 * and come together in GraftConstructionTypes, which consumes the types.
 */
#include "album/KoujiMasterReader.h"

#include "shell/Compat.h"
#include "shell/Json.h"
#include "shell/Log.h"

#include <optional>

namespace {

const QString LogTag = QStringLiteral("KoujiMasterReader");

// Levels below a reply's top nodes that are read; the album product's masters have
// at most seven, and a deeper reply must not exhaust the stack of the reading thread.
constexpr int MaxTreeDepth = 64;

// The members of one level of a reply; a level without a children member ends the tree.
struct TLevelFormat {
    QString Code;
    QString Name;
    QString Children;
};

// How a reply is laid out: the formats of its levels (the last one repeats below)
// and the kind of a node at a depth when it carries no "kind" text.
struct TReplyFormat {
    // Must hold at least one entry, because Level subtracts 1 from its size. Entry 0 describes the
    // top nodes of a reply.
    std::vector<TLevelFormat> Levels;
    TKoujiMasterKind (*DefaultKind)(int depth);

    // Depths past the table use its last entry: with the single PhotoInfoLevel, depth 5 still
    // reads index 0. In ClassificationFormat depth 2 reaches the entry without a children member,
    // which stops the walk there. depth must not be negative, since it is compared as an unsigned
    // number.
    const TLevelFormat& Level(int depth) const { return Levels[std::min<std::size_t>(depth, Levels.size() - 1)]; }
};

// One kind further per level below first; past the title level a node has no level.
template <TKoujiMasterKind First>
TKoujiMasterKind KindByDepth(int depth)
{
    // Relies on the order of the enum. From kmkRoot (1) depth 6 gives 7, kmkPhotoTitle, and depth
    // 7 gives kmkUnknown; from kmkKoushu (4) the title level is already reached at depth 3.
    const int kind = int(First) + depth;
    return kind <= kmkPhotoTitle ? TKoujiMasterKind(kind) : kmkUnknown;
}

TKoujiMasterKind NoKind(int) { return kmkUnknown; }

TKoujiMasterKind ClassificationKind(int depth)
{
    return depth == 0 ? kmkUnknown : depth == 1 ? kmkDaibunrui : kmkKubun;
}

const TLevelFormat PhotoInfoLevel{QStringLiteral("itemId"), QStringLiteral("itemName"), QStringLiteral("children")};
const TLevelFormat BuildingLevel{QStringLiteral("buildingMasterCode"), QStringLiteral("buildingMasterName"),
                                 QStringLiteral("buildingMasterChildren")};
const TLevelFormat ConstructionTypeLevel{QStringLiteral("constructionTypeCode"), QStringLiteral("constructionTypeName"),
                                         QStringLiteral("constructionTypeChildren")};

// The formats copy the level constants, so those must stand above them: constants of one source
// file are initialised in the order of their definition.
const TReplyFormat PhotoInfoFormat{{PhotoInfoLevel}, &NoKind};
const TReplyFormat BuildingFormat{{BuildingLevel}, &KindByDepth<kmkRoot>};
const TReplyFormat ConstructionTypeFormat{{ConstructionTypeLevel}, &KindByDepth<kmkKoushu>};
const TReplyFormat ClassificationFormat{
    {{QStringLiteral("constructionRootCode"), QStringLiteral("constructionLabel"), QStringLiteral("photoLargeCategorys")},
     {QStringLiteral("photoLargeCategoryCode"), QStringLiteral("photoLargeCategoryLabel"),
      QStringLiteral("photoClassifications")},
     {QStringLiteral("photoClassificationCode"), QStringLiteral("photoClassificationLabel"), QString()}},
    &ClassificationKind};

// Falls back to def only when the member is absent or not a string; a text that matches none of
// the known ones gives kmkUnknown, even where the depth would have given a kind.
TKoujiMasterKind KindOf(const TJson& obj, TKoujiMasterKind def)
{
    const TJson* kind = FindJsonMember(obj, QStringLiteral("kind"));
    if (!kind || !kind->is_string())
        return def;
    // The order must follow the enum from kmkDaibunrui on, because the index is added to it:
    // "constructionType" at index 2 gives 2 + 2 = 4, kmkKoushu.
    static const QString texts[] = {QStringLiteral("largeClassification"), QStringLiteral("photoClassification"),
                                    QStringLiteral("constructionType"), QStringLiteral("middleClassification"),
                                    QStringLiteral("smallClassification")};
    const QString text = kind->get<QString>();
    for (int i = 0; i < 5; ++i)
        if (SameText(text, texts[i]))
            return TKoujiMasterKind(kmkDaibunrui + i);
    return kmkUnknown;
}

// A node of the reply without its children; nothing (logged) when it has no code.
std::unique_ptr<TKoujiMasterItem> NewNode(const TJson& obj, const TReplyFormat& format, int depth)
{
    const TLevelFormat& level = format.Level(depth);
    const QString code = GetJsonString(obj, level.Code);
    const QString name = GetJsonString(obj, level.Name);
    if (code.isEmpty()) {
        WriteLog(LogTag, QStringLiteral("node without %1 dropped. (name=%2)").arg(level.Code, name));
        return nullptr;
    }
    return std::make_unique<TKoujiMasterItem>(code, name, KindOf(obj, format.DefaultKind(depth)));
}

void ReadChildren(TKoujiMasterItem& parent, const TJson& obj, const TReplyFormat& format, int depth);

// Reads obj at depth and adds it below parent with its subtree; a refused node is
// freed without reading what lies below it.
void ReadChild(TKoujiMasterItem& parent, const TJson& obj, const TReplyFormat& format, int depth)
{
    // Top nodes have depth 0, so a node at depth 64 is still read and one at depth 65 is dropped
    // with its subtree; its siblings and the rest of the reply are handled as usual.
    if (depth > MaxTreeDepth) {
        WriteLog(LogTag, QStringLiteral("node deeper than %1 levels dropped. (parent=%2)").arg(MaxTreeDepth).arg(parent.Id()));
        return;
    }
    auto node = NewNode(obj, format, depth);
    if (!node)
        return;
    // Kept because a successful AddChild empties node. A refused node stays in node, so the log
    // line below can still read its id and name before it is freed.
    TKoujiMasterItem* added = node.get();
    if (!parent.AddChild(node)) {
        WriteLog(LogTag, QStringLiteral("node with duplicate code dropped. (code=%1, name=%2, parent=%3)")
                             .arg(node->Id(), node->Name(), parent.Id()));
        return;
    }
    ReadChildren(*added, obj, format, depth);
}

void ReadChildren(TKoujiMasterItem& parent, const TJson& obj, const TReplyFormat& format, int depth)
{
    // depth is that of obj, the JSON of parent: its format names the member holding the children,
    // which are then read one level deeper. Array elements that are not objects are passed over
    // without a log line.
    const QString& member = format.Level(depth).Children;
    if (member.isEmpty())
        return;
    const TJson* children = FindJsonMember(obj, member);
    if (!children || !children->is_array())
        return;
    for (const TJson& child : *children)
        if (child.is_object())
            ReadChild(parent, child, format, depth + 1);
}

// A reply whose top value is the root object.
std::unique_ptr<TKoujiMasterItem> ReadRootReply(const QString& reply, const TReplyFormat& format)
{
    const std::optional<TJson> json = ParseJsonObject(reply);
    if (!json)
        return nullptr;
    auto root = NewNode(*json, format, 0);
    if (root)
        ReadChildren(*root, *json, format, 0);
    return root;
}

void CollectLeaves(TKoujiMasterItem* node, TKoujiMasterItemArray& leaves)
{
    // A node without children is its own leaf, so the list gets at least one entry for any tree.
    const TKoujiMasterItemArray children = node->ListupChilds();
    if (children.empty())
        leaves.push_back(node);
    for (TKoujiMasterItem* child : children)
        CollectLeaves(child, leaves);
}

// The nodes of a tree, its root included.
qint64 CountNodes(const TKoujiMasterItem& node)
{
    qint64 count = 1;
    for (const TKoujiMasterItem* child : node.ListupChilds())
        count += CountNodes(*child);
    return count;
}

}  // namespace

std::unique_ptr<TKoujiMasterItem> ReadPhotoInfoTreeReply(const QString& reply)
{
    return ReadRootReply(reply, PhotoInfoFormat);
}

std::unique_ptr<TKoujiMasterItem> ReadBuildingMasterReply(const QString& reply)
{
    return ReadRootReply(reply, BuildingFormat);
}

std::unique_ptr<TKoujiMasterItem> ReadEizenMasterReply(const QString& reply, const QString& rootName)
{
    const std::optional<TJson> json = ParseJson(reply);
    if (!json || !json->is_array())
        return nullptr;
    // Built directly because NewNode refuses an empty code. The array's nodes are read at depth 0,
    // as if they were roots themselves, but through ReadChild, so of two with the same IdNumber
    // the first one stays.
    auto root = std::make_unique<TKoujiMasterItem>(QString(), rootName, kmkUnknown);
    for (const TJson& node : *json)
        if (node.is_object())
            ReadChild(*root, node, BuildingFormat, 0);
    return root;
}

std::unique_ptr<TKoujiMasterItem> ReadPhotoClassificationsReply(const QString& reply)
{
    return ReadRootReply(reply, ClassificationFormat);
}

TKoujiMasterItemList ReadConstructionTypesReply(const QString& reply)
{
    TKoujiMasterItemList types;
    const std::optional<TJson> json = ParseJsonObject(reply);
    const TJson* list = json ? FindJsonMember(*json, QStringLiteral("constructionTypes")) : nullptr;
    if (!list || !list->is_array())
        return types;
    for (const TJson& obj : *list) {
        if (!obj.is_object())
            continue;
        // These nodes have no parent yet, so repeated IdNumbers among them are not noticed here;
        // AddChild refuses them when the types are grafted.
        auto node = NewNode(obj, ConstructionTypeFormat, 0);
        if (!node)
            continue;
        ReadChildren(*node, obj, ConstructionTypeFormat, 0);
        types.push_back(std::move(node));
    }
    return types;
}

void GraftConstructionTypes(TKoujiMasterItem& root, TKoujiMasterItemList types)
{
    if (types.empty())
        return;
    TKoujiMasterItemArray leaves;
    // Collected once, before anything is added, as the ends of grafted trees would otherwise count
    // as leaves too.
    CollectLeaves(&root, leaves);
    qint64 typeNodes = 0;
    for (const auto& type : types)
        typeNodes += CountNodes(*type);
    // Checked before the first AddChild, so the tree is untouched when this throws. 300 leaves
    // with 3,000 nodes make 900,000 and pass; 1,001 leaves make 3,003,000 and do not. A total
    // equal to the budget passes.
    const qint64 total = typeNodes * qint64(leaves.size());
    if (total > KoujiMasterGraftNodeBudget) {
        WriteLog(LogTag, QStringLiteral("construction types not grafted: %1 leaves x %2 nodes exceed %3 nodes.")
                             .arg(leaves.size()).arg(typeNodes).arg(KoujiMasterGraftNodeBudget));
        throw EKoujiMasterGraftError(
            QStringLiteral("工種マスタが大きすぎるため読み込めません。(%1 か所 × %2 項目、上限 %3 項目)")
                .arg(leaves.size())
                .arg(typeNodes)
                .arg(KoujiMasterGraftNodeBudget));
    }
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const bool last = i + 1 == leaves.size();
        for (auto& type : types) {
            // Moving the trees out empties types, so it must wait for the last leaf; with three
            // leaves two sets of clones are made and the originals go to the third.
            std::unique_ptr<TKoujiMasterItem> node = last ? std::move(type) : type->CreateClone(true);
            // A leaf starts without children, so a refusal means that two types share an IdNumber.
            // Codes that are not integers all count as 0: of "A" and "B" only the first stays. The
            // refused tree is freed with node.
            if (!leaves[i]->AddChild(node))
                WriteLog(LogTag, QStringLiteral("construction type with duplicate code dropped. (code=%1, name=%2, parent=%3)")
                                     .arg(node->Id(), node->Name(), leaves[i]->Id()));
        }
    }
}
