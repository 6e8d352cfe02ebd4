#pragma once
// Texts in the layout of Windows profile files ("ini"), read and written by the rules
// both their writers and this program's own files ("tmpl.ini") follow:
// - a line whose first non-blank character is "[" opens a section; its name runs to
//   the first "]" (or the line's end);
// - a key line is "name=value" inside a section;
// - section and key names are trimmed and compared without regard to ASCII letter case;
// - only the first section of a name counts, and in it the first key of a name;
// - a value is trimmed and, when it is enclosed in a pair of double or single quotes,
//   read without them;
// - other lines (comments, blank lines, lines before the first section) are kept as
//   they are when the text is written back.
// "Trimmed" is Trim of shell/Compat: characters up to U+0020, so a U+3000 stays.

#include <QString>
#include <QStringList>

// The lines of text, split at CR LF, CR and LF, whatever else it holds (a lone
// surrogate of a UTF-16 file included).
QStringList SplitTextLines(const QString& text);

class TIniText {
public:
    TIniText() = default;
    // The lines of text; the empty piece after a final line break is no line.
    explicit TIniText(const QString& text);

    // The value of key in section; empty when there is no such key.
    QString Value(const QString& section, const QString& key) const;
    // Replaces the key's line in the section, or appends "key=value" at the end of the
    // section, or appends the section with the key at the end of the text.
    void SetValue(const QString& section, const QString& key, const QString& value);

    const QStringList& Lines() const { return FLines; }
    // The lines, each ended by lineBreak.
    QString Text(const QString& lineBreak) const;

private:
    struct TRange {
        qsizetype First = -1;  // the section's first key line; -1 when the section is missing
        qsizetype End = 0;
    };
    TRange Section(const QString& section) const;
    qsizetype KeyLine(TRange range, const QString& key) const;

    QStringList FLines;
};

// The value of key in section of an ini text.
QString ReadIniText(const QString& text, const QString& section, const QString& key);
