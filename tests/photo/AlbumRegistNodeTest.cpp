/*
 * Checks how a construction's photos become the tree of bookshelves, dividers, boxes and albums to
 * register. Photo specifications go through MakeKouji or MakePhoto, and BuildAlbumRegistTree or
 * the level-name functions work on the result. Whole trees are compared as one string written by
 * Dump, while other tests put nodes together by hand to check order, lookup, ownership and shown
 * names. The tests share constant data only, and two of them set the Japanese locale first.
 */
#include "photo/AlbumRegistNode.h"

#include "RegistPhotos.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

namespace {

// "K:root(S:shelf(A:album#2))": type letter, display name, an album's photo count,
// the children in order.
QString Dump(const TAlbumRegistNode* node)
{
    // Indexed by the node type's numeric value: root, bookshelf, divider, box, album. A new or
    // reordered type needs its letter at the same position, or the dumps no longer match the
    // expected trees.
    static const char letters[] = {'K', 'S', 'D', 'X', 'A'};
    QString text = QString(QLatin1Char(letters[node->NodeType()])) + QLatin1Char(':') + node->DisplayName();
    if (node->NodeType() == arntAlbum)
        text += QStringLiteral("#%1").arg(node->PhotoCount());
    const TAlbumRegistNodeArray childs = node->GetChilds();
    if (!childs.empty()) {
        QStringList parts;
        for (const TAlbumRegistNode* child : childs)
            parts << Dump(child);
        text += QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return text;
}

// Five level names and, sixth, the photo's title. The title is no level and so appears in no
// expected tree.
const std::vector<QString> kABCDE = {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"題"_qs};

TPhotoSpec Organized(std::vector<QString> organize, bool registered = false)
{
    TPhotoSpec shape;
    shape.Organize = std::move(organize);
    shape.Registered = registered;
    return shape;
}

// A field is given as index, kind, title and value; the value is what can end up as a level name.
TPhotoSpec Kokuban(std::vector<TPhotoField> fields)
{
    TPhotoSpec shape;
    shape.Fields = std::move(fields);
    return shape;
}

}  // namespace

// Each row builds a tree and compares its dump. The type fixes the container the levels start
// with, and further levels go one container down until the album: with art2BookShelf and reference
// 76, A is the shelf, B the divider, C the box and D the album, and E is left over. With
// art2Divider, art2Box and art2Album the nodes hang below the shelf passed by name, which the box
// row shows even when no photo is left.
TEST(AlbumRegistNodeTest, BuildTreeByKindTypeAndStandard)
{
    const TScopedLocale locale{QLocale(QLocale::Japanese, QLocale::Japan)};
    struct {
        const char* what;
        int reference;
        TAlbumRegistKind kind;
        TAlbumRegistType2 type;
        std::vector<TPhotoSpec> photos;
        const char* tree;
    } cases[] = {
        // The first level is skipped for CALS civil and general civil; the box is the last
        // container type before the album.
        {"CALS civil, divider", 561, arkOrganizeInfo, art2Divider, {Organized(kABCDE)}, "K:工事(S:本棚(D:B(X:C(A:D#1))))"},
        {"general civil, divider", 9, arkOrganizeInfo, art2Divider, {Organized(kABCDE)}, "K:工事(S:本棚(D:B(X:C(A:D#1))))"},
        {"building, divider", 76, arkOrganizeInfo, art2Divider, {Organized(kABCDE)}, "K:工事(S:本棚(D:A(X:B(A:C#1))))"},
        {"営繕, divider", 28, arkOrganizeInfo, art2Divider, {Organized(kABCDE)}, "K:工事(S:本棚(D:A(X:B(A:C#1))))"},
        {"blackboard kind never skips", 561, arkKokuban, art2Box,
         {Kokuban({{1, kftAlbumName, u"工種"_qs, u"杭"_qs}, {3, kftText, u"測点"_qs, u"No.1"_qs}})},
         "K:工事(S:本棚(X:杭(A:No.1#1)))"},
        // With art2Album a deeper level does not change the album's name.
        {"albums only", 76, arkOrganizeInfo, art2Album, {Organized(kABCDE)}, "K:工事(S:本棚(A:A#1))"},
        {"bookshelves", 76, arkOrganizeInfo, art2BookShelf, {Organized(kABCDE)}, "K:工事(S:A(D:B(X:C(A:D#1))))"},
        // A path ends in an album at its last non-empty level; empty names above give
        // nodes shown as "無題".
        {"album directly under the root", 76, arkKokuban, art2BookShelf,
         {Kokuban({{1, kftAlbumName, u"工種"_qs, u"杭"_qs}, {3, kftText, u"測点"_qs, QString()}})}, "K:工事(A:杭#1)"},
        {"all names empty", 76, arkOrganizeInfo, art2Divider, {Organized({})}, "K:工事(S:本棚(A:無題#1))"},
        {"empty name above", 76, arkOrganizeInfo, art2Divider, {Organized({QString(), u"B"_qs})},
         "K:工事(S:本棚(D:無題(A:B#1)))"},
        // Same names, same album; registered photos are left out.
        {"same album", 76, arkOrganizeInfo, art2Box,
         {Organized({u"A"_qs, u"B"_qs}), Organized({u"A"_qs, u"B"_qs}), Organized({u"A"_qs, u"C"_qs}, true)},
         "K:工事(S:本棚(X:A(A:B#2)))"},
        {"all registered, box", 76, arkOrganizeInfo, art2Box, {Organized(kABCDE, true)}, "K:工事(S:本棚)"},
        {"all registered, bookshelves", 76, arkOrganizeInfo, art2BookShelf, {Organized(kABCDE, true)}, "K:工事"},
        {"line breaks removed", 76, arkOrganizeInfo, art2Album, {Organized({u"A\r\nB"_qs})}, "K:工事(S:本棚(A:AB#1))"},
        {"kind none", 76, arkNone, art2Box, {Organized(kABCDE)}, "K:工事"},
        {"type none", 76, arkOrganizeInfo, art2None, {Organized(kABCDE)}, "K:工事"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto kouji = MakeKouji(c.reference, c.photos);
        const auto root = BuildAlbumRegistTree(kouji, u"工事"_qs, u"本棚"_qs, c.kind, c.type);
        // Dump dereferences the node, so a null root must stop the test here.
        ASSERT_TRUE(root);
        EXPECT_EQ(Dump(root.get()), QString::fromUtf8(c.tree));
    }
    EXPECT_EQ(BuildAlbumRegistTree(nullptr, u"工事"_qs, u"本棚"_qs, arkKokuban, art2Box), nullptr);
}

TEST(AlbumRegistNodeTest, LevelNamesOfAlbumsAndPhotoCounts)
{
    const auto kouji = MakeKouji(561, {Organized(kABCDE), Organized(kABCDE, false)});
    PhotosOf(*kouji)[1]->SetAlreadyRegisted(true);
    const auto root = BuildAlbumRegistTree(kouji, u"工事"_qs, u"本棚"_qs, arkOrganizeInfo, art2Divider);
    // Registered photos are left out when the tree is built; a flag set later shows in
    // the count of photos still to register.
    TAlbumRegistNodeArray albums;
    EXPECT_EQ(root->ListupChilds(arntAlbum, albums, true), 1);
    TAlbumRegistNode* album = albums[0];
    EXPECT_EQ(album->PhotoCount(), 1);
    EXPECT_EQ(album->NotRegistedPhotoCount(), 1);
    PhotosOf(*kouji)[0]->SetAlreadyRegisted(true);
    EXPECT_EQ(album->NotRegistedPhotoCount(), 0);
    // Level 0 stays in the level names although it was skipped.
    const TAlbumRegistLevelNames expected = {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, QString()};
    EXPECT_EQ(album->OrganizeInfo(), expected);
    // The box knows the names down to its own level, C, and nothing of the album D below it.
    EXPECT_EQ(album->Parent()->GetOrganizeInfo(oitKoushu), u"C"_qs);
    EXPECT_EQ(album->Parent()->GetOrganizeInfo(oitShubetu), QString());
    // Counted from the root as 0: shelf 1, divider 2, box 3, album 4.
    EXPECT_EQ(album->NodeLebel(), 4);

    // Listing: children only, or each node before its descendants.
    TAlbumRegistNodeArray boxes;
    // The root's only child is the shelf, so without descending no box is found.
    EXPECT_EQ(root->ListupChilds(arntBox, boxes, false), 0);
    EXPECT_EQ(root->ListupChilds(arntBox, boxes, true), 1);
    // The root counts too: root, shelf, divider, box and album make 5.
    EXPECT_EQ(root->CountNodes(), 5);
}

// Checks the order of the names drawn from blackboard fields: album name, the text at index 2,
// then the other texts in field order, cut or padded to five. In the third row P (0), Q (1), B (2)
// and the album name A give A, B, P, Q and an empty fifth name.
TEST(AlbumRegistNodeTest, KokubanLevelNames)
{
    struct {
        const char* what;
        std::vector<TPhotoField> fields;
        TAlbumRegistLevelNames names;
    } cases[] = {
        {"album name first, the text at index 2 before the others",
         {{4, kftText, u"t4"_qs, u"D"_qs}, {2, kftText, u"t2"_qs, u"B"_qs}, {1, kftAlbumName, u"a"_qs, u"A"_qs},
          {3, kftText, u"t3"_qs, u"C"_qs}, {5, kftComment, u"c"_qs, u"X"_qs}},
         {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, QString()}},
        {"the last album-name field counts; empty texts are no level",
         {{1, kftAlbumName, u"a"_qs, u"X"_qs}, {3, kftText, u"t"_qs, QString()}, {5, kftAlbumName, u"a"_qs, u"杭"_qs},
          {6, kftText, u"t"_qs, u"L\r\n1"_qs}},
         {u"杭"_qs, u"L1"_qs, QString(), QString(), QString()}},
        {"texts below index 2 keep their order behind it",
         {{0, kftText, u"t0"_qs, u"P"_qs}, {1, kftText, u"t1"_qs, u"Q"_qs}, {2, kftText, u"t2"_qs, u"B"_qs},
          {3, kftAlbumName, u"a"_qs, u"A"_qs}},
         {u"A"_qs, u"B"_qs, u"P"_qs, u"Q"_qs, QString()}},
        {"no album name: an empty first level",
         {{3, kftText, u"t"_qs, u"B"_qs}},
         {QString(), u"B"_qs, QString(), QString(), QString()}},
        {"more than five entries",
         {{1, kftAlbumName, u"a"_qs, u"A"_qs}, {3, kftText, u"t"_qs, u"1"_qs}, {4, kftText, u"t"_qs, u"2"_qs},
          {5, kftText, u"t"_qs, u"3"_qs}, {6, kftText, u"t"_qs, u"4"_qs}, {7, kftText, u"t"_qs, u"5"_qs}},
         {u"A"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TKoujiInfoItem> photo(MakePhoto(Kokuban(c.fields)));
        EXPECT_EQ(GetKokubanLevelNames(photo.get()), c.names);
    }
    // A lone CR and a lone LF are removed just as a CRLF pair is. The sixth string is the title
    // and gives no level, so five names remain.
    std::unique_ptr<TKoujiInfoItem> photo(MakePhoto(Organized({u"A\rB"_qs, u"写真\n区分"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"題"_qs})));
    const TAlbumRegistLevelNames organize = {u"AB"_qs, u"写真区分"_qs, u"C"_qs, u"D"_qs, u"E"_qs};
    EXPECT_EQ(GetOrganizeLevelNames(photo.get()), organize);
}

TEST(AlbumRegistNodeTest, ChildOrderAndKeys)
{
    const TScopedLocale locale{QLocale(QLocale::Japanese, QLocale::Japan)};
    TAlbumRegistNode divider(nullptr, arntDivider, u"D"_qs);
    TAlbumRegistNode* b = divider.FindChild(arntAlbum, u"b"_qs, true);
    TAlbumRegistNode* boxA = divider.FindChild(arntBox, u"A"_qs, true);
    TAlbumRegistNode* a = divider.FindChild(arntAlbum, u"a"_qs, true);
    // Inserted as b, box A, a: the box comes before the albums, and the albums are sorted by name,
    // whatever the order of insertion.
    EXPECT_EQ(divider.GetChilds(), (TAlbumRegistNodeArray{boxA, a, b}));
    EXPECT_EQ(divider.FindChild(arntAlbum, u"a"_qs, false), a);
    EXPECT_EQ(divider.FindChild(arntAlbum, u"A"_qs, false), nullptr);
    EXPECT_EQ(a->Parent(), &divider);
    EXPECT_EQ(a->NodeLebel(), 1);

    // Names the collation may rate equal (an ignorable character, another width) are
    // still different nodes, found again each by its own name.
    const QString names[] = {u"ab"_qs, u"a\u200Bb"_qs, u"ｱ"_qs, u"ア"_qs, u"A"_qs, u"Ａ"_qs};
    std::vector<TAlbumRegistNode*> nodes;
    for (const QString& name : names)
        nodes.push_back(divider.FindChild(arntAlbum, name, true));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->Name(), names[i]);
        EXPECT_EQ(divider.FindChild(arntAlbum, names[i], false), nodes[i]);
    }
    // Three from above plus six here make 9. The album A does not collide with the box A, because
    // the type is part of the key.
    EXPECT_EQ(divider.GetChilds().size(), 3 + std::size(names));

    // AddNode refuses a second node of the same key and leaves it with the caller;
    // RemoveNode hands a child back.
    auto twin = std::make_unique<TAlbumRegistNode>(&divider, arntAlbum, u"a"_qs);
    EXPECT_FALSE(divider.AddNode(twin));
    ASSERT_TRUE(twin);
    // Removing frees the key, so twin can go in afterwards. taken keeps the old node alive, which
    // is why a may still be used in the next lines.
    std::unique_ptr<TAlbumRegistNode> taken = divider.RemoveNode(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(divider.RemoveNode(a), nullptr);
    EXPECT_TRUE(divider.AddNode(twin));
    EXPECT_FALSE(twin);
    EXPECT_NE(divider.FindChild(arntAlbum, u"a"_qs, false), nullptr);
}

TEST(AlbumRegistNodeTest, DisplayNameAndAlbumOnlyOperations)
{
    // This character takes two UTF-16 units, so 127 of them make a string of length 254 that is
    // still shown in full.
    const QString pair = QString::fromUcs4(U"𠮷");
    struct {
        QString name;
        QString shown;
    } cases[] = {
        {QString(), u"無題"_qs},
        {u" "_qs, u" "_qs},
        {QString(127, u'あ'), QString(127, u'あ')},
        {QString(128, u'あ'), QString(127, u'あ')},
        // A surrogate pair counts one and is never split.
        {pair.repeated(127), pair.repeated(127)},
        {QString(126, u'あ') + pair + u"x"_qs, QString(126, u'あ') + pair},
    };
    for (const auto& c : cases) {
        TAlbumRegistNode node(nullptr, arntBox, c.name);
        // The limit is 127 characters, counted as code points: in the last row 126 + 1 fill it,
        // and the x falls off.
        EXPECT_EQ(node.DisplayName(), c.shown);
    }

    TAlbumRegistNode box(nullptr, arntBox, u"B"_qs);
    std::unique_ptr<TKoujiInfoItem> photo(MakePhoto({}));
    QList<TKoujiInfoItem*> photos;
    // Written as try and catch because the message is checked too; reaching ADD_FAILURE means
    // nothing was thrown.
    try {
        box.AddKoujiInfoItem(photo.get());
        ADD_FAILURE();
    } catch (const TAlbumRegistNode::EInnerError& e) {
        EXPECT_EQ(e.message(), u"can not add KoujiInfoItem. (NodeType is not arntAlbum)"_qs);
    }
    try {
        box.ListupKoujiInfoItems(photos);
        ADD_FAILURE();
    } catch (const TAlbumRegistNode::EInnerError& e) {
        EXPECT_EQ(e.message(), u"can not listup KoujiInfoItem. (NodeType is not arntAlbum)"_qs);
    }
    // Asking a box for its count is allowed and gives 0, unlike the two calls above.
    EXPECT_EQ(box.PhotoCount(), 0);
}

TEST(AlbumRegistNodeTest, TreeKeepsItsPhotosAlive)
{
    auto kouji = MakeKouji(76, {Organized(kABCDE)});
    std::shared_ptr<TAlbumRegistNode> root =
        BuildAlbumRegistTree(kouji, u"工事"_qs, u"本棚"_qs, arkOrganizeInfo, art2Album);
    // A weak_ptr observes the construction without keeping it alive, so expired() tells whether
    // someone else still does.
    const std::weak_ptr<TKoujiItem> watched = kouji;
    kouji.reset();
    // The construction (and so its photos) lives while the tree does.
    ASSERT_FALSE(watched.expired());
    TAlbumRegistNodeArray albums;
    root->ListupChilds(arntAlbum, albums, true);
    QList<TKoujiInfoItem*> photos;
    albums.at(0)->ListupKoujiInfoItems(photos);
    EXPECT_EQ(photos.at(0)->GetOrganizeInfo(oitPhotoTitle), u"題"_qs);
    // A worker's share of the tree holds it after the owner let go.
    std::shared_ptr<TAlbumRegistNode> workerShare = root;
    root.reset();
    EXPECT_FALSE(watched.expired());
    // The last share goes here and the construction must go with it, so the tree and the
    // construction may not hold each other in a cycle.
    workerShare.reset();
    EXPECT_TRUE(watched.expired());
}
