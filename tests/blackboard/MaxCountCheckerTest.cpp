/*
 * Checks the limits of TMaxCountChecker, which count characters and not UTF-16 code units, and the
 * removal of control codes. Texts of a wanted length come from Ideographs, one unit per character,
 * with kPair added where units and characters must differ. The static calls take the limit as an
 * argument, while an instance carries its own.
 */
#include "blackboard/MaxCountChecker.h"

#include <gtest/gtest.h>

namespace {

const QString kPair = QStringLiteral("\U0001F600");  // one character, two code units

QString Ideographs(int n)
{
    return QString(n, QChar(0x5DE5));  // 工
}

TEST(MaxCountChecker, ChecksAroundEachLimit)
{
    for (int limit : {TMaxCountChecker::MaxKoujiNameCount, TMaxCountChecker::MaxFieldCount,
                      TMaxCountChecker::MaxCommentCount}) {
        EXPECT_TRUE(TMaxCountChecker::CheckCharCount(Ideographs(limit), limit)) << limit;
        EXPECT_FALSE(TMaxCountChecker::CheckCharCount(Ideographs(limit + 1), limit)) << limit;
        // A surrogate pair counts one: limit-1 ideographs and a pair still fit.
        EXPECT_TRUE(TMaxCountChecker::CheckCharCount(Ideographs(limit - 1) + kPair, limit)) << limit;
        EXPECT_FALSE(TMaxCountChecker::CheckCharCount(Ideographs(limit) + kPair, limit)) << limit;
    }
    EXPECT_EQ(127, TMaxCountChecker::MaxKoujiNameCount);
    EXPECT_EQ(400, TMaxCountChecker::MaxCountOf(kftText));
    // MaxCountOf gives 400 for kftKoujiName, not the 127 of MaxKoujiNameCount, so the two cannot
    // be swapped.
    EXPECT_EQ(400, TMaxCountChecker::MaxCountOf(kftKoujiName));
    EXPECT_EQ(2000, TMaxCountChecker::MaxCountOf(kftComment));
}

TEST(MaxCountChecker, CutsWithoutSplittingAPair)
{
    for (int limit : {127, 400, 2000}) {
        // The pair is character number `limit`: the cut keeps it whole.
        const QString text = Ideographs(limit - 1) + kPair + QStringLiteral("abc");
        // At limit 127 the text holds 126 ideographs, the pair and three letters, 130 characters.
        // The cut keeps 127 characters in 128 code units, so cutting at 127 units would halve the
        // pair.
        const QString cut = TMaxCountChecker::AdjustCharCount(text, limit);
        EXPECT_EQ(cut, Ideographs(limit - 1) + kPair) << limit;
        EXPECT_EQ(TMaxCountChecker::CharCount(cut), limit);
        // The pair is character number limit + 1: the cut leaves it out whole.
        const QString after = Ideographs(limit) + kPair;
        EXPECT_EQ(TMaxCountChecker::AdjustCharCount(after, limit), Ideographs(limit)) << limit;
    }
    EXPECT_EQ(TMaxCountChecker::CharCount(Ideographs(126) + kPair + QStringLiteral("abc")), 130);
}

TEST(MaxCountChecker, InstanceGuardsItsEntry)
{
    const TMaxCountChecker checker(3, 4, ketValue, kftComment, QStringLiteral("KoujiComment"));
    EXPECT_EQ(checker.FieldIndex(), 3);
    EXPECT_EQ(checker.Max(), 4);
    EXPECT_EQ(checker.EntryType(), ketValue);
    EXPECT_EQ(checker.FieldType(), kftComment);
    EXPECT_EQ(checker.FieldName(), QStringLiteral("KoujiComment"));
    // The literal is split because a hex escape takes in the hex digits after it: \x07b would be
    // one code. The text has four characters, exactly the maximum, so Adjust has nothing to cut.
    const QString withControls = QStringLiteral("a\x07" "b\x01");
    EXPECT_TRUE(checker.Check(withControls));
    EXPECT_EQ(checker.Adjust(withControls), withControls);  // unchanged, controls and all
    EXPECT_FALSE(checker.Check(QStringLiteral("abcde")));
    EXPECT_EQ(checker.Adjust(QStringLiteral("abcde")), QStringLiteral("abcd"));
}

TEST(MaxCountChecker, DeletesBadControlCodes)
{
    struct Case {
        QString source;
        QString expected;
    };
    // The length 5 passed to fromUtf16 carries the text past its embedded zero, so
    // DeleteBadCtrlCode itself has to end it there. Tab, CR and LF survive, unlike the other codes
    // below U+001A tried here.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("a\x07" "b\r\nc"), QStringLiteral("ab\r\nc")},
        {QStringLiteral("a\x1B" "b"), QStringLiteral("a\x1B" "b")},  // U+001A..U+001F stay
        {QStringLiteral("\t\x0B\x0C\x0E\x19\x1A\x1F"), QStringLiteral("\t\x1A\x1F")},
        {QStringLiteral("\x01\x02\x03\x04\x05\x06\x08" "x"), QStringLiteral("x")},
        {QString::fromUtf16(u"ab\0cd", 5), QStringLiteral("ab")},       // ends at U+0000
        {QStringLiteral("e\u0301\x07" "f") + kPair, QStringLiteral("e\u0301f") + kPair},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMaxCountChecker::DeleteBadCtrlCode(c.source), c.expected);
}

}  // namespace
