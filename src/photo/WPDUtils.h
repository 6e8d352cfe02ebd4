#pragma once
// The tablet's portable-device layer: the operations on one opened device (its
// "content"), the device records, and the read-only switch. The devices themselves
// come from the platform's portable-device backend (libgphoto2, or the folder tablet
// of the tests). The program only reads from a device.

#include "platform/Exception.h"
#include "platform/PortableDeviceBackend.h"
#include "shell/Compat.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

TC_DECLARE_EXCEPTION(EWPDUtilError, Exception);
// The device cannot be opened because another program (the desktop's automount) holds
// it and would not release it.
TC_DECLARE_EXCEPTION(EWPDDeviceHeldError, EWPDUtilError);

enum TWpdContentType { wctUnknown, wctFolder, wctImage, wctAnother };

// What the layer reads of one device object.
struct TSimpleWpdContentRecord {
    TWpdContentType FContentType = wctUnknown;
    qint64 FSize = 0;
    TDateTime FDate = 0;
    QString FOriginalName;
    QString FObjectName;
};

// An empty FPnpId means that no device was found.
struct TWPDDeviceInfoRec {
    QString FPnpId;
    QString FModel;
    QString FSerialNumber;
    QString FFriendlyName;
};

// The object id of the device itself, parent of its storages.
inline const QString WPD_DEVICE_OBJECT_ID = QStringLiteral("DEVICE");
// The storage type of a tablet's own memory, the storage the program uses.
constexpr quint32 WPD_STORAGE_TYPE_FIXED_RAM = PortableStorageFixedRam;

// One opened device and what the last listings told of its objects.
class TWPDContent {
public:
    explicit TWPDContent(std::unique_ptr<TPortableDevice> device) : FDevice(std::move(device)) {}
    TPortableDevice& Device() const { return *FDevice; }
    QHash<QString, TPortableObjectEntry>& Objects() { return FObjects; }
    QHash<QString, quint32>& StorageTypes() { return FStorageTypes; }

private:
    std::unique_ptr<TPortableDevice> FDevice;
    QHash<QString, TPortableObjectEntry> FObjects;
    QHash<QString, quint32> FStorageTypes;
};
using TWPDContentPtr = std::shared_ptr<TWPDContent>;

class TWPDUtils {
public:
    // Opens the device for reading (also when ReadOnly is false while the read-only
    // switch is set), the desktop's hold on it released first. Raises EWPDUtilError
    // (EWPDDeviceHeldError when another program keeps the device); the backend's reason
    // goes to the log.
    static TWPDContentPtr GetPortableDeviceContent(const QString& wsDevicePnpId, bool ReadOnly);
    // Appends the ids of the object's children ("DEVICE": the storages) to ObjectIds
    // after clearing it; returns how many. Raises EWPDUtilError.
    static int ListupSubObjectIds(const TWPDContentPtr& pContent, const QString& wsObjectID, QStringList& ObjectIds);
    // The object as the last listing gave it; the empty record for an object not
    // listed before.
    static TSimpleWpdContentRecord GetSimpleContentRecord(const QString& wsObjectID, const TWPDContentPtr& pContent);
    // The first folder child whose original name equals the name without regard to
    // case; empty when none. Raises EWPDUtilError.
    static QString FindSubFolderId(const TWPDContentPtr& pContent, const QString& wsObjectID,
                                   const QString& wsFolderName);
    // The folder of that name in the first storage of type 3. Raises EWPDUtilError.
    static QString FindRootFolderId(const TWPDContentPtr& pContent, const QString& wsFolderName);
    // The first storage of type 3; empty when none. Raises EWPDUtilError.
    static QString GetRootId(const TWPDContentPtr& pContent);
    // Copies the file's whole data to ST. True only when the transfer reached the end
    // of the file; after a failure ST holds what came before it. A size other than
    // the listed one is logged and accepted.
    static bool GetFile(const TWPDContentPtr& pContent, const QString& wsObjectID, QIODevice& ST);
    // The device's record without opening it (a device on USB cannot be opened twice,
    // and the import may hold it): empty when it is not connected.
    static TWPDDeviceInfoRec GetDeviceInfo(const QString& ADevicePnpId);
    // The opened device's model, serial number and friendly name; FPnpId stays empty.
    static TWPDDeviceInfoRec GetDeviceInfo(const TWPDContentPtr& PContent);
    // The first connected device whose model contains the text (case-sensitive).
    static TWPDDeviceInfoRec FindDeviceFromModelName(const QString& AModelName);
    // The storage type of a storage of the device; 0 when it cannot be read.
    static quint32 GetStorageType(const TWPDContentPtr& pContent, const QString& wsObjectID);
};

// The read-only switch: every device is opened for reading only once it is set. The
// first menu sets it when it is created, before any worker runs.
void SetWPDReadOnlyAccess(bool Value);
bool WPDReadOnlyAccess();
