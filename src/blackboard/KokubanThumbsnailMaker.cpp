/*
 * Runs a worker loop that takes catalogue entries from a shared list, makes a thumbnail for each
 * one not yet cached, and reports the entry through the callback. SetNextItems swaps the list
 * under FLock; TakeNextItem removes the front entry under the same lock, and the slow work is done
 * with the lock released. An entry passes through GetThmbsnailBmp, FitThumbnail and
 * StoreThumbnail, with termination checked between the steps. The subclass sends the thumbnails to
 * another cache by overriding IsCached and StoreThumbnail.
 */
#include "blackboard/KokubanThumbsnailMaker.h"

#include "blackboard/TmplCaches.h"
#include "shell/ImageResample.h"
#include "shell/Log.h"
#include "shell/WinInetUtils.h"

#include <QBuffer>
#include <QPainter>
#include <chrono>

TKokubanThumbsnailMaker::TKokubanThumbsnailMaker(QObject* owner) : TWorker(owner) {}

void TKokubanThumbsnailMaker::SetNextItems(const TTmplCacheItemArray& items)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Drops the jobs not yet taken; one already taken is still finished. Only pointers are
        // copied, so the entries must outlive the work on them and the delivery of their reports.
        FNextItems.assign(items.begin(), items.end());
    }
    FNextItemEvent.notify_all();
}

int TKokubanThumbsnailMaker::PendingCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return int(FNextItems.size());
}

QImage TKokubanThumbsnailMaker::FitThumbnail(const QImage& image)
{
    // The thumbnail has the fitted size itself, with no padding: a 400 x 200 image gives 200 x
    // 100.
    const QSize fit = FitSizeKeepAspect(ThumbnailSize, ThumbnailSize, image.width(), image.height());
    QImage thumbnail(fit, QImage::Format_RGB32);
    ResampleBitmap(image, thumbnail, rfSinc);
    return thumbnail;
}

bool TKokubanThumbsnailMaker::IsCached(const TTmplCacheItem* item) { return TmplThumbnailCached(item); }

bool TKokubanThumbsnailMaker::StoreThumbnail(const TTmplCacheItem* item, const QImage& image)
{
    return AddTmplThumbnail(item, image);
}

bool TTargetKokubanThumbsnailMaker::IsCached(const TTmplCacheItem* item)
{
    // The app type is tatNone until SetTargetAppType is called, so it has to be set before the
    // worker starts on its entries.
    return TargetTmplThumbnailCached(FTargetAppType, item);
}

bool TTargetKokubanThumbsnailMaker::StoreThumbnail(const TTmplCacheItem* item, const QImage& image)
{
    return AddTargetTmplThumbnail(FTargetAppType, item, image);
}

TTmplCacheItem* TKokubanThumbsnailMaker::TakeNextItem()
{
    std::unique_lock<std::mutex> lock(FLock);
    // Wakes when the list turns non-empty or after the idle wait, to look at
    // termination (Terminate does not know this wait).
    FNextItemEvent.wait_for(lock, std::chrono::milliseconds(IdleWaitMs), [this] { return !FNextItems.empty(); });
    if (FNextItems.empty())
        return nullptr;
    TTmplCacheItem* item = FNextItems.front();
    FNextItems.pop_front();
    return item;
}

void TKokubanThumbsnailMaker::Execute()
{
    try {
        while (!Terminated()) {
            TTmplCacheItem* item = TakeNextItem();
            // No item means only that the idle wait ran out; going round again is what lets an
            // idle worker notice its termination.
            if (!item)
                continue;
            if (IsCached(item))
                Notify(item);
            else
                MakeThumbsnail(item);
        }
    } catch (...) {
        // Ends quietly, as a job the page no longer depends on.
    }
}

void TKokubanThumbsnailMaker::MakeThumbsnail(TTmplCacheItem* item)
{
    if (!item || Terminated())
        return;
    try {
        QImage image = GetThmbsnailBmp(item);
        // One retry for a null image of whatever cause, as GetThmbsnailBmp turns its exceptions
        // into one.
        if (image.isNull() && SleepUnlessTerminated(RetryDelayMs))
            image = GetThmbsnailBmp(item);
        // After a second failure the entry is dropped without a report, and is tried again only if
        // a later list holds it.
        if (image.isNull() || Terminated())
            return;
        const QImage thumbnail = FitThumbnail(image);
        // The report depends on the store having succeeded, so the callback can count on finding
        // the thumbnail in the cache.
        if (!Terminated() && StoreThumbnail(item, thumbnail))
            Notify(item);
    } catch (...) {
        QString className;
        QString message;
        DescribeException(std::current_exception(), className, message);
        WriteLog(LogTag(),
                 QStringLiteral("MakeThumbsnail(id=%1) failed.(%2 raised : %3)").arg(item->Id()).arg(className, message));
    }
}

QImage TKokubanThumbsnailMaker::GetThmbsnailBmp(const TTmplCacheItem* item)
{
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool ok = TWinInetUtils::UrlDownloadToStream(item->ThumbsUrl(), &buffer,
                                                           [this](int, bool& canContinue) { canContinue = !Terminated(); });
        // This throw and the next end in the catch below, which logs them and returns a null
        // image. Data that does not decode as PNG also gives a null image, but without a log
        // entry.
        if (!ok)
            throw EInnerError(QStringLiteral("download image failed."));
        if (bytes.isEmpty())
            throw EInnerError(QStringLiteral("downloaded image empty."));
        if (Terminated())
            return QImage();
        QImage png;
        if (!png.loadFromData(bytes, "PNG") || png.isNull())
            return QImage();
        // Drawn onto an opaque bitmap of its size, as the resampler takes it.
        QImage bitmap(png.size(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the fill has to come before the drawing; white
        // then shows where the PNG is transparent.
        bitmap.fill(Qt::white);
        QPainter painter(&bitmap);
        painter.drawImage(0, 0, png);
        painter.end();
        return bitmap;
    } catch (...) {
        QString className;
        QString message;
        DescribeException(std::current_exception(), className, message);
        WriteLog(LogTag(),
                 QStringLiteral("GetThmbsnailBmp(id=%1) failed.(%2 raised : %3)").arg(item->Id()).arg(className, message));
        return QImage();
    }
}

void TKokubanThumbsnailMaker::Notify(TTmplCacheItem* item)
{
    // Without a callback the thumbnails are still made and cached; only the report is left out.
    if (!FCallback)
        return;
    // Delivered without blocking the worker; PostToMain drops it on the main thread
    // when the worker has been terminated or its owner is gone by then.
    PostToMain([this, item] { FCallback(this, item); });
}
