/*
 * Wraps text into lines, looks for a font height at which they fit a box, places them and draws
 * them. Text is cut at line breaks into paragraphs and each paragraph into runs of one character
 * class, which fill a line for as long as the measured width allows. FitTextToRect and
 * InfoTextPointSize repeat that wrap at falling sizes until the text fits or the lower limit is
 * reached. The finished TTextLayout goes to DrawTextLayout, which should get the metrics the
 * layout was made with, since it measures the line widths again to align them.
 */
#include "blackboard/KokubanTextFit.h"

#include "shell/Fonts.h"

#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum class TCharClass { Space, Full, Half };

struct TToken {
    QString Text;
    TCharClass Class;
};

// Only the plain space and the tab are Space. The ideographic space U+3000 counts as full-width,
// so it belongs to the word around it and is not trimmed at a wrap.
TCharClass ClassOf(char32_t c)
{
    if (c == U' ' || c == U'\t')
        return TCharClass::Space;
    return IsFullWidthChar(c) ? TCharClass::Full : TCharClass::Half;
}

// Code point at i and its length in UTF-16 units.
char32_t CodePointAt(const QString& s, qsizetype i, int& units)
{
    const QChar c = s.at(i);
    // A surrogate without its partner falls through as one unit, so the loops that step by units
    // always move on.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    units = 1;
    return c.unicode();
}

// Runs of spaces, of full-width characters and of other characters.
std::vector<TToken> Tokenize(const QString& paragraph)
{
    std::vector<TToken> tokens;
    for (qsizetype i = 0; i < paragraph.size();) {
        int units = 0;
        const TCharClass cls = ClassOf(CodePointAt(paragraph, i, units));
        // A change of class starts a new token, so "工事ABC 12" gives 工事, ABC, the space and 12, and
        // a line may also break between 工事 and ABC.
        if (tokens.empty() || tokens.back().Class != cls)
            tokens.push_back({QString(), cls});
        tokens.back().Text += paragraph.mid(i, units);
        i += units;
    }
    return tokens;
}

QString TrimTrailingSpaces(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1) == u' ' || s.at(n - 1) == u'\t'))
        --n;
    s.truncate(n);
    return s;
}

// Splits a word that is wider than a line into lines: as many characters as fit, at
// least one (a surrogate pair is one). The last piece is returned for the line to go on.
QString BreakLongWord(const QString& word, int width, int fontHeight, const TTextMetrics& metrics, QStringList& lines)
{
    QString piece;
    for (qsizetype i = 0; i < word.size();) {
        int units = 0;
        CodePointAt(word, i, units);
        const QString next = piece + word.mid(i, units);
        // An empty piece takes its character even when that is too wide, so no empty line is
        // added. With characters 10 wide and a width of 25, ABCDE adds the lines AB and CD and
        // returns E.
        if (!piece.isEmpty() && metrics.TextWidth(next, fontHeight) > width) {
            lines.append(piece);
            piece = word.mid(i, units);
        } else {
            piece = next;
        }
        i += units;
    }
    return piece;
}

void WrapParagraph(const QString& paragraph, int width, int fontHeight, const TTextMetrics& metrics,
                   QStringList& lines)
{
    QString line;
    for (const TToken& token : Tokenize(paragraph)) {
        if (token.Class == TCharClass::Space) {
            line += token.Text;  // spaces may hang past the edge; dropped where the line wraps
            continue;
        }
        // Spaces already on the line count towards the width once a word follows. With characters
        // 10 wide and a width of 50, AB, two spaces and CD measure 60, so CD goes to the next
        // line.
        if (metrics.TextWidth(line + token.Text, fontHeight) <= width) {
            line += token.Text;
            continue;
        }
        const QString done = TrimTrailingSpaces(line);
        // A line of nothing but spaces is not added, so an indent disappears when the first word
        // does not fit beside it.
        if (!done.isEmpty())
            lines.append(done);
        line.clear();
        line = metrics.TextWidth(token.Text, fontHeight) <= width
                   ? token.Text
                   : BreakLongWord(token.Text, width, fontHeight, metrics, lines);
    }
    // Also runs for an empty paragraph, so a blank line in the text keeps its row.
    lines.append(TrimTrailingSpaces(line));
}

int WidestLine(const QString& text, int fontHeight, const TTextMetrics& metrics)
{
    // The pair \r\n stands first in the pattern so that it counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    int widest = 0;
    for (const QString& line : text.split(breaks))
        widest = std::max(widest, metrics.TextWidth(line, fontHeight));
    return widest;
}

// For an area 100 high from y 20 and a text 30 high, the centre gives 55, the bottom 90 and the
// default 20.
int PlaceTop(const QRect& area, int textHeight, TKokubanVertAlign vAlign)
{
    switch (vAlign) {
    case kvalCenter:
        return area.top() + (area.height() - textHeight) / 2;
    case kvalBottom:
        return area.top() + area.height() - textHeight;
    default:
        return area.top();
    }
}

}  // namespace

// ---- Metrics ----

QFont TFontTextMetrics::FontAt(int fontHeight) const
{
    QFont font(FBase);
    font.setPixelSize(std::max(1, fontHeight));
    return font;
}

const QFontMetrics& TFontTextMetrics::MetricsAt(int fontHeight) const
{
    // The reference handed out stays valid when other heights are added later, as std::map does
    // not move its entries.
    auto& slot = FMetrics[fontHeight];
    if (!slot)
        slot = std::make_unique<QFontMetrics>(FontAt(fontHeight));
    return *slot;
}

int TFontTextMetrics::TextWidth(const QString& text, int fontHeight) const
{
    return MetricsAt(fontHeight).horizontalAdvance(text);
}

int TFontTextMetrics::LineHeight(int fontHeight) const { return MetricsAt(fontHeight).height(); }

// ---- Wrapping ----

bool IsFullWidthChar(char32_t c)
{
    // Halfwidth katakana, from U+FF61, lie outside these ranges and therefore form Half runs.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
           || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
           || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
           || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
           || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x2FFFD) || (c >= 0x30000 && c <= 0x3FFFD);
}

QStringList WrapText(const QString& text, int width, int fontHeight, const TTextMetrics& metrics)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList paragraphs = text.split(breaks);
    // With no width to measure against, the paragraphs come back unwrapped, trailing spaces
    // included.
    if (width <= 0)
        return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs)
        WrapParagraph(paragraph, width, fontHeight, metrics, lines);
    return lines;
}

// ---- Fitting ----

int TTextInsets::M1(int f) const
{
    // The inset grows by one for every 20 of font height. At f = 40 in landscape it is 10 (2 +
    // 8.7675, cut off), and for a date value 9, where M2 gives 4.
    const double add = Landscape ? (DateValue ? 7.0365 : 8.7675) : (DateValue ? 6.2667 : 9.85);
    return int(std::trunc(0.05 * f + add));
}

int TTextInsets::M2(int f) const
{
    const double add = Landscape ? (DateValue ? 2.8146 : 8.7675) : (DateValue ? 2.5067 : 9.85);
    return int(std::trunc(0.05 * f + add));
}

TTextLayout FitTextToRect(const QRect& box, const QString& text, int largest, int smallest, const TTextInsets& insets,
                          TKokubanHorzAlign hAlign, TKokubanVertAlign vAlign, const TTextMetrics& metrics)
{
    TTextLayout layout;
    layout.Box = layout.Clip = box;
    layout.HorzAlign = hAlign;
    const int h = box.height();
    // The layout goes back with no lines, which DrawTextLayout takes as nothing to draw.
    if (box.width() <= 0 || h <= insets.M1(smallest) + insets.M2(smallest))
        return layout;
    auto room = [&](int f) { return h - (insets.M1(f) + insets.M2(f)); };

    // Only a starting height; the loops below lower it. A landscape box 60 high, not a date value,
    // with heights from 80 down to 10 starts at 60: room(80) is 36, and room(10) is 42.
    int f = largest < room(largest) ? largest : room(smallest) < smallest ? smallest : std::min(largest, h);
    // Shrinks before wrapping: a paragraph is normally wrapped only when it is still too wide at
    // the smallest height.
    while (WidestLine(text, f, metrics) > box.width() && f > smallest)
        --f;
    QStringList lines = WrapText(text, box.width(), f, metrics);
    // The wrap is redone at each height because the widths change with it. At smallest the loop
    // ends even if the text is still too high.
    while (int(lines.size()) * metrics.LineHeight(f) > room(f) && f > smallest) {
        --f;
        lines = WrapText(text, box.width(), f, metrics);
    }

    const int m1 = insets.M1(f);
    // M1 comes off both ends here, while room() took off M1 and M2. For a landscape date value at
    // f = 40 in a box 60 high, room is 47 and inner is 42 high, so a text 45 high passes the fit
    // but starts at the top of inner whatever the alignment.
    const QRect inner(box.left(), box.top() + m1, box.width(), h - 2 * m1);
    layout.FontHeight = f;
    layout.LineHeight = metrics.LineHeight(f);
    layout.Lines = lines;
    const int textHeight = int(lines.size()) * layout.LineHeight;
    layout.Top = textHeight < inner.height() ? PlaceTop(inner, textHeight, vAlign) : inner.top();
    return layout;
}

TTextLayout FitTextFixed(const QRect& box, const QString& text, int fontHeight, TKokubanHorzAlign hAlign,
                         TKokubanVertAlign vAlign, const TTextMetrics& metrics)
{
    TTextLayout layout;
    layout.Box = layout.Clip = box;
    layout.HorzAlign = hAlign;
    if (box.width() <= 0 || box.height() <= 0)
        return layout;
    layout.FontHeight = fontHeight;
    layout.LineHeight = metrics.LineHeight(fontHeight);
    layout.Lines = WrapText(text, box.width(), fontHeight, metrics);
    const int textHeight = int(layout.Lines.size()) * layout.LineHeight;
    // A text that is too high starts at the top, so its first lines stay visible and the clip cuts
    // off the end.
    layout.Top = textHeight <= box.height() ? PlaceTop(box, textHeight, vAlign) : box.top();
    return layout;
}

int InfoTextPointSize(const QString& text, int width, int height, const TTextMetrics& metrics)
{
    // Sizes 30 to 10 are tried; 9 is returned without a test.
    for (int pt = 30; pt > 9; --pt) {
        const int px = PointSizeToPixels(pt);
        if (int(WrapText(text, width, px, metrics).size()) * metrics.LineHeight(px) <= height)
            return pt;
    }
    return 9;
}

void DrawTextLayout(QPainter& painter, const TTextLayout& layout, const TFontTextMetrics& metrics)
{
    if (layout.Lines.isEmpty())
        return;
    painter.save();
    painter.setClipRect(layout.Clip);
    const QFont font = metrics.FontAt(layout.FontHeight);
    painter.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    int y = layout.Top;
    for (const QString& line : layout.Lines) {
        const int w = metrics.TextWidth(line, layout.FontHeight);
        const int x = layout.HorzAlign == khalCenter  ? layout.Box.left() + (layout.Box.width() - w) / 2
                      : layout.HorzAlign == khalRight ? layout.Box.left() + layout.Box.width() - w
                                                      : layout.Box.left();
        // drawText takes the y of the baseline, so the ascent is added to the top of the line.
        painter.drawText(QPoint(x, y + ascent), line);
        y += layout.LineHeight;
    }
    painter.restore();
}
