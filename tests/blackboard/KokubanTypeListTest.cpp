/*
 * Checks that the list stays sorted, free of duplicates and consistent with its lookup through
 * additions and Clear.
 */
#include "blackboard/KokubanTypeList.h"

#include <gtest/gtest.h>

TEST(KokubanTypeListTest, SortedWithoutDuplicates)
{
    TKokubanTypeList list;
    list.Add(9);
    list.Add(2);
    list.Add(5);
    list.Add(5);
    EXPECT_EQ(list.AllTypes(), (TKokubanTypes{2, 5, 9}));

    // 7 comes twice and 2 is already held, so five additions grow the list by three.
    list.AddTypes({7, 2, -1, 7, 100});
    EXPECT_EQ(list.AllTypes(), (TKokubanTypes{-1, 2, 5, 7, 9, 100}));
    for (int type : {-1, 2, 5, 7, 9, 100})
        EXPECT_TRUE(list.HasKokubanType(type)) << type;
    for (int type : {0, 1, 6, 8, 101})
        EXPECT_FALSE(list.HasKokubanType(type)) << type;

    list.Clear();
    EXPECT_TRUE(list.AllTypes().empty());
    EXPECT_FALSE(list.HasKokubanType(2));
}
