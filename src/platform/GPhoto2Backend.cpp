/*
 * Finds USB devices in sysfs, gives them ids that do not depend on the port, and reads files from
 * one of them through libgphoto2. Open() resolves an id against a fresh sysfs listing and the
 * ports libgphoto2 detects, asks the desktop to release its mount, then lets OpenPort() build and
 * initialise a TGPhoto2Device. That object owns one context and one camera; its context callbacks
 * collect error messages and note progress, and the camera calls start with BeginCall() to reset
 * both. Failures come back as false or null with a text in error.
 */
#include "platform/GPhoto2Backend.h"

#include "platform/Clock.h"
#include "platform/DesktopMounts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <atomic>

#include <gphoto2/gphoto2.h>

namespace {

// A call that gets no progress from the device for this long is cancelled, so a
// device that stops answering cannot hold the program.
constexpr qint64 IdleLimitMs = 30000;

// A missing or unreadable file gives the same empty string as an empty one, so callers cannot tell
// them apart. Trimming removes the newline that ends a sysfs value.
QString ReadSysfsText(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(4096).trimmed());
}

// On failure value is overwritten with 0, so only the returned flag tells a real 0 from a missing
// or malformed number. The base matters: idVendor "0010" is 16 in base 16, while devnum "10" is
// read in base 10.
bool ReadSysfsNumber(const QString& folder, const char* name, int base, int& value)
{
    bool ok = false;
    value = ReadSysfsText(folder, name).toInt(&ok, base);
    return ok;
}

// The root already ends with a slash: "/" and "DCIM" give "/DCIM", not "//DCIM", while "/DCIM" and
// "A.JPG" give "/DCIM/A.JPG".
QString PathJoin(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The (model, port) pairs that libgphoto2 detects.
QList<std::pair<QString, QString>> AutodetectCameras()
{
    QList<std::pair<QString, QString>> result;
    GPContext* context = gp_context_new();
    CameraList* list = nullptr;
    if (gp_list_new(&list) == GP_OK) {
        // A failed detection is not reported: the result is just empty, and Open() then finds no
        // port for the id. The name is the driver model and the value is the port; both strings
        // belong to the list, so they are copied before it is freed.
        if (gp_camera_autodetect(list, context) >= GP_OK) {
            for (int i = 0; i < gp_list_count(list); ++i) {
                const char* name = nullptr;
                const char* value = nullptr;
                gp_list_get_name(list, i, &name);
                gp_list_get_value(list, i, &value);
                if (name && value)
                    result.append({QString::fromUtf8(name), QString::fromUtf8(value)});
            }
        }
        gp_list_free(list);
    }
    gp_context_unref(context);
    return result;
}

// Model here is text from the USB descriptors, for display. The driver model that libgphoto2 needs
// comes from autodetection and is passed to OpenPort() separately.
TPortableDeviceEntry EntryOf(const TUsbDeviceInfo& usb)
{
    TPortableDeviceEntry entry;
    entry.Id = UsbDeviceId(usb.Vendor, usb.Product, usb.Serial);
    entry.Model = GPhoto2ModelText(usb.Manufacturer, usb.ProductName);
    entry.Serial = usb.Serial;
    entry.FriendlyName = usb.ProductName;
    return entry;
}

// One opened camera. Apart from Info(), the public calls need an Init() that succeeded, since
// FCamera is null before that; OpenPort() hands out only such objects. The context keeps this
// pointer for its callbacks, so the object must stay at one address while the context lives.
class TGPhoto2Device : public TPortableDevice {
public:
    TGPhoto2Device(const TPortableDeviceEntry& info) : FInfo(info)
    {
        FContext = gp_context_new();
        gp_context_set_error_func(FContext, &TGPhoto2Device::OnError, this);
        gp_context_set_cancel_func(FContext, &TGPhoto2Device::OnCancel, this);
        gp_context_set_progress_funcs(FContext, &TGPhoto2Device::OnStart, &TGPhoto2Device::OnUpdate,
                                      &TGPhoto2Device::OnStop, this);
    }

    ~TGPhoto2Device() override
    {
        // The order matters: gp_camera_exit still uses the context and may call back into this
        // object, so the context goes last. FCamera is null when Init() failed, and then there is
        // nothing to close.
        if (FCamera) {
            gp_camera_exit(FCamera, FContext);
            gp_camera_unref(FCamera);
        }
        gp_context_unref(FContext);
    }

    // Every step runs only while r is still GP_OK or better, so the first error code survives to
    // the end and the clean-up stands in one place for success and failure. The driver abilities
    // and the port must both be set before gp_camera_init, which is the step that contacts the
    // device.
    bool Init(const QString& model, const QString& port, QString& error)
    {
        BeginCall();
        CameraAbilitiesList* abilitiesList = nullptr;
        GPPortInfoList* portList = nullptr;
        int r = gp_camera_new(&FCamera);
        if (r >= GP_OK)
            r = gp_abilities_list_new(&abilitiesList);
        if (r >= GP_OK)
            r = gp_abilities_list_load(abilitiesList, FContext);
        int index = GP_ERROR_MODEL_NOT_FOUND;
        // A lookup returns an index from 0 up or a negative error, so one assignment serves both:
        // index 5 lets the chain go on, GP_ERROR_MODEL_NOT_FOUND ends it.
        if (r >= GP_OK)
            r = index = gp_abilities_list_lookup_model(abilitiesList, model.toUtf8().constData());
        CameraAbilities abilities;
        if (r >= GP_OK)
            r = gp_abilities_list_get_abilities(abilitiesList, index, &abilities);
        if (r >= GP_OK)
            r = gp_camera_set_abilities(FCamera, abilities);
        if (r >= GP_OK)
            r = gp_port_info_list_new(&portList);
        if (r >= GP_OK)
            r = gp_port_info_list_load(portList);
        if (r >= GP_OK)
            r = index = gp_port_info_list_lookup_path(portList, port.toUtf8().constData());
        GPPortInfo portInfo;
        if (r >= GP_OK)
            r = gp_port_info_list_get_info(portList, index, &portInfo);
        if (r >= GP_OK)
            r = gp_camera_set_port_info(FCamera, portInfo);
        if (r >= GP_OK)
            r = gp_camera_init(FCamera, FContext);
        if (portList)
            gp_port_info_list_free(portList);
        if (abilitiesList)
            gp_abilities_list_free(abilitiesList);
        if (r < GP_OK) {
            error = Failure(r);
            // These two codes mean that something else has claimed or locked the device, so the
            // text is given the prefix that marks a held device.
            if (r == GP_ERROR_IO_USB_CLAIM || r == GP_ERROR_IO_LOCK)
                error = PortableDeviceHeldError + QLatin1Char(' ') + error;
            if (FCamera) {
                // Setting the pointer to null keeps the destructor from calling gp_camera_exit on
                // a camera that never opened and from releasing it a second time.
                gp_camera_unref(FCamera);
                FCamera = nullptr;
            }
            return false;
        }
        return true;
    }

    // Answers from the entry given at construction, without contacting the device, and so needs no
    // BeginCall().
    bool Info(TPortableDeviceEntry& info, QString& error) override
    {
        info = FInfo;
        return true;
    }

    bool Storages(QList<TPortableStorageEntry>& storages, QString& error) override
    {
        BeginCall();
        storages.clear();
        CameraStorageInformation* infos = nullptr;
        int count = 0;
        const int r = gp_camera_get_storageinfo(FCamera, &infos, &count, FContext);
        if (r == GP_ERROR_NOT_SUPPORTED) {
            // A driver without storages has one file system from the root.
            storages.append({QStringLiteral("/"), 0});
            return true;
        }
        if (r < GP_OK) {
            error = Failure(r);
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const CameraStorageInformation& info = infos[i];
            TPortableStorageEntry storage;
            // The driver sets a bit in fields for each member it filled in; the others must not be
            // read. Without a base folder the storage is taken to start at "/", and without a type
            // it gets 0.
            storage.Id = (info.fields & GP_STORAGEINFO_BASE) ? QString::fromUtf8(info.basedir) : QStringLiteral("/");
            storage.Type = (info.fields & GP_STORAGEINFO_STORAGETYPE) ? quint32(info.type) : 0;
            storages.append(storage);
        }
        // The library allocated this array with malloc, so it is released with free, not delete.
        free(infos);
        return true;
    }

    // Lists subfolders first, then files with their details. If either listing fails, children is
    // emptied and the call returns false, so a caller never gets half a folder as a success. A
    // file whose details cannot be read is skipped instead: the call still returns true and error
    // names the skipped paths. Callers must therefore judge by the return value, not by whether
    // error is empty.
    bool Children(const QString& folderId, QList<TPortableObjectEntry>& children, QString& error) override
    {
        BeginCall();
        children.clear();
        const QByteArray folder = folderId.toUtf8();
        QStringList names;
        // On failure ListNames() leaves names empty, so the loop below adds nothing, the file
        // listing is not tried, and r carries the code to the check near the end.
        int r = ListNames(folder, true, names);
        for (const QString& name : std::as_const(names)) {
            TPortableObjectEntry entry;
            entry.Id = PathJoin(folderId, name);
            entry.OriginalName = name;
            entry.Name = name;
            entry.Kind = TPortableObjectKind::Folder;
            children.append(entry);
        }
        if (r >= GP_OK)
            r = ListNames(folder, false, names);
        QStringList skipped;
        for (qsizetype i = 0; r >= GP_OK && i < names.size(); ++i) {
            CameraFileInfo info;
            // Clearing per file keeps the messages of one unreadable file out of the text about
            // the next one.
            FMessages.clear();
            const int got =
                gp_camera_file_get_info(FCamera, folder.constData(), names[i].toUtf8().constData(), &info, FContext);
            if (got < GP_OK) {
                // One object that cannot be read hides nothing else of its folder.
                skipped.append(QStringLiteral("%1 left out: %2").arg(PathJoin(folderId, names[i]), Failure(got)));
                continue;
            }
            TPortableObjectEntry entry;
            entry.Id = PathJoin(folderId, names[i]);
            entry.OriginalName = names[i];
            entry.Name = names[i];
            // A type such as "image/jpeg" makes an image; "video/mp4", or a driver that gives no
            // type, leaves the entry's default kind.
            if ((info.file.fields & GP_FILE_INFO_TYPE) && QByteArray(info.file.type).startsWith("image/"))
                entry.Kind = TPortableObjectKind::Image;
            if (info.file.fields & GP_FILE_INFO_SIZE)
                entry.Size = qint64(info.file.size);
            if (info.file.fields & GP_FILE_INFO_MTIME)
                entry.Modified = QDateTime::fromSecsSinceEpoch(qint64(info.file.mtime));
            children.append(entry);
        }
        if (r < GP_OK) {
            children.clear();
            error = Failure(r);
            return false;
        }
        error = skipped.join(QStringLiteral(" / "));
        return true;
    }

    // Fetches the whole file into memory and then hands it to sink in one call, so memory use
    // grows with the file. listedSize is the size the device claims, or -1 when it gives none;
    // failing to learn it does not stop the read, and it is not compared here with the bytes
    // received.
    bool ReadFile(const QString& objectId, const TPortableDataSink& sink, qint64& listedSize, QString& error) override
    {
        BeginCall();
        listedSize = -1;
        // "/DCIM/A.JPG" has its last slash at 5 and splits into "/DCIM" and "A.JPG". For "/A.JPG"
        // the slash is at 0 and the left part would be empty, so the folder becomes "/"; an id
        // without a slash (-1) is also looked up in the root.
        const qsizetype slash = objectId.lastIndexOf(QLatin1Char('/'));
        const QByteArray folder = slash <= 0 ? QByteArray("/") : objectId.left(slash).toUtf8();
        const QByteArray name = objectId.mid(slash + 1).toUtf8();
        CameraFileInfo info;
        if (gp_camera_file_get_info(FCamera, folder.constData(), name.constData(), &info, FContext) >= GP_OK &&
            (info.file.fields & GP_FILE_INFO_SIZE))
            listedSize = qint64(info.file.size);
        CameraFile* file = nullptr;
        int r = gp_file_new(&file);
        if (r >= GP_OK)
            r = gp_camera_file_get(FCamera, folder.constData(), name.constData(), GP_FILE_TYPE_NORMAL, file, FContext);
        const char* data = nullptr;
        unsigned long size = 0;
        if (r >= GP_OK)
            r = gp_file_get_data_and_size(file, &data, &size);
        // An empty file counts as success, but sink is not called for it, so a receiver must cope
        // with getting no data at all. A sink that returns false turns the read into a failure.
        bool ok = r >= GP_OK;
        if (!ok)
            error = Failure(r);
        else if (size > 0 && !sink(data, qint64(size))) {
            error = QStringLiteral("The receiver stopped the transfer.");
            ok = false;
        }
        // The bytes behind data belong to this file object, so it may be released only after sink
        // has returned.
        if (file)
            gp_file_unref(file);
        return ok;
    }

private:
    // Replaces names with the subfolders or the files of folder and returns libgphoto2's code.
    // After a failure names is empty, which Children() relies on.
    int ListNames(const QByteArray& folder, bool folders, QStringList& names)
    {
        names.clear();
        CameraList* list = nullptr;
        int r = gp_list_new(&list);
        if (r < GP_OK)
            return r;
        r = folders ? gp_camera_folder_list_folders(FCamera, folder.constData(), list, FContext)
                    : gp_camera_folder_list_files(FCamera, folder.constData(), list, FContext);
        for (int i = 0; r >= GP_OK && i < gp_list_count(list); ++i) {
            const char* name = nullptr;
            if (gp_list_get_name(list, i, &name) >= GP_OK && name)
                names.append(QString::fromUtf8(name));
        }
        gp_list_free(list);
        return r;
    }

    // Without the new start time, a device left unused for longer than IdleLimitMs would be
    // cancelled at the first check of the next call. Clearing the messages keeps old errors out of
    // the next failure text.
    void BeginCall()
    {
        FMessages.clear();
        FLastActivity = TClock::Instance().TickMs();
    }

    // Joins the library's text, the code and the collected messages: code -53 with messages "a"
    // and "b" ends in " (-53): a / b". The messages must still be there, so call this before the
    // next BeginCall().
    QString Failure(int result) const
    {
        QString text = QString::fromUtf8(gp_result_as_string(result)) + QStringLiteral(" (%1)").arg(result);
        if (!FMessages.isEmpty())
            text += QStringLiteral(": ") + FMessages.join(QStringLiteral(" / "));
        return text;
    }

    static void OnError(GPContext*, const char* text, void* data)
    {
        static_cast<TGPhoto2Device*>(data)->FMessages.append(QString::fromUtf8(text));
    }
    // libgphoto2 asks this during a call. The limit counts from the start of the call or the
    // latest progress, so a long transfer that keeps reporting goes on, while an operation without
    // any progress report has the limit as its total time. Exactly 30000 ms still continues; 30001
    // cancels.
    static GPContextFeedback OnCancel(GPContext*, void* data)
    {
        const auto* self = static_cast<TGPhoto2Device*>(data);
        return TClock::Instance().TickMs() - self->FLastActivity > IdleLimitMs ? GP_CONTEXT_FEEDBACK_CANCEL
                                                                               : GP_CONTEXT_FEEDBACK_OK;
    }
    // The returned number would identify this progress in later updates. One time stamp serves all
    // of them, so 0 is enough and OnUpdate() ignores it.
    static unsigned int OnStart(GPContext*, float, const char*, void* data)
    {
        static_cast<TGPhoto2Device*>(data)->FLastActivity = TClock::Instance().TickMs();
        return 0;
    }
    static void OnUpdate(GPContext*, unsigned int, float, void* data)
    {
        static_cast<TGPhoto2Device*>(data)->FLastActivity = TClock::Instance().TickMs();
    }
    static void OnStop(GPContext*, unsigned int, void*) {}

    TPortableDeviceEntry FInfo;
    GPContext* FContext = nullptr;
    Camera* FCamera = nullptr;
    QStringList FMessages;
    std::atomic<qint64> FLastActivity{0};
};

}  // namespace

// The first word ends at white space or a comma, so "Canon, Inc." gives "Canon". The comparison
// ignores case: "SAMSUNG" with "Samsung Tablet" stays "Samsung Tablet". If the product is empty
// the whole manufacturer text is returned, not just its first word; if both are empty, so is the
// result.
QString GPhoto2ModelText(const QString& manufacturer, const QString& product)
{
    const QString maker = manufacturer.simplified().section(QRegularExpression(QStringLiteral("[\\s,]")), 0, 0);
    const QString name = product.simplified();
    if (maker.isEmpty())
        return name;
    if (name.isEmpty())
        return manufacturer.simplified();
    if (name.startsWith(maker, Qt::CaseInsensitive))
        return name;
    return maker + QLatin1Char(' ') + name;
}

// Ids are compared by their parts, so this and ParseUsbDeviceId() must change together. Vendor
// 0x05ac, product 0x12ab and serial "A#1" give "usb#vid_05ac&pid_12ab#A%231": encoding the "#"
// keeps the serial from adding a separator, which the parser would reject.
QString UsbDeviceId(quint16 vendor, quint16 product, const QString& serial)
{
    // The serial must be filled in last: its percent signs, as in "%23", could be taken for place
    // markers by a later arg().
    return QStringLiteral("usb#vid_%1&pid_%2#%3")
        .arg(vendor, 4, 16, QLatin1Char('0'))
        .arg(product, 4, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(serial)));
}

// The outputs are written only on a match and keep their old values otherwise. Letter case is
// ignored for the prefix and the hexadecimal digits, but the serial keeps its case. An empty
// serial is accepted, as some devices have none.
bool ParseUsbDeviceId(const QString& id, quint16& vendor, quint16& product, QString& serial)
{
    static const QRegularExpression pattern(QStringLiteral("^usb#vid_([0-9a-f]{4})&pid_([0-9a-f]{4})#([^#]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(id);
    if (!m.hasMatch())
        return false;
    // The pattern admits exactly four hexadecimal digits, at most ffff, so the conversion cannot
    // fail or overflow 16 bits.
    vendor = quint16(m.captured(1).toUInt(nullptr, 16));
    product = quint16(m.captured(2).toUInt(nullptr, 16));
    serial = QUrl::fromPercentEncoding(m.captured(3).toLatin1());
    return true;
}

// Bus 1 and address 5 give "usb:001,005". The zero padding is needed because ResolveUsbPort()
// compares this text with the port names from libgphoto2.
QString UsbPortName(int bus, int address)
{
    return QStringLiteral("usb:%1,%2").arg(bus, 3, 10, QLatin1Char('0')).arg(address, 3, 10, QLatin1Char('0'));
}

// Goes through the entries twice, because interfaces are entries of their own beside their device:
// the first pass notes which devices have a suitable interface, the second builds the devices and
// looks itself up in those notes. Sorting by name gives a repeatable order, which decides the
// winner where a caller takes the first match.
QList<TUsbDeviceInfo> ReadUsbDevices(const QString& sysfsFolder)
{
    QList<TUsbDeviceInfo> result;
    const QDir dir(sysfsFolder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The devices with a still-image interface ("1-2:1.0" is an interface of "1-2").
    QStringList stillImage;
    for (const QString& name : names) {
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString folder = dir.filePath(name);
        int interfaceClass = 0;
        // The interface name is a second way in, for devices that offer MTP under another
        // interface class. This test is case-sensitive.
        if ((ReadSysfsNumber(folder, "bInterfaceClass", 16, interfaceClass) && interfaceClass == 6) ||
            ReadSysfsText(folder, "interface").contains(QStringLiteral("MTP")))
            stillImage.append(name.left(colon));
    }
    for (const QString& name : names) {
        if (name.contains(QLatin1Char(':')))
            continue;  // an interface of a device
        const QString folder = dir.filePath(name);
        TUsbDeviceInfo info;
        int vendor = 0;
        int product = 0;
        // Bus and address make the port name, vendor and product make the id, so an entry lacking
        // one of them is of no use. The texts read further down may be missing and then stay
        // empty.
        if (!ReadSysfsNumber(folder, "busnum", 10, info.Bus) || !ReadSysfsNumber(folder, "devnum", 10, info.Address) ||
            !ReadSysfsNumber(folder, "idVendor", 16, vendor) || !ReadSysfsNumber(folder, "idProduct", 16, product))
            continue;
        info.Vendor = quint16(vendor);
        info.Product = quint16(product);
        info.Manufacturer = ReadSysfsText(folder, "manufacturer");
        info.ProductName = ReadSysfsText(folder, "product");
        info.Serial = ReadSysfsText(folder, "serial");
        info.StillImage = stillImage.contains(name);
        result.append(info);
    }
    return result;
}

// The serial must match exactly, including case. Two devices of the same model without a serial
// share one id, and then the first in devices whose port is also in ports is chosen. An id that
// does not parse gives an empty port, like a device that is not connected.
QString ResolveUsbPort(const QString& id, const QList<TUsbDeviceInfo>& devices, const QStringList& ports)
{
    quint16 vendor = 0;
    quint16 product = 0;
    QString serial;
    if (!ParseUsbDeviceId(id, vendor, product, serial))
        return QString();
    for (const TUsbDeviceInfo& d : devices) {
        const QString port = UsbPortName(d.Bus, d.Address);
        if (d.Vendor == vendor && d.Product == product && d.Serial == serial && ports.contains(port))
            return port;
    }
    return QString();
}

// If the decoded text holds a port, only the port counts and serials are not tried.
// "%5Busb%3A001%2C005%5D" decodes to "[usb:001,005]" and matches bus 1, address 5; comparing
// numbers also lets "usb:1,5" match. Otherwise the text must end with an underscore and the
// serial, with or without a last slash.
QString UsbDeviceIdForAutoPlay(const QString& target, const QList<TUsbDeviceInfo>& devices)
{
    const QString text = QUrl::fromPercentEncoding(target.toUtf8());
    static const QRegularExpression portPattern(QStringLiteral("usb:(\\d{1,3}),(\\d{1,3})"));
    const QRegularExpressionMatch m = portPattern.match(text);
    for (const TUsbDeviceInfo& d : devices) {
        // Devices without a serial are passed over, since an empty one would match any address
        // ending in an underscore. Escaping makes characters such as "." or "+" in a serial match
        // literally.
        if (m.hasMatch() ? (d.Bus == m.captured(1).toInt() && d.Address == m.captured(2).toInt())
                         : (!d.Serial.isEmpty() && QRegularExpression(QStringLiteral("_%1/?$").arg(
                                                        QRegularExpression::escape(d.Serial)))
                                                        .match(text)
                                                        .hasMatch()))
            return UsbDeviceId(d.Vendor, d.Product, d.Serial);
    }
    return QString();
}

bool DesktopMountNamesDevice(const QString& uri, const TUsbDeviceInfo& device)
{
    if (!uri.startsWith(QStringLiteral("gphoto2://")) && !uri.startsWith(QStringLiteral("mtp://")))
        return false;
    return !UsbDeviceIdForAutoPlay(uri, {device}).isEmpty();
}

TGPhoto2Backend::TGPhoto2Backend(const QString& sysfsFolder) : FSysfsFolder(sysfsFolder) {}

QList<TPortableDeviceEntry> TGPhoto2Backend::Devices()
{
    QList<TPortableDeviceEntry> result;
    for (const TUsbDeviceInfo& usb : ReadUsbDevices(FSysfsFolder)) {
        if (usb.StillImage)
            result.append(EntryOf(usb));
    }
    return result;
}

std::unique_ptr<TPortableDevice> TGPhoto2Backend::Open(const QString& id, bool readOnly, QString& error)
{
    // Nothing here writes to a device, so read-only and read-write opens are alike.
    QHash<QString, QString> models;
    QStringList ports;
    for (const auto& [model, port] : AutodetectCameras()) {
        // Keyed by port, because the port is what the id resolves to, and the model is then needed
        // for it. If a port is detected twice, the later model wins.
        models.insert(port, model);
        ports.append(port);
    }
    // This one snapshot serves both the resolving and the loop below, so the bus and address
    // cannot change between the two.
    const QList<TUsbDeviceInfo> devices = ReadUsbDevices(FSysfsFolder);
    const QString port = ResolveUsbPort(id, devices, ports);
    if (port.isEmpty()) {
        error = QStringLiteral("No connected device has the id %1.").arg(id);
        return nullptr;
    }
    for (const TUsbDeviceInfo& usb : devices) {
        if (UsbPortName(usb.Bus, usb.Address) != port)
            continue;
        // The desktop mounts a camera as soon as it is plugged in, and its mount claims
        // the device: ask it to let go first.
        QString releaseDetail;
        const TDesktopHold hold = ReleaseDesktopMounts(
            [&usb](const QString& uri) { return DesktopMountNamesDevice(uri, usb); }, releaseDetail);
        // Opening is tried even when the desktop kept its mount. That outcome is added to the
        // error only if the open then fails.
        std::unique_ptr<TPortableDevice> device = OpenPort(models.value(port), port, EntryOf(usb), error);
        if (!device && hold == TDesktopHold::Kept)
            error += QStringLiteral(" The desktop did not release it: %1").arg(releaseDetail);
        return device;
    }
    // Not expected to be reached: ResolveUsbPort() took the port from the same list, so the loop
    // finds its device.
    return nullptr;
}

// Does no id lookup and asks no desktop mount to let go; both are up to the caller. When Init()
// fails, the half-built device is destroyed here and the caller gets null with error set.
std::unique_ptr<TPortableDevice> TGPhoto2Backend::OpenPort(const QString& model, const QString& port,
                                                            const TPortableDeviceEntry& info, QString& error)
{
    auto device = std::make_unique<TGPhoto2Device>(info);
    if (!device->Init(model, port, error))
        return nullptr;
    return device;
}

// A target that already is an id comes back unchanged, even if that device is not connected; only
// other forms are looked up among the devices present now.
QString TGPhoto2Backend::DeviceIdForAutoPlay(const QString& target)
{
    quint16 vendor = 0;
    quint16 product = 0;
    QString serial;
    if (ParseUsbDeviceId(target, vendor, product, serial))
        return target;
    return UsbDeviceIdForAutoPlay(target, ReadUsbDevices(FSysfsFolder));
}
