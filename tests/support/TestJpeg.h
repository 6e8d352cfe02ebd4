#pragma once
// Builds JPEG photos and TIFF files with an EXIF block for the tests, in either byte
// order: the texts the program reads (make, model, software, original date-time,
// UserComment, lens model), a GPS directory laid out as a conforming writer lays it out
// or with the damage the GPS repair mends (the directory behind the LensModel text, the
// pointer and the value offsets counted from a wrong position, or the pointer alone
// aiming past the end of the TIFF data) or holding GPSVersionID alone, an XMP segment or
// an APP1 segment too short for EXIF data before the EXIF one, bytes before the JPEG
// start, and free-form entries for broken input.

#include <QByteArray>
#include <QList>
#include <optional>

// One directory entry. The value is Bytes (BYTE, ASCII, UNDEFINED) or Numbers, each
// written in the file's byte order as the type's unit (SHORT 2 bytes; LONG, and each half
// of a RATIONAL, 4 bytes). Count defaults to the number of values; Offset, when set, is
// written into the value field as it is and no value is laid out.
struct TTestTiffEntry {
    quint16 Tag = 0;
    quint16 Type = 0;
    QByteArray Bytes;
    QList<quint32> Numbers;
    std::optional<quint32> Count;
    std::optional<quint32> Offset;

    static TTestTiffEntry Ascii(quint16 tag, const QByteArray& text);  // zero byte appended
    static TTestTiffEntry Undefined(quint16 tag, const QByteArray& bytes);
    static TTestTiffEntry Short(quint16 tag, quint16 value);
    static TTestTiffEntry Long(quint16 tag, quint32 value);
    static TTestTiffEntry Rationals(quint16 tag, const QList<quint32>& numeratorDenominator);
};

enum class TTestGps {
    None,
    Valid,          // the pointer names the directory
    Damaged,        // the directory right behind the LensModel text, the pointer wrong
    DamagedPadded,  // the same with one zero byte between text and directory
    VersionOnly,    // the pointer names a directory that holds only GPSVersionID
    // The directory right behind the LensModel text with its value offsets right, the
    // pointer GpsPastEnd bytes past the end of the TIFF data (as the tablet writes it).
    PointerPastEnd,
};

struct TTestExif {
    bool BigEndian = false;
    // Empty: no entry. Texts get their zero byte.
    QByteArray Make = "Apple";
    QByteArray Model = "iPad";
    QByteArray Software;
    QByteArray DateTimeOriginal;
    QByteArray LensModel;
    // The whole value, character code included (TestUserComment); empty: no entry.
    QByteArray UserComment;
    TTestGps Gps = TTestGps::None;
    bool GpsVersionFirst = false;  // GPSVersionID (tag 0) as the directory's first entry
    quint32 GpsPastEnd = 0x1000;   // PointerPastEnd: how far past the end the pointer aims
    QList<TTestTiffEntry> MoreGps;  // after the GPS directory's own entries
    QList<TTestTiffEntry> MoreIfd0;
    QList<TTestTiffEntry> MoreExif;
};

struct TTestJpegLayout {
    bool Exif = true;          // false: no EXIF segment at all
    qsizetype Prefix = 0;      // bytes of other data before the JPEG start
    bool App0 = true;          // a JFIF APP0 segment first
    bool XmpFirst = false;     // an XMP APP1 segment before the EXIF one
    // An APP1 segment of this declared length (6 or 7) that holds "Exif" (and a zero
    // byte at 7) before the EXIF one; 0: none.
    int ExifStub = 0;
    qsizetype ScanBytes = 64;  // image data after the start of scan
};

// Where the GPS fields lie in the built file (positions from the file's start).
struct TTestGpsFields {
    qint64 PointerField = -1;     // the value field of IFD0's GPS pointer entry
    QList<qint64> OffsetFields;   // the value fields of the out-of-line GPS values
    quint32 RightPointer = 0;     // the pointer that names the directory
};

// The UserComment value: the 8-byte character code (padded with zero bytes) and the text.
QByteArray TestUserComment(const QByteArray& code, const QByteArray& text);
// The TIFF block alone (a TIFF file).
QByteArray BuildTestTiff(const TTestExif& exif, TTestGpsFields* gps = nullptr);
QByteArray BuildTestJpeg(const TTestExif& exif, const TTestJpegLayout& layout = {}, TTestGpsFields* gps = nullptr);
// The XMP APP1 segment (marker included) the builder puts before the EXIF one.
QByteArray TestXmpSegment();
// The out-of-line GPS values the builder writes, as the file holds them (latitude 2,
// longitude 4, altitude 6, time stamp 7, date stamp 29).
QByteArray TestGpsValue(quint16 tag, bool bigEndian);
