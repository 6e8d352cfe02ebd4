/*
 * Checks the list of constructions, keyed by id, name and reference number, and the photos each
 * construction holds. A construction is first found or created, then given photos, and the photos'
 * applications and dates drive the listing, the last date and the sort order. Photos are made by a
 * helper and handed over as raw pointers, so those a construction accepts must not be deleted by
 * the tests.
 */
#include "album/KoujiItems.h"

#include "album/PellaroBookShelf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The default application id makes the photo count as tatNormal. Pass an empty id to let the
// application name decide.
TKoujiInfoItem* Photo(TDateTime date, const QString& appId = u"app"_qs, const QString& appName = QString())
{
    auto* item = new TKoujiInfoItem;
    item->SetDate(date);
    item->SetDeviceAppId(appId);
    item->SetDeviceAppName(appName);
    return item;
}

// Searching for a number keeps the tests free of a fixed list of standards. The result is -1 when
// none of 0 to 999 fits, so callers must check it first.
int FirstNumber(bool cals)
{
    for (int n = 0; n < 1000; ++n) {
        if (TPellaroBookShelf::IsCals(n) == cals)
            return n;
    }
    return -1;
}

}  // namespace

TEST(KoujiItemsTest, FindKoujiItemNormalisesAndKeepsKeyOrder)
{
    TKoujiItems items;
    // The third argument allows creation. With false the call only searches, and an empty list
    // gives nullptr.
    EXPECT_EQ(items.FindKoujiItem("", u"工事A"_qs, false, 9), nullptr);
    TKoujiItem* a9 = items.FindKoujiItem("", u"工事A"_qs, true, 9);
    ASSERT_NE(a9, nullptr);
    // CR and LF are dropped from the name before the search, so both spellings find the existing
    // construction even though this call may create one.
    EXPECT_EQ(items.FindKoujiItem("", u"工事A\r\n"_qs, true, 9), a9);
    EXPECT_EQ(items.FindKoujiItem("", u"工\r事A"_qs, false, 9), a9);
    TKoujiItem* a11 = items.FindKoujiItem("", u"工事A"_qs, true, 11);
    EXPECT_NE(a11, a9);
    EXPECT_EQ(a11->KoujiName(), u"工事A"_qs);

    // Inserted out of order, listed by (id, name by code unit, number).
    const QString names[] = {u"b"_qs, u"B"_qs, u"a"_qs, u"工事A"_qs, u"Z"_qs, u"ab"_qs};
    for (const QString& n : names)
        items.FindKoujiItem("", n, true, 1);
    items.FindKoujiItem("id", u"a"_qs, true, 1);
    items.FindKoujiItem("", u"a"_qs, true, -5);
    // Two constructions of 工事A, six names under number 1, one with the id "id" and one numbered -5
    // make ten. The new 工事A with number 1 is separate from those with 9 and 11.
    EXPECT_EQ(items.Count(), 10);
    EXPECT_EQ(items.FindKoujiItem("", u"a"_qs, true, -5)->ReferenceNumber(), -5);
    EXPECT_EQ(items.Count(), 10);

    TKoujiItemArray listed;
    std::vector<TKoujiItem*> all;
    for (const QString& n : {u"B"_qs, u"Z"_qs, u"a"_qs, u"ab"_qs, u"b"_qs, u"工事A"_qs}) {
        TKoujiItem* k = items.FindKoujiItem("", n, false, 1);
        ASSERT_NE(k, nullptr);
        k->AddItem(Photo(1));
        all.push_back(k);
    }
    a9->AddItem(Photo(1));
    items.FindKoujiItem("", u"a"_qs, false, -5)->AddItem(Photo(1));
    items.FindKoujiItem("id", u"a"_qs, false, 1)->AddItem(Photo(1));
    // Nine of the ten are listed, because the construction numbered 11 was given no photo. The id
    // is compared first, so "id" comes last, and numbers compare as signed, so -5 precedes 1.
    ASSERT_EQ(items.ListupKoujiItems(tatNormal, listed), 9);
    const std::vector<std::pair<QString, int>> expected = {
        {u"B"_qs, 1}, {u"Z"_qs, 1}, {u"a"_qs, -5}, {u"a"_qs, 1}, {u"ab"_qs, 1},
        {u"b"_qs, 1}, {u"工事A"_qs, 1}, {u"工事A"_qs, 9}, {u"a"_qs, 1},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listed[qsizetype(i)]->KoujiName(), expected[i].first) << i;
        EXPECT_EQ(listed[qsizetype(i)]->ReferenceNumber(), expected[i].second) << i;
    }
    EXPECT_EQ(listed.back()->KoujiId(), u"id"_qs);
    EXPECT_EQ(items.GetTargetAppKoujiCount(tatDekigata), 0);

    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

TEST(KoujiItemsTest, AddItemOwnsOnceAndTracksDatesAndApps)
{
    TKoujiItem kouji("", 1, u"工事"_qs);
    EXPECT_EQ(kouji.LastDate(), 0);
    TKoujiInfoItem* first = Photo(45000.5);
    EXPECT_TRUE(kouji.AddItem(first));
    first->SetDate(46000);  // a later change must not reach LastDate through a second add
    EXPECT_FALSE(kouji.AddItem(first));
    EXPECT_EQ(kouji.LastDate(), 45000.5);
    // An earlier date must not pull LastDate back: it stays at 45000.5 and moves only when 45001
    // arrives.
    EXPECT_TRUE(kouji.AddItem(Photo(44000, "", "")));
    EXPECT_EQ(kouji.LastDate(), 45000.5);
    EXPECT_TRUE(kouji.AddItem(Photo(45001, "", "Dekigata")));
    EXPECT_EQ(kouji.LastDate(), 45001);

    // The null entry shows that GetAllItems replaces the old content. If it were kept, the count
    // check could still pass, but first() would be null and the loop below would dereference it.
    QList<TKoujiInfoItem*> photos{nullptr};
    EXPECT_EQ(kouji.GetAllItems(photos), 3);
    EXPECT_EQ(photos.first(), first);
    EXPECT_TRUE(kouji.HasSourceAppType(tatNormal));
    EXPECT_TRUE(kouji.HasSourceAppType(tatNone));
    EXPECT_TRUE(kouji.HasSourceAppType(tatDekigata));

    for (TKoujiInfoItem* p : photos)
        p->SetSelected(true);
    kouji.ClearSelected();
    EXPECT_TRUE(std::none_of(photos.begin(), photos.end(), [](TKoujiInfoItem* p) { return p->Selected(); }));
}

TEST(KoujiItemsTest, FindNormalKoujiSkipsCalsStandards)
{
    const int cals = FirstNumber(true);
    const int normal = FirstNumber(false);
    ASSERT_GE(cals, 0);
    ASSERT_GE(normal, 0);
    TKoujiItems items;
    items.FindKoujiItem("", u"工事"_qs, true, cals);
    EXPECT_EQ(items.FindNormalKouji(u"工事"_qs), nullptr);
    TKoujiItem* n = items.FindKoujiItem("", u"工事"_qs, true, normal);
    EXPECT_EQ(items.FindNormalKouji(u"工事"_qs), n);
    // A trailing blank is part of the name, unlike the line breaks dropped by FindKoujiItem.
    EXPECT_EQ(items.FindNormalKouji(u"工事 "_qs), nullptr);
}

TEST(KoujiItemsTest, ClearSelectedAndOrderByLastDate)
{
    TKoujiItems items;
    TKoujiItem* older = items.FindKoujiItem("", u"a"_qs, true, 1);
    TKoujiItem* newer = items.FindKoujiItem("", u"b"_qs, true, 1);
    TKoujiItem* same = items.FindKoujiItem("", u"c"_qs, true, 1);
    TKoujiInfoItem* p1 = Photo(45000);
    TKoujiInfoItem* p2 = Photo(45100);
    older->AddItem(p1);
    newer->AddItem(p2);
    same->AddItem(Photo(45100));
    p1->SetSelected(true);
    p2->SetSelected(true);
    // One call on the list has to reach the photos of every construction, so the two ticked photos
    // sit in different ones.
    items.ClearSelected();
    EXPECT_FALSE(p1->Selected());
    EXPECT_FALSE(p2->Selected());

    // Negative means the first argument comes earlier, so the newest date leads: 45100 before
    // 45000. Equal dates give 0, which leaves their order to the sort in use.
    EXPECT_LT(CompareKoujiItemsByLastDate(newer, older), 0);
    EXPECT_GT(CompareKoujiItemsByLastDate(older, newer), 0);
    EXPECT_EQ(CompareKoujiItemsByLastDate(newer, same), 0);
}
