#pragma once
// Texts that arrive URL-encoded, and the tablet's scrambled texts.

#include <QString>
#include <QtGlobal>

// Percent-decoding of a text (escapes are UTF-8 bytes; "%uXXXX" is one UTF-16 unit).
// "+" stays as it is.
QString URLDecode(const QString& text);

// The two substitution tables of the tablet's scrambled texts: "A".."Z" and "a".."z"
// are replaced by the entry at the letter's place. Each is a permutation of its
// alphabet, so the writing side applies the inverse.
inline constexpr char16_t DescrambleUpperTable[] = u"QMZRJWAEXKTCLGYOUFIBNSVPDH";
inline constexpr char16_t DescrambleLowerTable[] = u"hpdvsnbifuoyglctkxeawjrzmq";

// Undoes the tablet's scrambling: the substitution above, then the text cut into
// head (L div 3 + L mod 3 code points), middle and tail (L div 3 each) is put back as
// tail, middle, head.
QString DescrambleText(const QString& text);

// URL-decodes the zero-terminated text (DescrambleURLDecodeToBuffer descrambles it
// first) and returns the decoded length in bytes (UTF-16 units x 2). When ABuffer is
// given and that length is smaller than ALength, the whole buffer is zero-filled, the
// text copied without terminator and ALength set to the length; otherwise ALength
// becomes 0. An empty or missing text returns 0 and leaves ALength alone.
qint64 URLDecodeToBuffer(const char16_t* AText, void* ABuffer, qint64& ALength);
qint64 DescrambleURLDecodeToBuffer(const char16_t* AText, void* ABuffer, qint64& ALength);
