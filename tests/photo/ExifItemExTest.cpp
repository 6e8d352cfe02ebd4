/*
 * Builds JPEG and TIFF images in memory from known EXIF values and checks what the reader gives
 * back for them. SitePhoto supplies the description, the tests change what they need in it, Loaded
 * runs the resulting bytes through the reader, and Observe packs the answers for one comparison
 * with Expected. Damage has three grades here: data without a usable EXIF header gives an empty
 * item and no exception, a bad entry disappears alone, and an oversized or cut main directory
 * raises.
 */
#include "photo/ExifItemEx.h"

#include "support/TestJpeg.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The photo information as the tablet app writes it: URL-encoded, hence ASCII.
const QByteArray PhotoInfo = "kokuban%3D%E5%B7%A5%E4%BA%8B&kouji=1";

// Expected repeats the values set here, so the two have to change together.
TTestExif SitePhoto(bool big)
{
    TTestExif exif;
    exif.BigEndian = big;
    exif.Make = "Apple";
    exif.Model = "iPad (第9世代)";
    exif.Software = "17.1";
    exif.DateTimeOriginal = "2024:01:05 12:00:00";
    exif.UserComment = TestUserComment("ASCII", PhotoInfo);
    exif.LensModel = "iPad back camera 3.3mm f/2.4";
    exif.Gps = TTestGps::Valid;
    return exif;
}

// The bytes come by value because QBuffer needs an array it may modify. Buffer and bytes end with
// this call, so the returned item has to answer later questions from what it holds itself.
// Exceptions of the load pass through to the caller.
TExifItemEx Loaded(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TExifItemEx exif;
    exif.LoadFromStream(buffer);
    return exif;
}

struct TObserved {
    bool IsExif;
    QString Maker, Model, Software, Comment;
    TDateTime Original;
    bool operator==(const TObserved&) const = default;
};
TObserved Observe(const TExifItemEx& exif)
{
    return {exif.IsExifFile(), exif.Maker(), exif.Model(), exif.SoftWare(), exif.UserComment(), exif.OriginalDT()};
}

// Stands after PhotoInfo because namespace-scope objects of one file are initialised in the order
// of their definitions. The comment is expected still URL-encoded: the reader doesn't decode it.
const TObserved Expected = {true, "Apple", QStringLiteral("iPad (第9世代)"), "17.1", QString::fromLatin1(PhotoInfo),
                            EncodeDateTime(2024, 1, 5, 12, 0, 0, 0)};

}  // namespace

TEST(ExifItemExTest, SameTextsAndDateInBothByteOrdersFromJpegTiffAndFile)
{
    QTemporaryDir dir;
    for (bool big : {false, true}) {
        const QByteArray jpeg = BuildTestJpeg(SitePhoto(big), {.Prefix = 128, .XmpFirst = false});
        const TExifItemEx fromJpeg = Loaded(jpeg);
        EXPECT_EQ(Observe(fromJpeg), Expected) << big;
        EXPECT_TRUE(fromJpeg.IsJPEG());
        EXPECT_EQ(fromJpeg.IsBigEndian(), big);
        // The TIFF mark 42 is stored as 2A 00 or 00 2A; read in the wrong order it would be
        // 0x2A00, or 10752.
        EXPECT_EQ(fromJpeg.TiffHeaderCode(), 42);
        // The EXIF segment behind an XMP one, without and with JFIF before them.
        for (bool app0 : {false, true})
            EXPECT_EQ(Observe(Loaded(BuildTestJpeg(SitePhoto(big), {.App0 = app0, .XmpFirst = true}))), Expected) << big;
        // Behind an APP1 segment whose length holds "Exif" and no TIFF header.
        for (int stub : {6, 7})
            EXPECT_EQ(Observe(Loaded(BuildTestJpeg(SitePhoto(big), {.ExifStub = stub}))), Expected) << big << stub;

        const TExifItemEx fromTiff = Loaded(BuildTestTiff(SitePhoto(big)));
        EXPECT_EQ(Observe(fromTiff), Expected) << big;
        EXPECT_FALSE(fromTiff.IsJPEG());

        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(big));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        TExifItemEx fromFile;
        fromFile.LoadFromFile(path);
        EXPECT_EQ(Observe(fromFile), Expected) << big;
        EXPECT_EQ(fromFile.FileName(), path);
    }
    TExifItemEx missing;
    // A file that can't be opened is an error, unlike a readable one without EXIF, which only
    // leaves the item empty.
    EXPECT_THROW(missing.LoadFromFile(dir.filePath(QStringLiteral("none.jpg"))), EFileStreamError);
}

TEST(ExifItemExTest, FileReadThroughItsWindowGivesWhatMemoryGives)
{
    // Values far beyond the first block of the file and one larger than any block.
    TTestExif exif = SitePhoto(true);
    // 204,801 bytes; a lost tail would show by the missing z as well as by the size.
    exif.UserComment = TestUserComment("ASCII", QByteArray(200 * 1024, 'a') + "z");
    exif.MoreExif.append(TTestTiffEntry::Ascii(42035, "Maker of the lens"));
    const QByteArray tiff = BuildTestTiff(exif);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big.tif")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tiff);
    file.close();
    TExifItemEx fromFile;
    fromFile.LoadFromFile(file.fileName());
    const TExifItemEx fromMemory = Loaded(tiff);
    // Two equal results could share a mistake, so the size and the lens text are also checked
    // against fixed values.
    EXPECT_EQ(Observe(fromFile), Observe(fromMemory));
    EXPECT_EQ(fromFile.UserComment().size(), 200 * 1024 + 1);
    ASSERT_NE(fromFile.Exif().GetTiffRecItem(42035), nullptr);
    EXPECT_EQ(fromFile.Exif().GetTiffRecItem(42035)->AsciiText(), QStringLiteral("Maker of the lens"));
}

// The value starts with an eight-byte character code that selects the decoding. For UNICODE a byte
// order mark decides first; without one, text from an old writer is taken in machine order and
// other text in the order of the file. The JIS and Shift-JIS cases meet in the same characters:
// JIS 39 29 corresponds to Shift-JIS 8D 48, and both give 工.
TEST(ExifItemExTest, UserCommentByCharacterCode)
{
    const QByteArray kanjiUtf16Le("\xE5\x5D\x8B\x4E", 4);  // 工事
    const QByteArray kanjiUtf16Be("\x5D\xE5\x4E\x8B", 4);
    struct Case {
        const char* Name;
        bool Big;
        QByteArray Software;
        QByteArray Value;
        QString Comment;
    } cases[] = {
        {"ASCII, URL-encoded", false, "", TestUserComment("ASCII", PhotoInfo), QString::fromLatin1(PhotoInfo)},
        {"ASCII, zero-padded", true, "", TestUserComment("ASCII", "abc" + QByteArray(5, '\0')), "abc"},
        {"undefined code, Shift-JIS", false, "", TestUserComment("", "\x8D\x48\x8E\x96"), QStringLiteral("工事")},
        {"code only", false, "", TestUserComment("ASCII", ""), ""},
        {"shorter than a code", false, "", QByteArray("ASC"), ""},
        {"UNICODE, file order little", false, "", TestUserComment("UNICODE", kanjiUtf16Le), QStringLiteral("工事")},
        {"UNICODE, file order big", true, "", TestUserComment("UNICODE", kanjiUtf16Be), QStringLiteral("工事")},
        {"UNICODE, mark FF FE in a big file", true, "", TestUserComment("UNICODE", "\xFF\xFE" + kanjiUtf16Le),
         QStringLiteral("工事")},
        {"UNICODE, mark FE FF in a little file", false, "", TestUserComment("UNICODE", "\xFE\xFF" + kanjiUtf16Be),
         QStringLiteral("工事")},
        {"UNICODE, old writer: machine order", true, "Zerv 3.2", TestUserComment("UNICODE", kanjiUtf16Le),
         QStringLiteral("工事")},
        {"UNICODE, newer writer: file order", true, "Zerv 4.1", TestUserComment("UNICODE", kanjiUtf16Be),
         QStringLiteral("工事")},
        {"JIS", false, "", TestUserComment("JIS", "\x1B$B9);v\x1B(B No.1"), QStringLiteral("工事 No.1")},
        {"JIS, half-width katakana by SO and SI", false, "", TestUserComment("JIS", "\x0E\x36\x0F-1"),
         QStringLiteral("ｶ-1")},
        // NEC special character, WAVE DASH and MINUS as the Shift-JIS comment gives them.
        {"JIS, code page 932's characters", false, "", TestUserComment("JIS", "\x1B$B-!!A!]\x1B(B"),
         QStringLiteral("①\uFF5E\uFF0D")},
        {"Shift-JIS, the same characters", false, "", TestUserComment("", "\x87\x40\x81\x60\x81\x7C"),
         QStringLiteral("①\uFF5E\uFF0D")},
    };
    for (const Case& c : cases) {
        TTestExif exif = SitePhoto(c.Big);
        // Replaces SitePhoto's software even when empty, since this text takes part in choosing
        // the UTF-16 byte order.
        exif.Software = c.Software;
        exif.UserComment = c.Value;
        EXPECT_EQ(Loaded(BuildTestJpeg(exif)).UserComment(), c.Comment) << c.Name;
    }
}

// A writer is old up to and including number 4: 4.0 passes and 4.01 doesn't. 3.2.1 is no single
// decimal number and is refused, the name is matched with its letter case, and the space before
// the number may be missing.
TEST(ExifItemExTest, OldWriterBySoftwareText)
{
    struct Case {
        const char* Software;
        bool Old;
    } cases[] = {{"Zerv 3.2.1", false}, {"Zerv 3.2", true}, {"Zerv 4", true},  {"Zerv4.0", true},
                 {"Zerv 4.01", false},  {"Zerv", false},     {"zerv 3", false}, {"Zerv .", false},
                 {"Zerv v2 build 9", true}, {"Other 3", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(TExifItemEx::IsOldWriterSoftware(QString::fromLatin1(c.Software)), c.Old) << c.Software;
}

TEST(ExifItemExTest, WhatIsNotExif)
{
    QByteArray badOrder = BuildTestJpeg(SitePhoto(false));
    // The length is given because the literal contains zero bytes. Six bytes further on starts the
    // TIFF header, whose first two bytes name the byte order.
    const qsizetype tiff = badOrder.indexOf(QByteArray("Exif\0\0", 6)) + 6;
    badOrder[tiff] = 'X';
    QByteArray badCode = BuildTestJpeg(SitePhoto(true));
    // The offset found in the little-endian image is used for the big-endian one too, so both must
    // have the same layout up to here. Big-endian 42 is 00 2A, which puts its low byte at offset
    // 3.
    badCode[tiff + 3] = 43;
    const QByteArray cases[] = {
        BuildTestJpeg(SitePhoto(false), {.Exif = false, .XmpFirst = true}),  // an XMP segment alone
        BuildTestJpeg(SitePhoto(false), {.Exif = false, .ExifStub = 7}),    // "Exif" with no room for a header
        BuildTestJpeg(SitePhoto(false), {.Exif = false}),
        badOrder,
        badCode,
        QByteArray(3000, 'x'),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        TExifItemEx exif;
        EXPECT_NO_THROW(exif = Loaded(bytes));
        EXPECT_FALSE(exif.IsExifFile());
        EXPECT_EQ(exif.UserComment(), QString());
        EXPECT_EQ(exif.OriginalDT(), 0);
    }
}

TEST(ExifItemExTest, BrokenEntriesAreDroppedAlone)
{
    for (bool big : {false, true}) {
        TTestExif exif = SitePhoto(big);
        exif.DateTimeOriginal = "2024:13:05 12:00:00";  // month 13
        // The declared count and offset stand last in an entry. Checks done in 32 bits would be
        // misled: 0x40000000 x 8 wraps to 0, and 0xFFFFFFF0 + 100 wraps to 84.
        exif.MoreExif = {
            // a billion RATIONALs: gigabytes asked for, far past the end
            {33434, 5, {}, {}, 0x40000000u, 8},
            // count x size overflows 32 bits: 0x20000001 x 8 = 8 (mod 2^32)
            {33437, 5, {}, {}, 0x20000001u, 8},
            // the value's end lies past the data
            {37377, 2, {}, {}, 100, 0xFFFFFFF0u},
            // field types outside 1 to 12
            {37378, 0, "abcd", {}, {}, {}},
            {37379, 13, "abcd", {}, {}, {}},
            TTestTiffEntry::Ascii(42035, "Lens maker"),
        };
        const TExifItemEx loaded = Loaded(BuildTestJpeg(exif));
        EXPECT_TRUE(loaded.IsExifFile());
        EXPECT_EQ(loaded.OriginalDT(), 0);
        EXPECT_EQ(loaded.UserComment(), QString::fromLatin1(PhotoInfo));
        for (quint16 tag : {33434, 33437, 37377, 37378, 37379})
            EXPECT_EQ(loaded.Exif().GetTiffRecItem(tag), nullptr) << tag;
        ASSERT_NE(loaded.Exif().GetTiffRecItem(42035), nullptr);
        EXPECT_EQ(loaded.Exif().GetTiffRecItem(42035)->AsciiText(), QStringLiteral("Lens maker"));
        // The date, the user comment, the lens model and the lens maker remain. The date's entry
        // counts although month 13 makes OriginalDT 0.
        EXPECT_EQ(loaded.Exif().EntryCount(), 4);
    }
}

TEST(ExifItemExTest, DirectoryLimitsAndTruncation)
{
    const auto withIfd0Entries = [](int count) {
        TTestExif exif = SitePhoto(false);
        // The GPS pointer would be a fifth entry of IFD0 and spoil the count: for 200, the loop
        // adds 196.
        exif.Gps = TTestGps::None;
        // Make, Model, Software and the Exif pointer are four.
        for (int i = 0; i < count - 4; ++i)
            exif.MoreIfd0.append(TTestTiffEntry::Short(quint16(40000 + i), 1));
        return BuildTestJpeg(exif);
    };
    EXPECT_EQ(Observe(Loaded(withIfd0Entries(200))), Expected);
    EXPECT_THROW(Loaded(withIfd0Entries(201)), EAbort);

    // IFD0 cut short raises; a GPS directory past the end is dropped and reading goes on.
    const QByteArray whole = BuildTestTiff(SitePhoto(true));
    // After the 8-byte header and the 2-byte count, 40 bytes have room for two whole entries of 12
    // bytes, fewer than IFD0 holds.
    EXPECT_THROW(Loaded(whole.left(40)), EReadError);
    TTestExif gpsPastEnd = SitePhoto(true);
    // Keeps the builder from writing a GPS pointer of its own beside the broken one with tag
    // 34853.
    gpsPastEnd.Gps = TTestGps::None;
    gpsPastEnd.MoreIfd0.append(TTestTiffEntry::Long(34853, 0x7FFFFFF0));
    const TExifItemEx loaded = Loaded(BuildTestJpeg(gpsPastEnd));
    EXPECT_EQ(Observe(loaded), Expected);
    EXPECT_EQ(loaded.Gps().EntryCount(), 0);
}
