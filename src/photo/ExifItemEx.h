#pragma once
// The EXIF block of a JPEG (or TIFF) photo, read-only: whether a photo carries EXIF,
// its original date-time, its UserComment (where the tablet app stores the photo
// information), and the maker, model and software texts.
//
// TIFF 6.0 / EXIF layout: an 8-byte header ("II" little-endian or "MM" big-endian,
// code 42, offset of IFD0), then directories of 12-byte entries (tag, type, count,
// value or value offset). All offsets count from the header, the global offset. The
// reader takes IFD0, its Exif IFD and its GPS IFD; it follows no further chain, so no
// file can make it loop.

#include "photo/ByteReader.h"
#include "shell/Compat.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <vector>

// The EXIF items the program looks entries up by, with their tags.
enum TExifInfoType : quint16 {
    eitMake = 271,
    eitModel = 272,
    eitSoftWare = 305,
    eitDateTimeOriginal = 36867,
    eitUserComment = 37510,
    eitUnknown = 0xFFFF,
};

// TIFF field types 1 to 12.
enum TTiffFieldType : quint16 {
    tftByte = 1,
    tftAscii = 2,
    tftShort = 3,
    tftLong = 4,
    tftRational = 5,
    tftSByte = 6,
    tftUndefined = 7,
    tftSShort = 8,
    tftSLong = 9,
    tftSRational = 10,
    tftFloat = 11,
    tftDouble = 12,
};
// Bytes per count of a field type; 0 for a type outside 1 to 12.
int TiffTypeSize(quint16 type);

// The 8-byte TIFF header as stored.
struct TTifHeader {
    quint16 FByteOrder = 0;  // 0x4949 "II", 0x4D4D "MM"
    quint16 FCode = 0;       // 42
    quint32 FOffSet = 0;     // offset of IFD0
};

// One directory entry: the 12 bytes (in host order) and, for a value larger than 4
// bytes, the value read whole.
class TTiffRecItem {
public:
    // Reads the entry at pos. False (nothing kept) for a field type outside 1 to 12 or
    // a value that does not lie whole inside the data. Raises EReadError when the 12
    // bytes themselves cannot be read.
    bool LoadFromStream(TByteReader& reader, qint64 pos, qint64 globalOffset, bool bigEndian);

    quint16 Tag() const { return FTag; }
    quint16 DataType() const { return FType; }
    quint32 Count() const { return FCount; }
    bool IsBigEndian() const { return FflgBig; }
    // The 32-bit value-or-offset field.
    quint32 OffSetAdd() const { return FOffSet; }
    quint32 BufSize() const { return quint32(FBuf.size()); }
    const QByteArray& Buf() const { return FBuf; }
    // The value's bytes, inline or out of line, as stored.
    QByteArray ValueBytes() const;

    // BYTE and UNDEFINED: the first inline byte; SHORT: the first inline 16-bit value;
    // every other type: the inline 32-bit value.
    quint32 IntValue() const;
    // The text up to its first zero byte, UTF-8 when it is valid UTF-8, else code page 932.
    QString AsciiText() const;
    // AsciiText as an EXIF date-time; 0 when it does not convert.
    TDateTime DateTime() const;
    // The UserComment by its 8-byte character code ("UNICODE", "JIS", anything else is
    // read as code page 932); empty for a value of 8 bytes or fewer.
    QString GetComment(bool oldWriter) const;

private:
    bool FflgBig = false;
    quint16 FTag = 0;
    quint16 FType = 0;
    quint32 FCount = 0;
    quint32 FOffSet = 0;
    quint8 FInline[4] = {};
    QByteArray FBuf;
};

// One directory. Entries with a bad field type or an unreadable value are dropped.
class TIFDItem {
public:
    // Reads the directory at pos. Raises EAbort for more than 200 entries and EReadError
    // when the count, an entry or the next-directory offset lies past the end.
    void LoadFromStream(TByteReader& reader, qint64 pos, qint64 globalOffset, bool bigEndian);
    void Clear();

    bool BigEndian() const { return FflgBig; }
    int EntryCount() const { return int(FItems.size()); }
    quint32 NextIFDOffSet() const { return FOffsetOfNext; }
    quint32 ExifOffSet() const { return FOffsetOfExif; }
    quint32 GPSOffSet() const { return FOffsetOfGPS; }
    quint32 DCFOffSet() const { return FOffsetOfDCF; }
    const std::vector<TTiffRecItem>& Items() const { return FItems; }

    // The first entry with that tag, whatever its type; null when absent.
    const TTiffRecItem* GetTiffRecItem(quint16 tag) const;
    QString GetAsciiTextEx(TExifInfoType eit) const;
    QString GetCommentEx(TExifInfoType eit, bool oldWriter) const;
    TDateTime GetDateTimeEx(TExifInfoType eit) const;

private:
    bool FflgBig = false;
    quint32 FOffsetOfNext = 0;
    quint32 FOffsetOfExif = 0;
    quint32 FOffsetOfGPS = 0;
    quint32 FOffsetOfDCF = 0;
    std::vector<TTiffRecItem> FItems;
};

class TExifItemEx {
public:
    // Opens the file for reading and reads its EXIF block. Raises EFileStreamError when
    // the file cannot be opened; otherwise as LoadFromStream.
    void LoadFromFile(const QString& fileName);
    // Reads the block from the device's current position: a JPEG's first APP1 segment
    // that is EXIF (an XMP segment before it is passed over), or a TIFF file. A file that is neither leaves
    // IsExifFile false and raises nothing. Raises EAbort for a directory of more than
    // 200 entries and EReadError for IFD0 or the Exif IFD reaching past the end; a
    // broken GPS IFD is dropped and reading goes on.
    void LoadFromStream(QIODevice& st);
    void LoadFromStream(TByteReader& reader, qint64 start = 0);

    const QString& FileName() const { return FFileName; }
    bool IsExifFile() const { return FflgIsExifFile; }
    bool IsJPEG() const { return FflgJPEG; }
    bool IsBigEndian() const { return FflgBig; }
    // Software names the old writer, whose UNICODE comments are in the machine's order.
    bool IsOldWriter() const { return FflgOldWriter; }
    quint16 TiffHeaderCode() const { return FTiffHeader.FCode; }
    quint32 FirstOffSet() const { return FTiffHeader.FOffSet; }

    TDateTime OriginalDT() const;
    QString UserComment() const;
    QString Maker() const;
    QString Model() const;
    QString SoftWare() const;

    const TIFDItem& Ifd0() const { return F0thTif; }
    const TIFDItem& Exif() const { return F0thExif; }
    const TIFDItem& Gps() const { return F0thGPS; }

    // The old-writer test of a Software text: it contains "Zerv" and its first run of
    // digits and points, read as a decimal number (5 when that fails), is at most 4.
    static bool IsOldWriterSoftware(const QString& software);

private:
    void Reset();

    QString FFileName;
    bool FflgIsExifFile = false;
    bool FflgJPEG = false;
    bool FflgBig = false;
    bool FflgOldWriter = false;
    TTifHeader FTiffHeader;
    qint64 FGlobalOffSet = 0;
    TIFDItem F0thTif;
    TIFDItem F0thExif;
    TIFDItem F0thGPS;
};
