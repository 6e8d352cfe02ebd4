#pragma once
// Portable devices (tablets and phones on USB) as the program needs them: the
// connected devices with model, serial number and friendly name; one device opened
// for reading, its storages with their type, the children of a folder, the data of
// one file. The program never writes to a device.
//
// The backend in use is libgphoto2 (PTP). When the environment variable
// TC_PORTABLE_DEVICE_MODULE names a module file, the backend comes from that module
// instead (the tests' and demos' folder tablet); there is no other way to pick it.
//
// Calls report failure by their result and an error text and never throw, because a
// module's exceptions must not cross into the program.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

struct TPortableDeviceEntry {
    // Our own id, stable while the device is plugged out and in again.
    QString Id;
    QString Model;
    QString Serial;
    QString FriendlyName;
};

// A storage of a device. Type: 1 fixed ROM, 2 removable ROM, 3 fixed RAM (a tablet's
// own memory), 4 removable RAM, 0 unknown.
struct TPortableStorageEntry {
    QString Id;
    quint32 Type = 0;
};
constexpr quint32 PortableStorageFixedRam = 3;

enum class TPortableObjectKind { Folder, Image, Other };

struct TPortableObjectEntry {
    QString Id;
    QString OriginalName;
    QString Name;
    TPortableObjectKind Kind = TPortableObjectKind::Other;
    qint64 Size = 0;
    // Local time; invalid when the device gives none.
    QDateTime Modified;
};

// Receives a file's data piece by piece; false stops the transfer.
using TPortableDataSink = std::function<bool(const char* data, qint64 size)>;

// Open's error begins with this text when another program holds the device (the
// desktop's automount, say) and would not let it go.
inline const QString PortableDeviceHeldError = QStringLiteral("The device is held by another program.");

class TPortableDevice {
public:
    virtual ~TPortableDevice() = default;
    virtual bool Info(TPortableDeviceEntry& info, QString& error) = 0;
    virtual bool Storages(QList<TPortableStorageEntry>& storages, QString& error) = 0;
    // The children of a storage or folder, in the device's order. A child whose details
    // cannot be read is left out and named in error, and the listing still succeeds: on
    // success a non-empty error holds those notes for the log.
    virtual bool Children(const QString& folderId, QList<TPortableObjectEntry>& children, QString& error) = 0;
    // Hands the whole file to sink; true only when the transfer reached the end of
    // the file. listedSize: the size the device lists for the file (-1 unknown).
    virtual bool ReadFile(const QString& objectId, const TPortableDataSink& sink, qint64& listedSize,
                          QString& error) = 0;
};

class TPortableDeviceBackend {
public:
    virtual ~TPortableDeviceBackend() = default;
    // The connected devices. Listing claims no device, loads no camera driver and
    // takes a few milliseconds at most: the first menu asks on the main thread.
    virtual QList<TPortableDeviceEntry> Devices() = 0;
    // Opens a device, releasing the desktop's hold on it first; nullptr with error when
    // it is absent or cannot be opened (PortableDeviceHeldError: another program keeps it).
    virtual std::unique_ptr<TPortableDevice> Open(const QString& id, bool readOnly, QString& error) = 0;
    // The id of the device that the desktop named when it started the program for a
    // connected device (the address of its mount), or empty.
    virtual QString DeviceIdForAutoPlay(const QString& target) = 0;
};

// The backend in use (see the top of this file).
TPortableDeviceBackend& PortableDeviceBackend();

// What a backend module exports under this name.
extern "C" {
using TCreatePortableDeviceBackendFn = TPortableDeviceBackend* (*)();
}
#define TC_PORTABLE_DEVICE_MODULE_ENTRY "TcCreatePortableDeviceBackend"
