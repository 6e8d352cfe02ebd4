/*
 * Reads and edits ini text as a plain list of lines, with no parsed model beside it. Each look-up
 * scans afresh: Section finds the range of lines under a header, KeyLine finds the key within it,
 * and Value or SetValue works on that line. Lines that are not touched therefore survive unchanged
 * until Text joins them again.
 */
#include "shell/IniText.h"

#include "shell/Compat.h"

namespace {

// Whether the line opens a section, and its name.
bool IsSectionLine(const QString& line, QString& name)
{
    const QString trimmed = Trim(line);
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    // Text after the bracket is ignored: "[ Main ] x" gives "Main".
    name = Trim(close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1));
    return true;
}

QString Unquoted(const QString& value)
{
    // The size check stops a lone quote from counting as its own pair.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines += text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Added even when empty, so the list has at least one entry, which the TIniText constructor
    // needs for last().
    lines += text.mid(start);
    return lines;
}

TIniText::TIniText(const QString& text) : FLines(SplitTextLines(text))
{
    if (FLines.last().isEmpty())
        FLines.removeLast();
}

TIniText::TRange TIniText::Section(const QString& section) const
{
    const QString wanted = Trim(section);
    TRange range;
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        QString name;
        if (!IsSectionLine(FLines[i], name))
            continue;
        // Any further header ends the range, even one repeating the wanted name.
        if (range.First >= 0) {
            range.End = i;
            return range;
        }
        if (SameText(name, wanted))
            range.First = i + 1;
    }
    range.End = FLines.size();
    return range;
}

qsizetype TIniText::KeyLine(TRange range, const QString& key) const
{
    const QString wanted = Trim(key);
    for (qsizetype i = range.First; range.First >= 0 && i < range.End; ++i) {
        const qsizetype equal = FLines[i].indexOf(QLatin1Char('='));
        if (equal >= 0 && SameText(Trim(FLines[i].left(equal)), wanted))
            return i;
    }
    return -1;
}

QString TIniText::Value(const QString& section, const QString& key) const
{
    const qsizetype at = KeyLine(Section(section), key);
    if (at < 0)
        return QString();
    const QString& line = FLines[at];
    // The first "=" separates, so "a=b=c" gives "b=c".
    return Unquoted(Trim(line.mid(line.indexOf(QLatin1Char('=')) + 1)));
}

void TIniText::SetValue(const QString& section, const QString& key, const QString& value)
{
    TRange range = Section(section);
    if (range.First < 0) {
        FLines << QLatin1Char('[') + section + QLatin1Char(']');
        // An empty range at the end of the list: KeyLine finds nothing and the insert below
        // appends.
        range = {FLines.size(), FLines.size()};
    }
    const QString line = key + QLatin1Char('=') + value;
    const qsizetype at = KeyLine(range, key);
    if (at >= 0)
        FLines[at] = line;
    else
        FLines.insert(range.End, line);
}

QString TIniText::Text(const QString& lineBreak) const
{
    QString text;
    for (const QString& line : FLines)
        text += line + lineBreak;
    return text;
}

QString ReadIniText(const QString& text, const QString& section, const QString& key)
{
    return TIniText(text).Value(section, key);
}
