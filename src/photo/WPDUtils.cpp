/*
 * Carries out the operations on a device through the backend and keeps what the listings return in
 * the TWPDContent. ListupSubObjectIds and ListStorages fill its two caches; GetSimpleContentRecord
 * reads the object cache alone, so an object must be listed before it can be described. Opening,
 * listing and the folder searches raise through Wrapped, while GetFile, the record lookups and
 * GetStorageType turn a reported failure into their return value. The caches have no lock of their
 * own, so threads sharing a content need one outside, as TWPDStorage has.
 */
#include "photo/WPDUtils.h"

#include "shell/Log.h"

#include <atomic>

namespace {

// Atomic, so that it can be set on one thread and read on another that opens a device.
std::atomic<bool> ReadOnlySwitch{false};

const QString LogTag = QStringLiteral("TWPDUtils");

// Runs body; an exception of the program comes out as EWPDUtilError
// "<where> is failed.(<class> : <message>)".
template <typename Body>
auto Wrapped(const char* where, Body body) -> decltype(body())
{
    // Nested calls are wrapped once per layer: a failed child listing under FindRootFolderId names
    // FindRootFolderId, FindSubFolderId and ListupSubObjects, outermost first. The held error is
    // caught first and thrown again as its own type, because TWPDStorage::Rozidar tells it from
    // other failures by that type.
    try {
        return body();
    } catch (const EWPDDeviceHeldError& e) {
        throw EWPDDeviceHeldError(QStringLiteral("%1 is failed.(%2 : %3)")
                                      .arg(QLatin1String(where), QStringLiteral("Exception"), e.message()));
    } catch (const Exception& e) {
        throw EWPDUtilError(QStringLiteral("%1 is failed.(%2 : %3)")
                                .arg(QLatin1String(where), e.className(), e.message()));
    }
}

// Never gives wctUnknown, so that value in a record means there was no content or the object was
// not in its cache.
TWpdContentType ContentTypeOf(TPortableObjectKind kind)
{
    switch (kind) {
    case TPortableObjectKind::Folder: return wctFolder;
    case TPortableObjectKind::Image: return wctImage;
    default: return wctAnother;
    }
}

// Leaves FPnpId empty; lookups in the device list fill it in afterwards, while the record of an
// opened device goes without.
TWPDDeviceInfoRec RecordOf(const TPortableDeviceEntry& entry)
{
    return {QString(), entry.Model, entry.Serial, entry.FriendlyName};
}

// The storages of the device, their types kept for GetStorageType.
QList<TPortableStorageEntry> ListStorages(TWPDContent& content)
{
    QList<TPortableStorageEntry> storages;
    QString error;
    if (!content.Device().Storages(storages, error)) {
        WriteLog(LogTag, QStringLiteral("Listing the storages failed: %1").arg(error));
        throw Exception(QStringLiteral("Content.EnumObjects is failed."));
    }
    for (const TPortableStorageEntry& s : std::as_const(storages))
        content.StorageTypes().insert(s.Id, s.Type);
    return storages;
}

}  // namespace

void SetWPDReadOnlyAccess(bool Value) { ReadOnlySwitch.store(Value); }
bool WPDReadOnlyAccess() { return ReadOnlySwitch.load(); }

TWPDContentPtr TWPDUtils::GetPortableDeviceContent(const QString& wsDevicePnpId, bool ReadOnly)
{
    return Wrapped("TWPDUtils.GetPortableDeviceContent", [&] {
        if (wsDevicePnpId.isEmpty())
            throw Exception(QStringLiteral("wsDevicePnpId is empty."));
        QString error;
        // Either the argument or the switch is enough for read-only access, so a caller passing
        // false cannot override the switch.
        std::unique_ptr<TPortableDevice> device =
            PortableDeviceBackend().Open(wsDevicePnpId, ReadOnly || WPDReadOnlyAccess(), error);
        if (!device) {
            WriteLog(LogTag, QStringLiteral("Opening %1 failed: %2").arg(wsDevicePnpId, error));
            // A held device is told by how the backend's error text begins, so whatever follows
            // that beginning does not matter.
            if (error.startsWith(PortableDeviceHeldError))
                throw EWPDDeviceHeldError(QStringLiteral("PortableDevice.Open(%1) is failed.").arg(wsDevicePnpId));
            throw Exception(QStringLiteral("PortableDevice.Open(%1) is failed.").arg(wsDevicePnpId));
        }
        return std::make_shared<TWPDContent>(std::move(device));
    });
}

int TWPDUtils::ListupSubObjectIds(const TWPDContentPtr& pContent, const QString& wsObjectID, QStringList& ObjectIds)
{
    return Wrapped("TWPDUtils.ListupSubObjects", [&] {
        // Cleared before the checks, so a failed call does not leave the ids of an earlier
        // listing.
        ObjectIds.clear();
        if (!pContent)
            throw Exception(QStringLiteral("Content.EnumObjects is failed."));
        if (wsObjectID == WPD_DEVICE_OBJECT_ID) {
            // Storages get an object entry as well, with the id as name, so GetSimpleContentRecord
            // finds them too. ListStorages stores their types on the way.
            for (const TPortableStorageEntry& s : ListStorages(*pContent)) {
                TPortableObjectEntry entry;
                entry.Id = entry.Name = s.Id;
                pContent->Objects().insert(s.Id, entry);
                ObjectIds.append(s.Id);
            }
            return int(ObjectIds.size());
        }
        QList<TPortableObjectEntry> children;
        QString error;
        if (!pContent->Device().Children(wsObjectID, children, error)) {
            WriteLog(LogTag, QStringLiteral("Listing %1 failed: %2").arg(wsObjectID, error));
            throw Exception(QStringLiteral("Content.EnumObjects is failed."));
        }
        // Objects the device could not describe are left out, each named in the log.
        if (!error.isEmpty())
            WriteLog(LogTag, QStringLiteral("Listing %1: %2").arg(wsObjectID, error));
        for (const TPortableObjectEntry& child : std::as_const(children)) {
            // A repeated listing replaces the entry of the same id; entries of objects that are no
            // longer listed stay in the cache.
            pContent->Objects().insert(child.Id, child);
            ObjectIds.append(child.Id);
        }
        return int(ObjectIds.size());
    });
}

TSimpleWpdContentRecord TWPDUtils::GetSimpleContentRecord(const QString& wsObjectID, const TWPDContentPtr& pContent)
{
    TSimpleWpdContentRecord rec;
    if (!pContent)
        return rec;
    const auto it = pContent->Objects().constFind(wsObjectID);
    if (it == pContent->Objects().constEnd())
        return rec;
    rec.FContentType = ContentTypeOf(it->Kind);
    rec.FSize = it->Size;
    rec.FDate = DateTimeFromQDateTime(it->Modified);
    rec.FOriginalName = it->OriginalName;
    rec.FObjectName = it->Name;
    return rec;
}

QString TWPDUtils::FindSubFolderId(const TWPDContentPtr& pContent, const QString& wsObjectID,
                                   const QString& wsFolderName)
{
    return Wrapped("TWPDUtils.FindSubFolderId", [&] {
        QStringList ids;
        ListupSubObjectIds(pContent, wsObjectID, ids);
        for (const QString& id : std::as_const(ids)) {
            const TSimpleWpdContentRecord rec = GetSimpleContentRecord(id, pContent);
            // The original name decides, not the object name, and an image or other file of that
            // name is passed over.
            if (rec.FContentType == wctFolder && SameText(rec.FOriginalName, wsFolderName))
                return id;
        }
        return QString();
    });
}

QString TWPDUtils::FindRootFolderId(const TWPDContentPtr& pContent, const QString& wsFolderName)
{
    return Wrapped("TWPDUtils.FindRootFolderId", [&] {
        const QString root = GetRootId(pContent);
        // Without a root the search ends here; otherwise an empty id would go to the device as the
        // parent to list.
        return root.isEmpty() ? QString() : FindSubFolderId(pContent, root, wsFolderName);
    });
}

QString TWPDUtils::GetRootId(const TWPDContentPtr& pContent)
{
    return Wrapped("TWPDUtils.GetRootId", [&] {
        QStringList ids;
        ListupSubObjectIds(pContent, WPD_DEVICE_OBJECT_ID, ids);
        for (const QString& id : std::as_const(ids)) {
            // The listing above has just stored the types, so this is answered from the cache
            // without asking the device again.
            if (GetStorageType(pContent, id) == WPD_STORAGE_TYPE_FIXED_RAM)
                return id;
        }
        return QString();
    });
}

bool TWPDUtils::GetFile(const TWPDContentPtr& pContent, const QString& wsObjectID, QIODevice& ST)
{
    if (!pContent) {
        WriteLog(LogTag, QStringLiteral("GetFile(%1): PContent is not assigned.").arg(wsObjectID));
        return false;
    }
    qint64 received = 0;
    // Stays -1 unless the backend sets a size, and the comparison after the transfer is then
    // skipped.
    qint64 listedSize = -1;
    QString error;
    const bool ok = pContent->Device().ReadFile(
        wsObjectID,
        [&](const char* data, qint64 size) {
            // A short write is reported to the backend as false, and received then leaves that
            // piece out.
            if (ST.write(data, size) != size)
                return false;
            received += size;
            return true;
        },
        listedSize, error);
    if (!ok) {
        // The data that came is not the photo: the caller must not take it for one.
        WriteLog(LogTag, QStringLiteral("InportStream is failed. %1 after %2 bytes: %3")
                             .arg(wsObjectID)
                             .arg(received)
                             .arg(error));
        return false;
    }
    // With 5000 bytes listed and 4800 received, both numbers go to the log and the result is still
    // true: ok alone decides whether the transfer was complete.
    if (listedSize >= 0 && listedSize != received)
        WriteLog(LogTag, QStringLiteral("%1 is listed with %2 bytes and gave %3 bytes.")
                             .arg(wsObjectID)
                             .arg(listedSize)
                             .arg(received));
    return true;
}

TWPDDeviceInfoRec TWPDUtils::GetDeviceInfo(const QString& ADevicePnpId)
{
    if (ADevicePnpId.isEmpty())
        return {};
    for (const TPortableDeviceEntry& entry : PortableDeviceBackend().Devices()) {
        if (entry.Id == ADevicePnpId) {
            TWPDDeviceInfoRec rec = RecordOf(entry);
            rec.FPnpId = entry.Id;
            return rec;
        }
    }
    return {};
}

TWPDDeviceInfoRec TWPDUtils::GetDeviceInfo(const TWPDContentPtr& PContent)
{
    if (!PContent)
        return {};
    TPortableDeviceEntry entry;
    QString error;
    // A failed read gives the empty record, so TWPDStorage::DeviceSerial returns an empty serial
    // number instead of raising.
    if (!PContent->Device().Info(entry, error)) {
        WriteLog(LogTag, QStringLiteral("Reading the device properties failed: %1").arg(error));
        return {};
    }
    return RecordOf(entry);
}

TWPDDeviceInfoRec TWPDUtils::FindDeviceFromModelName(const QString& AModelName)
{
    for (const TPortableDeviceEntry& entry : PortableDeviceBackend().Devices()) {
        // The text may stand anywhere in the model: "Apple iPad" also finds "Apple iPad mini". The
        // first match in the backend's order wins.
        if (entry.Model.contains(AModelName, Qt::CaseSensitive)) {
            TWPDDeviceInfoRec rec = RecordOf(entry);
            rec.FPnpId = entry.Id;
            return rec;
        }
    }
    return {};
}

quint32 TWPDUtils::GetStorageType(const TWPDContentPtr& pContent, const QString& wsObjectID)
{
    if (!pContent)
        return 0;
    // An id missing from the cache costs one listing of the storages. If that fails or does not
    // bring the id, the result is 0, which GetRootId does not take for the tablet's own memory.
    if (!pContent->StorageTypes().contains(wsObjectID)) {
        try {
            ListStorages(*pContent);
        } catch (const Exception&) {
            return 0;
        }
    }
    return pContent->StorageTypes().value(wsObjectID, 0);
}
