/*
 * Checks the functions that locate a JPEG's start, walk its APP segments, recognise an EXIF
 * identifier, swap 32-bit byte order and parse EXIF date texts. Inputs are built in memory and
 * read through a QBuffer, so both the returned offset and the position left in the device can be
 * checked. A missing start raises EAbort, while a failed marker search returns -1 and an unusable
 * date text gives 0.
 */
#include "photo/JpegHeader.h"

#include "support/TestJpeg.h"

#include <QBuffer>
#include <bit>
#include <gtest/gtest.h>

namespace {

QByteArray Jpeg(const TTestJpegLayout& layout) { return BuildTestJpeg(TTestExif{}, layout); }

}  // namespace

TEST(JpegHeaderTest, JpegStartFoundAtZeroAfterAPrefixOrByTheScan)
{
    struct Case {
        qsizetype Prefix;
        qint64 Start;
    } cases[] = {{0, 0}, {128, 128}, {1, 1}, {300, 300}, {1020, 1020}};
    for (const Case& c : cases) {
        QByteArray bytes = Jpeg({.Prefix = c.Prefix});
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(SeekJpegStart(buffer), c.Start) << c.Prefix;
        EXPECT_EQ(buffer.pos(), c.Start) << c.Prefix;
    }
}

TEST(JpegHeaderTest, NoJpegStartInTheFirstKilobyteAborts)
{
    // With 1023 prefix bytes the 0xFF is the last byte of the first kilobyte and its 0xD8 falls
    // outside. The last input needs its explicit length, since the literal would otherwise end at
    // its first zero byte.
    const QByteArray inputs[] = {Jpeg({.Prefix = 1023}), QByteArray("\xFF"), QByteArray(), QByteArray(2000, '\0'),
                                 QByteArray("\x00\x00\xFF", 3)};
    for (QByteArray bytes : inputs) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(SeekJpegStart(buffer), EAbort) << bytes.size();
    }
}

TEST(JpegHeaderTest, AppMarkerWalk)
{
    const QByteArray plain = Jpeg({});
    QByteArray pastEnd = plain;
    // The length is big-endian behind the two marker bytes, so 0x7F in its high byte makes it at
    // least 0x7F00, or 32512.
    pastEnd[2 + 2] = char(0x7F);  // APP0's length leads far past the end
    QByteArray notAMarker = plain;
    // Two SOI bytes plus an 18-byte APP0 segment put the APP1 marker at offset 20.
    notAMarker[2 + 18] = char(0x12);  // where the APP1 marker should begin
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int Index;
        qint64 Found;
    } cases[] = {
        {"APP1 after APP0", plain, 1, 2 + 18},
        {"APP0 at once", plain, 0, 2},
        {"APP1 behind a prefix", Jpeg({.Prefix = 300}), 1, 300 + 2 + 18},
        {"no APP1: stops at the scan", Jpeg({.Exif = false}), 1, -1},
        {"no APP2", plain, 2, -1},
        {"length past the end", pastEnd, 1, -1},
        {"no marker where one must stand", notAMarker, 1, -1},
        {"no JPEG", QByteArray(100, 'x'), 1, -1},
        {"cut inside the first segment", plain.left(8), 1, -1},
    };
    for (Case& c : cases) {
        QBuffer buffer(&c.Bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(FindAppMarker(&buffer, c.Index), c.Found) << c.Name;
        // The device position is checked only after a hit; a failed search promises nothing about
        // it here.
        if (c.Found >= 0) {
            EXPECT_EQ(buffer.pos(), c.Found) << c.Name;
        }
    }
    EXPECT_EQ(FindAppMarker(nullptr, 1), -1);
}

TEST(JpegHeaderTest, ExifIdentifierAndByteSwap)
{
    // Only the first four letters count, and their case matters; the two bytes behind them may be
    // anything.
    EXPECT_TRUE(IsExifIdentifier("Exif\0\0"));
    EXPECT_TRUE(IsExifIdentifier("ExifXY"));
    EXPECT_FALSE(IsExifIdentifier("exif\0\0"));
    EXPECT_FALSE(IsExifIdentifier("http:/"));
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
}

TEST(JpegHeaderTest, ExifDateTimeTexts)
{
    // As a day count this is 45296.5, the half being noon, which is the value whose bits are
    // compared at the end.
    const TDateTime noon = EncodeDateTime(2024, 1, 5, 12, 0, 0, 0);
    struct Case {
        const char* Text;
        TDateTime Value;
    } cases[] = {
        {"2024:01:05 12:00:00", noon},
        {"  2024:01:05 12:00:00 ", noon},
        {"2024:1:5 12:0:0", noon},
        {"2024:01:05  12:00", noon},
        {"2024:01:05", EncodeDate(2024, 1, 5)},
        {"2023:12:31 23:59:59", EncodeDateTime(2023, 12, 31, 23, 59, 59, 0)},
        {"2024:13:05 12:00:00", 0},
        {"2024:02:30 12:00:00", 0},
        {"2024:01:05 24:00:00", 0},
        {"2024:01:05 12:60:00", 0},
        {"0000:00:00 00:00:00", 0},
        {"    :  :     :  :  ", 0},
        {"", 0},
        {"2024-01-05 12:00:00", 0},
        {"2024/01/05 12:00:00", 0},
        {"24:01:05 12:00:00", 0},
        {"02024:01:05 12:00:00", 0},
        {"2024:01:05 12:00:00 x", 0},
        {"2024:01:05T12:00:00", 0},
        {"2024:001:05", 0},
        {"12:00:00", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExifTextToDateTime(QString::fromLatin1(c.Text)), c.Value) << c.Text;
    // The value the connect hash is built from, bit for bit.
    EXPECT_EQ(std::bit_cast<quint64>(ExifTextToDateTime(QStringLiteral("2024:01:05 12:00:00"))),
              0x40E61E1000000000ull);
}
