/*
 * Provides strict integer parsing, trimming and comparing of text, day-number date-times,
 * comma-text lists and Japanese code page conversion. Many public functions are thin layers over
 * shared helpers: integer parsing ends in ParseInteger, date-times pass through Compose and Split,
 * and formatting goes through FormatParts into AppendFormatted. A date-time is a double counting
 * days from 1899-12-30, with the time of day as its fraction. DecodeCp932 and EncodeCp932 both run
 * iconv through TIconv, and DecodeIso2022Jp takes its kanji from a table that is built once with
 * DecodeCp932.
 */
#include "shell/Compat.h"

#include "platform/Clock.h"
#include "platform/Exception.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <iconv.h>
#include <cstring>
#include <limits>

namespace {

// Takes in every control character, U+0000 too, besides the space. The ideographic space U+3000 is
// above 0x20, so trimming and list splitting keep it as content.
bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

// ---------------------------------------------------------------- integers


// Leading spaces, an optional sign, then decimal digits or "$"/"0x" and hexadecimal
// digits up to the end. Decimal values must fit T; hexadecimal ones may use every
// bit of T, so "$FFFFFFFF" is -1 for a 32-bit integer.
template <typename T>
bool ParseInteger(const QString& s, T& value)
{
    using U = std::make_unsigned_t<T>;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;

    U magnitude = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigitValue(s[i]);
            if (d < 0 || magnitude > (std::numeric_limits<U>::max() >> 4))
                return false;
            magnitude = U(magnitude << 4) | U(d);
        }
    } else {
        // The negative range reaches one further than the positive: 2147483648 against 2147483647
        // for a 32-bit T. Keeping the magnitude unsigned lets "-2147483648" through without signed
        // overflow.
        const U limit = negative ? U(U(std::numeric_limits<T>::max()) + 1u) : U(std::numeric_limits<T>::max());
        for (; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            const U d = U(c - u'0');
            // Tests magnitude * 10 + d against limit without computing it, as the product could
            // wrap. For "2147483648", limit 2147483647 and d 8 give the bound 214748363, below the
            // magnitude 214748364, so it is refused; with a last digit 7 the bound is 214748364
            // and it passes.
            if (magnitude > (limit - d) / 10u)
                return false;
            magnitude = U(magnitude * 10u + d);
        }
    }
    value = T(negative ? U(U(0) - magnitude) : magnitude);
    return true;
}

// ---------------------------------------------------------------- date-time

constexpr qint64 kMsPerDay = 86400000;
// 0001-01-01 and 10000-01-01 as day counts: the values outside are no dates.
constexpr double kFirstDay = -693593.0;
constexpr double kEndDay = 2958466.0;

qint64 BaseJulianDay()
{
    static const qint64 day = QDate(1899, 12, 30).toJulianDay();
    return day;
}

bool InYearRange(const QDate& date) { return date.isValid() && date.year() >= 1 && date.year() <= 9999; }

// Before the base day the time is subtracted, since the fraction is a plain magnitude whatever the
// sign: 1899-12-29 06:00 is day -1 and time 0.25, giving -1.25. Adding would give -0.75, which
// Split reads as 18:00 on 1899-12-30.
TDateTime Compose(const QDate& date, qint64 msOfDay)
{
    const double day = double(date.toJulianDay() - BaseJulianDay());
    const double time = double(msOfDay) / double(kMsPerDay);
    return day < 0 ? day - time : day + time;
}

// Splits a date-time value into its calendar day and milliseconds of the day,
// rounded to the nearest millisecond.
bool Split(TDateTime value, QDate& date, int& msOfDay)
{
    // The lower bound lies a day below kFirstDay because the times of 0001-01-01 run from -693593
    // down towards -693594. NaN and infinity must go first, as the integer conversions below are
    // not defined for them.
    if (!std::isfinite(value) || value <= kFirstDay - 1.0 || value >= kEndDay)
        return false;
    const double whole = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - whole) * double(kMsPerDay));
    date = QDate::fromJulianDay(BaseJulianDay() + qint64(whole));
    // A fraction within half a millisecond of midnight rounds to a full day. It becomes 0 ms of
    // the next calendar day, for negative values as well, and the range check at the end catches a
    // step from 9999-12-31 into the year 10000.
    if (ms >= kMsPerDay) {
        date = date.addDays(1);
        ms = 0;
    }
    msOfDay = int(ms);
    return InYearRange(date);
}

QString Number(int value, int digits) { return QString::number(value).rightJustified(digits, u'0'); }

int RunLength(const QString& s, qsizetype i)
{
    int count = 1;
    while (i + count < s.size() && s[i + count] == s[i])
        ++count;
    return count;
}

[[noreturn]] void Unsupported(const QString& pattern)
{
    throw EConvertError(QStringLiteral("Unsupported date-time format \"%1\"").arg(pattern));
}

// Walks the pattern run by run: quoted text is copied without its quotes, other non-letters as
// they are, and a run of one letter becomes a field whose width follows the run length. The
// compound forms c, t and ddddd call this function again with a plain pattern. An unsupported run
// throws after earlier parts have already gone to out.
void AppendFormatted(QString& out, const QString& pattern, const QDate& date, int msOfDay)
{
    const int hour = msOfDay / 3600000;
    const int minute = msOfDay / 60000 % 60;
    const int second = msOfDay / 1000 % 60;
    const int msec = msOfDay % 1000;
    char16_t last = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += QStringView(pattern).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        char16_t token = c.unicode();
        if (token >= u'a' && token <= u'z')
            token = char16_t(token - 32);
        if (token < u'A' || token > u'Z') {
            out += c;
            ++i;
            continue;
        }
        const int count = RunLength(pattern, i);
        // An m run after an hour field means minutes: "hh:mm" gives hour and minute, "yyyy/mm"
        // year and month. Separators and quoted text leave last alone, so they may stand between;
        // in "hh:mm:ss mm" the second mm is a month because last is then S.
        if (token == u'M' && last == u'H')
            token = u'N';
        last = token;
        switch (token) {
        case u'Y':
            out += count <= 2 ? Number(date.year() % 100, 2) : Number(date.year(), 4);
            break;
        case u'M':
            if (count > 2)
                Unsupported(pattern);
            out += Number(date.month(), count);
            break;
        case u'D':
            if (count == 5)
                AppendFormatted(out, QStringLiteral("yyyy/mm/dd"), date, msOfDay);
            else if (count <= 2)
                out += Number(date.day(), count);
            else
                Unsupported(pattern);
            break;
        case u'H':
            out += Number(hour, std::min(count, 2));
            break;
        case u'N':
            out += Number(minute, std::min(count, 2));
            break;
        case u'S':
            out += Number(second, std::min(count, 2));
            break;
        case u'Z':
            out += Number(msec, std::min(count, 3));
            break;
        case u'C':
            AppendFormatted(out, QStringLiteral("yyyy/mm/dd"), date, msOfDay);
            if (msOfDay != 0)
                AppendFormatted(out, QStringLiteral(" h:nn:ss"), date, msOfDay);
            break;
        case u'T':
            AppendFormatted(out, count == 1 ? QStringLiteral("h:nn") : QStringLiteral("h:nn:ss"), date, msOfDay);
            break;
        case u'A':
        case u'E':
        case u'G':
            Unsupported(pattern);
        default:
            out += QStringView(pattern).mid(i, count);
            break;
        }
        i += count;
    }
}

QString FormatParts(const QString& pattern, const QDate& date, int msOfDay)
{
    // Split has already checked dates that came as a double, but a QDateTime can hold years
    // outside 1 to 9999, which do not fit the four-digit year.
    if (!InYearRange(date))
        throw EConvertError(QStringLiteral("Date-time out of range"));
    QString out;
    AppendFormatted(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, date, msOfDay);
    return out;
}

// ---------------------------------------------------------------- code page 932

const char* NativeUtf16() { return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE"; }

class TIconv {
public:
    TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from))
    {
        // iconv_open reports failure as -1, not as null. Throwing from the constructor means the
        // destructor does not run, so iconv_close never gets that value.
        if (FHandle == reinterpret_cast<iconv_t>(-1))
            throw EConvertError(QStringLiteral("Conversion from %1 to %2 is not available")
                                    .arg(QLatin1String(from), QLatin1String(to)));
    }
    ~TIconv() { iconv_close(FHandle); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts all of in into out (large enough for the result); at every
    // sequence that cannot be converted, skip(position) tells how many input bytes
    // to drop and the replacement is written in their place.
    template <typename Skip>
    size_t Run(const char* in, size_t inSize, char* out, size_t outSize, const QByteArray& replacement, Skip skip)
    {
        char* inPtr = const_cast<char*>(in);
        size_t inLeft = inSize;
        char* outPtr = out;
        size_t outLeft = outSize;
        while (inLeft > 0) {
            // Success means all input was taken. On failure iconv has moved the pointers up to the
            // offending sequence, so the output so far is kept and inPtr - in is where the trouble
            // starts.
            if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1))
                break;
            // EILSEQ is a sequence that is invalid or has no counterpart, EINVAL one cut off by
            // the end of the input; both get a replacement. E2BIG, a full output buffer, is an
            // error because the callers size it for the worst case.
            if ((errno != EILSEQ && errno != EINVAL) || outLeft < size_t(replacement.size()))
                throw EConvertError(QStringLiteral("Code page 932 conversion failed"));
            const size_t drop = std::min(inLeft, skip(size_t(inPtr - in)));
            inPtr += drop;
            inLeft -= drop;
            memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
            outPtr += replacement.size();
            outLeft -= size_t(replacement.size());
            // Puts the converter back in its initial state, so that the bad sequence does not
            // affect what follows.
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        }
        return size_t(outPtr - out);
    }

private:
    iconv_t FHandle;
};

}  // namespace

QString Trim(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return begin == 0 && end == s.size() ? s : s.mid(begin, end - begin);
}

QString TrimLeft(const QString& s)
{
    qsizetype begin = 0;
    while (begin < s.size() && IsBlank(s[begin]))
        ++begin;
    return begin == 0 ? s : s.mid(begin);
}

QString TrimRight(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && IsBlank(s[end - 1]))
        --end;
    return end == s.size() ? s : s.left(end);
}

bool TryStrToInt(const QString& s, int& value) { return ParseInteger(s, value); }
bool TryStrToInt64(const QString& s, qint64& value) { return ParseInteger(s, value); }

int StrToIntDef(const QString& s, int def)
{
    int value = 0;
    return ParseInteger(s, value) ? value : def;
}

qint64 StrToInt64Def(const QString& s, qint64 def)
{
    qint64 value = 0;
    return ParseInteger(s, value) ? value : def;
}

int DecimalStrToIntDef(const QString& s, int def)
{
    // Shuts out the signs, leading spaces and hexadecimal prefixes that ParseInteger would accept:
    // "12" passes, "+12" and "$C" give def. A digit string too large for int gives def further
    // down.
    if (s.isEmpty() || !std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return def;
    int value = 0;
    return ParseInteger(s, value) ? value : def;
}

// Folds ASCII a to z only and compares by UTF-16 unit, so the result does not depend on the
// locale. Folding is to upper case, which puts "_" after the letters. When one text begins with
// the other, the shorter comes first.
int CompareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return int(x) - int(y);
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameText(const QString& a, const QString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

QString IntToHexBits(quint64 bits, int digits)
{
    return QString::number(bits, 16).toUpper().rightJustified(digits, u'0');
}

// Other time zones are converted to local time first, as a TDateTime carries no zone. An invalid
// input gives 0, the same value as 1899-12-30 00:00, so a caller that must tell them apart has to
// check beforehand.
TDateTime DateTimeFromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    return Compose(local.date(), local.time().msecsSinceStartOfDay());
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    QDate date;
    int ms = 0;
    if (!Split(value, date, ms))
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!InYearRange(date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return Compose(date, 0);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const QDate date(year, month, day);
    if (!InYearRange(date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return Compose(date, time.msecsSinceStartOfDay());
}

TDateTime NowDateTime() { return DateTimeFromQDateTime(TClock::Instance().Now()); }

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    QDate date;
    int ms = 0;
    if (!Split(value, date, ms))
        throw EConvertError(QStringLiteral("Invalid date-time value %1").arg(value));
    return FormatParts(pattern, date, ms);
}

QString FormatDateTime(const QString& pattern, const QDateTime& value)
{
    if (!value.isValid())
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    return FormatParts(pattern, local.date(), local.time().msecsSinceStartOfDay());
}

// Commas or blanks alone separate items: "a b" gives two and "a,,b" three, the middle one empty.
// Each round starts on a non-blank; an unquoted item is empty only at a comma, which is then
// consumed, so the loop always advances.
QStringList CommaTextToList(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            item = ReadQuotedText(text, i, n);
        } else {
            const qsizetype start = i;
            while (i < n && !IsBlank(text[i]) && text[i] != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            if (i + 1 == n)
                items.append(QString());
            ++i;
            while (i < n && IsBlank(text[i]))
                ++i;
        }
    }
    return items;
}

// pos must stand on the opening quote; it is left just after the closing one, or at end if there
// is none. A doubled quote inside stands for one, so "a""b" gives a"b.
QString ReadQuotedText(const QString& text, qsizetype& pos, qsizetype end)
{
    QString result;
    ++pos;
    while (pos < end) {
        if (text[pos] == u'"') {
            if (pos + 1 < end && text[pos + 1] == u'"') {
                result += u'"';
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        result += text[pos++];
    }
    return result;
}

QString AnsiQuotedStr(const QString& text, QChar quote)
{
    QString doubled = text;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString ListToCommaText(const QStringList& items)
{
    // A single empty item would otherwise join to an empty text and be read back as an empty list.
    // Longer lists need no such case: two empty items give ",", which CommaTextToList turns into
    // two again.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        const bool quote = std::any_of(item.begin(), item.end(),
                                       [](QChar c) { return IsBlank(c) || c == u'"' || c == u','; });
        parts.append(quote ? AnsiQuotedStr(item) : item);
    }
    return parts.join(u',');
}

QString DecodeCp932(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    // Every character takes at least one byte and becomes one UTF-16 unit.
    QString text(bytes.size(), Qt::Uninitialized);
    const char16_t replacement = 0xFFFD;
    // The name from NativeUtf16 states the byte order, so iconv adds no byte-order mark, for which
    // text has no room. Dropping one byte per failure lets the byte after a bad lead byte be read
    // anew.
    TIconv conv(NativeUtf16(), "CP932");
    const size_t written =
        conv.Run(bytes.constData(), size_t(bytes.size()), reinterpret_cast<char*>(text.data()),
                 size_t(text.size()) * 2, QByteArray(reinterpret_cast<const char*>(&replacement), 2),
                 [](size_t) { return size_t(1); });
    text.truncate(qsizetype(written / 2));
    return text;
}

namespace {

// The characters of the 94 x 94 JIS X 0208 code points as code page 932 reads them,
// through the Shift_JIS pair each converts to, so that JIS text and Shift_JIS text
// give the same characters (the NEC special characters of row 13, the NEC-selected IBM
// extensions of rows 89 to 92, U+FF5E for WAVE DASH, U+FF0D for MINUS). U+FFFD where
// code page 932 has no character.
const std::array<char16_t, 94 * 94>& JisX0208Table()
{
    static const std::array<char16_t, 94 * 94> table = [] {
        // Every pair followed by a line feed, which no pair holds: a pair that is no
        // character decodes to more or less than one unit, and the next starts afresh.
        QByteArray sjis;
        sjis.reserve(94 * 94 * 3);
        for (int row = 0x21; row <= 0x7E; ++row) {
            for (int cell = 0x21; cell <= 0x7E; ++cell) {
                // Two rows share one lead byte, the odd row in the lower trail bytes and the even
                // row in the upper: row 0x21 cell 0x21 gives 81 40, row 0x30 cell 0x21 gives 88
                // 9F. Leads jump from 9F to E0 after row 0x5E, past the single-byte katakana, and
                // in odd rows cells from 0x60 move one further to step over 7F.
                const int lead = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
                const int trail = cell + ((row & 1) ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E);
                sjis.append(char(lead)).append(char(trail)).append('\n');
            }
        }
        const QString text = DecodeCp932(sjis);
        const QList<QStringView> decoded = QStringView(text).split(u'\n');
        std::array<char16_t, 94 * 94> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const bool one = qsizetype(i) < decoded.size() && decoded[qsizetype(i)].size() == 1;
            t[i] = one ? decoded[qsizetype(i)].front().unicode() : char16_t(0xFFFD);
        }
        return t;
    }();
    return table;
}

}  // namespace

// Code page 50222's reading: ESC ( B and ESC ( J select ASCII (as code page 932 reads
// it), ESC ( I half-width katakana, ESC $ @ and ESC $ B JIS X 0208 (ESC $ ( O and
// ESC $ ( Q, the JIS X 0213 plane 1 that extends it, read as JIS X 0208), ESC $ ( D and
// ESC $ ( P two-byte sets that code page 932 lacks; SO and SI shift into and out of
// half-width katakana; ESC & @ announces a revision and changes nothing. Control
// characters and the space pass in every set; 8-bit bytes A1 to DF are half-width
// katakana. Every other byte, a lone byte of a pair and an unknown escape give U+FFFD.
QString DecodeIso2022Jp(const QByteArray& bytes)
{
    enum TSet { jsAscii, jsKana, jsKanji, jsOther };
    struct TEscape {
        QByteArrayView Sequence;
        TSet Set;
    };
    static const TEscape escapes[] = {
        {"(B", jsAscii}, {"(J", jsAscii}, {"(I", jsKana}, {"$@", jsKanji}, {"$B", jsKanji},
        {"$(O", jsKanji}, {"$(Q", jsKanji}, {"$(D", jsOther}, {"$(P", jsOther},
    };
    const std::array<char16_t, 94 * 94>& kanji = JisX0208Table();
    const char16_t none = 0xFFFD;
    QString text;
    text.reserve(bytes.size());
    TSet set = jsAscii;
    bool shifted = false;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const quint8 b = quint8(bytes[i]);
        if (b == 0x1B) {
            const QByteArrayView rest = QByteArrayView(bytes).sliced(i + 1);
            qsizetype length = 0;
            if (rest.startsWith("&@")) {
                length = 2;
            } else {
                for (const TEscape& e : escapes) {
                    if (rest.startsWith(e.Sequence)) {
                        set = e.Set;
                        length = e.Sequence.size();
                        break;
                    }
                }
            }
            // Only the ESC itself is replaced and skipped; the bytes after it are then read as
            // ordinary ones in the current set. An ESC at the very end comes here too, with an
            // empty rest.
            if (length == 0)
                text += QChar(none);
            i += 1 + length;
            continue;
        }
        ++i;
        if (b == 0x0E || b == 0x0F) {
            // The shift is kept apart from set: it overrides whichever set is selected until SI,
            // and an escape in between changes set without ending the shift.
            shifted = b == 0x0E;
        } else if (b <= 0x20 || b == 0x7F) {
            text += QChar(b);
        } else if (b >= 0x80) {
            text += QChar(b >= 0xA1 && b <= 0xDF ? char16_t(0xFF61 + (b - 0xA1)) : none);
        } else if (shifted || set == jsKana) {
            text += QChar(b <= 0x5F ? char16_t(0xFF61 + (b - 0x21)) : none);
        } else if (set == jsAscii) {
            text += QChar(b);
        } else if (i < n && quint8(bytes[i]) >= 0x21 && quint8(bytes[i]) <= 0x7E) {
            // The second byte is taken only once it is known to be in range, so a line feed or ESC
            // after a lone first byte is left for the next round. Bytes 30 21 give index 15 * 94 +
            // 0 = 1410.
            const quint8 cell = quint8(bytes[i++]);
            text += QChar(set == jsKanji ? kanji[size_t((b - 0x21) * 94 + (cell - 0x21))] : none);
        } else {
            text += QChar(none);
        }
    }
    return text;
}

QByteArray EncodeCp932(const QString& text)
{
    if (text.isEmpty())
        return {};
    // At most two bytes per UTF-16 unit.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    TIconv conv("CP932", NativeUtf16());
    const size_t written = conv.Run(
        reinterpret_cast<const char*>(text.constData()), size_t(text.size()) * 2, bytes.data(), size_t(bytes.size()),
        QByteArray("?"), [&text](size_t offset) {
            // A character outside the code page: drop its surrogate pair whole.
            const qsizetype unit = qsizetype(offset / 2);
            const bool pair = unit + 1 < text.size() && text[unit].isHighSurrogate() && text[unit + 1].isLowSurrogate();
            return size_t(pair ? 4 : 2);
        });
    bytes.truncate(qsizetype(written));
    return bytes;
}
