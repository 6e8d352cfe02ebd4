/*
 * Keeps images as JPEG data in a ring of memory segments, with a table sorted by item address that
 * tells where each image lies. AddImage chooses a segment, appends the compressed image and enters
 * its position; GetImage looks the position up and decodes the data. When the current segment is
 * over its limit, writing moves to the next one, which is emptied together with its table entries.
 * Each clearing raises the segment's generation, so a position taken earlier is refused. Where the
 * master's locks nest, the order is FWriteCacheNumLock, FItemsLock, FCachesLock.
 */
#include "shell/ImageCacheMaster.h"

#include <QBuffer>
#include <QImage>
#include <QReadLocker>
#include <QWriteLocker>
#include <QtEndian>
#include <algorithm>
#include <new>

namespace {

constexpr quint32 CacheMagic = 0x88888888u;
constexpr quint32 CacheVersion = 1;
// Magic and version take 4 bytes each and the data length 8, so 100 bytes written at position 0
// put the next entry at 116.
constexpr qint64 HeaderSize = 16;

// Runs body; an exception leaving it is raised again as E with the owner's class
// name, the operation's name and the caught class and message.
template <typename E, typename F>
auto Guarded(const QString& owner, const char* op, F&& body) -> decltype(body())
{
    const auto wrap = [&](const QString& cls, const QString& msg) {
        return E(QStringLiteral("%1.%2 : %3 Raised. (%4)").arg(owner, QLatin1String(op), cls, msg));
    };
    try {
        return body();
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        throw wrap(caught.ClassName, caught.Message);
    }
}

const QString MasterClass = QStringLiteral("TImageCacheMaster");

}  // namespace

// ---- TCustomCacheStream ----

TCustomCacheStream::TCustomCacheStream(int id) : FCacheID(id) {}

TCustomCacheStream::~TCustomCacheStream() = default;

qint64 TCustomCacheStream::CacheSize() const
{
    QReadLocker lock(&FLock);
    return StreamSize();
}

quint64 TCustomCacheStream::Generation() const { return FGeneration.load(); }

qint64 TCustomCacheStream::WriteCache(const QByteArray& data, quint64* generation)
{
    return Guarded<ECacheStreamError>(className(), "WriteCache", [&]() -> qint64 {
        if (data.isEmpty())
            return -1;
        // Held exclusively from measuring the end to the last append, so that pos is the start of
        // this entry and no other writer's bytes get between header and data.
        QWriteLocker lock(&FLock);
        const qint64 pos = StreamSize();
        char header[HeaderSize];
        qToLittleEndian<quint32>(CacheMagic, header);
        qToLittleEndian<quint32>(CacheVersion, header + 4);
        qToLittleEndian<qint64>(data.size(), header + 8);
        StreamAppend(header, HeaderSize);
        StreamAppend(data.constData(), data.size());
        if (StreamSize() != pos + HeaderSize + data.size())
            throw ECacheStreamError(QStringLiteral("WriteSize <> SourceSize"));
        // Read under the same lock that Clear takes, so position and generation belong to the same
        // contents.
        if (generation)
            *generation = FGeneration.load();
        return pos;
    });
}

bool TCustomCacheStream::ReadCache(QByteArray& data, qint64 pos, quint64 generation) const
{
    return Guarded<ECacheStreamError>(className(), "ReadCache", [&]() -> bool {
        QReadLocker lock(&FLock);
        if (generation != FGeneration.load())
            return false;
        const qint64 size = StreamSize();
        // HeaderSize is subtracted from size rather than added to pos, so a huge pos can not
        // overflow; an empty segment gives -16 and refuses every position.
        if (pos < 0 || pos > size - HeaderSize)
            return false;
        const QByteArray header = StreamRead(pos, HeaderSize);
        if (header.size() != HeaderSize || qFromLittleEndian<quint32>(header.constData()) != CacheMagic)
            return false;
        const qint64 length = qFromLittleEndian<qint64>(header.constData() + 8);
        if (length <= 0 || length > size - pos - HeaderSize)
            return false;
        data = StreamRead(pos + HeaderSize, length);
        return data.size() == length;
    });
}

void TCustomCacheStream::Clear()
{
    QWriteLocker lock(&FLock);
    ClearCacheStream();
    // Raised before the lock is released, so no reader can match the old generation against the
    // emptied stream.
    FGeneration.fetch_add(1);
}

// ---- TJpegCacheStream ----

TJpegCacheStream::TJpegCacheStream(int id) : TCustomCacheStream(id) {}

int TJpegCacheStream::JpegCompress() const
{
    QMutexLocker lock(&FCompressLock);
    return FJpegCompress;
}

void TJpegCacheStream::SetJpegCompress(int quality)
{
    QMutexLocker lock(&FCompressLock);
    FJpegCompress = std::clamp(quality, 0, 100);
}

qint64 TJpegCacheStream::WriteImageCache(const QImage& image, quint64* generation)
{
    return Guarded<ECacheStreamError>(className(), "WriteJpegCache", [&]() -> qint64 {
        if (image.isNull())
            throw ECacheStreamError(QStringLiteral("BMP is Empty"));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Compressing happens before WriteCache takes the segment's lock, so the encoding does not
        // hold up readers.
        if (!image.save(&buffer, "JPG", JpegCompress()))
            return -1;
        buffer.close();
        return WriteCache(jpeg, generation);
    });
}

bool TJpegCacheStream::ReadImageCache(QImage& image, qint64 pos, quint64 generation) const
{
    return Guarded<ECacheStreamError>(className(), "ReadJpegCache", [&]() -> bool {
        QByteArray jpeg;
        if (!ReadCache(jpeg, pos, generation))
            return false;
        QImage decoded;
        if (!decoded.loadFromData(jpeg, "JPG"))
            return false;
        image = decoded;
        return !image.isNull();
    });
}

TJpegMemoryCacheStream::TJpegMemoryCacheStream(int id) : TJpegCacheStream(id) {}

// ---- TImageCacheMaster ----

TImageCacheMaster::TImageCacheMaster() = default;

TImageCacheMaster::~TImageCacheMaster()
{
    {
        QWriteLocker lock(&FCachesLock);
        for (auto& c : FCaches)
            c.reset();
    }
    QWriteLocker lock(&FItemsLock);
    FItems.clear();
}

void TImageCacheMaster::RaiseCacheError(const QString& msg) const { throw EImageCacheMasterError(msg); }

std::unique_ptr<TCustomCacheStream> TImageCacheMaster::NewCacheStream(TImageCacheKind ick, int id, const QString& fileName)
{
    // Only memory segments exist; the program never keeps its thumbnails on disk.
    if (ick != ickMemory)
        RaiseCacheError(QStringLiteral("Unknown ImageCacheKind. (ick = %1)").arg(int(ick)));
    return std::make_unique<TJpegMemoryCacheStream>(id);
}

// Has to run before the first AddImage; until then Segment finds no stream and raises. Each
// stream's id is its index in FCaches, which AddImage later stores as the record's segment number.
void TImageCacheMaster::InitializeCache(TImageCacheKind ick, qint64 maxSize, const QString& cachePath, bool isMain)
{
    FCacheKind = ick;
    FMaxCacheSize = maxSize;
    QString folder = cachePath;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    FIsMainCache = isMain;
    QWriteLocker lock(&FCachesLock);
    for (int i = 0; i < SegmentCount; ++i) {
        const QString fileName = QStringLiteral("%1/Cache-%2.che").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        FCaches[i] = NewCacheStream(ick, i, fileName);
    }
}

int TImageCacheMaster::WriteCacheNum() const
{
    QMutexLocker lock(&FWriteCacheNumLock);
    return FWriteCacheNum;
}

// The lock covers only the lookup. FCaches keeps the ownership, so the pointer holds until
// InitializeCache replaces the stream or the master is destroyed.
TCustomCacheStream* TImageCacheMaster::Segment(int num) const
{
    QReadLocker lock(&FCachesLock);
    TCustomCacheStream* segment = (num >= 0 && num < SegmentCount) ? FCaches[num].get() : nullptr;
    if (!segment)
        RaiseCacheError(QStringLiteral("Cache is not initialized."));
    return segment;
}

// The caller must hold FItemsLock. For an absent item the result is where it has to be inserted to
// keep the table sorted, possibly the end, so callers test both the index and the item found
// there.
std::size_t TImageCacheMaster::LowerBound(const void* item) const
{
    // Addresses are compared as integers because < on unrelated pointers has no specified result.
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), item, [](const TImgCacheRecord& r, const void* key) {
        return quintptr(r.FItem) < quintptr(key);
    });
    return std::size_t(it - FItems.begin());
}

TCustomCacheStream* TImageCacheMaster::ChooseWriteSegment(QList<const void*>& dropped)
{
    // Held to the end, so that two writers can not both move on and empty two segments.
    QMutexLocker lock(&FWriteCacheNumLock);
    TCustomCacheStream* segment = Segment(FWriteCacheNum);
    // The size is tested before the write, so a segment can end above the limit by what is written
    // after the test.
    if (segment->CacheSize() <= LimitCacheSize())
        return segment;

    FWriteCacheNum = (FWriteCacheNum + 1) % SegmentCount;
    segment = Segment(FWriteCacheNum);
    // Empty the segment before its records leave the table: a record stored after this
    // point by a writer that wrote into the old contents is then refused (its
    // generation is stale), and one stored before it is removed here.
    segment->Clear();
    QWriteLocker itemsLock(&FItemsLock);
    const int num = FWriteCacheNum;
    // remove_if keeps the order of the remaining records, which LowerBound relies on, and calls
    // the test once per record, so each dropped record is listed once.
    const auto keep = std::remove_if(FItems.begin(), FItems.end(), [&](const TImgCacheRecord& r) {
        if (r.FCacheNum != num)
            return false;
        dropped.append(r.FItem);
        return true;
    });
    FItems.erase(keep, FItems.end());
    return segment;
}

bool TImageCacheMaster::GetImgCacheRecord(const void* item, TImgCacheRecord& record) const
{
    return Guarded<EImageCacheMasterError>(MasterClass, "GetImgCacheRecord", [&]() -> bool {
        if (!item)
            RaiseCacheError(QStringLiteral("Item = nil"));
        QReadLocker lock(&FItemsLock);
        const std::size_t i = LowerBound(item);
        if (i < FItems.size() && FItems[i].FItem == item) {
            record = FItems[i];
            return true;
        }
        record.Init();
        return false;
    });
}

bool TImageCacheMaster::SetImgCacheRecordData(const TImgCacheRecord& record)
{
    return Guarded<EImageCacheMasterError>(MasterClass, "SetImgCacheRecordData", [&]() -> bool {
        if (!record.FItem)
            RaiseCacheError(QStringLiteral("Item = nil"));
        // Held across the generation test and the insertion, so ChooseWriteSegment can not remove
        // the segment's records between them.
        QWriteLocker lock(&FItemsLock);
        const std::size_t i = LowerBound(record.FItem);
        const bool found = i < FItems.size() && FItems[i].FItem == record.FItem;
        // The segment was recycled after the image went in: the image is gone.
        if (Segment(record.FCacheNum)->Generation() != record.FCacheGeneration) {
            // The item's previous record goes too, so that GetImage does not return the picture
            // this one was to replace.
            if (found)
                FItems.erase(FItems.begin() + qsizetype(i));
            return false;
        }
        if (found)
            FItems[i] = record;
        else
            FItems.insert(FItems.begin() + qsizetype(i), record);
        return true;
    });
}

bool TImageCacheMaster::AddImage(const void* item, const QImage& image, int imgSize)
{
    return Guarded<EImageCacheMasterError>(MasterClass, "WriteCacheImage", [&]() -> bool {
        if (!item || image.isNull())
            RaiseCacheError(QStringLiteral("パラメータが無効です。"));
        QList<const void*> dropped;
        TCustomCacheStream* segment = ChooseWriteSegment(dropped);
        // Called after ChooseWriteSegment has released its locks. The list can include the item
        // being added now, which gets a new record below.
        if (!dropped.isEmpty())
            ItemsDropped(dropped);

        TImgCacheRecord record;
        record.FItem = item;
        record.FImageSize = imgSize;
        record.FCacheNum = segment->CacheID();
        record.FCachePosition = segment->WriteImageCache(image, &record.FCacheGeneration);
        if (record.FCachePosition < 0)
            return false;
        return SetImgCacheRecordData(record);
    });
}

bool TImageCacheMaster::GetImage(const void* item, QImage& image, int& imgSize) const
{
    return Guarded<EImageCacheMasterError>(MasterClass, "ReadCacheImage", [&]() -> bool {
        if (!item)
            RaiseCacheError(QStringLiteral("パラメータが無効です。"));
        TImgCacheRecord record;
        if (!GetImgCacheRecord(item, record))
            return false;
        // Set from the record even if the image then proves unreadable, so imgSize counts only
        // when the result is true.
        imgSize = record.FImageSize;
        QImage decoded;
        // The segment may be recycled after the lookup; the generation in the record then makes
        // the read fail instead of returning another image.
        if (!Segment(record.FCacheNum)->ReadImageCache(decoded, record.FCachePosition, record.FCacheGeneration))
            return false;
        image = decoded;
        return !image.isNull();
    });
}

// Looks only in the table, without decoding, so GetImage can still fail afterwards. A null item
// raises.
bool TImageCacheMaster::GetCached(const void* item) const
{
    TImgCacheRecord record;
    return GetImgCacheRecord(item, record);
}
