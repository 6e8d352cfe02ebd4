#include "blackboard/KokubanThumbsnailMaker.h"

#include "album/LogCapture.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/TmplServer.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

using T = TTargetKokubanThumbsnailMaker;

class KokubanThumbsnailMakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body.
        ASSERT_TRUE(FCloud.Running());
        InitTmplCaches();
    }
    void TearDown() override
    {
        // A worker that has already deleted itself reads as null through the QPointer, so it isn't
        // touched again.
        if (FWorker) {
            FWorker->Terminate();
            FWorker->wait(30000);
        }
        // The caches may go only once the worker is gone, because it holds pointers to their
        // entries.
        SpinUntil([&] { return FWorker.isNull(); });
        FinalizeTmplCaches();
    }

    // An entry whose thumbnail the stand-in serves as a PNG of that size.
    TTmplCacheItem* Served(int id, int width, int height)
    {
        // The id is part of the file name, so requests can be counted for each entry.
        const QString name = QStringLiteral("thumb%1.png").arg(id);
        FCloud.PutFile(name, DrawPng(Qt::darkGreen, width, height));
        return FindTargetTmplCacheItem(tatNormal, id, 1, FCloud.Url(QStringLiteral("/files/x.xml")),
                                       FCloud.Url(QStringLiteral("/files/") + name), true);
    }

    void StartWith(const TTmplCacheItemArray& items, const TTmplCacheItemArray& replacement = {}, bool replace = false)
    {
        // Both lists are handed over before Start, so a replacement takes effect before the first
        // download and the result doesn't depend on timing.
        FWorker = new T(&FOwner);
        FWorker->SetTargetAppType(tatNormal);
        FWorker->SetCallback([this](TKokubanThumbsnailMaker*, TTmplCacheItem* item) { FReported.push_back(item); });
        FWorker->SetNextItems(items);
        if (replace)
            FWorker->SetNextItems(replacement);
        FWorker->Start();
    }

    int RequestsTo(const QString& path) const
    {
        int n = 0;
        // The target must match exactly; each match adds 1.
        for (const TRecordedRequest& r : FCloud.Requests())
            n += r.Target == path;
        return n;
    }

    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TTestTmplStore FStore;
    TFakeClock FClock;
    TCloudStandIn FCloud;
    QObject FOwner;
    QPointer<T> FWorker;
    std::vector<TTmplCacheItem*> FReported;
};

TEST_F(KokubanThumbsnailMakerTest, FitsEachThumbnailAndReportsCachedOnesWithoutARequest)
{
    TTmplCacheItem* wide = Served(1, 400, 300);
    TTmplCacheItem* tall = Served(2, 50, 120);
    // Nothing is served at this URL, so only the stored image can lead to a report.
    TTmplCacheItem* cached = FindTargetTmplCacheItem(tatNormal, 3, 1, QString(), FCloud.Url(QStringLiteral("/files/none.png")), true);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(AddTargetTmplThumbnail(tatNormal, cached, image));

    StartWith({wide, cached, tall});
    ASSERT_TRUE(SpinUntil([&] { return FReported.size() == 3; }));

    EXPECT_EQ(FReported, (std::vector<TTmplCacheItem*>{wide, cached, tall}));
    QImage stored;
    ASSERT_TRUE(GetTargetTmplThumbnail(tatNormal, wide, stored));
    // The longer side becomes 200: 400 x 300 is halved.
    EXPECT_EQ(stored.size(), QSize(200, 150));
    ASSERT_TRUE(GetTargetTmplThumbnail(tatNormal, tall, stored));
    // Smaller images are enlarged: 120 grows to 200, and 50 * 200 / 120 = 83.3 gives 83.
    EXPECT_EQ(stored.size(), QSize(83, 200));
    EXPECT_EQ(RequestsTo(QStringLiteral("/files/none.png")), 0);
}

TEST_F(KokubanThumbsnailMakerTest, NewestListReplacesTheOld)
{
    TTmplCacheItem* old1 = Served(11, 40, 40);
    TTmplCacheItem* old2 = Served(12, 40, 40);
    TTmplCacheItem* newest = Served(13, 40, 40);
    StartWith({old1, old2}, {newest}, true);
    ASSERT_TRUE(SpinUntil([&] { return FReported.size() == 1; }));
    EXPECT_EQ(FReported.front(), newest);
    // An empty list leaves nothing pending.
    FWorker->SetNextItems({});
    EXPECT_EQ(FWorker->PendingCount(), 0);
    EXPECT_EQ(RequestsTo(QStringLiteral("/files/thumb11.png")) + RequestsTo(QStringLiteral("/files/thumb12.png")), 0);
}

TEST_F(KokubanThumbsnailMakerTest, FailingDownloadIsTriedOnceMoreThenLoggedWithoutReport)
{
    TLogCapture log(FStore.FRoot);
    TTmplCacheItem* missing = FindTargetTmplCacheItem(tatNormal, 21, 1, QString(), FCloud.Url(QStringLiteral("/files/gone.png")), true);
    TTmplCacheItem* next = Served(22, 40, 40);
    StartWith({missing, next});
    // The entries are handled in order, so once the second is reported, all attempts for the first
    // are over.
    ASSERT_TRUE(SpinUntil([&] { return !FReported.empty(); }));
    EXPECT_EQ(FReported, std::vector<TTmplCacheItem*>{next});
    // Five attempts of the client, twice.
    EXPECT_EQ(RequestsTo(QStringLiteral("/files/gone.png")), 10);
    EXPECT_EQ(log.Text().count(QStringLiteral("GetThmbsnailBmp(id=21) failed.(EInnerError raised : download image failed.)")), 2);
    EXPECT_FALSE(TargetTmplThumbnailCached(tatNormal, missing));
}

TEST_F(KokubanThumbsnailMakerTest, TerminateEndsAStalledDownloadWithoutReport)
{
    TTmplCacheItem* stalled = Served(31, 40, 40);
    FCloud.AddFault(QStringLiteral("/files/thumb31.png"), QStringLiteral("stall"), 1, 200, 600000);
    StartWith({stalled});
    // Terminate must hit a transfer in progress, so the request has to have arrived first.
    ASSERT_TRUE(SpinUntil([&] { return RequestsTo(QStringLiteral("/files/thumb31.png")) == 1; }));
    FWorker->Terminate();
    // Ends at the transfer's next check (about a second), far short of the stall.
    EXPECT_TRUE(FWorker->wait(30000));
    // FReported is read only after the worker is gone, when no late report can follow.
    ASSERT_TRUE(SpinUntil([&] { return FWorker.isNull(); }));
    EXPECT_TRUE(FReported.empty());
    EXPECT_FALSE(TargetTmplThumbnailCached(tatNormal, stalled));
}

}  // namespace
