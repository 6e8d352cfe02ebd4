#pragma once
// String, number and date helpers with the exact meanings the program's stored data
// and messages rely on (Qt's own helpers differ: QString::trimmed() also strips
// U+3000, toInt() refuses "$1F", and so on). Every unit uses these.

#include "platform/HexDigit.h"  // HexDigitValue

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <type_traits>

// Days since 1899-12-30 00:00 local time; the fraction is the time of day.
using TDateTime = double;

// Trim of code units up to U+0020 only (U+3000 stays).
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// Lenient integer parsing: leading blanks, an optional sign, decimal or "$"/"0x"
// hexadecimal; anything else (trailing characters, overflow, empty) gives def.
int StrToIntDef(const QString& s, int def);
qint64 StrToInt64Def(const QString& s, qint64 def);
bool TryStrToInt(const QString& s, int& value);
bool TryStrToInt64(const QString& s, qint64& value);
// Decimal digits and nothing else: a blank, a sign or a "$"/"0x" form, an empty text
// and a value beyond the integer range give def.
int DecimalStrToIntDef(const QString& s, int def);


// ASCII case-insensitive comparison (other characters compared by code unit).
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);

// Upper-case hexadecimal, zero-padded to at least digits. A negative value is
// written as the two's complement of its own type (IntToHex(-1, 2) on an int gives
// "FFFFFFFF", on a qint64 sixteen "F").
QString IntToHexBits(quint64 bits, int digits);
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
QString IntToHex(T value, int digits)
{
    return IntToHexBits(quint64(std::make_unsigned_t<T>(value)), digits);
}

// The date-time double and its conversions (local time). Before 1899-12-30 the
// integer part is the (negative) day and the fraction the time of day all the same:
// -1.25 is 1899-12-29 06:00. An invalid QDateTime gives 0; a value that is not a
// finite number or lies outside the years 1 to 9999 gives an invalid QDateTime.
TDateTime DateTimeFromQDateTime(const QDateTime& dt);
QDateTime QDateTimeFromDateTime(TDateTime value);
// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// The current local time through the injectable clock.
TDateTime NowDateTime();
// Patterns (letters in either case): yyyy, yy, mm (month; minutes right after hh),
// m, dd, d, hh, h, nn, n, ss, s, zzz, z; "/" and ":" are the date and time
// separators "/" and ":"; c is the date and the time (yyyy/mm/dd h:nn:ss, the time
// left out at midnight), t and tt the short and long time (h:nn, h:nn:ss), ddddd
// the date; an empty pattern is c. Text in double or single quotes is copied; other
// characters stand as they are ("yyyymmdd_hhnnss.zzz"). Names of days and months,
// am/pm and eras are not supported and raise EConvertError, as does a value outside
// the years 1 to 9999.
QString FormatDateTime(const QString& pattern, TDateTime value);
QString FormatDateTime(const QString& pattern, const QDateTime& value);

// Comma text: items separated by commas or blanks (code units up to U+0020) outside
// double quotes; a doubled quote inside quotes stands for one; a comma at the very
// end adds an empty item. Join quotes the items that hold a blank or control
// character, a comma or a double quote, and writes a list of one empty item as "".
QStringList CommaTextToList(const QString& text);
QString ListToCommaText(const QStringList& items);
// The text enclosed in quote characters, each inner quote character doubled.
QString AnsiQuotedStr(const QString& text, QChar quote = QLatin1Char('"'));
// Reads a double-quoted text that opens at pos, a doubled quote inside standing for
// one, and leaves pos after the closing quote, or at end when none comes before it.
QString ReadQuotedText(const QString& text, qsizetype& pos, qsizetype end);

// Text written by Windows programs in code page 932 (Shift_JIS with the Windows
// extensions), and back. Bytes that are no character decode as U+FFFD; characters
// that code page 932 lacks encode as "?".
QString DecodeCp932(const QByteArray& bytes);
QByteArray EncodeCp932(const QString& text);
// JIS text (ISO-2022-JP as code page 50222 reads it: JIS X 0208 kanji and kana, half-width
// katakana after ESC ( I or between SO and SI). JIS X 0208 is read with code page 932's
// table and extensions, so the same character gives the same text in JIS and in
// Shift_JIS. Each byte or pair that is no character decodes as one U+FFFD.
QString DecodeIso2022Jp(const QByteArray& bytes);
