// The album creation wizard's long jobs: the photo import, the registration-state check,
// the registration and the start of the album product, with the handling of each report.

#include "album/KoujiRegistValues.h"
#include "album/OldPellaroBookShelf.h"
#include "album/P2019.h"
#include "photo/CreateDaichouController.h"
#include "photo/WPDStorage.h"
#include "platform/Clock.h"
#include "platform/NestedEventLoop.h"
#include "shell/Log.h"

#include <QCoreApplication>

namespace {
const QString kLogTag = QStringLiteral("TCreateDaichouForm");
// The start of the album product waits at most this many passes of 100 ms for a
// running one to end.
constexpr int kBootWaitPasses = 100;
}  // namespace

// ---------------------------------------------------------------------------------
// Import

void TCreateDaichouController::StartImport()
{
    if (FImporter)
        return;
    auto* worker = new TIPadImporter(
        this, [this](TIPadImporter* sender, TIPadImporterCallbackRecord& record) { ImportCallback(sender, record); },
        FDevicePnpId);
    worker->SetAcceptDekigataPhoto(FAcceptDekigataPhoto);
    worker->SetOnTerminate([this](TWorker* sender) { ImportTerminated(sender); });
    FImporter = worker;
    worker->Start();
}

void TCreateDaichouController::ImportCallback(TIPadImporter* sender, TIPadImporterCallbackRecord& record)
{
    if (sender != FImporter)
        return;
    switch (record.FType) {
    case iictStarted: FView.ShowProgress(kImportTitle); break;
    case iictInterim:
        if (record.FImportResult == iirImported)
            ++FImportedPhotoCount;
        // A photo whose local file is grouped already is the same photo, copied twice on
        // the tablet: it counts once.
        if (record.FKoujiInfoItem && !record.FKoujiInfoItem->KoujiName().isEmpty() &&
            (record.FKoujiInfoItem->Path().isEmpty() || !FImportedPaths.contains(record.FKoujiInfoItem->Path()))) {
            TKoujiInfoItem* photo = record.FKoujiInfoItem.get();
            FImportedPaths.insert(photo->Path());
            TKoujiItem* kouji = FKoujiItems->FindKoujiItem(QString(), photo->KoujiName(), true, photo->ReferenceNumber());
            if (kouji->AddItem(photo))
                record.FKoujiInfoItem.release();
        }
        FView.SetProgress(record.FProgress);
        break;
    default:
        // The full bar shows a moment before the overlay goes.
        FView.SetProgress(100);
        {
            QPointer<TCreateDaichouController> self(this);
            TClock::Instance().Sleep(50);
            if (!self)
                return;
        }
        FView.HideProgress();
        break;
    }
}

void TCreateDaichouController::ImportTerminated(TWorker* sender)
{
    if (sender != FImporter)
        return;
    auto* importer = static_cast<TIPadImporter*>(sender);
    FImporter = nullptr;
    WriteLog(kLogTag, QStringLiteral("Import ended : %1 photo(s) copied, %2 construction(s).")
                          .arg(FImportedPhotoCount)
                          .arg(FKoujiItems->Count()));
    if (importer->Canceled()) {
        RequestMainMode(mmAborted);
    } else if (importer->NotSupportInfoExists()) {
        Message(kNotSupportInfo, [this] { CloseWindow(); });
    } else if (importer->DeviceHeld()) {
        // The device is there, but another program keeps it: the notice says so.
        FDeviceHeld = true;
        RequestMainMode(mmDeviceError);
    } else if (IsTabletDevice(FDevicePnpId) && !importer->DeviceLost()) {
        if (FKoujiItems->GetTargetAppKoujiCount(FTargetAppType) > 0)
            SelectCommandKouji();
        else
            RequestMainMode(mmNoKouji);
    } else {
        FDeviceHeld = false;
        RequestMainMode(mmDeviceError);
    }
}

// ---------------------------------------------------------------------------------
// Registration-state check

void TCreateDaichouController::StartRegistStateCheck(TMainMode afterMode)
{
    if (FRegistStateChecker || !FView.TryBeginJob())
        return;
    try {
        FAfterCheckRegsiterStateMode = afterMode;
        auto* worker = new TRegistStateChecker(this);
        worker->SetKoujiId(FRegistPellaroKoujiId);
        worker->SetKoujiName(FRegistPellaroKoujiName);
        worker->SetReferenceNmber(FRegistPellaroReferenceNumber);
        QList<TKoujiInfoItem*> photos;
        if (FKoujiItem)
            FKoujiItem->GetAllItems(photos);
        // The photos stay alive with the collection while the worker reads them.
        worker->SetKoujiInfoItems(photos, FKoujiItems);
        worker->SetCallback([this](TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc, int progress) {
            RegistStateCallback(sender, rsc, progress);
        });
        worker->SetOnTerminate([this](TWorker* sender) {
            if (sender == FRegistStateChecker)
                FRegistStateChecker = nullptr;
        });
        FRegistStateChecker = worker;
        worker->Start();
    } catch (...) {
        FView.EndJob();
        throw;
    }
}

void TCreateDaichouController::RegistStateCallback(TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc,
                                                   int progress)
{
    if (sender != FRegistStateChecker)
        return;
    switch (rsc) {
    case TRegistStateChecker::rscStarted: FView.ShowProgress(QStringLiteral("追加する写真を確認しています...")); return;
    case TRegistStateChecker::rscInterim: FView.SetProgress(progress); return;
    default: break;
    }
    // A final report: the worker is let go (it reports nothing more) and the job
    // semaphore released, so that a retry can start a new check at once.
    FRegistStateChecker = nullptr;
    FView.HideProgress();
    FView.EndJob();
    if (rsc == TRegistStateChecker::rscFailed) {
        if (sender->ErrorFlags().PellaroBoxTimeoutErrorRaised() && !sender->ErrorFlags().PellaroLockBusyErrorRaised()) {
            AskRetry(sender->KoujiName());
        } else if (!ShowPellaroError(sender->ErrorFlags(), sender->KoujiName())) {
            FErrorMessage = sender->ErrorMessage();
            RequestMainMode(mmCheckRegsiterStateFailed);
        }
        return;
    }
    if (rsc == TRegistStateChecker::rscAborted) {
        RequestMainMode(mmAborted);
        return;
    }
    if (!sender->HasRegistPhotos()) {
        RequestMainMode(mmNoRegsitPhoto);
        return;
    }
    RebuildTree();
    const TMainMode after = FAfterCheckRegsiterStateMode;
    if (FRegistPellaroKoujiId > 0 && PhotosKoujiName() == FRegistPellaroKoujiName &&
        TOldPellaroUtils::SameNameBKSExists(FRegistPellaroKoujiName) &&
        !ReadAlertShown(FRegistPellaroKoujiName, FRegistPellaroReferenceNumber)) {
        Ask(kOldPellaroQuestion, false, [this, after](bool yes) {
            if (!yes)
                return;
            WriteAlertShown(FRegistPellaroKoujiName, FRegistPellaroReferenceNumber, true);
            RequestMainMode(after);
        });
        return;
    }
    RequestMainMode(after);
}

// ---------------------------------------------------------------------------------
// Registration

void TCreateDaichouController::StartAlbumRegist()
{
    if (FAlbumRegistor || !FView.TryBeginJob())
        return;
    try {
        const QString photosName = PhotosKoujiName();
        const int photosNumber = PhotosReferenceNumber();
        WriteRegistKoujiName(photosName, photosNumber, FRegistPellaroKoujiName);
        WriteRegistBksName(photosName, photosNumber, FRegistPellaroBookShelfName);
        FRegistedBookShelfId.clear();
        FRegistDone = false;
        FSameHashPaths.clear();
        FRegistPhotoCount = 0;
        FRegistAlbumCount = 0;
        if (FRootAlbumRegistNode) {
            TAlbumRegistNodeArray albums;
            FRootAlbumRegistNode->ListupChilds(arntAlbum, albums, true);
            for (TAlbumRegistNode* album : albums)
                FRegistAlbumCount += album->NotRegistedPhotoCount() > 0;
        }
        auto* worker = new TAlbumRegistor2(this);
        worker->SetTargetAppType(FTargetAppType);
        worker->SetKoujiId(FRegistPellaroKoujiId);
        worker->SetReferenceNumber(FRegistPellaroReferenceNumber);
        worker->SetAlbumRegistKind(FAlbumRegistKind);
        worker->SetAlbumRegistType(FAlbumRegistType2);
        // Shared: the tree (and through it the photos) outlives a closed window.
        worker->SetRootAlbumRegistNode(FRootAlbumRegistNode);
        worker->SetCallback([this](TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct, int progress) {
            AlbumRegistCallback(sender, arct, progress);
        });
        worker->SetOnTerminate([this](TWorker* sender) {
            if (sender == FAlbumRegistor)
                FAlbumRegistor = nullptr;
        });
        FAlbumRegistor = worker;
        worker->Start();
    } catch (...) {
        FView.EndJob();
        throw;
    }
}

void TCreateDaichouController::AlbumRegistCallback(TAlbumRegistor2* sender, TAlbumRegistor2::TCallbackType arct,
                                                   int progress)
{
    if (sender != FAlbumRegistor)
        return;
    switch (arct) {
    case TAlbumRegistor2::arctStarted: FView.ShowProgress(QStringLiteral("台帳を作成しています。")); return;
    case TAlbumRegistor2::arctInterim: FView.SetProgress(progress); return;
    default: break;
    }
    // A final report: the worker is let go (it reports nothing more) and the job
    // semaphore released, so that a retry can start a new registration at once.
    FAlbumRegistor = nullptr;
    FView.HideProgress();
    FView.EndJob();
    // A construction the run created stays the target, also when the run failed after
    // creating it: a retry registers into it instead of creating a second one.
    if (sender->KoujiId() > 0)
        FRegistPellaroKoujiId = sender->KoujiId();
    if (arct == TAlbumRegistor2::arctFailed) {
        const TPellaroErrorFlags& flags = sender->ErrorFlags();
        if (flags.PellaroBoxTimeoutErrorRaised() && !flags.PellaroLockBusyErrorRaised()) {
            AskRetry(FRegistPellaroKoujiName);
        } else if (ShowPellaroError(flags, FRegistPellaroKoujiName)) {
        } else if (sender->DiskSizeErrorRaised()) {
            FView.ShowDiskSpaceError();
        } else {
            FErrorMessage = QStringLiteral("Pellaroを一旦終了させてから再度試してみてください。\r\n\r\n(%1)")
                                .arg(sender->ErrorMessage());
            RequestMainMode(mmRegistError);
        }
        return;
    }
    if (arct == TAlbumRegistor2::arctAborted) {
        RequestMainMode(mmRegistAborted);
        return;
    }
    FRegistPellaroKoujiId = sender->KoujiId();
    FRegistedBookShelfId = sender->RegistedBookShelfId();
    FRegistPhotoCount = sender->RegistPhotoCount();
    for (const TAlbumRegistPlan::TSameHashPhoto& photo : sender->SameHashPhotos())
        FSameHashPaths << ImportRelativePath(photo.Path);
    const int failed = sender->FailedPhotoCount();
    WriteLog(kLogTag, QStringLiteral("Registered : %1 photo(s) into %2 album(s), %3 failed, %4 of a connect hash sent already.")
                          .arg(FRegistPhotoCount)
                          .arg(FRegistAlbumCount)
                          .arg(failed)
                          .arg(FSameHashPaths.size()));
    if (failed == 0 && FSameHashPaths.isEmpty()) {
        RequestMainMode(mmFinished);
        return;
    }
    // Only failed photos are worth another run; the others are named where they lie.
    FRegistDone = failed == 0;
    FErrorMessage = RegistResultMessage(failed, FSameHashPaths);
    RequestMainMode(mmRegistError);
}

bool TCreateDaichouController::ShowPellaroError(const TPellaroErrorFlags& flags, const QString& koujiName)
{
    // The order of the flags decides: a failure belongs to several classes at once.
    if (flags.PellaroLockBusyErrorRaised())
        FView.ShowLockBusyError(koujiName);
    else if (flags.PellaroProcessExistsErrorRaised())
        FView.ShowProcessExistsError();
    else if (flags.PellaroCloudUpdatedErrorRaised())
        FView.ShowCloudUpdatedError();
    else if (flags.PellaroCloudBusyErrorRaised())
        FView.ShowCloudBusyError();
    else if (flags.PellaroRenkeiVersionErrorRaised())
        FView.ShowRenkeiVersionError();
    else if (flags.PellaroCommandErrorRaised())
        FView.ShowCommandError();
    else
        return false;
    return true;
}

void TCreateDaichouController::AskRetry(const QString& koujiName)
{
    Ask(RetryQuestion(koujiName), false, [this](bool yes) {
        if (!yes)
            RequestMainMode(mmClose);
        else if (FMainMode == mmRegistAlbum)
            StartAlbumRegist();
        else
            StartRegistStateCheck(FAfterCheckRegsiterStateMode);
    });
}

// ---------------------------------------------------------------------------------
// The album product's start

void TCreateDaichouController::BootAlbumProduct()
{
    FView.ShowProgress(QStringLiteral("Pellaroを起動しています。"));
    bool running = true;
    QPointer<TCreateDaichouController> self(this);
    for (int i = 1; i <= kBootWaitPasses; ++i) {
        running = TP2019::ProcessExists();
        if (!running)
            break;
        FView.SetProgress(i);
        {
            // The overlay paints; user input and hand-overs wait until the stack unwinds.
            TNestedEventLoopScope nested;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (!self || FClosing)
            return;
        TClock::Instance().Sleep(100);
        if (!self || FClosing)
            return;
    }
    if (running) {
        FView.HideProgress();
        RequestMainMode(mmBootPellaroFailed);
        return;
    }
    FView.SetProgress(100);
    try {
        if (!FRegistedBookShelfId.isEmpty())
            TP2019::Boot(FRegistedBookShelfId);
        else
            TP2019::Boot(FRegistPellaroKoujiId);
    } catch (...) {
        FView.HideProgress();
        throw;
    }
    FView.HideProgress();
    RequestMainMode(mmClose);
}
