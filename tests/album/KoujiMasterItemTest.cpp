/*
 * Checks the nodes of the master tree: the order of children, cloning, attached data, ticks, and
 * the names and levels derived from a node's place. A parent owns its children and a node owns its
 * data. AddChild and AddData take a unique_ptr by reference and empty it only when they accept the
 * object, so the tests watch both the return value and the pointer. The raw pointers used
 * throughout are borrowed and end with the tree.
 */
#include "album/KoujiMasterItem.h"

#include <gtest/gtest.h>

namespace {

// An empty name falls back to the id, so lists of names show the ids where a test gives no name.
std::unique_ptr<TKoujiMasterItem> Node(const QString& id, const QString& name = QString(),
                                       TKoujiMasterKind kind = kmkUnknown)
{
    return std::make_unique<TKoujiMasterItem>(id, name.isEmpty() ? id : name, kind);
}

TKoujiMasterItem* Add(TKoujiMasterItem& parent, const QString& id, TKoujiMasterKind kind = kmkUnknown,
                      const QString& name = QString())
{
    auto node = Node(id, name, kind);
    // The pointer is read before AddChild, which empties the unique_ptr on success. A refused node
    // is freed on return, so the result is then nullptr.
    TKoujiMasterItem* raw = node.get();
    return parent.AddChild(node) ? raw : nullptr;
}

QStringList ChildNames(const TKoujiMasterItem& node)
{
    QStringList names;
    for (const TKoujiMasterItem* child : node.ListupChilds())
        names << child->Name();
    return names;
}

QStringList Names(const TKoujiMasterItemArray& items)
{
    QStringList names;
    for (const TKoujiMasterItem* item : items)
        names << item->Name();
    return names;
}

// The destructor raises a counter of the test, which shows exactly when an owner lets go of the
// data.
class TCountedData : public TKoujiMasterData {
public:
    explicit TCountedData(int* freed) : FFreed(freed) {}
    ~TCountedData() override { ++*FFreed; }

private:
    int* FFreed;
};

}  // namespace

TEST(KoujiMasterItemTest, ChildrenStandInNumericOrderAndDuplicatesAreRefused)
{
    TKoujiMasterItem root(QStringLiteral("1"), QStringLiteral("root"), kmkRoot);
    // Ids are compared by number, not by text: "012" equals "12", so the later one is refused, and
    // " 3" sorts as 3. "b7" and "x" are not numbers and share one value between -4 and 1, so "x"
    // is refused as a duplicate of "b7".
    struct {
        const char* id;
        bool accepted;
    } cases[] = {{"9", true}, {"10", true}, {"012", true}, {"12", false}, {"b7", true},
                 {"x", false}, {"1", true},  {" 3", true},  {"-4", true}};
    for (const auto& c : cases) {
        auto node = Node(QString::fromLatin1(c.id));
        EXPECT_EQ(root.AddChild(node), c.accepted) << c.id;
        EXPECT_EQ(node == nullptr, c.accepted) << "a refused node stays with the caller: " << c.id;
    }
    EXPECT_EQ(ChildNames(root), QStringList({"-4", "b7", "1", " 3", "9", "10", "012"}));
    for (TKoujiMasterItem* child : root.ListupChilds()) {
        EXPECT_EQ(child->Parent(), &root);
        EXPECT_TRUE(child->IsParent(&root));
        EXPECT_FALSE(root.IsParent(child));
    }
    // Positions count in sorted order: -4, b7, 1, 3, 9 puts 9 at index 4. With seven children,
    // index 7 is just past the end and gives nullptr.
    EXPECT_EQ(root.GetChild(4)->IdNumber(), 9);
    EXPECT_EQ(root.GetChild(7), nullptr);
    EXPECT_EQ(root.FirstChildName(), QStringLiteral("-4"));
    EXPECT_FALSE(root.HasGrandson());
    // Renaming works only when there is exactly one child. It is refused here with seven and
    // accepted further down with one.
    EXPECT_FALSE(root.RenameSingleChild(QStringLiteral("x")));

    TKoujiMasterItem* grand = Add(*root.GetChild(0), QStringLiteral("5"));
    ASSERT_NE(grand, nullptr);
    // IsParent looks up the whole chain, so a grandparent counts too.
    EXPECT_TRUE(grand->IsParent(&root));
    EXPECT_TRUE(root.HasGrandson());
    EXPECT_TRUE(root.GetChild(0)->RenameSingleChild(QStringLiteral("renamed")));
    EXPECT_EQ(grand->Name(), QStringLiteral("renamed"));
    // This destroys the grandchild as well, so grand must not be used from here on.
    root.ClearChilds();
    EXPECT_FALSE(root.HasChild());
    EXPECT_EQ(root.FirstChildName(), QString());
}

TEST(KoujiMasterItemTest, CloneCopiesTheSubtreeButNotTicksOrData)
{
    TKoujiMasterItem root(QStringLiteral("7"), QStringLiteral("工種"), kmkKoushu);
    TKoujiMasterItem* a = Add(root, QStringLiteral("2"), kmkShubetu, QStringLiteral("種別A"));
    Add(*a, QStringLiteral("1"), kmkSaibetu, QStringLiteral("細別"));
    Add(root, QStringLiteral("1"), kmkShubetu, QStringLiteral("種別B"));
    int freed = 0;
    std::unique_ptr<TKoujiMasterData> data = std::make_unique<TCountedData>(&freed);
    a->AddData(data);
    // Ticks, expansion and data are all set on the source before cloning. Otherwise their absence
    // in the copy would prove nothing.
    root.SetSelectedAll(true, true);
    a->SetExpanded(true);

    auto deep = root.CreateClone(true);
    EXPECT_EQ(deep->Id(), QStringLiteral("7"));
    EXPECT_EQ(deep->KoujiMasterKind(), kmkKoushu);
    EXPECT_EQ(ChildNames(*deep), QStringList({"種別B", "種別A"}));
    // 種別A has id 2 and so stands second, although it was added first.
    TKoujiMasterItem* copyA = deep->GetChild(1);
    EXPECT_EQ(copyA->Parent(), deep.get());
    EXPECT_EQ(ChildNames(*copyA), QStringList({"細別"}));
    EXPECT_FALSE(copyA->Selected());
    EXPECT_FALSE(copyA->Expanded());
    EXPECT_FALSE(copyA->HasData());
    EXPECT_EQ(deep->Parent(), nullptr);
    EXPECT_FALSE(root.CreateClone(false)->HasChild());
    // The data is neither moved to the clone nor destroyed by cloning.
    EXPECT_EQ(freed, 0);
}

TEST(KoujiMasterItemTest, DataObjectsAreOwnedCountedAndListed)
{
    int freed = 0;
    auto root = std::make_unique<TKoujiMasterItem>(QStringLiteral("0"), QStringLiteral("root"), kmkUnknown);
    TKoujiMasterItem* a = Add(*root, QStringLiteral("1"), kmkUnknown, QStringLiteral("a"));
    TKoujiMasterItem* a1 = Add(*a, QStringLiteral("1"), kmkUnknown, QStringLiteral("a1"));
    TKoujiMasterItem* b = Add(*root, QStringLiteral("2"), kmkUnknown, QStringLiteral("b"));
    auto attach = [&](TKoujiMasterItem* node) {
        std::unique_ptr<TKoujiMasterData> d = std::make_unique<TCountedData>(&freed);
        // AddData empties the unique_ptr when it accepts the data, so the raw pointer has to be
        // taken first.
        TKoujiMasterData* raw = d.get();
        EXPECT_TRUE(node->AddData(d));
        return raw;
    };
    TKoujiMasterData* onA = attach(a);
    attach(a1);
    attach(a1);
    attach(root.get());

    // For a moment two owners hold the same object. AddData must refuse it, and release() then
    // gives up this second claim, without which the object would be deleted twice.
    std::unique_ptr<TKoujiMasterData> again(onA);
    EXPECT_FALSE(a->AddData(again));  // already attached
    again.release();

    // The root's own data is not counted. Direct children give 1, from a; the whole subtree gives
    // 1 from a plus 2 from a1, which makes 3.
    EXPECT_EQ(root->GetTotalDataCount(false), 1);
    EXPECT_EQ(root->GetTotalDataCount(true), 3);
    TKoujiMasterItemArray withData;
    // Each node is listed once however much data it holds, so a1 with two objects adds one entry.
    EXPECT_EQ(root->ListupItemsWithData(withData, true), 2);
    EXPECT_EQ(Names(withData), QStringList({"a", "a1"}));
    EXPECT_FALSE(b->HasData());

    std::unique_ptr<TKoujiMasterData> taken = a->RemoveData(onA);
    EXPECT_EQ(taken.get(), onA);
    EXPECT_EQ(a->RemoveData(onA), nullptr);
    EXPECT_EQ(a->DataCount(), 0);
    // The data came back to the caller with RemoveData, so it is freed here: 1. Clearing a1 frees
    // two more, 3 in all, and destroying the root frees its own, 4.
    taken.reset();
    EXPECT_EQ(freed, 1);
    a1->ClearDatas();
    EXPECT_EQ(freed, 3);
    root.reset();
    EXPECT_EQ(freed, 4);
}

TEST(KoujiMasterItemTest, SelectedLeaves)
{
    // root ─ p (ticked) ─ c (ticked)
    //      │            └ d
    //      ├ q (ticked) ─ e
    //      └ r ─ s (ticked)
    TKoujiMasterItem root(QStringLiteral("0"), QStringLiteral("root"), kmkUnknown);
    TKoujiMasterItem* p = Add(root, QStringLiteral("1"), kmkUnknown, QStringLiteral("p"));
    TKoujiMasterItem* c = Add(*p, QStringLiteral("1"), kmkUnknown, QStringLiteral("c"));
    Add(*p, QStringLiteral("2"), kmkUnknown, QStringLiteral("d"));
    TKoujiMasterItem* q = Add(root, QStringLiteral("2"), kmkUnknown, QStringLiteral("q"));
    Add(*q, QStringLiteral("1"), kmkUnknown, QStringLiteral("e"));
    TKoujiMasterItem* r = Add(root, QStringLiteral("3"), kmkUnknown, QStringLiteral("r"));
    TKoujiMasterItem* s = Add(*r, QStringLiteral("1"), kmkUnknown, QStringLiteral("s"));
    for (TKoujiMasterItem* n : {p, c, q, s})
        n->SetSelected(true);
    // The root is ticked too, to show that the listing leaves out the node it is called on.
    root.SetSelected(true);

    TKoujiMasterItemArray list;
    // A ticked node counts as a leaf when no ticked node lies below it. p is dropped because c is
    // ticked, while q stays although it has the unticked child e.
    EXPECT_EQ(root.ListupSelectedLeaves(list, true), 3);
    EXPECT_EQ(Names(list), QStringList({"c", "q", "s"}));
    list.clear();
    // With false only direct children are looked at. p still drops out because of c, and r is not
    // ticked, which leaves q.
    EXPECT_EQ(root.ListupSelectedLeaves(list, false), 1);
    EXPECT_EQ(Names(list), QStringList({"q"}));
    EXPECT_EQ(root.CountSelectedLeaves(true), 3);
    EXPECT_TRUE(root.HasSelectedChild());
    EXPECT_TRUE(r->HasSelectedChild());
    // The node's own tick does not count: s is ticked but has no children.
    EXPECT_FALSE(s->HasSelectedChild());

    // The node itself is cleared along with everything below it. With false as the second
    // argument, as for p further down, only the node itself changes.
    root.SetSelectedAll(false, true);
    EXPECT_EQ(root.CountSelectedLeaves(true), 0);
    EXPECT_FALSE(root.Selected());
    p->SetSelectedAll(true, false);
    EXPECT_TRUE(p->Selected());
    EXPECT_FALSE(c->Selected());
}

TEST(KoujiMasterItemTest, PathNamesAndKindTexts)
{
    TKoujiMasterItem root(QStringLiteral("1"), QStringLiteral("工事名"), kmkUnknown);
    TKoujiMasterItem* n = &root;
    const TKoujiMasterKind kinds[] = {kmkDaibunrui, kmkKubun, kmkKoushu, kmkShubetu, kmkSaibetu};
    const QString names[] = {"大分類", "写真区分", "工種", "種別", "細別"};
    for (int i = 0; i < 5; ++i)
        n = Add(*n, QString::number(i + 1), kinds[i], names[i]);
    EXPECT_EQ(GetKoujiMasterPathNames(n), QStringList({"大分類", "写真区分", "工種", "種別", "細別"}));
    // The root has the kind kmkUnknown and adds nothing to a path, so its own path is empty.
    EXPECT_EQ(GetKoujiMasterPathNames(&root), QStringList());

    // A second 工種 below the 細別: the upper one's name stands.
    TKoujiMasterItem* lower = Add(*n, QStringLiteral("9"), kmkKoushu, QStringLiteral("下の工種"));
    // The result is indexed by kind and filled from the node and its ancestors. A kind that does
    // not occur on the way, such as kmkRoot here, stays empty.
    const TKoujiMasterInfoArray texts = GetKoujiMasterKindTexts(lower);
    EXPECT_EQ(texts[kmkUnknown], QStringLiteral("工事名"));
    EXPECT_EQ(texts[kmkRoot], QString());
    EXPECT_EQ(texts[kmkKoushu], QStringLiteral("工種"));
    EXPECT_EQ(texts[kmkSaibetu], QStringLiteral("細別"));
    EXPECT_EQ(texts[kmkPhotoTitle], QString());
    // The path, unlike the texts by kind, keeps both nodes of the same kind and ends with the node
    // itself.
    EXPECT_EQ(GetKoujiMasterPathNames(lower).last(), QStringLiteral("下の工種"));
}

TEST(KoujiMasterItemTest, OrganizeTitleToLevel)
{
    // The same title can have another level in each scheme: 工種 is 0 for building and 2 otherwise.
    // Building has two titles for level 0. Titles must match exactly, so 大分類 without its prefix,
    // or 工種 after a blank, gives -1, as does a title of the other scheme.
    struct {
        bool building;
        const char* title;
        int level;
    } cases[] = {
        {true, "工事種目", 0},     {true, "工種", 0},     {true, "施工状況", 1},   {true, "詳細", 2},
        {true, "写真区分", -1},    {false, "写真-大分類", 0}, {false, "写真区分", 1}, {false, "工種", 2},
        {false, "種別", 3},        {false, "細別", 4},    {false, "写真タイトル", 5}, {false, "詳細", -1},
        {false, "大分類", -1},     {false, "", -1},       {true, " 工種", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeTitleToLevel(c.building, QString::fromUtf8(c.title)), c.level) << c.title;
}
