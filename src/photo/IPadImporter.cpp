#include "photo/IPadImporter.h"

#include "photo/IPadImageItems.h"
#include "photo/WPDStorage.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

const QString ImporterTag = QStringLiteral("TIPadImporter");
constexpr int MaxPasses = 3;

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
        DoImport(FDevicePnpId, root);
        Report(Terminated() ? iictAborted : iictFinished);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        Report(iictFailed);
        WriteLog(ImporterTag,
                 QStringLiteral("TIPadImporter is failed. (%1 is raised : %2)").arg(caught.ClassName, caught.Message));
    }
}

void TIPadImporter::DoImport(const QString& ADevicePnpId, const QString& ARootDir)
{
    if (Terminated())
        return;
    try {
        TWPDStorage storage(ADevicePnpId);
        if (!storage.Rozidar()) {
            // A device that does not open fails the run: the wizard tells the user to
            // connect it (or to free it from the program that holds it) and try again.
            FDeviceHeld = storage.HeldByAnotherProgram();
            throw EIPadImporterError(FDeviceHeld ? QStringLiteral("The device is held by another program.")
                                                 : QStringLiteral("The device cannot be opened."));
        }
        const QString serial = storage.DeviceSerial();
        WriteLog(ImporterTag, QStringLiteral("iPad seriali : ") + serial);
        WriteLog(ImporterTag, QStringLiteral("Local directory : ") + ARootDir);

        TIPadImageItems items(serial);
        try {
            items.LoadData(ARootDir);
        } catch (...) {
            const TExceptionInfo caught = DescribeCurrentException();
            WriteLog(ImporterTag, QStringLiteral("load cache failed.(%1 raised : %2)").arg(caught.ClassName, caught.Message));
            MoveAside(items.CacheFilePath(ARootDir));
            items.Clear();
        }

        // The cache is written also when the run fails part-way (the device went),
        // so the photos copied so far are known next time.
        std::exception_ptr failure;
        try {
            std::vector<TIPadImageItem*> photos = items.ListupImageItems(&storage);
            WriteLog(ImporterTag, QStringLiteral("IPad file count : %1").arg(photos.size()));
            const qint64 total = qint64(photos.size());
            int lastProgress = -1;
            int pass = 0;
            while (!photos.empty() && pass < MaxPasses && !Terminated()) {
                ++pass;
                std::vector<TIPadImageItem*> failures;
                WriteLog(ImporterTag,
                         QStringLiteral("DoImport : itemCount = %1; tryCount = %2").arg(photos.size()).arg(pass));
                for (size_t i = 1; i <= photos.size() && !Terminated(); ++i) {
                    TIPadImageItem& item = *photos[i - 1];
                    const TIPadImportResult result = ImportItem(item, storage, ARootDir);
                    if (result == iirFailed) {
                        failures.push_back(&item);
                    } else {
                        std::unique_ptr<TKoujiInfoItem> model;
                        if (result == iirImported || result == iirAlreadyImported) {
                            model = item.GetKoujiInfoItem();
                            if (model && model->SourceAppType() == tatDekigata && !FAcceptDekigataPhoto)
                                model.reset();
                        }
                        const int progress = int(std::trunc(double(i) * 100 / double(total) + 0.5));
                        if (model || progress != lastProgress) {
                            TIPadImporterCallbackRecord record;
                            record.FType = iictInterim;
                            record.FImportResult = result;
                            record.FOriginalFileName = item.OriginalName();
                            record.FKoujiInfoItem = std::move(model);
                            record.FProgress = progress;
                            record.FKoujiID = item.KoujiId();
                            Report(record);
                        }
                        lastProgress = progress;
                    }
                    if (item.NotSupportPhotoInfoVersion()) {
                        FNotSupportInfoExists = true;
                        break;
                    }
                }
                if (FNotSupportInfoExists)
                    break;
                photos = std::move(failures);
            }
            // Photos left over while the device has gone: the run failed; what was
            // copied is complete and recorded below, the rest waits for the next run.
            if (!photos.empty() && !Terminated() && !FNotSupportInfoExists &&
                TWPDStorage::GetDeviceInfo(ADevicePnpId).FPnpId.isEmpty()) {
                FDeviceLost = true;
                throw EIPadImporterError(
                    QStringLiteral("The device was disconnected. (%1 photo(s) left)").arg(photos.size()));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            items.SaveData(ARootDir);
        } catch (...) {
            if (!failure)
                throw;
            const TExceptionInfo caught = DescribeCurrentException();
            WriteLog(ImporterTag, QStringLiteral("save cache failed.(%1 raised : %2)").arg(caught.ClassName, caught.Message));
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(ImporterTag, QStringLiteral("DoImport is failed. (%1 is raised : %2)").arg(caught.ClassName, caught.Message));
        throw;
    }
}

TIPadImportResult TIPadImporter::ImportItem(TIPadImageItem& AItem, TWPDStorage& AStorage, const QString& ARootDir)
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
        if (AItem.CopyToLocal(AStorage, ARootDir, FAcceptDekigataPhoto)) {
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
