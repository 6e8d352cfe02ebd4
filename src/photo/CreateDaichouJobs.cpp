// The album creation wizard's long jobs and the choices that lead to them: what the
// controller hands its phases (the photo import, the construction taken from the
// start-up command or chosen, the registration-state check, the registration), what
// follows each end, and the start of the album product.

#include "album/P2019.h"
#include "photo/CreateDaichouController.h"
#include "platform/Clock.h"
#include "platform/NestedEventLoop.h"

#include <QCoreApplication>

namespace {
// The start of the album product waits at most this many passes of 100 ms for a
// running one to end.
constexpr int kBootWaitPasses = 100;
}  // namespace

// ---------------------------------------------------------------------------------
// Import

void TCreateDaichouController::StartImport()
{
    FKouji.LoadCommandBookShelf(FCommandKoujiId);
    SelectKoujiItem(nullptr);
    FImport.Start(FDevicePnpId, FAcceptDekigataPhoto);
}

void TCreateDaichouController::ImportEnded(TPhotoImportStep::TEnd end)
{
    switch (end) {
    case TPhotoImportStep::ieAborted: RequestMainMode(mmAborted); break;
    case TPhotoImportStep::ieNotSupported: Message(kNotSupportInfo, [this] { CloseWindow(); }); break;
    case TPhotoImportStep::ieDeviceHeld:
        // The device is there, but another program keeps it: the notice says so.
        FDeviceHeld = true;
        RequestMainMode(mmDeviceError);
        break;
    case TPhotoImportStep::ieDeviceLost:
        FDeviceHeld = false;
        RequestMainMode(mmDeviceError);
        break;
    case TPhotoImportStep::ieFinished:
        // Photos that no pass could copy: the user learns how many first, then the
        // wizard goes on with those that were copied.
        if (const int left = FImport.LeftPhotoCount(); left > 0)
            Message(LeftPhotosMessage(left), [this] { NextAfterImport(); });
        else
            NextAfterImport();
        break;
    }
}

void TCreateDaichouController::NextAfterImport()
{
    if (FImport.KoujiItems().GetTargetAppKoujiCount(FTargetAppType) > 0)
        SelectCommandKouji();
    else
        RequestMainMode(mmNoKouji);
}

// ---------------------------------------------------------------------------------
// The construction, taken from the start-up command or chosen

void TCreateDaichouController::SelectKoujiItem(TKoujiItem* item)
{
    FKouji.Select(item);
    FSort.Load(item);
}

void TCreateDaichouController::SelectCommandKouji()
{
    const std::unique_ptr<TPellaroBookShelf> bks = FKouji.TakeCommandBookShelf();
    if (!bks) {
        RequestMainMode(mmSelectKouji);
        return;
    }
    TKoujiItem* item = TAlbumKoujiStep::FindPhotosOf(FImport.KoujiItems(), *bks);
    SelectKoujiItem(item);
    if (!item) {
        Message(kNoPhotoTaken, [this] { CloseWindow(); });
        return;
    }
    FKouji.TakeRegistKouji(*bks);
    NextAfterKoujiChosen();
}

bool TCreateDaichouController::FindRegistKouji()
{
    switch (FKouji.FindRegistKouji(FTargetAppType)) {
    case TAlbumKoujiStep::fkFound: return true;
    case TAlbumKoujiStep::fkSeveral:
        // The message does not wait: the list follows its close, so that it never lies
        // over the message and its button.
        Message(kSeveralKouji, [this] {
            if (FMode == mmSelectKouji)
                RequestMainMode(mmSelectRegistKouji);
        });
        return false;
    case TAlbumKoujiStep::fkNotExists: RequestMainMode(mmPellaroKoujiNotExists); return false;
    }
    return false;
}

void TCreateDaichouController::NextAfterKoujiChosen()
{
    if (FSort.Kind() == arkNone)
        StartRegistStateCheck(mmSelectAlbumRegistKind);
    else if (FSort.Type() == art2None)
        StartRegistStateCheck(mmSelectAlbumRegistType);
    else
        StartRegistStateCheck(mmCustomizeAlbum);
}

void TCreateDaichouController::NextOnSelectRegistKouji()
{
    const TAlbumKoujiStep::TTake take = FKouji.TakeChosenRegistKouji();
    if (take == TAlbumKoujiStep::tkNone)
        return;
    if (take == TAlbumKoujiStep::tkOtherKijun) {
        Message(QStringLiteral("黒板作成時の要領と、選択している\r\n工事の要領が異なります。\r\n「%1」\r\nの要領の工事を選択してください。")
                    .arg(TPellaroBookShelf::NumberToKijunName(FKouji.PhotosReferenceNumber())));
        return;
    }
    if (FPrevMode == mmSelectKouji || FPrevMode == mmPellaroKoujiNotExists || FPrevMode == mmNoRegsitPhoto)
        NextAfterKoujiChosen();
    else if (take == TAlbumKoujiStep::tkSame)
        RequestMainMode(mmConfirmBookShelf);
    else
        StartRegistStateCheck(mmConfirmBookShelf);
}

// ---------------------------------------------------------------------------------
// Registration-state check

void TCreateDaichouController::StartRegistStateCheck(TMainMode afterMode)
{
    QList<TKoujiInfoItem*> photos;
    if (TKoujiItem* item = FKouji.KoujiItem())
        item->GetAllItems(photos);
    // The photos stay alive with the collection while the worker reads them.
    if (FStateCheck.Start({FKouji.RegistKoujiId(), FKouji.RegistKoujiName(), FKouji.RegistReferenceNumber()}, photos,
                          FImport.KoujiItemsRef()))
        FAfterCheckRegsiterStateMode = afterMode;
}

void TCreateDaichouController::RegistStateChecked(TAlbumJobEnd end)
{
    switch (end) {
    case ajeRetry: AskRetry(FStateCheck.KoujiName()); return;
    case ajeShown: return;
    case ajeFailed:
        FErrorMessage = FStateCheck.ErrorMessage();
        RequestMainMode(mmCheckRegsiterStateFailed);
        return;
    case ajeAborted: RequestMainMode(mmAborted); return;
    case ajeFinished: break;
    }
    if (!FStateCheck.HasRegistPhotos()) {
        RequestMainMode(mmNoRegsitPhoto);
        return;
    }
    FSort.Rebuild(KoujiItemRef());
    const TMainMode after = FAfterCheckRegsiterStateMode;
    if (!FKouji.OldEditionQuestionDue()) {
        RequestMainMode(after);
        return;
    }
    Ask(kOldPellaroQuestion, false, [this, after](bool yes) {
        if (!yes)
            return;
        FKouji.OldEditionAccepted();
        RequestMainMode(after);
    });
}

// ---------------------------------------------------------------------------------
// Registration

void TCreateDaichouController::StartAlbumRegist()
{
    FRegist.Start({.TargetAppType = FTargetAppType,
                   .KoujiId = FKouji.RegistKoujiId(),
                   .KoujiName = FKouji.RegistKoujiName(),
                   .ReferenceNumber = FKouji.RegistReferenceNumber(),
                   .Kind = FSort.Kind(),
                   .Type = FSort.Type(),
                   .Tree = FSort.Tree(),
                   .Starting = [this] { FKouji.SaveRegistTarget(); },
                   .SameHashPaths = FStateCheck.SameHashPaths()});
}

void TCreateDaichouController::AlbumRegistEnded(TAlbumJobEnd end)
{
    // The construction the run created or registered into stays the target.
    FKouji.SetRegistKoujiId(FRegist.KoujiId());
    switch (end) {
    case ajeRetry: AskRetry(FKouji.RegistKoujiName()); break;
    case ajeShown: break;
    case ajeAborted: RequestMainMode(mmRegistAborted); break;
    case ajeFinished:
        if (!FRegist.LeftOut()) {
            RequestMainMode(mmFinished);
            break;
        }
        [[fallthrough]];
    case ajeFailed:
        FErrorMessage = FRegist.ErrorMessage();
        RequestMainMode(mmRegistError);
        break;
    }
}

void TCreateDaichouController::AskRetry(const QString& koujiName)
{
    Ask(RetryQuestion(koujiName), false, [this](bool yes) {
        if (!yes)
            RequestMainMode(mmClose);
        else if (FMode == mmRegistAlbum)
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
        if (!FRegist.RegistedBookShelfId().isEmpty())
            TP2019::Boot(FRegist.RegistedBookShelfId());
        else
            TP2019::Boot(FKouji.RegistKoujiId());
    } catch (...) {
        FView.HideProgress();
        throw;
    }
    FView.HideProgress();
    RequestMainMode(mmClose);
}
