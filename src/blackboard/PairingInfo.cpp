/*
 * Keeps the preferred type ids of an installation sorted and unique, with the constructor going
 * through the setter.
 */
#include "blackboard/PairingInfo.h"

#include <algorithm>

TPairingInfo::TPairingInfo(const QString& appId, const QString& pairingKey, const QString& serialId,
                           const QList<int>& priorityKokubanTypes)
    : FAppId(appId), FPairingKey(pairingKey), FSerialId(serialId)
{
    SetPriorityKokubanTypes(priorityKokubanTypes);
}

void TPairingInfo::SetPriorityKokubanTypes(const QList<int>& types)
{
    FPriorityKokubanList = types;
    // std::unique removes only neighbouring repeats, so sorting comes first: 5, 2, 5 becomes 2, 5.
    std::sort(FPriorityKokubanList.begin(), FPriorityKokubanList.end());
    FPriorityKokubanList.erase(std::unique(FPriorityKokubanList.begin(), FPriorityKokubanList.end()),
                               FPriorityKokubanList.end());
}
