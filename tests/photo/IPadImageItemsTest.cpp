/*
 * Checks the sorted list of a tablet's photos, which is filled from a binary cache file, merged
 * with what the device holds and written back. FromBytes reads five item formats and ToBytes
 * writes the newest, so tests compare whole files with fixtures. ListupImageItems matches device
 * and cache by folder, name and size, keeps what was known of a photo and drops those that are
 * gone. Both ways in must give the same order, which ReferenceLess works out independently.
 */
#include "photo/IPadImageItems.h"

#include "photo/WPDStorage.h"
#include "shell/FileFunctions.h"
#include "support/FolderTablet.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Fixture(const QString& name)
{
    return LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/photo/") + name);
}

// Returns class name and message as one text, so a test checks both. Exceptions outside E's
// hierarchy aren't caught and fail the test.
template <typename E>
QString Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.className() + QLatin1Char(' ') + e.message();
    }
    return QStringLiteral("(nothing raised)");
}

// The order of the list as it is defined, written out here: the locale's collation of
// the lower-case folder, then its code units, the same for the name, then the size.
bool ReferenceLess(const TIPadImageItem* a, const TIPadImageItem* b)
{
    // Collation alone leaves ties, which the code units then break: IMG_0001.JPG and img_0001.jpg
    // are equal in lower case, and I (0x49) goes before i (0x69).
    auto name = [](const QString& x, const QString& y) {
        const int r = QString::localeAwareCompare(x.toLower(), y.toLower());
        return r != 0 ? r : QString::compare(x, y, Qt::CaseSensitive);
    };
    int r = name(a->OriginalFolderPath(), b->OriginalFolderPath());
    if (r == 0)
        r = name(a->OriginalName(), b->OriginalName());
    // The size decides only between photos of equal folder and name, the smaller first.
    return r != 0 ? r < 0 : a->OriginalSize() < b->OriginalSize();
}

QStringList KeysOf(const std::vector<TIPadImageItem*>& items)
{
    QStringList keys;
    for (const TIPadImageItem* item : items)
        keys << item->OriginalFolderPath() + u"|"_qs + item->OriginalName() + u"|"_qs + QString::number(item->OriginalSize());
    return keys;
}

// Names that a collation and a comparison by code units order differently: case
// alone, a lower case of another length, composed and decomposed accents, widths and
// kana, a character beyond the BMP beside a private-use one, punctuation and digits.
const QStringList AwkwardNames = {
    u"IMG_0001.JPG"_qs, u"img_0001.jpg"_qs,     u"Img_0001.Jpg"_qs, u"IMG_0010.JPG"_qs, u"IMG_0002.JPG"_qs,
    u"\u0130MG.jpg"_qs, u"imh.jpg"_qs,          u"\u00e9t\u00e9.jpg"_qs, u"e\u0301te\u0301.jpg"_qs, u"ete.jpg"_qs,
    u"\u00df.jpg"_qs,   u"ss.jpg"_qs,            u"SS.jpg"_qs,        u"\u5199\u771f.jpg"_qs, u"\uff7c\uff6c\uff7c\uff9d.jpg"_qs,
    u"\u30b7\u30e3\u30b7\u30f3.jpg"_qs, u"\u3057\u3083\u3057\u3093.jpg"_qs, u"\U0002000b.jpg"_qs, u"\ue000.jpg"_qs,
    u"a b.jpg"_qs,       u"a-b.jpg"_qs,          u"ab.jpg"_qs,        u"_.jpg"_qs,         u"9.jpg"_qs,
    u"\u2126.jpg"_qs,   u"\u03a9.jpg"_qs,
};

}  // namespace

TEST(IPadImageItemsTest, EveryVersionReadAndVersionFiveWritten)
{
    for (int v = 1; v <= 5; ++v) {
        TIPadImageItems items(u"SN-1"_qs);
        items.FromBytes(Fixture(QStringLiteral("cache-v%1.dat").arg(v)));
        ASSERT_EQ(items.Count(), 2) << v;
        // Sorted by name: the file holds IMG_0002 first.
        const TIPadImageItem& first = *items.Item(0);
        const TIPadImageItem& second = *items.Item(1);
        EXPECT_EQ(first.OriginalName(), u"IMG_0001.JPG"_qs);
        EXPECT_TRUE(first.Unnecessary());
        EXPECT_EQ(first.OriginalSize(), 1000);
        EXPECT_EQ(second.OriginalFolderPath(), u"DCIM\\100APPLE"_qs);
        // Days since 30 December 1899: 45383 is 1 April 2024 and .5 is noon.
        EXPECT_EQ(second.OriginalModified(), 45383.5);
        EXPECT_EQ(second.CopiedFilePath(), u"/home/u/Pictures/TovelinConnect2020_iOS/県道工事/舗装工/20240401-093000.jpg"_qs) << v;
        EXPECT_EQ(second.CopiedSize(), 2048000);
        EXPECT_FALSE(second.Unnecessary());
        // Older formats lack the later values, which then stay at their defaults: contractor and
        // template id come with 2, the EXIF date with 3, the device serial with 5.
        EXPECT_EQ(second.KoujiContractor(), v >= 2 ? u"株式会社 現場建設"_qs : QString()) << v;
        EXPECT_EQ(second.TemplateId(), v >= 2 ? 12 : 0);
        // 0.3958333 of a day is 9.5 hours, the 09:30 of the copied file's name.
        EXPECT_EQ(second.ExifDate(), v >= 3 ? 45383.39583333333 : 0.0);
        EXPECT_EQ(first.DeviceSerialId(), v >= 5 ? u"DK-1"_qs : QString());
        EXPECT_EQ(items.ToBytes(), Fixture(QStringLiteral("cache-v%1-as-v5.dat").arg(v))) << v;
    }
}

TEST(IPadImageItemsTest, UnsortedFileSortedAndDuplicatesMerged)
{
    TIPadImageItems items(u"SN-1"_qs);
    items.FromBytes(Fixture(u"cache-unsorted.dat"_qs));
    // The sorted and merged list has to equal, byte for byte, the one from the orderly file.
    EXPECT_EQ(items.ToBytes(), Fixture(u"cache-v5-as-v5.dat"_qs));
}

TEST(IPadImageItemsTest, ForeignOrDamagedFilesRefused)
{
    const QByteArray good = Fixture(u"cache-v5.dat"_qs);
    // Offsets in the little-endian file: signature at 0 to 9, file version at 10, item count at
    // 14, then the first item's version at 18 and the length of its first string at 22.
    QByteArray badSignature = good;
    badSignature[0] = 'I';
    QByteArray badVersion = good;
    badVersion[10] = 2;
    QByteArray itemVersion6 = good;
    itemVersion6[18] = 6;
    QByteArray hugeString = good;
    // Top byte of the length, which becomes more than two billion yet stays positive, so it has to
    // be held against the bytes that are left.
    hugeString[25] = char(0x7f);
    QByteArray negativeCount = good;
    // Sets the sign bit of the count.
    negativeCount[17] = char(0x80);
    struct Case {
        const char* What;
        QByteArray Bytes;
        const char* Error;
    } cases[] = {
        {"empty", QByteArray(), "EIPadImageItemsError unknown data."},
        {"signature", badSignature, "EIPadImageItemsError unknown data."},
        {"file version", badVersion, "EIPadImageItemsError unknown version."},
        {"item version 6", itemVersion6, "EIPadImageItemError unknown data version."},
        {"string longer than the file", hugeString, "EFileStreamError Stream read error"},
        {"negative count", negativeCount, "EIPadImageItemsError unknown data."},
        {"cut short", good.left(good.size() - 3), "EFileStreamError Stream read error"},
        {"more items declared", good.left(14) + QByteArray("\x03\0\0\0", 4) + good.mid(18), "EFileStreamError Stream read error"},
    };
    for (const Case& c : cases) {
        TIPadImageItems items(u"SN-1"_qs);
        // Fills the list first, so that a count of 0 afterwards shows that a failed load leaves
        // nothing behind, neither old items nor those read before the error.
        items.FromBytes(Fixture(u"cache-v4.dat"_qs));
        EXPECT_EQ(Raised<Exception>([&] { items.FromBytes(c.Bytes); }), QString::fromUtf8(c.Error)) << c.What;
        EXPECT_EQ(items.Count(), 0) << c.What;
    }
}

TEST(IPadImageItemsTest, LoadAndSaveInAFolder)
{
    QTemporaryDir dir;
    // Braces are needed: with parentheses this would declare a function.
    TIPadImageItems unknown{QString()};
    EXPECT_EQ(unknown.SerialNumber(), u"unknown"_qs);
    EXPECT_EQ(unknown.CacheFilePath(dir.path()), dir.filePath(u"unknown.dat"_qs));

    TIPadImageItems items(u"SN-1"_qs);
    EXPECT_EQ(Raised<Exception>([&] { items.LoadData(QString()); }), u"EIPadImageItemsError directory path is empty."_qs);
    EXPECT_EQ(Raised<Exception>([&] { items.SaveData(QString()); }), u"EIPadImageItemsError directory path is empty."_qs);
    const QString missing = dir.filePath(u"missing"_qs);
    // Loading needs an existing folder, while saving creates it, as the a/b case below shows.
    EXPECT_EQ(Raised<Exception>([&] { items.LoadData(missing); }), u"EIPadImageItemsError directory not found : "_qs + missing);

    // No file: an empty list.
    items.FromBytes(Fixture(u"cache-v5.dat"_qs));
    items.LoadData(dir.path());
    EXPECT_EQ(items.Count(), 0);

    // Saved into a folder created for it, whole, and read back the same.
    items.FromBytes(Fixture(u"cache-v5.dat"_qs));
    const QString sub = dir.filePath(u"a/b"_qs);
    items.SaveData(sub);
    EXPECT_EQ(LoadFileBytes(sub + u"/SN-1.dat"_qs), Fixture(u"cache-v5-as-v5.dat"_qs));
    // Hidden files count too, so a temporary file left by the save would be seen.
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{u"SN-1.dat"_qs});
    TIPadImageItems again(u"SN-1"_qs);
    again.LoadData(sub);
    EXPECT_EQ(again.Count(), 2);
}

TEST(IPadImageItemsTest, ListupMergesTheDeviceWithTheCache)
{
    TFolderTablets tablets;
    const QByteArray device = R"({"model": "Apple iPad", "serial": "SN-1", "storages": [{"id": "internal", "type": 3}]})";
    const QString id = tablets.Connect(u"t"_qs, device);
    const QString t = u"t"_qs;
    // Folder, name and size equal those in the cache, so this photo is recognised. IMG_0001 below
    // has 40 bytes instead of the cached 1000 and counts as new.
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0002.JPG"_qs, QByteArray(2048000, 'j'));
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0003.jpg"_qs, QByteArray(30, 'j'));
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0004.jpeg"_qs, QByteArray(30, 'j'));
    // A PNG isn't listed, nor is the JPEG outside DCIM two lines down.
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0005.PNG"_qs, QByteArray(30, 'p'));
    tablets.Write(t, u"internal/DCIM/101APPLE/deep/IMG_0001.JPG"_qs, QByteArray(40, 'j'));
    tablets.Write(t, u"internal/Other/IMG_0009.JPG"_qs, QByteArray(40, 'j'));

    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    TIPadImageItems items(u"SN-1"_qs);
    // The cache knows IMG_0002 (copied) and IMG_0001 (no longer on the device).
    items.FromBytes(Fixture(u"cache-v5.dat"_qs));
    // Without a storage nothing is listed, and the cache survives: the copied size checked below
    // still comes from it.
    EXPECT_TRUE(items.ListupImageItems(nullptr).empty());
    const std::vector<TIPadImageItem*> listed = items.ListupImageItems(&storage);
    QStringList keys;
    for (const TIPadImageItem* item : listed)
        keys << item->OriginalFolderPath() + u"|"_qs + item->OriginalName() + u"|"_qs + item->ObjectID();
    EXPECT_EQ(keys, (QStringList{u"DCIM\\100APPLE|IMG_0002.JPG|internal/DCIM/100APPLE/IMG_0002.JPG"_qs,
                                 u"DCIM\\100APPLE|IMG_0003.jpg|internal/DCIM/100APPLE/IMG_0003.jpg"_qs,
                                 u"DCIM\\101APPLE\\deep|IMG_0001.JPG|internal/DCIM/101APPLE/deep/IMG_0001.JPG"_qs}));
    // The known photo keeps what the cache knew of it.
    EXPECT_EQ(listed[0]->CopiedSize(), 2048000);
    // The cached IMG_0001 is no longer on the device and was dropped; two new photos came in.
    EXPECT_EQ(items.Count(), 3);

    // Without DCIM the storage is listed, its folders beginning with the delimiter.
    const QString bare = tablets.Connect(u"b"_qs, device);
    tablets.Write(u"b"_qs, u"internal/Photos/IMG_0001.JPG"_qs, QByteArray(40, 'j'));
    tablets.Write(u"b"_qs, u"internal/IMG_0002.JPG"_qs, QByteArray(40, 'j'));
    TWPDStorage bareStorage(bare);
    ASSERT_TRUE(bareStorage.Rozidar());
    TIPadImageItems bareItems(u"SN-2"_qs);
    keys.clear();
    for (const TIPadImageItem* item : bareItems.ListupImageItems(&bareStorage))
        keys << item->OriginalFolderPath() + u"|"_qs + item->OriginalName();
    EXPECT_EQ(keys, (QStringList{u"|IMG_0002.JPG"_qs, u"\\Photos|IMG_0001.JPG"_qs}));
}

TEST(IPadImageItemsTest, AwkwardNamesKeepTheOrderOfTheCollation)
{
    // A cache file in reverse order, each photo twice in two folders and two sizes.
    const QStringList folders = {u"DCIM\\100APPLE"_qs, u"DCIM\\100apple"_qs};
    QByteArray bytes("iPadData\0\0", 10);
    {
        QBuffer buffer(&bytes);
        // Append starts behind the signature; otherwise the header would be written over it.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QDataStream ST(&buffer);
        // QDataStream is big-endian by default, the cache file isn't.
        ST.setByteOrder(QDataStream::LittleEndian);
        // File version 1, then the count: 26 names in two folders and two sizes give 104 items.
        ST << qint32(1) << qint32(AwkwardNames.size() * 4);
        for (qsizetype i = AwkwardNames.size() - 1; i >= 0; --i)
            for (const QString& folder : folders)
                for (const qint64 size : {qint64(20), qint64(10)})
                    TIPadImageItem(u"id"_qs, size, 0, AwkwardNames[i], folder).SaveToStream(ST);
    }
    TIPadImageItems items(u"SN-1"_qs);
    items.FromBytes(bytes);
    std::vector<TIPadImageItem*> loaded;
    for (int i = 0; i < items.Count(); ++i)
        loaded.push_back(items.Item(i));
    std::vector<TIPadImageItem*> expected = loaded;
    // No two items share folder, name and size, so the reference order has no ties and just one
    // result is right.
    std::stable_sort(expected.begin(), expected.end(), ReferenceLess);
    ASSERT_EQ(loaded.size(), size_t(AwkwardNames.size() * 4));
    EXPECT_EQ(KeysOf(loaded), KeysOf(expected));
    // Written in order, it reads back as it stands.
    TIPadImageItems again(u"SN-1"_qs);
    again.FromBytes(items.ToBytes());
    EXPECT_EQ(again.ToBytes(), items.ToBytes());

    // A device with the names in one folder of the cache (size 10) and one new folder:
    // the known photos are found, the others added in their places, whatever the order
    // of the listing.
    TFolderTablets tablets;
    const QString id = tablets.Connect(
        u"t"_qs, R"({"model": "Apple iPad", "serial": "SN-1", "storages": [{"id": "internal", "type": 3}]})");
    // 100APPLE at size 10 is in the cache, 100Apple isn't: it differs from both cached folders in
    // letter case alone, so folders have to be told apart by their exact code units.
    for (const QString& name : AwkwardNames) {
        tablets.Write(u"t"_qs, u"internal/DCIM/100APPLE/"_qs + name, QByteArray(10, 'j'));
        tablets.Write(u"t"_qs, u"internal/DCIM/100Apple/"_qs + name, QByteArray(10, 'j'));
    }
    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    const std::vector<TIPadImageItem*> listed = items.ListupImageItems(&storage);
    expected = listed;
    std::stable_sort(expected.begin(), expected.end(), ReferenceLess);
    ASSERT_EQ(listed.size(), size_t(AwkwardNames.size() * 2));
    EXPECT_EQ(KeysOf(listed), KeysOf(expected));
    // The cache gave its items the object id "id"; known photos must have taken over the device's.
    for (const TIPadImageItem* item : listed)
        EXPECT_NE(item->ObjectID(), u"id"_qs) << item->OriginalName().toStdString();
    // Of the 104 cached items, 26 are still on the device and 78 go; with the 26 new ones that
    // makes 52.
    EXPECT_EQ(items.Count(), AwkwardNames.size() * 2);
}
