/*
 * Pins down string, number, date, comma-text and Japanese code page helpers with tables of inputs
 * and expected results. The table tests loop over their rows, and the trace or message names the
 * row that failed. The date tests rest on one number, days counted from 1899-12-30 with the time
 * of day as the fraction, so EncodeDate and EncodeDateTime are checked first and then serve to
 * build the values for the conversion and formatting tests. Comma text and code page 932 are also
 * read back after writing, which ties each pair of functions together.
 */
#include "shell/Compat.h"

#include "platform/Exception.h"
#include "support/TestEnv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Takes the text up to the first NUL, so the trim table has to append QChar(0) separately to get a
// NUL into its input.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(CompatTrim, StripsOnlyCodeUnitsUpToSpace)
{
    struct Case {
        QString in, both, left, right;
    } cases[] = {
        {U(""), U(""), U(""), U("")},
        {U(" \t\r\n"), U(""), U(""), U("")},
        {U(" \ta b\r\n"), U("a b"), U("a b\r\n"), U(" \ta b")},
        // The ideographic space of Japanese names stays.
        {U("\u3000工事\u3000"), U("\u3000工事\u3000"), U("\u3000工事\u3000"), U("\u3000工事\u3000")},
        {U(" \u3000x\u3000 "), U("\u3000x\u3000"), U("\u3000x\u3000 "), U(" \u3000x\u3000")},
        {QString(QChar(1)) + U("x") + QChar(0), U("x"), U("x") + QChar(0), QString(QChar(1)) + U("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(Trim(c.in), c.both);
        EXPECT_EQ(TrimLeft(c.in), c.left);
        EXPECT_EQ(TrimRight(c.in), c.right);
    }
}

TEST(CompatStrToInt, ParsesLikeTheStoredDataExpects)
{
    // Must differ from the value of each valid row, because the loop below reads "expected equals
    // def" as "does not parse".
    const int def = -7777;
    // Leading spaces are skipped, but a tab or a trailing space makes the text invalid. A sign may
    // stand before the hexadecimal prefix, not after it: "-$10" is -16 and "0x-1" gives the
    // default. Hexadecimal is taken as a 32-bit pattern, so "$FFFFFFFF" is -1, whereas decimal
    // text is held to the signed range and "2147483648" already fails.
    struct Case {
        const char* in;
        int expected;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"00012", 12},
        {"   -42", -42},
        {"+7", 7},
        {"$1F", 31},
        {"$1f", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},  // hexadecimal spans all 32 bits
        {"$80000000", std::numeric_limits<int>::min()},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        // Everything else gives the default.
        {"2147483648", def},
        {"-2147483649", def},
        {"99999999999999999999", def},
        {"$100000000", def},
        {"", def},
        {"   ", def},
        {"12 ", def},
        {"1a", def},
        {"1.5", def},
        {"$", def},
        {"0x", def},
        {"-", def},
        {"--1", def},
        {"0x-1", def},
        {"x1F", def},
        {"\t5", def},
        {"\xef\xbc\x91\xef\xbc\x92", def},  // full-width digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(StrToIntDef(U(c.in), def), c.expected);
        int value = 99;
        // The two functions must agree on what is valid: success is demanded exactly where the
        // first one did not fall back to the default.
        EXPECT_EQ(TryStrToInt(U(c.in), value), c.expected != def);
    }
}

TEST(CompatStrToInt, DecimalDigitsOnly)
{
    // Stricter than StrToIntDef: no sign, no blanks and no prefix. "0xC8" would be 200 there and
    // gives the default here. Leading zeros are still allowed, and the result must still fit an
    // int.
    const int def = -7777;
    const struct {
        const char* in;
        int expected;
    } cases[] = {
        {"200", 200},
        {"00012", 12},
        {"2147483647", std::numeric_limits<int>::max()},
        {"2147483648", def},
        {"0xC8", def},
        {"$C8", def},
        {"-1", def},
        {"+1", def},
        {" 1", def},
        {"1 ", def},
        {"", def},
        {"\xef\xbc\x91", def},  // a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalStrToIntDef(U(c.in), def), c.expected) << c.in;
}

TEST(CompatStrToInt, SixtyFourBitRange)
{
    // Here 5 marks failure, so no valid row may have the value 5. Sixteen hexadecimal digits fill
    // the 64 bits and "$FFFFFFFFFFFFFFFF" is -1; a seventeenth digit overflows. 4294967296 is 2 to
    // the 32nd and would come out as 0 if the parser cut its result to 32 bits.
    const qint64 def = 5;
    struct Case {
        const char* in;
        qint64 expected;
    } cases[] = {
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", def},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"$10000000000000000", def},
        {"4294967296", Q_INT64_C(4294967296)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(StrToInt64Def(U(c.in), def), c.expected);
        qint64 value = 0;
        EXPECT_EQ(TryStrToInt64(U(c.in), value), c.expected != def);
    }
}

TEST(CompatText, AsciiCaseInsensitiveComparison)
{
    EXPECT_TRUE(SameText(U("Software\\Merdane"), U("SOFTWARE\\merdane")));
    EXPECT_TRUE(SameText(U(""), U("")));
    EXPECT_FALSE(SameText(U("ab"), U("abc")));
    // Only ASCII letters fold: full-width and accented letters compare as they are.
    EXPECT_FALSE(SameText(U("ä"), U("Ä")));
    EXPECT_FALSE(SameText(U("ａ"), U("Ａ")));
    EXPECT_EQ(CompareText(U("abc"), U("ABC")), 0);
    EXPECT_LT(CompareText(U("a"), U("B")), 0);
    EXPECT_GT(CompareText(U("b"), U("A")), 0);
    // The direction of the folding decides this one. "_" is 0x5F, above "A" (0x41) but below "a"
    // (0x61), so folding to lower case would turn the sign round and change sort orders.
    EXPECT_GT(CompareText(U("_"), U("a")), 0);  // letters compare as upper case
    // After an equal common part the longer text sorts last.
    EXPECT_GT(CompareText(U("abc"), U("AB")), 0);
    EXPECT_LT(CompareText(U(""), U("a")), 0);
}

TEST(CompatText, IntToHexIsUpperCaseAndPadded)
{
    // The second argument is a minimum width: shorter results are padded with zeros, longer ones
    // are never cut, as 0x1234abcd with width 2 shows.
    EXPECT_EQ(IntToHex(255, 2), U("FF"));
    EXPECT_EQ(IntToHex(255, 4), U("00FF"));
    EXPECT_EQ(IntToHex(0x1234abcd, 2), U("1234ABCD"));
    EXPECT_EQ(IntToHex(0, 0), U("0"));
    EXPECT_EQ(IntToHex(uchar(0xab), 2), U("AB"));
    // A negative number is written in the width of its own type: -1 gives two digits as qint8,
    // eight as int and sixteen as qint64. Widening the argument before the call would therefore
    // change the text.
    EXPECT_EQ(IntToHex(qint8(-1), 2), U("FF"));
    EXPECT_EQ(IntToHex(-1, 2), U("FFFFFFFF"));
    EXPECT_EQ(IntToHex(qint64(-1), 0), U("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(IntToHex(Q_INT64_C(0x123456789), 12), U("000123456789"));
}

TEST(CompatDateTime, EncodesDayCountsFrom1899)
{
    // Whole days count up and down from 1899-12-30. For negative days the time is subtracted, not
    // added: 06:00 is 0.25, so 1899-12-29 06:00 is -1 - 0.25 = -1.25. Adding it would give -0.75,
    // which reads as 18:00 on the base day.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1899, 12, 31), 1.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_EQ(EncodeDate(2026, 4, 1), 46113.0);
    EXPECT_EQ(EncodeDateTime(2026, 4, 1, 12, 0, 0, 0), 46113.5);
    // Before the base day the fraction is still the time of day.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);

    // Parts out of range throw and are not carried over: 2026 is no leap year, years run from 1 to
    // 9999, and hour 24, minute 60 and millisecond 1000 are each one past the end.
    EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDateTime(2026, 1, 1, 24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeDateTime(2026, 1, 1, 0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeDateTime(2026, 1, 1, 0, 0, 0, 1000), EConvertError);
}

TEST(CompatDateTime, ConvertsToAndFromQDateTime)
{
    // The sign belongs to the day part alone. -0.5 has day 0 and the fraction 0.5, so it is noon
    // of the base day, the same moment as 0.5. 1.9999999999 is about 9 microseconds short of
    // midnight and so rounds up into day 2, 1900-01-01.
    struct Case {
        double value;
        QDateTime expected;
    } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {-0.5, QDateTime(QDate(1899, 12, 30), QTime(12, 0))},
        {46113.5, QDateTime(QDate(2026, 4, 1), QTime(12, 0))},
        // Rounded to the millisecond, carrying into the next day.
        {1.9999999999, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
        {-693593.0, QDateTime(QDate(1, 1, 1), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QDateTimeFromDateTime(c.value), c.expected);
    }

    const QDateTime exact(QDate(2026, 4, 1), QTime(9, 30, 15, 123));
    const TDateTime value = DateTimeFromQDateTime(exact);
    // The doubles are compared exactly, so both functions have to reach the same bits for the same
    // moment, not merely close values.
    EXPECT_EQ(value, EncodeDateTime(2026, 4, 1, 9, 30, 15, 123));
    EXPECT_EQ(QDateTimeFromDateTime(value), exact);
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);

    // Other time specs are taken as the local time they stand for.
    const QDateTime utc(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(DateTimeFromQDateTime(utc), DateTimeFromQDateTime(utc.toLocalTime()));
    // An invalid QDateTime becomes 0.0 without an exception, and that value cannot be told from a
    // real 1899-12-30 00:00.
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime()), 0.0);

    // The last two values lie one day outside the range on either side: -693593 is 0001-01-01 and
    // 2958465 is 9999-12-31. The conversion reports them, NaN and infinity by an invalid QDateTime
    // rather than by throwing.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e10, -693594.0, 2958466.0})
        EXPECT_FALSE(QDateTimeFromDateTime(bad).isValid()) << bad;
}

TEST(CompatDateTime, NowComesFromTheClock)
{
    TFakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 30, 15, 123)));
    EXPECT_EQ(NowDateTime(), EncodeDateTime(2026, 4, 1, 9, 30, 15, 123));
    // Advance counts in milliseconds, so 1000 moves 15.123 seconds to 16.123.
    clock.Advance(1000);
    EXPECT_EQ(FormatDateTime(U("yyyymmdd_hhnnss.zzz"), NowDateTime()), U("20260401_093016.123"));
}

TEST(CompatDateTime, FormatsDelphiPatterns)
{
    // Month, day, hour, minute and second have one digit and differ from one another, so a missing
    // zero or a mix-up of month and minute shows in the text.
    const TDateTime t = EncodeDateTime(2026, 4, 1, 9, 5, 7, 3);
    // A token's length selects its form, and extra letters fall back to the longest one: "yyyyy"
    // prints like "yyyy" and "hhh" like "hh". Quoted text between hour and "mm" keeps the minute
    // meaning, but another token ends it. In "hh:mm:mm" the first "mm" follows the hour and is 05;
    // the second follows a minute and is the month, 04.
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyymmdd_hhnnss.zzz", "20260401_090507.003"},
        {"yyyy/mm/dd hh:nn:ss.zzz", "2026/04/01 09:05:07.003"},
        {"yyyymmdd-hhnnss-zzz", "20260401-090507-003"},
        {"yymmddhhnnss", "260401090507"},
        {"yyyyy/mm/dd", "2026/04/01"},
        {"YYYY-MM-DD HH:NN", "2026-04-01 09:05"},
        {"d/m/yy h:n:s", "1/4/26 9:5:7"},
        {"z|zz|zzz|zzzz", "3|03|003|003"},
        {"hhh", "09"},
        // m right after an hour token is the minute, after anything else the month.
        {"hh:mm", "09:05"},
        {"h mm", "9 05"},
        {"hh'h'mm", "09h05"},
        {"hh dd mm", "09 01 04"},
        {"hh:mm:mm", "09:05:04"},
        {"yyyy\"年\"m'月'd日", "2026年4月1日"},
        {"'yyyy'\"mm\"", "yyyymm"},
        {"'open", "open"},
        {"xqj", "xqj"},  // letters without a meaning stand as they are
        {"c", "2026/04/01 9:05:07"},
        {"", "2026/04/01 9:05:07"},
        {"t|tt|ttt|cc", "9:05|9:05:07|9:05:07|2026/04/01 9:05:07"},
        {"ddddd", "2026/04/01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatDateTime(U(c.pattern), t), U(c.expected));
    }

    // "c" leaves the time out when it is exactly midnight.
    EXPECT_EQ(FormatDateTime(U("c"), EncodeDate(2026, 4, 1)), U("2026/04/01"));
    EXPECT_EQ(FormatDateTime(U("yyyy/mm/dd hh:nn"), -1.25), U("1899/12/29 06:00"));
    EXPECT_EQ(FormatDateTime(U("yyyy/mm/dd"), -693593.0), U("0001/01/01"));
    EXPECT_EQ(FormatDateTime(U("yyyymmdd_hhnnss.zzz"), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))),
              U("20261231_235959.999"));
    const QDateTime utc(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(FormatDateTime(U("yyyy/mm/dd hh:nn"), utc), FormatDateTime(U("yyyy/mm/dd hh:nn"), utc.toLocalTime()));

    // Unlike "x", "q" and "j" above, which are copied through, these patterns are refused with an
    // exception.
    for (const char* unsupported : {"ddd", "dddd", "dddddd", "mmm", "mmmm", "am/pm", "e", "gg"})
        EXPECT_THROW(FormatDateTime(U(unsupported), t), EConvertError) << unsupported;
    // Where the conversion above hands back an invalid QDateTime, formatting throws, and it does
    // so for an invalid QDateTime passed in as well.
    EXPECT_THROW(FormatDateTime(U("yyyy"), std::nan("")), EConvertError);
    EXPECT_THROW(FormatDateTime(U("yyyy"), 3e6), EConvertError);
    EXPECT_THROW(FormatDateTime(U("yyyy"), QDateTime()), EConvertError);
}

TEST(CompatCommaText, SplitsLikeTheStringList)
{
    // A run of blanks is one separator, and blanks around a comma belong to it, but two commas
    // enclose an empty item and a trailing comma adds one. A quote has meaning at the start of an
    // item only: "ab\"cd" keeps it as text. A closing quote ends the item even without a
    // separator, so "\"ab\"cd" gives two items. U+3000 does not separate.
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a b  c", {"a", "b", "c"}},
        {" a , b ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"\"", {""}},
        {"\"a b\",\"c,d\"", {"a b", "c,d"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"a\" ,\"b\"", {"a", "b"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"ab\"cd", {"ab\"cd"}},
        {"\"open", {"open"}},
        {"mode=dekigata constructionId=12", {"mode=dekigata", "constructionId=12"}},
        {"\"mode=createBlackboard\",\"constructionId=12\"", {"mode=createBlackboard", "constructionId=12"}},
        {"工事\u3000名,x", {"工事\u3000名", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommaTextToList(U(c.text)), c.expected);
    }
}

TEST(CompatCommaText, JoinsAndReadsBack)
{
    // A list with one empty item is written as a pair of quotes, since an empty text reads back as
    // a list without items. Two empty items need no quotes because the comma already tells them
    // apart. Blanks, tabs, commas and quotes force quoting; U+3000 does not.
    struct Case {
        QStringList items;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{"a", "b"}, "a,b"},
        {{"a", "", "b"}, "a,,b"},
        {{"a b", "c,d", "e\"f", "g\th", ""}, "\"a b\",\"c,d\",\"e\"\"f\",\"g\th\","},
        {{"工事\u3000名"}, "工事\u3000名"},
        {{" "}, "\" \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ListToCommaText(c.items), U(c.expected));
        EXPECT_EQ(CommaTextToList(ListToCommaText(c.items)), c.items);
    }
    EXPECT_EQ(AnsiQuotedStr(U("a\"b")), U("\"a\"\"b\""));
    EXPECT_EQ(AnsiQuotedStr(U("it's"), QLatin1Char('\'')), U("'it''s'"));
}

TEST(CompatCp932, DecodesWindowsShiftJis)
{
    // When a lead byte has no valid trail byte, just the lead is replaced and the next byte is
    // read afresh, which is why the space after 0x82 survives. The literal "\x80" "A" is split
    // because a hexadecimal escape would otherwise take in the A as a further digit.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"", U("")},
        {"abc", U("abc")},
        {"\x82\xa0", U("あ")},
        {"\x93\xfa\x96\x7b", U("日本")},
        {"\x5c\x7e", U("\\~")},  // backslash and tilde, not yen and overline
        {"\x81\x60", U("\uff5e")},
        {"\x87\x40", U("①")},  // NEC extension
        {"\xfa\x40", U("ⅰ")},  // IBM extension
        {"\xb1", U("ｱ")},       // half-width katakana
        // Bytes that are no character become U+FFFD and the rest goes on.
        {"\x80" "A", U("\ufffd" "A")},
        {"a\x82", U("a\ufffd")},
        {"\x82\x20", U("\ufffd ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(DecodeCp932(c.bytes), c.text);
    }
}

TEST(CompatCp932, JisTextReadWithTheShiftJisTable)
{
    // Escape sequences choose how the following bytes are read: two bytes to a character after ESC
    // $ B, one half-width katakana to a byte after ESC ( I, single bytes again after ESC ( B. The
    // bytes 0E and 0F switch katakana on and off in the same way. Text after ESC ( J keeps
    // backslash and tilde, as the code page 932 table does.
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"", U("")},
        {"\x1B$B9);v\x1B(B No.1", U("工事 No.1")},
        {"\x1B$@9)\x1B(J\\~", U("工\\~")},
        {"\x1B&@\x1B$B9)\x1B(B", U("工")},
        {"\x1B(I1\x1B(B1", U("ｱ1")},
        {"\x0E\x36\x0F-1", U("ｶ-1")},
        {"\xB1", U("ｱ")},
        {"\x1B$B9)\r\n;v", U("工\r\n事")},  // line breaks pass inside kanji
        // Trail bytes: an odd row's cells 21-5F give 40-7E, its cells 60-7E give
        // 80-9E (7F is none); an even row's give 9F-FC. The cells beside each step.
        {"\x1B$B!_!`!~\"!\"~\x1B(B", U("×÷◇◆◯")},
        // One U+FFFD for each character that is none, and nothing stray: a set code
        // page 932 lacks, an empty row, a lone byte, an unknown escape, an 8-bit byte.
        {"\x1B$(D\x30\x21\x1B(BA", U("\ufffdA")},
        {"\x1B$B\x29\x21\x1B(Bz", U("\ufffdz")},
        {"\x1B$B9", U("\ufffd")},
        {"\x1B$Za", U("\ufffd$Za")},
        {"\x80", U("\ufffd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(DecodeIso2022Jp(c.bytes), c.text);
    }
    // The characters where the two tables part: NEC special characters (row 13), the
    // NEC-selected IBM extensions (row 89), WAVE DASH, MINUS, and the yen sign's row.
    EXPECT_EQ(DecodeIso2022Jp("\x1B$B-!-b-j!A!]y!!o\x1B(B"), DecodeCp932("\x87\x40\x87\x82\x87\x8a\x81\x60\x81\x7c\xed\x40\x81\x8f"));
}

TEST(CompatCp932, EncodesWithQuestionMarkForMissingCharacters)
{
    // One question mark stands for one character, not one code unit, so the emoji's two units give
    // a single "?". A lone surrogate is replaced in the same way.
    struct Case {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {U(""), ""},
        {U("あ日本"), "\x82\xa0\x93\xfa\x96\x7b"},
        {U("\\~"), "\x5c\x7e"},
        {U("①ⅰｱ"), "\x87\x40\xfa\x40\xb1"},
        {U("€"), "?"},
        {U("a😀b"), "a?b"},  // a surrogate pair is one character
        {U("a") + QChar(0xd800) + U("b"), "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EncodeCp932(c.text), c.bytes);
    }
    // Includes characters such as the full-width tilde and the name variants at the end. A
    // character the encoder lacked would return as "?" and break the comparison.
    const QString sample = U("工事黒板 ｺｳｼﾞ ①～№ 髙﨑");
    EXPECT_EQ(DecodeCp932(EncodeCp932(sample)), sample);
}

}  // namespace
