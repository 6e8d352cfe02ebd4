/*
 * Checks text helpers that work below the level of whole characters: counting and copying by code
 * points, swapping the bytes of UTF-16 units, and decoding UTF-16 bytes with or without a byte
 * order mark. The inputs concentrate on the edges, such as surrogates without a partner, odd byte
 * counts, zero units and positions outside the text.
 */
#include "shell/CharUtils.h"

#include <gtest/gtest.h>

namespace {

const QChar kHigh(0xD83D);  // with kLow: U+1F600
const QChar kLow(0xDE00);

// Joins single units into a string, so that a surrogate can be placed with or without its partner.
QString Units(std::initializer_list<QChar> units)
{
    QString s;
    for (QChar c : units)
        s += c;
    return s;
}

TEST(CharUtils, CountsCodePoints)
{
    struct Case {
        QString text;
        int length;
    };
    // The expected length is the number of units that are not low surrogates: a, high, low, b has
    // four units and counts 3.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("工事abc"), 5},
        {Units({u'a', kHigh, kLow, u'b'}), 3},
        {Units({u'a', kHigh}), 2},         // lone high surrogate counts 1
        {Units({kLow, u'a'}), 1},          // lone low surrogate counts 0
        {Units({kHigh, kLow, kHigh, kLow}), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UCharLength(c.text), c.length) << qPrintable(c.text);
}

TEST(CharUtils, CopiesByCodePointsWithoutSplittingPairs)
{
    const QString text = Units({u'a', kHigh, kLow, u'b', kHigh, kLow});  // a 😀 b 😀
    struct Case {
        int index;
        int count;
        QString expected;
    };
    // Indexes start at 1 and count code points, so index 3 is the b although it is the fourth
    // unit. With the largest int as count, adding the index to it would overflow, so the count has
    // to be limited another way.
    const Case cases[] = {
        {2, 1, Units({kHigh, kLow})},
        {1, 2, Units({u'a', kHigh, kLow})},
        {3, 5, Units({u'b', kHigh, kLow})},  // past the end
        {4, 1, Units({kHigh, kLow})},        // pair at the very end
        {1, 4, text},
        {5, 1, QString()},                   // index beyond the text
        {0, 1, QStringLiteral("a")},         // index below 1 counts as 1
        {2, 0, QString()},
        {2, -1, QString()},
        {1, std::numeric_limits<int>::max(), text},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UCharCopy(text, c.index, c.count), c.expected) << c.index << "," << c.count;
    EXPECT_EQ(UCharCopy(QString(), 1, 1), QString());
    // Lone low surrogates stay with the character before them (or the first one).
    const QString lone = Units({kLow, u'a', kLow, u'b'});
    // One character is asked for and three units come back: the leading low surrogate, the a, and
    // the low surrogate after it.
    EXPECT_EQ(UCharCopy(lone, 1, 1), Units({kLow, u'a', kLow}));
    EXPECT_EQ(UCharCopy(lone, 2, 1), QStringLiteral("b"));
    // A low surrogate alone counts as no character, so there is nothing to copy.
    EXPECT_EQ(UCharCopy(Units({kLow}), 1, 1), QString());
}

TEST(CharUtils, SwapsUnitsUpToTheFirstZeroUnit)
{
    // The explicit length is needed because the data contains zero bytes, and a plain literal
    // would end at the first one. The units before 00 00 are swapped; 12 34 behind it stays.
    QByteArray buffer("\x00\x41\x30\x00\x00\x00\x12\x34", 8);
    SwapUTF16Bytes(buffer);
    EXPECT_EQ(buffer, QByteArray("\x41\x00\x00\x30\x00\x00\x12\x34", 8));
    QByteArray odd("\x01\x02\x03", 3);  // no zero unit: the whole units, the odd byte stays
    SwapUTF16Bytes(odd);
    EXPECT_EQ(odd, QByteArray("\x02\x01\x03", 3));
}

TEST(CharUtils, ReadsUtf16WithOrWithoutMark)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        bool bigEndian;
        QString text;
        int kind;
    };
    const QString expected = QStringLiteral("A工");
    // A mark overrides the caller's byte order and gives kind 4; without one the caller decides
    // and the kind is 3. The second character is U+5DE5, so its bytes are E5 5D in little-endian
    // order.
    const Case cases[] = {
        {"LE mark, caller says LE", QByteArray("\xFF\xFE\x41\x00\xE5\x5D\x00\x00", 8), false, expected, 4},
        {"LE mark, caller says BE", QByteArray("\xFF\xFE\x41\x00\xE5\x5D\x00\x00", 8), true, expected, 4},
        {"BE mark, caller says LE", QByteArray("\xFE\xFF\x00\x41\x5D\xE5\x00\x00", 8), false, expected, 4},
        {"BE mark, caller says BE", QByteArray("\xFE\xFF\x00\x41\x5D\xE5\x00\x00", 8), true, expected, 4},
        {"no mark, LE", QByteArray("\x41\x00\xE5\x5D", 4), false, expected, 3},
        {"no mark, BE", QByteArray("\x00\x41\x5D\xE5", 4), true, expected, 3},
        {"stops at zero unit", QByteArray("\x41\x00\x00\x00\x42\x00", 6), false, QStringLiteral("A"), 3},
        {"only a mark", QByteArray("\xFF\xFE", 2), false, QString(), 4},
        {"empty", QByteArray(), false, QString(), 3},
        {"odd last byte", QByteArray("\x41\x00\x42", 3), false, QStringLiteral("A"), 3},
    };
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so a call that leaves it unset fails the check.
        int kind = 0;
        EXPECT_EQ(ReadUTF16TextWithBom(c.bytes, c.bigEndian, kind), c.text) << c.label;
        EXPECT_EQ(kind, c.kind) << c.label;
    }
}

}  // namespace
