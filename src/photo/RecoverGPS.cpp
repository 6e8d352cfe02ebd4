#include "photo/RecoverGPS.h"

#include "photo/ByteReader.h"
#include "photo/ExifItemEx.h"
#include "photo/JpegHeader.h"
#include "shell/Log.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

constexpr quint16 kTagExifIfd = 34665;
constexpr quint16 kTagGpsIfd = 34853;
constexpr quint16 kTagLensModel = 0xA434;
constexpr quint16 kTagGpsVersionId = 0;
constexpr int kMaxGpsEntries = 199;

const QString LogTag = QStringLiteral("TRecoverGPS");

struct TTiffStart {
    qint64 Pos = -1;
    // The bytes of the TIFF data from Pos: up to the end of the EXIF segment as its
    // length declares it, or of the photo when the segment is cut short.
    qint64 Size = 0;
    bool Big = false;
    quint32 Ifd0 = 0;

    // Whether count bytes at the TIFF offset offset lie inside the TIFF data.
    bool Inside(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= Size && count <= Size - offset;
    }
};

// The marker of the EXIF segment; -1 when there is none.
qint64 ExifApp1Marker(TByteReader& reader)
{
    try {
        return FindExifApp1(reader);
    } catch (const Exception& e) {
        WriteLog(LogTag, QStringLiteral("%1 raised in GetExifApp1Pos.(%2)").arg(e.className(), e.message()));
        return -1;
    }
}

// The TIFF start and header; false when there is none or its byte order is neither.
bool ReadTiffStart(TByteReader& reader, TTiffStart& tiff)
{
    const qint64 marker = ExifApp1Marker(reader);
    if (marker < 0)
        return false;
    tiff.Pos = marker + 10;
    tiff.Size = std::min<qint64>(2 + reader.U16(marker + 2, true), reader.Size() - marker) - 10;
    const quint16 order = reader.U16(tiff.Pos, false);
    if (order != 0x4949 && order != 0x4D4D)
        return false;
    tiff.Big = order == 0x4D4D;
    tiff.Ifd0 = reader.U32(tiff.Pos + 4, tiff.Big);
    return true;
}

// Calls visit(entryPos, tag) for the directory's entries in order, while the count
// lasts and the entry starts inside the data, until visit returns true.
template <typename Visit>
void ScanEntries(TByteReader& reader, qint64 dir, bool big, Visit visit)
{
    const int count = reader.U16(dir, big);
    for (int i = 0; i < count; ++i) {
        const qint64 entry = dir + 2 + 12 * qint64(i);
        if (entry >= reader.Size())
            return;
        if (visit(entry, reader.U16(entry, big)))
            return;
    }
}

// The first character of an entry's value (inline or at its offset); 0 when the value
// lies outside the data.
quint8 FirstValueByte(TByteReader& reader, const TTiffStart& tiff, qint64 entry)
{
    const quint32 count = reader.U32(entry + 4, tiff.Big);
    const qint64 size = qint64(count) * TiffTypeSize(reader.U16(entry + 2, tiff.Big));
    if (size <= 4)
        return reader.U8(entry + 8);
    const qint64 value = tiff.Pos + reader.U32(entry + 8, tiff.Big);
    return reader.Contains(value, 1) ? reader.U8(value) : 0;
}

// Whether a directory's entry count and entries lie whole inside the data.
bool DirectoryInside(TByteReader& reader, const TTiffStart& tiff, qint64 dir)
{
    return reader.Contains(dir, 2) && reader.Contains(dir + 2, 12 * qint64(reader.U16(dir, tiff.Big)));
}

// A valid GPS directory: it lies whole inside the data, has at most 199 entries, and its
// run of tags 1 to 4 (after a leading GPSVersionID, which conforming writers put first)
// holds all four, latitude reference N or S, longitude reference E or W. A pointer past
// the end of the photo names no valid directory: the photo is damaged, not unreadable.
bool IsValidGpsIfd(TByteReader& reader, const TTiffStart& tiff, qint64 dir)
{
    if (!DirectoryInside(reader, tiff, dir))
        return false;
    const int count = reader.U16(dir, tiff.Big);
    if (count > kMaxGpsEntries)
        return false;
    int seen = 0;
    quint8 latRef = 0, lonRef = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = dir + 2 + 12 * qint64(i);
        const quint16 tag = reader.U16(entry, tiff.Big);
        if (i == 0 && tag == kTagGpsVersionId)
            continue;
        if (tag < 1 || tag > 4)
            break;
        seen |= 1 << (tag - 1);
        if (tag == 1)
            latRef = FirstValueByte(reader, tiff, entry);
        else if (tag == 3)
            lonRef = FirstValueByte(reader, tiff, entry);
    }
    return seen == 0xF && (latRef == 'N' || latRef == 'S') && (lonRef == 'E' || lonRef == 'W');
}

// Whether an entry's value lies outside the entry, so that its offset moves with the
// directory.
bool HasOutOfLineValue(quint16 type, quint32 count)
{
    switch (type) {
    case tftByte: case tftAscii: case tftUndefined: return count > 4;
    case tftShort: return count > 2;
    case tftLong: case tftSLong: return count > 1;
    case tftRational: case tftSRational: return true;
    default: return false;
    }
}

bool HasGPSTagError(TByteReader& reader)
{
    TTiffStart tiff;
    if (!ReadTiffStart(reader, tiff))
        return false;
    qint64 gps = -1;
    ScanEntries(reader, tiff.Pos + tiff.Ifd0, tiff.Big, [&](qint64 entry, quint16 tag) {
        if (tag != kTagGpsIfd)
            return false;
        gps = reader.U32(entry + 8, tiff.Big);
        return true;
    });
    return gps >= 0 && !IsValidGpsIfd(reader, tiff, tiff.Pos + gps);
}

struct TPatch {
    qint64 Pos;
    quint32 Value;
};

// The fields the repair rewrites, with their new values; empty when there is nothing
// to repair, no valid directory to point at, or no reading of that directory's value
// offsets that leaves it and every value it points to inside the TIFF data.
std::vector<TPatch> PlanRepair(TByteReader& reader, bool& big)
{
    TTiffStart tiff;
    if (!ReadTiffStart(reader, tiff))
        return {};
    big = tiff.Big;
    qint64 exif = -1, gpsEntry = -1;
    quint32 oldPointer = 0;
    ScanEntries(reader, tiff.Pos + tiff.Ifd0, tiff.Big, [&](qint64 entry, quint16 tag) {
        if (tag == kTagExifIfd)
            exif = reader.U32(entry + 8, tiff.Big);
        if (tag != kTagGpsIfd)
            return false;
        gpsEntry = entry;
        oldPointer = reader.U32(entry + 8, tiff.Big);
        return true;
    });
    if (gpsEntry < 0 || exif <= 0 || IsValidGpsIfd(reader, tiff, tiff.Pos + oldPointer))
        return {};
    qint64 lensEntry = -1;
    ScanEntries(reader, tiff.Pos + exif, tiff.Big, [&](qint64 entry, quint16 tag) {
        if (tag == kTagLensModel)
            lensEntry = entry;
        return tag == kTagLensModel;
    });
    if (lensEntry < 0)
        return {};
    // The first byte after the LensModel text; a zero padding byte before a big-endian
    // entry count (whose high byte is zero too) is stepped over.
    qint64 candidate = tiff.Pos + qint64(reader.U32(lensEntry + 8, tiff.Big)) + reader.U32(lensEntry + 4, tiff.Big);
    if (!reader.Contains(candidate, 2))
        return {};
    if (reader.U8(candidate) == 0 && reader.U8(candidate + 1) == 0)
        ++candidate;
    if (!IsValidGpsIfd(reader, tiff, candidate))
        return {};
    const qint64 newPointer = candidate - tiff.Pos;
    const int count = reader.U16(candidate, tiff.Big);
    // The whole directory, its next-directory field included, lies in the TIFF data.
    if (!tiff.Inside(newPointer, 2 + 12 * qint64(count) + 4))
        return {};

    // Two readings of the value offsets. Rebased: counted from the pointer's wrong
    // position, as the damaged writer counts them; each moves by the pointer's shift.
    // As they stand: counted from the TIFF start already; only the pointer moves. A
    // reading holds when every value then lies inside the TIFF data. Offsets counted
    // from a pointer that aims past the end of the TIFF data would lie past it too, so
    // there the offsets as they stand come first; otherwise the rebased ones do.
    const qint64 shift = newPointer - qint64(oldPointer);
    std::vector<TPatch> rebased{{gpsEntry + 8, quint32(newPointer)}};
    bool rebasedInside = true, asTheyStandInside = true;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = candidate + 2 + 12 * qint64(i);
        const quint16 type = reader.U16(entry + 2, tiff.Big);
        const quint32 valueCount = reader.U32(entry + 4, tiff.Big);
        const qint64 size = qint64(valueCount) * TiffTypeSize(type);
        const qint64 offset = reader.U32(entry + 8, tiff.Big);
        const bool outOfLine = size > 4;
        if (outOfLine)
            asTheyStandInside = asTheyStandInside && tiff.Inside(offset, size);
        if (HasOutOfLineValue(type, valueCount)) {
            rebasedInside = rebasedInside && tiff.Inside(offset + shift, size);
            if (rebasedInside)
                rebased.push_back({entry + 8, quint32(offset + shift)});
        } else if (outOfLine) {
            rebasedInside = rebasedInside && tiff.Inside(offset, size);
        }
    }
    const std::vector<TPatch> pointerAlone{{gpsEntry + 8, quint32(newPointer)}};
    if (qint64(oldPointer) >= tiff.Size && asTheyStandInside)
        return pointerAlone;
    if (rebasedInside)
        return rebased;
    if (asTheyStandInside)
        return pointerAlone;
    // No reading leaves every value inside: no repair, the photo stays as it came.
    return {};
}

void WriteFields(QIODevice& st, const std::vector<TPatch>& patches, bool big)
{
    for (const TPatch& patch : patches) {
        char bytes[4];
        if (big)
            qToBigEndian(patch.Value, bytes);
        else
            qToLittleEndian(patch.Value, bytes);
        if (!st.seek(patch.Pos) || st.write(bytes, 4) != 4)
            throw EWriteError(QStringLiteral("Stream write error at %1").arg(patch.Pos));
    }
}

}  // namespace

qint64 TRecoverGPS::GetExifApp1Pos(QIODevice* st)
{
    if (!st)
        return -1;
    TByteReader reader(*st);
    const qint64 marker = ExifApp1Marker(reader);
    return marker < 0 ? -1 : marker + 10;
}

bool TRecoverGPS::HasGPSTagError(QIODevice& st)
{
    bool result = false;
    {
        TByteReader reader(st);
        result = ::HasGPSTagError(reader);
    }
    st.seek(0);
    return result;
}

bool TRecoverGPS::RecoverGPSTagError(QIODevice& st)
{
    std::vector<TPatch> patches, undo;
    bool big = false;
    {
        TByteReader reader(st);
        patches = PlanRepair(reader, big);
        if (patches.empty()) {
            st.seek(0);
            return false;
        }
        // The old values, all read before anything is written.
        for (const TPatch& patch : patches)
            undo.push_back({patch.Pos, reader.U32(patch.Pos, big)});
    }
    try {
        WriteFields(st, patches, big);
        if (!HasGPSTagError(st))
            return true;
    } catch (...) {
        WriteFields(st, undo, big);
        st.seek(0);
        throw;
    }
    WriteFields(st, undo, big);
    st.seek(0);
    return false;
}
