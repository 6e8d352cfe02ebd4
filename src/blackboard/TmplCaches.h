#pragma once
// The template catalogues of the run, one per target app (tatNone, tatNormal,
// tatDekigata), each with a 16 MiB memory image cache of its entries' thumbnails,
// and one further thumbnail cache that belongs to no catalogue (the base thumbnail
// maker's). Thumbnails are keyed by the catalogue entry, which lives for the whole run.
//
// The start-up sequence creates them all with InitTmplCaches() before any worker can
// run; FinalizeTmplCaches() frees them only after every worker has stopped
// (TWorker::TerminateAll returned true), because workers hold catalogue entries.
// Using them outside that span raises ETmplCacheError.

#include "blackboard/TmplCacheItems.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"

class QImage;

TC_DECLARE_EXCEPTION(ETmplCacheError, Exception);

// Creates the three catalogues with their caches, then the single thumbnail cache.
// A second call while they exist does nothing.
void InitTmplCaches();
// Frees the caches and catalogues (each app's cache before its catalogue), then the
// single thumbnail cache. Nothing happens when they do not exist.
void FinalizeTmplCaches();
bool TmplCachesInitialized();

TTmplCacheItem* FindTargetTmplCacheItem(TTargetAppType tat, int id, int revision, const QString& xmlUrl,
                                        const QString& thumbsUrl, bool canCreate);
TTmplCacheItemArray GetTargetTmplCacheItems(TTargetAppType tat);
int ListupTargetTmplCacheItems(TTargetAppType tat, TTmplCacheItemArray& list);

// The thumbnail cache of the app's catalogue.
bool AddTargetTmplThumbnail(TTargetAppType tat, const TTmplCacheItem* item, const QImage& image);
// True when the item's thumbnail was found and read into image.
bool GetTargetTmplThumbnail(TTargetAppType tat, const TTmplCacheItem* item, QImage& image);
bool TargetTmplThumbnailCached(TTargetAppType tat, const TTmplCacheItem* item);

// The single thumbnail cache.
bool AddTmplThumbnail(const TTmplCacheItem* item, const QImage& image);
bool TmplThumbnailCached(const TTmplCacheItem* item);
