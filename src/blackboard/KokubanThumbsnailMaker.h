#pragma once
// The worker that makes the thumbnails of the download page: it takes catalogue
// entries from a job list that the page replaces whenever its grid scrolls (front
// first, always the newest list), downloads each entry's thumbnail into memory, fits
// it into 200 x 200 with the sinc kernel, stores it in a thumbnail cache and tells the
// page on the main thread. Entries already cached are reported at once.
//
// The wake-up is the instance's own: a job list that turns non-empty wakes only this
// worker. A download in progress ends when the worker is terminated (at its next
// chunk) or at the receive time-out; a report is delivered only while the worker has
// not been terminated, checked on the main thread at delivery.

#include "blackboard/TmplCacheItem.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"
#include "shell/Worker.h"

#include <QImage>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TKokubanThumbsnailMaker : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    // Runs on the main thread with the entry whose thumbnail is now in the cache.
    using TCallback = std::function<void(TKokubanThumbsnailMaker* Sender, TTmplCacheItem* AItem)>;

    static constexpr int ThumbnailSize = 200;
    // Idle wake-up to look for termination, and the pause before the one retry.
    static constexpr int IdleWaitMs = 100;
    static constexpr int RetryDelayMs = 50;

    explicit TKokubanThumbsnailMaker(QObject* owner);

    void SetCallback(const TCallback& value) { FCallback = value; }
    // Replaces the job list by a copy of items (in order); an empty list idles the
    // worker. Safe from any thread.
    void SetNextItems(const TTmplCacheItemArray& items);
    // Jobs not yet taken.
    int PendingCount() const;

    // The thumbnail of one image: fitted into 200 x 200 keeping the aspect ratio.
    static QImage FitThumbnail(const QImage& image);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TKokubanThumbsnailMaker"); }
    // The cache the thumbnails go to: the single thumbnail cache here.
    virtual bool IsCached(const TTmplCacheItem* item);
    virtual bool StoreThumbnail(const TTmplCacheItem* item, const QImage& image);

private:
    TTmplCacheItem* TakeNextItem();
    void MakeThumbsnail(TTmplCacheItem* item);
    QImage GetThmbsnailBmp(const TTmplCacheItem* item);
    void Notify(TTmplCacheItem* item);

    TCallback FCallback;
    mutable std::mutex FLock;
    std::condition_variable FNextItemEvent;
    std::deque<TTmplCacheItem*> FNextItems;
};

// The maker the download page uses: thumbnails go to the cache of one app's catalogue.
class TTargetKokubanThumbsnailMaker : public TKokubanThumbsnailMaker {
public:
    using TKokubanThumbsnailMaker::TKokubanThumbsnailMaker;

    TTargetAppType TargetAppType() const { return FTargetAppType; }
    void SetTargetAppType(TTargetAppType value) { FTargetAppType = value; }

protected:
    QString LogTag() const override { return QStringLiteral("TTargetKokubanThumbsnailMaker"); }
    bool IsCached(const TTmplCacheItem* item) override;
    bool StoreThumbnail(const TTmplCacheItem* item, const QImage& image) override;

private:
    TTargetAppType FTargetAppType = tatNone;
};
