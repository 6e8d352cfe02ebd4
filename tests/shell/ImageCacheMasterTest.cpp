/*
 * Checks an image cache that writes compressed images one after another into a ring of eight
 * segments and forgets a segment's keys when it is written anew. Keys are plain addresses, so the
 * tests use the elements of int arrays. Each test image carries its own number, which lets a
 * reader prove that it got the image stored under its key. Two subclasses hook into the cache: one
 * records the dropped keys, the other runs a step in the middle of a read. The remaining tests
 * cover a single segment and several threads at once.
 */
#include "shell/ImageCacheMaster.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// An image that carries a number in eight 8x8 black or white blocks, which survive
// JPEG compression, so a reader can tell whose image it got.
QImage NumberImage(int number)
{
    // Bit b of the number colours block b: 9 is 1 + 8, so blocks 0 and 3 are white and the others
    // black. Eight blocks hold 0 to 255; higher bits would be lost.
    QImage image(64, 8, QImage::Format_RGB32);
    for (int b = 0; b < 8; ++b) {
        const QRgb c = (number >> b) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = b * 8; x < b * 8 + 8; ++x)
                image.setPixel(x, y, c);
    }
    return image;
}

int ImageNumber(const QImage& image)
{
    if (image.width() != 64 || image.height() != 8)
        return -1;
    int number = 0;
    // Each block is sampled near its centre, away from the edges where compression blurs black
    // into white. The threshold in the middle absorbs what error remains.
    for (int b = 0; b < 8; ++b)
        if (qGray(image.pixel(b * 8 + 4, 4)) > 128)
            number |= 1 << b;
    return number;
}

class TRecordingCache : public TImageCacheMaster {
public:
    // Reports are appended and never merged, so a key reported twice would be found twice.
    QList<const void*> Dropped;

protected:
    void ItemsDropped(const QList<const void*>& items) override { Dropped += items; }
};

// Segments that run a step of the test between a reader's look-up of its record and
// its read of the segment.
class TPausingSegment : public TJpegMemoryCacheStream {
public:
    using TJpegMemoryCacheStream::TJpegMemoryCacheStream;
    // Points at the step held by the cache, not at a copy, so a step set after the segment was
    // created is still seen.
    std::function<void()>* BeforeRead = nullptr;

    bool ReadImageCache(QImage& image, qint64 pos, quint64 generation) const override
    {
        if (BeforeRead && *BeforeRead) {
            // The step is taken out and cleared before it runs, so it happens once, and a read
            // made within the step would not start it again.
            auto step = std::move(*BeforeRead);
            *BeforeRead = nullptr;
            step();
        }
        // The position and generation were fetched before the step ran, so they may be stale by
        // now. That is the situation under test.
        return TJpegMemoryCacheStream::ReadImageCache(image, pos, generation);
    }
};

class TPausingCache : public TImageCacheMaster {
public:
    std::function<void()> BeforeRead;

protected:
    std::unique_ptr<TCustomCacheStream> NewCacheStream(TImageCacheKind, int id, const QString&) override
    {
        auto segment = std::make_unique<TPausingSegment>(id);
        segment->BeforeRead = &BeforeRead;
        return segment;
    }
};

}  // namespace

TEST(ImageCacheMasterTest, SegmentRecycledBetweenLookupAndReadGivesNoImage)
{
    TPausingCache cache;
    cache.InitializeCache(ickMemory, 8, QString(), false);  // one image per segment
    int keys[9];
    ASSERT_TRUE(cache.AddImage(&keys[0], NumberImage(1), 1));
    // While the reader holds the record of key 0 (segment 0, position 0), eight more
    // images go round the ring; the last one lands in segment 0 at position 0.
    cache.BeforeRead = [&] {
        // This runs inside GetImage on the same thread, so a non-recursive lock held during the
        // segment read and also needed by AddImage would deadlock here. Keys 1 to 7 fill segments
        // 1 to 7, and key 8 returns to segment 0.
        for (int i = 1; i <= 8; ++i)
            ASSERT_TRUE(cache.AddImage(&keys[i], NumberImage(i + 1), i + 1));
        ASSERT_EQ(cache.WriteCacheNum(), 0);
    };
    QImage image;
    int size = 0;
    // A valid record starts at position 0 again, but it belongs to key 8. Only the generation
    // tells the reader that its position is out of date; without that check it would return image
    // 9 for key 0.
    EXPECT_FALSE(cache.GetImage(&keys[0], image, size));
    EXPECT_TRUE(image.isNull());
    EXPECT_FALSE(cache.GetCached(&keys[0]));
    ASSERT_TRUE(cache.GetImage(&keys[8], image, size));
    EXPECT_EQ(ImageNumber(image), 9);
}

TEST(ImageCacheMasterTest, RingWrapDropsTheFirstSegmentsKeysAndReportsThem)
{
    TRecordingCache cache;
    cache.InitializeCache(ickMemory, 8 * 1500, QString(), false);
    // With fewer than 256 images each index fits the eight blocks, so image, key and size can all
    // be checked against i.
    int keys[200];
    QSet<const void*> inSegment0;
    int last = -1;
    // Add until writing has gone round all eight segments and come back to 0.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(cache.AddImage(&keys[i], NumberImage(i), i));
        const int num = cache.WriteCacheNum();
        // The wrap shows as a step from segment 7 to 0. The starting value -1 keeps the very first
        // writes to segment 0 from being taken for it. From here on last holds the index of the
        // wrapping image, which is not added to inSegment0 because it belongs to the new content.
        if (num == 0 && last == 7) {
            last = i;
            break;
        }
        if (num == 0)
            inSegment0.insert(&keys[i]);
        last = num;
    }
    ASSERT_GT(inSegment0.size(), 1);
    const int wrapKey = last;  // the first image written after the wrap
    EXPECT_EQ(QSet<const void*>(cache.Dropped.begin(), cache.Dropped.end()), inSegment0);
    // The set comparison above ignores repeats; equal counts show that each key was reported once.
    EXPECT_EQ(cache.Dropped.size(), inSegment0.size());
    for (int i = 0; i <= wrapKey; ++i) {
        QImage image;
        // A value no image uses, so an unsuccessful look-up can be seen to leave size untouched.
        int size = -7;
        const bool dropped = inSegment0.contains(&keys[i]);
        EXPECT_EQ(cache.GetCached(&keys[i]), !dropped) << i;
        EXPECT_EQ(cache.GetImage(&keys[i], image, size), !dropped) << i;
        if (!dropped) {
            EXPECT_EQ(size, i);
            EXPECT_EQ(ImageNumber(image), i);
        } else {
            EXPECT_EQ(size, -7);
        }
    }
}

TEST(ImageCacheMasterTest, ReplacingMissingAndInvalidInput)
{
    TImageCacheMaster cache;
    cache.InitializeCache(ickMemory, TImageCacheMaster::DefaultCacheSize, QString(), false);
    EXPECT_EQ(cache.LimitCacheSize(), 2097152);
    int a = 0, b = 0;

    ASSERT_TRUE(cache.AddImage(&a, NumberImage(17), 17));
    // Adding under a key that is already present replaces its image and size.
    ASSERT_TRUE(cache.AddImage(&a, NumberImage(200), 200));
    QImage image;
    int size = 0;
    ASSERT_TRUE(cache.GetImage(&a, image, size));
    EXPECT_EQ(ImageNumber(image), 200);
    EXPECT_EQ(size, 200);

    size = 55;
    EXPECT_FALSE(cache.GetImage(&b, image, size));
    EXPECT_EQ(size, 55);
    EXPECT_FALSE(cache.GetCached(&b));

    try {
        cache.AddImage(&b, QImage(), 1);
        FAIL() << "an empty image was accepted";
    } catch (const EImageCacheMasterError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("TImageCacheMaster.WriteCacheImage : EImageCacheMasterError Raised. (パラメータが無効です。)"));
    }
    EXPECT_THROW(cache.AddImage(nullptr, NumberImage(1), 1), EImageCacheMasterError);
    // The failed AddImage must leave no entry behind for its key.
    EXPECT_FALSE(cache.GetCached(&b));
}

TEST(ImageCacheMasterTest, SegmentReadsOnlyWholeCurrentRecords)
{
    TJpegMemoryCacheStream segment(3);
    // Empty data is refused with -1 and takes no space, as the next record still starts at 0.
    EXPECT_EQ(segment.WriteCache(QByteArray()), -1);
    quint64 gen = 99;
    const qint64 first = segment.WriteCache("abc", &gen);
    const qint64 second = segment.WriteCache("defgh");
    EXPECT_EQ(first, 0);
    // A record is a 16-byte header followed by its data, so "abc" occupies 0 to 18 and the next
    // record starts at 19. Both together make 40 bytes.
    EXPECT_EQ(second, 16 + 3);
    EXPECT_EQ(segment.CacheSize(), 16 + 3 + 16 + 5);

    QByteArray data;
    // The generation came from the first write but holds for the second as well, because it
    // belongs to the segment and no Clear lies between them.
    ASSERT_TRUE(segment.ReadCache(data, second, gen));
    EXPECT_EQ(data, QByteArray("defgh"));
    // Not at a header (no magic), past the end, negative, or emptied meanwhile.
    for (qint64 pos : {qint64(1), qint64(second + 1), qint64(-1), qint64(1000)})
        EXPECT_FALSE(segment.ReadCache(data, pos, gen)) << pos;
    segment.Clear();
    segment.WriteCache("abc");
    // The same bytes stand at the same position again, so nothing but the generation separates the
    // old record from the new one.
    EXPECT_FALSE(segment.ReadCache(data, first, gen));
    EXPECT_TRUE(segment.ReadCache(data, first, segment.Generation()));

    segment.SetJpegCompress(140);
    EXPECT_EQ(segment.JpegCompress(), 100);
    try {
        segment.WriteImageCache(QImage());
        FAIL();
    } catch (const ECacheStreamError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TJpegMemoryCacheStream.WriteJpegCache : ECacheStreamError Raised. (BMP is Empty)"));
    }
}

// One writer cycles through many keys in a small cache, so segments are recycled
// all the time, while readers look images up: a reader must never get another
// key's image.
TEST(ImageCacheMasterTest, ConcurrentReadersNeverSeeAnotherKeysImage)
{
    TImageCacheMaster cache;
    cache.InitializeCache(ickMemory, 8 * 600, QString(), false);
    constexpr int KeyCount = 48;
    int keys[KeyCount];
    std::vector<QImage> images;
    // Numbers start at 1, so an all-black image, which reads as 0, can never pass for a right
    // answer.
    for (int i = 0; i < KeyCount; ++i)
        images.push_back(NumberImage(i + 1));

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::atomic<int> hits{0};
    std::thread writer([&] {
        for (int n = 0; n < 3000; ++n) {
            // 7 shares no factor with 48, so the writer visits every key before repeating one; the
            // readers step by 5 for the same reason. 3000 writes make about 62 rounds.
            const int i = (n * 7) % KeyCount;
            cache.AddImage(&keys[i], images[i], i);
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            int n = r;
            while (!done) {
                const int i = (n++ * 5) % KeyCount;
                QImage image;
                int size = -1;
                if (cache.GetImage(&keys[i], image, size)) {
                    ++hits;
                    // Image and size are both compared, which also catches an image paired with
                    // the size of another key.
                    if (ImageNumber(image) != i + 1 || size != i)
                        ++wrong;
                }
            }
        });
    }
    // The writer has to finish first, since it sets the flag that ends the readers' loops.
    writer.join();
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Without a single hit the check for wrong images would pass without having tested anything.
    EXPECT_GT(hits.load(), 0);
}
