/*
 * Checks the template caches that exist between InitTmplCaches and FinalizeTmplCaches: a catalogue
 * of entries and a thumbnail cache for each TTargetAppType, and one more thumbnail cache that
 * stands apart from them. The fixture opens the caches before a test and closes them after it.
 * Tests first get entries from FindTargetTmplCacheItem with creation allowed, then pass those
 * pointers to the thumbnail functions together with the app.
 */
#include "blackboard/TmplCaches.h"
#include "support/TestEnv.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class TmplCachesTest : public ::testing::Test {
protected:
    void SetUp() override { InitTmplCaches(); }
    // Also runs after a test that has closed the caches itself, which works because closing twice
    // is allowed.
    void TearDown() override { FinalizeTmplCaches(); }

    // One flat colour, so that the pixel in the middle (100, 75) tells which picture came back.
    static QImage Thumbnail(QColor color)
    {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }
};

constexpr TTargetAppType AllApps[] = {tatNone, tatNormal, tatDekigata};

}  // namespace

TEST_F(TmplCachesTest, EveryAppHasItsOwnCatalogue)
{
    for (TTargetAppType tat : AllApps)
        EXPECT_TRUE(GetTargetTmplCacheItems(tat).empty()) << tat;

    // The same id 3 goes into two catalogues and must give two entries, while tatNone, asked
    // without creation, still has none.
    TTmplCacheItem* normal = FindTargetTmplCacheItem(tatNormal, 3, 1, QStringLiteral("n"), QString(), true);
    TTmplCacheItem* dekigata = FindTargetTmplCacheItem(tatDekigata, 3, 2, QStringLiteral("d"), QString(), true);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(dekigata, nullptr);
    EXPECT_NE(normal, dekigata);
    EXPECT_EQ(FindTargetTmplCacheItem(tatNone, 3, 1, QString(), QString(), false), nullptr);
    EXPECT_EQ(FindTargetTmplCacheItem(tatNormal, 3, 9, QString(), QString(), false), normal);

    // Created after id 3 but listed before it, since the list goes by id and not by age.
    FindTargetTmplCacheItem(tatNormal, 1, 1, QString(), QString(), true);
    TTmplCacheItemArray list;
    EXPECT_EQ(ListupTargetTmplCacheItems(tatNormal, list), 2);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Id(), 1);
    EXPECT_EQ(list[1], normal);
    EXPECT_EQ(GetTargetTmplCacheItems(tatDekigata), TTmplCacheItemArray{dekigata});
    EXPECT_TRUE(GetTargetTmplCacheItems(tatNone).empty());
}

TEST_F(TmplCachesTest, ThumbnailsInAndOutOfTheAppCaches)
{
    // Both entries have id 1, so a thumbnail cache that mixed up the apps would show it in the
    // cross checks below.
    TTmplCacheItem* normal = FindTargetTmplCacheItem(tatNormal, 1, 1, QString(), QString(), true);
    TTmplCacheItem* dekigata = FindTargetTmplCacheItem(tatDekigata, 1, 1, QString(), QString(), true);

    QImage image;
    for (TTargetAppType tat : AllApps) {
        EXPECT_FALSE(TargetTmplThumbnailCached(tat, normal)) << tat;
        EXPECT_FALSE(GetTargetTmplThumbnail(tat, normal, image)) << tat;
    }

    ASSERT_TRUE(AddTargetTmplThumbnail(tatNormal, normal, Thumbnail(Qt::red)));
    ASSERT_TRUE(AddTargetTmplThumbnail(tatDekigata, dekigata, Thumbnail(Qt::blue)));
    EXPECT_TRUE(TargetTmplThumbnailCached(tatNormal, normal));
    EXPECT_FALSE(TargetTmplThumbnailCached(tatNormal, dekigata));
    EXPECT_FALSE(TargetTmplThumbnailCached(tatDekigata, normal));
    EXPECT_FALSE(TargetTmplThumbnailCached(tatNone, normal));
    // The cache without an app must not see what was added for tatNormal.
    EXPECT_FALSE(TmplThumbnailCached(normal));

    ASSERT_TRUE(GetTargetTmplThumbnail(tatNormal, normal, image));
    EXPECT_EQ(image.size(), QSize(200, 150));
    // The bounds leave room for a picture that does not come back bit for bit: red starts at 255
    // and must stay above 230, blue starts at 0 and must stay below 25.
    const QColor pixel = image.pixelColor(100, 75);
    EXPECT_GT(pixel.red(), 230);
    EXPECT_LT(pixel.blue(), 25);
    ASSERT_TRUE(GetTargetTmplThumbnail(tatDekigata, dekigata, image));
    EXPECT_GT(image.pixelColor(100, 75).blue(), 230);

    // tatNone is an app like the others here, with a working catalogue and thumbnail cache of its
    // own.
    TTmplCacheItem* none = FindTargetTmplCacheItem(tatNone, 1, 1, QString(), QString(), true);
    ASSERT_TRUE(AddTargetTmplThumbnail(tatNone, none, Thumbnail(Qt::green)));
    ASSERT_TRUE(GetTargetTmplThumbnail(tatNone, none, image));
    EXPECT_GT(image.pixelColor(100, 75).green(), 100);
    EXPECT_FALSE(TargetTmplThumbnailCached(tatNormal, none));
}

TEST_F(TmplCachesTest, SingleThumbnailCacheStandsApart)
{
    TTmplCacheItem* item = FindTargetTmplCacheItem(tatNormal, 1, 1, QString(), QString(), true);
    EXPECT_FALSE(TmplThumbnailCached(item));
    ASSERT_TRUE(AddTmplThumbnail(item, Thumbnail(Qt::green)));
    EXPECT_TRUE(TmplThumbnailCached(item));
    // The separation holds in this direction too: adding without an app leaves the cache of
    // tatNormal empty.
    EXPECT_FALSE(TargetTmplThumbnailCached(tatNormal, item));
}

TEST_F(TmplCachesTest, UseOutsideTheirLifetimeRaises)
{
    InitTmplCaches();  // a second call keeps what exists
    TTmplCacheItem* item = FindTargetTmplCacheItem(tatNormal, 1, 1, QString(), QString(), true);
    InitTmplCaches();
    EXPECT_EQ(FindTargetTmplCacheItem(tatNormal, 1, 1, QString(), QString(), false), item);
    // An app value outside the known ones raises even while the caches exist.
    EXPECT_THROW(GetTargetTmplCacheItems(TTargetAppType(3)), ETmplCacheError);

    FinalizeTmplCaches();
    EXPECT_FALSE(TmplCachesInitialized());
    EXPECT_THROW(GetTargetTmplCacheItems(tatNormal), ETmplCacheError);
    // The missing caches are noticed even with a null entry, so the error is the same as for the
    // call above.
    EXPECT_THROW(TmplThumbnailCached(nullptr), ETmplCacheError);
    // Closing again without an Init between must pass quietly.
    FinalizeTmplCaches();

    // A new run starts empty.
    InitTmplCaches();
    EXPECT_TRUE(GetTargetTmplCacheItems(tatNormal).empty());
}
