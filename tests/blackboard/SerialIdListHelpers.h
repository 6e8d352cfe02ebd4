#pragma once
// Helpers of the installation list tests: installations by serial id, and the names
// and serial ids of what a list gives back.

#include "blackboard/CustomListItem.h"

#include <QStringList>

inline TPairingInfoArray Infos(const QStringList& ids)
{
    TPairingInfoArray infos;
    for (const QString& id : ids)
        infos.append(std::make_shared<TPairingInfo>("app-" + id, "pk-" + id, id));
    return infos;
}

// "-" for an empty cell.
inline QStringList Names(const TListItemArray& items)
{
    QStringList names;
    for (const TCustomListItem* item : items)
        names.append(item ? item->Name() : QStringLiteral("-"));
    return names;
}

inline QStringList Ids(const TPairingInfoArray& infos)
{
    QStringList ids;
    for (const auto& info : infos)
        ids.append(info->SerialId());
    return ids;
}
