#include "photo/IPadImageItems.h"

#include "photo/WPDStorage.h"
#include "shell/FileFunctions.h"
#include "support/FolderTablet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Fixture(const QString& name)
{
    return LoadFileBytes(QStringLiteral(TC_FIXTURES_DIR "/photo/") + name);
}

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
        EXPECT_EQ(second.OriginalModified(), 45383.5);
        EXPECT_EQ(second.CopiedFilePath(), u"/home/u/Pictures/TovelinConnect2020_iOS/県道工事/舗装工/20240401-093000.jpg"_qs) << v;
        EXPECT_EQ(second.CopiedSize(), 2048000);
        EXPECT_FALSE(second.Unnecessary());
        EXPECT_EQ(second.KoujiContractor(), v >= 2 ? u"株式会社 現場建設"_qs : QString()) << v;
        EXPECT_EQ(second.TemplateId(), v >= 2 ? 12 : 0);
        EXPECT_EQ(second.ExifDate(), v >= 3 ? 45383.39583333333 : 0.0);
        EXPECT_EQ(first.DeviceSerialId(), v >= 5 ? u"DK-1"_qs : QString());
        EXPECT_EQ(items.ToBytes(), Fixture(QStringLiteral("cache-v%1-as-v5.dat").arg(v))) << v;
    }
}

TEST(IPadImageItemsTest, UnsortedFileSortedAndDuplicatesMerged)
{
    TIPadImageItems items(u"SN-1"_qs);
    items.FromBytes(Fixture(u"cache-unsorted.dat"_qs));
    EXPECT_EQ(items.ToBytes(), Fixture(u"cache-v5-as-v5.dat"_qs));
}

TEST(IPadImageItemsTest, ForeignOrDamagedFilesRefused)
{
    const QByteArray good = Fixture(u"cache-v5.dat"_qs);
    QByteArray badSignature = good;
    badSignature[0] = 'I';
    QByteArray badVersion = good;
    badVersion[10] = 2;
    QByteArray itemVersion6 = good;
    itemVersion6[18] = 6;
    QByteArray hugeString = good;
    hugeString[25] = char(0x7f);
    QByteArray negativeCount = good;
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
        items.FromBytes(Fixture(u"cache-v4.dat"_qs));
        EXPECT_EQ(Raised<Exception>([&] { items.FromBytes(c.Bytes); }), QString::fromUtf8(c.Error)) << c.What;
        EXPECT_EQ(items.Count(), 0) << c.What;
    }
}

TEST(IPadImageItemsTest, LoadAndSaveInAFolder)
{
    QTemporaryDir dir;
    TIPadImageItems unknown{QString()};
    EXPECT_EQ(unknown.SerialNumber(), u"unknown"_qs);
    EXPECT_EQ(unknown.CacheFilePath(dir.path()), dir.filePath(u"unknown.dat"_qs));

    TIPadImageItems items(u"SN-1"_qs);
    EXPECT_EQ(Raised<Exception>([&] { items.LoadData(QString()); }), u"EIPadImageItemsError directory path is empty."_qs);
    EXPECT_EQ(Raised<Exception>([&] { items.SaveData(QString()); }), u"EIPadImageItemsError directory path is empty."_qs);
    const QString missing = dir.filePath(u"missing"_qs);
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
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0002.JPG"_qs, QByteArray(2048000, 'j'));
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0003.jpg"_qs, QByteArray(30, 'j'));
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0004.jpeg"_qs, QByteArray(30, 'j'));
    tablets.Write(t, u"internal/DCIM/100APPLE/IMG_0005.PNG"_qs, QByteArray(30, 'p'));
    tablets.Write(t, u"internal/DCIM/101APPLE/deep/IMG_0001.JPG"_qs, QByteArray(40, 'j'));
    tablets.Write(t, u"internal/Other/IMG_0009.JPG"_qs, QByteArray(40, 'j'));

    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    TIPadImageItems items(u"SN-1"_qs);
    // The cache knows IMG_0002 (copied) and IMG_0001 (no longer on the device).
    items.FromBytes(Fixture(u"cache-v5.dat"_qs));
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
