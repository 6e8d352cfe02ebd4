/*
 * Feeds small JSON replies to the bookshelf parser and checks the tree of folders that comes back,
 * and also how nodes are looked up or created by key. Item and Album write the text of one entry,
 * Reply puts entries into a construction with id 12, and Parse hands the whole to
 * ParseBookShelfTree. The tests descend one level at a time with GetChilds, which fills an array
 * given by the caller, and compare by position, so the sort order is part of what they check.
 * Later tests also build nodes without a reply.
 */
#include "album/P2019Kouji.h"

#include "shell/Compat.h"

#include <gtest/gtest.h>

namespace {

QStringList Names(const TP2019FolderArray& nodes)
{
    QStringList names;
    for (const TP2019Folder* node : nodes)
        names << node->Name();
    return names;
}

// The extra text goes in as raw JSON members behind a comma of its own, and nothing is escaped, so
// arguments must already be valid inside JSON. The four values are replaced in one arg call, so a
// percent sign with a digit inside nested items is not taken for a placeholder.
QString Item(const QString& id, const QString& name, const QString& type, const QString& extra = QString())
{
    return QStringLiteral(R"({"bookrackItemId":"%1","bookrackItemName":"%2","bookrackItemType":"%3"%4})")
        .arg(id, name, type, extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

// The frame count is fixed at 3; children, when given, follow albumInformation as a second member
// of the same entry.
QString Album(const QString& id, const QString& name, const QString& photoClass, int photos,
              const QString& children = QString())
{
    const QString info = QStringLiteral(
        R"("albumInformation":{"frameTotalCount":3,"photoTotalCount":%1,"organizeInfo":{"largeClassification":"工事","photoClassification":"%2"}})")
                             .arg(photos)
                             .arg(photoClass);
    return Item(id, name, QStringLiteral("ALBUM"),
                children.isEmpty() ? info : info + QStringLiteral(",\"bookrackItems\":[") + children + QStringLiteral("]"));
}

QString Reply(const QString& items)
{
    return QStringLiteral(R"({"constructionId":12,"constructionName":"現場A","bookrackItems":[%1]})").arg(items);
}

std::unique_ptr<TP2019Kouji> Parse(const QString& items)
{
    return ParseBookShelfTree(Reply(items));
}

}  // namespace

TEST(P2019KoujiTest, ReadsConstructionAndNestedItems)
{
    auto tree = Parse(Item("b1", "本棚", "BOOKRACK",
                           R"("bookrackKind":"USER","bookrackItems":[)" + Item("c1", "仕切", "compartment",
                               R"("bookrackItems":[)" + Album("a1", "アルバム", "着手前", 7) + "]") + "]"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->KoujiId(), 12);
    EXPECT_EQ(tree->KoujiName(), QStringLiteral("現場A"));
    TP2019FolderArray top;
    tree->GetChilds(top);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->Id(), QStringLiteral("b1"));
    EXPECT_FALSE(top[0]->IsSystem());
    EXPECT_EQ(top[0]->AlbumInfo(), nullptr);
    TP2019FolderArray level2;
    top[0]->GetChilds(level2);
    ASSERT_EQ(level2.size(), 1u);
    EXPECT_EQ(level2[0]->FolderType(), pftCompartment);
    // Positions count from 0 within the parent's own list, not over the whole tree.
    EXPECT_EQ(level2[0]->PellaroIndex(), 0);
    TP2019FolderArray albums;
    level2[0]->GetChilds(albums);
    ASSERT_EQ(albums.size(), 1u);
    const TP2019AlbumInfo* info = albums[0]->AlbumInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->FrameCount(), 3);
    EXPECT_EQ(info->PhotoCount(), 7);
    EXPECT_EQ(info->OrganizeInfo().LargeClassification(), QStringLiteral("工事"));
    EXPECT_EQ(info->OrganizeInfo().PhotoClassification(), QStringLiteral("着手前"));
    // The reply has no such member. QString treats null and empty as equal here, so either would
    // pass.
    EXPECT_EQ(info->OrganizeInfo().ConstructionType(), QString());
}

TEST(P2019KoujiTest, EqualKeysMergeAndLastIdAndCountsWin)
{
    // Albums 11 and 12 agree in name, type and photo classification and so become one node. Album
    // 13 differs in classification and entry 14 in type, which leaves three children out of four
    // entries.
    auto tree = Parse(Item("b1", "本棚", "BOOKRACK",
                           R"("bookrackItems":[)" + Album("11", "A", "着手前", 1, Item("x1", "X", "BOX")) + "," +
                               Album("12", "A", "着手前", 2, Item("y1", "Y", "BOX")) + "," +
                               Album("13", "A", "完成", 5) + "," + Item("14", "A", "COMPARTMENT") + "]"));
    ASSERT_TRUE(tree);
    TP2019FolderArray top;
    tree->GetChilds(top);
    TP2019FolderArray children;
    top[0]->GetChilds(children);
    // Compartment before albums (type order); of the albums 完成 before 着手前 by code units.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->FolderType(), pftCompartment);
    // The first characters decide: U+5B8C of 完成 is below U+7740 of 着手前.
    EXPECT_EQ(children[1]->Id(), QStringLiteral("13"));
    TP2019Folder* merged = children[2];
    EXPECT_EQ(merged->Id(), QStringLiteral("12"));
    // The later entry's count replaces the earlier one; the two are not added up to 3.
    EXPECT_EQ(merged->AlbumInfo()->PhotoCount(), 2);
    TP2019FolderArray mergedChildren;
    merged->GetChilds(mergedChildren);
    EXPECT_EQ(Names(mergedChildren), QStringList({"X", "Y"}));
}

TEST(P2019KoujiTest, OrdinalKeyOrderAndReplyOrder)
{
    // A bare number among the top entries is tolerated, whereas MalformedItemsFailTheRead expects
    // a number inside a bookrack's own list to raise.
    auto tree = Parse(Item("1", "b", "BOOKRACK") + "," + Item("2", "Z", "BOOKRACK") + ",42," +
                      Item("3", "B", "BOOKRACK") + "," + Item("4", "a", "BOOKRACK"));
    ASSERT_TRUE(tree);
    TP2019FolderArray nodes;
    tree->GetChilds(nodes);
    EXPECT_EQ(Names(nodes), QStringList({"B", "Z", "a", "b"}));
    // The array still holds the four nodes of the call before. Exactly four names are expected
    // again, so the method must replace the content and not append to it.
    tree->GetChildsSortedByPellaroIndex(nodes);
    EXPECT_EQ(Names(nodes), QStringList({"b", "Z", "B", "a"}));
    // The number at position 2 is skipped but counted.
    EXPECT_EQ(nodes[2]->PellaroIndex(), 3);
    EXPECT_EQ(nodes[3]->PellaroIndex(), 4);
}

TEST(P2019KoujiTest, SystemKindOnlyOnBookracks)
{
    // The kind is compared without regard to case, and a kind that is a number counts as not
    // system instead of failing the read.
    auto tree = Parse(Item("1", "S", "BOOKRACK", R"("bookrackKind":"system")") + "," +
                      Item("2", "C", "COMPARTMENT", R"("bookrackKind":"SYSTEM")") + "," +
                      Item("3", "N", "BOOKRACK", R"("bookrackKind":5)"));
    ASSERT_TRUE(tree);
    TP2019FolderArray nodes;
    tree->GetChilds(nodes);
    ASSERT_EQ(Names(nodes), QStringList({"C", "N", "S"}));
    EXPECT_FALSE(nodes[0]->IsSystem());
    EXPECT_FALSE(nodes[1]->IsSystem());
    EXPECT_TRUE(nodes[2]->IsSystem());
}

TEST(P2019KoujiTest, RepliesWithoutConstructionGiveNoTree)
{
    // These replies give null and no exception: text that is not JSON, an id that is 0 or a
    // string, and a name that is empty or absent.
    for (const char* reply : {"not json", R"({"constructionId":0,"constructionName":"A"})",
                              R"({"constructionId":"12","constructionName":"A"})",
                              R"({"constructionId":12,"constructionName":""})", R"({"constructionId":12})", ""}) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(ParseBookShelfTree(QString::fromUtf8(reply)), nullptr);
    }
}

TEST(P2019KoujiTest, MalformedItemsFailTheRead)
{
    struct Case {
        QString items;
        // Chooses the expected class: true for a type word that is unknown or empty, false for a
        // member that is missing or has the wrong JSON type.
        bool typeError;
    };
    const Case cases[] = {
        {Item("1", "A", "SHELF"), true},
        {Item("1", "A", ""), true},
        {R"({"bookrackItemId":1,"bookrackItemName":"A","bookrackItemType":"BOX"})", false},
        {R"({"bookrackItemId":"1","bookrackItemType":"BOX"})", false},
        {Item("1", "A", "ALBUM"), false},
        {Item("1", "A", "ALBUM", R"("albumInformation":{"frameTotalCount":"3","photoTotalCount":1})"), false},
        {Item("1", "A", "BOOKRACK", R"("bookrackItems":[1])"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.toStdString());
        if (c.typeError)
            EXPECT_THROW(Parse(c.items), EP2019FolderTypeError);
        else
            EXPECT_THROW(Parse(c.items), EP2019BookrackTreeError);
    }
    // Valid JSON with an array at the top raises, unlike unreadable text, which gives null.
    EXPECT_THROW(ParseBookShelfTree(QStringLiteral("[1,2]")), EP2019BookrackTreeError);
    try {
        Parse(Item("1", "A", "Shelf"));
    } catch (const EP2019FolderTypeError& e) {
        // The message quotes the type as the reply spelt it, although types are matched without
        // regard to case.
        EXPECT_EQ(e.message(), QStringLiteral("unknown type \"Shelf\""));
    }
}

TEST(P2019KoujiTest, LowerCaseAlbumTypeIsAnAlbum)
{
    auto tree = Parse(Item("1", "A", "album", R"("albumInformation":{"frameTotalCount":0,"photoTotalCount":0})"));
    ASSERT_TRUE(tree);
    TP2019FolderArray nodes;
    tree->GetChilds(nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->FolderType(), pftAlbum);
    EXPECT_EQ(nodes[0]->AlbumInfo()->OrganizeInfo().PhotoClassification(), QString());
}

TEST(P2019KoujiTest, ConnectIdsContinueAcrossTrees)
{
    auto first = Parse(Item("1", "A", "BOOKRACK"));
    auto second = Parse(Item("1", "A", "BOOKRACK"));
    TP2019FolderArray a, b;
    first->GetChilds(a);
    second->GetChilds(b);
    const QString idA = a[0]->ConnectId();
    const QString idB = b[0]->ConnectId();
    ASSERT_TRUE(idA.startsWith(QStringLiteral("connectId_")));
    // Ten characters of prefix and eight hexadecimal digits.
    ASSERT_EQ(idA.size(), 18);
    // The counter is shared by the whole process, so its start depends on what ran before. The
    // test therefore compares distances from the first number and no fixed values.
    const int numA = idA.mid(10).toInt(nullptr, 16);
    EXPECT_EQ(idB, QStringLiteral("connectId_") + IntToHex(numA + 1, 8));
    TP2019Folder planned(QString(), nullptr, pftBox, QStringLiteral("P"));
    for (int i = 0; i < 40; ++i)
        TP2019Folder(QString(), nullptr, pftBox, QStringLiteral("P"));
    TP2019Folder later(QString(), nullptr, pftBox, QStringLiteral("P"));
    const QString laterDigits = later.ConnectId().mid(10);
    EXPECT_EQ(laterDigits, laterDigits.toUpper());
    // The second tree's node took numA + 1, planned took + 2 and the forty temporaries + 3 to +
    // 42, which leaves + 43. Destroyed nodes do not give their numbers back.
    EXPECT_EQ(laterDigits.toInt(nullptr, 16), numA + 43);
}

TEST(P2019KoujiTest, FindCreatesPlannedNodesInKeyOrder)
{
    TP2019Kouji kouji(5, QStringLiteral("K"));
    TP2019AlbumInfo info;
    info.OrganizeInfo().SetPhotoClassification(QStringLiteral("施工状況"));
    EXPECT_EQ(kouji.Find(QStringLiteral("A"), pftAlbum, false, &info), nullptr);
    TP2019Folder* album = kouji.Find(QStringLiteral("A"), pftAlbum, true, &info);
    ASSERT_TRUE(album);
    EXPECT_TRUE(album->Id().isEmpty());
    // The node holds its own album information, so the caller's local object is not tied to the
    // tree.
    EXPECT_NE(album->AlbumInfo(), &info);
    EXPECT_EQ(album->AlbumInfo()->OrganizeInfo().PhotoClassification(), QStringLiteral("施工状況"));
    EXPECT_EQ(kouji.Find(QStringLiteral("A"), pftAlbum, true, &info), album);
    TP2019AlbumInfo other;
    // An empty photo classification is a key of its own, so a second album named A appears.
    EXPECT_NE(kouji.Find(QStringLiteral("A"), pftAlbum, true, &other), album);
    kouji.Find(QStringLiteral("A"), pftBookRack, true, nullptr);
    kouji.Find(QStringLiteral("0"), pftBox, true, nullptr);
    EXPECT_EQ(kouji.ChildCount(), 4);
    TP2019FolderArray nodes;
    kouji.GetChilds(nodes);
    // The name is compared first, then the type, then the photo classification, with the empty one
    // in front.
    EXPECT_EQ(nodes[0]->Name(), QStringLiteral("0"));
    EXPECT_EQ(nodes[1]->FolderType(), pftBookRack);
    EXPECT_EQ(nodes[2]->AlbumInfo()->OrganizeInfo().PhotoClassification(), QString());
    EXPECT_EQ(nodes[3], album);
}
