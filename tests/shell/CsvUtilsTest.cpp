/*
 * Checks how pasted, tab-separated text is cut into rows and fields. The extractor turns each
 * source row into one line of comma text and appends it to a string list. The helper parses those
 * lines back into fields, so the table can compare plain values without depending on the quoting
 * between the two steps.
 */
#include "shell/CsvUtils.h"

#include "shell/Compat.h"

#include <gtest/gtest.h>

namespace {

// The rows of the source, each as its list of fields.
QList<QStringList> Rows(const QString& source)
{
    QStringList lines;
    TCsvUtils::ExtractTsvLines(source, lines);
    QList<QStringList> rows;
    // An empty source row must still yield a line here; it parses to no fields and shows up as an
    // empty list.
    for (const QString& line : lines)
        rows.append(CommaTextToList(line));
    return rows;
}

TEST(CsvUtils, SplitsPastedRows)
{
    struct Case {
        const char* label;
        QString source;
        QList<QStringList> rows;
    };
    // A tab ends a field but opens a new one only if something follows in the row: "a, tab, b,
    // tab" gives two fields, while a leading tab gives an empty first field. Quotes count only at
    // the start of a field.
    const Case cases[] = {
        {"empty row between", QStringLiteral("a\tb\r\n\r\nc"), {{"a", "b"}, {}, {"c"}}},
        {"quoted tab and doubled quote", QStringLiteral("\"x\ty\"\"z\"\tw"), {{"x\ty\"z", "w"}}},
        {"quoted line breaks", QStringLiteral("\"1\r\n2\"\t\"3\n4\"\r\nnext"), {{"1\r\n2", "3\n4"}, {"next"}}},
        {"trailing separator", QStringLiteral("a\tb\t"), {{"a", "b"}}},
        {"trailing separator before break", QStringLiteral("a\t\r\nb"), {{"a"}, {"b"}}},
        {"empty fields inside", QStringLiteral("\ta\t\tb"), {{"", "a", "", "b"}}},
        {"trailing line break adds no row", QStringLiteral("a\n"), {{"a"}}},
        {"CR and LF alone", QStringLiteral("a\rb\nc"), {{"a"}, {"b"}, {"c"}}},
        {"unterminated quote", QStringLiteral("a\t\"b\tc\r\nd"), {{"a", "b\tc\r\nd"}}},
        {"text after closing quote joins the field", QStringLiteral("\"ab\"cd\te"), {{"abcd", "e"}}},
        {"quote inside unquoted field", QStringLiteral("a\"b\tc"), {{"a\"b", "c"}}},
        {"empty quoted field", QStringLiteral("\"\"\ta"), {{"", "a"}}},
        {"blanks, commas and full-width space kept", QStringLiteral(" a, b \t工\u3000事"), {{" a, b ", "工\u3000事"}}},
        {"stops at NUL", QStringLiteral("a\tb") + QChar(0) + QStringLiteral("\tc\r\nd"), {{"a", "b"}}},
        {"empty", QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows(c.source), c.rows) << c.label;
}

TEST(CsvUtils, AppendsToTheList)
{
    QStringList lines{QStringLiteral("kept")};
    TCsvUtils::ExtractTsvLines(QStringLiteral("a b\tc"), lines);
    // The blank makes the first field quoted, while c stays bare.
    EXPECT_EQ(lines, QStringList({"kept", "\"a b\",c"}));
}

}  // namespace
