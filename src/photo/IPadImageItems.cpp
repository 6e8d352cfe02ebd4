#include "photo/IPadImageItems.h"

#include "photo/WPDStorage.h"
#include "platform/AtomicFile.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QByteArray Signature("iPadData\0\0", 10);
constexpr qint32 FileVersion = 1;
// The device folder path of the photos: device-relative, joined by a backslash as in
// the caches already stored.
const QChar PathDelim = QLatin1Char('\\');
// Folders deeper than this below the listing root are not walked.
constexpr int MaxFolderDepth = 64;

// The order of one name: the locale's collation of the lower-case names, then the
// code units (names equal but for case are different names here: Linux names are
// exact). Equal lower-case names are rated equal by any collation, so they go to the
// code units at once.
int CompareName(const QString& a, const QString& aLower, const QString& b, const QString& bLower)
{
    int result = aLower == bLower ? 0 : QString::localeAwareCompare(aLower, bLower);
    if (result == 0)
        result = QString::compare(a, b, Qt::CaseSensitive);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CompareLowered(const QString& folder1, const QString& folderLower1, const QString& name1,
                   const QString& nameLower1, qint64 size1, const QString& folder2, const QString& folderLower2,
                   const QString& name2, const QString& nameLower2, qint64 size2)
{
    int result = CompareName(folder1, folderLower1, folder2, folderLower2);
    if (result == 0)
        result = CompareName(name1, nameLower1, name2, nameLower2);
    if (result == 0)
        result = size1 < size2 ? -1 : size1 > size2 ? 1 : 0;
    return result;
}

int CompareItems(const TIPadImageItem& a, const TIPadImageItem& b)
{
    return CompareLowered(a.OriginalFolderPath(), a.OriginalFolderPathLower(), a.OriginalName(), a.OriginalNameLower(),
                          a.OriginalSize(), b.OriginalFolderPath(), b.OriginalFolderPathLower(), b.OriginalName(),
                          b.OriginalNameLower(), b.OriginalSize());
}

// An entry that knows more than "new": a copy or the unnecessary mark.
bool Knows(const TIPadImageItem& item) { return item.Unnecessary() || !item.CopiedFilePath().isEmpty(); }

}  // namespace

TIPadImageItems::TIPadImageItems(const QString& ASerialNumber)
    : FSerialNumber(ASerialNumber.isEmpty() ? QStringLiteral("unknown") : ASerialNumber)
{
}

int TIPadImageItems::CompareKeys(const QString& folder1, const QString& name1, qint64 size1, const QString& folder2,
                                 const QString& name2, qint64 size2)
{
    return CompareLowered(folder1, folder1.toLower(), name1, name1.toLower(), size1, folder2, folder2.toLower(), name2,
                          name2.toLower(), size2);
}

QString TIPadImageItems::CacheFilePath(const QString& ADir) const
{
    return ADir + QLatin1Char('/') + FSerialNumber + QStringLiteral(".dat");
}

QByteArray TIPadImageItems::ToBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream ST(&buffer);
    ST.setByteOrder(QDataStream::LittleEndian);
    ST.writeRawData(Signature.constData(), int(Signature.size()));
    ST << FileVersion << qint32(FItems.size());
    for (const auto& item : FItems)
        item->SaveToStream(ST);
    return bytes;
}

void TIPadImageItems::FromBytes(const QByteArray& bytes)
{
    Clear();
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream ST(&buffer);
        ST.setByteOrder(QDataStream::LittleEndian);
        if (bytes.left(Signature.size()) != Signature)
            throw EIPadImageItemsError(QStringLiteral("unknown data."));
        ST.skipRawData(int(Signature.size()));
        qint32 version = 0;
        qint32 count = 0;
        ST >> version;
        if (ST.status() != QDataStream::Ok || version != FileVersion)
            throw EIPadImageItemsError(QStringLiteral("unknown version."));
        ST >> count;
        if (ST.status() != QDataStream::Ok || count < 0)
            throw EIPadImageItemsError(QStringLiteral("unknown data."));
        // No room is taken ahead for the count: a damaged count ends at the file's end.
        for (qint32 i = 0; i < count; ++i)
            FItems.push_back(std::make_unique<TIPadImageItem>(ST));
        SortAndMerge();
    } catch (...) {
        Clear();
        throw;
    }
}

void TIPadImageItems::SortAndMerge()
{
    // The file may stand in another order (written under another collation): sort it,
    // keeping the file order of equal keys, and keep one entry per photo, the first
    // that knows its copy or its mark. A file in this order (as this program writes it)
    // is left as it stands: sorting it would not move an entry.
    const auto less = [](const auto& a, const auto& b) { return CompareItems(*a, *b) < 0; };
    if (!std::is_sorted(FItems.begin(), FItems.end(), less))
        std::stable_sort(FItems.begin(), FItems.end(), less);
    std::vector<std::unique_ptr<TIPadImageItem>> merged;
    for (auto& item : FItems) {
        if (!merged.empty() && CompareItems(*merged.back(), *item) == 0) {
            if (!Knows(*merged.back()) && Knows(*item))
                merged.back() = std::move(item);
            continue;
        }
        merged.push_back(std::move(item));
    }
    FItems = std::move(merged);
}

void TIPadImageItems::LoadData(const QString& ADir)
{
    if (ADir.isEmpty())
        throw EIPadImageItemsError(QStringLiteral("directory path is empty."));
    if (!LongPathDirectoryExists(ADir))
        throw EIPadImageItemsError(QStringLiteral("directory not found : ") + ADir);
    Clear();
    const QString path = CacheFilePath(ADir);
    if (!QFileInfo(path).isFile())
        return;
    FromBytes(LoadFileBytes(path));
}

void TIPadImageItems::SaveData(const QString& ADir) const
{
    if (ADir.isEmpty())
        throw EIPadImageItemsError(QStringLiteral("directory path is empty."));
    if (!LongPathForceDirectories(ADir))
        throw EIPadImageItemsError(QStringLiteral("can not create directory : ") + ADir);
    TAtomicFile file(CacheFilePath(ADir));
    const QByteArray bytes = ToBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFileStreamError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(CacheFilePath(ADir), file.errorString()));
}

std::vector<TIPadImageItem*> TIPadImageItems::ListupImageItems(TWPDStorage* AWPDStorage)
{
    std::vector<TIPadImageItem*> result;
    if (!AWPDStorage)
        return result;
    QString rootId = AWPDStorage->FindRootFolderId(QStringLiteral("DCIM"));
    QString folderPath = QStringLiteral("DCIM");
    if (rootId.isEmpty()) {
        WriteLog(QStringLiteral("TIPadImageItems.ListupImageItems"), QStringLiteral("DCIM folder is not exists."));
        rootId = AWPDStorage->GetRootId();
        folderPath.clear();
    }
    for (const auto& item : FItems)
        item->SetExists(false);
    if (!rootId.isEmpty())
        ListupFolder(*AWPDStorage, rootId, folderPath, 0);
    // The cache forgets the photos that are no longer on the device.
    std::erase_if(FItems, [](const auto& item) { return !item->Exists(); });
    for (const auto& item : FItems)
        result.push_back(item.get());
    return result;
}

void TIPadImageItems::ListupFolder(TWPDStorage& storage, const QString& folderId, const QString& folderPath, int depth)
{
    const QString folderLower = folderPath.toLower();
    // Where the photo listed before was found or added: a device lists a folder's photos
    // mostly in the list's order, so the next one belongs right after it, which two
    // comparisons confirm; elsewhere it is searched for.
    size_t hint = 0;
    const TWPDObjectArray objects = storage.ListupObjects(folderId);
    for (const auto& object : objects) {
        if (object->IsImageFile() && object->OriginalName().endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) {
            const QString& name = object->OriginalName();
            const QString nameLower = name.toLower();
            const qint64 size = object->Size();
            auto compare = [&](const TIPadImageItem& item) {
                return CompareLowered(item.OriginalFolderPath(), item.OriginalFolderPathLower(), item.OriginalName(),
                                      item.OriginalNameLower(), item.OriginalSize(), folderPath, folderLower, name,
                                      nameLower, size);
            };
            auto at = FItems.begin() + std::ptrdiff_t(std::min(hint, FItems.size()));
            int atCompare = at == FItems.end() ? 1 : compare(**at);
            if (atCompare < 0 || (at != FItems.begin() && compare(**(at - 1)) >= 0)) {
                at = std::lower_bound(FItems.begin(), FItems.end(), object.get(),
                                      [&](const auto& item, const TWPDObject*) { return compare(*item) < 0; });
                atCompare = at == FItems.end() ? 1 : compare(**at);
            }
            TIPadImageItem* item = nullptr;
            if (atCompare == 0) {
                item = at->get();
                item->SetObjectID(object->ObjectId());
                item->SetOriginalModified(object->Date());
            } else {
                at = FItems.insert(at, std::make_unique<TIPadImageItem>(object->ObjectId(), size, object->Date(), name,
                                                                        folderPath));
                item = at->get();
            }
            item->SetExists(true);
            hint = size_t(at - FItems.begin()) + 1;
        } else if (object->IsFolder() && depth < MaxFolderDepth) {
            ListupFolder(storage, object->ObjectId(), folderPath + PathDelim + object->OriginalName(), depth + 1);
        }
    }
}
