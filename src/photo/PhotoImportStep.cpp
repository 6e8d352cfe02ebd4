/*
 * Runs one tablet import at a time and tells the wizard how it ended. Report takes the worker's
 * records, counts the copied photos, passes each interim record to Group and drives the view's
 * progress. Terminated then turns the worker's flags into one TEnd. FImporter names the worker
 * listened to: calls from another sender are dropped.
 */
#include "photo/PhotoImportStep.h"

#include "photo/AlbumStepView.h"
#include "photo/WPDStorage.h"
#include "platform/Clock.h"
#include "shell/Log.h"

namespace {
const QString kLogTag = QStringLiteral("TCreateDaichouForm");
}  // namespace

const QString TPhotoImportStep::kImportTitle = QStringLiteral("読み込み中...端末の接続を外さないでください。");

TPhotoImportStep::TPhotoImportStep(IAlbumStepView& view, QObject* owner, std::function<void(TEnd)> ended)
    : FView(view), FOwner(owner), FEnded(std::move(ended)), FKoujiItems(std::make_shared<TKoujiItems>())
{
}

void TPhotoImportStep::Start(const QString& devicePnpId, bool acceptDekigataPhoto)
{
    FKoujiItems = std::make_shared<TKoujiItems>();
    FImportedPaths.clear();
    FImportedPhotoCount = 0;
    FLeftPhotoCount = 0;
    // The reset above holds even with an import running: the photos it reports from here on go
    // into the new collection.
    if (FImporter)
        return;
    FDevicePnpId = devicePnpId;
    auto* worker = new TIPadImporter(
        FOwner, [this](TIPadImporter* sender, TIPadImporterCallbackRecord& record) { Report(sender, record); },
        devicePnpId);
    worker->SetAcceptDekigataPhoto(acceptDekigataPhoto);
    worker->SetOnTerminate([this](TWorker* sender) { Terminated(sender); });
    // Set before the worker starts, since Report and Terminated compare their sender with it.
    FImporter = worker;
    worker->Start();
}

void TPhotoImportStep::Close()
{
    if (FImporter)
        FImporter->Terminate();
    // From here on the worker's reports are ignored, and FEnded does not run for it.
    FImporter = nullptr;
}

void TPhotoImportStep::Report(TIPadImporter* sender, TIPadImporterCallbackRecord& record)
{
    if (sender != FImporter)
        return;
    switch (record.FType) {
    case iictStarted: FView.ShowProgress(kImportTitle); break;
    case iictInterim:
        if (record.FImportResult == iirImported)
            ++FImportedPhotoCount;
        Group(record);
        FView.SetProgress(record.FProgress);
        break;
    default: {
        if (record.FType == iictFinished)
            FLeftPhotoCount = record.FLeftCount;
        // The full bar shows a moment before the overlay goes.
        FView.SetProgress(100);
        // Local, so that it can be tested after the sleep without touching this object, which may
        // have gone with its owner.
        const QPointer<QObject> owner(FOwner);
        TClock::Instance().Sleep(50);
        if (!owner)
            return;
        FView.HideProgress();
        break;
    }
    }
}

void TPhotoImportStep::Group(TIPadImporterCallbackRecord& record)
{
    // A photo whose local file is grouped already is the same photo, copied twice on the
    // tablet: it counts once.
    TKoujiInfoItem* photo = record.FKoujiInfoItem.get();
    // Photos with an empty path are not taken for duplicates of each other.
    if (!photo || photo->KoujiName().isEmpty() || (!photo->Path().isEmpty() && FImportedPaths.contains(photo->Path())))
        return;
    FImportedPaths.insert(photo->Path());
    TKoujiItem* kouji = FKoujiItems->FindKoujiItem(QString(), photo->KoujiName(), true, photo->ReferenceNumber());
    // Once the collection has taken the photo, the record must let go of it; otherwise the record
    // still owns it.
    if (kouji->AddItem(photo))
        record.FKoujiInfoItem.release();
}

void TPhotoImportStep::Terminated(TWorker* sender)
{
    if (sender != FImporter)
        return;
    auto* importer = static_cast<TIPadImporter*>(sender);
    // Cleared before FEnded runs, so that a callback calling Start gets a new worker.
    FImporter = nullptr;
    WriteLog(kLogTag, QStringLiteral("Import ended : %1 photo(s) copied, %2 construction(s), %3 photo(s) left.")
                          .arg(FImportedPhotoCount)
                          .arg(FKoujiItems->Count())
                          .arg(FLeftPhotoCount));
    // The first match wins: an import canceled after its device was lost ends as ieAborted.
    if (importer->Canceled())
        FEnded(ieAborted);
    else if (importer->NotSupportInfoExists())
        FEnded(ieNotSupported);
    else if (importer->DeviceHeld())
        FEnded(ieDeviceHeld);
    else if (IsTabletDevice(FDevicePnpId) && !importer->DeviceLost())
        FEnded(ieFinished);
    else
        FEnded(ieDeviceLost);
}
