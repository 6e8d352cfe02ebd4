#include "photo/IPadImporter.h"

#include "photo/IPadImageItems.h"
#include "photo/ImportFolderIndex.h"
#include "photo/PhotoCopyBatch.h"
#include "photo/PhotoReadAhead.h"
#include "photo/WPDStorage.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString ImporterTag = QStringLiteral("TIPadImporter");
constexpr int MaxPasses = 3;
// A part of the batch of copies is complete at the last photo of a step of the progress
// (which waits for the names), and at the latest when it holds this many copies or bytes,
// or when its first copy has waited this long: few syncs of the folders in a large
// import, and the progress moves as it would without the batch, one part later.
constexpr int CommitPhotos = 32;
constexpr qint64 CommitBytes = 64 * 1024 * 1024;
constexpr qint64 CommitWaitMs = 500;

// Keeps a cache that cannot be read beside the new one, for a look later.
void MoveAside(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged(%1)").arg(n);
    if (QFile::rename(path, aside))
        WriteLog(ImporterTag, QStringLiteral("damaged cache moved to %1").arg(aside));
}

}  // namespace

QString GetImportRootDir() { return GetMyPicturesPath() + QStringLiteral("/TovelinConnect2020_iOS"); }

TIPadImporter::TIPadImporter(QObject* owner, TIPadImporterCallback ACallback, const QString& ADevicePnpId)
    : TWorker(owner), FDevicePnpId(ADevicePnpId), FCallback(std::move(ACallback))
{
}

void TIPadImporter::Report(TIPadImporterCallbackRecord& ARecord)
{
    if (!FCallback)
        return;
    // Not run once a stop was asked: the record, and a photo model in it, stay here
    // and are freed with it.
    SendToMain([this, &ARecord] { FCallback(this, ARecord); });
}

void TIPadImporter::Report(TIPadImportCallbackType AType)
{
    TIPadImporterCallbackRecord record;
    record.FType = AType;
    Report(record);
}

void TIPadImporter::Execute()
{
    Report(iictStarted);
    try {
        if (FDevicePnpId.isEmpty())
            throw EIPadImporterError(QStringLiteral("DevicePnpId is empty."));
        WriteLog(ImporterTag, QStringLiteral("DevicePnpId : %1").arg(FDevicePnpId));
        if (!FCallback)
            throw EIPadImporterError(QStringLiteral("Callback is not assigned."));
        const QString root = GetImportRootDir();
        if (!LongPathDirectoryExists(root) && !LongPathForceDirectories(root))
            throw EIPadImporterError(QStringLiteral("can not create Local Directory : ") + root);
        WriteLog(ImporterTag, QStringLiteral("RootDirectory : %1").arg(root));
        const qint64 left = DoImport(FDevicePnpId, root);
        TIPadImporterCallbackRecord record;
        record.FType = iictAborted;
        if (!Terminated()) {
            record.FType = iictFinished;
            record.FLeftCount = int(qMin<qint64>(left, std::numeric_limits<int>::max()));
        }
        Report(record);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        Report(iictFailed);
        WriteLog(ImporterTag,
                 QStringLiteral("TIPadImporter is failed. (%1 is raised : %2)").arg(caught.ClassName, caught.Message));
    }
}

qint64 TIPadImporter::DoImport(const QString& ADevicePnpId, const QString& ARootDir)
{
    if (Terminated())
        return 0;
    try {
        TWPDStorage storage(ADevicePnpId);
        OpenDevice(storage);
        const QString serial = storage.DeviceSerial();
        WriteLog(ImporterTag, QStringLiteral("iPad seriali : ") + serial);
        WriteLog(ImporterTag, QStringLiteral("Local directory : ") + ARootDir);

        TIPadImageItems items(serial);
        LoadCache(items, ARootDir);
        // The cache is written also when the run fails part-way (the device went),
        // so the photos copied so far are known next time.
        TImportRun run{storage, ARootDir, {}, 0, -1};
        std::exception_ptr failure;
        try {
            RunPasses(items.ListupImageItems(&storage), run);
            if (run.Left > 0 && !Terminated() && !FNotSupportInfoExists &&
                TWPDStorage::GetDeviceInfo(ADevicePnpId).FPnpId.isEmpty()) {
                // Photos left over while the device has gone: the run failed; what was
                // copied is complete and recorded below, the rest waits for the next run.
                FDeviceLost = true;
                throw EIPadImporterError(QStringLiteral("The device was disconnected. (%1 photo(s) left)").arg(run.Left));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        SaveCache(items, run, failure);
        if (failure)
            std::rethrow_exception(failure);
        if (run.LeftWanted > 0)
            WriteLog(ImporterTag, QStringLiteral("DoImport : %1 photo(s) left on the device.").arg(run.LeftWanted));
        return run.LeftWanted;
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(ImporterTag, QStringLiteral("DoImport is failed. (%1 is raised : %2)").arg(caught.ClassName, caught.Message));
        throw;
    }
}

void TIPadImporter::OpenDevice(TWPDStorage& AStorage)
{
    if (AStorage.Rozidar())
        return;
    // A device that does not open fails the run: the wizard tells the user to connect
    // it (or to free it from the program that holds it) and try again.
    FDeviceHeld = AStorage.HeldByAnotherProgram();
    throw EIPadImporterError(FDeviceHeld ? QStringLiteral("The device is held by another program.")
                                         : QStringLiteral("The device cannot be opened."));
}

void TIPadImporter::LoadCache(TIPadImageItems& AItems, const QString& ARootDir)
{
    try {
        AItems.LoadData(ARootDir);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(ImporterTag, QStringLiteral("load cache failed.(%1 raised : %2)").arg(caught.ClassName, caught.Message));
        MoveAside(AItems.CacheFilePath(ARootDir));
        AItems.Clear();
    }
}

void TIPadImporter::SaveCache(const TIPadImageItems& AItems, const TImportRun& ARun, const std::exception_ptr& AFailure)
{
    // The copies that it names are on the disk under their names: each pass put its own
    // there before it reported them.
    try {
        AItems.SaveData(ARun.RootDir);
    } catch (...) {
        if (!AFailure)
            throw;
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(ImporterTag, QStringLiteral("save cache failed.(%1 raised : %2)").arg(caught.ClassName, caught.Message));
    }
}

void TIPadImporter::RunPasses(std::vector<TIPadImageItem*> APhotos, TImportRun& ARun)
{
    WriteLog(ImporterTag, QStringLiteral("IPad file count : %1").arg(APhotos.size()));
    ARun.Total = qint64(APhotos.size());
    int pass = 0;
    while (!APhotos.empty() && pass < MaxPasses && !Terminated()) {
        ++pass;
        WriteLog(ImporterTag, QStringLiteral("DoImport : itemCount = %1; tryCount = %2").arg(APhotos.size()).arg(pass));
        // The failures of one pass are the photos of the next.
        APhotos = ImportPass(APhotos, ARun);
        if (FNotSupportInfoExists)
            break;
    }
    ARun.Left = qint64(APhotos.size());
    // A stop at newer photo information leaves the rest untried: that has its own report.
    if (!FNotSupportInfoExists)
        ARun.LeftWanted = std::count_if(APhotos.begin(), APhotos.end(),
                                        [](const TIPadImageItem* item) { return !item->DeniedDekigataPhoto(); });
}

std::vector<TIPadImageItem*> TIPadImporter::ImportPass(const std::vector<TIPadImageItem*>& APhotos, TImportRun& ARun)
{
    std::vector<TIPadImageItem*> failures;
    // The next photo to copy is read from the device while the one before it is
    // written and placed.
    TPhotoReadAhead readAhead(ARun.Storage);
    auto readNext = [&](size_t from) {
        for (size_t k = from; k < APhotos.size() && !Terminated(); ++k) {
            if (!APhotos[k]->Unnecessary() && !APhotos[k]->Copied()) {
                readAhead.Start(*APhotos[k]);
                return;
            }
        }
    };
    // The copies wait in the batch for their names, and the reports of their photos, with
    // those of the photos after them, wait for the names, in their order. The batch is
    // put on the disk in parts: when the newest part is complete, the part before it, whose
    // write-back has run in the meantime, takes its names and its photos are reported.
    // The folders that gained names are synced once at the end of the pass.
    struct THeld {
        TIPadImageItem* Item;
        TIPadImportResult Result;
        int Progress;
    };
    std::vector<THeld> held;
    TPhotoCopyBatch batch(ARun.RootDir, ARun.Folders);
    size_t olderHeld = 0;   // the reports of the older part: the first ones held
    int olderCopies = 0;    // its copies: the first ones in the batch
    qint64 olderBytes = 0;
    qint64 newestSince = 0; // when the newest part's first copy came
    QSet<QString> lost;     // the copies of this pass that did not reach the disk
    auto progressOf = [&](size_t i) { return int(std::trunc(double(i) * 100 / double(ARun.Total) + 0.5)); };
    // Reports the first count held photos, or fails those whose copies did not reach the
    // disk under their names.
    auto release = [&](size_t count) {
        for (size_t k = 0; k < count; ++k) {
            const THeld& h = held[k];
            if (h.Result == iirImported && (lost.contains(h.Item->CopiedFilePath()) || !h.Item->Copied())) {
                WriteLog(ImporterTag, h.Item->InfoText() + QStringLiteral(" : file copy failed."));
                h.Item->ForgetCopy();
                failures.push_back(h.Item);
            } else {
                ReportPhoto(*h.Item, h.Result, h.Progress, ARun.LastProgress);
            }
        }
        held.erase(held.begin(), held.begin() + qsizetype(count));
    };
    // The older part on the disk and reported; the newest part becomes the older.
    auto commitOlder = [&] {
        lost.unite(batch.Commit(batch.Count() - olderCopies));
        release(olderHeld);
        olderHeld = held.size();
        olderCopies = batch.Count();
        olderBytes = batch.Bytes();
    };
    try {
        readNext(0);
        for (size_t i = 1; i <= APhotos.size() && !Terminated(); ++i) {
            TIPadImageItem& item = *APhotos[i - 1];
            TPhotoTransfer* transfer = nullptr;
            if (readAhead.Started() == &item) {
                transfer = &readAhead.Take();
                readNext(i);
            }
            const bool newestEmpty = batch.Count() == olderCopies;
            const TIPadImportResult result = ImportItem(item, transfer, readAhead, ARun, batch);
            if (result == iirFailed)
                failures.push_back(&item);
            else
                held.push_back({&item, result, progressOf(i)});
            if (batch.Count() == 0) {
                // Nothing waits for the disk.
                release(held.size());
                olderHeld = 0;
                olderBytes = 0;
            } else {
                const qint64 now = TClock::Instance().TickMs();
                if (newestEmpty && batch.Count() > olderCopies)
                    newestSince = now;
                // The newest part is complete at the last photo of a step of the progress,
                // or when it is large or old.
                if (i == APhotos.size() || progressOf(i + 1) != progressOf(i) ||
                    batch.Count() - olderCopies >= CommitPhotos || batch.Bytes() - olderBytes >= CommitBytes ||
                    now - newestSince >= CommitWaitMs)
                    commitOlder();
            }
            if (item.NotSupportPhotoInfoVersion()) {
                FNotSupportInfoExists = true;
                break;
            }
        }
        // Also after a stop: the photos copied are kept. Their names are on the disk
        // before the cache names them; a copy reported before its folder failed to sync
        // is tried again as a failure.
        lost.unite(batch.Commit());
        const QSet<QString> unsynced = batch.SyncFolders();
        lost.unite(unsynced);
        release(held.size());
        for (TIPadImageItem* photo : APhotos) {
            if (unsynced.contains(photo->CopiedFilePath()) && photo->Copied()) {
                WriteLog(ImporterTag, photo->InfoText() + QStringLiteral(" : file copy failed."));
                photo->ForgetCopy();
                failures.push_back(photo);
            }
        }
    } catch (...) {
        batch.Discard();
        for (const THeld& h : held) {
            if (h.Result == iirImported)
                h.Item->ForgetCopy();
        }
        throw;
    }
    return failures;
}

void TIPadImporter::ReportPhoto(TIPadImageItem& AItem, TIPadImportResult AResult, int AProgress, int& ALastProgress)
{
    std::unique_ptr<TKoujiInfoItem> model;
    if (AResult == iirImported || AResult == iirAlreadyImported) {
        model = AItem.GetKoujiInfoItem();
        if (model && model->SourceAppType() == tatDekigata && !FAcceptDekigataPhoto)
            model.reset();
    }
    if (model || AProgress != ALastProgress) {
        TIPadImporterCallbackRecord record;
        record.FType = iictInterim;
        record.FImportResult = AResult;
        record.FOriginalFileName = AItem.OriginalName();
        record.FKoujiInfoItem = std::move(model);
        record.FProgress = AProgress;
        record.FKoujiID = AItem.KoujiId();
        Report(record);
    }
    ALastProgress = AProgress;
}

TIPadImportResult TIPadImporter::ImportItem(TIPadImageItem& AItem, TPhotoTransfer* ATransfer,
                                            TPhotoReadAhead& AReadAhead, TImportRun& ARun, TPhotoCopyBatch& ABatch)
{
    if (Terminated())
        return iirNone;
    try {
        const QString info = AItem.InfoText();
        auto log = [&](const char* text) { WriteLog(ImporterTag, info + QLatin1String(text)); };
        if (AItem.Unnecessary()) {
            log(" : already registed to unnecessary files.");
            return iirUnnecessary;
        }
        if (AItem.Copied()) {
            log(" : already copied.");
            return iirAlreadyImported;
        }
        // A photo whose copy went after the read-ahead passed it is read now.
        TPhotoTransfer& transfer = ATransfer ? *ATransfer : AReadAhead.ReadNow(AItem);
        if (AItem.CopyToLocal(transfer, ARun.RootDir, FAcceptDekigataPhoto, &ARun.Folders, &ABatch)) {
            log(" : file copied.");
            return iirImported;
        }
        if (AItem.NotSupportPhotoInfoVersion()) {
            log(" : not supported file.");
            return iirNotSupported;
        }
        if (AItem.Unnecessary()) {
            log(" : unnecessary file.");
            return iirUnnecessary;
        }
        if (AItem.DeniedDekigataPhoto()) {
            log(" : denied dekigata photo.");
            return iirFailed;
        }
        log(" : file copy failed.");
        return iirFailed;
    } catch (...) {
        return iirFailed;
    }
}
