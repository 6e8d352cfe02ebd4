#include "album/OrganizeInfoSelection.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

TKoujiMasterItem* Add(TKoujiMasterItem* parent, const QString& id, const QString& name, TKoujiMasterKind kind)
{
    auto item = std::make_unique<TKoujiMasterItem>(id, name, kind);
    TKoujiMasterItem* raw = item.get();
    EXPECT_TRUE(parent->AddChild(item));
    return raw;
}

// root
//   1 着手前
//   2 施工状況
//     21 道路土工
//       211 掘削工
//       212 (no name)
//     22 舗装工
//   3 完成
//     31 全景
std::unique_ptr<TKoujiMasterItem> MakeTree()
{
    auto root = std::make_unique<TKoujiMasterItem>(QStringLiteral("0"), QStringLiteral("root"), kmkUnknown);
    Add(root.get(), QStringLiteral("1"), QStringLiteral("着手前"), kmkDaibunrui);
    TKoujiMasterItem* n2 = Add(root.get(), QStringLiteral("2"), QStringLiteral("施工状況"), kmkDaibunrui);
    TKoujiMasterItem* n21 = Add(n2, QStringLiteral("21"), QStringLiteral("道路土工"), kmkKoushu);
    Add(n21, QStringLiteral("211"), QStringLiteral("掘削工"), kmkShubetu);
    Add(n21, QStringLiteral("212"), QString(), kmkShubetu);
    Add(n2, QStringLiteral("22"), QStringLiteral("舗装工"), kmkKoushu);
    TKoujiMasterItem* n3 = Add(root.get(), QStringLiteral("3"), QStringLiteral("完成"), kmkDaibunrui);
    Add(n3, QStringLiteral("31"), QStringLiteral("全景"), kmkKoushu);
    return root;
}

TKoujiMasterItem* Find(TKoujiMasterItem* node, const QString& id)
{
    if (node->Id() == id)
        return node;
    for (TKoujiMasterItem* child : node->ListupChilds())
        if (TKoujiMasterItem* found = Find(child, id))
            return found;
    return nullptr;
}

void CollectSelected(const TKoujiMasterItem* node, QStringList& ids)
{
    if (node->Selected())
        ids << node->Id();
    for (const TKoujiMasterItem* child : node->ListupChilds())
        CollectSelected(child, ids);
}

QString Selected(const TKoujiMasterItem* root)
{
    QStringList ids;
    CollectSelected(root, ids);
    return ids.join(u' ');
}

QString RowIds(const TOrganizeInfoSelection& s)
{
    QStringList ids;
    for (const TKoujiMasterItem* node : s.Rows())
        ids << node->Id();
    return ids.join(u' ');
}

char CheckChar(TOrganizeCheck c)
{
    switch (c) {
    case TOrganizeCheck::None:
        return '-';
    case TOrganizeCheck::Off:
        return 'o';
    case TOrganizeCheck::Gray:
        return 'g';
    case TOrganizeCheck::On:
        return 'x';
    }
    return '?';
}

}  // namespace

TEST(OrganizeInfoSelectionTest, RowsOfANewTreeOpenTheFirstBranch)
{
    auto tree = MakeTree();
    TOrganizeInfoSelection s;
    EXPECT_FALSE(s.HasSelected());
    ASSERT_TRUE(s.SetKoujiMasterRoot(tree.get(), true, false));
    // The first child has no children: the first one that has them opens, down to the leaves.
    EXPECT_EQ(RowIds(s), QStringLiteral("1 2 21 211 212 22 3"));
    EXPECT_FALSE(Find(tree.get(), QStringLiteral("3"))->Expanded());
    EXPECT_FALSE(s.HasSelected());
    QList<int> indents;
    for (const TKoujiMasterItem* node : s.Rows())
        indents << s.Indent(node);
    EXPECT_EQ(indents, QList<int>({16, 16, 66, 116, 116, 66, 16}));
    EXPECT_EQ(TOrganizeInfoSelection::DisplayName(Find(tree.get(), QStringLiteral("212"))), QStringLiteral("(未記入)"));
    EXPECT_FALSE(s.SetKoujiMasterRoot(tree.get(), true, false));

    // Collapsing removes the rows below; expanding brings back the open children.
    s.ToggleExpanded(1);
    EXPECT_EQ(RowIds(s), QStringLiteral("1 2 3"));
    s.ToggleExpanded(2);
    EXPECT_EQ(RowIds(s), QStringLiteral("1 2 3 31"));
    s.ToggleExpanded(1);
    EXPECT_EQ(RowIds(s), QStringLiteral("1 2 21 211 212 22 3 31"));
    s.ToggleExpanded(2);
    EXPECT_EQ(RowIds(s), QStringLiteral("1 2 21 22 3 31"));

    // The same tree shown again (another frame, a page entered again) keeps its
    // expansions: its first branch is not opened again.
    TOrganizeInfoSelection again;
    again.SetKoujiMasterRoot(tree.get(), false, true);
    EXPECT_EQ(RowIds(again), QStringLiteral("1 2 21 22 3 31"));

    // A tree at the address of a freed one is still a new tree.
    tree.reset();
    auto next = MakeTree();
    TOrganizeInfoSelection third;
    third.SetKoujiMasterRoot(next.get(), true, false);
    EXPECT_EQ(RowIds(third), QStringLiteral("1 2 21 211 212 22 3"));
}

TEST(OrganizeInfoSelectionTest, TickRules)
{
    struct Step {
        const char* Id;      // node to toggle
        const char* After;   // selected ids after the step
        const char* Checks;  // check boxes of 2 21 211 212 22 after the step
    };
    struct Case {
        bool Multi;
        bool LastOnly;
        std::vector<Step> Steps;
        QList<bool> Changed;  // OnChanged's values
    };
    const Case cases[] = {
        // Multiple selection: ticking a parent ticks its descendants; the parent is grey
        // while a child is ticked.
        {true, false,
         {{"21", "0 2 21 211 212", "ggxxo"},
          {"211", "0 2 21 212", "ggoxo"},
          {"212", "0 2 21", "gxooo"},
          {"22", "0 2 21 22", "gxoox"}},
         {true, true, true, true}},
        // Single selection of leaves: a tick takes its ancestors along and replaces
        // the earlier one; unticking clears the ancestors.
        {false, true,
         {{"211", "0 2 21 211", "--xoo"}, {"22", "0 2 22", "--oox"}, {"22", "", "--ooo"}},
         {false, true, false, true, false}},
        // Multiple selection of leaves: unticking clears the ancestors, other ticks stay.
        {true, true,
         {{"211", "0 2 21 211", "--xoo"}, {"22", "0 2 21 211 22", "--xox"}, {"22", "21 211", "--xoo"}},
         {true, true, true}},
        // Single selection of any node: descendants are not ticked; unticking keeps the
        // ancestors (the root alone stays, which counts as nothing selected).
        {false, false,
         {{"21", "0 2 21", "gxooo"}, {"211", "0 2 21 211", "ggxoo"}, {"2", "0", "ooooo"}},
         {false, true, false, true, false}},
    };
    for (const Case& c : cases) {
        auto tree = MakeTree();
        TOrganizeInfoSelection s;
        s.SetKoujiMasterRoot(tree.get(), true, false);
        s.SetMultiSelect(c.Multi);
        s.SetLastItemOnly(c.LastOnly);
        QList<bool> changed;
        s.SetOnChanged([&](bool value) { changed << value; });
        for (const Step& step : c.Steps) {
            const std::string where = std::string(c.Multi ? "multi " : "single ") + (c.LastOnly ? "last " : "any ") + step.Id;
            TKoujiMasterItem* node = Find(tree.get(), QString::fromLatin1(step.Id));
            if (s.HasCheckBox(node))
                s.ToggleCheck(node);
            else
                ADD_FAILURE() << "no check box " << where;
            EXPECT_EQ(Selected(tree.get()), QString::fromLatin1(step.After)) << where;
            std::string checks;
            for (const char* id : {"2", "21", "211", "212", "22"})
                checks += CheckChar(s.CheckState(Find(tree.get(), QString::fromLatin1(id))));
            EXPECT_EQ(checks, step.Checks) << where;
        }
        EXPECT_EQ(changed, c.Changed) << c.Multi << c.LastOnly;
    }
}

TEST(OrganizeInfoSelectionTest, SwitchingToSingleSelectionWithTwoLeavesClearsAll)
{
    auto tree = MakeTree();
    TOrganizeInfoSelection s;
    s.SetKoujiMasterRoot(tree.get(), true, false);
    s.ToggleCheck(Find(tree.get(), QStringLiteral("211")));
    QList<bool> changed;
    s.SetOnChanged([&](bool value) { changed << value; });
    s.SetMultiSelect(false);  // one leaf: kept
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(s.HasSelected());
    s.SetMultiSelect(true);
    s.ToggleCheck(Find(tree.get(), QStringLiteral("31")));
    s.SetMultiSelect(false);
    EXPECT_EQ(Selected(tree.get()), QString());
    EXPECT_FALSE(s.HasSelected());
    EXPECT_EQ(changed, QList<bool>({true, false}));
}

TEST(OrganizeInfoSelectionTest, HitBoxes)
{
    auto tree = MakeTree();
    TOrganizeInfoSelection s;
    s.SetKoujiMasterRoot(tree.get(), true, false);
    const QSize box(16, 16);
    struct Case {
        int Row;
        QPoint Pos;
        TOrganizeHit Hit;
    };
    // Row 1 is node 2 (indent 16, children), row 0 node 1 (a leaf), row 3 node 211 (indent 116).
    const Case cases[] = {
        {1, {16, 13}, TOrganizeHit::Expand},  {1, {31, 28}, TOrganizeHit::Expand},
        {1, {32, 20}, TOrganizeHit::None},    {1, {16, 12}, TOrganizeHit::None},
        {1, {42, 20}, TOrganizeHit::Check},   {1, {57, 28}, TOrganizeHit::Check},
        {1, {58, 20}, TOrganizeHit::None},    {0, {20, 20}, TOrganizeHit::None},
        {0, {45, 20}, TOrganizeHit::Check},   {3, {150, 20}, TOrganizeHit::Check},
        {3, {50, 20}, TOrganizeHit::None},    {7, {45, 20}, TOrganizeHit::None},
        {-1, {45, 20}, TOrganizeHit::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.HitTest(c.Row, c.Pos, 42, box, box), c.Hit) << c.Row << " " << c.Pos.x() << "," << c.Pos.y();
    s.SetUseCheckBtn(false);
    EXPECT_EQ(s.HitTest(1, {42, 20}, 42, box, box), TOrganizeHit::None);
    s.SetUseCheckBtn(true);
    s.SetLastItemOnly(true);
    EXPECT_EQ(s.HitTest(1, {42, 20}, 42, box, box), TOrganizeHit::None);
    EXPECT_EQ(s.HitTest(0, {45, 20}, 42, box, box), TOrganizeHit::Check);

    EXPECT_EQ(s.Click(1, {20, 20}, 42, box, box), TOrganizeHit::Expand);
    EXPECT_EQ(RowIds(s), QStringLiteral("1 2 3"));
    EXPECT_EQ(s.Click(0, {45, 20}, 42, box, box), TOrganizeHit::Check);
    EXPECT_EQ(Selected(tree.get()), QStringLiteral("0 1"));
}
