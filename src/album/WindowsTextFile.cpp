#include "album/WindowsTextFile.h"

#include "shell/Compat.h"

#include <QFile>
#include <QStringList>
#include <QStringDecoder>

QString DecodeWindowsText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return DecodeCp932(bytes);
}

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
    lines += text.mid(start);
    return lines;
}

QString ReadIniText(const QString& text, const QString& section, const QString& key)
{
    const QString wantedSection = Trim(section);
    const QString wantedKey = Trim(key);
    bool inSection = false;
    bool sectionSeen = false;
    const QStringList lines = SplitTextLines(text);
    for (const QString& rawLine : lines) {
        const QString line = Trim(rawLine);
        if (line.startsWith(QLatin1Char('['))) {
            if (inSection)
                return QString();  // only the first section of the name counts
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = Trim(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            inSection = !sectionSeen && SameText(name, wantedSection);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equal = line.indexOf(QLatin1Char('='));
        if (equal < 0 || !SameText(Trim(line.left(equal)), wantedKey))
            continue;
        QString value = Trim(line.mid(equal + 1));
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

QString ReadIniFileString(const QString& fileName, const QString& section, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ReadIniText(DecodeWindowsText(file.readAll()), section, key);
}
