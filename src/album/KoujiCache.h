#pragma once
// The construction cache: which constructions were delivered to which tablet
// installations (recorded with the installation's pairing key), kept between runs in
// the file "KoujiCache2" of the per-user data folder. The blackboard registration
// wizard offers these constructions again; the blackboard package export and the
// measurement preparation wizard record them.
//
// File (little-endian): "KoujiCache" and two zero bytes, the file version 1 (int32),
// the item count (int32), then each item: item version (int32; 4 is written), name,
// created and last modified (double day counts), device ids, app ids and pairing keys
// (each a comma text), from item version 2 the reference number (int32), from item
// version 3 the company name. A string is an int32 count n and, for n > 0, n bytes of
// code page 932 text (item versions below 4) or n UTF-16LE code units (version 4).
//
// Entries stand in lookup order: name by the locale's collation, names that collate
// equal but differ by their code units, then the reference number. The cache and each
// entry are guarded by their own lock.

#include "shell/Compat.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKoujiCacheItem {
public:
    TKoujiCacheItem(const QString& koujiName, int referenceNumber);
    TKoujiCacheItem(const TKoujiCacheItem&) = delete;
    TKoujiCacheItem& operator=(const TKoujiCacheItem&) = delete;

    const QString& KoujiName() const { return FKoujiName; }
    int ReferenceNumber() const { return FReferenceNumber; }
    QString CompanyName() const;
    void SetCompanyName(const QString& value);
    // As read from the file; 0 for an entry the program created.
    TDateTime CreatedDate() const;
    void SetCreatedDate(TDateTime value);
    // The latest delivery recorded.
    TDateTime LastModified() const;
    void SetLastModified(TDateTime value);
    // Read from the file and written back; the program adds nothing to them.
    QStringList DeviceIdList() const;
    QStringList AppIdList() const;
    // Pairing keys of the installations that received the construction, each once,
    // in the order of adding.
    QStringList PairingKeyList() const;

    // Exact, case-sensitive membership; adding a key already there does nothing.
    bool HasPairingKey(const QString& pairingKey) const;
    void AddPairingKey(const QString& pairingKey);

private:
    friend class TKoujiCache;

    mutable QMutex FLock;
    const QString FKoujiName;
    const int FReferenceNumber;
    QString FCompanyName;
    TDateTime FCreatedDate = 0;
    TDateTime FLastModified = 0;
    QStringList FDeviceIdList;
    QStringList FAppIdList;
    QStringList FPairingKeyList;
};

using TKoujiCacheItemList = std::vector<TKoujiCacheItem*>;

// What LoadFromFile found.
enum class TKoujiCacheLoad {
    NotFound,  // no such file (or an empty path): the cache is empty
    Loaded,    // every declared item read
    Foreign,   // another magic or another file version: the cache is empty
    Damaged,   // unreadable, truncated or impossible counts: the items read completely are kept
};

class TKoujiCache {
public:
    static constexpr qint32 kFileVersion = 1;
    static constexpr qint32 kItemVersion = 4;
    // A larger file is taken for a damaged one.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    TKoujiCache();
    ~TKoujiCache();
    TKoujiCache(const TKoujiCache&) = delete;
    TKoujiCache& operator=(const TKoujiCache&) = delete;

    // Replaces the entries by those of the file; never raises. A foreign or damaged
    // file is remembered: the next SaveToFile to the same path first moves it aside to
    // "<path>.damaged-<yyyyMMdd-hhmmss>" so that nothing of it is lost.
    TKoujiCacheLoad LoadFromFile(const QString& path);
    // Writes every entry with item version 4 through a temporary file renamed into
    // place; raises EFileStreamError when that fails (the old file then stays).
    void SaveToFile(const QString& path);

    // The file's bytes for the entries, and the entries of a file's bytes (the pure
    // halves of SaveToFile and LoadFromFile; Loaded, Foreign or Damaged).
    QByteArray ToBytes() const;
    TKoujiCacheLoad FromBytes(const QByteArray& bytes);

    // The entry with exactly that name and reference number, or nullptr.
    TKoujiCacheItem* FindKoujiCacheItem(const QString& koujiName, int referenceNumber) const;
    // Records a delivery: finds or inserts the entry, sets its company name (also when
    // empty), raises its last modification to lastModified when that is later and adds
    // the pairing key when it is not empty.
    TKoujiCacheItem* AddKoujiInfo(const QString& koujiName, const QString& companyName, int referenceNumber,
                                  TDateTime lastModified, const QString& pairingKey);
    // Appends (without emptying the list) every entry holding the pairing key, or
    // every entry for an empty key, in lookup order; the cache keeps owning them.
    void ListupKouji(const QString& pairingKey, TKoujiCacheItemList& list) const;
    // Whether some entry's reference number is not a CALS standard.
    bool HasNormalKouji() const;
    int Count() const;

private:
    // The index of the entry or of the place it would take; found tells which.
    std::size_t LowerBound(const QString& koujiName, int referenceNumber, bool& found) const;

    mutable QMutex FLock;
    std::vector<std::unique_ptr<TKoujiCacheItem>> FItems;
    // The file a foreign or damaged load came from, to be moved aside before it is
    // replaced.
    QString FDamagedPath;
};

// The lookup order of two entries' keys: negative, 0 or positive.
int CompareKoujiCacheKeys(const QString& name1, int referenceNumber1, const QString& name2, int referenceNumber2);
// Display order: newest LastModified first; equal times compare equal (a "less than"
// for std::stable_sort).
bool CompareKoujiCacheItemsByLastModified(const TKoujiCacheItem* a, const TKoujiCacheItem* b);

// The program's one cache, nullptr before LoadKoujiCache and after SaveKoujiCache.
TKoujiCache* KoujiCache();
// Program start: creates the cache unless it exists and loads "KoujiCache2" of the
// per-user data folder, or the older "KoujiCache" there when "KoujiCache2" is missing.
void LoadKoujiCache();
// Saves the program's cache to "KoujiCache2" in the per-user data folder (created when
// missing; the older file stays untouched) and keeps it loaded; a failure is logged.
// Returns whether the file was written (false without a cache).
bool StoreKoujiCache();
// Records the delivery of a construction to each installation (by pairing key, as
// AddKoujiInfo does) in the program's cache and stores the cache at once, so that a
// crash or a power cut later in the run loses none of the deliveries. Returns whether
// the file was written; the records stay in the cache either way.
bool RecordKoujiDeliveries(const QString& koujiName, const QString& companyName, int referenceNumber,
                           TDateTime lastModified, const QStringList& pairingKeys);
// Program end: stores the cache as StoreKoujiCache does and frees it, also when saving
// fails. Returns whether the file was written.
bool SaveKoujiCache();
