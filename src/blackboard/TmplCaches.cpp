/*
 * Holds the run's template catalogues and thumbnail caches in one heap object behind gCaches and
 * offers free functions over them. A call with an app type goes through Caches for the existence
 * check and AppIndex for the range check, then on to the catalogue or cache at that index.
 * InitTmplCaches must come before any such call; after FinalizeTmplCaches the calls raise
 * ETmplCacheError again.
 */
#include "blackboard/TmplCaches.h"

#include "shell/ImageCacheMaster.h"

#include <QImage>
#include <array>
#include <memory>

namespace {

// The enum value serves directly as array index, so the size is the highest value plus one; a type
// added after tatDekigata needs this line changed.
constexpr int TargetAppCount = tatDekigata + 1;

struct TTmplCaches {
    std::array<std::unique_ptr<TTmplCacheItems>, TargetAppCount> Catalogues;
    std::array<std::unique_ptr<TImageCacheMaster>, TargetAppCount> Thumbnails;
    std::unique_ptr<TImageCacheMaster> Thumbnail;
};

// Set once at start-up before any worker runs and cleared after the last one ended,
// so readers on other threads need no lock for the pointer itself.
std::unique_ptr<TTmplCaches> gCaches;

std::unique_ptr<TImageCacheMaster> NewThumbnailCache()
{
    auto cache = std::make_unique<TImageCacheMaster>();
    cache->InitializeCache(ickMemory, TImageCacheMaster::DefaultCacheSize, QString(), false);
    return cache;
}

TTmplCaches& Caches()
{
    if (!gCaches)
        throw ETmplCacheError(QStringLiteral("template catalogues are not initialized."));
    return *gCaches;
}

// Turns an app type into an array index; a value cast from outside the enum's range raises instead
// of reading past the arrays.
int AppIndex(TTargetAppType tat)
{
    const int index = int(tat);
    if (index < 0 || index >= TargetAppCount)
        throw ETmplCacheError(QStringLiteral("unknown target app type. (tat = %1)").arg(index));
    return index;
}

TTmplCacheItems& Catalogue(TTargetAppType tat) { return *Caches().Catalogues[AppIndex(tat)]; }
TImageCacheMaster& AppThumbnails(TTargetAppType tat) { return *Caches().Thumbnails[AppIndex(tat)]; }

}  // namespace

void InitTmplCaches()
{
    if (gCaches)
        return;
    // Built in a local first: if an allocation throws halfway, gCaches stays null and a later call
    // can start afresh.
    auto caches = std::make_unique<TTmplCaches>();
    for (int i = 0; i < TargetAppCount; ++i) {
        caches->Catalogues[i] = std::make_unique<TTmplCacheItems>();
        caches->Thumbnails[i] = NewThumbnailCache();
    }
    caches->Thumbnail = NewThumbnailCache();
    gCaches = std::move(caches);
}

void FinalizeTmplCaches()
{
    if (!gCaches)
        return;
    // Emptying gCaches first makes TmplCachesInitialized return false while the parts are being
    // freed.
    std::unique_ptr<TTmplCaches> caches = std::move(gCaches);
    for (int i = 0; i < TargetAppCount; ++i) {
        // The cache goes before the catalogue because its keys are the catalogue's entries.
        caches->Thumbnails[i]->FinalizeCache();
        caches->Thumbnails[i].reset();
        caches->Catalogues[i].reset();
    }
    caches->Thumbnail->FinalizeCache();
    caches->Thumbnail.reset();
}

bool TmplCachesInitialized() { return gCaches != nullptr; }

TTmplCacheItem* FindTargetTmplCacheItem(TTargetAppType tat, int id, int revision, const QString& xmlUrl,
                                        const QString& thumbsUrl, bool canCreate)
{
    return Catalogue(tat).FindItem(id, revision, xmlUrl, thumbsUrl, canCreate);
}

TTmplCacheItemArray GetTargetTmplCacheItems(TTargetAppType tat) { return Catalogue(tat).GetAllItems(); }

int ListupTargetTmplCacheItems(TTargetAppType tat, TTmplCacheItemArray& list)
{
    return Catalogue(tat).ListupAllItems(list);
}

bool AddTargetTmplThumbnail(TTargetAppType tat, const TTmplCacheItem* item, const QImage& image)
{
    return AppThumbnails(tat).AddImage(item, image, 0);
}

bool GetTargetTmplThumbnail(TTargetAppType tat, const TTmplCacheItem* item, QImage& image)
{
    int imgSize = 0;
    return AppThumbnails(tat).GetImage(item, image, imgSize);
}

bool TargetTmplThumbnailCached(TTargetAppType tat, const TTmplCacheItem* item)
{
    return AppThumbnails(tat).GetCached(item);
}

bool AddTmplThumbnail(const TTmplCacheItem* item, const QImage& image)
{
    return Caches().Thumbnail->AddImage(item, image, 0);
}

bool TmplThumbnailCached(const TTmplCacheItem* item) { return Caches().Thumbnail->GetCached(item); }
