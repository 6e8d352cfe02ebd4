/*
 * Words the confirmation message of the album creation wizard and fits a message into its box.
 * FitMessage sets a font for each candidate size and lets WrapMessageLines break the text with
 * that font's metrics, so the line breaks belong to the size found and change with it.
 */
#include "photo/AlbumPageText.h"

#include "shell/Fonts.h"

#include <QFontMetrics>

QString ConfirmRegistKoujiMessage(const QString& koujiName, const QString& bookShelfName, bool needBookShelf,
                                  bool isDekigata)
{
    // needBookShelf decides first: when it is set, isDekigata has no effect.
    if (needBookShelf)
        return QStringLiteral("『%1』の\r\n『%2』の本棚に\r\n台帳を作成します。").arg(koujiName, bookShelfName);
    if (isDekigata)
        return QStringLiteral("『%1』に\r\n帳票を作成します。").arg(koujiName);
    return QStringLiteral("『%1』の工事に\r\n台帳を作成します。").arg(koujiName);
}

QStringList WrapMessageLines(const QString& text, const QFontMetrics& metrics, int width)
{
    // CR LF is reduced before the lone CR; the other order would turn each pair into two breaks
    // and add an empty line.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // An empty line takes any word, even one too wide, so no empty line is put before it.
            if (line.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
                line = joined;
                continue;
            }
            lines << line;
            line = word;
        }
        lines << line;
    }
    return lines;
}

TFittedMessage FitMessage(const QString& text, const QString& family, const QSize& box)
{
    TFittedMessage fitted;
    for (int points = kFitMaxPoints; points >= kFitMinPoints; --points) {
        QFont font(family);
        font.setPixelSize(PointSizeToPixels(points));
        const QFontMetrics metrics(font);
        fitted.PointSize = points;
        fitted.Lines = WrapMessageLines(text, metrics, box.width());
        fitted.LineHeight = metrics.height();
        // A word without spaces can stay wider than the box, so the width is checked besides the
        // height.
        bool wide = false;
        for (const QString& line : fitted.Lines)
            wide = wide || metrics.horizontalAdvance(line) > box.width();
        if (fitted.Height() <= box.height() && !wide)
            break;
    }
    return fitted;
}
