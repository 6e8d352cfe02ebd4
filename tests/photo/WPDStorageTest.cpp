/*
 * Exercises tablet detection, listing and file transfer against folders that TFolderTablets
 * presents as connected devices. A test describes a device with the JSON from Device, puts files
 * below a storage id such as internal, and opens a TWPDStorage with Rozidar before using it.
 * Object ids are paths inside the device folder, so tests can write them out directly. Failures
 * show in two ways, which the tests keep apart: some calls raise an exception whose text is
 * compared through Raised, others answer false or an empty string and may leave a line in the
 * program's log.
 */
#include "photo/WPDStorage.h"

#include "shell/Log.h"
#include "support/FolderTablet.h"

#include <QBuffer>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The storages argument is a complete JSON array, while more is pasted directly behind it and so
// has to begin with a comma. The three-argument arg() replaces all places in one pass, so a
// percent sign inside an inserted text is not taken for a further place.
QByteArray Device(const char* model, const char* storages = R"([{"id": "internal", "type": 3}])",
                  const char* more = "")
{
    return QStringLiteral(R"({"model": "%1", "serial": "SN-1", "friendlyName": "現場", "storages": %2 %3})")
        .arg(QLatin1String(model), QLatin1String(storages), QLatin1String(more))
        .toUtf8();
}

// The caller names E, since it cannot be deduced. Only E and types derived from it are caught;
// another exception leaves the helper and fails the test. The fallback text makes a call that
// raised nothing show up as a plain string mismatch.
template <typename E>
QString Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("(nothing raised)");
}

// The program's log in a folder of its own, read back as text.
class TTestLog {
public:
    // FDir is constructed before this body runs and removed after the destructor body, so the
    // folder exists for as long as the log is open in it.
    TTestLog() { OpenLogFile(FDir.path(), QStringLiteral("t.log")); }
    ~TTestLog() { CloseLogFile(); }
    QString Text() const
    {
        QFile file(FDir.filePath(QStringLiteral("t.log")));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = file.readAll();
        // The log holds UTF-16, two bytes to a code unit, so the length passed is half the byte
        // count: 200 bytes are 100 units.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

private:
    QTemporaryDir FDir;
};

}  // namespace

// Finding and accepting follow different rules, and the table pins both. In its rows finding
// depends on letter case but allows more text behind the model, while accepting ignores case but
// wants the whole name: "Apple iPad Pro" is found and not accepted, "apple ipad" is accepted and
// not found.
TEST(WPDStorageTest, TabletModelsFoundAndAccepted)
{
    struct Case {
        const char* Model;
        bool Found;
        bool Accepted;
    } cases[] = {
        {"Apple iPad", true, true},        {"Apple iPad Pro", true, false}, {"apple ipad", false, true},
        {"Apple iPhone", true, true},      {"APPLE IPOD", false, true},     {"Apple iPod touch", true, false},
        {"Samsung Galaxy Tab", false, false},
    };
    for (const Case& c : cases) {
        // A fresh set for each row, so the search cannot come upon the device of an earlier row.
        TFolderTablets tablets;
        const QString id = tablets.Connect(QStringLiteral("t"), Device(c.Model));
        EXPECT_EQ(FindTabletDevicePnpId(), c.Found ? id : QString()) << c.Model;
        TWPDDeviceInfoRec info;
        EXPECT_EQ(GetTabletDeviceInfo(id, info), c.Accepted) << c.Model;
        // The record is filled for a refused device too, so the return value alone tells whether
        // it is a tablet.
        EXPECT_EQ(info.FModel, QString::fromLatin1(c.Model));
        EXPECT_EQ(info.FPnpId, id);
        EXPECT_EQ(info.FSerialNumber, u"SN-1"_qs);
        EXPECT_EQ(info.FFriendlyName, u"現場"_qs);
        EXPECT_EQ(IsTabletDevice(id), c.Accepted) << c.Model;
    }

    // No device: nothing found; an empty id is no tablet and gives an empty record.
    TFolderTablets none;
    EXPECT_EQ(FindTabletDevicePnpId(), QString());
    // Filled beforehand so that the check below proves the fields are cleared and not merely left
    // alone; the joined string is empty only if all four are.
    TWPDDeviceInfoRec info{"x", "y", "z", "w"};
    EXPECT_FALSE(GetTabletDeviceInfo(QString(), info));
    EXPECT_EQ(info.FPnpId + info.FModel + info.FSerialNumber + info.FFriendlyName, QString());

    // An iPad is preferred to an iPhone connected before it.
    TFolderTablets two;
    // The iPhone comes first both in order of connection and by name, so neither order could
    // explain the iPad being chosen.
    two.Connect(QStringLiteral("a"), Device("Apple iPhone"));
    const QString ipad = two.Connect(QStringLiteral("b"), Device("Apple iPad"));
    EXPECT_EQ(FindTabletDevicePnpId(), ipad);
}

TEST(WPDStorageTest, RootStorageAndDcimFolder)
{
    TFolderTablets tablets;
    const QString id = tablets.Connect(
        QStringLiteral("t"),
        Device("Apple iPad", R"([{"id": "card", "type": 4}, {"id": "internal", "type": 3}, {"id": "second", "type": 3}])"));
    tablets.Mkdir(QStringLiteral("t"), QStringLiteral("card/DCIM"));
    tablets.Mkdir(QStringLiteral("t"), QStringLiteral("second/DCIM"));
    // Only the root storage spells the folder in lower case. Finding it shows that the search
    // ignores case, stays within the root and returns the id in the folder's own spelling.
    tablets.Mkdir(QStringLiteral("t"), QStringLiteral("internal/dcim"));
    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    EXPECT_EQ(storage.GetRootId(), u"internal"_qs);
    EXPECT_EQ(storage.FindRootFolderId(QStringLiteral("DCIM")), u"internal/dcim"_qs);
    EXPECT_EQ(storage.FindRootFolderId(QStringLiteral("Pictures")), QString());

    // A file named DCIM is no folder.
    const QString fileId = tablets.Connect(QStringLiteral("f"), Device("Apple iPad"));
    tablets.Write(QStringLiteral("f"), QStringLiteral("internal/DCIM"), "not a folder");
    TWPDStorage withFile(fileId);
    ASSERT_TRUE(withFile.Rozidar());
    EXPECT_EQ(withFile.FindRootFolderId(QStringLiteral("DCIM")), QString());
    EXPECT_EQ(withFile.GetRootId(), u"internal"_qs);

    // Without a storage of the tablet's own memory there is no root.
    const QString cardId = tablets.Connect(QStringLiteral("c"), Device("Apple iPad", R"([{"id": "card", "type": 4}])"));
    tablets.Mkdir(QStringLiteral("c"), QStringLiteral("card/DCIM"));
    TWPDStorage cardOnly(cardId);
    ASSERT_TRUE(cardOnly.Rozidar());
    EXPECT_EQ(cardOnly.GetRootId(), QString());
    EXPECT_EQ(cardOnly.FindRootFolderId(QStringLiteral("DCIM")), QString());
}

TEST(WPDStorageTest, ListupObjectsAndSerial)
{
    TFolderTablets tablets;
    const QString id = tablets.Connect(QStringLiteral("t"), Device("Apple iPad"));
    tablets.Write(QStringLiteral("t"), QStringLiteral("internal/DCIM/100APPLE/IMG_0001.JPG"), QByteArray(3000, 'j'));
    tablets.Write(QStringLiteral("t"), QStringLiteral("internal/DCIM/100APPLE/IMG_0002.MOV"), "mov");
    tablets.Mkdir(QStringLiteral("t"), QStringLiteral("internal/DCIM/100APPLE/sub"));
    const QDateTime stamp(QDate(2024, 1, 5), QTime(12, 0, 0));
    {
        // setFileTime needs an open file, and the inner scope closes it again before the storage
        // lists the folder.
        QFile file(tablets.Path(QStringLiteral("t")) + QStringLiteral("/internal/DCIM/100APPLE/IMG_0001.JPG"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    EXPECT_EQ(storage.DeviceSerial(), u"SN-1"_qs);
    const QString dcim = storage.FindRootFolderId(QStringLiteral("DCIM"));
    const TWPDObjectArray folders = storage.ListupObjects(dcim);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0]->IsFolder());
    const TWPDObjectArray objects = storage.ListupObjects(folders[0]->ObjectId());
    // The checks by index rely on the entries coming in name order: IMG_0001.JPG, IMG_0002.MOV,
    // sub.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]->OriginalName(), u"IMG_0001.JPG"_qs);
    EXPECT_EQ(objects[0]->ObjectName(), u"IMG_0001"_qs);
    EXPECT_TRUE(objects[0]->IsImageFile());
    EXPECT_EQ(objects[0]->Size(), 3000);
    // The date counts days from 30 December 1899 with the time as a fraction: 45296 is 5 January
    // 2024, and .5 is noon.
    EXPECT_EQ(objects[0]->Date(), 45296.5);
    EXPECT_EQ(objects[1]->ObjectType(), wotAnother);
    EXPECT_TRUE(objects[2]->IsFolder());
    EXPECT_TRUE(storage.ListupObjects(objects[2]->ObjectId()).empty());

    // Written out by hand because Device always puts in a serial. A missing serial or an empty
    // storage list does not stop the device from opening; both come back as empty strings.
    const QString noSerial = tablets.Connect(QStringLiteral("n"), R"({"model": "Apple iPad", "storages": []})");
    TWPDStorage other(noSerial);
    ASSERT_TRUE(other.Rozidar());
    EXPECT_EQ(other.DeviceSerial(), QString());
    EXPECT_EQ(other.GetRootId(), QString());
}

TEST(WPDStorageTest, GetFileReportsBrokenTransfers)
{
    TTestLog log;
    TFolderTablets tablets;
    const QByteArray photo(200000, 'p');
    // breakAfter ends the transfer of broken.JPG after 70000 of its 200000 bytes. listedSizes
    // makes the listing claim 99 bytes for listed.JPG while its content stays whole.
    const QString id = tablets.Connect(QStringLiteral("t"), Device("Apple iPad", R"([{"id": "internal", "type": 3}])",
                                                                  R"(, "breakAfter": {"internal/DCIM/broken.JPG": 70000},
                                                                     "listedSizes": {"internal/DCIM/listed.JPG": 99})"));
    for (const char* name : {"whole.JPG", "broken.JPG", "listed.JPG"})
        tablets.Write(QStringLiteral("t"), QStringLiteral("internal/DCIM/") + QLatin1String(name), photo);
    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());

    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    EXPECT_TRUE(storage.GetFile(QStringLiteral("internal/DCIM/whole.JPG"), whole));
    EXPECT_EQ(whole.data(), photo);

    // Broken half-way, past the first full piece: a failure, with what came before.
    QBuffer broken;
    broken.open(QIODevice::WriteOnly);
    EXPECT_FALSE(storage.GetFile(QStringLiteral("internal/DCIM/broken.JPG"), broken));
    // The bytes received before the break stay in the target, so a caller that gets false has to
    // discard them itself.
    EXPECT_EQ(broken.data().size(), 70000);
    EXPECT_TRUE(log.Text().contains(u"InportStream is failed. internal/DCIM/broken.JPG after 70000 bytes"_qs));

    // A completed transfer of another size than listed is accepted and logged.
    QBuffer listed;
    listed.open(QIODevice::WriteOnly);
    EXPECT_TRUE(storage.GetFile(QStringLiteral("internal/DCIM/listed.JPG"), listed));
    EXPECT_EQ(listed.data(), photo);
    EXPECT_TRUE(log.Text().contains(u"internal/DCIM/listed.JPG is listed with 99 bytes and gave 200000 bytes."_qs));

    // An id without a file behind it is answered with false, not with an exception.
    QBuffer missing;
    missing.open(QIODevice::WriteOnly);
    EXPECT_FALSE(storage.GetFile(QStringLiteral("internal/DCIM/none.JPG"), missing));
}

TEST(WPDStorageTest, UnconnectedStorage)
{
    TFolderTablets tablets;
    // An empty id and a well-formed id with no device behind it must behave alike.
    for (const QString& id : {QString(), QStringLiteral("folder#later")}) {
        TWPDStorage storage(id);
        EXPECT_FALSE(storage.Rozidar());
        EXPECT_FALSE(storage.Connected());
        const QString notConnected = QStringLiteral("device not connected.");
        // The serial, the folder search and the listing raise when not connected, whereas
        // GetRootId and GetFile below answer with an empty string and false.
        EXPECT_EQ(Raised<EWPDStorageError>([&] { storage.DeviceSerial(); }), notConnected);
        EXPECT_EQ(Raised<EWPDStorageError>([&] { storage.FindRootFolderId(QStringLiteral("DCIM")); }), notConnected);
        EXPECT_EQ(Raised<EWPDStorageError>([&] { storage.ListupObjects(QStringLiteral("internal")); }), notConnected);
        EXPECT_EQ(storage.GetRootId(), QString());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(storage.GetFile(QStringLiteral("internal/x"), buffer));
    }
    // A failed open may be retried once the device is there.
    TWPDStorage later(QStringLiteral("folder#later"));
    EXPECT_FALSE(later.Rozidar());
    tablets.Connect(QStringLiteral("later"), Device("Apple iPad"));
    EXPECT_TRUE(later.Rozidar());

    // The utility raises its own exception type and wraps the inner error's class and text into
    // the message, so both the method and the cause can be read from it.
    EXPECT_EQ(Raised<EWPDUtilError>([] { TWPDUtils::GetPortableDeviceContent(QString(), true); }),
              u"TWPDUtils.GetPortableDeviceContent is failed.(Exception : wsDevicePnpId is empty.)"_qs);
    EXPECT_EQ(Raised<EWPDUtilError>([] { TWPDUtils::GetPortableDeviceContent(QStringLiteral("folder#x"), true); }),
              u"TWPDUtils.GetPortableDeviceContent is failed.(Exception : PortableDevice.Open(folder#x) is failed.)"_qs);
}

TEST(WPDStorageTest, VanishedDevice)
{
    TTestLog log;
    TFolderTablets tablets;
    const QString id = tablets.Connect(QStringLiteral("t"), Device("Apple iPad"));
    tablets.Write(QStringLiteral("t"), QStringLiteral("internal/DCIM/a.JPG"), "jpeg");
    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    // Needed before the unplugging, because the listing below must fail for the missing device and
    // not for an unknown id.
    const QString dcim = storage.FindRootFolderId(QStringLiteral("DCIM"));
    ASSERT_FALSE(dcim.isEmpty());
    tablets.Unplug(QStringLiteral("t"));

    // Connected tells that the storage was opened, not that the device is still there; the loss
    // shows only in the calls that follow.
    EXPECT_TRUE(storage.Connected());
    EXPECT_EQ(Raised<EWPDUtilError>([&] { storage.ListupObjects(dcim); }),
              u"TWPDUtils.ListupSubObjects is failed.(Exception : Content.EnumObjects is failed.)"_qs);
    // GetRootId gets its answer by listing, so the listing's message is nested in its own. It
    // raises here, although on a storage that was never opened it gives an empty string.
    EXPECT_EQ(Raised<EWPDUtilError>([&] { storage.GetRootId(); }),
              u"TWPDUtils.GetRootId is failed.(EWPDUtilError : TWPDUtils.ListupSubObjects is failed."
              u"(Exception : Content.EnumObjects is failed.))"_qs);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(storage.GetFile(QStringLiteral("internal/DCIM/a.JPG"), buffer));
    // After the loss the serial is empty, while a storage that was never opened raises for the
    // same call.
    EXPECT_EQ(storage.DeviceSerial(), QString());
    EXPECT_FALSE(IsTabletDevice(id));
    EXPECT_TRUE(log.Text().contains(u"The device t is gone."_qs));
}

TEST(WPDStorageTest, ReadOnlySwitch)
{
    TFolderTablets tablets;
    const QString id = tablets.Connect(QStringLiteral("t"), Device("Apple iPad"));
    auto opens = [&] {
        QFile file(tablets.Path(QStringLiteral("t")) + QStringLiteral("/opens.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The switch is shared by the whole process, so the test requires it to be off at the start
    // and turns it off again for the tests that follow.
    ASSERT_FALSE(WPDReadOnlyAccess());
    TWPDStorage(id).Rozidar();
    // The second argument asks for read access by itself, which is why this opening is logged as
    // read while the switch is still off.
    TWPDUtils::GetPortableDeviceContent(id, true);
    SetWPDReadOnlyAccess(true);
    TWPDStorage(id).Rozidar();
    SetWPDReadOnlyAccess(false);
    // In order: the storage by default, the direct call with true, and the storage with the switch
    // on.
    EXPECT_EQ(opens(), QByteArray("readwrite\nread\nread\n"));
}

// File names are read as bytes: a name from Japanese Windows (code page 932) is listed
// under its text and opens by its own bytes; an entry that cannot be read is left out
// alone and named in the log.
TEST(WPDStorageTest, FileNamesAsBytes)
{
    TTestLog log;
    TFolderTablets tablets;
    const QString id = tablets.Connect(QStringLiteral("t"), Device("Apple iPad"));
    tablets.Write(QStringLiteral("t"), QStringLiteral("internal/DCIM/100APPLE/IMG_0001.JPG"), "one");
    // The percent sign has to survive the way through the object id, which the transfer by that id
    // below checks.
    tablets.Write(QStringLiteral("t"), QStringLiteral("internal/DCIM/100APPLE/50%.JPG"), "half");
    // The path is kept as bytes so that the next name can be appended without any text conversion.
    const QByteArray folder = QFile::encodeName(tablets.Path(QStringLiteral("t"))) + "/internal/DCIM/100APPLE/";
    {
        QFile file;
        // These bytes are not valid UTF-8, so a QString file name could not carry them unchanged;
        // the file is created through the system call instead.
        const int fd = ::open((folder + "\x8D\x48\x8E\x96.JPG").constData(), O_WRONLY | O_CREAT, 0644);  // 工事.JPG
        ASSERT_GE(fd, 0);
        // With AutoCloseHandle the QFile owns the descriptor, and leaving the scope writes out the
        // data and closes it before the listing.
        ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write("kouji");
    }
    // A link to a missing target appears in the directory but cannot be read, which makes it the
    // entry to be left out.
    ASSERT_EQ(::symlink("/nonexistent/target", (folder + "IMG_0002.JPG").constData()), 0);

    TWPDStorage storage(id);
    ASSERT_TRUE(storage.Rozidar());
    const QString dcim = storage.FindRootFolderId(QStringLiteral("DCIM"));
    const TWPDObjectArray folders = storage.ListupObjects(dcim);
    ASSERT_EQ(folders.size(), 1u);
    const TWPDObjectArray files = storage.ListupObjects(folders[0]->ObjectId());
    QStringList names;
    for (const auto& file : files)
        names << file->OriginalName();
    EXPECT_EQ(names, (QStringList{"50%.JPG", "IMG_0001.JPG", u"工事.JPG"_qs}));
    // In the order of the names checked above, since the loop pairs contents and files by index.
    const QByteArray expected[] = {"half", "one", "kouji"};
    for (size_t i = 0; i < files.size(); ++i) {
        QBuffer data;
        data.open(QIODevice::WriteOnly);
        // The transfer uses the id from the listing. One built from the shown name would miss the
        // third file, whose name on disk has other bytes than its text.
        EXPECT_TRUE(storage.GetFile(files[i]->ObjectId(), data)) << names[qsizetype(i)].toStdString();
        EXPECT_EQ(data.data(), expected[i]) << names[qsizetype(i)].toStdString();
    }
    EXPECT_TRUE(log.Text().contains(u"IMG_0002.JPG cannot be read"_qs)) << log.Text().toStdString();
}

// A device that another program holds: opening fails as held, and the storage says so.
TEST(WPDStorageTest, DeviceHeldByAnotherProgram)
{
    TTestLog log;
    TFolderTablets tablets;
    const QString id = tablets.Connect(QStringLiteral("t"), Device("Apple iPad", R"([{"id": "internal", "type": 3}])",
                                                                   R"(, "heldBy": "gvfsd-gphoto2")"));
    // The direct call raises a type of its own for a held device, while the storage below turns
    // the same condition into false and a flag.
    EXPECT_THROW(TWPDUtils::GetPortableDeviceContent(id, true), EWPDDeviceHeldError);
    TWPDStorage storage(id);
    EXPECT_FALSE(storage.Rozidar());
    EXPECT_TRUE(storage.HeldByAnotherProgram());
    EXPECT_TRUE(log.Text().contains(u"held by another program. (gvfsd-gphoto2)"_qs)) << log.Text().toStdString();

    // Released, the device opens and the storage no longer says so.
    tablets.Write(QStringLiteral("t"), QStringLiteral("device.json"), Device("Apple iPad"));
    EXPECT_TRUE(storage.Rozidar());
    EXPECT_FALSE(storage.HeldByAnotherProgram());

    // A device that is simply gone is not held.
    TWPDStorage gone(QStringLiteral("folder#none"));
    EXPECT_FALSE(gone.Rozidar());
    EXPECT_FALSE(gone.HeldByAnotherProgram());
}
