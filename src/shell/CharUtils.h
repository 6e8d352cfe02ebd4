#pragma once
// Character counting for the limits of the tablet apps (a surrogate pair is one
// character) and UTF-16 data that may carry a byte-order mark.

#include <QByteArray>
#include <QString>

// Number of characters: every UTF-16 unit counts 1 except a low surrogate (a pair
// counts 1, a lone high surrogate 1, a lone low surrogate 0).
int UCharLength(const QString& text);

// count characters from the index-th (both counted as UCharLength counts, index
// 1-based; an index below 1 counts as 1). Empty when the text is empty, the index is
// beyond it or count is not positive; a range past the end stops at the end. A
// surrogate pair is never split, and a lone low surrogate goes with the character
// before it.
QString UCharCopy(const QString& text, int index, int count);

// Swaps the two bytes of every UTF-16 unit in place, up to (not including) the first
// zero unit or the end of the buffer.
void SwapUTF16Bytes(QByteArray& buffer);

// Encoding codes reported by ReadUTF16TextWithBom.
constexpr int kUtf16WithoutBom = 3;
constexpr int kUtf16WithBom = 4;

// The UTF-16 text of the buffer up to its first zero unit (or its end; an odd last byte
// is ignored). Bytes FF FE at the start mark little-endian text, FE FF big-endian text;
// the mark is dropped and kind set to kUtf16WithBom. Without a mark the text is read
// big-endian when bigEndian is true, little-endian otherwise, and kind is
// kUtf16WithoutBom.
QString ReadUTF16TextWithBom(const QByteArray& buffer, bool bigEndian, int& kind);

// UTF-8 bytes as text, every character kept: unlike QString::fromUtf8 a leading
// U+FEFF stays (it is content here, no byte-order mark). Invalid sequences become U+FFFD.
QString Utf8ToTextExact(QByteArrayView utf8);
