/*
 * Assembles TIFF and JPEG bytes in memory from front to back, patching each offset once its target
 * has a position. BuildTestTiff lays out IFD0, the EXIF directory and then the GPS directory
 * through WriteIfd, with TWriter keeping the byte order. BuildTestJpeg wraps that block in
 * segments and moves the reported GPS field positions from the block's start to the file's.
 * TestGpsValue draws on the same entry list and encoder as the builder, so expected and written
 * values agree.
 */
#include "support/TestJpeg.h"

#include <QtEndian>
#include <algorithm>

namespace {

int UnitSize(quint16 type)
{
    switch (type) {
    case 3: case 8: return 2;
    case 4: case 5: case 9: case 10: case 11: return 4;
    case 12: return 8;
    default: return 1;
    }
}

int ValuesPerCount(quint16 type) { return type == 5 || type == 10 ? 2 : 1; }

class TWriter {
public:
    explicit TWriter(bool big) : FBig(big) {}
    bool Big() const { return FBig; }
    QByteArray& Data() { return FData; }
    qint64 Size() const { return FData.size(); }
    void U16(quint16 v)
    {
        char b[2];
        FBig ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        FData.append(b, 2);
    }
    void U32(quint32 v)
    {
        char b[4];
        FBig ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        FData.append(b, 4);
    }
    // Overwrites 4 bytes already written and never grows the data, so pos must not be negative and
    // pos + 4 must lie within Size().
    void PutU32(qint64 pos, quint32 v)
    {
        FBig ? qToBigEndian(v, FData.data() + pos) : qToLittleEndian(v, FData.data() + pos);
    }

private:
    bool FBig;
    QByteArray FData;
};

QByteArray ValueOf(const TTestTiffEntry& e, bool big)
{
    if (e.Numbers.isEmpty())
        return e.Bytes;
    TWriter w(big);
    // Only a 2-byte unit selects U16. Numbers under any other type go out as 4 bytes each, so
    // byte-sized values belong in Bytes.
    for (quint32 n : e.Numbers)
        UnitSize(e.Type) == 2 ? w.U16(quint16(n)) : w.U32(n);
    return w.Data();
}

quint32 CountOf(const TTestTiffEntry& e)
{
    // An explicit count wins even when it contradicts the value, which is how broken entries are
    // made.
    if (e.Count)
        return *e.Count;
    // A rational takes two numbers: six numbers give a count of 6 / 2 = 3.
    return e.Numbers.isEmpty() ? quint32(e.Bytes.size()) : quint32(e.Numbers.size() / ValuesPerCount(e.Type));
}

// Writes one directory at the writer's end with its values behind it (the entry last in
// valuesLast, when given, laid out last). delta is added to every value offset written
// (the damage); outOfLine receives the positions of the value fields of out-of-line
// values. Returns the positions of every entry's value field.
QList<qint64> WriteIfd(TWriter& w, const QList<TTestTiffEntry>& entries, quint32 delta = 0, QList<qint64>* outOfLine = nullptr,
                       int valuesLast = -1)
{
    w.U16(quint16(entries.size()));
    QList<qint64> fields;
    for (const TTestTiffEntry& e : entries) {
        w.U16(e.Tag);
        w.U16(e.Type);
        w.U32(CountOf(e));
        fields.append(w.Size());
        // Placeholder, since value positions are known only after the whole table. Its zeros also
        // fill the rest of the field behind a value shorter than 4 bytes.
        w.U32(0);
    }
    w.U32(0);  // no next directory
    // Only the values change order, the table does not: with three entries and valuesLast 1, the
    // values are laid out 0, 2, 1.
    QList<int> order;
    for (int i = 0; i < entries.size(); ++i)
        if (i != valuesLast)
            order.append(i);
    if (valuesLast >= 0)
        order.append(valuesLast);
    for (int i : order) {
        const TTestTiffEntry& e = entries[i];
        const QByteArray value = ValueOf(e, w.Big());
        if (e.Offset) {
            w.PutU32(fields[i], *e.Offset);
        } else if (value.size() <= 4) {
            // Short values sit at the field's start in either byte order: a big-endian SHORT 7
            // becomes 00 07 00 00.
            memcpy(w.Data().data() + fields[i], value.constData(), size_t(value.size()));
        } else {
            // Word-aligned as TIFF asks, except the value laid out last, whose end the
            // GPS damage depends on.
            if (w.Size() % 2 && i != valuesLast)
                w.Data().append('\0');
            // Offsets count from the writer's first byte, the start of the TIFF block.
            w.PutU32(fields[i], quint32(w.Size()) + delta);
            w.Data().append(value);
            if (outOfLine)
                outOfLine->append(fields[i]);
        }
    }
    return fields;
}

// Four bytes fit the value field, so this entry adds no out-of-line value.
TTestTiffEntry GpsVersion() { return {0, 1, QByteArray("\x02\x03\x00\x00", 4), {}, {}, {}}; }

QList<TTestTiffEntry> GpsEntries(bool versionFirst)
{
    QList<TTestTiffEntry> entries;
    if (versionFirst)
        entries.append(GpsVersion());
    entries.append(TTestTiffEntry::Ascii(1, "N"));
    // Pairs of numerator and denominator: 35/1, 40/1 and 1234/100 are 35 degrees, 40 minutes,
    // 12.34 seconds.
    entries.append(TTestTiffEntry::Rationals(2, {35, 1, 40, 1, 1234, 100}));
    entries.append(TTestTiffEntry::Ascii(3, "E"));
    entries.append(TTestTiffEntry::Rationals(4, {139, 1, 45, 1, 5678, 100}));
    entries.append({5, 1, QByteArray(1, '\0'), {}, {}, {}});
    entries.append(TTestTiffEntry::Rationals(6, {4250, 100}));
    entries.append(TTestTiffEntry::Rationals(7, {3, 1, 4, 1, 5, 1}));
    entries.append(TTestTiffEntry::Ascii(29, "2024:01:05"));
    return entries;
}

void SortByTag(QList<TTestTiffEntry>& entries)
{
    // Stable, so among equal tags the builder's own entry stays ahead of the caller's extra ones.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
}

void Segment(QByteArray& out, quint8 code, const QByteArray& data)
{
    out.append(char(0xFF)).append(char(code));
    char len[2];
    // The length counts its own two bytes: 14 data bytes give 16. Data must not exceed 65533
    // bytes, or the 16-bit length wraps.
    qToBigEndian(quint16(data.size() + 2), len);
    out.append(len, 2).append(data);
}

}  // namespace

TTestTiffEntry TTestTiffEntry::Ascii(quint16 tag, const QByteArray& text)
{
    return {tag, 2, text + QByteArray(1, '\0'), {}, {}, {}};
}
TTestTiffEntry TTestTiffEntry::Undefined(quint16 tag, const QByteArray& bytes) { return {tag, 7, bytes, {}, {}, {}}; }
TTestTiffEntry TTestTiffEntry::Short(quint16 tag, quint16 value) { return {tag, 3, {}, {value}, {}, {}}; }
TTestTiffEntry TTestTiffEntry::Long(quint16 tag, quint32 value) { return {tag, 4, {}, {value}, {}, {}}; }
TTestTiffEntry TTestTiffEntry::Rationals(quint16 tag, const QList<quint32>& values) { return {tag, 5, {}, values, {}, {}}; }

QByteArray TestUserComment(const QByteArray& code, const QByteArray& text)
{
    // A code longer than 8 bytes is cut, a shorter one padded, so the text starts at byte 8.
    return code.leftJustified(8, '\0', true) + text;
}

QByteArray BuildTestTiff(const TTestExif& exif, TTestGpsFields* gpsFields)
{
    TWriter w(exif.BigEndian);
    w.Data().append(exif.BigEndian ? "MM" : "II");
    w.U16(42);
    // IFD0 follows the header directly: 2 bytes of order mark, 2 of magic number, 4 of this
    // offset.
    w.U32(8);

    QList<TTestTiffEntry> ifd0;
    if (!exif.Make.isEmpty())
        ifd0.append(TTestTiffEntry::Ascii(271, exif.Make));
    if (!exif.Model.isEmpty())
        ifd0.append(TTestTiffEntry::Ascii(272, exif.Model));
    if (!exif.Software.isEmpty())
        ifd0.append(TTestTiffEntry::Ascii(305, exif.Software));
    // The zero marks a pointer still to be patched; fieldOf finds it by that value. This entry is
    // written even when the EXIF directory ends up empty.
    ifd0.append(TTestTiffEntry::Long(34665, 0));
    if (exif.Gps != TTestGps::None)
        ifd0.append(TTestTiffEntry::Long(34853, 0));
    ifd0.append(exif.MoreIfd0);
    SortByTag(ifd0);
    const QList<qint64> ifd0Fields = WriteIfd(w, ifd0);
    // Relies on ifd0 being sorted before WriteIfd, so that both lists share their indexes. A
    // caller's entry with the same tag but a nonzero value is passed over and keeps its value.
    const auto fieldOf = [&](quint16 tag) {
        for (int i = 0; i < ifd0.size(); ++i)
            if (ifd0[i].Tag == tag && ifd0[i].Type == 4 && ifd0[i].Numbers.value(0) == 0)
                return ifd0Fields[i];
        return qint64(-1);
    };

    QList<TTestTiffEntry> exifEntries;
    if (!exif.DateTimeOriginal.isEmpty())
        exifEntries.append(TTestTiffEntry::Ascii(36867, exif.DateTimeOriginal));
    if (!exif.UserComment.isEmpty())
        exifEntries.append(TTestTiffEntry::Undefined(37510, exif.UserComment));
    if (!exif.LensModel.isEmpty())
        exifEntries.append(TTestTiffEntry::Ascii(42036, exif.LensModel));
    exifEntries.append(exif.MoreExif);
    SortByTag(exifEntries);
    // The LensModel value goes last so that, when longer than 4 bytes, its text ends where the GPS
    // part begins.
    int lens = -1;
    for (int i = 0; i < exifEntries.size(); ++i)
        if (exifEntries[i].Tag == 42036)
            lens = i;
    if (w.Size() % 2)
        w.Data().append('\0');
    // Patched before the directory is written, while the writer's size is still its start.
    w.PutU32(fieldOf(34665), quint32(w.Size()));
    WriteIfd(w, exifEntries, 0, nullptr, lens);

    // gpsFields is left untouched here, so a fresh struct keeps PointerField at -1.
    if (exif.Gps == TTestGps::None)
        return w.Data();
    // Damaged and PointerPastEnd get no padding: their directory starts right at the text's end,
    // even at an odd position.
    if (exif.Gps == TTestGps::DamagedPadded)
        w.Data().append('\0');
    else if ((exif.Gps == TTestGps::Valid || exif.Gps == TTestGps::VersionOnly) && w.Size() % 2)
        w.Data().append('\0');
    const quint32 right = quint32(w.Size());
    // The damaged writer counted from the first entry of IFD0, where no directory stands
    // (its tag read as an entry count is far above 199).
    const bool damaged = exif.Gps == TTestGps::Damaged || exif.Gps == TTestGps::DamagedPadded;
    const quint32 wrong = 8 + 2;
    const quint32 pointer = damaged ? wrong : right;
    TTestGpsFields fields;
    fields.RightPointer = right;
    fields.PointerField = fieldOf(34853);
    w.PutU32(fields.PointerField, pointer);
    QList<TTestTiffEntry> gpsEntries =
        exif.Gps == TTestGps::VersionOnly ? QList<TTestTiffEntry>{GpsVersion()} : GpsEntries(exif.GpsVersionFirst);
    // Not sorted, unlike the other two directories: the extra entries stay last whatever their
    // tags.
    gpsEntries.append(exif.MoreGps);
    // The difference wraps in 32 bits and works as a subtraction: with right 300 and pointer 10, a
    // value at 340 is recorded as 50. It is 0 unless the GPS part is damaged.
    WriteIfd(w, gpsEntries, pointer - right, &fields.OffsetFields);
    // The end is known only now that the GPS values are written: a 500-byte block with the default
    // 0x1000 gets 500 + 4096 = 4596. The value offsets stay right.
    if (exif.Gps == TTestGps::PointerPastEnd)
        w.PutU32(fields.PointerField, quint32(w.Size()) + exif.GpsPastEnd);
    if (gpsFields)
        *gpsFields = fields;
    return w.Data();
}

QByteArray BuildTestJpeg(const TTestExif& exif, const TTestJpegLayout& layout, TTestGpsFields* gps)
{
    QByteArray out(layout.Prefix, '\x5A');
    out.append("\xFF\xD8", 2);
    if (layout.App0)
        Segment(out, 0xE0, QByteArray("JFIF\0\x01\x01\x00\x00\x48\x00\x48\x00\x00", 14));
    if (layout.XmpFirst)
        out.append(TestXmpSegment());
    // The declared length includes its own two bytes: 6 leaves the four letters, 7 adds the zero
    // byte.
    if (layout.ExifStub)
        Segment(out, 0xE1, QByteArray("Exif\0", layout.ExifStub - 2));
    if (layout.Exif) {
        const QByteArray tiff = BuildTestTiff(exif, gps);
        // Taken before the segment is appended: marker 2, length 2 and identifier 6 make 10. With
        // only the APP0 segment ahead, that is 20 + 10 = 30.
        const qint64 tiffStart = out.size() + 10;
        Segment(out, 0xE1, QByteArray("Exif\0\0", 6) + tiff);
        // Pass a fresh struct, since positions left from an earlier build would be shifted again
        // when this one has no GPS. RightPointer is not shifted, because TIFF pointers count from
        // the block's start.
        if (gps && gps->PointerField >= 0) {
            gps->PointerField += tiffStart;
            for (qint64& field : gps->OffsetFields)
                field += tiffStart;
        }
    }
    // A baseline frame header and scan header, then image bytes without any marker.
    Segment(out, 0xC0, QByteArray("\x08\x00\x10\x00\x10\x01\x01\x11\x00", 9));
    Segment(out, 0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    QByteArray scan(layout.ScanBytes, Qt::Uninitialized);
    // The fixed seed makes the bytes repeatable: equal ScanBytes give equal image data.
    quint32 noise = 2463534242u;
    for (char& c : scan) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        c = char(noise % 0xFF);  // never 0xFF
    }
    out.append(scan);
    out.append("\xFF\xD9", 2);
    return out;
}

QByteArray TestXmpSegment()
{
    QByteArray out;
    // The explicit 29 keeps the zero byte that ends the identifier.
    Segment(out, 0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) +
                           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>");
    return out;
}

QByteArray TestGpsValue(quint16 tag, bool bigEndian)
{
    // Built without the version entry, so tag 0 gives an empty result, as does a tag not in the
    // list.
    for (const TTestTiffEntry& e : GpsEntries(false))
        if (e.Tag == tag)
            return ValueOf(e, bigEndian);
    return {};
}
