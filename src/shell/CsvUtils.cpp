#include "shell/CsvUtils.h"

#include "shell/Compat.h"

namespace {

// Splits text into rows of fields at separator (see TCsvUtils::ExtractTsvLines).
void ParseSeparatedRows(const QString& text, QChar separator, QStringList& rows)
{
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0)
        n = text.size();
    const auto endsField = [&](qsizetype i) {
        return i >= n || text[i] == separator || text[i] == u'\r' || text[i] == u'\n';
    };
    QStringList fields;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            rows.append(ListToCommaText(fields));
            fields.clear();
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
            continue;
        }
        QString field;
        if (c == u'"')
            field = ReadQuotedText(text, i, n);
        // An unquoted field, or what follows a closing quote, runs to the next
        // separator or line break and belongs to the same field.
        const qsizetype start = i;
        while (!endsField(i))
            ++i;
        field += QStringView(text).mid(start, i - start);
        fields.append(field);
        if (i < n && text[i] == separator)
            ++i;
    }
    if (!fields.isEmpty())
        rows.append(ListToCommaText(fields));
}

}  // namespace

void TCsvUtils::ExtractTsvLines(const QString& source, QStringList& lines)
{
    ParseSeparatedRows(source, u'\t', lines);
}
