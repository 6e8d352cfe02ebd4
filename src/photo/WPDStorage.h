#pragma once
// One tablet opened for the photo import, and the recognition of the tablet among
// the connected devices by its model.
//
// Every call of a TWPDStorage holds its re-entrant lock from start to end, so the
// storage may be used from several threads; destruction waits for a running call.

#include "photo/WPDUtils.h"

#include <QRecursiveMutex>
#include <memory>
#include <vector>

TC_DECLARE_EXCEPTION(EWPDStorageError, Exception);

enum TWPDObjectType { wotUnknown, wotFolder, wotImage, wotAnother };

// One child object of a device folder; immutable.
class TWPDObject {
public:
    TWPDObject(const QString& AObjectId, const TSimpleWpdContentRecord& CRec);

    const QString& ObjectId() const { return FObjectId; }
    const QString& OriginalName() const { return FOriginalName; }
    const QString& ObjectName() const { return FObjectName; }
    TWPDObjectType ObjectType() const { return FObjectType; }
    qint64 Size() const { return FSize; }
    TDateTime Date() const { return FDate; }
    bool IsFolder() const { return FObjectType == wotFolder; }
    bool IsImageFile() const { return FObjectType == wotImage; }

private:
    QString FObjectId;
    QString FOriginalName;
    QString FObjectName;
    TWPDObjectType FObjectType;
    qint64 FSize;
    TDateTime FDate;
};
using TWPDObjectArray = std::vector<std::unique_ptr<TWPDObject>>;

class TWPDStorage {
public:
    explicit TWPDStorage(const QString& ADevicePnpId);
    ~TWPDStorage();
    TWPDStorage(const TWPDStorage&) = delete;
    TWPDStorage& operator=(const TWPDStorage&) = delete;

    // Opens the device unless already connected; a failure is not reported (it is in
    // the log) and may be retried. Returns Connected().
    bool Rozidar();
    bool Connected() const;
    // The last Rozidar failed because another program (the desktop's automount) holds
    // the device: the device notice says so.
    bool HeldByAnotherProgram() const;
    // The device's serial number (empty when it gives none). Raises EWPDStorageError
    // when not connected.
    QString DeviceSerial() const;
    // The top folder of that name (any case) in the tablet's storage; empty when
    // absent. Raises EWPDStorageError when not connected.
    QString FindRootFolderId(const QString& AFolderName) const;
    // The tablet's storage; empty when not connected or absent.
    QString GetRootId() const;
    // The children of a folder in the device's order. Raises EWPDStorageError when
    // not connected.
    TWPDObjectArray ListupObjects(const QString& AParentFolderId) const;
    // Copies one file; true only for a complete transfer (see TWPDUtils::GetFile).
    bool GetFile(const QString& AObjectId, QIODevice& RetStream) const;

    static TWPDDeviceInfoRec GetDeviceInfo(const QString& ADevicePnpId);
    static TWPDDeviceInfoRec FindDeviceFromModelName(const QString& AModelName);

private:
    void CheckConnected() const;

    mutable QRecursiveMutex FLock;
    const QString FDevicePnpId;
    bool FHeld = false;
    TWPDContentPtr FContent;
};

// The tablet among the connected devices: the first whose model contains "Apple
// iPad", else "Apple iPhone", else "Apple iPod" (case-sensitive); empty when none.
QString FindTabletDevicePnpId();
// The device's record, and whether its model is one of those three exactly (any
// case). An empty id gives false and an empty record.
bool GetTabletDeviceInfo(const QString& ADevicePnpId, TWPDDeviceInfoRec& AInfo);
// Whether the tablet is still attached.
bool IsTabletDevice(const QString& ADevicePnpId);
