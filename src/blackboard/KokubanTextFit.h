#pragma once
// Text fitting of the printed blackboards: the wrapping rule, the choice of a font height
// that fits a box, and the placement of the lines. Layout is computed against a metrics
// object, so it can be checked with made-up widths; drawing a finished layout is one
// small routine.
//
// Wrapping: lines break at line breaks and at spaces; a run of full-width characters is
// one word that is not broken between its characters; a word wider than the line is
// broken where the line ends, as a multi-line edit control does. Spaces where a line
// wraps are dropped. Ampersands are plain characters.

#include "blackboard/KokubanTypes.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class QPainter;

// Widths and line heights of a text at a font height in pixels.
class TTextMetrics {
public:
    virtual ~TTextMetrics() = default;
    virtual int TextWidth(const QString& text, int fontHeight) const = 0;
    // The height of one line ("Wg").
    virtual int LineHeight(int fontHeight) const = 0;
};

// Metrics of a font family at pixel sizes, measured with QFontMetrics (one per size,
// kept). Not shared between threads.
class TFontTextMetrics : public TTextMetrics {
public:
    explicit TFontTextMetrics(const QFont& base) : FBase(base) {}
    int TextWidth(const QString& text, int fontHeight) const override;
    int LineHeight(int fontHeight) const override;
    QFont FontAt(int fontHeight) const;

private:
    const QFontMetrics& MetricsAt(int fontHeight) const;
    QFont FBase;
    mutable std::map<int, std::unique_ptr<QFontMetrics>> FMetrics;
};

// East Asian Width F or W.
bool IsFullWidthChar(char32_t c);

// The text wrapped to width at the font height (at least one line, possibly empty).
QStringList WrapText(const QString& text, int width, int fontHeight, const TTextMetrics& metrics);

// The lines of a text placed in a box.
struct TTextLayout {
    int FontHeight = 0;
    QRect Box;          // where the lines go, and the clip
    QRect Clip;         // drawing is clipped to this rectangle
    QStringList Lines;  // empty: nothing is drawn
    int Top = 0;        // y of the first line
    int LineHeight = 0;
    TKokubanHorzAlign HorzAlign = khalLeft;
};

// The two insets of a text box at a font height: top (M1) and second (M2), by the
// board's orientation, with the date value's own values.
struct TTextInsets {
    bool Landscape = true;
    bool DateValue = false;
    int M1(int f) const;
    int M2(int f) const;
};

// The largest font height between smallest and largest at which the text fits the box:
// narrower than it (lines split at line breaks) and, wrapped, lower than the box less
// the insets; smallest when none fits. Then the lines placed in the box less M1 at the
// top and the bottom, by the alignments when they are lower than that. No lines when
// the box has no width or is not higher than the insets at the smallest height.
TTextLayout FitTextToRect(const QRect& box, const QString& text, int largest, int smallest, const TTextInsets& insets,
                          TKokubanHorzAlign hAlign, TKokubanVertAlign vAlign, const TTextMetrics& metrics);

// The text wrapped at a fixed font height, placed by the alignments when it is not
// higher than the box, else from the top.
TTextLayout FitTextFixed(const QRect& box, const QString& text, int fontHeight, TKokubanHorzAlign hAlign,
                         TKokubanVertAlign vAlign, const TTextMetrics& metrics);

// The font size in points, from 30 down to 9, at which the text wrapped to width fits
// height (pixels at 96 dots per inch); 9 when none fits.
int InfoTextPointSize(const QString& text, int width, int height, const TTextMetrics& metrics);

// Draws the lines with the painter's pen at the layout's font height of the base font,
// clipped to the layout's clip rectangle.
void DrawTextLayout(QPainter& painter, const TTextLayout& layout, const TFontTextMetrics& metrics);
