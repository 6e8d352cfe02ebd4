#include "blackboard/GridTmplItems.h"

#include "TmplStore.h"

#include <gtest/gtest.h>

namespace {

TKokubanColors Colors(std::initializer_list<TKokubanColor> colors)
{
    TKokubanColors set;
    for (TKokubanColor c : colors)
        set.Include(c);
    return set;
}

std::vector<int> Types(const TGridTmplList& list)
{
    std::vector<int> types;
    for (const TGridTmplItem* item : list.ViewItems())
        types.push_back(item->KokubanType());
    return types;
}

// Types 7, 3 and 12 (12 a priority type, white only), 5 and 1 green only.
TGridTmplList SampleList(TKokubanColor color)
{
    std::vector<std::unique_ptr<TGridTmplItem>> items;
    items.push_back(std::make_unique<TGridTmplItem>(tatNormal, 7, false, Colors({kcGreen, kcWhite})));
    items.push_back(std::make_unique<TGridTmplItem>(tatNormal, 12, true, Colors({kcWhite})));
    items.push_back(std::make_unique<TGridTmplItem>(tatNormal, 3, false, Colors({kcGreen, kcWhite})));
    items.push_back(std::make_unique<TGridTmplItem>(tatNormal, 5, true, Colors({kcGreen})));
    items.push_back(std::make_unique<TGridTmplItem>(tatNormal, 1, false, Colors({kcGreen})));
    TGridTmplList list;
    list.InitItems(tatNormal, std::move(items), color);
    return list;
}

TEST(GridTmplItems, PriorityTypesFirstThenByTypeId)
{
    const TGridTmplList list = SampleList(kcGreen);
    EXPECT_EQ(Types(list), (std::vector<int>{5, 1, 3, 7}));
    EXPECT_EQ(list.KokubanType(), 5);  // the first shown item
    EXPECT_EQ(Types(SampleList(kcWhite)), (std::vector<int>{12, 3, 7}));
}

TEST(GridTmplItems, ColourFilterKeepsOrMovesTheSelection)
{
    TGridTmplList list = SampleList(kcGreen);
    list.SetKokubanType(7);
    const int serial = list.SelectionSerial();
    list.SetKokubanColor(kcWhite);  // 7 still shown: stays
    EXPECT_EQ(list.KokubanType(), 7);
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(list.SelectionSerial(), serial);

    list.SetKokubanType(12);
    list.SetKokubanColor(kcGreen);  // 12 gone: the first shown one
    EXPECT_EQ(list.KokubanType(), 5);
    list.SetKokubanColor(kcJetBlack);  // nothing shown: none
    EXPECT_EQ(list.KokubanType(), -1);
    EXPECT_TRUE(list.ViewItems().empty());
    EXPECT_GT(list.SelectionSerial(), serial);

    list.SetKokubanColor(kcWhite);
    EXPECT_EQ(list.KokubanType(), 12);
    // A stored type that is not shown, or none at all, keeps the first shown item.
    for (int absent : {5, 99, -1}) {
        list.SetKokubanType(absent);
        EXPECT_EQ(list.KokubanType(), 12) << absent;
    }
    TGridTmplList fresh = SampleList(kcGreen);
    fresh.SetKokubanType(-1);
    EXPECT_EQ(fresh.KokubanType(), 5);
    list.SelectIndex(1);
    EXPECT_EQ(list.KokubanType(), 3);
    list.SelectIndex(3);  // an empty cell
    EXPECT_EQ(list.KokubanType(), -1);
}

TEST(GridTmplItems, IsSupportColorOutsideTheColours)
{
    const TGridTmplItem item(tatNormal, 1, false, Colors({kcGreen, kcYellow}));
    EXPECT_TRUE(item.IsSupportColor(kcGreen));
    EXPECT_TRUE(item.IsSupportColor(kcYellow));
    EXPECT_FALSE(item.IsSupportColor(kcWhite));
    for (int outside : {-1, 4, 7, 8, 31})
        EXPECT_FALSE(item.IsSupportColor(outside)) << outside;
}

// From the installed store: colours come from each template file; a duplicate id
// yields one item; a type without a template supports no colour and is not shown.
TEST(GridTmplItems, InitKokubansReadsTheInstalledTemplates)
{
    TTestTmplStore store;
    store.Install(tatNormal, 1);
    store.Install(tatNormal, 101);
    store.Install(tatNormal, 12);
    TGridTmplList list;
    list.InitKokubans(tatNormal, {101, 12, 1, 101, 55}, kcWhite, {12});
    EXPECT_EQ(Types(list), (std::vector<int>{1, 101}));
    EXPECT_EQ(list.KokubanType(), 1);
    list.SetKokubanColor(kcGreen);
    EXPECT_EQ(Types(list), (std::vector<int>{12, 1, 101}));
    EXPECT_EQ(list.KokubanType(), 1);
    EXPECT_TRUE(list.ViewItems().front()->PriorityKokuban());
}

}  // namespace
