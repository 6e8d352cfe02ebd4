/*
 * Keeps the ids ascending and free of duplicates, so that lookups can use a binary search. The
 * public methods take the mutex; AddLocked expects its caller to hold it.
 */
#include "blackboard/KokubanTypeList.h"

#include "platform/Locked.h"

#include <algorithm>

void TKokubanTypeList::AddLocked(int type)
{
    // Finds the first id not below type: in 2, 5, 9, adding 5 changes nothing and adding 6 inserts
    // before 9.
    const auto at = std::lower_bound(FList.begin(), FList.end(), type);
    if (at == FList.end() || *at != type)
        FList.insert(at, type);
}

void TKokubanTypeList::Add(int type)
{
    QMutexLocker lock(&FLock);
    AddLocked(type);
}

void TKokubanTypeList::AddTypes(const TKokubanTypes& types)
{
    QMutexLocker lock(&FLock);
    // Calls AddLocked, not Add, because locking this non-recursive mutex twice would deadlock.
    for (int type : types)
        AddLocked(type);
}

void TKokubanTypeList::Clear()
{
    QMutexLocker lock(&FLock);
    FList.clear();
}

bool TKokubanTypeList::HasKokubanType(int type) const
{
    QMutexLocker lock(&FLock);
    return std::binary_search(FList.begin(), FList.end(), type);
}

TKokubanTypes TKokubanTypeList::AllTypes() const { return ReadLocked(FLock, FList); }
