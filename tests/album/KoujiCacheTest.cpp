/*
 * Checks the cache of constructions in memory, as bytes and as a file. An entry is identified by
 * its name together with its reference number; adding or loading the same pair again merges into
 * the existing entry. TBytes builds files by hand, so that reading is tested against bytes the
 * cache did not write itself. The file tests use the program's one shared cache: LoadKoujiCache
 * makes it, RecordKoujiDeliveries and StoreKoujiCache write it and keep it, and SaveKoujiCache
 * writes and frees it.
 */
#include "album/KoujiCache.h"

#include "LogCapture.h"
#include "shell/AppFolders.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds cache files field by field, as an older or the current program wrote them.
class TBytes {
public:
    // Like the other writers it returns the builder itself, so a chain of calls reads in the order
    // of the fields in the file.
    TBytes& Raw(const QByteArray& bytes)
    {
        FBytes += bytes;
        return *this;
    }
    // The version comes before the count in the file, although the count is the first parameter.
    // With the 12 bytes of magic the header is 20 bytes long.
    TBytes& Header(qint32 count, qint32 version = 1)
    {
        // The length is given because the magic ends in two zero bytes; without it QByteArray
        // would stop at the first one and write 10 bytes.
        FBytes += QByteArray("KoujiCache\0\0", 12);
        return I32(version).I32(count);
    }
    TBytes& I32(qint32 value)
    {
        char raw[4];
        // The byte order is fixed to little-endian, so the built files are the same on any host.
        qToLittleEndian(value, raw);
        FBytes.append(raw, 4);
        return *this;
    }
    TBytes& F64(double value)
    {
        // memcpy moves the bit pattern of the double into an integer of the same size, which can
        // then be written in a fixed byte order without converting the value.
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        char raw[8];
        qToLittleEndian(bits, raw);
        FBytes.append(raw, 8);
        return *this;
    }
    // A string of an item version below 4: the bytes as they stand (code page 932).
    TBytes& Ansi(const QByteArray& bytes)
    {
        I32(qint32(bytes.size()));
        FBytes += bytes;
        return *this;
    }
    TBytes& Utf16(const QString& text)
    {
        // The length counts UTF-16 units, not bytes: "A" is written as 1 followed by two bytes.
        // Ansi above counts bytes.
        I32(qint32(text.size()));
        for (QChar c : text) {
            char raw[2];
            qToLittleEndian(c.unicode(), raw);
            FBytes.append(raw, 2);
        }
        return *this;
    }
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
};

// One item of the current version with every field.
TBytes& Item4(TBytes& b, const QString& name, int reference, const QString& company, double created, double modified,
              const QString& devices, const QString& apps, const QString& keys)
{
    // The order of the calls is the layout of a version 4 item. It differs from the parameters:
    // the reference number and the company come last.
    return b.I32(4).Utf16(name).F64(created).F64(modified).Utf16(devices).Utf16(apps).Utf16(keys).I32(reference).Utf16(
        company);
}

// Written as hex, so the bytes do not depend on the encoding of this source. The two characters
// take four bytes here, so Ansi writes the length 4 where Utf16 would write 2.
const QByteArray kGenbaCp932 = QByteArray::fromHex("8cbb8fea");          // 現場
const QByteArray kToaKensetsuCp932 = QByteArray::fromHex("938c889f8c9a90dd");  // 東亜建設

// A lookup that found nothing shows up as "nil" in the comparison instead of dereferencing a null
// pointer.
QStringList KeysOf(const TKoujiCacheItem* item) { return item ? item->PairingKeyList() : QStringList{QStringLiteral("nil")}; }

// Gives "name/reference number" in the order of the list, so one comparison checks content and
// sorting. The list must hold no null entry.
QStringList NamesOf(const TKoujiCacheItemList& list)
{
    QStringList names;
    for (const TKoujiCacheItem* item : list)
        names << item->KoujiName() + QLatin1Char('/') + QString::number(item->ReferenceNumber());
    return names;
}

}  // namespace

TEST(KoujiCacheTest, SavesTheFileByteForByte)
{
    TKoujiCache cache;
    // Name, company, reference number, time of the delivery and pairing key. The creation time is
    // not passed and is saved as 0.
    cache.AddKoujiInfo(QStringLiteral("A"), QStringLiteral("B"), 9, 1.5, QStringLiteral("k 1"));
    // The bytes are written out by hand so that a change to the format shows even if reading and
    // writing change together. The double 1.5 is 3FF8 followed by zeros, stored lowest byte first;
    // the key has a blank and is therefore quoted, which makes 5 units of it. Header and item come
    // to 20 + 58 = 78 bytes.
    const QByteArray golden = QByteArray::fromHex(
        "4b6f756a694361636865" "0000"  // magic
        "01000000"                     // file version
        "01000000"                     // one item
        "04000000"                     // item version
        "01000000" "4100"              // name "A"
        "0000000000000000"             // created 0
        "000000000000f83f"             // last modified 1.5
        "00000000"                     // device ids: empty
        "00000000"                     // app ids: empty
        "05000000" "22006b0020003100" "2200"  // pairing keys "\"k 1\""
        "09000000"                     // reference number
        "01000000" "4200");            // company "B"
    EXPECT_EQ(cache.ToBytes().toHex(), golden.toHex());

    TKoujiCache empty;
    EXPECT_EQ(empty.ToBytes(), QByteArray("KoujiCache\0\0\1\0\0\0\0\0\0\0", 20));
}

TEST(KoujiCacheTest, OtherItemVersionsLoadAndAreWrittenAsVersion4)
{
    TBytes file;
    file.Header(5);
    // Version 1: no reference number, no company; code page 932 text.
    file.I32(1).Ansi(kGenbaCp932 + "C").F64(40000.25).F64(45000.5).Ansi("dev1,dev2").Ansi("").Ansi("\"k 1\",k2");
    // Version 2: a reference number, no company.
    file.I32(2).Ansi(kGenbaCp932 + "B").F64(0).F64(1).Ansi("").Ansi("app1").Ansi("").I32(561);
    // Version 3: reference number and company, still code page 932.
    file.I32(3).Ansi(kGenbaCp932 + "A").F64(0).F64(2).Ansi("").Ansi("").Ansi("k3").I32(9).Ansi(kToaKensetsuCp932);
    // Version 4: UTF-16.
    Item4(file, QStringLiteral("現場A"), 11, QStringLiteral("東亜建設"), 0, 3, {}, {}, QStringLiteral("k4"));
    // A later version reads as version 4.
    file.I32(5).Utf16(QStringLiteral("現場D")).F64(0).F64(4).Utf16({}).Utf16(QStringLiteral("app5")).Utf16(
        QStringLiteral("k5")).I32(801).Utf16(QStringLiteral("会社"));

    TKoujiCache cache;
    ASSERT_EQ(cache.FromBytes(file.Bytes()), TKoujiCacheLoad::Loaded);
    TKoujiCacheItemList all;
    cache.ListupKouji(QString(), all);
    // The file holds the items in another order. The listing sorts by name and then by reference
    // number as a number: 9 comes before 11, which as text would be the other way round.
    EXPECT_EQ(NamesOf(all), QStringList({"現場A/9", "現場A/11", "現場B/561", "現場C/0", "現場D/801"}));

    // The version 1 item has no reference number in the file, so it is found under 0.
    const TKoujiCacheItem* v1 = cache.FindKoujiCacheItem(QStringLiteral("現場C"), 0);
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->CompanyName(), QString());
    EXPECT_EQ(v1->CreatedDate(), 40000.25);
    EXPECT_EQ(v1->LastModified(), 45000.5);
    EXPECT_EQ(v1->DeviceIdList(), QStringList({"dev1", "dev2"}));
    EXPECT_EQ(v1->AppIdList(), QStringList());
    EXPECT_EQ(v1->PairingKeyList(), QStringList({"k 1", "k2"}));
    EXPECT_EQ(cache.FindKoujiCacheItem(QStringLiteral("現場B"), 561)->AppIdList(), QStringList({"app1"}));
    EXPECT_EQ(cache.FindKoujiCacheItem(QStringLiteral("現場A"), 9)->CompanyName(), QStringLiteral("東亜建設"));

    // Written back: all version 4, UTF-16, in lookup order.
    TBytes expected;
    expected.Header(5);
    Item4(expected, QStringLiteral("現場A"), 9, QStringLiteral("東亜建設"), 0, 2, {}, {}, QStringLiteral("k3"));
    Item4(expected, QStringLiteral("現場A"), 11, QStringLiteral("東亜建設"), 0, 3, {}, {}, QStringLiteral("k4"));
    Item4(expected, QStringLiteral("現場B"), 561, {}, 0, 1, {}, QStringLiteral("app1"), {});
    Item4(expected, QStringLiteral("現場C"), 0, {}, 40000.25, 45000.5, QStringLiteral("dev1,dev2"), {},
          QStringLiteral("\"k 1\",k2"));
    Item4(expected, QStringLiteral("現場D"), 801, QStringLiteral("会社"), 0, 4, {}, QStringLiteral("app5"),
          QStringLiteral("k5"));
    EXPECT_EQ(cache.ToBytes().toHex(), expected.Bytes().toHex());
}

TEST(KoujiCacheTest, CommaTextOfTheLists)
{
    // Each case goes through a load and a save. Only the unquoted blank comes back in another
    // form: "a b" is read as two keys and written as "a,b".
    struct Case {
        QString Stored;          // the pairing keys as the file holds them
        QStringList Keys;        // as read
        QString Written;         // as written back
    };
    const Case cases[] = {
        {"", {}, ""},
        {"a,b", {"a", "b"}, "a,b"},
        {"a b", {"a", "b"}, "a,b"},                        // an unquoted blank separates
        {"\"a b\"", {"a b"}, "\"a b\""},                   // a key with a blank survives
        {"\"a,b\",\"q\"\"x\"", {"a,b", "q\"x"}, "\"a,b\",\"q\"\"x\""},
        {"\"\"", {""}, "\"\""},                             // one empty entry
        {"a,b,", {"a", "b", ""}, "a,b,"},                   // a trailing comma adds an empty entry
        {"\"\t\"", {"\t"}, "\"\t\""},                       // a control character is quoted
    };
    // The empty text means no entry, while a pair of quotes means one empty entry; the two must
    // stay apart in both directions. A doubled quote inside quotes stands for one: "q""x" is the
    // key q"x.
    for (const Case& c : cases) {
        TBytes file;
        Item4(file.Header(1), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, c.Stored);
        TKoujiCache cache;
        ASSERT_EQ(cache.FromBytes(file.Bytes()), TKoujiCacheLoad::Loaded) << c.Stored.toStdString();
        EXPECT_EQ(KeysOf(cache.FindKoujiCacheItem(QStringLiteral("X"), 9)), c.Keys) << c.Stored.toStdString();
        TBytes expected;
        Item4(expected.Header(1), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, c.Written);
        EXPECT_EQ(cache.ToBytes().toHex(), expected.Bytes().toHex()) << c.Stored.toStdString();
    }
}

TEST(KoujiCacheTest, ForeignFilesLeaveTheCacheEmpty)
{
    TBytes good;
    Item4(good.Header(1), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, {});
    // The first and the last of the 12 magic bytes are changed in turn, so a comparison that
    // ignores case or stops at the zeros would be noticed.
    QByteArray badMagic = good.Bytes();
    badMagic[0] = 'k';
    QByteArray noZeros = good.Bytes();
    noZeros[11] = ' ';
    TBytes version2;
    // An unknown version of the file is refused as a whole, unlike a later version of an item,
    // which is read as version 4.
    Item4(version2.Header(1, 2), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, {});
    TBytes version0;
    version0.Header(0, 0);
    for (const QByteArray& bytes : {badMagic, noZeros, version2.Bytes(), version0.Bytes(), QByteArray()}) {
        TKoujiCache cache;
        // The entry is there beforehand to show that a refused file also clears what the cache
        // held.
        cache.AddKoujiInfo(QStringLiteral("old"), {}, 9, 1, {});
        EXPECT_EQ(cache.FromBytes(bytes), TKoujiCacheLoad::Foreign) << bytes.toHex().toStdString();
        EXPECT_EQ(cache.Count(), 0);
    }
}

TEST(KoujiCacheTest, ACutFileKeepsTheItemsReadCompletely)
{
    TBytes file;
    file.Header(3);
    file.I32(3).Ansi(kGenbaCp932).F64(0).F64(1).Ansi("d").Ansi("a").Ansi("k").I32(9).Ansi(kToaKensetsuCp932);
    // The first item ends at byte 79, so a cut to 78 bytes keeps no item and a cut to 79 keeps
    // one.
    const qsizetype firstEnd = file.Bytes().size();
    Item4(file, QStringLiteral("現場B"), 11, QStringLiteral("会社"), 0, 2, QStringLiteral("d"), QStringLiteral("a"),
          QStringLiteral("k"));
    const qsizetype secondEnd = file.Bytes().size();
    file.I32(1).Ansi("C").F64(0).F64(3).Ansi("").Ansi("").Ansi("");
    const QByteArray whole = file.Bytes();

    for (qsizetype size = 0; size < whole.size(); ++size) {
        TKoujiCache cache;
        const TKoujiCacheLoad result = cache.FromBytes(whole.left(size));
        // The magic and the file version take 12 + 4 = 16 bytes. Below that the file cannot be
        // recognised and is foreign; from there on it is ours but damaged, also at 16 to 19 bytes,
        // where the count itself is cut.
        EXPECT_EQ(result, size < 16 ? TKoujiCacheLoad::Foreign : TKoujiCacheLoad::Damaged) << size;
        // An item counts only once its last byte is there; a partly read one is dropped and not
        // kept with empty fields.
        EXPECT_EQ(cache.Count(), size < firstEnd ? 0 : size < secondEnd ? 1 : 2) << size;
    }
    TKoujiCache cache;
    EXPECT_EQ(cache.FromBytes(whole), TKoujiCacheLoad::Loaded);
    EXPECT_EQ(cache.Count(), 3);
}

TEST(KoujiCacheTest, ImpossibleCountsAndLengthsAreBoundedByTheBytesLeft)
{
    struct Case {
        const char* What;
        QByteArray Bytes;
        int Kept;
    };
    TBytes hugeCount;
    // The count promises 0x7fffffff items and one follows. That one is kept, and the missing rest
    // makes the file damaged.
    Item4(hugeCount.Header(0x7fffffff), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, {});
    TBytes hugeName;
    Item4(hugeName.Header(2), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, {});
    // Twice 0x7fffffff, the size of this name in bytes, no longer fits a signed 32-bit number. The
    // length has to be checked against the four bytes left before anything is reserved or
    // multiplied in that type.
    hugeName.I32(4).I32(0x7fffffff).Raw("abcd");
    TBytes hugeAnsi;
    hugeAnsi.Header(1).I32(3).I32(0x40000000).Raw("abcd");
    TBytes laterItemCut;
    Item4(laterItemCut.Header(2), QStringLiteral("X"), 9, {}, 0, 0, {}, {}, {});
    // The item breaks off after its creation time. Its later version does not excuse missing
    // fields.
    laterItemCut.I32(5).Utf16(QStringLiteral("Y")).F64(0);
    TBytes negativeCount;
    // A negative count is damage and not an empty cache, although both leave no entry.
    negativeCount.Header(-1);
    const Case cases[] = {
        {"count", hugeCount.Bytes(), 1},
        {"utf16 length", hugeName.Bytes(), 1},
        {"ansi length", hugeAnsi.Bytes(), 0},
        {"cut item of a later version", laterItemCut.Bytes(), 1},
        {"negative count", negativeCount.Bytes(), 0},
    };
    for (const Case& c : cases) {
        TKoujiCache cache;
        EXPECT_EQ(cache.FromBytes(c.Bytes), TKoujiCacheLoad::Damaged) << c.What;
        EXPECT_EQ(cache.Count(), c.Kept) << c.What;
    }
}

TEST(KoujiCacheTest, AddKoujiInfoRecordsDeliveries)
{
    TKoujiCache cache;
    // The test reads a9 and a11 again after further entries were added, so the pointers returned
    // must stay valid while the cache grows.
    TKoujiCacheItem* a9 = cache.AddKoujiInfo(QStringLiteral("現場A"), QStringLiteral("東亜建設"), 9, 100, QStringLiteral("P1"));
    TKoujiCacheItem* a11 = cache.AddKoujiInfo(QStringLiteral("現場A"), QString(), 11, 50, QString());
    ASSERT_NE(a9, a11);
    // An older delivery keeps the later time but still replaces the company, even by
    // an empty one; a key is added once.
    EXPECT_EQ(cache.AddKoujiInfo(QStringLiteral("現場A"), QStringLiteral("新会社"), 9, 90, QStringLiteral("P2")), a9);
    // The delivery at 90 came after the one at 100: the time keeps the larger value, 100, while
    // the company is taken from the latest call.
    EXPECT_EQ(a9->LastModified(), 100);
    EXPECT_EQ(a9->CompanyName(), QStringLiteral("新会社"));
    cache.AddKoujiInfo(QStringLiteral("現場A"), QString(), 9, 120, QStringLiteral("P1"));
    EXPECT_EQ(a9->LastModified(), 120);
    EXPECT_EQ(a9->CompanyName(), QString());
    EXPECT_EQ(a9->PairingKeyList(), QStringList({"P1", "P2"}));
    // Pairing keys are compared with case.
    EXPECT_FALSE(a9->HasPairingKey(QStringLiteral("p1")));
    // The empty key passed for this entry is not stored as a key.
    EXPECT_EQ(a11->PairingKeyList(), QStringList());
    EXPECT_EQ(a9->CreatedDate(), 0);

    // Names the collation may rate equal (full- and half-width) stay distinct entries.
    TKoujiCacheItem* wide = cache.AddKoujiInfo(QStringLiteral("現場Ａ"), QString(), 9, 1, QStringLiteral("W"));
    EXPECT_NE(wide, a9);
    EXPECT_EQ(cache.FindKoujiCacheItem(QStringLiteral("現場Ａ"), 9), wide);
    EXPECT_EQ(cache.FindKoujiCacheItem(QStringLiteral("現場A"), 9), a9);
    EXPECT_EQ(a9->PairingKeyList(), QStringList({"P1", "P2"}));
    EXPECT_EQ(cache.Count(), 3);

    // The same pairs after a save and a load: found again, no third entry.
    TKoujiCache loaded;
    ASSERT_EQ(loaded.FromBytes(cache.ToBytes()), TKoujiCacheLoad::Loaded);
    // Saving, loading and saving again gives the same bytes, so the order of entries that the
    // collation rates equal is stable too.
    EXPECT_EQ(loaded.ToBytes(), cache.ToBytes());
    ASSERT_TRUE(loaded.FindKoujiCacheItem(QStringLiteral("現場A"), 9));
    ASSERT_TRUE(loaded.FindKoujiCacheItem(QStringLiteral("現場A"), 11));
    EXPECT_FALSE(loaded.FindKoujiCacheItem(QStringLiteral("現場A"), 10));
    loaded.AddKoujiInfo(QStringLiteral("現場A"), QString(), 11, 0, QString());
    EXPECT_EQ(loaded.Count(), 3);
}

TEST(KoujiCacheTest, ListingsAndOrders)
{
    TKoujiCache cache;
    // An empty cache has no normal entry, and the reference numbers 561, 661 and 801 below do not
    // make one. The 9 added at the end does, even without a pairing key.
    EXPECT_FALSE(cache.HasNormalKouji());
    cache.AddKoujiInfo(QStringLiteral("現場C"), {}, 561, 3, QStringLiteral("P1"));
    cache.AddKoujiInfo(QStringLiteral("現場A"), {}, 661, 1, QStringLiteral("P2"));
    cache.AddKoujiInfo(QStringLiteral("現場B"), {}, 801, 2, QStringLiteral("P1"));
    EXPECT_FALSE(cache.HasNormalKouji());

    TKoujiCacheItemList list;
    list.push_back(nullptr);  // kept: the listing appends
    cache.ListupKouji(QStringLiteral("P1"), list);
    ASSERT_EQ(list.size(), 3u);
    // The null entry has done its work once the size is checked; NamesOf would dereference it.
    list.erase(list.begin());
    EXPECT_EQ(NamesOf(list), QStringList({"現場B/801", "現場C/561"}));
    list.clear();
    // The filter compares with case, so "p1" finds nothing. The empty filter below lists all
    // entries.
    cache.ListupKouji(QStringLiteral("p1"), list);
    EXPECT_TRUE(list.empty());
    cache.ListupKouji(QString(), list);
    EXPECT_EQ(NamesOf(list), QStringList({"現場A/661", "現場B/801", "現場C/561"}));

    // The order is newest first: the times 3, 2 and 1 give C, B, A.
    std::stable_sort(list.begin(), list.end(), CompareKoujiCacheItemsByLastModified);
    EXPECT_EQ(NamesOf(list), QStringList({"現場C/561", "現場B/801", "現場A/661"}));

    cache.AddKoujiInfo(QStringLiteral("現場D"), {}, 9, 0, {});
    EXPECT_TRUE(cache.HasNormalKouji());
}

TEST(KoujiCacheTest, DuplicatePairsInAFileBecomeOneEntry)
{
    TBytes file;
    file.Header(2);
    Item4(file, QStringLiteral("X"), 9, QStringLiteral("c1"), 0, 5, QStringLiteral("d1"), QStringLiteral("a1,a2"),
          QStringLiteral("k1"));
    Item4(file, QStringLiteral("X"), 9, QStringLiteral("c2"), 0, 7, QStringLiteral("d2,d1"), QStringLiteral("a2"),
          QStringLiteral("k2,k1"));
    TKoujiCache cache;
    // Two items with the same pair are not damage: the load succeeds and merges them.
    ASSERT_EQ(cache.FromBytes(file.Bytes()), TKoujiCacheLoad::Loaded);
    ASSERT_EQ(cache.Count(), 1);
    const TKoujiCacheItem* item = cache.FindKoujiCacheItem(QStringLiteral("X"), 9);
    EXPECT_EQ(item->LastModified(), 7);
    // The lists are united in the order of first appearance. From "k2,k1" only k2 is new and goes
    // to the end, giving k1, k2; the larger time, 7, is kept.
    EXPECT_EQ(item->PairingKeyList(), QStringList({"k1", "k2"}));
    EXPECT_EQ(item->DeviceIdList(), QStringList({"d1", "d2"}));
    EXPECT_EQ(item->AppIdList(), QStringList({"a1", "a2"}));
}

// Gives the file tests a data folder of their own and a fixed time, which makes the time stamp in
// the name of a damaged file predictable.
class KoujiCacheFileTest : public ::testing::Test {
protected:
    QString DataFile(const QString& name) const { return QDir(GetAppDataDir()).filePath(name); }
    // Hidden files are listed too, so that a temporary file left behind would show. Sorting by
    // name gives a fixed order to compare with.
    QStringList DataFiles() const { return QDir(GetAppDataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        // "missing" stands for a file that cannot be opened, which keeps it apart from an empty
        // one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
};

TEST_F(KoujiCacheFileTest, StartAndEndOfTheProgram)
{
    // Nothing stored: an empty cache, saved as "KoujiCache2" (the folder is created).
    LoadKoujiCache();
    ASSERT_TRUE(KoujiCache());
    EXPECT_EQ(KoujiCache()->Count(), 0);
    KoujiCache()->AddKoujiInfo(QStringLiteral("現場A"), {}, 9, 1, QStringLiteral("P"));
    // The bytes are taken before the save because SaveKoujiCache frees the cache, after which
    // there is nothing left to compare with.
    const QByteArray saved = KoujiCache()->ToBytes();
    EXPECT_TRUE(SaveKoujiCache());
    EXPECT_FALSE(KoujiCache());
    EXPECT_EQ(Read(DataFile(QStringLiteral("KoujiCache2"))), saved);
    // Without a loaded cache there is nothing to save and the call returns false.
    EXPECT_FALSE(SaveKoujiCache());

    // With both names present only "KoujiCache2" is read; the older file is never written.
    TKoujiCache old;
    old.AddKoujiInfo(QStringLiteral("旧"), {}, 9, 1, {});
    WriteTestFile(DataFile(QStringLiteral("KoujiCache")), old.ToBytes());
    LoadKoujiCache();
    EXPECT_TRUE(KoujiCache()->FindKoujiCacheItem(QStringLiteral("現場A"), 9));
    EXPECT_FALSE(KoujiCache()->FindKoujiCacheItem(QStringLiteral("旧"), 9));
    // This save is needed to free the shared cache before it is loaded again below.
    SaveKoujiCache();

    // Only the older name: read from it, saved under the new one.
    QFile::remove(DataFile(QStringLiteral("KoujiCache2")));
    LoadKoujiCache();
    EXPECT_TRUE(KoujiCache()->FindKoujiCacheItem(QStringLiteral("旧"), 9));
    EXPECT_TRUE(SaveKoujiCache());
    EXPECT_EQ(Read(DataFile(QStringLiteral("KoujiCache2"))), old.ToBytes());
    // The older file still holds its bytes after the save, so a program that knows only that name
    // can go on reading it.
    EXPECT_EQ(Read(DataFile(QStringLiteral("KoujiCache"))), old.ToBytes());
    EXPECT_EQ(DataFiles(), QStringList({"KoujiCache", "KoujiCache2"}));
}

TEST_F(KoujiCacheFileTest, ADamagedFileIsMovedAsideBeforeItIsReplaced)
{
    TLogCapture log(FRoot);
    TBytes file;
    Item4(file.Header(2), QStringLiteral("現場A"), 9, {}, 0, 1, {}, {}, QStringLiteral("P"));
    // The header announces two items, and the second ends after a name length of 100 with no name
    // behind it. The load therefore keeps one entry and finds the file damaged.
    file.I32(4).I32(100);
    ASSERT_TRUE(WriteTestFile(DataFile(QStringLiteral("KoujiCache2")), file.Bytes()));

    LoadKoujiCache();
    EXPECT_EQ(KoujiCache()->Count(), 1);
    KoujiCache()->AddKoujiInfo(QStringLiteral("現場B"), {}, 9, 2, QStringLiteral("P"));
    // Holds the entry rescued from the damaged file and the new one, which is what the replacing
    // file must contain.
    const QByteArray saved = KoujiCache()->ToBytes();
    EXPECT_TRUE(SaveKoujiCache());
    EXPECT_EQ(DataFiles(), QStringList({"KoujiCache2", "KoujiCache2.damaged-20260401-093015"}));
    // The file set aside has the original bytes, including the part that could not be read.
    EXPECT_EQ(Read(DataFile(QStringLiteral("KoujiCache2.damaged-20260401-093015"))), file.Bytes());
    EXPECT_EQ(Read(DataFile(QStringLiteral("KoujiCache2"))), saved);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("damaged"))) << log.Text().toStdString();

    // A sound file is replaced in place.
    LoadKoujiCache();
    EXPECT_EQ(KoujiCache()->Count(), 2);
    EXPECT_TRUE(SaveKoujiCache());
    // No second file is set aside: the load before this save found the file sound.
    EXPECT_EQ(DataFiles().size(), 2);
}

TEST_F(KoujiCacheFileTest, AFailedSaveIsLoggedAndFreesTheCache)
{
    TLogCapture log(FRoot);
    LoadKoujiCache();
    KoujiCache()->AddKoujiInfo(QStringLiteral("現場A"), {}, 9, 1, QStringLiteral("P"));
    // A folder where the file should be: nothing can replace it.
    ASSERT_TRUE(QDir().mkpath(DataFile(QStringLiteral("KoujiCache2"))));
    EXPECT_FALSE(SaveKoujiCache());
    // The cache is freed although the save failed, so a delivery not stored before is gone then.
    EXPECT_FALSE(KoujiCache());
    EXPECT_TRUE(log.Text().contains(QStringLiteral("KoujiCache"))) << log.Text().toStdString();
    // The folder is still there; the failed save did not remove it to make room.
    EXPECT_TRUE(QFileInfo(DataFile(QStringLiteral("KoujiCache2"))).isDir());
}

// A delivery is in the file as soon as it is recorded, not only at the program's end;
// the cache stays loaded. A store that fails keeps the record in memory, and the next
// one writes it.
TEST_F(KoujiCacheFileTest, RecordedDeliveriesAreStoredAtOnce)
{
    TLogCapture log(FRoot);
    EXPECT_FALSE(RecordKoujiDeliveries(QStringLiteral("現場A"), {}, 9, 1, {QStringLiteral("P")}));  // no cache yet
    LoadKoujiCache();
    EXPECT_TRUE(RecordKoujiDeliveries(QStringLiteral("現場A"), QStringLiteral("東亜建設"), 9, 45000.5,
                                      {QStringLiteral("P1"), QStringLiteral("P 2")}));
    ASSERT_TRUE(KoujiCache());
    // A second cache reads the file from disk while the shared one stays loaded, which proves that
    // the delivery was written and is not just held in memory.
    TKoujiCache stored;
    ASSERT_EQ(stored.LoadFromFile(DataFile(QStringLiteral("KoujiCache2"))), TKoujiCacheLoad::Loaded);
    const TKoujiCacheItem* item = stored.FindKoujiCacheItem(QStringLiteral("現場A"), 9);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->CompanyName(), QStringLiteral("東亜建設"));
    EXPECT_EQ(item->LastModified(), 45000.5);
    EXPECT_EQ(item->PairingKeyList(), QStringList({"P1", "P 2"}));
    EXPECT_EQ(DataFiles(), QStringList({"KoujiCache2"}));  // no temporary file left

    const QString path = DataFile(QStringLiteral("KoujiCache2"));
    // The file gives way to a folder of the same name, so the next store must fail.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(RecordKoujiDeliveries(QStringLiteral("現場B"), {}, 9, 2, {QStringLiteral("P1")}));
    // The false result concerns only the file; the delivery itself was recorded.
    EXPECT_TRUE(KoujiCache()->FindKoujiCacheItem(QStringLiteral("現場B"), 9));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("KoujiCache"))) << log.Text().toStdString();
    ASSERT_TRUE(QDir(path).removeRecursively());
    // A store without a new delivery writes whatever the cache holds, so the entry that failed
    // before reaches the file and the count becomes 2.
    EXPECT_TRUE(StoreKoujiCache());
    ASSERT_EQ(stored.LoadFromFile(path), TKoujiCacheLoad::Loaded);
    EXPECT_EQ(stored.Count(), 2);
    // The stores before it left the cache loaded, so this save still has something to write. It
    // also frees the shared cache, which no fixture member does.
    EXPECT_TRUE(SaveKoujiCache());
}
