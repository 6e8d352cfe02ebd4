#pragma once
// String, number and date helpers with the exact meanings the program's stored data
// and messages rely on (Qt's own helpers differ: QString::trimmed() also strips
// U+3000, toInt() refuses "$1F", and so on). Every unit uses these.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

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

// ASCII case-insensitive comparison (other characters compared by code unit).
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);

// Upper-case hexadecimal, zero-padded to at least digits.
QString IntToHex(qint64 value, int digits);

// The date-time double and its conversions (local time).
TDateTime DateTimeFromQDateTime(const QDateTime& dt);
QDateTime QDateTimeFromDateTime(TDateTime value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// The current local time through the injectable clock.
TDateTime NowDateTime();
// Patterns: yyyy, yy, mm (month; minutes right after hh), m, dd, d, hh, h, nn, n,
// ss, s, zzz, z; text in double or single quotes is copied; other characters as
// they stand ("yyyymmdd_hhnnss.zzz").
QString FormatDateTime(const QString& pattern, TDateTime value);
QString FormatDateTime(const QString& pattern, const QDateTime& value);

// Comma text: items separated by commas or blanks outside double quotes; a doubled
// quote inside quotes stands for one. Join quotes items that need it.
QStringList CommaTextToList(const QString& text);
QString ListToCommaText(const QStringList& items);

// Text written by Windows programs in code page 932 (Shift_JIS with the Windows
// extensions), and back.
QString DecodeCp932(const QByteArray& bytes);
QByteArray EncodeCp932(const QString& text);
