#pragma once
// The photos of one tablet and its import cache "{serial}.dat" in the import root:
// what was copied, and what proved not to be a construction photo, so that later
// imports skip it.
//
// Cache file (little-endian): "iPadData" and two zero bytes, the file version 1
// (int32), the item count (int32), then the items (TIPadImageItem::SaveToStream;
// item version 5 is written, 1 to 5 are read). Written whole or not at all.
//
// The list is kept sorted by folder path, then name (each by the locale's collation
// without regard to case, then by code units), then size; a photo is the same photo
// when all three are equal.

#include "photo/IPadImageItem.h"

#include <QString>
#include <memory>
#include <vector>

class TWPDStorage;

class TIPadImageItems {
public:
    TC_DECLARE_EXCEPTION(EIPadImageItemsError, Exception);

    // The serial number "unknown" when empty.
    explicit TIPadImageItems(const QString& ASerialNumber);

    const QString& SerialNumber() const { return FSerialNumber; }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TIPadImageItem* Item(int index) const { return FItems.at(size_t(index)).get(); }
    // {ADir}/{serial}.dat
    QString CacheFilePath(const QString& ADir) const;

    // Reads the cache file into the list; a missing file gives an empty list. Raises
    // EIPadImageItemsError (or the item's errors) on a foreign or damaged file, and
    // the list is then empty.
    void LoadData(const QString& ADir);
    // Writes the list to the cache file, replacing it whole.
    void SaveData(const QString& ADir) const;
    // The cache file's bytes, and their reading (raising as LoadData).
    QByteArray ToBytes() const;
    void FromBytes(const QByteArray& bytes);

    // Lists the JPEG photos under the device's "DCIM" folder (or its storage root
    // without one) and merges them with the list: new photos are added, photos no
    // longer on the device dropped. The result is the list in its order; the items
    // stay owned by the list. A null storage gives nothing.
    std::vector<TIPadImageItem*> ListupImageItems(TWPDStorage* AWPDStorage);

    // The order of the list.
    static int CompareKeys(const QString& folder1, const QString& name1, qint64 size1, const QString& folder2,
                           const QString& name2, qint64 size2);

private:
    void ListupFolder(TWPDStorage& storage, const QString& folderId, const QString& folderPath, int depth);
    void SortAndMerge();

    QString FSerialNumber;
    std::vector<std::unique_ptr<TIPadImageItem>> FItems;
};
