#pragma once
// A photo-organisation tree as one line of text for comparisons: code:kind of each
// node, its children in parentheses, "nil" for no tree.

#include "album/KoujiMasterItem.h"

#include <QStringList>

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
