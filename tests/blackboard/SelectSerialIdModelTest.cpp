#include "blackboard/SelectSerialIdModel.h"

#include "blackboard/InstallationStores.h"
#include "SerialIdListHelpers.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using Model = TSelectSerialIdModel;
using S = TInstallationStores;

// Finds an item anywhere in the tree by name.
TCustomListItem* Find(TGroupItem& group, const QString& name)
{
    for (TCustomListItem* item : group.GetItems()) {
        if (item->Name() == name)
            return item;
        if (TGroupItem* g = item->AsGroup())
            if (TCustomListItem* found = Find(*g, name))
                return found;
    }
    return nullptr;
}

// Three installations in the root and a group G holding g1 and g2, nothing stored.
struct SmallList {
    TTestDataRoot root;
    Model model;
    TPairingInfoArray infos = Infos({"a", "b", "c", "g1", "g2"});
    explicit SmallList(int width = 448)
    {
        S::WriteSerialIdGroupName(tatNormal, "g1", "G");
        S::WriteSerialIdGroupName(tatNormal, "g2", "G");
        model.SetTargetAppType(tatNormal);
        model.SetClientWidth(width);
        model.SetPairingInfos(infos, {});
    }
    TCustomListItem* operator[](const char* name) { return Find(model.Root(), QString::fromUtf8(name)); }
    TGroupItem* G() { return model.Root().FindGroup("G", false); }
};

TEST(SelectSerialIdModel, ListingReadsTheStoresAndShowsEveryStoredGroup)
{
    TTestDataRoot root;
    S::WriteGroupIndex(tatNormal, "工区A", 1);
    S::WriteGroupIndex(tatNormal, "空のグループ", 0);
    S::WriteSerialIdGroupName(tatNormal, "SN-2", "工区A");
    S::WriteSerialIdIndex(tatNormal, "SN-2", 1);
    S::WriteSerialIdGroupName(tatNormal, "SN-3", "工区A");
    S::WriteSerialIdIndex(tatNormal, "SN-3", 0);
    S::WriteSerialIdComment(tatNormal, "SN-3", "２階");
    S::WriteSerialIdGroupName(tatNormal, "SN-4", "未登録");  // a group with no stored order
    S::WriteSerialIdComment(tatDekigata, "SN-1", "other app");

    Model model;
    model.SetTargetAppType(tatNormal);
    const TPairingInfoArray infos = Infos({"SN-1", "SN-2", "SN-3", "SN-4"});
    model.SetPairingInfos(infos, {infos[2]});

    // Stored groups by their stored order, then the ungrouped installation and the
    // unknown group by their arrival.
    EXPECT_EQ(Names(model.Root().GetItems()), QStringList({"空のグループ", "工区A", "SN-1", "未登録"}));
    TGroupItem* a = model.Root().FindGroup("工区A", false);
    EXPECT_EQ(Names(a->GetItems()), QStringList({"SN-3", "SN-2"}));
    EXPECT_EQ(a->Item(0)->Comment(), "２階");
    EXPECT_EQ(a->Item(0)->GroupName(), "工区A");
    EXPECT_EQ(Find(model.Root(), "SN-1")->Comment(), "");
    // Groups arrive closed; the closed group holding the chosen one is marked too.
    EXPECT_FALSE(a->Expanded());
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(a->Item(0)->Selected());
    EXPECT_FALSE(a->Item(1)->Selected());
    EXPECT_EQ(model.RowTypes(), QList<Model::TRowType>({Model::rtGroup, Model::rtGroup, Model::rtSerial, Model::rtGroup}));
    EXPECT_FALSE(model.Root().FindGroup("空のグループ", false)->HasItem());
    EXPECT_EQ(Ids(model.SelectedInfos()), QStringList({"SN-3"}));
}

TEST(SelectSerialIdModel, InsertItemKeepsTheMovedItemsInOrderNextToTheTarget)
{
    struct Case {
        QStringList moved;
        const char* target;  // "" for none
        bool before;
        QStringList expected;
    };
    const Case cases[] = {
        {{"B", "D"}, "D", true, {"A", "C", "B", "D", "E"}},   // target among the moved
        {{"B", "D"}, "D", false, {"A", "C", "B", "D", "E"}},
        {{"D", "B"}, "B", true, {"A", "D", "B", "C", "E"}},
        {{"E", "A"}, "C", true, {"B", "E", "A", "C", "D"}},
        {{"E", "A"}, "C", false, {"B", "C", "E", "A", "D"}},
        {{"A", "B"}, "E", false, {"C", "D", "E", "A", "B"}},
        {{"E", "D"}, "", false, {"A", "B", "C", "E", "D"}},
    };
    for (const Case& c : cases) {
        TRootGroupItem root(tatNone);
        for (const char* name : {"A", "B", "C", "D", "E"})
            root.AddItem(std::make_unique<TCustomListItem>(tatNone, QString::fromUtf8(name)));
        TListItemArray moved;
        for (const QString& name : c.moved)
            moved.append(Find(root, name));
        root.InsertItem(moved, *c.target ? Find(root, QString::fromUtf8(c.target)) : nullptr, c.before);
        EXPECT_EQ(Names(root.GetItems()), c.expected) << c.moved.join(',').toStdString() << " " << c.target << c.before;
        for (int i = 0; i < root.ItemCount(); ++i)
            EXPECT_EQ(root.Item(i)->SortIndex(), i);
    }

    // From another group: taken out of it (which closes when emptied); a target that
    // is no child puts them at the front with before, at the end without.
    TRootGroupItem root(tatNone);
    TGroupItem* g = static_cast<TGroupItem*>(root.AddItem(std::make_unique<TGroupItem>(tatNone, "G")));
    TCustomListItem* x = g->AddItem(std::make_unique<TCustomListItem>(tatNone, "x"));
    TCustomListItem* y = g->AddItem(std::make_unique<TCustomListItem>(tatNone, "y"));
    g->SetExpanded(true);
    root.AddItem(std::make_unique<TCustomListItem>(tatNone, "r"));
    root.InsertItem({y}, g, true);
    EXPECT_EQ(Names(root.GetItems()), QStringList({"y", "G", "r"}));
    EXPECT_EQ(y->Parent(), &root);
    EXPECT_EQ(y->GroupName(), "");
    EXPECT_TRUE(g->Expanded());
    TGroupItem other(tatNone, "H");
    other.AddItem(std::make_unique<TCustomListItem>(tatNone, "h"));
    other.InsertItem({x}, g, true);
    EXPECT_EQ(Names(other.GetItems()), QStringList({"x", "h"}));
    EXPECT_EQ(x->GroupName(), "H");
    EXPECT_FALSE(g->HasItem());
    EXPECT_FALSE(g->Expanded());
}

TEST(SelectSerialIdModel, ClickSelectionRules)
{
    SmallList list;
    Model& m = list.model;
    m.SetSingleSelect(true);

    // Single select outside management mode: a second choice replaces the first.
    m.Click(list["a"], false);
    m.Click(list["b"], false);
    EXPECT_EQ(Ids(m.SelectedInfos()), QStringList({"b"}));
    m.Click(list["b"], false);
    EXPECT_TRUE(m.SelectedInfos().isEmpty());
    // A group outside management mode with single select does not select.
    m.Click(list.G(), false);
    EXPECT_FALSE(list.G()->Selected());

    // Management mode: several, and a group selects its children.
    m.SetManageMode(true);
    EXPECT_TRUE(list["a"]->ManageMode());
    m.Click(list["a"], false);
    m.Click(list["c"], false);
    m.Click(list.G(), false);
    EXPECT_TRUE(list.G()->Selected());
    EXPECT_EQ(Ids(m.SelectedInfos()), QStringList({"a", "c", "g1", "g2"}));
    // Leaving management mode with several selected and single select clears them.
    m.SetManageMode(false);
    EXPECT_TRUE(m.SelectedInfos().isEmpty());
    EXPECT_FALSE(list.G()->Selected());

    // The open/close button: opening shows the children; closing marks the group
    // exactly when one of them is selected.
    m.SetSingleSelect(false);
    m.Click(list.G(), true);
    EXPECT_TRUE(list.G()->Expanded());
    EXPECT_EQ(Names(m.SourceItems()), QStringList({"a", "b", "c", "G", "g1", "g2"}));
    m.Click(list["g2"], false);
    m.Click(list.G(), true);
    EXPECT_FALSE(list.G()->Expanded());
    EXPECT_TRUE(list.G()->Selected());
    EXPECT_TRUE(list["g2"]->Selected());
    EXPECT_FALSE(list["g1"]->Selected());
    m.Click(list.G(), true);
    m.Click(list["g2"], false);
    m.Click(list.G(), true);
    EXPECT_FALSE(list.G()->Selected());
    // Without single select a group click outside management mode selects all of it.
    m.Click(list.G(), false);
    EXPECT_EQ(Ids(m.SelectedInfos()), QStringList({"g1", "g2"}));

    // An empty group is selectable in management mode only.
    TGroupItem empty(tatNormal, "E");
    empty.SetSelected(true);
    EXPECT_FALSE(empty.Selected());
    empty.SetManageMode(true);
    empty.SetSelected(true);
    EXPECT_TRUE(empty.Selected());
    empty.SetManageMode(false);
    EXPECT_FALSE(empty.Selected());
}

TEST(SelectSerialIdModel, SelectedItemsActionsAndInfosOrder)
{
    SmallList list;
    Model& m = list.model;
    m.SetManageMode(true);
    EXPECT_EQ(Model::Actions(m.SelectedItems()), 0);
    m.Click(list["b"], false);
    EXPECT_EQ(Model::Actions(m.SelectedItems()), siaComment | siaDelete);
    m.Click(list["a"], false);
    EXPECT_EQ(Model::Actions(m.SelectedItems()), siaGroup | siaDelete);
    // A closed selected group is one item; an open one gives its selected children.
    m.Click(list.G(), false);
    EXPECT_EQ(Names(m.SelectedItems()), QStringList({"a", "b", "G"}));
    EXPECT_EQ(Model::Actions(m.SelectedItems()), siaDelete);
    m.Click(list.G(), true);
    EXPECT_EQ(Names(m.SelectedItems()), QStringList({"a", "b", "g1", "g2"}));
    m.Click(list["a"], false);
    m.Click(list["b"], false);
    m.Click(list["g1"], false);
    EXPECT_EQ(Names(m.SelectedItems()), QStringList({"g2"}));
    EXPECT_EQ(Model::Actions(m.SelectedItems()), siaComment | siaDelete);
    EXPECT_EQ(m.EditableItem(), list["g2"]);

    // The chosen installations: outside groups first, then by group, in list order.
    m.Root().InsertItem({list["c"]}, list.G(), false);
    m.Rebuild();
    m.Click(list["c"], false);
    m.Click(list["a"], false);
    EXPECT_EQ(Names(m.SourceItems()), QStringList({"a", "b", "G", "g1", "g2", "c"}));
    EXPECT_EQ(Ids(m.SelectedInfos()), QStringList({"a", "c", "g2"}));
}

TEST(SelectSerialIdModel, CellsAndRowKinds)
{
    struct Case {
        int width;
        int columns;
        int cellWidth;
        QStringList cells;
        QList<Model::TRowType> rows;
    };
    // Root installations a..c, then the open group G with g1, g2, then r after it.
    const Case cases[] = {
        {460, 1, 460, {"a", "b", "c", "G", "g1", "g2", "r"},
         {Model::rtSerial, Model::rtSerial, Model::rtSerial, Model::rtGroupTop, Model::rtGroupMid, Model::rtGroupBot,
          Model::rtSerial}},
        {1400, 3, 466, {"a", "b", "c", "G", "G", "G", "g1", "g2", "-", "r"},
         {Model::rtSerial, Model::rtGroupTop, Model::rtGroupBot, Model::rtSerial}},
        {300, 1, 300, {"a", "b", "c", "G", "g1", "g2", "r"},
         {Model::rtSerial, Model::rtSerial, Model::rtSerial, Model::rtGroupTop, Model::rtGroupMid, Model::rtGroupBot,
          Model::rtSerial}},
    };
    for (const Case& c : cases) {
        SmallList list(c.width);
        Model& m = list.model;
        S::WriteSerialIdIndex(tatNormal, "r", 99);
        TPairingInfoArray infos = list.infos + Infos({"r"});
        m.SetPairingInfos(infos, {});
        m.Click(list.G(), true);
        EXPECT_EQ(m.ColumnCount(), c.columns);
        EXPECT_EQ(m.CellWidth(), c.cellWidth);
        EXPECT_EQ(Names(m.ViewItems()), c.cells) << c.width;
        EXPECT_EQ(m.RowTypes(), c.rows) << c.width;
    }

    // Heights by row kind, and the hit test over them.
    Model::TRowHeights heights{66, 65, 120, 128, 124};
    Model m(heights);
    TTestDataRoot root;
    S::WriteSerialIdGroupName(tatNormal, "g1", "G");
    m.SetTargetAppType(tatNormal);
    m.SetClientWidth(1400);
    m.SetPairingInfos(Infos({"a", "g1"}), {});
    EXPECT_EQ(m.ContentHeight(), 124 + 66);
    EXPECT_EQ(m.RowAt(123), 0);
    EXPECT_EQ(m.RowAt(124), 1);
    EXPECT_EQ(m.RowAt(190), -1);
    EXPECT_EQ(m.ItemAt({1000, 150})->Name(), "G");
    EXPECT_EQ(m.ItemAt({1000, 50}), nullptr);  // a padded cell
    // Tiles: 3 + 1 in from the left in the first column, 5 from the right in the
    // last, 2 from top and bottom in rows outside groups; the grip near the right.
    EXPECT_EQ(m.TileRect(0, 0), QRect(4, 2, 462, 120));
    EXPECT_EQ(m.TileRect(0, 2), QRect(933, 2, 460, 120));
    EXPECT_EQ(Model::GripRect(m.TileRect(0, 0)), QRect(406, 42, 48, 48));
    EXPECT_FALSE(m.OnDragGrip({420, 60}));
    m.SetManageMode(true);
    EXPECT_TRUE(m.OnDragGrip({420, 60}));
    EXPECT_FALSE(m.OnDragGrip({300, 60}));
    EXPECT_FALSE(m.OnDragGrip({420 + 466, 60}));  // no installation there
}

TEST(SelectSerialIdModel, DropRuleTable)
{
    struct Case {
        Model::TRowType row;
        double fx, fy;
        bool several, groups;
        Model::TDropRule rule;
    };
    const Case cases[] = {
        {Model::rtGroup, 0.5, 0.1, false, true, {true, Model::mpRowTop, Model::dpRootBeforeGroup}},
        {Model::rtGroup, 0.5, 0.9, false, true, {true, Model::mpRowBottom, Model::dpRootAfterGroup}},
        {Model::rtGroup, 0.5, 0.5, false, false, {true, Model::mpBox, Model::dpIntoGroup}},
        {Model::rtGroup, 0.5, 0.5, false, true, {false, Model::mpBox, Model::dpIntoGroup}},
        {Model::rtGroupTop, 0.5, 0.1, true, true, {true, Model::mpRowTop, Model::dpRootBeforeGroup}},
        {Model::rtGroupTop, 0.5, 0.9, true, false, {true, Model::mpBox, Model::dpIntoGroup}},
        {Model::rtGroupTop, 0.5, 0.9, true, true, {false, Model::mpBox, Model::dpIntoGroup}},
        {Model::rtGroupMid, 0.9, 0.2, false, false, {true, Model::mpCellStart, Model::dpBeforeItem}},
        {Model::rtGroupMid, 0.2, 0.9, false, false, {true, Model::mpCellEnd, Model::dpAfterItem}},
        {Model::rtGroupBot, 0.2, 0.9, true, false, {true, Model::mpCellStart, Model::dpBeforeItem}},
        {Model::rtGroupBot, 0.7, 0.1, true, true, {false, Model::mpCellEnd, Model::dpAfterItem}},
        {Model::rtSerial, 0.7, 0.1, true, true, {true, Model::mpCellEnd, Model::dpAfterItem}},
        {Model::rtSerial, 0.7, 0.1, false, true, {true, Model::mpCellStart, Model::dpBeforeItem}},
        {Model::rtOutSide, 0, 0, false, true, {true, Model::mpNone, Model::dpRootEnd}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Model::DropRule(c.row, c.fx, c.fy, c.several, c.groups), c.rule)
            << c.row << " " << c.fx << " " << c.fy << " " << c.several << c.groups;
}

TEST(SelectSerialIdModel, DropTargetsMarksAndMoves)
{
    SmallList list(1400);  // three columns of 466
    Model& m = list.model;
    m.SetManageMode(true);
    m.Click(list.G(), true);
    // Rows: 0 a b c | 1 G G G | 2 g1 g2 - ; each 124 high.
    const TListItemArray a{list["a"]};

    // Over the padded cell right of g2: the reference is g2, after it; the vertical
    // line at the right edge of g2's cell.
    Model::TDropTarget t = m.DropTargetAt({1200, 300}, a);
    EXPECT_TRUE(t.Accepted);
    EXPECT_EQ(t.Group, list.G());
    EXPECT_EQ(t.Target, list["g2"]);
    EXPECT_FALSE(t.Before);
    EXPECT_EQ(t.Mark, Model::ilkLine);
    EXPECT_EQ(t.Line, QLine(932, 251, 932, 368));
    // Left half of the first cell: before it, the line moved 3 pixels right.
    t = m.DropTargetAt({100, 60}, a);
    EXPECT_EQ(t.Target, list["a"]);
    EXPECT_TRUE(t.Before);
    EXPECT_EQ(t.Line, QLine(3, 3, 3, 120));
    // Right half of the last cell: the line moved 5 pixels left of the edge.
    t = m.DropTargetAt({1390, 60}, a);
    EXPECT_EQ(t.Target, list["c"]);
    EXPECT_EQ(t.Line, QLine(1393, 3, 1393, 120));
    // The group row: before it in the root along its top, or into it inside a box,
    // which a dragged group may not enter.
    t = m.DropTargetAt({700, 130}, a);
    EXPECT_EQ(t.Group, &m.Root());
    EXPECT_EQ(t.Target, list.G());
    EXPECT_TRUE(t.Before);
    EXPECT_EQ(t.Line, QLine(3, 125, 1397, 125));
    t = m.DropTargetAt({700, 200}, a);
    EXPECT_EQ(t.Mark, Model::ilkBox);
    EXPECT_EQ(t.Box, QRect(QPoint(2, 127), QPoint(1396, 244)));
    EXPECT_EQ(t.Group, list.G());
    EXPECT_EQ(t.Target, nullptr);
    EXPECT_FALSE(m.DropTargetAt({700, 200}, {list.G()}).Accepted);
    EXPECT_FALSE(m.DropTargetAt({100, 300}, {list.G(), list["a"]}).Accepted);
    // Below the last row: the end of the root, no mark.
    t = m.DropTargetAt({100, 500}, a);
    EXPECT_TRUE(t.Accepted);
    EXPECT_EQ(t.Mark, Model::ilkNone);
    EXPECT_EQ(t.Group, &m.Root());

    // Dropping a group and an installation together moves only the installation.
    m.Drop(m.DropTargetAt({100, 60}, {list.G(), list["c"]}), {list.G(), list["c"]});
    EXPECT_EQ(Names(m.SourceItems()), QStringList({"c", "a", "b", "G", "g1", "g2"}));
    // Into the group after g2, taking its group name.
    m.Drop(m.DropTargetAt({1200, 300}, {list["a"], list["b"]}), {list["a"], list["b"]});
    EXPECT_EQ(Names(m.SourceItems()), QStringList({"c", "G", "g1", "g2", "a", "b"}));
    EXPECT_EQ(list["b"]->GroupName(), "G");
    // A refused target moves nothing.
    m.Drop(m.DropTargetAt({700, 200}, {list.G(), list["c"]}), {list.G(), list["c"]});
    EXPECT_EQ(list["c"]->Parent(), &m.Root());
}

TEST(SelectSerialIdModel, OneColumnMarksAreHorizontal)
{
    SmallList list(448);
    Model& m = list.model;
    m.Click(list.G(), true);
    // Rows: a b c G g1 g2, 124 each.
    Model::TDropTarget t = m.DropTargetAt({100, 4 * 124 + 10}, {list["a"]});
    EXPECT_EQ(t.Target, list["g1"]);
    EXPECT_TRUE(t.Before);
    EXPECT_EQ(t.Line, QLine(3, 4 * 124 + 1, 445, 4 * 124 + 1));  // rtGroupMid: 1 pixel lower
    t = m.DropTargetAt({100, 5 * 124 + 100}, {list["a"]});
    EXPECT_EQ(t.Target, list["g2"]);
    EXPECT_FALSE(t.Before);
    EXPECT_EQ(t.Line, QLine(3, 6 * 124 - 1, 445, 6 * 124 - 1));
}

TEST(SelectSerialIdModel, DeleteAsksByWhatIsSelectedAndClearsTheStores)
{
    SmallList list;
    Model& m = list.model;
    S::WriteGroupIndex(tatNormal, "G", 0);
    S::WriteGroupIndex(tatNormal, "E", 1);
    S::WriteSerialIdComment(tatNormal, "g1", "memo");
    m.SetPairingInfos(list.infos, {});
    m.SetManageMode(true);
    TGroupItem* e = m.Root().FindGroup("E", false);

    struct Case {
        QStringList select;
        const char* question;
    };
    const Case cases[] = {
        {{}, ""},
        {{"a", "b"}, "このシリアルIDを一覧から削除します。\r\nよろしいですか？"},
        {{"a", "G"}, "選択されているすべての項目を一覧から\r\n削除します。よろしいですか？"},
        {{"G", "E"}, "このグループ内のシリアルIDを一覧から\r\nすべて削除します。よろしいですか？"},
        {{"E"}, "このグループを一覧から削除します。\r\nよろしいですか？"},
    };
    for (const Case& c : cases) {
        m.Root().SetSelected(false);
        for (const QString& name : c.select)
            m.Click(Find(m.Root(), name), false);
        EXPECT_EQ(Model::DeleteQuestion(m.DeletionItems()), QString::fromUtf8(c.question)) << c.select.join(',').toStdString();
    }

    // An open selected group is deleted whole (not only its children), and an
    // installation goes to the handler when one is given.
    m.Root().SetSelected(false);
    m.Click(list.G(), true);
    m.Click(list.G(), false);
    m.Click(list["a"], false);
    EXPECT_EQ(Names(m.DeletionItems()), QStringList({"G", "a"}));
    QStringList handed;
    m.DeleteItems(m.DeletionItems(), [&](const TPairingInfoPtr& info) { handed.append(info->SerialId()); });
    EXPECT_EQ(handed, QStringList({"g1", "g2", "a"}));
    EXPECT_EQ(Names(m.SourceItems()), QStringList({"E", "b", "c"}));
    EXPECT_EQ(S::ReadGroupIndex(tatNormal, "G"), -1);
    EXPECT_EQ(S::ReadSerialIdComment(tatNormal, "g1"), "memo");  // left to the handler

    // Without a handler the installation's stored values go.
    S::WriteSerialIdComment(tatNormal, "b", "memo b");
    m.Root().SetSelected(false);
    m.Click(list["b"], false);
    m.Click(e, false);
    m.DeleteItems(m.DeletionItems(), {});
    EXPECT_EQ(S::ReadSerialIdComment(tatNormal, "b"), "");
    EXPECT_EQ(S::ReadGroupIndex(tatNormal, "E"), -1);
    EXPECT_EQ(Names(m.SourceItems()), QStringList({"c"}));
}

TEST(SelectSerialIdModel, SavingWritesOrdersGroupsAndMemos)
{
    TTestDataRoot root;
    // A closed group whose children arrive against their stored order.
    S::WriteGroupIndex(tatDekigata, "G", 0);
    S::WriteSerialIdGroupName(tatDekigata, "x", "G");
    S::WriteSerialIdIndex(tatDekigata, "x", 1);
    S::WriteSerialIdGroupName(tatDekigata, "y", "G");
    S::WriteSerialIdIndex(tatDekigata, "y", 0);
    S::WriteGroupIndex(tatDekigata, "Old", 2);
    const TPairingInfoArray infos = Infos({"x", "y", "a", "b"});
    {
        Model m;
        m.SetTargetAppType(tatDekigata);
        m.SetPairingInfos(infos, {});
        m.SetManageMode(true);
        Find(m.Root(), "a")->SetComment("１階 詰所");
        m.Root().InsertItem({Find(m.Root(), "b")}, Find(m.Root(), "a"), true);
        m.Click(Find(m.Root(), "a"), false);
        m.CreateNewGroup("New");
        // Renamed: the old name's order goes, it must not come back as an empty group.
        m.RenameGroup(m.Root().FindGroup("Old", false), "Renamed");
        m.RenameGroup(m.Root().FindGroup("Renamed", false), "");
        m.SaveData();
    }
    EXPECT_EQ(S::ReadSerialIdGroupName(tatDekigata, "a"), "New");
    EXPECT_EQ(S::ReadSerialIdComment(tatDekigata, "a"), "１階 詰所");
    EXPECT_EQ(S::ReadSerialIdGroupName(tatDekigata, "b"), "");
    EXPECT_EQ(S::ReadSerialIdIndex(tatDekigata, "y"), 0);
    EXPECT_EQ(S::ReadSerialIdIndex(tatDekigata, "x"), 1);
    EXPECT_EQ(S::ReadGroupIndex(tatDekigata, "Old"), -1);
    EXPECT_EQ(S::ReadGroupIndex(tatDekigata, "New"), 3);
    EXPECT_EQ(S::ReadGroupIndex(tatNormal, "New"), -1);

    Model again;
    again.SetTargetAppType(tatDekigata);
    again.SetPairingInfos(infos, {});
    EXPECT_EQ(Names(again.Root().GetItems()), QStringList({"G", "Renamed", "b", "New"}));
    EXPECT_EQ(Names(again.Root().FindGroup("G", false)->GetItems()), QStringList({"y", "x"}));
}

}  // namespace
