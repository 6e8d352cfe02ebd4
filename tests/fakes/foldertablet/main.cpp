// The folder tablet: portable devices played by folders, for tests and demos.
//
// TC_FOLDER_TABLET_ROOT names a folder with one subfolder per connected device. A
// device folder holds "device.json" and one folder per storage:
//
//   {"model": "Apple iPad", "serial": "0001", "friendlyName": "現場のiPad",
//    "storages": [{"id": "internal", "type": 3}],
//    "breakAfter": {"internal/DCIM/100APPLE/IMG_0001.JPG": 1000},
//    "breakTimes": {"internal/DCIM/100APPLE/IMG_0003.JPG": 2},
//    "listedSizes": {"internal/DCIM/100APPLE/IMG_0002.JPG": 99}}
//
// The device's id is "folder#" and the folder's name; an object's id is the storage
// id and the path inside it. A file's name is its base name and its original name
// the whole file name; .jpg, .jpeg, .png, .heic, .tif and .tiff files are images.
// Faults: a device whose folder or description is removed has disappeared (listing
// leaves it out, calls on it fail); "breakAfter" ends a file's transfer with a
// failure after that many bytes; "breakTimes" makes that many first transfers of a
// file fail before any byte; "listedSizes" lists a file with another size than its
// data; a missing "serial" gives none; "heldBy" (a program's name) makes every open fail
// as a device that another program holds and would not release. Every open appends
// "read" or "readwrite" to "opens.log" in the device folder, every transfer of a file
// its object id to "transfers.log".
//
// File names are read as bytes, as a real file system gives them: UTF-8, else code page
// 932 (names from Japanese Windows). An object id keeps the bytes (percent-encoded where
// they are no UTF-8, "%" itself as "%25"), so every file opens by its own name; an entry
// whose details cannot be read is left out and named in the listing's notes.

#include "platform/PortableDeviceBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString IdPrefix = QStringLiteral("folder#");

QString RootFolder() { return qEnvironmentVariable("TC_FOLDER_TABLET_ROOT"); }

// The description of the device in folder; false when it has disappeared.
bool ReadDescription(const QString& folder, nlohmann::json& description)
{
    QFile file(folder + QStringLiteral("/device.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    description = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    return description.is_object();
}

QString Text(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

qint64 Number(const nlohmann::json& object, const char* group, const QString& key, qint64 def)
{
    const auto g = object.find(group);
    if (g == object.end() || !g->is_object())
        return def;
    const auto it = g->find(key.toStdString());
    return it != g->end() && it->is_number_integer() ? it->get<qint64>() : def;
}

TPortableDeviceEntry EntryOf(const QString& name, const nlohmann::json& description)
{
    return {IdPrefix + name, Text(description, "model"), Text(description, "serial"),
            Text(description, "friendlyName")};
}

bool IsImage(const QFileInfo& info)
{
    static const QStringList suffixes{"jpg", "jpeg", "png", "heic", "tif", "tiff"};
    return suffixes.contains(info.suffix().toLower());
}

// One directory entry: its name as the file system holds it, the name as text and the
// segment of its object id.
struct TEntryName {
    QByteArray Bytes;
    QString Text;
    QString IdSegment;
};

QString DecodeCp932(const QByteArray& bytes)
{
    iconv_t conv = iconv_open("UTF-8", "CP932");
    if (conv == reinterpret_cast<iconv_t>(-1))
        return QString();
    QByteArray out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const bool ok = iconv(conv, &in, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv_close(conv);
    return ok ? QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft)) : QString();
}

TEntryName NameOf(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {bytes, text, QString(text).replace(QLatin1Char('%'), QStringLiteral("%25"))};
    text = DecodeCp932(bytes);
    return {bytes, text.isEmpty() ? QString::fromLatin1(bytes.toPercentEncoding()) : text,
            QString::fromLatin1(bytes.toPercentEncoding())};
}

// The entries of a folder by their bytes, sorted by their text; false when it cannot
// be read.
bool ReadEntryNames(const QByteArray& folder, QList<TEntryName>& names)
{
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(NameOf(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const TEntryName& a, const TEntryName& b) { return a.Text < b.Text; });
    return true;
}

class TFolderDevice : public TPortableDevice {
public:
    TFolderDevice(const QString& name) : FName(name), FFolder(RootFolder() + QLatin1Char('/') + name) {}

    bool Info(TPortableDeviceEntry& info, QString& error) override
    {
        nlohmann::json description;
        if (!Present(description, error))
            return false;
        info = EntryOf(FName, description);
        return true;
    }

    bool Storages(QList<TPortableStorageEntry>& storages, QString& error) override
    {
        nlohmann::json description;
        if (!Present(description, error))
            return false;
        storages.clear();
        const auto list = description.find("storages");
        if (list != description.end() && list->is_array()) {
            for (const auto& s : *list) {
                if (s.is_object())
                    storages.append({Text(s, "id"), s.value("type", 0u)});
            }
        }
        return true;
    }

    bool Children(const QString& folderId, QList<TPortableObjectEntry>& children, QString& error) override
    {
        nlohmann::json description;
        if (!Present(description, error))
            return false;
        children.clear();
        const QByteArray folder = PathOf(folderId);
        QList<TEntryName> names;
        if (folderId.isEmpty() || folder.isEmpty() || !ReadEntryNames(folder, names)) {
            error = QStringLiteral("No folder %1.").arg(folderId);
            return false;
        }
        QStringList unreadable;
        for (const TEntryName& name : std::as_const(names)) {
            TPortableObjectEntry entry;
            entry.Id = folderId + QLatin1Char('/') + name.IdSegment;
            struct stat st;
            if (stat((folder + '/' + name.Bytes).constData(), &st) != 0) {
                unreadable.append(
                    QStringLiteral("%1 cannot be read: %2").arg(entry.Id, QString::fromLocal8Bit(strerror(errno))));
                continue;
            }
            const bool isDir = S_ISDIR(st.st_mode);
            const QFileInfo info(name.Text);  // the name alone, for its parts
            entry.OriginalName = name.Text;
            entry.Name = isDir ? name.Text : info.completeBaseName();
            entry.Kind = isDir ? TPortableObjectKind::Folder
                               : (IsImage(info) ? TPortableObjectKind::Image : TPortableObjectKind::Other);
            entry.Size = isDir ? 0 : Number(description, "listedSizes", entry.Id, qint64(st.st_size));
            entry.Modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
            children.append(entry);
        }
        error = unreadable.join(QStringLiteral(" / "));
        return true;
    }

    bool ReadFile(const QString& objectId, const TPortableDataSink& sink, qint64& listedSize, QString& error) override
    {
        nlohmann::json description;
        listedSize = -1;
        if (!Present(description, error))
            return false;
        const QByteArray path = PathOf(objectId);
        const int fd = objectId.isEmpty() || path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            error = QStringLiteral("No file %1.").arg(objectId);
            return false;
        }
        listedSize = Number(description, "listedSizes", objectId, file.size());
        // The log is read back only for a file whose first transfers fail: a device of
        // many photos reads it for none.
        const qint64 breakTimes = Number(description, "breakTimes", objectId, 0);
        QFile transfers(FFolder + QStringLiteral("/transfers.log"));
        qint64 earlier = 0;
        if (transfers.open(QIODevice::ReadWrite | QIODevice::Append)) {
            if (breakTimes > 0) {
                transfers.seek(0);
                earlier = transfers.readAll().split('\n').count(objectId.toUtf8());
            }
            transfers.write(objectId.toUtf8() + '\n');
        }
        if (earlier < breakTimes) {
            error = QStringLiteral("The transfer broke off after 0 bytes.");
            return false;
        }
        const qint64 breakAfter = Number(description, "breakAfter", objectId, -1);
        qint64 sent = 0;
        while (!file.atEnd()) {
            qint64 piece = 64 * 1024;
            if (breakAfter >= 0)
                piece = qMin(piece, breakAfter - sent);
            if (piece <= 0) {
                error = QStringLiteral("The transfer broke off after %1 bytes.").arg(sent);
                return false;
            }
            const QByteArray data = file.read(piece);
            if (data.isEmpty()) {
                error = file.errorString();
                return false;
            }
            if (!sink(data.constData(), data.size())) {
                error = QStringLiteral("The receiver stopped the transfer.");
                return false;
            }
            sent += data.size();
        }
        return true;
    }

private:
    bool Present(nlohmann::json& description, QString& error) const
    {
        if (ReadDescription(FFolder, description))
            return true;
        error = QStringLiteral("The device %1 is gone.").arg(FName);
        return false;
    }

    // The path of an object as bytes; object ids never leave the device folder.
    QByteArray PathOf(const QString& objectId) const
    {
        const QByteArray relative = QByteArray::fromPercentEncoding(objectId.toUtf8());
        if (relative.split('/').contains(QByteArray("..")))
            return QByteArray();
        return QFile::encodeName(FFolder) + '/' + relative;
    }

    QString FName;
    QString FFolder;
};

class TFolderTabletBackend : public TPortableDeviceBackend {
public:
    QList<TPortableDeviceEntry> Devices() override
    {
        QList<TPortableDeviceEntry> result;
        const QDir root(RootFolder());
        if (RootFolder().isEmpty())
            return result;
        for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            nlohmann::json description;
            if (ReadDescription(root.filePath(name), description))
                result.append(EntryOf(name, description));
        }
        return result;
    }

    std::unique_ptr<TPortableDevice> Open(const QString& id, bool readOnly, QString& error) override
    {
        const QString name = id.startsWith(IdPrefix) ? id.mid(IdPrefix.size()) : QString();
        nlohmann::json description;
        const QString folder = RootFolder() + QLatin1Char('/') + name;
        if (RootFolder().isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name == QStringLiteral("..") ||
            !ReadDescription(folder, description)) {
            error = QStringLiteral("No connected device has the id %1.").arg(id);
            return nullptr;
        }
        QFile log(folder + QStringLiteral("/opens.log"));
        if (log.open(QIODevice::Append))
            log.write(readOnly ? "read\n" : "readwrite\n");
        if (const QString heldBy = Text(description, "heldBy"); !heldBy.isEmpty()) {
            error = PortableDeviceHeldError + QStringLiteral(" (%1)").arg(heldBy);
            return nullptr;
        }
        return std::make_unique<TFolderDevice>(name);
    }

    QString DeviceIdForAutoPlay(const QString& target) override
    {
        for (const TPortableDeviceEntry& entry : Devices()) {
            if (target == entry.Id)
                return entry.Id;
        }
        return QString();
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT TPortableDeviceBackend* TcCreatePortableDeviceBackend() { return new TFolderTabletBackend; }
