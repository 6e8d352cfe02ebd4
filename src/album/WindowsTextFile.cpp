/*
 * Picks the decoding of a byte array from its byte-order mark, with code page 932 as the fallback,
 * and reads single ini values from files decoded that way.
 */
#include "album/WindowsTextFile.h"

#include "shell/Compat.h"

#include <QFile>
#include <QStringList>
#include <QStringDecoder>

QString DecodeWindowsText(const QByteArray& bytes)
{
    // The mark is cut off before decoding, so it cannot become part of the first line.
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

QString ReadIniFileString(const QString& fileName, const QString& section, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ReadIniText(DecodeWindowsText(file.readAll()), section, key);
}
