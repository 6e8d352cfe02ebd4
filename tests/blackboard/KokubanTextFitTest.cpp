#include "blackboard/KokubanTextFit.h"

#include <gtest/gtest.h>

namespace {

// Made-up metrics: a full-width character is f wide, any other f / 2; a line is f high.
class TFakeMetrics : public TTextMetrics {
public:
    int TextWidth(const QString& text, int f) const override
    {
        int w = 0;
        for (char32_t c : text.toUcs4())
            w += IsFullWidthChar(c) ? f : f / 2;
        return w;
    }
    int LineHeight(int f) const override { return f; }
};

const TFakeMetrics kMetrics;

struct WrapCase {
    const char* text;
    int width;
    QStringList expected;
};

}  // namespace

TEST(KokubanTextFitTest, WrapsAtSpacesAndKeepsFullWidthRunsWhole)
{
    // f = 10: half-width 5, full-width 10.
    const WrapCase cases[] = {
        {"abc def", 40, {"abc def"}},
        {"abc def", 30, {"abc", "def"}},
        {"abc   def", 30, {"abc", "def"}},                 // the spaces where it wraps go
        {"ab あいう", 40, {"ab", "あいう"}},                // the run moves whole to the next line
        {"abあいう", 40, {"abあいう"}},
        {"abあいう", 35, {"ab", "あいう"}},                  // half-width and full-width runs are words
        {"あいうえお", 30, {"あいう", "えお"}},              // a run wider than the line breaks at its end
        {"abcdefghij", 22, {"abcd", "efgh", "ij"}},        // so does a long word
        {"x abcdefghij", 22, {"x", "abcd", "efgh", "ij"}},
        {"a\r\nb\nc\r\rd", 100, {"a", "b", "c", "", "d"}},
        {"A&B  ", 100, {"A&B"}},
        {"\U00020BB7\U00020BB7\U00020BB7", 25, {"\U00020BB7\U00020BB7", "\U00020BB7"}},  // pairs stay whole
        {"", 100, {""}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(WrapText(QString::fromUtf8(c.text), c.width, 10, kMetrics), c.expected) << c.text;
}

TEST(KokubanTextFitTest, FitTextToRectChoosesTheHeight)
{
    const TTextInsets landscape{true, false};
    struct Case {
        const char* what;
        QRect box;
        const char* text;
        int expected;  // 0: nothing drawn
    } cases[] = {
        {"room for the largest", QRect(0, 0, 600, 100), "ab", 58},
        {"lower box: the height shrinks to fit", QRect(0, 0, 600, 60), "ab", 40},
        {"no room even for the smallest", QRect(0, 0, 600, 30), "ab", 19},
        {"not higher than the insets", QRect(0, 0, 600, 18), "ab", 0},
        {"no width", QRect(0, 0, 0, 100), "ab", 0},
        {"narrow box: the width decides", QRect(0, 0, 100, 100), "abcdefghij", 21},
        {"two lines need a lower height", QRect(0, 0, 600, 100), "ab\nab", 40},
        {"never below the smallest", QRect(0, 0, 40, 40), "abcdefghijklmnop", 19},
    };
    for (const Case& c : cases) {
        const TTextLayout layout =
            FitTextToRect(c.box, QString::fromUtf8(c.text), 58, 19, landscape, khalLeft, kvalTop, kMetrics);
        EXPECT_EQ(c.expected == 0 ? 0 : layout.FontHeight, c.expected) << c.what;
        EXPECT_EQ(layout.Lines.isEmpty(), c.expected == 0) << c.what;
    }
}

TEST(KokubanTextFitTest, FitTextToRectPlacesByTheAlignments)
{
    // Box 100 high at f = 58: the lines go into the box less M1 = 11 at top and bottom.
    const QRect box(10, 20, 600, 100);
    const struct {
        TKokubanVertAlign v;
        int top;
    } vertical[] = {{kvalTop, 31}, {kvalCenter, 20 + 11 + (78 - 58) / 2}, {kvalBottom, 20 + 11 + 78 - 58}};
    for (const auto& c : vertical)
        EXPECT_EQ(FitTextToRect(box, QStringLiteral("ab"), 58, 19, {true, false}, khalLeft, c.v, kMetrics).Top, c.top);

    // A date value has its own insets: M1(58) = trunc(2.9 + 7.0365) = 9.
    EXPECT_EQ(FitTextToRect(box, QStringLiteral("ab"), 58, 19, {true, true}, khalLeft, kvalTop, kMetrics).Top, 29);
    // Portrait: M1(58) = trunc(2.9 + 9.85) = 12.
    EXPECT_EQ(FitTextToRect(box, QStringLiteral("ab"), 58, 19, {false, false}, khalLeft, kvalTop, kMetrics).Top, 32);
    // Text higher than the box starts at its top whatever the alignment, clipped to the box.
    const TTextLayout tall = FitTextToRect(QRect(0, 0, 40, 40), QStringLiteral("abcdefghijklmnop"), 58, 19,
                                           {true, false}, khalLeft, kvalBottom, kMetrics);
    EXPECT_EQ(tall.Top, 9);
    EXPECT_EQ(tall.Clip, QRect(0, 0, 40, 40));
}

TEST(KokubanTextFitTest, FitTextFixedWrapsAtItsHeight)
{
    const TTextLayout low = FitTextFixed(QRect(0, 0, 30, 100), QStringLiteral("abc def"), 10, khalRight, kvalBottom,
                                         kMetrics);
    EXPECT_EQ(low.Lines, QStringList({"abc", "def"}));
    EXPECT_EQ(low.FontHeight, 10);
    EXPECT_EQ(low.Top, 80);
    const TTextLayout high =
        FitTextFixed(QRect(0, 5, 30, 15), QStringLiteral("abc def"), 10, khalLeft, kvalBottom, kMetrics);
    EXPECT_EQ(high.Top, 5);
}

TEST(KokubanTextFitTest, InfoTextSizeStepsDownToNinePoints)
{
    // 30 pt is 40 px; 9 pt is 12 px.
    EXPECT_EQ(InfoTextPointSize(QStringLiteral("測点：1"), 573, 752, kMetrics), 30);
    // 40 lines: 752 / 40 = 18.8 px a line, so 14 pt (19 px) is too high and 13 pt (17 px)
    // fits.
    QString forty;
    for (int i = 0; i < 40; ++i)
        forty += QStringLiteral("a\r\n");
    forty.chop(2);
    EXPECT_EQ(InfoTextPointSize(forty, 573, 752, kMetrics), 13);
    EXPECT_EQ(InfoTextPointSize(forty.repeated(10), 573, 752, kMetrics), 9);
}
