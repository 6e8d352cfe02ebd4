/*
 * Keeps the recorded deliveries in memory as a sorted list and moves them to and from a binary
 * file. Loading runs from LoadKoujiCache through LoadFromFile to FromBytes, which reads with
 * TCacheReader, sorts and merges; saving runs from StoreCache through SaveToFile to ToBytes.
 * Lookup and insertion rest on LowerBound, so the order given by CompareKoujiCacheKeys must hold
 * whenever the cache lock is released. Where both locks are needed, the cache lock is taken before
 * the item's. LoadKoujiCache must run before deliveries can be recorded or stored.
 */
#include "album/KoujiCache.h"

#include "album/PellaroBookShelf.h"
#include "platform/Clock.h"
#include "platform/InputFile.h"
#include "platform/Locked.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// An array of single characters, so that sizeof is exactly 12; a string literal would add a
// terminator to the length that ToBytes writes and FromBytes compares.
const char kMagic[12] = {'K', 'o', 'u', 'j', 'i', 'C', 'a', 'c', 'h', 'e', 0, 0};
const QString kLogTag = QStringLiteral("KoujiCache");

// Reads the file's fields; every read checks the bytes left and fails (false) rather
// than reading past the end.
class TCacheReader {
public:
    explicit TCacheReader(const QByteArray& bytes) : FBytes(bytes) {}

    qsizetype Left() const { return FBytes.size() - FPos; }

    bool Bytes(char* out, qsizetype n)
    {
        // A negative n is refused before the cast to size_t, which would turn -1 into a huge
        // length. A failed read leaves the position where it was.
        if (n < 0 || Left() < n)
            return false;
        std::memcpy(out, FBytes.constData() + FPos, size_t(n));
        FPos += n;
        return true;
    }
    bool Int32(qint32& value)
    {
        char raw[4];
        if (!Bytes(raw, 4))
            return false;
        value = qFromLittleEndian<qint32>(raw);
        return true;
    }
    bool Double(double& value)
    {
        char raw[8];
        if (!Bytes(raw, 8))
            return false;
        // The byte order is settled on the integer and the bits are then copied, so the double
        // passes through no numeric conversion.
        const quint64 bits = qFromLittleEndian<quint64>(raw);
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // A count below 1 is the empty string; text of older items is code page 932.
    bool String(bool utf16, QString& value)
    {
        qint32 n = 0;
        if (!Int32(n))
            return false;
        value.clear();
        if (n < 1)
            return true;
        // The widening comes before the doubling: a damaged count of 2147483647 would overflow as
        // a 32-bit product.
        const qsizetype size = utf16 ? qsizetype(n) * 2 : qsizetype(n);
        // Checked before resize, so a count of 1000000 with 40 bytes left fails here instead of
        // first allocating a large string.
        if (Left() < size)
            return false;
        const char* data = FBytes.constData() + FPos;
        if (utf16) {
            value.resize(n);
            for (qint32 i = 0; i < n; ++i)
                value[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
        } else {
            // Here n counts bytes, not characters: a double-byte character takes two of them, so
            // the decoded text can be shorter than n.
            value = DecodeCp932(QByteArray(data, size));
        }
        FPos += size;
        return true;
    }
    // A list is stored as one string; ToBytes builds it with ListToCommaText, and this splits it
    // again.
    bool CommaText(bool utf16, QStringList& value)
    {
        QString text;
        if (!String(utf16, text))
            return false;
        value = CommaTextToList(text);
        return true;
    }

private:
    // Only a reference is held, so the byte array must outlive the reader.
    const QByteArray& FBytes;
    qsizetype FPos = 0;
};

void PutInt32(QByteArray& out, qint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    out.append(raw, 4);
}

void PutDouble(QByteArray& out, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToLittleEndian(bits, raw);
    out.append(raw, 8);
}

// The count is in UTF-16 code units, without a terminator: "AB" gives 02 00 00 00 41 00 42 00, and
// an empty string only the four zero bytes of its count.
void PutString(QByteArray& out, const QString& value)
{
    PutInt32(out, qint32(value.size()));
    for (QChar c : value) {
        char raw[2];
        qToLittleEndian(c.unicode(), raw);
        out.append(raw, 2);
    }
}

// Owns the cache and through it every item, so pointers obtained from either become invalid when
// SaveKoujiCache frees it.
std::unique_ptr<TKoujiCache> GlobalCache;

QString CacheFilePath(const QString& name) { return QDir(GetAppDataDir()).filePath(name); }

}  // namespace

// ---------------------------------------------------------------------------------
// TKoujiCacheItem

TKoujiCacheItem::TKoujiCacheItem(const QString& koujiName, int referenceNumber)
    : FKoujiName(koujiName), FReferenceNumber(referenceNumber)
{
}

// The accessors return values rather than references, so a caller keeps nothing that a later
// setter could change. The name and the reference number are const and need no lock.
QString TKoujiCacheItem::CompanyName() const { return ReadLocked(FLock, FCompanyName); }

void TKoujiCacheItem::SetCompanyName(const QString& value) { WriteLocked(FLock, FCompanyName, value); }

TDateTime TKoujiCacheItem::CreatedDate() const { return ReadLocked(FLock, FCreatedDate); }

void TKoujiCacheItem::SetCreatedDate(TDateTime value) { WriteLocked(FLock, FCreatedDate, value); }

TDateTime TKoujiCacheItem::LastModified() const { return ReadLocked(FLock, FLastModified); }

void TKoujiCacheItem::SetLastModified(TDateTime value) { WriteLocked(FLock, FLastModified, value); }

QStringList TKoujiCacheItem::DeviceIdList() const { return ReadLocked(FLock, FDeviceIdList); }

QStringList TKoujiCacheItem::AppIdList() const { return ReadLocked(FLock, FAppIdList); }

QStringList TKoujiCacheItem::PairingKeyList() const { return ReadLocked(FLock, FPairingKeyList); }

bool TKoujiCacheItem::HasPairingKey(const QString& pairingKey) const
{
    QMutexLocker lock(&FLock);
    return FPairingKeyList.contains(pairingKey, Qt::CaseSensitive);
}

void TKoujiCacheItem::AddPairingKey(const QString& pairingKey)
{
    QMutexLocker lock(&FLock);
    // Test and append share one lock, so two threads adding the same key cannot both find it
    // missing.
    if (!FPairingKeyList.contains(pairingKey, Qt::CaseSensitive))
        FPairingKeyList.append(pairingKey);
}

// ---------------------------------------------------------------------------------
// TKoujiCache

int CompareKoujiCacheKeys(const QString& name1, int referenceNumber1, const QString& name2, int referenceNumber2)
{
    int result = QString::localeAwareCompare(name1, name2);
    // Names the collation rates equal may still differ (width, some marks): they are
    // different constructions and never share an entry.
    if (result == 0)
        result = QString::compare(name1, name2, Qt::CaseSensitive);
    // Compared rather than subtracted, because the difference of two extreme ints can overflow.
    if (result == 0)
        return referenceNumber1 < referenceNumber2 ? -1 : referenceNumber1 > referenceNumber2 ? 1 : 0;
    return result < 0 ? -1 : 1;
}

// Reads each time through the locking accessor, so the caller must not hold either item's lock.
// The times must stay unchanged while a sort runs, or the order becomes inconsistent.
bool CompareKoujiCacheItemsByLastModified(const TKoujiCacheItem* a, const TKoujiCacheItem* b)
{
    return a->LastModified() > b->LastModified();
}

TKoujiCache::TKoujiCache() = default;
TKoujiCache::~TKoujiCache() = default;

std::size_t TKoujiCache::LowerBound(const QString& koujiName, int referenceNumber, bool& found) const
{
    // The searched value 0 is a dummy; the lambda compares against the captured key. With (A,1),
    // (A,5), (B,1) stored, (A,3) gives index 1 and not found, and (A,5) gives index 1 and found.
    // The caller must hold FLock.
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), 0, [&](const auto& item, int) {
        return CompareKoujiCacheKeys(item->FKoujiName, item->FReferenceNumber, koujiName, referenceNumber) < 0;
    });
    found = it != FItems.end()
            && CompareKoujiCacheKeys((*it)->FKoujiName, (*it)->FReferenceNumber, koujiName, referenceNumber) == 0;
    return std::size_t(it - FItems.begin());
}

TKoujiCacheItem* TKoujiCache::FindKoujiCacheItem(const QString& koujiName, int referenceNumber) const
{
    QMutexLocker lock(&FLock);
    bool found = false;
    const std::size_t index = LowerBound(koujiName, referenceNumber, found);
    // Items live on the heap, so this pointer survives insertions that move the vector's elements.
    // It ends when a load replaces the entries or the cache is destroyed.
    return found ? FItems[index].get() : nullptr;
}

TKoujiCacheItem* TKoujiCache::AddKoujiInfo(const QString& koujiName, const QString& companyName, int referenceNumber,
                                           TDateTime lastModified, const QString& pairingKey)
{
    QMutexLocker lock(&FLock);
    bool found = false;
    const std::size_t index = LowerBound(koujiName, referenceNumber, found);
    // Inserting at the lower bound keeps the list sorted without another sort.
    if (!found)
        FItems.insert(FItems.begin() + qsizetype(index), std::make_unique<TKoujiCacheItem>(koujiName, referenceNumber));
    TKoujiCacheItem* item = FItems[index].get();
    // Taken while the cache lock is held, the same order as in ToBytes and ListupKouji; the
    // opposite order elsewhere could deadlock.
    QMutexLocker itemLock(&item->FLock);
    item->FCompanyName = companyName;
    // A new item starts at 0, so the first positive date is taken; recording an older delivery
    // later leaves the newer date in place.
    if (lastModified > item->FLastModified)
        item->FLastModified = lastModified;
    if (!pairingKey.isEmpty() && !item->FPairingKeyList.contains(pairingKey, Qt::CaseSensitive))
        item->FPairingKeyList.append(pairingKey);
    return item;
}

void TKoujiCache::ListupKouji(const QString& pairingKey, TKoujiCacheItemList& list) const
{
    QMutexLocker lock(&FLock);
    for (const auto& item : FItems)
        if (pairingKey.isEmpty() || item->HasPairingKey(pairingKey))
            list.push_back(item.get());
}

// False for an empty cache as well.
bool TKoujiCache::HasNormalKouji() const
{
    QMutexLocker lock(&FLock);
    return std::any_of(FItems.begin(), FItems.end(),
                       [](const auto& item) { return !TPellaroBookShelf::IsCals(item->FReferenceNumber); });
}

int TKoujiCache::Count() const
{
    QMutexLocker lock(&FLock);
    return int(FItems.size());
}

QByteArray TKoujiCache::ToBytes() const
{
    // Held for the whole run, so the count written below matches the items that follow it.
    QMutexLocker lock(&FLock);
    QByteArray out(kMagic, sizeof kMagic);
    PutInt32(out, kFileVersion);
    PutInt32(out, qint32(FItems.size()));
    for (const auto& item : FItems) {
        QMutexLocker itemLock(&item->FLock);
        // The version leads each item because FromBytes needs it to choose the text encoding and
        // the optional fields. The order of the writes below must stay the order of its reads.
        PutInt32(out, kItemVersion);
        PutString(out, item->FKoujiName);
        PutDouble(out, item->FCreatedDate);
        PutDouble(out, item->FLastModified);
        PutString(out, ListToCommaText(item->FDeviceIdList));
        PutString(out, ListToCommaText(item->FAppIdList));
        PutString(out, ListToCommaText(item->FPairingKeyList));
        PutInt32(out, item->FReferenceNumber);
        PutString(out, item->FCompanyName);
    }
    return out;
}

TKoujiCacheLoad TKoujiCache::FromBytes(const QByteArray& bytes)
{
    QMutexLocker lock(&FLock);
    // Cleared before anything is checked, so each early return leaves the cache empty.
    FItems.clear();
    TCacheReader reader(bytes);
    char magic[sizeof kMagic];
    qint32 version = 0;
    // The tests stop at the first failure, so magic is compared only once it is filled. A file too
    // short for the magic or the file version counts as Foreign, not Damaged.
    if (!reader.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0
        || !reader.Int32(version) || version != kFileVersion)
        return TKoujiCacheLoad::Foreign;
    qint32 count = 0;
    // The count only bounds the loop and reserves no memory; a count that is too large ends at the
    // first item that cannot be read.
    if (!reader.Int32(count) || count < 0)
        return TKoujiCacheLoad::Damaged;
    TKoujiCacheLoad result = TKoujiCacheLoad::Loaded;
    for (qint32 i = 0; i < count; ++i) {
        qint32 itemVersion = 0;
        QString name;
        QString company;
        double created = 0;
        double modified = 0;
        QStringList deviceIds;
        QStringList appIds;
        QStringList pairingKeys;
        qint32 referenceNumber = 0;
        // A later item version reads as the current one: its strings are UTF-16 and
        // every field of version 4 is there.
        bool ok = reader.Int32(itemVersion);
        // Decides the encoding of every string in this item; items of different versions can stand
        // in one file.
        const bool utf16 = itemVersion >= 4;
        // The && chain stops at the first failed read, so no later field is taken from a wrong
        // position.
        ok = ok && reader.String(utf16, name) && reader.Double(created) && reader.Double(modified)
             && reader.CommaText(utf16, deviceIds) && reader.CommaText(utf16, appIds)
             && reader.CommaText(utf16, pairingKeys);
        // A version 1 item keeps reference number 0 and an empty company name, a version 2 item
        // only the empty company name.
        if (ok && itemVersion > 1)
            ok = reader.Int32(referenceNumber);
        if (ok && itemVersion > 2)
            ok = reader.String(utf16, company);
        if (!ok) {
            // A cut file: what follows cannot be trusted.
            result = TKoujiCacheLoad::Damaged;
            // Leaves the loop but not the method: the items read so far must still be sorted and
            // merged below.
            break;
        }
        // Created only after all reads, since name and reference number are const. No item lock is
        // needed, as nothing else can reach the new item yet.
        auto item = std::make_unique<TKoujiCacheItem>(name, referenceNumber);
        item->FCompanyName = company;
        item->FCreatedDate = created;
        item->FLastModified = modified;
        item->FDeviceIdList = deviceIds;
        item->FAppIdList = appIds;
        item->FPairingKeyList = pairingKeys;
        FItems.push_back(std::move(item));
    }
    // The stored order may come from another locale's collation, while LowerBound needs the
    // present one. The stable sort keeps equal keys in file order, so the first of them is kept
    // and its company name and created date survive the merge.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return CompareKoujiCacheKeys(a->FKoujiName, a->FReferenceNumber, b->FKoujiName, b->FReferenceNumber) < 0;
    });
    // A pair stored twice becomes one entry holding the deliveries of both.
    for (std::size_t i = 1; i < FItems.size();) {
        TKoujiCacheItem& kept = *FItems[i - 1];
        const TKoujiCacheItem& twin = *FItems[i];
        if (CompareKoujiCacheKeys(kept.FKoujiName, kept.FReferenceNumber, twin.FKoujiName, twin.FReferenceNumber) != 0) {
            ++i;
            // The index moves on only when the keys differ. After an erase the next item slides
            // into place i, so with A, A, A, B both extra A entries are merged at i = 1.
            continue;
        }
        kept.FLastModified = std::max(kept.FLastModified, twin.FLastModified);
        // Runs the same merge over the three lists by member pointer; entries new to the kept item
        // go to its end in the twin's order.
        for (auto list : {&TKoujiCacheItem::FDeviceIdList, &TKoujiCacheItem::FAppIdList, &TKoujiCacheItem::FPairingKeyList})
            for (const QString& entry : twin.*list)
                if (!(kept.*list).contains(entry, Qt::CaseSensitive))
                    (kept.*list).append(entry);
        // Destroys the item twin refers to, so this has to be the last step of the merge.
        FItems.erase(FItems.begin() + qsizetype(i));
    }
    return result;
}

TKoujiCacheLoad TKoujiCache::LoadFromFile(const QString& path)
{
    {
        // The lock ends with this block because FromBytes and Count take it themselves, and a
        // QMutex cannot be locked twice by one thread.
        QMutexLocker lock(&FLock);
        FDamagedPath.clear();
        FItems.clear();
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return TKoujiCacheLoad::NotFound;
    // Stays Damaged when reading the file raises an Exception; the cache is then empty from the
    // clearing above.
    TKoujiCacheLoad result = TKoujiCacheLoad::Damaged;
    try {
        result = FromBytes(ReadInputFile(path, kMaxFileSize));
    } catch (const Exception& e) {
        WriteLogException(kLogTag, e);
    }
    if (result != TKoujiCacheLoad::Loaded) {
        WriteLog(kLogTag, QStringLiteral("%1 is %2; %3 entries read")
                              .arg(path, result == TKoujiCacheLoad::Foreign ? QStringLiteral("no construction cache")
                                                                            : QStringLiteral("damaged"))
                              .arg(Count()));
        QMutexLocker lock(&FLock);
        // Stored as an absolute path, so that SaveToFile recognises the file even when it is given
        // a relative path.
        FDamagedPath = QFileInfo(path).absoluteFilePath();
    }
    return result;
}

void TKoujiCache::SaveToFile(const QString& path)
{
    // Made before the lock below is taken, since ToBytes locks FLock itself.
    const QByteArray bytes = ToBytes();
    {
        QMutexLocker lock(&FLock);
        // Applies only when saving over the very file that failed to load, and only while it still
        // exists; a save to another path leaves the mark set.
        if (!FDamagedPath.isEmpty() && FDamagedPath == QFileInfo(path).absoluteFilePath()
            && QFileInfo::exists(FDamagedPath)) {
            const QString base = FDamagedPath + QStringLiteral(".damaged-")
                                 + TClock::Instance().Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
            QString target = base;
            // Two saves within one second would share a name, so the first free one is used: the
            // base, then base-2, base-3 and so on.
            for (int n = 2; QFileInfo::exists(target); ++n)
                target = base + QLatin1Char('-') + QString::number(n);
            // Raising here keeps SaveFileBytes from replacing the damaged file. FDamagedPath stays
            // set, so the next save tries the move again.
            if (!QFile::rename(FDamagedPath, target))
                throw EFileStreamError(QStringLiteral("%1 cannot be moved aside; it is left as it is").arg(path));
            WriteLog(kLogTag, QStringLiteral("%1 moved aside to %2").arg(FDamagedPath, target));
            // The file now written is the cache's own, so later saves replace it without moving it
            // aside.
            FDamagedPath.clear();
        }
    }
    SaveFileBytes(path, bytes);
}

// ---------------------------------------------------------------------------------
// The program's cache

TKoujiCache* KoujiCache() { return GlobalCache.get(); }

void LoadKoujiCache()
{
    if (!GlobalCache)
        GlobalCache = std::make_unique<TKoujiCache>();
    QString path = CacheFilePath(QStringLiteral("KoujiCache2"));
    if (!QFileInfo::exists(path))
        path = CacheFilePath(QStringLiteral("KoujiCache"));
    // The result is not needed: after a failed load the program goes on with the entries that
    // could be read. A damaged older file is not moved aside by StoreCache, which writes to the
    // other path.
    GlobalCache->LoadFromFile(path);
}

namespace {

// Turns an Exception from saving into a log entry and false, so its callers need no handler for
// it.
bool StoreCache(TKoujiCache& cache)
{
    if (!ForceAppDataDir()) {
        WriteLog(kLogTag, QStringLiteral("%1 cannot be created; the construction cache is not saved").arg(GetAppDataDir()));
        return false;
    }
    try {
        cache.SaveToFile(CacheFilePath(QStringLiteral("KoujiCache2")));
        return true;
    } catch (const Exception& e) {
        WriteLogException(kLogTag, e);
        return false;
    }
}

}  // namespace

bool StoreKoujiCache() { return GlobalCache && StoreCache(*GlobalCache); }

bool RecordKoujiDeliveries(const QString& koujiName, const QString& companyName, int referenceNumber,
                           TDateTime lastModified, const QStringList& pairingKeys)
{
    if (!GlobalCache)
        return false;
    // The first key inserts the entry if it is new and the others find it again. An empty key list
    // records nothing, not even the construction, but the cache is still stored.
    for (const QString& key : pairingKeys)
        GlobalCache->AddKoujiInfo(koujiName, companyName, referenceNumber, lastModified, key);
    return StoreCache(*GlobalCache);
}

bool SaveKoujiCache()
{
    if (!GlobalCache)
        return false;
    // Moved out before saving, so KoujiCache() already returns nullptr during the write; the local
    // pointer frees the cache on return, whatever the result.
    const std::unique_ptr<TKoujiCache> cache = std::move(GlobalCache);
    return StoreCache(*cache);
}
