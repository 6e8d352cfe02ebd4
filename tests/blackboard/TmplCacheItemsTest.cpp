/*
 * Checks that a TTmplCacheItems list creates an entry for an id only on request, hands back the
 * same entry on later lookups without touching its fields, and lists the entries by rising id. The
 * first test works with one id, the second with several inserted out of order, and the last lets
 * four threads look up the same ids at once and compares the pointers they got.
 */
#include "blackboard/TmplCacheItems.h"
#include "support/TestEnv.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

std::vector<int> Ids(const TTmplCacheItemArray& items)
{
    std::vector<int> ids;
    for (const TTmplCacheItem* item : items)
        ids.push_back(item->Id());
    return ids;
}

}  // namespace

TEST(TmplCacheItemsTest, FindItemNeverUpdatesAnEntry)
{
    TTmplCacheItems items;
    EXPECT_EQ(items.FindItem(5, 1, QStringLiteral("a/5.xml"), QStringLiteral("a/5.png"), false), nullptr);
    EXPECT_TRUE(items.GetAllItems().empty());

    TTmplCacheItem* first = items.FindItem(5, 1, QStringLiteral("a/5.xml"), QStringLiteral("a/5.png"), true);
    ASSERT_NE(first, nullptr);
    first->SetDownloaded(true);

    // Id 5 alone decides the match: revision 2 and the "b/" names differ from what is stored, yet
    // revision 1 and the "a/" names stay, whether or not canCreate is set.
    for (bool canCreate : {false, true}) {
        TTmplCacheItem* again = items.FindItem(5, 2, QStringLiteral("b/5.xml"), QStringLiteral("b/5.png"), canCreate);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->Revision(), 1);
        EXPECT_EQ(again->XmlUrl(), QStringLiteral("a/5.xml"));
        EXPECT_EQ(again->ThumbsUrl(), QStringLiteral("a/5.png"));
        EXPECT_TRUE(again->Downloaded());
    }
    EXPECT_EQ(items.GetAllItems().size(), 1u);
}

TEST(TmplCacheItemsTest, SortedByIdAndListed)
{
    TTmplCacheItems items;
    // 4 comes twice, so six calls leave five entries.
    for (int id : {30, 4, 17, 0, 4, 100})
        items.FindItem(id, 1, QString(), QString(), true);
    EXPECT_EQ(Ids(items.GetAllItems()), (std::vector<int>{0, 4, 17, 30, 100}));

    // Listing must replace what the array held: were it to append, stranger with id 1 would still
    // be in front of the five.
    TTmplCacheItem stranger(1, 1, QString(), QString());
    TTmplCacheItemArray list{&stranger};
    EXPECT_EQ(items.ListupAllItems(list), 5);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 4, 17, 30, 100}));
}

TEST(TmplCacheItemsTest, ThreadsFindingTheSameIdsShareOneEntryEach)
{
    TTmplCacheItems items;
    constexpr int threadCount = 4;
    constexpr int idCount = 200;
    std::vector<std::vector<TTmplCacheItem*>> found(threadCount, std::vector<TTmplCacheItem*>(idCount));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([&items, &found, t] {
            for (int i = 0; i < idCount; ++i) {
                // Even threads climb from id 0 and odd ones come down from 199, so threads of one
                // parity race for the same id while the two directions meet in the middle.
                const int id = (t % 2 == 0) ? i : idCount - 1 - i;
                // Each thread writes only to its own row, sized beforehand, so found needs no
                // lock.
                found[t][id] = items.FindItem(id, t, QString(), QString(), true);
                found[t][id]->SetDownloaded(true);
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();

    const TTmplCacheItemArray all = items.GetAllItems();
    ASSERT_EQ(int(all.size()), idCount);
    // The list is sorted and has 200 entries, so with ids 0 to 199 the index equals the id.
    for (int id = 0; id < idCount; ++id) {
        EXPECT_EQ(all[id]->Id(), id);
        for (int t = 0; t < threadCount; ++t)
            EXPECT_EQ(found[t][id], all[id]);
    }
}
