#include "photo/RecoverGPS.h"

#include "album/LogCapture.h"
#include "photo/ByteReader.h"
#include "photo/ExifItemEx.h"
#include "support/TestJpeg.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Two SHORT entries behind the GPS directory's own: a pair (inline, 4 bytes) and three
// (out of line, rebased by the repair).
constexpr quint16 kShortPair = 0x8001, kShortThree = 0x8002;

TTestExif GpsPhoto(bool big, TTestGps gps, bool versionFirst = false, const QByteArray& lens = "iPad back camera")
{
    TTestExif exif;
    exif.BigEndian = big;
    exif.DateTimeOriginal = "2024:01:05 12:00:00";
    exif.LensModel = lens;
    exif.Gps = gps;
    exif.GpsVersionFirst = versionFirst;
    exif.MoreGps = {{kShortPair, 3, {}, {7, 8}, {}, {}}, {kShortThree, 3, {}, {1, 2, 3}, {}, {}}};
    return exif;
}

// The tablet's layout: the directory whole behind the LensModel text, its value offsets
// right, the pointer pastBy bytes past the end of the TIFF data.
TTestExif PointerPastEndBehindLens(bool big, quint32 pastBy = 0x1000)
{
    TTestExif exif = GpsPhoto(big, TTestGps::PointerPastEnd);
    exif.GpsPastEnd = pastBy;
    return exif;
}

// One more RATIONAL whose offset lies outside the TIFF data however it is read.
TTestExif WithValueOutside(TTestExif exif)
{
    exif.MoreGps.append({0x8003, 5, {}, {}, 1, 0x7FFFFFF0});
    return exif;
}

TTestExif GpsPointerPastTheEnd(bool big)
{
    TTestExif exif = GpsPhoto(big, TTestGps::None);
    exif.MoreIfd0.append(TTestTiffEntry::Long(34853, 0x7FFFFFF0));
    return exif;
}

bool HasError(QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return TRecoverGPS::HasGPSTagError(buffer);
}

bool Recover(QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    return TRecoverGPS::RecoverGPSTagError(buffer);
}

// Positions of the bytes that differ.
QList<qint64> Changed(const QByteArray& a, const QByteArray& b)
{
    QList<qint64> changed;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            changed.append(i);
    return changed;
}

}  // namespace

TEST(RecoverGPSTest, CheckAndRepairInBothByteOrders)
{
    struct Case {
        const char* Name;
        TTestExif Exif;
        TTestJpegLayout Layout;
        bool Error;
        bool Repaired;
    } cases[] = {
        {"no GPS", GpsPhoto(false, TTestGps::None), {}, false, false},
        {"valid, little", GpsPhoto(false, TTestGps::Valid), {}, false, false},
        {"valid, big", GpsPhoto(true, TTestGps::Valid), {}, false, false},
        {"valid, GPSVersionID first", GpsPhoto(false, TTestGps::Valid, true), {}, false, false},
        {"valid, GPSVersionID first, big", GpsPhoto(true, TTestGps::Valid, true), {}, false, false},
        {"damaged, little", GpsPhoto(false, TTestGps::Damaged), {}, true, true},
        {"damaged, big", GpsPhoto(true, TTestGps::Damaged), {}, true, true},
        {"damaged, padded, big", GpsPhoto(true, TTestGps::DamagedPadded), {}, true, true},
        {"damaged, GPSVersionID first", GpsPhoto(false, TTestGps::Damaged, true), {}, true, true},
        {"damaged, behind an XMP segment", GpsPhoto(true, TTestGps::Damaged), {.XmpFirst = true}, true, true},
        {"damaged, behind a prefix", GpsPhoto(false, TTestGps::Damaged), {.Prefix = 128}, true, true},
        // An APP1 segment too short for EXIF data is passed over, whatever it holds.
        {"damaged, behind an APP1 of 6 bytes holding Exif", GpsPhoto(false, TTestGps::Damaged), {.ExifStub = 6}, true, true},
        {"damaged, behind an APP1 of 7 bytes holding Exif", GpsPhoto(true, TTestGps::Damaged), {.ExifStub = 7}, true, true},
        // The offsets are right as they stand: only the pointer moves.
        {"pointer past the end, directory behind LensModel", PointerPastEndBehindLens(false), {}, true, true},
        {"pointer past the end, directory behind LensModel, big", PointerPastEndBehindLens(true), {}, true, true},
        // Just past the end the offsets rebased would lie inside too, at the wrong bytes.
        {"pointer just past the end, directory behind LensModel", PointerPastEndBehindLens(false, 0), {}, true, true},
        {"pointer just past the end, directory behind LensModel, big", PointerPastEndBehindLens(true, 0), {}, true,
         true},
        // A value outside the TIFF data whether rebased or not: no repair.
        {"damaged, a value outside", WithValueOutside(GpsPhoto(false, TTestGps::Damaged)), {}, true, false},
        {"pointer past the end, a value outside, big", WithValueOutside(PointerPastEndBehindLens(true)), {}, true, false},
        // A little-endian entry count has its low byte first: the zero padding byte is
        // not recognised, and the photo stays damaged.
        {"damaged, padded, little", GpsPhoto(false, TTestGps::DamagedPadded), {}, true, false},
        {"damaged without LensModel", GpsPhoto(true, TTestGps::Damaged, false, ""), {}, true, false},
        // Nothing behind LensModel to point at: damaged for good.
        {"GPSVersionID alone", GpsPhoto(false, TTestGps::VersionOnly), {}, true, false},
        {"GPSVersionID alone, big", GpsPhoto(true, TTestGps::VersionOnly), {}, true, false},
        {"pointer past the end", GpsPointerPastTheEnd(false), {}, true, false},
        {"pointer past the end, big", GpsPointerPastTheEnd(true), {}, true, false},
        {"no EXIF", GpsPhoto(false, TTestGps::Damaged), {.Exif = false}, false, false},
    };
    for (const Case& c : cases) {
        TTestGpsFields fields;
        const QByteArray original = BuildTestJpeg(c.Exif, c.Layout, &fields);
        QByteArray bytes = original;
        EXPECT_EQ(HasError(bytes), c.Error) << c.Name;
        EXPECT_EQ(Recover(bytes), c.Repaired) << c.Name;
        ASSERT_EQ(bytes.size(), original.size()) << c.Name;
        if (!c.Repaired) {
            EXPECT_EQ(bytes, original) << c.Name;
            continue;
        }
        EXPECT_FALSE(HasError(bytes)) << c.Name;
        // Only the pointer and the value offsets of the GPS directory changed.
        QList<qint64> fieldBytes;
        for (qint64 field : QList<qint64>{fields.PointerField} + fields.OffsetFields)
            for (int i = 0; i < 4; ++i)
                fieldBytes.append(field + i);
        for (qint64 pos : Changed(original, bytes))
            EXPECT_TRUE(fieldBytes.contains(pos)) << c.Name << " byte " << pos;
        // And every value now reads where it is (the TIFF block read alone: the reader
        // itself takes only a first APP1 segment).
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray tiff = bytes.mid(TRecoverGPS::GetExifApp1Pos(&buffer));
        TByteReader reader(tiff);
        TExifItemEx exif;
        exif.LoadFromStream(reader);
        EXPECT_EQ(exif.Ifd0().GPSOffSet(), fields.RightPointer) << c.Name;
        for (quint16 tag : {2, 4, 6, 7, 29}) {
            const TTiffRecItem* item = exif.Gps().GetTiffRecItem(tag);
            ASSERT_NE(item, nullptr) << c.Name << " tag " << tag;
            EXPECT_EQ(item->Buf(), TestGpsValue(tag, c.Exif.BigEndian)) << c.Name << " tag " << tag;
        }
        EXPECT_EQ(exif.Gps().GetAsciiTextEx(TExifInfoType(29)), QStringLiteral("2024:01:05")) << c.Name;
        const TTiffRecItem* three = exif.Gps().GetTiffRecItem(kShortThree);
        ASSERT_NE(three, nullptr) << c.Name;
        EXPECT_EQ(three->Buf(), c.Exif.BigEndian ? QByteArray("\0\1\0\2\0\3", 6) : QByteArray("\1\0\2\0\3\0", 6))
            << c.Name;
        const TTiffRecItem* pair = exif.Gps().GetTiffRecItem(kShortPair);
        ASSERT_NE(pair, nullptr) << c.Name;
        EXPECT_EQ(pair->IntValue(), 7u) << c.Name;
    }
}

TEST(RecoverGPSTest, PhotoCutShort)
{
    for (bool big : {false, true}) {
        // Cut inside the GPS directory: damaged, and nothing to repair with.
        TTestGpsFields fields;
        QByteArray valid = BuildTestJpeg(GpsPhoto(big, TTestGps::Valid), {}, &fields);
        valid.truncate(fields.OffsetFields.first() + 2);
        EXPECT_TRUE(HasError(valid));
        QByteArray damaged = BuildTestJpeg(GpsPhoto(big, TTestGps::Damaged), {}, &fields);
        damaged.truncate(fields.OffsetFields.first() + 2);
        EXPECT_TRUE(HasError(damaged));
        const QByteArray before = damaged;
        EXPECT_FALSE(Recover(damaged));
        EXPECT_EQ(damaged, before);

        // Cut inside IFD0's GPS pointer: unreadable.
        QByteArray ifd0 = BuildTestJpeg(GpsPhoto(big, TTestGps::Valid), {}, &fields);
        ifd0.truncate(fields.PointerField + 2);
        EXPECT_THROW(HasError(ifd0), EReadError);
        EXPECT_THROW(Recover(ifd0), EReadError);
    }
}

TEST(RecoverGPSTest, ExifSegmentPosition)
{
    TTestDataRoot root;
    TLogCapture log(root);
    const QByteArray behindXmp = BuildTestJpeg(TTestExif{}, {.App0 = false, .XmpFirst = true});
    const QByteArray behindStub6 = BuildTestJpeg(TTestExif{}, {.ExifStub = 6});
    const QByteArray behindStub7 = BuildTestJpeg(TTestExif{}, {.ExifStub = 7});
    struct Case {
        const char* Name;
        QByteArray Bytes;
        qint64 Position;
    } cases[] = {
        {"after APP0", BuildTestJpeg(TTestExif{}), 2 + 18 + 10},
        {"behind XMP", behindXmp, behindXmp.indexOf(QByteArray("Exif\0\0", 6)) + 6},
        {"behind an APP1 of 6 bytes holding Exif", behindStub6, behindStub6.indexOf(QByteArray("Exif\0\0", 6)) + 6},
        {"behind an APP1 of 7 bytes holding Exif", behindStub7, behindStub7.indexOf(QByteArray("Exif\0\0", 6)) + 6},
        {"an APP1 of 7 bytes holding Exif alone", BuildTestJpeg(TTestExif{}, {.Exif = false, .ExifStub = 7}), -1},
        {"no EXIF", BuildTestJpeg(TTestExif{}, {.Exif = false}), -1},
        {"no JPEG", QByteArray(50, 'x'), -1},
    };
    for (Case& c : cases) {
        QBuffer buffer(&c.Bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(TRecoverGPS::GetExifApp1Pos(&buffer), c.Position) << c.Name;
    }
    EXPECT_EQ(TRecoverGPS::GetExifApp1Pos(nullptr), -1);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("EAbort raised in GetExifApp1Pos.(Operation aborted)")));
}
