/*
 * Keeps the catalogue entries in one vector ordered by id; lookup, insertion and listing run under
 * the same lock. The raw pointers handed out stay valid when the vector grows, because each entry
 * is a heap object of its own.
 */
#include "blackboard/TmplCacheItems.h"

#include <algorithm>

TTmplCacheItem* TTmplCacheItems::FindItem(int id, int revision, const QString& xmlUrl, const QString& thumbsUrl,
                                          bool canCreate)
{
    QMutexLocker lock(&FLock);
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), id,
                                     [](const std::unique_ptr<TTmplCacheItem>& item, int key) { return item->Id() < key; });
    if (at != FItems.end() && (*at)->Id() == id)
        return at->get();
    if (!canCreate)
        return nullptr;
    // The lower_bound position is also where the new entry keeps the order: id 5 goes before 9 in
    // 2, 4, 9.
    return FItems.insert(at, std::make_unique<TTmplCacheItem>(id, revision, xmlUrl, thumbsUrl))->get();
}

TTmplCacheItemArray TTmplCacheItems::GetAllItems() const
{
    QMutexLocker lock(&FLock);
    TTmplCacheItemArray result;
    result.reserve(FItems.size());
    for (const auto& item : FItems)
        result.push_back(item.get());
    return result;
}

int TTmplCacheItems::ListupAllItems(TTmplCacheItemArray& list) const
{
    list = GetAllItems();
    return int(list.size());
}
