/*
 * Locates the TIFF block of a photo, either inside a JPEG's EXIF segment or at the start position,
 * and decodes up to three directories of it into memory. The value bytes are copied as the
 * directories load, so dates and texts are answered later without going back to the device.
 * Control runs from TExifItemEx, which fixes the base offset and byte order, to TIFDItem for a
 * directory and TTiffRecItem for an entry. IFD0 has to load first, because it holds the offsets of
 * the other two and the software text that decides how a UNICODE comment is decoded.
 */
#include "photo/ExifItemEx.h"

#include "photo/JpegHeader.h"
#include "shell/CharUtils.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>
#include <QLocale>
#include <cstring>

namespace {

constexpr quint16 kTagExifIfd = 34665;
constexpr quint16 kTagGpsIfd = 34853;
constexpr quint16 kTagInteropIfd = 40965;
constexpr int kMaxEntries = 200;

// Bytes up to (not including) the first zero byte.
QByteArray UpToZero(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

// Text that outside programs wrote: ASCII and valid UTF-8 as it is, anything else as
// code page 932, the Japanese Windows code page.
QString OutsideText(const QByteArray& bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end count as an error, so text ending in a lone
    // lead byte goes to code page 932 instead of passing as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeCp932(bytes) : text;
}

// UTF-16 units in the machine's order up to the first zero unit (an odd last byte is
// dropped).
QString MachineOrderUtf16(const QByteArray& bytes)
{
    // The units are copied without swapping, whatever byte order the file declares. Seven bytes
    // give three units: 7 / 2 = 3, and six bytes are copied.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    memcpy(text.data(), bytes.constData(), size_t(text.size()) * 2);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return text;
}

}  // namespace

int TiffTypeSize(quint16 type)
{
    switch (type) {
    case tftByte: case tftAscii: case tftSByte: case tftUndefined: return 1;
    case tftShort: case tftSShort: return 2;
    case tftLong: case tftSLong: case tftFloat: return 4;
    case tftRational: case tftSRational: case tftDouble: return 8;
    default: return 0;
    }
}

// ---------------------------------------------------------------- TTiffRecItem

bool TTiffRecItem::LoadFromStream(TByteReader& reader, qint64 pos, qint64 globalOffset, bool bigEndian)
{
    // The same four bytes are kept twice: raw in FInline and as one 32-bit number in FOffSet.
    // Short values need the raw form. A big-endian SHORT of 1 is stored as 00 01 00 00, which
    // makes FOffSet 65536 while IntValue still gives 1.
    FflgBig = bigEndian;
    FTag = reader.U16(pos, bigEndian);
    FType = reader.U16(pos + 2, bigEndian);
    FCount = reader.U32(pos + 4, bigEndian);
    reader.Read(pos + 8, FInline, 4);
    FOffSet = bigEndian ? qFromBigEndian<quint32>(FInline) : qFromLittleEndian<quint32>(FInline);
    FBuf.clear();
    const int typeSize = TiffTypeSize(FType);
    if (typeSize == 0)
        return false;
    // At most 2^32 * 8: no overflow in 64 bits. A value that does not lie whole inside
    // the data fails the entry before anything is allocated for it.
    const qint64 size = qint64(FCount) * typeSize;
    // Up to four bytes the value sits in the entry itself and FBuf stays empty, which ValueBytes
    // takes as the sign of an inline value. Two SHORTs (4 bytes) are inline, three (6 bytes) are
    // fetched from the offset.
    if (size <= 4)
        return true;
    const qint64 at = globalOffset + FOffSet;
    if (!reader.Contains(at, size))
        return false;
    FBuf = reader.Bytes(at, size);
    return true;
}

QByteArray TTiffRecItem::ValueBytes() const
{
    if (!FBuf.isEmpty())
        return FBuf;
    // Only the bytes the count covers are returned: an ASCII value of count 3 yields three bytes
    // and leaves out the padding, and a count of 0 yields an empty array.
    const qint64 size = qint64(FCount) * TiffTypeSize(FType);
    return QByteArray(reinterpret_cast<const char*>(FInline), qsizetype(std::min<qint64>(size, 4)));
}

quint32 TTiffRecItem::IntValue() const
{
    switch (FType) {
    case tftByte: case tftUndefined: return FInline[0];
    case tftShort: return FflgBig ? qFromBigEndian<quint16>(FInline) : qFromLittleEndian<quint16>(FInline);
    default: return FOffSet;
    }
}

QString TTiffRecItem::AsciiText() const { return OutsideText(UpToZero(ValueBytes())); }

TDateTime TTiffRecItem::DateTime() const { return ExifTextToDateTime(AsciiText()); }

QString TTiffRecItem::GetComment(bool oldWriter) const
{
    const QByteArray value = ValueBytes();
    if (value.size() <= 8)
        return {};
    const QByteArray code = value.left(8);
    const QByteArray text = value.mid(8);
    // The length is given because the code contains a zero byte: all eight bytes must match, not
    // just the letters before the zero.
    if (code == QByteArrayView("UNICODE\0", 8)) {
        if (oldWriter)
            return MachineOrderUtf16(text);
        int kind = 0;
        // The two added zero bytes end a text of even length with a zero unit even when the file
        // stores none. The detected kind is not used.
        return ReadUTF16TextWithBom(text + QByteArray(2, '\0'), FflgBig, kind);
    }
    if (code == QByteArrayView("JIS\0\0\0\0\0", 8))
        return DecodeIso2022Jp(UpToZero(text));
    // "ASCII" and the undefined code (eight zero bytes): the tablet app's photo
    // information is URL-encoded ASCII and passes unchanged.
    return DecodeCp932(UpToZero(text));
}

// ---------------------------------------------------------------- TIFDItem

void TIFDItem::Clear()
{
    FOffsetOfNext = FOffsetOfExif = FOffsetOfGPS = FOffsetOfDCF = 0;
    FItems.clear();
}

void TIFDItem::LoadFromStream(TByteReader& reader, qint64 pos, qint64 globalOffset, bool bigEndian)
{
    Clear();
    FflgBig = bigEndian;
    const int count = reader.U16(pos, bigEndian);
    // Checked before memory is reserved: the count is a 16-bit field, so damaged data could
    // announce as many as 65535 entries.
    if (count > kMaxEntries)
        throw EAbort(QStringLiteral("Operation aborted"));
    FItems.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TTiffRecItem item;
        // Positions come from the index, so a dropped entry does not shift the ones after it. The
        // third entry (i = 2) starts at pos + 2 + 24 = pos + 26.
        if (!item.LoadFromStream(reader, pos + 2 + 12 * qint64(i), globalOffset, bigEndian))
            continue;
        // An offset of 0 stands for an absent directory. If a pointer tag occurs twice the last
        // one counts here, whereas GetTiffRecItem returns the first.
        switch (item.Tag()) {
        case kTagExifIfd: FOffsetOfExif = item.IntValue(); break;
        case kTagGpsIfd: FOffsetOfGPS = item.IntValue(); break;
        case kTagInteropIfd: FOffsetOfDCF = item.IntValue(); break;
        default: break;
        }
        FItems.push_back(std::move(item));
    }
    FOffsetOfNext = reader.U32(pos + 2 + 12 * qint64(count), bigEndian);
}

const TTiffRecItem* TIFDItem::GetTiffRecItem(quint16 tag) const
{
    for (const TTiffRecItem& item : FItems)
        if (item.Tag() == tag)
            return &item;
    return nullptr;
}

QString TIFDItem::GetAsciiTextEx(TExifInfoType eit) const
{
    const TTiffRecItem* item = GetTiffRecItem(eit);
    return item ? item->AsciiText() : QString();
}

QString TIFDItem::GetCommentEx(TExifInfoType eit, bool oldWriter) const
{
    const TTiffRecItem* item = GetTiffRecItem(eit);
    return item ? item->GetComment(oldWriter) : QString();
}

TDateTime TIFDItem::GetDateTimeEx(TExifInfoType eit) const
{
    const TTiffRecItem* item = GetTiffRecItem(eit);
    // An absent entry gives 0, the same answer as a date text that does not convert, so callers
    // cannot tell the two apart.
    return item ? item->DateTime() : 0;
}

// ---------------------------------------------------------------- TExifItemEx

void TExifItemEx::Reset()
{
    FflgIsExifFile = FflgJPEG = FflgBig = FflgOldWriter = false;
    FTiffHeader = {};
    FGlobalOffSet = 0;
    F0thTif.Clear();
    F0thExif.Clear();
    F0thGPS.Clear();
}

void TExifItemEx::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
    // Set only once reading has succeeded; Reset leaves the name alone.
    FFileName = fileName;
}

void TExifItemEx::LoadFromStream(QIODevice& st)
{
    const qint64 start = st.pos();
    TByteReader reader(st);
    LoadFromStream(reader, start);
}

void TExifItemEx::LoadFromStream(TByteReader& reader, qint64 start)
{
    Reset();
    // The base for a bare TIFF. When an EXIF segment is found, it is replaced below.
    FGlobalOffSet = start;
    // The EXIF segment wherever it stands among the APP1 segments: a photo whose XMP
    // segment comes first still carries its UserComment in the EXIF one behind it.
    qint64 exifApp1 = -1;
    try {
        // A search that raises counts as nothing found: exifApp1 stays -1 and the other tests go
        // on.
        exifApp1 = FindExifApp1(reader);
    } catch (const Exception&) {
    }
    if (exifApp1 >= 0) {
        FflgJPEG = true;
        // The TIFF header follows 2 bytes of marker, 2 of segment length and the 6 bytes "Exif"
        // with two zeros.
        FGlobalOffSet = exifApp1 + 10;
    } else if (FindAppMarker(reader, 1) >= 0) {
        // A JPEG whose APP1 segments are all of other kinds.
        FflgJPEG = true;
        return;
    }
    // Too short for a header: no TIFF file either.
    if (!reader.Contains(FGlobalOffSet, 8))
        return;
    // Both marks consist of two equal bytes, so the order can be read before it is known.
    const quint16 order = reader.U16(FGlobalOffSet, false);
    if (order != 0x4949 && order != 0x4D4D)
        return;
    FflgBig = order == 0x4D4D;
    FTiffHeader.FByteOrder = order;
    FTiffHeader.FCode = reader.U16(FGlobalOffSet + 2, FflgBig);
    FTiffHeader.FOffSet = reader.U32(FGlobalOffSet + 4, FflgBig);
    if (FTiffHeader.FCode != 42)
        return;
    // Depends on the header alone, so it stays true when a directory read below raises.
    FflgIsExifFile = true;

    F0thTif.LoadFromStream(reader, FGlobalOffSet + FTiffHeader.FOffSet, FGlobalOffSet, FflgBig);
    if (F0thTif.ExifOffSet() != 0)
        F0thExif.LoadFromStream(reader, FGlobalOffSet + F0thTif.ExifOffSet(), FGlobalOffSet, FflgBig);
    if (F0thTif.GPSOffSet() != 0) {
        try {
            F0thGPS.LoadFromStream(reader, FGlobalOffSet + F0thTif.GPSOffSet(), FGlobalOffSet, FflgBig);
        } catch (const Exception&) {
            // Entries read before the failure are already stored and have to go, or half a
            // directory would remain.
            F0thGPS.Clear();
        }
    }
    // Has to follow the loading of IFD0, where the software text comes from. UserComment relies on
    // this flag each time it is called.
    FflgOldWriter = IsOldWriterSoftware(SoftWare());
}

TDateTime TExifItemEx::OriginalDT() const { return F0thExif.GetDateTimeEx(eitDateTimeOriginal); }
QString TExifItemEx::UserComment() const { return F0thExif.GetCommentEx(eitUserComment, FflgOldWriter); }
QString TExifItemEx::Maker() const { return F0thTif.GetAsciiTextEx(eitMake); }
QString TExifItemEx::Model() const { return F0thTif.GetAsciiTextEx(eitModel); }
QString TExifItemEx::SoftWare() const { return F0thTif.GetAsciiTextEx(eitSoftWare); }

bool TExifItemEx::IsOldWriterSoftware(const QString& software)
{
    if (!software.contains(QStringLiteral("Zerv")))
        return false;
    const auto isNumberChar = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
    qsizetype begin = 0;
    while (begin < software.size() && !isNumberChar(software[begin]))
        ++begin;
    if (begin == software.size())
        return false;
    qsizetype end = begin;
    while (end < software.size() && isNumberChar(software[end]))
        ++end;
    bool ok = false;
    // "Zerv 3.10" reads as 3.1 and is old; "Zerv 10" reads as 10 and is not. "Zerv 4.0.1" gives
    // the run "4.0.1", which is no number, so it counts as 5 and is not old either.
    double version = QLocale::c().toDouble(QStringView(software).mid(begin, end - begin), &ok);
    if (!ok)
        version = 5;
    return version <= 4;
}
