#include "photo/IPadImporter.h"

#include "album/LogCapture.h"
#include "photo/ExifItemEx.h"
#include "photo/IPadImageItems.h"
#include "photo/RecoverGPS.h"
#include "platform/AtomicFile.h"
#include "shell/FileFunctions.h"
#include "support/DemoTablet.h"
#include "support/FolderTablet.h"
#include "support/PhotoInfoEncoder.h"
#include "support/PhotoJpeg.h"
#include "support/TestEnv.h"
#include "support/TestJpeg.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

// One report as the test keeps it.
struct TSeen {
    TIPadImportCallbackType Type;
    QString Name;
    TIPadImportResult Result;
    QString Kouji;  // the model's construction and album, empty without a model
    int Progress;
    QString KoujiId;

    bool operator==(const TSeen&) const = default;
    friend void PrintTo(const TSeen& s, std::ostream* os)
    {
        *os << "{" << s.Type << ", " << s.Name.toStdString() << ", " << s.Result << ", " << s.Kouji.toStdString() << ", "
            << s.Progress << ", " << s.KoujiId.toStdString() << "}";
    }
};

TSeen Started() { return {iictStarted, QString(), iirNone, QString(), 0, QString()}; }
TSeen Finished() { return {iictFinished, QString(), iirNone, QString(), 0, QString()}; }
TSeen Interim(const char* name, TIPadImportResult result, const QString& kouji, int progress, const char* id = "")
{
    return {iictInterim, QString::fromUtf8(name), result, kouji, progress, QString::fromUtf8(id)};
}

const TDateTime Shot1 = EncodeDateTime(2024, 4, 1, 9, 30, 0, 0);
const TDateTime Shot2 = EncodeDateTime(2024, 4, 2, 15, 5, 9, 0);

class IPadImporterTest : public ::testing::Test {
protected:
    IPadImporterTest()
    {
        FId = FTablets.Connect(T, R"({"model": "Apple iPad", "serial": "SN-1", "storages": [{"id": "internal", "type": 3}]})");
    }

    // A construction photo of the blackboard app (or of the as-built app).
    static QByteArray Photo(const QString& kouji, const QString& album, TDateTime shot, int pixels = 0,
                            const QString& koujiId = QStringLiteral("K-1"), bool asBuilt = false)
    {
        TPhotoInfo info = TPhotoInfo::Of(kouji, album, koujiId);
        if (asBuilt)
            info.AppId.clear();
        return PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(info)), shot, pixels);
    }
    void Put(const QString& name, const QByteArray& data) { FTablets.Write(T, u"internal/DCIM/100APPLE/"_qs + name, data); }
    void Describe(const QString& more)
    {
        FTablets.Write(T, u"device.json"_qs,
                       (uR"({"model": "Apple iPad", "serial": "SN-1", "storages": [{"id": "internal", "type": 3}])"_qs + more +
                        u"}"_qs)
                           .toUtf8());
    }

    // Runs an import to its end; the reports it made. stopAfter > 0 stops the import
    // in the report of that number.
    std::vector<TSeen> Run(bool acceptAsBuilt = false, int stopAfter = 0, bool* notSupported = nullptr,
                           bool* canceled = nullptr)
    {
        std::vector<TSeen> seen;
        FLeft = -1;
        QObject owner;
        QPointer<TIPadImporter> worker = new TIPadImporter(
            &owner,
            [&](TIPadImporter* sender, TIPadImporterCallbackRecord& r) {
                EXPECT_EQ(sender, worker.data());
                QString kouji;
                if (r.FKoujiInfoItem)
                    kouji = r.FKoujiInfoItem->KoujiName() + u"/"_qs + r.FKoujiInfoItem->AlbumName();
                if (r.FKoujiInfoItem && int(seen.size()) % 2 == 0)
                    FTaken.push_back(std::move(r.FKoujiInfoItem));  // the receiver takes some
                seen.push_back({r.FType, r.FOriginalFileName, r.FImportResult, kouji, r.FProgress, r.FKoujiID});
                if (r.FType == iictFinished)
                    FLeft = r.FLeftCount;
                if (int(seen.size()) == stopAfter)
                    sender->Terminate();
                if (FOnReport)
                    FOnReport(int(seen.size()));
            },
            FId);
        worker->SetAcceptDekigataPhoto(acceptAsBuilt);
        bool ended = false;
        worker->SetOnTerminate([&](TWorker* w) {
            ended = true;
            if (notSupported)
                *notSupported = static_cast<TIPadImporter*>(w)->NotSupportInfoExists();
        });
        worker->Start();
        EXPECT_TRUE(SpinUntil([&] { return !worker; }));
        if (canceled)
            *canceled = !ended;
        return seen;
    }

    QString Root() const { return FData.FilePath(u"User/Pictures/TovelinConnect2020_iOS"_qs); }
    // Files under the root (relative paths), cache included.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(Root()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    TIPadImageItems Cache() const
    {
        TIPadImageItems items(u"SN-1"_qs);
        items.LoadData(Root());
        return items;
    }

    const QString T = QStringLiteral("t");
    TTestDataRoot FData;
    TFakeClock FClock;
    TFolderTablets FTablets;
    QString FId;
    std::vector<std::unique_ptr<TKoujiInfoItem>> FTaken;
    // The photos left on the tablet by the last run's final report (-1: none came).
    int FLeft = -1;
    // Called in each report with the number of reports so far.
    std::function<void(int)> FOnReport;
};

// Clears the hooks of the file writer when a test ends.
struct TFileHooks {
    ~TFileHooks()
    {
        TAtomicFile::SetStepHookForTesting({});
        TAtomicFile::SetFaultHookForTesting({});
    }
};

quint64 Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

}  // namespace

TEST_F(IPadImporterTest, MixedTabletImportedOnceAndAgain)
{
    const QByteArray p1 = Photo(u"県道工事"_qs, u"舗装工"_qs, Shot1, 1);
    const QByteArray p2 = Photo(u"県道工事"_qs, u"舗装工"_qs, Shot1, 2);  // same second, other size
    const QByteArray p3 = Photo(u"河川工事"_qs, QString(), Shot2, 0, u"K-2"_qs);
    Put(u"IMG_0001.JPG"_qs, p1);
    Put(u"IMG_0002.JPG"_qs, p2);
    Put(u"IMG_0003.JPG"_qs, p3);
    Put(u"IMG_0004.JPG"_qs, PlainJpeg());                                                // no EXIF
    Put(u"IMG_0005.JPG"_qs, PhotoJpeg(QString(), Shot1));                                // no UserComment
    Put(u"IMG_0006.JPG"_qs, PhotoJpeg(u"ordinary comment"_qs, Shot1));                   // no photo information
    Put(u"IMG_0007.JPG"_qs, Photo(u"県道工事"_qs, u"出来形"_qs, Shot2, 0, u"K-1"_qs, true));  // as-built app
    Put(u"IMG_0008.jpeg"_qs, p1);
    Put(u"IMG_0009.PNG"_qs, p1);
    ASSERT_NE(p1.size(), p2.size());

    const QString a = u"県道工事/舗装工"_qs;
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, a, 14, "K-1"),
                                         Interim("IMG_0002.JPG", iirImported, a, 29, "K-1"),
                                         Interim("IMG_0003.JPG", iirImported, u"河川工事/"_qs, 43, "K-2"),
                                         Interim("IMG_0004.JPG", iirUnnecessary, QString(), 57),
                                         Interim("IMG_0005.JPG", iirUnnecessary, QString(), 71),
                                         Interim("IMG_0006.JPG", iirUnnecessary, QString(), 86), Finished()}));
    EXPECT_EQ(Files(), (QStringList{u"SN-1.dat"_qs, u"河川工事/20240402-150509.jpg"_qs, u"県道工事/舗装工/20240401-093000(1).jpg"_qs,
                                    u"県道工事/舗装工/20240401-093000.jpg"_qs}));
    EXPECT_EQ(LoadFileBytes(Root() + u"/県道工事/舗装工/20240401-093000.jpg"_qs), p1);
    EXPECT_EQ(LoadFileBytes(Root() + u"/県道工事/舗装工/20240401-093000(1).jpg"_qs), p2);
    EXPECT_EQ(QFileInfo(Root() + u"/河川工事/20240402-150509.jpg"_qs).lastModified(), QDateTimeFromDateTime(Shot2));

    // The cache: every photo of the device, in list order, with what was learnt.
    TIPadImageItems cache = Cache();
    QStringList entries;
    for (int i = 0; i < cache.Count(); ++i) {
        const TIPadImageItem& item = *cache.Item(i);
        const QString copy = item.CopiedFilePath().isEmpty() ? u"-"_qs : QDir(Root()).relativeFilePath(item.CopiedFilePath());
        entries << QStringLiteral("%1 %2 %3 %4").arg(item.OriginalName(), copy)
                       .arg(item.Unnecessary())
                       .arg(item.KoujiId());
    }
    EXPECT_EQ(entries, (QStringList{u"IMG_0001.JPG 県道工事/舗装工/20240401-093000.jpg 0 K-1"_qs,
                                    u"IMG_0002.JPG 県道工事/舗装工/20240401-093000(1).jpg 0 K-1"_qs,
                                    u"IMG_0003.JPG 河川工事/20240402-150509.jpg 0 K-2"_qs, u"IMG_0004.JPG - 1 "_qs,
                                    u"IMG_0005.JPG - 1 "_qs, u"IMG_0006.JPG - 1 "_qs, u"IMG_0007.JPG - 0 K-1"_qs}));
    EXPECT_EQ(cache.Item(2)->ExifDate(), Shot2);
    EXPECT_EQ(cache.ToBytes(), LoadFileBytes(Root() + u"/SN-1.dat"_qs));

    // Again: a deleted copy copied again, a vanished photo dropped, the unnecessary ones
    // never transferred (a transfer of them would now break off).
    ASSERT_TRUE(QFile::remove(Root() + u"/河川工事/20240402-150509.jpg"_qs));
    ASSERT_TRUE(QFile::remove(FTablets.Path(T) + u"/internal/DCIM/100APPLE/IMG_0002.JPG"_qs));
    Describe(uR"(, "breakAfter": {"internal/DCIM/100APPLE/IMG_0004.JPG": 10, "internal/DCIM/100APPLE/IMG_0005.JPG": 10,
                 "internal/DCIM/100APPLE/IMG_0006.JPG": 10})"_qs);
    EXPECT_EQ(Run(true), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirAlreadyImported, a, 17, "K-1"),
                                             Interim("IMG_0003.JPG", iirImported, u"河川工事/"_qs, 33, "K-2"),
                                             Interim("IMG_0004.JPG", iirUnnecessary, QString(), 50),
                                             Interim("IMG_0005.JPG", iirUnnecessary, QString(), 67),
                                             Interim("IMG_0006.JPG", iirUnnecessary, QString(), 83),
                                             Interim("IMG_0007.JPG", iirImported, u"県道工事/出来形"_qs, 100, "K-1"), Finished()}));
    EXPECT_EQ(Cache().Count(), 6);
    EXPECT_TRUE(QFileInfo::exists(Root() + u"/河川工事/20240402-150509.jpg"_qs));
    EXPECT_TRUE(QFileInfo::exists(Root() + u"/県道工事/出来形/20240402-150509.jpg"_qs));
}

TEST_F(IPadImporterTest, BrokenTransfersAndLookAlikesNeverStored)
{
    const QByteArray p1 = Photo(u"工事"_qs, QString(), Shot1, 3);
    QByteArray twin = p1;  // same second, same size, other picture
    twin[twin.size() - 3] = char(twin[twin.size() - 3] ^ 0x55);
    Put(u"IMG_0001.JPG"_qs, p1);
    Put(u"IMG_0002.JPG"_qs, twin);
    const QByteArray p3 = Photo(u"工事"_qs, QString(), Shot2);
    Put(u"IMG_0003.JPG"_qs, p3);
    Put(u"IMG_0004.JPG"_qs, PlainJpeg());
    // IMG_0003 breaks off in its picture data, its EXIF block whole; IMG_0004 is listed
    // with another size.
    Describe(QStringLiteral(R"(, "breakAfter": {"internal/DCIM/100APPLE/IMG_0003.JPG": %1},
                 "listedSizes": {"internal/DCIM/100APPLE/IMG_0004.JPG": 999999})")
                 .arg(p3.size() - 40));
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 25, "K-1"),
                                         Interim("IMG_0002.JPG", iirImported, u"工事/"_qs, 50, "K-1"), Finished()}));
    EXPECT_EQ(Files(), (QStringList{u"SN-1.dat"_qs, u"工事/20240401-093000(1).jpg"_qs, u"工事/20240401-093000.jpg"_qs}));
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240401-093000(1).jpg"_qs), twin);
    // Both failures stay retryable.
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 4);
    EXPECT_FALSE(cache.Item(2)->Unnecessary() || cache.Item(2)->Copied());
    EXPECT_FALSE(cache.Item(3)->Unnecessary() || cache.Item(3)->Copied());

    // The cache lost: the photos already in place are found again, not copied twice;
    // the repaired transfer now comes through.
    ASSERT_TRUE(QFile::remove(Root() + u"/SN-1.dat"_qs));
    Describe(QString());
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 25, "K-1"),
                                         Interim("IMG_0002.JPG", iirImported, u"工事/"_qs, 50, "K-1"),
                                         Interim("IMG_0003.JPG", iirImported, u"工事/"_qs, 75, "K-1"),
                                         Interim("IMG_0004.JPG", iirUnnecessary, QString(), 100), Finished()}));
    EXPECT_EQ(Files(), (QStringList{u"SN-1.dat"_qs, u"工事/20240401-093000(1).jpg"_qs, u"工事/20240401-093000.jpg"_qs,
                                    u"工事/20240402-150509.jpg"_qs}));
}

// The next photo to copy is read from the device while one is placed. A copy that goes
// after the read-ahead passed its photo is read then, and every copy keeps its own
// photo's bytes; each photo is transferred once.
TEST_F(IPadImporterTest, CopyGoneAfterTheReadAheadPassedItIsReadThen)
{
    QList<QByteArray> photos;
    QStringList copies;
    for (int i = 1; i <= 4; ++i) {
        photos << Photo(u"工事"_qs, QString(), EncodeDateTime(2024, 4, 1, 9, 30 + i, 0, 0), i);
        Put(QStringLiteral("IMG_000%1.JPG").arg(i), photos.back());
        copies << Root() + QStringLiteral("/工事/20240401-09%1").arg(30 + i) + QStringLiteral("00.jpg");
    }
    ASSERT_EQ(Run().size(), 6u);
    ASSERT_TRUE(QFile::remove(copies[0]) && QFile::remove(copies[3]));
    // While the first photo is written the read-ahead has passed the second (its copy
    // was there) and reads the fourth.
    TFileHooks hooks;
    bool removed = false;
    TAtomicFile::SetStepHookForTesting([&](const QString& step, const QString&) {
        if (step == u"close"_qs && !removed)
            removed = QFile::remove(copies[1]);
    });
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 25, "K-1"),
                                         Interim("IMG_0002.JPG", iirImported, u"工事/"_qs, 50, "K-1"),
                                         Interim("IMG_0003.JPG", iirAlreadyImported, u"工事/"_qs, 75, "K-1"),
                                         Interim("IMG_0004.JPG", iirImported, u"工事/"_qs, 100, "K-1"), Finished()}));
    EXPECT_TRUE(removed);
    // (The second copy is numbered: the destination folder was listed with its old copy.)
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LoadFileBytes(cache.Item(i)->CopiedFilePath()), photos[i]) << i;
    const QList<QByteArray> transfers = LoadFileBytes(FTablets.Path(T) + u"/transfers.log"_qs).split('\n');
    const QByteArray roll = "internal/DCIM/100APPLE/";
    EXPECT_EQ(transfers.count(roll + "IMG_0001.JPG"), 2);
    EXPECT_EQ(transfers.count(roll + "IMG_0002.JPG"), 2);
    EXPECT_EQ(transfers.count(roll + "IMG_0003.JPG"), 1);
    EXPECT_EQ(transfers.count(roll + "IMG_0004.JPG"), 2);
}

// Photos of one second numbered past the files the folder already holds, and past
// those placed earlier in the same import, which wait together for their names. A photo
// twice on the tablet has one copy.
TEST_F(IPadImporterTest, SameSecondPhotosNumberedPastTheFilesThere)
{
    ASSERT_TRUE(QDir().mkpath(Root() + u"/工事"_qs));
    const QByteArray foreign("not this photo");
    ASSERT_TRUE(WriteTestFile(Root() + u"/工事/20240401-093000(1).JPG"_qs, foreign));
    QList<QByteArray> photos;
    for (int i = 1; i <= 3; ++i) {
        photos << Photo(u"工事"_qs, QString(), Shot1, i);
        Put(QStringLiteral("IMG_000%1.JPG").arg(i), photos.back());
    }
    Put(u"IMG_0004.JPG"_qs, photos[0]);
    Run();
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 4);
    EXPECT_TRUE(cache.Item(3)->Copied());
    EXPECT_EQ(cache.Item(3)->CopiedFilePath(), cache.Item(0)->CopiedFilePath());
    EXPECT_EQ(Files(), (QStringList{u"SN-1.dat"_qs, u"工事/20240401-093000(1).JPG"_qs, u"工事/20240401-093000(2).jpg"_qs,
                                    u"工事/20240401-093000(3).jpg"_qs, u"工事/20240401-093000.jpg"_qs}));
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240401-093000.jpg"_qs), photos[0]);
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240401-093000(2).jpg"_qs), photos[1]);
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240401-093000(3).jpg"_qs), photos[2]);
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240401-093000(1).JPG"_qs), foreign);
}

// Each copy reaches the disk under its temporary name before it takes its photo's name,
// and its folder (with the folders above it up to the root, which gained it) after; the
// cache that names it comes last. An import that copies nothing syncs nothing but the
// cache.
TEST_F(IPadImporterTest, CopiesSyncedBeforeTheyTakeTheirNames)
{
    Put(u"IMG_0001.JPG"_qs, Photo(u"工事"_qs, u"舗装工"_qs, Shot1));
    Put(u"IMG_0002.JPG"_qs, PlainJpeg());
    TFileHooks hooks;
    QMutex lock;
    QStringList steps;
    const QString copy = Root() + u"/工事/舗装工/20240401-093000.jpg"_qs;
    TAtomicFile::SetStepHookForTesting([&](const QString& step, const QString& path) {
        QMutexLocker locker(&lock);
        QString what = QFileInfo(path).fileName();
        if (TAtomicFile::IsTemporaryName(what) && what.contains(u".tmp.~tcw"_qs))
            what = u"(copy)"_qs;
        steps << step + u' ' + what + (QFileInfo::exists(copy) ? u" [named]"_qs : QString());
    });
    Run();
    EXPECT_EQ(steps.filter(u"TovelinConnect2020_iOS"_qs).size(), 2);  // once for the copy's folders, once the cache's
    const QStringList expected = {u"write (copy)"_qs,
                                  u"close (copy)"_qs,
                                  u"sync path (copy)"_qs,
                                  u"sync path 舗装工 [named]"_qs,
                                  u"sync path 工事 [named]"_qs,
                                  u"sync path TovelinConnect2020_iOS [named]"_qs};
    ASSERT_GE(steps.size(), 6);
    QStringList folders = steps.mid(3, 3);
    // The folders in any order.
    std::sort(folders.begin(), folders.end());
    QStringList expectedFolders = expected.mid(3);
    std::sort(expectedFolders.begin(), expectedFolders.end());
    EXPECT_EQ(steps.mid(0, 3), expected.mid(0, 3));
    EXPECT_EQ(folders, expectedFolders);
    ASSERT_EQ(steps.size(), 9) << steps.join(u'|').toStdString();
    EXPECT_TRUE(steps[6].startsWith(u"sync file .SN-1.dat.~tcw"_qs)) << steps[6].toStdString();
    EXPECT_EQ(steps.mid(7), (QStringList{u"rename SN-1.dat [named]"_qs, u"sync folder TovelinConnect2020_iOS [named]"_qs}));
    steps.clear();
    Run();
    EXPECT_EQ(steps.size(), 3);
    EXPECT_TRUE(steps.filter(u"sync path"_qs).isEmpty());
}

// What a power cut leaves: every name made before it, and of every file written in the
// import only the bytes synced before it (a file never synced keeps its first half).
// The cut comes at each sync of an import in turn. After it the program starts again,
// removing the temporary files of the process that ended, and the next import leaves
// each photo whole under its own name, once, and nothing else.
TEST_F(IPadImporterTest, PowerCutAtAnySyncLeavesEachPhotoWholeUnderItsName)
{
    const QByteArray p1 = Photo(u"工事"_qs, QString(), Shot1, 1);
    const QByteArray p2 = Photo(u"工事"_qs, QString(), Shot1, 2);  // same second
    const QByteArray p3 = Photo(u"河川工事"_qs, u"護岸工"_qs, Shot2);
    Put(u"IMG_0001.JPG"_qs, p1);
    Put(u"IMG_0002.JPG"_qs, p2);
    Put(u"IMG_0003.JPG"_qs, p3);
    const std::map<QString, QByteArray> photos = {{u"工事/20240401-093000.jpg"_qs, p1},
                                                  {u"工事/20240401-093000(1).jpg"_qs, p2},
                                                  {u"河川工事/護岸工/20240402-150509.jpg"_qs, p3}};
    const QString pid = QStringLiteral("~tcw%1-").arg(QCoreApplication::applicationPid());
    auto isSync = [](const QString& step) { return step == u"sync path"_qs || step == u"sync file"_qs; };

    TFileHooks hooks;
    int syncs = 0;
    TAtomicFile::SetStepHookForTesting([&](const QString& step, const QString&) { syncs += isSync(step); });
    Run();
    TAtomicFile::SetStepHookForTesting({});
    ASSERT_GT(syncs, 3);

    for (int cut = 1; cut <= syncs; ++cut) {
        SCOPED_TRACE(cut);
        QDir(Root()).removeRecursively();
        std::set<quint64> synced;
        std::map<QString, QByteArray> disk;  // what the cut leaves
        int seen = 0;
        bool off = false;
        TAtomicFile::SetFaultHookForTesting([&](const QString& step, const QString& path) {
            if (off || !isSync(step))
                return off;
            if (++seen < cut) {
                synced.insert(Inode(path));
                return false;
            }
            off = true;
            QDirIterator it(Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QByteArray bytes = LoadFileBytes(file);
                // The process that wrote the temporary files no longer runs.
                const QString name = QDir(Root()).relativeFilePath(file).replace(pid, u"~tcw999999999-"_qs);
                disk[name] = synced.count(Inode(file)) ? bytes : bytes.left(bytes.size() / 2);
            }
            return true;
        });
        Run();
        TAtomicFile::SetFaultHookForTesting({});
        ASSERT_TRUE(off);

        QDir(Root()).removeRecursively();
        for (const auto& [name, bytes] : disk) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(Root() + u'/' + name).path()));
            SaveFileBytes(Root() + u'/' + name, bytes);
        }
        TIPadImageItem::RemoveStaleTemporaryFiles(Root());
        Run();
        QStringList expected = {u"SN-1.dat"_qs};
        for (const auto& [name, bytes] : photos) {
            expected << name;
            EXPECT_EQ(LoadFileBytes(Root() + u'/' + name), bytes) << name.toStdString();
        }
        expected.sort();
        EXPECT_EQ(Files(), expected);
        TIPadImageItems cache = Cache();
        ASSERT_EQ(cache.Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(cache.Item(i)->Copied()) << i;
    }
}

// A copy whose write, close or sync fails, or whose folder does not sync, is not
// reported and stays out of the cache: the final report counts it as left, so the user
// is told, and the next import copies it, under its own name.
TEST_F(IPadImporterTest, CopyThatDidNotReachTheDiskLeftForTheNextImport)
{
    const QByteArray p1 = Photo(u"工事"_qs, QString(), Shot1, 1);
    const QByteArray p2 = Photo(u"工事"_qs, u"舗装工"_qs, Shot2, 2);
    Put(u"IMG_0001.JPG"_qs, p1);
    Put(u"IMG_0002.JPG"_qs, p2);
    const QString copy2 = u"工事/舗装工/20240402-150509.jpg"_qs;
    // The failing step hits the second photo's copy (known by its size; its write, which
    // comes before any byte, by coming after the first photo's) or its folder.
    int writes = 0;
    auto ofCopy2 = [&](const QString& path) { return QFileInfo(path).size() == p2.size(); };
    struct TCase {
        const char* Name;
        std::function<bool(const QString& step, const QString& path)> Fails;
        bool NamedAfter;  // the copy is under its name after the first import
    };
    const TCase cases[] = {
        {"write", [&](const QString& step, const QString&) { return step == u"write"_qs && ++writes > 1; }, false},
        {"close", [&](const QString& step, const QString& path) { return step == u"close"_qs && ofCopy2(path); }, false},
        {"sync of the copy",
         [&](const QString& step, const QString& path) { return step == u"sync path"_qs && ofCopy2(path); }, false},
        {"sync of its folder",
         [&](const QString& step, const QString& path) { return step == u"sync path"_qs && path.endsWith(u"/舗装工"_qs); },
         true},
    };
    TFileHooks hooks;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Root()).removeRecursively();
        TAtomicFile::SetFaultHookForTesting(c.Fails);
        EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 50, "K-1"),
                                             Finished()}));
        TAtomicFile::SetFaultHookForTesting({});
        EXPECT_EQ(FLeft, 1);
        QStringList files = {u"SN-1.dat"_qs, u"工事/20240401-093000.jpg"_qs};
        if (c.NamedAfter)
            files << copy2;
        files.sort();
        EXPECT_EQ(Files(), files);
        {
            TIPadImageItems cache = Cache();
            ASSERT_EQ(cache.Count(), 2);
            EXPECT_TRUE(cache.Item(0)->Copied());
            EXPECT_TRUE(cache.Item(1)->CopiedFilePath().isEmpty());
            EXPECT_FALSE(cache.Item(1)->Unnecessary());
        }

        EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirAlreadyImported, u"工事/"_qs, 50, "K-1"),
                                             Interim("IMG_0002.JPG", iirImported, u"工事/舗装工"_qs, 100, "K-1"),
                                             Finished()}));
        EXPECT_EQ(FLeft, 0);
        EXPECT_EQ(Files(), (QStringList{u"SN-1.dat"_qs, u"工事/20240401-093000.jpg"_qs, copy2}));
        EXPECT_EQ(LoadFileBytes(Root() + u'/' + copy2), p2);
    }
}
TEST_F(IPadImporterTest, BrokenGpsDirectoryRepairedInTheCopy)
{
    TPhotoJpegOptions options;
    options.DamagedGps = true;
    QByteArray photo = PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(TPhotoInfo::Of(u"工事"_qs, QString(), u"K-1"_qs))), Shot1, options);
    Put(u"IMG_0001.JPG"_qs, photo);
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 100, "K-1"), Finished()}));
    QByteArray copy = LoadFileBytes(Root() + u"/工事/20240401-093000.jpg"_qs);
    QBuffer original(&photo);
    QBuffer repaired(&copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && repaired.open(QIODevice::ReadOnly));
    EXPECT_TRUE(TRecoverGPS::HasGPSTagError(original));
    EXPECT_FALSE(TRecoverGPS::HasGPSTagError(repaired));
    EXPECT_EQ(copy.size(), photo.size());
}

TEST_F(IPadImporterTest, NamesFromTheTabletStayInsideTheRoot)
{
    Put(u"IMG_0001.JPG"_qs, Photo(u".."_qs, u"../../x"_qs, Shot1));
    Put(u"IMG_0002.JPG"_qs, Photo(u"/tmp"_qs, u".."_qs, Shot2));
    Run();
    EXPECT_EQ(Files(), (QStringList{u"-tmp/NoName/20240402-150509.jpg"_qs, u"NoName/..-..-x/20240401-093000.jpg"_qs,
                                    u"SN-1.dat"_qs}));
}

TEST_F(IPadImporterTest, NewerPhotoInformationStopsTheImport)
{
    TPhotoInfo newer = TPhotoInfo::Of(u"工事"_qs, QString(), u"K-1"_qs);
    newer.Version = u"1.1"_qs;
    Put(u"IMG_0001.JPG"_qs, Photo(u"工事"_qs, QString(), Shot1));
    Put(u"IMG_0002.JPG"_qs, PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(newer)), Shot1, 5));
    Put(u"IMG_0003.JPG"_qs, Photo(u"工事"_qs, QString(), Shot2));
    bool notSupported = false;
    EXPECT_EQ(Run(false, 0, &notSupported),
              (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 33, "K-1"),
                                  Interim("IMG_0002.JPG", iirNotSupported, QString(), 67), Finished()}));
    EXPECT_TRUE(notSupported);
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 3);
    EXPECT_FALSE(cache.Item(1)->Unnecessary());
    EXPECT_FALSE(cache.Item(2)->Copied());
}

TEST_F(IPadImporterTest, StopMidImportAndFailures)
{
    for (int i = 1; i <= 4; ++i)
        Put(QStringLiteral("IMG_000%1.JPG").arg(i), Photo(u"工事"_qs, QString(), Shot1, i));
    bool canceled = false;
    const std::vector<TSeen> seen = Run(false, 2, nullptr, &canceled);
    EXPECT_EQ(seen, (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 25, "K-1")}));
    EXPECT_TRUE(canceled);
    // The photo being copied is finished, and the cache records it.
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 4);
    EXPECT_TRUE(cache.Item(0)->Copied());
    EXPECT_FALSE(cache.Item(3)->Copied());

    // A damaged cache is kept aside and the import goes on as on a first run.
    const QByteArray damaged("iPadData\0\0\1\0\0\0\1\0\0\0\6\0\0\0", 22);
    SaveFileBytes(Root() + u"/SN-1.dat"_qs, damaged);
    EXPECT_EQ(Run().size(), 6u);
    EXPECT_EQ(LoadFileBytes(Root() + u"/SN-1.dat.damaged"_qs), damaged);
    EXPECT_EQ(Cache().Count(), 4);

    // A device that does not open fails the import, as does no device id.
    FTablets.Unplug(T);
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), {iictFailed, QString(), iirNone, QString(), 0, QString()}}));
    FId.clear();
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), {iictFailed, QString(), iirNone, QString(), 0, QString()}}));
}

TEST_F(IPadImporterTest, DemoTabletImported)
{
    FId = WriteDemoTablet(FTablets.Path(QString()));
    bool notSupported = true;
    const std::vector<TSeen> seen = Run(false, 0, &notSupported);
    EXPECT_FALSE(notSupported);
    int imported = 0;
    int unnecessary = 0;
    for (const TSeen& s : seen) {
        imported += s.Result == iirImported;
        unnecessary += s.Result == iirUnnecessary;
    }
    EXPECT_EQ(imported, 11);
    EXPECT_EQ(unnecessary, 2);
    QStringList folders;
    for (const QString& file : Files())
        folders << QFileInfo(file).path();
    folders.removeDuplicates();
    EXPECT_EQ(folders, (QStringList{u"."_qs, u"一級河川桜川護岸工事/根固め工"_qs, u"一級河川桜川護岸工事/護岸工"_qs,
                                    u"県道一号線道路改良工事"_qs, u"県道一号線道路改良工事/排水構造物工"_qs,
                                    u"県道一号線道路改良工事/舗装工"_qs}));

    // The photo whose GPS pointer aims past the end of the TIFF data, its GPS directory
    // whole behind LensModel: the copy points at that directory, every value intact.
    QByteArray original = LoadFileBytes(FTablets.Path(u"ipad"_qs) + u"/internal/DCIM/100APPLE/IMG_0007.JPG"_qs);
    QBuffer originalBuffer(&original);
    ASSERT_TRUE(originalBuffer.open(QIODevice::ReadOnly));
    EXPECT_TRUE(TRecoverGPS::HasGPSTagError(originalBuffer));
    QByteArray copy = LoadFileBytes(Root() + u"/一級河川桜川護岸工事/護岸工/20240410-091507.jpg"_qs);
    ASSERT_EQ(copy.size(), original.size());
    QBuffer copyBuffer(&copy);
    ASSERT_TRUE(copyBuffer.open(QIODevice::ReadOnly));
    EXPECT_FALSE(TRecoverGPS::HasGPSTagError(copyBuffer));
    TExifItemEx exif;
    exif.LoadFromStream(copyBuffer);
    EXPECT_EQ(exif.Gps().GetAsciiTextEx(TExifInfoType(1)), u"N"_qs);
    EXPECT_EQ(exif.Gps().GetAsciiTextEx(TExifInfoType(3)), u"E"_qs);
    for (quint16 tag : {2, 4, 6, 7, 29}) {
        const TTiffRecItem* item = exif.Gps().GetTiffRecItem(tag);
        ASSERT_NE(item, nullptr) << tag;
        EXPECT_EQ(item->Buf(), TestGpsValue(tag, false)) << tag;
    }
}

TEST_F(IPadImporterTest, PhotosWithUnrepairableGpsOrExifBehindXmpImportedAsTheyAre)
{
    TLogCapture log(FData);
    const QString info = EncodePhotoInfo(PhotoInfoXml(TPhotoInfo::Of(u"工事"_qs, QString(), u"K-1"_qs)));
    TPhotoJpegOptions xmpFirst;
    xmpFirst.XmpFirst = true;
    TPhotoJpegOptions versionOnly;
    versionOnly.GpsVersionOnly = true;
    TTestExif pastEnd;
    pastEnd.DateTimeOriginal = "2024:04:03 08:00:00";
    pastEnd.UserComment = TestUserComment("ASCII", info.toUtf8());
    pastEnd.MoreIfd0.append(TTestTiffEntry::Long(34853, 0x7FFFFFF0));  // GPS pointer past the end
    const QByteArray photos[] = {PhotoJpeg(info, Shot1, xmpFirst), PhotoJpeg(info, Shot2, versionOnly),
                                 BuildTestJpeg(pastEnd)};
    for (int i = 0; i < 3; ++i)
        Put(QStringLiteral("IMG_000%1.JPG").arg(i + 1), photos[i]);
    // The same damage in a transfer of another size than listed: the GPS data may be
    // cut off, so the photo is tried again.
    Put(u"IMG_0004.JPG"_qs, PhotoJpeg(info, Shot2, versionOnly));
    Describe(uR"(, "listedSizes": {"internal/DCIM/100APPLE/IMG_0004.JPG": 999999})"_qs);

    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 25, "K-1"),
                                         Interim("IMG_0002.JPG", iirImported, u"工事/"_qs, 50, "K-1"),
                                         Interim("IMG_0003.JPG", iirImported, u"工事/"_qs, 75, "K-1"), Finished()}));
    // Byte for byte as the tablet holds them.
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240401-093000.jpg"_qs), photos[0]);
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240402-150509.jpg"_qs), photos[1]);
    EXPECT_EQ(LoadFileBytes(Root() + u"/工事/20240403-080000.jpg"_qs), photos[2]);
    EXPECT_TRUE(log.Text().contains(u"recover gps tags failed, copied as it is. (IMG_0002.JPG)"_qs));
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 4);
    EXPECT_FALSE(cache.Item(3)->Unnecessary() || cache.Item(3)->Copied());
}

TEST_F(IPadImporterTest, FailedPhotosTriedThreeTimesInOneImport)
{
    for (int i = 1; i <= 3; ++i)
        Put(QStringLiteral("IMG_000%1.JPG").arg(i), Photo(u"工事"_qs, QString(), Shot1, i));
    // IMG_0001 comes through at its third transfer; IMG_0002 never does.
    Describe(uR"(, "breakTimes": {"internal/DCIM/100APPLE/IMG_0001.JPG": 2},
                 "breakAfter": {"internal/DCIM/100APPLE/IMG_0002.JPG": 10})"_qs);
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_0003.JPG", iirImported, u"工事/"_qs, 100, "K-1"),
                                         Interim("IMG_0001.JPG", iirImported, u"工事/"_qs, 33, "K-1"), Finished()}));
    const QList<QByteArray> transfers = LoadFileBytes(FTablets.Path(T) + u"/transfers.log"_qs).split('\n');
    const QByteArray roll = "internal/DCIM/100APPLE/";
    EXPECT_EQ(transfers.count(roll + "IMG_0001.JPG"), 3);
    EXPECT_EQ(transfers.count(roll + "IMG_0002.JPG"), 3);
    EXPECT_EQ(transfers.count(roll + "IMG_0003.JPG"), 1);
}

TEST_F(IPadImporterTest, WrongSizeTransferThatIsNoExifRetriedUpTo64KiB)
{
    // Neither is EXIF and both arrive with another size than listed: a stream of at most
    // 64 KiB may be a cut photo and is tried again, a larger one is a whole other file.
    for (const qsizetype size : {65536, 65537}) {
        TPhotoJpegOptions options;
        options.NoExif = true;
        options.PadTo = size;
        const QByteArray plain = PhotoJpeg(QString(), 0, options);
        ASSERT_EQ(plain.size(), size);
        Put(QStringLiteral("IMG_%1.JPG").arg(size), plain);
    }
    Describe(uR"(, "listedSizes": {"internal/DCIM/100APPLE/IMG_65536.JPG": 999999,
                                    "internal/DCIM/100APPLE/IMG_65537.JPG": 999999})"_qs);
    EXPECT_EQ(Run(), (std::vector<TSeen>{Started(), Interim("IMG_65537.JPG", iirUnnecessary, QString(), 100), Finished()}));
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_FALSE(cache.Item(0)->Unnecessary());
    EXPECT_TRUE(cache.Item(1)->Unnecessary());
}

// The final report counts the photos that no pass copied while the tablet stayed: not a
// photo that came through at its last try, nor a refused as-built photo, nor anything
// after a stop at newer photo information. The next import tries the left ones again.
TEST_F(IPadImporterTest, PhotosLeftAfterEveryPassCountedInTheFinalReport)
{
    for (int i = 1; i <= 4; ++i)
        Put(QStringLiteral("IMG_000%1.JPG").arg(i), Photo(u"工事"_qs, QString(), Shot1, i));
    Put(u"IMG_0005.JPG"_qs, Photo(u"工事"_qs, u"出来形"_qs, Shot2, 0, u"K-1"_qs, true));  // as-built app
    // IMG_0001 fails its three transfers, IMG_0002 every transfer, IMG_0003 its first two.
    Describe(uR"(, "breakTimes": {"internal/DCIM/100APPLE/IMG_0001.JPG": 3, "internal/DCIM/100APPLE/IMG_0003.JPG": 2},
                 "breakAfter": {"internal/DCIM/100APPLE/IMG_0002.JPG": 10})"_qs);
    const std::vector<TSeen> first = Run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), Finished());
    EXPECT_EQ(FLeft, 2);
    TIPadImageItems cache = Cache();
    ASSERT_EQ(cache.Count(), 5);
    EXPECT_FALSE(cache.Item(0)->Copied() || cache.Item(0)->Unnecessary());
    EXPECT_FALSE(cache.Item(1)->Copied() || cache.Item(1)->Unnecessary());
    EXPECT_TRUE(cache.Item(2)->Copied());

    // Again: IMG_0001 now comes through, IMG_0002 is left once more.
    Run();
    EXPECT_EQ(FLeft, 1);
    EXPECT_TRUE(Cache().Item(0)->Copied());

    // Accepted, the as-built photo is copied like any other; nothing else is left once
    // the transfers come through.
    Describe(QString());
    Run(true);
    EXPECT_EQ(FLeft, 0);

    // A stop at newer photo information after a failed photo: that is the report's
    // news, not a count.
    TPhotoInfo newer = TPhotoInfo::Of(u"工事"_qs, QString(), u"K-1"_qs);
    newer.Version = u"1.1"_qs;
    Put(u"IMG_0006.JPG"_qs, Photo(u"工事"_qs, QString(), Shot2, 6));
    Put(u"IMG_0007.JPG"_qs, PhotoJpeg(EncodePhotoInfo(PhotoInfoXml(newer)), Shot1, 9));
    Describe(uR"(, "breakAfter": {"internal/DCIM/100APPLE/IMG_0006.JPG": 10})"_qs);
    bool notSupported = false;
    Run(false, 0, &notSupported);
    EXPECT_TRUE(notSupported);
    EXPECT_EQ(FLeft, 0);
}
