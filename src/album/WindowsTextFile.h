#pragma once
// Text files that Windows programs wrote (the older album product's data files):
// without a byte-order mark they are in code page 932; with one, UTF-8 or UTF-16.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "shell/IniText.h"  // SplitTextLines, ReadIniText

// The text of the bytes: UTF-8 or UTF-16 (either byte order) after its byte-order
// mark, else code page 932.
QString DecodeWindowsText(const QByteArray& bytes);

// The value of key in section of an ini file (by the rules of IniText.h); empty when
// it is missing or cannot be read.
QString ReadIniFileString(const QString& fileName, const QString& section, const QString& key);
