// Splits arbitrary pasted text into rows. The fields of every row survive their comma
// text, and text without quotes loses no character but the tabs and line breaks
// that separate its fields and rows.

#include "FuzzCheck.h"
#include "shell/Compat.h"
#include "shell/CsvUtils.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString source = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines{QStringLiteral("kept")};
    TCsvUtils::ExtractTsvLines(source, lines);
    FUZZ_CHECK(!lines.isEmpty() && lines.first() == QStringLiteral("kept"));
    lines.removeFirst();

    QString fields;
    for (const QString& line : lines) {
        const QStringList items = CommaTextToList(line);
        FUZZ_CHECK(CommaTextToList(ListToCommaText(items)) == items);
        fields += items.join(QString());
    }
    if (const qsizetype zero = source.indexOf(QChar(0)); zero >= 0)
        source.truncate(zero);
    if (!source.contains(QLatin1Char('"'))) {
        QString expected = source;
        expected.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        FUZZ_CHECK(fields == expected);
    }
    return 0;
}
