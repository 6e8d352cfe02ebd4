#pragma once
// Finding the parts of a JPEG file that the EXIF reader and the GPS repair work on:
// the start of the JPEG data, an application segment (APPn), the EXIF identifier of an
// APP1 segment; and the EXIF date-time text as the program's date-time double.
//
// A marker is 0xFF and a code; every segment other than SOI (D8), EOI (D9) and
// RST0-RST7 (D0-D7) carries a 2-byte big-endian length that counts itself and the
// segment's data, not the marker.

#include "photo/ByteReader.h"
#include "shell/Compat.h"

#include <QIODevice>
#include <QString>

// The position of the JPEG start marker (FF D8): at 0, at 128 (a 128-byte prefix), or
// the first pair at positions 1 to n-2 of the first n <= 1,024 bytes. The device is left
// there. Raises EAbort when there is none (or fewer than 3 bytes).
qint64 SeekJpegStart(QIODevice& st);
qint64 SeekJpegStart(TByteReader& reader);

// The position of the first APPn marker with n = index (FF, E0 + index), the device left
// there; -1 when there is none, when the device is null, or when the marker walk meets
// the end of the file, the start of the scan, a byte that is no marker or a segment
// length that leads past the end. Never raises.
qint64 FindAppMarker(QIODevice* st, int index);
qint64 FindAppMarker(TByteReader& reader, int index);

// The walk itself: for each APPn segment found before the scan, visit(markerPos, code)
// decides whether the walk stops there (true). Returns the position of that marker, or
// -1 as FindAppMarker. Raises what SeekJpegStart and the reader raise.
template <typename Visit>
qint64 WalkJpegMarkers(TByteReader& reader, Visit visit);

// The 6-byte identifier after an APP1 segment's length begins with "Exif".
bool IsExifIdentifier(const char* id);

// Whether the APP1 segment whose marker stands at marker is the EXIF segment: its
// identifier begins with "Exif" and the length it declares covers the 6-byte
// identifier and an 8-byte TIFF header. A segment of 6 or 7 bytes that holds "Exif"
// carries no EXIF block, and the walk goes on past it. The EXIF reader and the GPS
// repair both take the EXIF segment by this rule alone (through FindExifApp1).
bool IsExifApp1(TByteReader& reader, qint64 marker);

// The position of the marker of the first APP1 segment that is EXIF (IsExifApp1),
// wherever it stands among the APP1 segments (a tablet may write an XMP segment
// first); -1 as FindAppMarker when there is none. Raises what SeekJpegStart and the
// reader raise.
qint64 FindExifApp1(TByteReader& reader);

// An EXIF date-time text ("2024:01:05 12:00:00") as the date-time double, exactly as
// EncodeDateTime builds it; 0 when it does not convert. See the .cpp for the forms read.
TDateTime ExifTextToDateTime(const QString& text);

// The four bytes reversed.
quint32 SwapBytes32(quint32 value);

template <typename Visit>
qint64 WalkJpegMarkers(TByteReader& reader, Visit visit)
{
    qint64 pos = SeekJpegStart(reader);
    const qint64 size = reader.Size();
    for (;;) {
        const quint8 lead = reader.U8(pos);
        const quint8 code = reader.U8(pos + 1);
        // A segment that does not begin with FF is no marker: the walk has lost its way.
        if (lead != 0xFF)
            return -1;
        const qint64 marker = pos;
        pos += 2;
        if (code == 0x00 || code == 0xD9 || code == 0xDA || code == 0xFF)
            return -1;
        if (code < 0xD0 || code > 0xD8) {
            if (code >= 0xE0 && code <= 0xEF && visit(marker, code))
                return marker;
            pos += reader.U16(pos, true);
        }
        if (pos > size - 4)
            return -1;
    }
}
