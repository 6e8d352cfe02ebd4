/*
 * Checks the way from a USB description to a readable portable device without any hardware: a
 * made-up sysfs tree supplies the descriptions, and a folder on disk plays the camera. A device is
 * known by an id of vendor, product and serial, which survives replugging, while its bus and
 * address are looked up when it is opened. The tests cover the text shown for a model, building
 * and parsing ids, finding the port, matching the desktop's URIs, and finally listing and reading
 * files through libgphoto2. Most run through a table of cases and print the failing input.
 */
#include "platform/GPhoto2Backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// libgphoto2 keeps what its camera drivers allocate while it loads them; that is not
// ours to free.
using TLibraryLeaks = __lsan::ScopedDisabler;
#else
// Empty without AddressSanitizer, so that the tests can declare the same guard in either build.
struct TLibraryLeaks {};
#endif

namespace {

// Creates the parent folders as needed. The assertion inside leaves just this function, not the
// calling test, and compiles only because the function returns void.
void WriteFile(const QString& path, const QByteArray& data)
{
    // Takes everything but the last part of the path: "/t/1-2/busnum" gives "/t/1-2".
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// One device folder of a sysfs tree; an empty value leaves that file out.
void WriteUsbDevice(const QString& root, const QString& name, const QMap<QString, QByteArray>& values)
{
    QDir().mkpath(root + QLatin1Char('/') + name);
    // Sysfs ends its values with a line feed, so one is added here and the reader has to strip it.
    for (auto it = values.begin(); it != values.end(); ++it)
        WriteFile(root + QLatin1Char('/') + name + QLatin1Char('/') + it.key(), it.value() + '\n');
}

}  // namespace

// The expected text is the maker's first word, without its comma, before the product name: "Apple,
// Inc." and "iPod" give "Apple iPod". The maker is not repeated when the product already starts
// with it, as with SAMSUNG_Android, and double spaces shrink to one. If either part is empty, the
// other stands alone and unshortened.
TEST(GPhoto2BackendTest, ModelText)
{
    struct Case {
        const char* Manufacturer;
        const char* Product;
        const char* Model;
    } cases[] = {
        {"Apple Inc.", "iPad", "Apple iPad"},
        {"Apple Inc.", "iPhone", "Apple iPhone"},
        {"Apple, Inc.", "iPod", "Apple iPod"},
        {"SAMSUNG", "SAMSUNG_Android", "SAMSUNG_Android"},
        {"Google", "Pixel  7", "Google Pixel 7"},
        {"", "iPad", "iPad"},
        {"Apple Inc.", "", "Apple Inc."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GPhoto2ModelText(QString::fromUtf8(c.Manufacturer), QString::fromUtf8(c.Product)),
                  QString::fromUtf8(c.Model))
            << c.Manufacturer << "/" << c.Product;
}

TEST(GPhoto2BackendTest, DeviceIdsAndPorts)
{
    // '#' and '&' separate the parts of an id, so inside a serial they are written as %23 and %26.
    // Parsing has to bring back the serial exactly.
    const QString id = UsbDeviceId(0x05ac, 0x12ab, QStringLiteral("00008030-0011#&x"));
    EXPECT_EQ(id, u"usb#vid_05ac&pid_12ab#00008030-0011%23%26x"_qs);
    quint16 vendor = 0;
    quint16 product = 0;
    QString serial;
    ASSERT_TRUE(ParseUsbDeviceId(id, vendor, product, serial));
    EXPECT_EQ(vendor, 0x05ac);
    EXPECT_EQ(product, 0x12ab);
    EXPECT_EQ(serial, u"00008030-0011#&x"_qs);
    // Upper case is accepted, and an empty serial is valid as long as the '#' before it is there.
    ASSERT_TRUE(ParseUsbDeviceId(u"USB#VID_05AC&PID_12AB#"_qs, vendor, product, serial));
    EXPECT_EQ(serial, QString());
    // In turn: another prefix, a vendor of three digits instead of four, no '#' after the product,
    // and nothing at all.
    for (const QString& bad : {u"folder#t"_qs, u"usb#vid_5ac&pid_12ab#x"_qs, u"usb#vid_05ac&pid_12ab"_qs, QString()})
        EXPECT_FALSE(ParseUsbDeviceId(bad, vendor, product, serial)) << bad.toStdString();
    EXPECT_EQ(UsbPortName(1, 5), u"usb:001,005"_qs);

    // The same tablet on another port keeps its id; the port is resolved at opening.
    const QList<TUsbDeviceInfo> devices = {
        {1, 4, 0x05ac, 0x12ab, "Apple Inc.", "iPad", "AAA"},
        {3, 9, 0x05ac, 0x12ab, "Apple Inc.", "iPad", "BBB"},
        {2, 7, 0x05ac, 0x12a8, "Apple Inc.", "iPhone", ""},
    };
    // The ports libgphoto2 is taken to have detected. A device from the list above resolves only
    // if its own port is among them.
    const QStringList ports = {u"usb:001,004"_qs, u"usb:003,009"_qs, u"usb:002,007"_qs};
    struct Case {
        QString Id;
        QStringList Ports;
        QString Port;
    } cases[] = {
        {UsbDeviceId(0x05ac, 0x12ab, "BBB"), ports, u"usb:003,009"_qs},
        {UsbDeviceId(0x05ac, 0x12ab, "AAA"), ports, u"usb:001,004"_qs},
        {UsbDeviceId(0x05ac, 0x12a8, ""), ports, u"usb:002,007"_qs},
        // Not detected by libgphoto2, another serial, another product.
        {UsbDeviceId(0x05ac, 0x12ab, "BBB"), {u"usb:001,004"_qs}, QString()},
        {UsbDeviceId(0x05ac, 0x12ab, "CCC"), ports, QString()},
        {UsbDeviceId(0x05ac, 0x12a8, "AAA"), ports, QString()},
        {u"nonsense"_qs, ports, QString()},
    };
    // For the first case, vendor, product and "BBB" pick the second device, on bus 3 at address 9.
    // That makes "usb:003,009", which is in the port list and so is the answer. An id that fails
    // at either step gives an empty port.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveUsbPort(c.Id, devices, c.Ports), c.Port) << c.Id.toStdString();

    // What the desktop names when it starts the program for a connected tablet.
    struct Target {
        QString Text;
        QString Id;
    } targets[] = {
        {u"gphoto2://[usb:003,009]/"_qs, UsbDeviceId(0x05ac, 0x12ab, "BBB")},
        {u"gphoto2://%5Busb%3A001%2C004%5D/"_qs, UsbDeviceId(0x05ac, 0x12ab, "AAA")},
        {u"gphoto2://Apple_Inc._iPad_BBB/"_qs, UsbDeviceId(0x05ac, 0x12ab, "BBB")},
        {u"gphoto2://Apple_Inc._iPad_BBBX/"_qs, QString()},
        {u"gphoto2://[usb:004,001]/"_qs, QString()},
        {u"file:///media/user/CARD"_qs, QString()},
    };
    // A URI may name the device by its port, plain or percent-encoded, or by a name that ends in
    // the serial. The serial has to match as a whole, so "BBBX" finds nothing, and the iPhone
    // without a serial must not match it either.
    for (const Target& t : targets)
        EXPECT_EQ(UsbDeviceIdForAutoPlay(t.Text, devices), t.Id) << t.Text.toStdString();
}

TEST(GPhoto2BackendTest, UsbDevicesFromSysfs)
{
    QTemporaryDir root;
    WriteUsbDevice(root.path(), "1-2", {{"busnum", "1"}, {"devnum", "12"}, {"idVendor", "05ac"}, {"idProduct", "12ab"},
                                         {"manufacturer", "Apple Inc."}, {"product", "iPad"}, {"serial", "S1"}});
    // An interface of the device above, recognisable by the colon in its name. It carries the
    // device's numbers too, so a reader that went by the files alone would list the tablet twice.
    // Class 06 is USB's still image class.
    WriteUsbDevice(root.path(), "1-2:1.0", {{"busnum", "1"}, {"devnum", "12"}, {"idVendor", "05ac"}, {"idProduct", "12ab"},
                                           {"bInterfaceClass", "06"}});
    // A second interface of another class must not undo what the first one said about the device.
    WriteUsbDevice(root.path(), "1-2:1.1", {{"bInterfaceClass", "ff"}});
    WriteUsbDevice(root.path(), "usb1", {{"busnum", "1"}, {"devnum", "1"}, {"idVendor", "1d6b"}, {"idProduct", "0002"}});
    WriteUsbDevice(root.path(), "usb1:1.0", {{"bInterfaceClass", "09"}});
    // Its address is not a number, so this device has to be left out; that is why three are
    // expected below and not four.
    WriteUsbDevice(root.path(), "2-1", {{"busnum", "2"}, {"devnum", "x"}, {"idVendor", "05ac"}, {"idProduct", "12ab"}});
    // A phone that speaks MTP through a vendor-specific interface.
    WriteUsbDevice(root.path(), "3-1", {{"busnum", "3"}, {"devnum", "4"}, {"idVendor", "18d1"}, {"idProduct", "4ee1"},
                                         {"manufacturer", "Google"}, {"product", "Pixel 7"}, {"serial", "P7"}});
    WriteUsbDevice(root.path(), "3-1:1.0", {{"bInterfaceClass", "ff"}, {"interface", "MTP"}});
    const QList<TUsbDeviceInfo> devices = ReadUsbDevices(root.path());
    // The indexes below rely on the order of the folder names: "1-2", "3-1", "usb1".
    ASSERT_EQ(devices.size(), 3);
    EXPECT_TRUE(devices[0].StillImage);
    EXPECT_TRUE(devices[1].StillImage);
    EXPECT_FALSE(devices[2].StillImage);
    EXPECT_EQ(devices[0].Bus, 1);
    EXPECT_EQ(devices[0].Address, 12);
    EXPECT_EQ(devices[0].Vendor, 0x05ac);
    EXPECT_EQ(devices[0].Product, 0x12ab);
    EXPECT_EQ(GPhoto2ModelText(devices[0].Manufacturer, devices[0].ProductName), u"Apple iPad"_qs);
    EXPECT_EQ(devices[0].Serial, u"S1"_qs);
    // The hub has no serial file, which gives an empty serial and not a failure.
    EXPECT_EQ(devices[2].Serial, QString());

    // Listing reads the USB descriptions alone: the hub is no portable device.
    TLibraryLeaks libraryLeaks;
    TGPhoto2Backend backend(root.path());
    QStringList models;
    for (const TPortableDeviceEntry& entry : backend.Devices())
        models << entry.Model;
    EXPECT_EQ(models, (QStringList{"Apple iPad", "Google Pixel 7"}));
    EXPECT_EQ(backend.DeviceIdForAutoPlay(u"gphoto2://[usb:001,012]/"_qs), UsbDeviceId(0x05ac, 0x12ab, "S1"));
    QString error;
    // The tablet exists just in the made-up tree, so libgphoto2 has no camera to open there. The
    // caller gets a null pointer and a reason.
    EXPECT_EQ(backend.Open(UsbDeviceId(0x05ac, 0x12ab, "S1"), true, error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(GPhoto2BackendTest, DesktopMountsOfTheDevice)
{
    TUsbDeviceInfo ipad;
    ipad.Bus = 1;
    ipad.Address = 12;
    ipad.Vendor = 0x05ac;
    ipad.Product = 0x12ab;
    ipad.Serial = QStringLiteral("00008030001");
    struct Case {
        const char* Uri;
        bool Names;
    } cases[] = {
        {"gphoto2://%5Busb%3A001%2C012%5D/", true},
        {"gphoto2://[usb:001,012]/", true},
        {"gphoto2://Apple_Inc._iPad_00008030001/", true},
        {"mtp://Apple_Inc._iPad_00008030001/", true},
        {"gphoto2://[usb:001,013]/", false},
        {"gphoto2://Apple_Inc._iPad_99999/", false},
        {"file:///media/user/Apple_Inc._iPad_00008030001/", false},
        {"smb://server/share/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopMountNamesDevice(QString::fromLatin1(c.Uri), ipad), c.Names) << c.Uri;
}

// libgphoto2's own folder-backed camera driver stands behind the backend's device.
TEST(GPhoto2BackendTest, DirectoryDriverSmoke)
{
    // Declared before the device is opened, because only allocations made while the guard lives
    // are exempt from the leak report.
    TLibraryLeaks libraryLeaks;
    QTemporaryDir dir;
    // JPEG start and end marks around a long body, 4 + 100000 + 2 = 100006 bytes. The explicit
    // lengths keep the count independent of any terminator.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(100000, 'x') + QByteArray("\xFF\xD9", 2);
    WriteFile(dir.filePath("DCIM/100APPLE/IMG_0001.JPG"), jpeg);
    QString error;
    // Driver and port are given directly, so no USB id has to be resolved. The "disk:" port makes
    // the folder act as the camera's storage.
    std::unique_ptr<TPortableDevice> device = TGPhoto2Backend::OpenPort(
        QStringLiteral("Directory Browse"), QStringLiteral("disk:") + dir.path(), {"id", "Model", "S", "F"}, error);
    ASSERT_NE(device, nullptr) << error.toStdString();
    QList<TPortableStorageEntry> storages;
    ASSERT_TRUE(device->Storages(storages, error)) << error.toStdString();
    ASSERT_EQ(storages.size(), 1);
    // Ids are paths on the camera: the storage's "/" is the parent passed to the next call, which
    // returns "/DCIM".
    EXPECT_EQ(storages[0].Id, u"/"_qs);
    QList<TPortableObjectEntry> children;
    ASSERT_TRUE(device->Children(storages[0].Id, children, error)) << error.toStdString();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].Id, u"/DCIM"_qs);
    EXPECT_EQ(children[0].OriginalName, u"DCIM"_qs);
    EXPECT_EQ(children[0].Kind, TPortableObjectKind::Folder);
    // The list still holds "DCIM" from the call before; one entry afterwards shows that Children
    // replaces the content and does not append.
    ASSERT_TRUE(device->Children(u"/DCIM/100APPLE"_qs, children, error)) << error.toStdString();
    ASSERT_EQ(children.size(), 1);
    // Refers into children, so that list must not be filled again while photo is in use.
    const TPortableObjectEntry& photo = children[0];
    EXPECT_EQ(photo.Id, u"/DCIM/100APPLE/IMG_0001.JPG"_qs);
    EXPECT_EQ(photo.Kind, TPortableObjectKind::Image);
    EXPECT_EQ(photo.Size, jpeg.size());
    EXPECT_TRUE(photo.Modified.isValid());

    QByteArray data;
    qint64 listed = 0;
    // The content arrives through the callback, possibly in several pieces, so they are appended;
    // returning true lets the reading go on. The listed size comes back separately and has to
    // agree with the bytes received.
    ASSERT_TRUE(device->ReadFile(photo.Id, [&](const char* p, qint64 n) { data.append(p, n); return true; }, listed,
                                 error))
        << error.toStdString();
    EXPECT_EQ(data, jpeg);
    EXPECT_EQ(listed, jpeg.size());
    EXPECT_FALSE(device->ReadFile(u"/DCIM/100APPLE/none.JPG"_qs, [](const char*, qint64) { return true; }, listed,
                                  error));
    EXPECT_FALSE(error.isEmpty());
}
