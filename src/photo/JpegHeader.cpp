#include "photo/JpegHeader.h"

#include <QBuffer>
#include <QtEndian>
#include <cstring>

namespace {

bool IsStartAt(TByteReader& reader, qint64 pos)
{
    return reader.Contains(pos, 2) && reader.U8(pos) == 0xFF && reader.U8(pos + 1) == 0xD8;
}

// Reads one run of 1 to maxDigits decimal digits at pos; false when none.
bool ReadNumber(const QString& text, qsizetype& pos, int maxDigits, int& value)
{
    const qsizetype begin = pos;
    value = 0;
    while (pos < text.size() && pos - begin < maxDigits && text[pos] >= u'0' && text[pos] <= u'9')
        value = value * 10 + (text[pos++].unicode() - u'0');
    return pos > begin && (pos >= text.size() || text[pos] < u'0' || text[pos] > u'9');
}

bool Expect(const QString& text, qsizetype& pos, char16_t c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

qint64 SeekJpegStart(TByteReader& reader)
{
    if (IsStartAt(reader, 0))
        return 0;
    if (IsStartAt(reader, 128))
        return 128;
    const QByteArray head = reader.BytesUpTo(0, 1024);
    if (head.size() >= 3) {
        for (qsizetype i = 1; i <= head.size() - 2; ++i)
            if (quint8(head[i]) == 0xFF && quint8(head[i + 1]) == 0xD8)
                return i;
    }
    throw EAbort(QStringLiteral("Operation aborted"));
}

qint64 SeekJpegStart(QIODevice& st)
{
    qint64 start = 0;
    {
        TByteReader reader(st);
        start = SeekJpegStart(reader);
    }
    st.seek(start);
    return start;
}

qint64 FindAppMarker(TByteReader& reader, int index)
{
    try {
        return WalkJpegMarkers(reader, [index](qint64, quint8 code) { return code == 0xE0 + index; });
    } catch (const Exception&) {
        return -1;
    }
}

qint64 FindAppMarker(QIODevice* st, int index)
{
    if (!st)
        return -1;
    qint64 found = -1;
    {
        TByteReader reader(*st);
        found = FindAppMarker(reader, index);
    }
    if (found >= 0)
        st->seek(found);
    return found;
}

bool IsExifIdentifier(const char* id) { return memcmp(id, "Exif", 4) == 0; }

namespace {

// The segment length, identifier and TIFF header: 2 + 6 + 8.
constexpr quint16 kMinExifSegmentLength = 16;

}  // namespace

bool IsExifApp1(TByteReader& reader, qint64 marker)
{
    if (!reader.Contains(marker, 10) || reader.U8(marker) != 0xFF || reader.U8(marker + 1) != 0xE1)
        return false;
    if (reader.U16(marker + 2, true) < kMinExifSegmentLength)
        return false;
    char id[6];
    reader.Read(marker + 4, id, 6);
    return IsExifIdentifier(id);
}

qint64 FindExifApp1(TByteReader& reader)
{
    return WalkJpegMarkers(reader, [&reader](qint64 pos, quint8) { return IsExifApp1(reader, pos); });
}

// The forms read, all in local time as the camera wrote them:
//   "YYYY:MM:DD HH:MM:SS"  the EXIF form;
//   "YYYY:MM:DD HH:MM"     seconds left out;
//   "YYYY:MM:DD"           the date alone, at midnight;
// where the year has four digits and every other field one or two, any number of
// blanks separates date and time, and blanks (and control characters) around the
// whole are ignored. Everything else gives 0: other separators, a time without a
// date, text after the time, and dates or times that do not exist (month 13, hour 24,
// February 30, the "0000:00:00 00:00:00" of an unknown date, a text of blanks).
TDateTime ExifTextToDateTime(const QString& rawText)
{
    const QString text = Trim(rawText);
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, pos, 4, year) || pos != 4 || !Expect(text, pos, u':') ||
        !ReadNumber(text, pos, 2, month) || !Expect(text, pos, u':') || !ReadNumber(text, pos, 2, day))
        return 0;
    if (pos < text.size()) {
        const qsizetype gap = pos;
        while (pos < text.size() && text[pos] == u' ')
            ++pos;
        if (pos == gap || !ReadNumber(text, pos, 2, hour) || !Expect(text, pos, u':') ||
            !ReadNumber(text, pos, 2, minute))
            return 0;
        if (Expect(text, pos, u':') && !ReadNumber(text, pos, 2, second))
            return 0;
        if (pos != text.size())
            return 0;
    }
    try {
        return EncodeDateTime(year, month, day, hour, minute, second, 0);
    } catch (const EConvertError&) {
        return 0;
    }
}

quint32 SwapBytes32(quint32 value) { return qbswap(value); }
