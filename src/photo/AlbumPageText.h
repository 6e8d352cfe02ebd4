#pragma once
// Texts of the album creation wizard's pages and the fitting of a page's message into
// its box: the largest size from 20 points down at which the wrapped text fits the
// box's height. Lines break at the text's own line breaks and between words (at
// spaces) only, never inside a run of full-width characters.

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

class QFontMetrics;

// The confirmation page's message: construction and bookshelf, the report wording of
// the as-built use, or the construction alone.
QString ConfirmRegistKoujiMessage(const QString& koujiName, const QString& bookShelfName, bool needBookShelf,
                                  bool isDekigata);

// The text broken into lines no wider than width where a space allows it; a word
// wider than width stays whole on its own line.
QStringList WrapMessageLines(const QString& text, const QFontMetrics& metrics, int width);

struct TFittedMessage {
    int PointSize = 0;
    QStringList Lines;
    int LineHeight = 0;
    int Height() const { return int(Lines.size()) * LineHeight; }
};

// The largest size from MaxPoints down to MinPoints whose wrapped text fits the box;
// at MinPoints the text is taken as it is even when it does not fit, so that a very
// long text stays readable instead of shrinking without end.
constexpr int kFitMaxPoints = 20;
constexpr int kFitMinPoints = 8;
TFittedMessage FitMessage(const QString& text, const QString& family, const QSize& box);
