#pragma once
// The catalogue of downloadable blackboard templates of one tablet app: entries
// sorted by type id, unique ids, owned for the whole run. Every operation holds the
// catalogue's lock; the update check thread fills it while the main thread and the
// thumbnail and download threads read it.

#include "blackboard/TmplCacheItem.h"

#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

class TTmplCacheItems {
public:
    TTmplCacheItems() = default;
    ~TTmplCacheItems() = default;
    TTmplCacheItems(const TTmplCacheItems&) = delete;
    TTmplCacheItems& operator=(const TTmplCacheItems&) = delete;

    // The entry of the id as it stands (an entry found is never updated with the
    // given revision or URLs). When there is none and canCreate, a new entry with the
    // given values is inserted and returned; otherwise nullptr.
    TTmplCacheItem* FindItem(int id, int revision, const QString& xmlUrl, const QString& thumbsUrl, bool canCreate);
    // All entries in id order.
    TTmplCacheItemArray GetAllItems() const;
    // Replaces the contents of list with the entries in id order; returns the count.
    int ListupAllItems(TTmplCacheItemArray& list) const;

private:
    mutable QMutex FLock;
    std::vector<std::unique_ptr<TTmplCacheItem>> FItems;
};
