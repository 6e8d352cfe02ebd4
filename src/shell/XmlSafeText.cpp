/*
 * Scans the UTF-16 units once and starts building a second string only at the first unit to drop.
 */
#include "shell/XmlSafeText.h"

QString XmlSafeText(const QString& text)
{
    QString result;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bool keep;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                if (changed)
                    result += text.mid(i, 2);
                // Steps over the low half, which the next pass would otherwise drop as a lone
                // surrogate.
                ++i;
                continue;
            }
            keep = false;
        } else if (QChar::isLowSurrogate(c)) {
            keep = false;
        } else if (c < 0x20) {
            keep = c == 0x09 || c == 0x0A || c == 0x0D;
        } else {
            keep = c != 0xFFFE && c != 0xFFFF;
        }
        // The first dropped unit: "ab", U+0001, "c" starts result as "ab", and the later "c" is
        // appended.
        if (!keep && !changed) {
            result.reserve(text.size());
            result = text.left(i);
            changed = true;
        } else if (keep && changed) {
            result += QChar(c);
        }
    }
    return changed ? result : text;
}
