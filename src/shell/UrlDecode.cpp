#include "shell/UrlDecode.h"

#include "shell/CharUtils.h"
#include "shell/Compat.h"

#include <cstring>

QString URLDecode(const QString& text)
{
    // The decoded text is never longer than the encoded one.
    QString out;
    out.reserve(text.size());
    QByteArray bytes;
    auto flush = [&] {
        if (!bytes.isEmpty()) {
            out += Utf8ToTextExact(bytes);
            bytes.clear();
        }
    };
    auto hex = [&](qsizetype from, int digits, uint& value) {
        if (from + digits > text.size())
            return false;
        value = 0;
        for (int k = 0; k < digits; ++k) {
            const int d = HexDigitValue(text[from + k]);
            if (d < 0)
                return false;
            value = value * 16 + uint(d);
        }
        return true;
    };
    for (qsizetype i = 0; i < text.size();) {
        uint value = 0;
        if (text[i] == QLatin1Char('%')) {
            if (i + 1 < text.size() && (text[i + 1] == QLatin1Char('u') || text[i + 1] == QLatin1Char('U'))
                && hex(i + 2, 4, value)) {
                flush();
                out += QChar(char16_t(value));
                i += 6;
                continue;
            }
            if (hex(i + 1, 2, value)) {
                bytes += char(value);
                i += 3;
                continue;
            }
        }
        flush();
        out += text[i];
        ++i;
    }
    flush();
    return out;
}

QString DescrambleText(const QString& text)
{
    QString substituted = text;
    for (QChar& c : substituted) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(DescrambleUpperTable[u - u'A']);
        else if (u >= u'a' && u <= u'z')
            c = QChar(DescrambleLowerTable[u - u'a']);
    }
    // The thirds are cut by code points (a surrogate pair stays together): the code
    // units where the middle and the tail begin.
    auto width = [&](qsizetype i) {
        return substituted[i].isHighSurrogate() && i + 1 < substituted.size() && substituted[i + 1].isLowSurrogate() ? 2 : 1;
    };
    qsizetype points = 0;
    for (qsizetype i = 0; i < substituted.size(); i += width(i))
        ++points;
    const qsizetype c = points / 3;
    const qsizetype head = c + points % 3;
    // head + c <= points: the walk ends at the end of the text at the latest.
    qsizetype middleAt = 0;
    qsizetype tailAt = 0;
    for (qsizetype point = 0, i = 0;; ++point, i += width(i)) {
        if (point == head)
            middleAt = i;
        if (point == head + c) {
            tailAt = i;
            break;
        }
    }
    const QStringView units(substituted);
    QString result;
    result.reserve(substituted.size());
    result.append(units.sliced(tailAt)).append(units.sliced(middleAt, tailAt - middleAt)).append(units.first(middleAt));
    return result;
}

namespace {

qint64 CopyToBuffer(const QString& decoded, void* buffer, qint64& length)
{
    const qint64 bytes = qint64(decoded.size()) * 2;
    if (buffer && bytes < length) {
        std::memset(buffer, 0, size_t(length));
        std::memcpy(buffer, decoded.utf16(), size_t(bytes));
        length = bytes;
    } else {
        length = 0;
    }
    return bytes;
}

// The units as they stand: QString::fromUtf16 would take a leading U+FEFF or U+FFFE
// for a byte-order mark, dropping the one and byte-swapping the whole text for the other.
QString UnitsOf(const char16_t* text)
{
    return QString(reinterpret_cast<const QChar*>(text));
}

}  // namespace

qint64 URLDecodeToBuffer(const char16_t* AText, void* ABuffer, qint64& ALength)
{
    if (!AText || !*AText)
        return 0;
    return CopyToBuffer(URLDecode(UnitsOf(AText)), ABuffer, ALength);
}

qint64 DescrambleURLDecodeToBuffer(const char16_t* AText, void* ABuffer, qint64& ALength)
{
    if (!AText || !*AText)
        return 0;
    return CopyToBuffer(URLDecode(DescrambleText(UnitsOf(AText))), ABuffer, ALength);
}
