#pragma once
// A cache of many small images (template thumbnails) for the run. Images are held
// JPEG-compressed in eight memory segments that form a ring: when the segment being
// written has grown past one eighth of the cache size, writing moves on to the next
// segment, which is emptied first, and the images that lived there are forgotten
// (reported through ItemsDropped). Look-ups go through a table sorted by the caller's
// key, an opaque pointer.
//
// Any thread may add and read images at the same time: the table, the segment array
// and each segment have their own multi-reader, exclusive-writer locks. A segment
// counts its recyclings; a record remembers the count of the segment it was written
// into, so a reader whose record went stale meanwhile finds nothing instead of the
// image that now lies at that place.

#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QImage;

TC_DECLARE_EXCEPTION(ECacheStreamError, Exception);
TC_DECLARE_EXCEPTION(EImageCacheMasterError, Exception);

enum TImageCacheKind { ickMemory, ickDisk };

// One cached item: where its image lies.
struct TImgCacheRecord {
    const void* FItem = nullptr;
    int FImageSize = 0;
    int FCacheNum = 0;
    qint64 FCachePosition = 0;
    quint64 FCacheGeneration = 0;  // the segment's recycling count at the write

    void Init() { *this = TImgCacheRecord(); }
};

// One segment: image records appended to a stream. Each record is a 16-byte
// little-endian header (magic 88 88 88 88, version 1, 64-bit data length) and the data.
class TCustomCacheStream {
public:
    explicit TCustomCacheStream(int id);
    virtual ~TCustomCacheStream();
    TCustomCacheStream(const TCustomCacheStream&) = delete;
    TCustomCacheStream& operator=(const TCustomCacheStream&) = delete;

    int CacheID() const { return FCacheID; }
    qint64 CacheSize() const;
    // How often the segment has been emptied.
    quint64 Generation() const;

    // Appends one record; returns its position, or -1 for empty data. generation
    // receives the segment's recycling count at the write.
    qint64 WriteCache(const QByteArray& data, quint64* generation = nullptr);
    // Reads the data of the record at pos; false when the position is out of range,
    // the header is not a record, the data is cut short, or the segment was emptied
    // since the record was written (generation differs).
    bool ReadCache(QByteArray& data, qint64 pos, quint64 generation) const;
    void Clear();

    // Image form of the segment's records.
    virtual qint64 WriteImageCache(const QImage& image, quint64* generation = nullptr) = 0;
    virtual bool ReadImageCache(QImage& image, qint64 pos, quint64 generation) const = 0;

    // The class name the errors of the segment quote, as className() of exceptions.
    virtual QString className() const = 0;

protected:
    // The underlying stream; called under the segment's write lock.
    virtual qint64 StreamSize() const = 0;
    virtual void StreamAppend(const char* data, qint64 size) = 0;
    virtual QByteArray StreamRead(qint64 pos, qint64 size) const = 0;
    virtual void ClearCacheStream() = 0;

private:
    mutable QReadWriteLock FLock;
    const int FCacheID;
    std::atomic<quint64> FGeneration{0};
};

// A segment that holds its images as JPEG.
class TJpegCacheStream : public TCustomCacheStream {
public:
    explicit TJpegCacheStream(int id);

    int JpegCompress() const;
    void SetJpegCompress(int quality);  // clamped to 0..100

    qint64 WriteImageCache(const QImage& image, quint64* generation = nullptr) override;
    bool ReadImageCache(QImage& image, qint64 pos, quint64 generation) const override;

private:
    mutable QMutex FCompressLock;
    int FJpegCompress = 85;
};

// A JPEG segment in memory.
class TJpegMemoryCacheStream : public TJpegCacheStream {
public:
    explicit TJpegMemoryCacheStream(int id);
    QString className() const override { return QStringLiteral("TJpegMemoryCacheStream"); }

protected:
    qint64 StreamSize() const override { return FData.size(); }
    void StreamAppend(const char* data, qint64 size) override { FData.append(data, size); }
    QByteArray StreamRead(qint64 pos, qint64 size) const override { return FData.mid(pos, size); }
    void ClearCacheStream() override { FData = QByteArray(); }

private:
    QByteArray FData;
};

class TImageCacheMaster {
public:
    static constexpr qint64 DefaultCacheSize = 16777216;
    static constexpr int SegmentCount = 8;

    TImageCacheMaster();
    virtual ~TImageCacheMaster();
    TImageCacheMaster(const TImageCacheMaster&) = delete;
    TImageCacheMaster& operator=(const TImageCacheMaster&) = delete;

    // Creates the eight segments. Only the memory kind exists; the path names where
    // a disk kind would keep its segment files.
    void InitializeCache(TImageCacheKind ick, qint64 maxSize, const QString& cachePath, bool isMain);
    void FinalizeCache() {}

    // Stores image for item (a later image of the same item replaces the earlier one).
    // Raises EImageCacheMasterError for a null item or an empty image.
    bool AddImage(const void* item, const QImage& image, int imgSize);
    // True when item has a record and its image could be decoded; imgSize receives
    // the stored integer whenever a record exists.
    bool GetImage(const void* item, QImage& image, int& imgSize) const;
    bool GetCached(const void* item) const;

    qint64 MaxCacheSize() const { return FMaxCacheSize; }
    // The size past which writing moves on to the next segment.
    qint64 LimitCacheSize() const { return FMaxCacheSize / SegmentCount; }
    TImageCacheKind CacheKind() const { return FCacheKind; }
    bool IsMainCache() const { return FIsMainCache; }
    // The segment being written (0..7).
    int WriteCacheNum() const;

protected:
    [[noreturn]] virtual void RaiseCacheError(const QString& msg) const;
    virtual std::unique_ptr<TCustomCacheStream> NewCacheStream(TImageCacheKind ick, int id, const QString& fileName);
    // Told (on the writing thread, outside every lock) which keys lost their image.
    virtual void ItemsDropped(const QList<const void*>& items) {}

private:
    TCustomCacheStream* ChooseWriteSegment(QList<const void*>& dropped);
    TCustomCacheStream* Segment(int num) const;
    bool GetImgCacheRecord(const void* item, TImgCacheRecord& record) const;
    // False when the record's segment was recycled since the image went in.
    bool SetImgCacheRecordData(const TImgCacheRecord& record);
    // Index of the first record whose key is not below item.
    std::size_t LowerBound(const void* item) const;

    mutable QReadWriteLock FItemsLock;
    std::vector<TImgCacheRecord> FItems;
    mutable QReadWriteLock FCachesLock;
    std::array<std::unique_ptr<TCustomCacheStream>, SegmentCount> FCaches;
    mutable QMutex FWriteCacheNumLock;
    int FWriteCacheNum = 0;
    TImageCacheKind FCacheKind = ickMemory;
    bool FIsMainCache = false;
    qint64 FMaxCacheSize = DefaultCacheSize;
};
