#pragma once
// Texts the album tests compare: a photo-organisation tree as one line, and the text
// of a log file.

#include "album/KoujiMasterItem.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

// code:kind of each node, its children in parentheses; "nil" for no tree.
inline QString KoujiMasterTreeText(const TKoujiMasterItem* node)
{
    if (!node)
        return QStringLiteral("nil");
    QString text = node->Id() + QLatin1Char(':') + QString::number(node->KoujiMasterKind());
    const TKoujiMasterItemArray children = node->ListupChilds();
    if (!children.empty()) {
        QStringList parts;
        for (const TKoujiMasterItem* child : children)
            parts << KoujiMasterTreeText(child);
        text += QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return text;
}

// The log file (UTF-16LE) as text; empty when it cannot be read.
inline QString ReadLogText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}
