#include "shell/UrlDecode.h"

#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(UrlDecodeTest, DescrambleCutsIntoThirdsByCodePoints)
{
    // Substitution first, then head (3) middle (2) tail (2) -> tail middle head.
    EXPECT_EQ(DescrambleText(QStringLiteral("1234567")), QStringLiteral("6745123"));
    EXPECT_EQ(DescrambleText(QStringLiteral("Aa")), QString(QChar(DescrambleUpperTable[0])) + QChar(DescrambleLowerTable[0]));
    // A surrogate pair is one code point: "𠀋" + "12" gives c=1, r=0.
    EXPECT_EQ(DescrambleText(QStringLiteral("𠀋12")), QStringLiteral("21𠀋"));
    // Pairs at the ends of the thirds: head "1𠀋2", middle "34", tail "5𠀋".
    EXPECT_EQ(DescrambleText(QStringLiteral("1𠀋2345𠀋")), QStringLiteral("5𠀋341𠀋2"));
    // A lone surrogate is a code point of its own.
    EXPECT_EQ(DescrambleText(QStringLiteral("123") + QChar(0xD840)), QChar(0xD840) + QStringLiteral("312"));
    EXPECT_EQ(DescrambleText(QString()), QString());
}

TEST(UrlDecodeTest, UrlDecodeToBufferCopiesOnlyWhenTheBufferIsLarger)
{
    const char16_t* text = u"%E5%B7%A5%E4%BA%8B+a%41";  // 工事+aA
    const QString expected = QStringLiteral("工事+aA");
    const qint64 bytes = expected.size() * 2;

    std::vector<char> buffer(64, 'x');
    qint64 size = qint64(buffer.size());
    EXPECT_EQ(URLDecodeToBuffer(text, buffer.data(), size), bytes);
    EXPECT_EQ(size, bytes);
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buffer.data()), expected.size()), expected);
    EXPECT_TRUE(std::all_of(buffer.begin() + bytes, buffer.end(), [](char c) { return c == 0; }));

    size = bytes;  // equal: nothing copied
    std::vector<char> exact(size_t(bytes), 'x');
    EXPECT_EQ(URLDecodeToBuffer(text, exact.data(), size), bytes);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(exact[0], 'x');

    size = 10;
    EXPECT_EQ(URLDecodeToBuffer(u"", buffer.data(), size), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(URLDecodeToBuffer(nullptr, nullptr, size), 0);

    // No cap on the decoded length.
    const QString longText = QString(100000, QLatin1Char('a'));
    std::vector<char> big(300000);
    size = qint64(big.size());
    EXPECT_EQ(URLDecodeToBuffer(reinterpret_cast<const char16_t*>(longText.utf16()), big.data(), size), 200000);
    EXPECT_EQ(size, 200000);
}

TEST(UrlDecodeTest, DescrambleUrlDecodeUndoesTheTabletScrambling)
{
    // The tablet writes: URL-encode, reorder (head, middle, tail) = (tail', middle', head'),
    // then the inverse substitution. Build that here from the plain text.
    const QString plain = QStringLiteral("工事 No.7");
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(plain));
    QString scrambled;
    {
        // Inverse of the thirds reordering for a text of L code points (all ASCII here).
        const qsizetype L = encoded.size(), c = L / 3, r = L % 3;
        // DescrambleText gives tail + middle + head of its input, so the input is the
        // encoded text's last c + r, middle c and first c code points.
        const QString head = encoded.right(c + r), middle = encoded.mid(c, c), tail = encoded.left(c);
        scrambled = head + middle + tail;
        for (QChar& ch : scrambled) {
            for (int i = 0; i < 26; ++i) {
                if (ch.unicode() == DescrambleUpperTable[i]) {
                    ch = QChar(u'A' + i);
                    break;
                }
                if (ch.unicode() == DescrambleLowerTable[i]) {
                    ch = QChar(u'a' + i);
                    break;
                }
            }
        }
    }
    std::vector<char> buffer(256);
    qint64 size = qint64(buffer.size());
    const qint64 n = DescrambleURLDecodeToBuffer(reinterpret_cast<const char16_t*>(scrambled.utf16()), buffer.data(), size);
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buffer.data()), int(n / 2)), plain);
}

TEST(UrlDecodeTest, UrlDecodersKeepALeadingByteOrderCharacter)
{
    // U+FEFF and U+FFFE at the start are text: never dropped, never a reason to swap.
    for (const QString& plain : {QStringLiteral("\uFEFFab工"), QStringLiteral("\uFFFEab工")}) {
        SCOPED_TRACE(plain.toStdString());
        std::vector<char> buffer(64);
        qint64 size = qint64(buffer.size());
        const qint64 n = URLDecodeToBuffer(reinterpret_cast<const char16_t*>(plain.utf16()), buffer.data(), size);
        EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(n / 2)), plain);
    }
    // The same character percent-encoded at the start of the text.
    std::vector<char> buffer(64);
    qint64 size = qint64(buffer.size());
    const qint64 n = URLDecodeToBuffer(u"%EF%BB%BFa", buffer.data(), size);
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(n / 2)), QStringLiteral("\uFEFFa"));
    // The descrambler sees the units as they stand ("\uFEFF" + "a" + "b": thirds reversed).
    size = qint64(buffer.size());
    const qint64 m = DescrambleURLDecodeToBuffer(u"\uFEFFzy", buffer.data(), size);
    EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(m / 2)),
              DescrambleText(QStringLiteral("\uFEFFzy")));
    EXPECT_TRUE(DescrambleText(QStringLiteral("\uFEFFzy")).endsWith(QChar(0xFEFF)));
}

}  // namespace
