#pragma once
// Pasted spreadsheet text (tab-separated rows) split into rows and fields.

#include <QString>
#include <QStringList>

class TCsvUtils {
public:
    // Appends one line per row of the tab-separated source to lines (which is not
    // cleared): the row's fields as comma text (CommaTextToList gives them back). A
    // field starting with a double quote runs to the closing quote, with "" standing
    // for one quote and line breaks and tabs kept; text after the closing quote joins
    // the same field. Rows end at CR LF, CR or LF; a row without fields gives an empty
    // line; a tab before a line break or the end adds no empty field. A zero character
    // ends the source.
    static void ExtractTsvLines(const QString& source, QStringList& lines);
};
