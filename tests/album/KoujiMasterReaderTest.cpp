/*
 * Gives the reply readers literal JSON and compares the trees they build with expected texts such
 * as "1:0(4:0 10:2)", where each node stands as code:kind with its children in parentheses.
 * Unusable nodes are expected to drop out while the rest of the reply is kept, whereas a reply
 * with the wrong JSON on top gives no tree or an empty list. The graft tests join two results: the
 * list read from a construction types reply is moved into GraftConstructionTypes, which hangs it
 * below the leaves of a classification tree.
 */
#include "album/KoujiMasterReader.h"
#include "AlbumTestText.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString Dump(const TKoujiMasterItem* node) { return KoujiMasterTreeText(node); }

// Keeps the order of the list and puts a space between the trees. An empty list gives an empty
// text, unlike Dump, which writes "nil" for a null tree.
QString DumpList(const TKoujiMasterItemList& list)
{
    QStringList parts;
    for (const auto& node : list)
        parts << Dump(node.get());
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// One text per row checks codes, kinds, nesting and order together. Siblings are expected in
// numeric order of their codes: the first row sends 10, 9, 8 down to 4 and expects 4 up to 10,
// where a text sort would put 10 first. Kind 0 means unknown, which is also the answer for a
// "kind" that is not a string: the number 3 on node 8 gives 8:0, not 8:3.
TEST(KoujiMasterReaderTest, RepliesAsTables)
{
    struct {
        const char* what;
        // Lets a row name its reader. ReadEizenMasterReply takes a second argument and
        // ReadConstructionTypesReply returns a list, so neither fits this signature and both are
        // tested further down.
        std::unique_ptr<TKoujiMasterItem> (*read)(const QString&);
        const char* reply;
        // Two rows need tracing. Among siblings 012 equals 12 as a number and goes together with
        // its child 2, and x goes because b7, no number either, came first; the 1 below 12 stays
        // although the root is 1 too, as codes are compared among siblings. In the building rows
        // the depth gives the kind, 1 for the root up to 7, then 0 at the eighth level, yet node 9
        // below it gets 2 from its kind text.
        const char* tree;
    } cases[] = {
        {"photo tree: kinds by text, case-insensitive; others unknown", &ReadPhotoInfoTreeReply,
         R"({"itemId":"1","itemName":"r","children":[
              {"itemId":"10","kind":"LargeClassification"},
              {"itemId":"9","kind":"title","children":[{"itemId":"1","kind":"smallclassification"}]},
              {"itemId":"8","kind":3},
              {"itemId":"7","kind":"photoClassification"},
              {"itemId":"6","kind":"CONSTRUCTIONTYPE"},
              {"itemId":"5","kind":"middleClassification"},
              {"itemId":"4"}]})",
         "1:0(4:0 5:5 6:4 7:3 8:0 9:0(1:6) 10:2)"},
        {"photo tree: codes only as strings, duplicates dropped with their subtree", &ReadPhotoInfoTreeReply,
         R"({"itemId":"1","children":[
              {"itemId":"12","children":[{"itemId":"1"}]},
              {"itemId":"012","children":[{"itemId":"2"}]},
              {"itemId":"b7"}, {"itemId":"x"},
              {"itemId":3}, {"itemName":"no code","children":[{"itemId":"4"}]},
              {"itemId":""}, "text", 5, null]})",
         "1:0(b7:0 12:0(1:0))"},
        {"photo tree: children member of another type", &ReadPhotoInfoTreeReply,
         R"({"itemId":"1","children":{"itemId":"2"}})", "1:0"},
        {"photo tree: root without code", &ReadPhotoInfoTreeReply, R"({"itemName":"r","children":[{"itemId":"2"}]})",
         "nil"},
        {"photo tree: root code a number", &ReadPhotoInfoTreeReply, R"({"itemId":1})", "nil"},
        {"photo tree: not JSON", &ReadPhotoInfoTreeReply, "Pellaro is busy", "nil"},
        {"photo tree: empty", &ReadPhotoInfoTreeReply, "", "nil"},
        {"photo tree: array on top", &ReadPhotoInfoTreeReply, R"([{"itemId":"1"}])", "nil"},
        {"building: kinds by depth", &ReadBuildingMasterReply,
         R"({"buildingMasterCode":"1","buildingMasterChildren":[
              {"buildingMasterCode":"2","buildingMasterChildren":[{"buildingMasterCode":"3"}]}]})",
         "1:1(2:2(3:3))"},
        {"building: past the title level no kind", &ReadBuildingMasterReply,
         R"({"buildingMasterCode":"1","buildingMasterChildren":[{"buildingMasterCode":"2","buildingMasterChildren":[
              {"buildingMasterCode":"3","buildingMasterChildren":[{"buildingMasterCode":"4","buildingMasterChildren":[
              {"buildingMasterCode":"5","buildingMasterChildren":[{"buildingMasterCode":"6","buildingMasterChildren":[
              {"buildingMasterCode":"7","buildingMasterChildren":[{"buildingMasterCode":"8",
               "buildingMasterChildren":[{"buildingMasterCode":"9","kind":"largeClassification"}]}]}]}]}]}]}]}]})",
         "1:1(2:2(3:3(4:4(5:5(6:6(7:7(8:0(9:2))))))))"},
        {"building: kind text wins over depth", &ReadBuildingMasterReply,
         R"({"buildingMasterCode":"1","kind":"constructionType"})", "1:4"},
        {"classifications: three levels, no children read below", &ReadPhotoClassificationsReply,
         R"({"constructionRootCode":"100","constructionLabel":"工事","photoLargeCategorys":[
              {"photoLargeCategoryCode":"2","photoLargeCategoryLabel":"工事","photoClassifications":[
                 {"photoClassificationCode":"5","photoClassificationLabel":"施工状況写真",
                  "photoClassifications":[{"photoClassificationCode":"6"}]},
                 {"photoClassificationCode":"4","kind":"constructionType"}]},
              {"photoLargeCategoryCode":"1"}]})",
         "100:0(1:2 2:2(4:4 5:3))"},
        {"classifications: other members than the format's are not read", &ReadPhotoClassificationsReply,
         R"({"constructionRootCode":"1","children":[{"itemId":"2"}],
             "photoLargeCategorys":[{"itemId":"3"}]})",
         "1:0"},
    };
    // The replies hold Japanese labels and so are decoded as UTF-8, while the expected trees are
    // plain ASCII. The tree returned by the reader is a temporary that lives to the end of the
    // full expression, so the raw pointer handed to Dump stays valid.
    for (const auto& c : cases)
        EXPECT_EQ(Dump(c.read(QString::fromUtf8(c.reply)).get()), QString::fromLatin1(c.tree)) << c.what;
}

TEST(KoujiMasterReaderTest, NamesAreReadOnlyAsStrings)
{
    auto root = ReadPhotoInfoTreeReply(QStringLiteral(R"({"itemId":"1","itemName":"工事\u3000A","children":[
        {"itemId":"2","itemName":7}]})"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), QStringLiteral("工事\u3000A"));
    EXPECT_EQ(root->FirstChildName(), QString());
}

// The reply is an array without a node above it, so the reader makes a root with an empty code and
// kind 0, named by the second argument. Depth is counted below that root: the entries get kind 1
// and their children kind 2. The entry 010 is dropped as a duplicate of 10.
TEST(KoujiMasterReaderTest, EizenMasterHangsBelowAMadeUpRoot)
{
    auto root = ReadEizenMasterReply(QStringLiteral(R"([
        {"buildingMasterCode":"20","buildingMasterName":"建築","buildingMasterChildren":[
           {"buildingMasterCode":"1","buildingMasterName":"施工状況"}]},
        {"buildingMasterCode":"10","buildingMasterName":"電気"},
        {"buildingMasterName":"no code"}, "x",
        {"buildingMasterCode":"010"}])"),
                                     QStringLiteral("営繕工事"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Id(), QString());
    EXPECT_EQ(root->IdNumber(), 0);
    EXPECT_EQ(root->Name(), QStringLiteral("営繕工事"));
    EXPECT_EQ(Dump(root.get()), QStringLiteral(":0(10:1 20:1(1:2))"));

    // An object on top or broken JSON gives a null pointer, but an empty array is a valid master
    // and gives the bare root. Callers can tell the two apart.
    EXPECT_EQ(ReadEizenMasterReply(QStringLiteral(R"({"buildingMasterCode":"1"})"), QString()), nullptr);
    EXPECT_EQ(ReadEizenMasterReply(QStringLiteral("oops"), QString()), nullptr);
    EXPECT_EQ(Dump(ReadEizenMasterReply(QStringLiteral("[]"), QString()).get()), QStringLiteral(":0"));
}

// The result is a list without a common parent, so the second code 3 stays here, although siblings
// below a node may not share a code. Kinds start at 4 and rise with depth up to 7; the fifth level
// gets 0. Replies of another shape give an empty list.
TEST(KoujiMasterReaderTest, ConstructionTypes)
{
    struct {
        const char* reply;
        const char* list;
    } cases[] = {
        {R"({"constructionTypes":[
            {"constructionTypeCode":"3","constructionTypeChildren":[
               {"constructionTypeCode":"1","constructionTypeChildren":[{"constructionTypeCode":"1",
                  "constructionTypeChildren":[{"constructionTypeCode":"1","constructionTypeChildren":[
                     {"constructionTypeCode":"1"}]}]}]}]},
            {"constructionTypeName":"no code"}, 4,
            {"constructionTypeCode":"3"}]})",
         "3:4(1:5(1:6(1:7(1:0)))) 3:4"},
        {R"({"constructionTypes":{}})", ""},
        {R"({"types":[{"constructionTypeCode":"1"}]})", ""},
        {R"([{"constructionTypeCode":"1"}])", ""},
        {"not json", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DumpList(ReadConstructionTypesReply(QString::fromUtf8(c.reply))), QString::fromLatin1(c.list))
            << c.reply;
}

TEST(KoujiMasterReaderTest, GraftGivesEveryLeafTheTypesClonesFirstOriginalsLast)
{
    // Root ─ 1 ─ 11 (leaf)
    //      │   └ 12 (leaf)
    //      └ 2 (leaf)
    auto root = ReadPhotoClassificationsReply(QStringLiteral(R"({"constructionRootCode":"100","photoLargeCategorys":[
        {"photoLargeCategoryCode":"1","photoClassifications":[
           {"photoClassificationCode":"12"},{"photoClassificationCode":"11"}]},
        {"photoLargeCategoryCode":"2"}]})"));
    ASSERT_TRUE(root);
    TKoujiMasterItemList types = ReadConstructionTypesReply(QStringLiteral(R"({"constructionTypes":[
        {"constructionTypeCode":"7","constructionTypeChildren":[{"constructionTypeCode":"1"}]},
        {"constructionTypeCode":"5"},
        {"constructionTypeCode":"05"}]})"));
    ASSERT_EQ(types.size(), 3u);
    // Raw pointers taken before the list is moved away. They stay valid because the graft hands
    // these very nodes to the last leaf instead of copying them there.
    TKoujiMasterItem* original7 = types[0].get();
    TKoujiMasterItem* original5 = types[1].get();

    GraftConstructionTypes(*root, std::move(types));
    // The leaves are 11, 12 and 2, and each receives 5 and 7 in code order although the list holds
    // 7 first. The 05 was still in the list but is refused below a leaf as a duplicate of 5.
    EXPECT_EQ(Dump(root.get()), QStringLiteral("100:0(1:2(11:3(5:4 7:4(1:5)) 12:3(5:4 7:4(1:5))) 2:2(5:4 7:4(1:5)))"));
    TKoujiMasterItem* last = root->GetChild(1);
    EXPECT_EQ(last->GetChild(0), original5);
    EXPECT_EQ(last->GetChild(1), original7);
    EXPECT_EQ(original7->Parent(), last);
    // Leaf 11 must hold a deep copy: its node 7 is another object than the original, and the child
    // below it points back to the copy as its parent.
    const TKoujiMasterItem* first = root->GetChild(0)->GetChild(0);
    EXPECT_NE(first->GetChild(1), original7);
    EXPECT_EQ(first->GetChild(1)->GetChild(0)->Parent(), first->GetChild(1));
}

TEST(KoujiMasterReaderTest, GraftBeyondTheNodeBudgetIsRefusedAndLeavesTheTree)
{
    // 2,000 leaves under 1,501 type nodes each: past the budget of three million.
    auto root = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("root"), kmkUnknown);
    for (int i = 1; i <= 2000; ++i) {
        auto leaf = std::make_unique<TKoujiMasterItem>(QString::number(i), QString(), kmkKubun);
        root->AddChild(leaf);
    }
    TKoujiMasterItemList types;
    auto type = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QString(), kmkKoushu);
    // With the type node itself this makes 1,501 nodes, and 2,000 × 1,501 = 3,002,000. The 1,500
    // children alone would come to exactly three million, so the top node has to be counted too.
    for (int i = 1; i <= 1500; ++i) {
        auto child = std::make_unique<TKoujiMasterItem>(QString::number(i), QString(), kmkShubetu);
        type->AddChild(child);
    }
    types.push_back(std::move(type));
    EXPECT_THROW(GraftConstructionTypes(*root, std::move(types)), EKoujiMasterGraftError);
    // The leaves still have no children, so the refusal came before anything was attached.
    EXPECT_FALSE(root->HasGrandson());
}

// A root without children is itself the leaf and takes the types directly. An empty list changes
// nothing.
TEST(KoujiMasterReaderTest, GraftOnARootWithoutChildrenAndWithNothing)
{
    auto root = ReadPhotoClassificationsReply(QStringLiteral(R"({"constructionRootCode":"9"})"));
    ASSERT_TRUE(root);
    GraftConstructionTypes(*root, {});
    EXPECT_EQ(Dump(root.get()), QStringLiteral("9:0"));
    GraftConstructionTypes(*root, ReadConstructionTypesReply(QStringLiteral(R"({"constructionTypes":[
        {"constructionTypeCode":"1"}]})")));
    EXPECT_EQ(Dump(root.get()), QStringLiteral("9:0(1:4)"));
}

TEST(KoujiMasterReaderTest, DroppedNodesAreLogged)
{
    TTestDataRoot root;
    ASSERT_TRUE(QDir().mkpath(root.FilePath(QStringLiteral("log"))));
    ASSERT_TRUE(OpenLogFile(root.FilePath(QStringLiteral("log")), QStringLiteral("t.log")));
    // The returned tree is discarded, as the log is what counts here. The numeric itemId of the
    // third node is reported as a missing one, and the duplicate is logged with its code as sent,
    // 012, not as the number 12.
    ReadPhotoInfoTreeReply(QStringLiteral(R"({"itemId":"1","children":[
        {"itemId":"12","itemName":"a"},{"itemId":"012","itemName":"b"},{"itemId":5,"itemName":"c"}]})"));
    const QString log = LogFilePath();
    CloseLogFile();
    const QString text = ReadLogText(log);
    EXPECT_TRUE(text.contains(QStringLiteral("node with duplicate code dropped. (code=012, name=b, parent=1)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("node without itemId dropped. (name=c)"))) << text.toStdString();
}

TEST(KoujiMasterReaderTest, NodesBelowSixtyFourLevelsAreDropped)
{
    // A reply nested deeper than any master is read to 64 levels below its root; one
    // nested deeper than the JSON reader takes gives no tree, without running the
    // reading thread out of stack.
    auto nested = [](int depth) {
        // Each step adds an object and an array, so the JSON nests about twice as deep as the
        // tree: a depth of 150 gives 301 JSON levels around a chain of 151 nodes.
        QString reply;
        for (int i = 0; i < depth; ++i)
            reply += QStringLiteral(R"({"itemId":"%1","children":[)").arg(i + 1);
        reply += QStringLiteral(R"({"itemId":"0"})");
        for (int i = 0; i < depth; ++i)
            reply += QStringLiteral("]}");
        return reply;
    };
    const std::unique_ptr<TKoujiMasterItem> root = ReadPhotoInfoTreeReply(nested(150));
    ASSERT_TRUE(root);
    int levels = 0;
    // Counts the steps down from the root, which is not counted itself, so 64 means 65 nodes in
    // the chain.
    for (const TKoujiMasterItem* node = root.get(); node->HasChild(); node = node->GetChild(0))
        ++levels;
    EXPECT_EQ(levels, 64);
    EXPECT_FALSE(ReadPhotoInfoTreeReply(nested(50000)));
}
