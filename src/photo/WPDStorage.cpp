/*
 * Guards one opened device content with a lock and hands the device work to TWPDUtils. Rozidar
 * fills FContent; without it, calls that need the device either raise through CheckConnected or
 * give an empty or false result. Recognising a tablet needs no opened storage: it compares the
 * models in the device list with TabletModels.
 */
#include "photo/WPDStorage.h"

#include <QMutexLocker>

namespace {

TWPDObjectType ObjectTypeOf(TWpdContentType type)
{
    switch (type) {
    case wctFolder: return wotFolder;
    case wctImage: return wotImage;
    case wctAnother: return wotAnother;
    default: return wotUnknown;
    }
}

const char* const TabletModels[] = {"Apple iPad", "Apple iPhone", "Apple iPod"};

}  // namespace

TWPDObject::TWPDObject(const QString& AObjectId, const TSimpleWpdContentRecord& CRec)
    : FObjectId(AObjectId),
      FOriginalName(CRec.FOriginalName),
      FObjectName(CRec.FObjectName),
      FObjectType(ObjectTypeOf(CRec.FContentType)),
      FSize(CRec.FSize),
      FDate(CRec.FDate)
{
}

TWPDStorage::TWPDStorage(const QString& ADevicePnpId) : FDevicePnpId(ADevicePnpId) {}

TWPDStorage::~TWPDStorage()
{
    QMutexLocker locker(&FLock);
    FContent.reset();
}

bool TWPDStorage::Rozidar()
{
    QMutexLocker locker(&FLock);
    // An existing content is kept, and FHeld changes only when an opening is tried, so it tells of
    // the latest attempt.
    if (!FContent && !FDevicePnpId.isEmpty()) {
        FHeld = false;
        // The held error derives from Exception, so its handler has to stand first or FHeld would
        // never be set.
        try {
            FContent = TWPDUtils::GetPortableDeviceContent(FDevicePnpId, false);
        } catch (const EWPDDeviceHeldError&) {
            FContent.reset();
            FHeld = true;
        } catch (const Exception&) {
            FContent.reset();
        }
    }
    // Connected locks again while this method holds the lock, which the recursive mutex allows.
    return Connected();
}

bool TWPDStorage::HeldByAnotherProgram() const
{
    QMutexLocker locker(&FLock);
    return FHeld;
}

bool TWPDStorage::Connected() const
{
    QMutexLocker locker(&FLock);
    return FContent != nullptr;
}

// Takes no lock itself: the caller must hold FLock from this check until it has finished with
// FContent.
void TWPDStorage::CheckConnected() const
{
    if (!FContent)
        throw EWPDStorageError(QStringLiteral("device not connected."));
}

QString TWPDStorage::DeviceSerial() const
{
    QMutexLocker locker(&FLock);
    CheckConnected();
    return TWPDUtils::GetDeviceInfo(FContent).FSerialNumber;
}

QString TWPDStorage::FindRootFolderId(const QString& AFolderName) const
{
    QMutexLocker locker(&FLock);
    CheckConnected();
    return TWPDUtils::FindRootFolderId(FContent, AFolderName);
}

QString TWPDStorage::GetRootId() const
{
    QMutexLocker locker(&FLock);
    return FContent ? TWPDUtils::GetRootId(FContent) : QString();
}

TWPDObjectArray TWPDStorage::ListupObjects(const QString& AParentFolderId) const
{
    QMutexLocker locker(&FLock);
    CheckConnected();
    QStringList ids;
    // This listing fills the object cache that GetSimpleContentRecord reads below, so it must come
    // first; the lock keeps other calls on this storage out in between.
    TWPDUtils::ListupSubObjectIds(FContent, AParentFolderId, ids);
    TWPDObjectArray result;
    result.reserve(size_t(ids.size()));
    for (const QString& id : std::as_const(ids))
        result.push_back(std::make_unique<TWPDObject>(id, TWPDUtils::GetSimpleContentRecord(id, FContent)));
    return result;
}

bool TWPDStorage::GetFile(const QString& AObjectId, QIODevice& RetStream) const
{
    QMutexLocker locker(&FLock);
    // Needs no CheckConnected: for a null content TWPDUtils::GetFile writes to the log and returns
    // false.
    return TWPDUtils::GetFile(FContent, AObjectId, RetStream);
}

TWPDDeviceInfoRec TWPDStorage::GetDeviceInfo(const QString& ADevicePnpId)
{
    return TWPDUtils::GetDeviceInfo(ADevicePnpId);
}

TWPDDeviceInfoRec TWPDStorage::FindDeviceFromModelName(const QString& AModelName)
{
    return TWPDUtils::FindDeviceFromModelName(AModelName);
}

QString FindTabletDevicePnpId()
{
    // The models form the outer loop, so an iPad wins even when an iPhone stands before it in the
    // device list.
    for (const char* model : TabletModels) {
        const QString id = TWPDStorage::FindDeviceFromModelName(QLatin1String(model)).FPnpId;
        if (!id.isEmpty())
            return id;
    }
    return QString();
}

bool GetTabletDeviceInfo(const QString& ADevicePnpId, TWPDDeviceInfoRec& AInfo)
{
    AInfo = TWPDDeviceInfoRec();
    if (ADevicePnpId.isEmpty())
        return false;
    AInfo = TWPDStorage::GetDeviceInfo(ADevicePnpId);
    // AInfo keeps the record even when no model matches. A device that is gone has an empty model
    // and so gives false.
    for (const char* model : TabletModels) {
        if (SameText(AInfo.FModel, QLatin1String(model)))
            return true;
    }
    return false;
}

bool IsTabletDevice(const QString& ADevicePnpId)
{
    TWPDDeviceInfoRec info;
    return GetTabletDeviceInfo(ADevicePnpId, info);
}
