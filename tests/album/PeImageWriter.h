#pragma once
// Writes small PE images with a version resource, as the older album product's
// executables carry one.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <utility>
#include <vector>

namespace PeImageWriter {

inline void Put16(QByteArray& b, qint64 at, quint16 v) { qToLittleEndian(v, b.data() + at); }
inline void Put32(QByteArray& b, qint64 at, quint32 v) { qToLittleEndian(v, b.data() + at); }

inline void Pad4(QByteArray& b)
{
    while (b.size() % 4)
        b.append('\0');
}

inline QByteArray Utf16z(const QString& text)
{
    QByteArray b(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    b.append(2, '\0');
    return b;
}

// One block: length, value length (characters for text, bytes for binary), type, key,
// value and children, each part aligned to 4 bytes.
inline QByteArray Block(const QString& key, const QByteArray& value, bool text, int valueLength,
                        const std::vector<QByteArray>& children = {})
{
    QByteArray b(6, '\0');
    b += Utf16z(key);
    Pad4(b);
    b += value;
    for (const QByteArray& child : children) {
        Pad4(b);
        b += child;
    }
    Put16(b, 0, quint16(b.size()));
    Put16(b, 2, quint16(valueLength));
    Put16(b, 4, text ? 1 : 0);
    return b;
}

inline QByteArray StringBlock(const QString& key, const QString& value)
{
    return Block(key, Utf16z(value), true, int(value.size()) + 1);
}

// A version resource with one string table per (language-code-page key, FileVersion)
// and the translations (language, code page) listed in VarFileInfo.
inline QByteArray VersionInfo(const std::vector<std::pair<QString, QString>>& tables,
                              const std::vector<std::pair<quint16, quint16>>& translations)
{
    QByteArray fixed(52, '\0');
    Put32(fixed, 0, 0xFEEF04BD);
    std::vector<QByteArray> stringTables;
    for (const auto& [key, version] : tables)
        stringTables.push_back(Block(key, {}, true, 0,
                                     {StringBlock(QStringLiteral("CompanyName"), QStringLiteral("Ostravel")),
                                      StringBlock(QStringLiteral("FileVersion"), version)}));
    QByteArray pairs;
    for (const auto& [language, codePage] : translations) {
        QByteArray pair(4, '\0');
        Put16(pair, 0, language);
        Put16(pair, 2, codePage);
        pairs += pair;
    }
    std::vector<QByteArray> children = {Block(QStringLiteral("StringFileInfo"), {}, true, 0, stringTables)};
    if (!translations.empty())
        children.push_back(Block(QStringLiteral("VarFileInfo"), {}, true, 0,
                                 {Block(QStringLiteral("Translation"), pairs, false, int(pairs.size()))}));
    return Block(QStringLiteral("VS_VERSION_INFO"), fixed, false, 52, children);
}

// A PE image (PE32, or PE32+ when wide) with one ".rsrc" section holding the version
// resource under type 16, name 1, language 0x411.
inline QByteArray Image(const QByteArray& versionInfo, bool wide = false)
{
    const int optionalSize = wide ? 240 : 224;
    const int sectionTable = 64 + 4 + 20 + optionalSize;
    const quint32 rawOffset = 0x400;
    const quint32 rva = 0x1000;

    QByteArray rsrc(0x58, '\0');
    // type directory -> name directory -> language directory -> data entry
    Put16(rsrc, 0x00 + 14, 1);
    Put32(rsrc, 0x10, 16);
    Put32(rsrc, 0x14, 0x80000000u | 0x18);
    Put16(rsrc, 0x18 + 14, 1);
    Put32(rsrc, 0x28, 1);
    Put32(rsrc, 0x2C, 0x80000000u | 0x30);
    Put16(rsrc, 0x30 + 14, 1);
    Put32(rsrc, 0x40, 0x411);
    Put32(rsrc, 0x44, 0x48);
    Put32(rsrc, 0x48, rva + 0x58);
    Put32(rsrc, 0x4C, quint32(versionInfo.size()));
    rsrc += versionInfo;
    Pad4(rsrc);

    QByteArray image(int(rawOffset), '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, 64);
    image.replace(64, 4, QByteArray("PE\0\0", 4));
    const int coff = 68;
    Put16(image, coff, wide ? 0x8664 : 0x14C);
    Put16(image, coff + 2, 1);
    Put16(image, coff + 16, quint16(optionalSize));
    const int optional = coff + 20;
    Put16(image, optional, wide ? 0x20B : 0x10B);
    const int directories = optional + (wide ? 112 : 96);
    Put32(image, optional + (wide ? 108 : 92), 16);
    Put32(image, directories + 16, rva);
    Put32(image, directories + 20, quint32(rsrc.size()));
    image.replace(sectionTable, 5, QByteArray(".rsrc"));
    Put32(image, sectionTable + 8, quint32(rsrc.size()));
    Put32(image, sectionTable + 12, rva);
    Put32(image, sectionTable + 16, quint32(rsrc.size()));
    Put32(image, sectionTable + 20, rawOffset);
    return image + rsrc;
}

// An executable of the given file version (Japanese translation).
inline QByteArray ImageWithVersion(const QString& version)
{
    return Image(VersionInfo({{QStringLiteral("041104b0"), version}}, {{0x411, 0x4B0}}));
}

}  // namespace PeImageWriter
