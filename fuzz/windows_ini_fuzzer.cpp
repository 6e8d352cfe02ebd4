// Reads arbitrary bytes as an ini file of the older album product editions (code page
// 932 unless a byte-order mark says otherwise) and asks it for every section and key
// name it mentions. A value found is text of the file and holds no line break; a
// section put in front of the text is the one that counts.

#include "album/WindowsTextFile.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = DecodeWindowsText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QStringList sections{QString()};
    QStringList keys{QString()};
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(QLatin1Char('[')))
            sections += line.trimmed().mid(1).section(QLatin1Char(']'), 0, 0);
        else if (line.contains(QLatin1Char('=')))
            keys += line.section(QLatin1Char('='), 0, 0);
        if (sections.size() + keys.size() > 16)
            break;
    }
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            const QString value = ReadIniText(text, section, key);
            if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || !text.contains(value))
                __builtin_trap();
        }
    }
    const QString first = QStringLiteral("[Fuzz]\r\nKey = \"value\" \r\n") + text;
    if (ReadIniText(first, QStringLiteral(" fuzz "), QStringLiteral("KEY")) != QLatin1String("value"))
        __builtin_trap();
    return 0;
}
