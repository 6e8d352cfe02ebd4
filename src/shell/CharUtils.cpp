/*
 * Counts and cuts text by character instead of by UTF-16 unit, and reads or byte-swaps raw UTF-16
 * buffers. Counting and cutting share one rule: a unit that is no low surrogate starts a
 * character, so a position counted by one holds for the other. The buffer functions share
 * Utf16UnitCount, so both stop at the same zero unit and leave an odd last byte alone.
 */
#include "shell/CharUtils.h"

#include <QStringDecoder>
#include <QtEndian>
#include <utility>

namespace {

// Number of whole UTF-16 units before the first zero unit.
qsizetype Utf16UnitCount(const QByteArray& buffer)
{
    const qsizetype units = buffer.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        if (buffer[2 * i] == 0 && buffer[2 * i + 1] == 0)
            return i;
    }
    return units;
}

}  // namespace

int UCharLength(const QString& text)
{
    int count = 0;
    for (QChar c : text) {
        if (!c.isLowSurrogate())
            ++count;
    }
    return count;
}

QString UCharCopy(const QString& text, int index, int count)
{
    if (text.isEmpty() || count <= 0)
        return {};
    // The sum is 64-bit because index and count may both be near the int limit. With "a", a
    // surrogate pair and "b", index 2 and count 1 give first 2 and stop 3: start is unit 1, end is
    // unit 3, and the pair comes out whole.
    const qint64 first = std::max(index, 1);
    const qint64 stop = first + count;  // the first character not taken
    qsizetype start = -1;
    qsizetype end = text.size();
    qint64 character = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate())
            continue;
        ++character;
        if (character == first) {
            // Lone low surrogates before the first character belong to it.
            start = first == 1 ? 0 : i;
        } else if (character == stop) {
            end = i;
            break;
        }
    }
    if (start < 0)
        return {};
    return text.mid(start, end - start);
}

void SwapUTF16Bytes(QByteArray& buffer)
{
    const qsizetype units = Utf16UnitCount(buffer);
    // data() detaches the array first, so other QByteArray copies sharing it keep their bytes.
    char* data = buffer.data();
    for (qsizetype i = 0; i < units; ++i)
        std::swap(data[2 * i], data[2 * i + 1]);
}

QString ReadUTF16TextWithBom(const QByteArray& buffer, bool bigEndian, int& kind)
{
    const qsizetype units = Utf16UnitCount(buffer);
    const auto* bytes = reinterpret_cast<const uchar*>(buffer.constData());
    qsizetype first = 0;
    kind = kUtf16WithoutBom;
    if (units > 0 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bigEndian = false;
        first = 1;
        kind = kUtf16WithBom;
    } else if (units > 0 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        bigEndian = true;
        first = 1;
        kind = kUtf16WithBom;
    }
    QString text(units - first, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = first; i < units; ++i) {
        const uchar* unit = bytes + 2 * i;
        *out++ = QChar(bigEndian ? qFromBigEndian<quint16>(unit) : qFromLittleEndian<quint16>(unit));
    }
    return text;
}

QString Utf8ToTextExact(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}
