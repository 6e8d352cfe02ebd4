#pragma once
// Text files that Windows programs wrote (the older album product's data files):
// without a byte-order mark they are in code page 932; with one, UTF-8 or UTF-16.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of the bytes: UTF-8 or UTF-16 (either byte order) after its byte-order
// mark, else code page 932.
QString DecodeWindowsText(const QByteArray& bytes);

// The lines of text, split at CR LF, CR and LF, whatever else it holds (a lone
// surrogate of a UTF-16 file included).
QStringList SplitTextLines(const QString& text);

// The value of key in section of an ini text, by the rules of Windows profile files:
// section and key names compared without regard to ASCII letter case and trimmed; the
// first section of the name and the first key in it count; the value trimmed and, when
// it is enclosed in a pair of double or single quotes, without them. Empty when there
// is no such key.
QString ReadIniText(const QString& text, const QString& section, const QString& key);
// The same for an ini file; empty when it is missing or cannot be read.
QString ReadIniFileString(const QString& fileName, const QString& section, const QString& key);
