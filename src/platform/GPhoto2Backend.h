#pragma once
// Tablets and phones over USB through libgphoto2 (PTP), the way photo managers on
// Linux reach them.
//
// A device's id is our own, "usb#vid_VVVV&pid_PPPP#SERIAL" (hexadecimal USB ids, the
// USB serial number percent-encoded), so it stays the same when the device is plugged
// into another port; opening resolves it to the port the device uses now. Model,
// serial number and friendly name come from the USB descriptors in sysfs, so listing
// the devices claims none of them (a device that the program holds open, or that an
// automounter of the desktop holds, is still listed) and loads no camera driver: a
// device is listed when one of its USB interfaces is a still-image (PTP) interface or
// names itself MTP. libgphoto2 is opened only to read a device.

#include "platform/PortableDeviceBackend.h"

#include <QStringList>

// One USB device as sysfs describes it.
struct TUsbDeviceInfo {
    int Bus = 0;
    int Address = 0;
    quint16 Vendor = 0;
    quint16 Product = 0;
    QString Manufacturer;
    QString ProductName;
    QString Serial;
    // One of its interfaces is a still-image (class 6) or MTP interface.
    bool StillImage = false;
};

// The model text from the USB manufacturer and product: the maker's first word
// ("Apple Inc." gives "Apple") before the product, unless the product already
// begins with it. "Apple Inc." + "iPad" gives "Apple iPad".
QString GPhoto2ModelText(const QString& manufacturer, const QString& product);
QString UsbDeviceId(quint16 vendor, quint16 product, const QString& serial);
bool ParseUsbDeviceId(const QString& id, quint16& vendor, quint16& product, QString& serial);
// libgphoto2's port name "usb:BBB,DDD".
QString UsbPortName(int bus, int address);
// The USB devices under a sysfs folder (/sys/bus/usb/devices); interfaces and
// entries without bus number, address or ids are left out (an interface "1-2:1.0"
// only marks its device "1-2" as a still-image device).
QList<TUsbDeviceInfo> ReadUsbDevices(const QString& sysfsFolder);
// The port of the first device that matches the id (vendor, product and serial) and
// is one of ports; empty when none.
QString ResolveUsbPort(const QString& id, const QList<TUsbDeviceInfo>& devices, const QStringList& ports);
// The device that an AutoPlay target names: an address holding its port
// ("gphoto2://[usb:001,005]/", percent-encoded or not) or, as newer desktops name
// the mount, its serial number after an underscore ("gphoto2://Apple_Inc._iPad_SERIAL/").
// Returns the device's id, or empty.
QString UsbDeviceIdForAutoPlay(const QString& target, const QList<TUsbDeviceInfo>& devices);
// Whether a desktop mount's address (a GVfs "gphoto2://" or "mtp://" location) is the
// device's.
bool DesktopMountNamesDevice(const QString& uri, const TUsbDeviceInfo& device);

class TGPhoto2Backend : public TPortableDeviceBackend {
public:
    explicit TGPhoto2Backend(const QString& sysfsFolder = QStringLiteral("/sys/bus/usb/devices"));

    QList<TPortableDeviceEntry> Devices() override;
    std::unique_ptr<TPortableDevice> Open(const QString& id, bool readOnly, QString& error) override;
    QString DeviceIdForAutoPlay(const QString& target) override;

    // Opens the camera of a libgphoto2 driver model at a port ("disk:/path" for the
    // folder-backed driver): the part of Open after the id is resolved.
    static std::unique_ptr<TPortableDevice> OpenPort(const QString& model, const QString& port,
                                                      const TPortableDeviceEntry& info, QString& error);

private:
    QString FSysfsFolder;
};
