/*
 * Drives the measurement wizard as a state machine over TMainMode. Clicks and job reports ask for
 * a mode, RequestMainMode applies it one event-loop turn later, and EnterStep prepares the state,
 * shows the page and starts the work that page needs. The step objects run the jobs and answer
 * through the hooks given in the constructor. The book import, data import and transfer share one
 * semaphore, so work that needs it waits in FAfterJobs until SemaphoreJobEnded. Closing sets
 * FClosing, after which waiting work is no longer run.
 */
#include "asbuilt/PrepareMeasurementController.h"

#include "album/KoujiMasterItem.h"
#include "album/P2019.h"
#include "shell/Compat.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace {

const QString kLogTag = QStringLiteral("TPrepareMeasurementForm");

// The function's static string lives as long as the process and is shared by all controllers, so
// the folder outlasts a single wizard window until ResetFolders clears it.
QString& PdfFolderStore()
{
    static QString folder;
    return folder;
}

}  // namespace

const QString TPrepareMeasurementController::kConfirmDataTransfer =
    QStringLiteral("出来形データをモバイルへ登録します。\r\nよろしいですか？");
const QString TPrepareMeasurementController::kConfirmKokubanTransfer =
    QStringLiteral("出来形データと写真整理情報をモバイルへ登録します。\r\nよろしいですか？");

QString TPrepareMeasurementModes::ModeName(TMainMode mode)
{
    // The mode's value is the index, with no range check: the names must keep the order of the
    // enum, and a new mode needs its name at the same position.
    static const char* const names[] = {
        "mmNone",          "mmInitPairingInfos",  "mmSelectPairingKey", "mmNoPellaro",
        "mmSelectKijun",   "mmSelectPellaroKouji", "mmSelectTransferType", "mmSelectFileBook",
        "mmInitializeKokuban", "mmSelectKokuban", "mmAddKokuban",       "mmSelectOrganizeInfo",
        "mmConfirmRegistKokuban", "mmFinished",
    };
    return QString::fromLatin1(names[mode]);
}

// The hooks capture this and are stored in the steps, so their order must match the fields of each
// THooks. Both retry hooks go through AfterSemaphoreJobs, because the failed job may still hold
// its slot when the question is answered, and Start would then return without doing anything.
TPrepareMeasurementController::TPrepareMeasurementController(IPrepareMeasurementView& view, QObject* parent)
    : TKokubanWizardSteps(view, tatDekigata, kLogTag, PdfFolderStore(),
                          {[this] { RequestMainMode(mmSelectPairingKey); },
                           {[this] { SetMainMode(mmSelectKokuban); }, [this] { RequestMainMode(mmSelectKokuban); }},
                           {[this] { SetMainMode(mmSelectFileBook); }}},
                          parent),
      FView(view),
      FDekigataReports(view, *this),
      FBooks(FDekigataReports, this,
             {[this] { RequestMainMode(mmSelectTransferType); },
              [this] { AfterSemaphoreJobs([this] { StartArchiveImport(); }); }, [this] { SemaphoreJobEnded(); }}),
      FImport(FDekigataReports, this,
              {[this] { DekigataDataImported(); },
               [this] { AfterSemaphoreJobs([this] { StartDekigataDataImport(); }); }, [this] { SemaphoreJobEnded(); }}),
      FTransfer(FDekigataReports, this,
                {[this] { RequestMainMode(mmFinished); },
                 [this] {
                     // A data transfer that did not arrive leaves its books free to be chosen again.
                     if (FTransferDataType == tdtData)
                         FBooks.ReleaseRegisted();
                 },
                 [this] { SemaphoreJobEnded(); }})
{
}

TPrepareMeasurementController::~TPrepareMeasurementController()
{
    // Jobs still running keep their own shares and copies; they are asked to stop, and
    // their reports end with this object.
    StopJobs();
}

// Runs from CloseQuery and again from the destructor, so closing a step twice must stay harmless.
void TPrepareMeasurementController::StopJobs()
{
    FBooks.Close();
    FImport.Close();
    FTransfer.Close();
    FTmpl.Close(true);
    FMaster.Close(true);
    FPdf.Close(true);
}

bool TPrepareMeasurementController::AnyJobRunning() const
{
    // The first term covers the three semaphore jobs, the others the four jobs that run outside
    // SemaphoreJobRunning.
    return SemaphoreJobRunning() || Initializer() || TmplDownloader() || KoujiMasterImporter() || PDFCreator();
}

// ---------------------------------------------------------------------------------
// Pages

TPrepareMeasurementController::TStepPage TPrepareMeasurementController::PageOf(TMainMode mode) const
{
    switch (mode) {
    case mmNone: return {};
    case mmInitPairingInfos: return {QStringLiteral("登録情報を確認しています..."), false, false, false};
    case mmSelectPairingKey: return {QStringLiteral("シリアルIDを選んでください"), false, true, FPairing.ManageMode()};
    case mmNoPellaro: return {QStringLiteral("「Pellaro」の2020が必要です。"), true, true, false};
    case mmSelectKijun: return {QStringLiteral("対象工事の要領を選択してください"), false, true, false};
    case mmSelectPellaroKouji: return {QStringLiteral("データを送信する工事を選択してください。"), false, true, false};
    case mmSelectTransferType: return {QStringLiteral("転送する内容を選択してください。"), false, true, false};
    case mmSelectFileBook:
        return {QStringLiteral("設計値や豆図を転送したいファイルブックを選択してください。"), false, true, false};
    case mmInitializeKokuban: return {QStringLiteral("黒板を初期化しています..."), false, false, false};
    case mmSelectKokuban: return {QStringLiteral("黒板を選択してください"), false, true, true};
    case mmAddKokuban: return {QStringLiteral("ダウンロードする黒板を選択してください"), false, true, false};
    case mmSelectOrganizeInfo: return {QStringLiteral("測点で撮影する写真情報を選択してください"), false, true, false};
    case mmConfirmRegistKokuban: return {QStringLiteral("作成した黒板を確認してください。"), false, true, true};
    case mmFinished: return {QStringLiteral("モバイル端末へデータを転送しました。"), false, true, true};
    }
    return {};
}

void TPrepareMeasurementController::RequestMainMode(TMainMode mode)
{
    // The mode is stored at once but entered later. The timer has this object as its context, so
    // it does not fire after the controller is destroyed.
    KeepRequestedMode(mode);
    // The next turn of the event loop applies it (after the current report or click).
    QTimer::singleShot(0, this, [this] { ApplyRequestedMode(); });
}

void TPrepareMeasurementController::ApplyRequestedMode()
{
    TMainMode mode;
    // Acts only when a mode is handed over; CloseQuery drops a request that is still waiting for
    // its turn.
    if (TakeRequestedMode(mode))
        FView.Guard([this, mode] { SetMainMode(mode); });
}

// Works in two passes around the display. The first switch sets state that UpdateButtons and the
// page read, such as FPdfEnabled; the second starts work whose reports may already need the new
// page on screen.
void TPrepareMeasurementController::EnterStep(TMainMode mode)
{
    switch (mode) {
    case mmSelectKijun: FKouji.EnterKijunPage(); break;
    case mmSelectKokuban:
        // The saved colour is a plain number, so it is forced into the enum's range before the
        // cast: a value below kcGreen becomes kcGreen, one above kcYellow becomes kcYellow.
        FTmpl.StoreChoice(FKouji.SavedKokubanType(),
                          TKokubanColor(std::clamp<int>(FKouji.SavedKokubanColor(), kcGreen, kcYellow)));
        break;
    // The page edits its own copy; the type in force changes only on Next, so going back leaves it
    // as it was.
    case mmSelectTransferType: FPageTransferDataType = FTransferDataType; break;
    case mmConfirmRegistKokuban: FPdfEnabled = false; break;
    default: break;
    }

    FView.UpdateButtons();
    ShowStepPage(PageOf(mode));
    FView.ShowPage(mode);

    switch (mode) {
    case mmInitPairingInfos:
        if (FCommandKoujiId > 0) {
            // A construction that cannot be read (gone, or the album product failing)
            // drops the command's ids: the wizard goes on as without a command.
            try {
                FKouji.LoadCommandBookShelf(FCommandKoujiId);
            } catch (const Exception& e) {
                WriteLog(kLogTag, QStringLiteral("Command construction %1 not read : %2 raised : %3")
                                      .arg(QString::number(FCommandKoujiId), e.className(), e.message()));
            } catch (const std::exception& e) {
                WriteLog(kLogTag, QStringLiteral("Command construction %1 not read : %2")
                                      .arg(QString::number(FCommandKoujiId), QString::fromUtf8(e.what())));
            } catch (...) {
                WriteLog(kLogTag, QStringLiteral("Command construction %1 not read").arg(FCommandKoujiId));
            }
            // Testing the shelf rather than the exception also covers a load that returns without
            // a result. The document id goes with the construction id, as it has no use alone.
            if (!FKouji.HasCommandBookShelf()) {
                FCommandKoujiId = 0;
                FCommandDocumentId = 0;
            }
        }
        // The list is started after the command's construction is settled, since choosing an
        // installation leads on to SelectCommandBookShelf.
        ListupPairingInfos();
        break;
    case mmSelectPairingKey: UpdateNextOnPairingPage(); break;
    case mmInitializeKokuban: FTmpl.StartInitializer(); break;
    default: break;
    }
}

bool TPrepareMeasurementController::ButtonShown(TMeasureButton button) const
{
    // An answer from the installation page's rule wins; an empty one means the button is decided
    // by the mode below.
    if (const std::optional<bool> shown = PairingButtonShown(button))
        return *shown;
    switch (button) {
    case TMeasureButton::AddPellaroKouji: return FMode == mmSelectPellaroKouji;
    case TMeasureButton::AddKokuban:
    case TMeasureButton::Green:
    case TMeasureButton::White:
    case TMeasureButton::Black:
    case TMeasureButton::Yellow: return FMode == mmSelectKokuban;
    case TMeasureButton::Pdf: return FMode == mmConfirmRegistKokuban;
    default: return false;
    }
}

bool TPrepareMeasurementController::ButtonEnabled(TMeasureButton button) const
{
    // Buttons that the installation page has no rule for count as enabled.
    return button == TMeasureButton::Pdf ? FPdfEnabled : PairingButtonEnabled(button).value_or(true);
}

QString TPrepareMeasurementController::NoPellaroText() const
{
    // The page is reached from more than one place, so the text looks at the mode before it: the
    // wording for electronic delivery appears only when coming from the kijun page with pkkCals
    // chosen.
    return FPrevMode == mmSelectKijun && FKouji.KijunKind() == pkkCals
               ? QStringLiteral("電子納品対応の黒板を作成するためには「Pellaro」の2020がインストールされている必要があります。")
               : QStringLiteral("黒板を作成するためには「Pellaro」の2020以上がインストールされている必要があります。");
}

bool TPrepareMeasurementController::SemaphoreJobRunning() const
{
    // A non-null job pointer means that step still holds its slot.
    return FBooks.Importer() || FImport.Importer() || FTransfer.Transfer();
}

// Runs fn at once when the semaphore is free, otherwise keeps it for SemaphoreJobEnded. A direct
// Start during another job would be ignored and the user's answer lost.
void TPrepareMeasurementController::AfterSemaphoreJobs(std::function<void()> fn)
{
    if (SemaphoreJobRunning())
        FAfterJobs.push_back(std::move(fn));
    else
        fn();
}

void TPrepareMeasurementController::SemaphoreJobEnded()
{
    FView.EndJob();
    if (SemaphoreJobRunning())
        return;
    // The list is swapped out first because a function run here may start a job and queue more
    // work, which would otherwise change the vector during the loop.
    std::vector<std::function<void()>> pending;
    pending.swap(FAfterJobs);
    // FClosing is tested before each call, since an earlier one may have led to the window
    // closing.
    for (auto& fn : pending)
        if (!FClosing)
            fn();
}

// ---------------------------------------------------------------------------------
// Next and Back

void TPrepareMeasurementController::DoNext()
{
    // The blackboard path goes from the file books through data import, blackboard, organise item
    // and confirmation to the transfer. The data path leaves out the blackboard pages: after the
    // import DekigataDataImported asks, and a yes starts the transfer.
    switch (FMode) {
    case mmSelectPairingKey:
        if (FPairing.Next())
            SelectCommandBookShelf();
        break;
    case mmSelectKijun: RequestMainMode(IsPellaroInstalled() ? mmSelectPellaroKouji : mmNoPellaro); break;
    case mmSelectPellaroKouji: StartArchiveImport(); break;
    case mmSelectTransferType:
        // The page's choice takes effect here; tdtNone keeps the wizard on the page.
        FTransferDataType = FPageTransferDataType;
        if (FTransferDataType == tdtNone)
            break;
        // Selections and registrations made under an earlier type are cleared before either
        // branch, so they cannot slip into the new transfer.
        FBooks.ClearChoices();
        if (FTransferDataType == tdtKokuban)
            StartKoujiMasterImport(false);
        else
            RequestMainMode(mmSelectFileBook);
        break;
    case mmSelectFileBook:
        // Next without a selected book does nothing.
        if (!SelectedFileBooks().empty())
            StartDekigataDataImport();
        break;
    case mmSelectKokuban:
        FTmpl.SetKokubanType(FView.PageKokubanType());
        // The answer may arrive later, so the mode is tested again: if the user has left the page
        // by then, nothing is saved or registered.
        FTmpl.ConfirmChoice([this] {
            if (FMode == mmSelectKokuban)
                KokubanConfirmed();
        });
        break;
    case mmAddKokuban: StartTmplDownload(); break;
    case mmSelectOrganizeInfo:
        // On false the step has already put up its message, and the page stays.
        if (FBooks.TakeOrganizeInfo(FMaster.Root()))
            RequestMainMode(mmConfirmRegistKokuban);
        break;
    case mmConfirmRegistKokuban:
        Ask(
            kConfirmKokubanTransfer, false,
            [this](bool yes) {
                if (yes)
                    TransferConfirmed();
            },
            kLargeFont);
        break;
    case mmFinished: RequestMainMode(mmSelectKijun); break;
    default: break;
    }
}

void TPrepareMeasurementController::DoBack()
{
    switch (FMode) {
    case mmSelectPairingKey:
    case mmFinished: CloseWindow(); break;
    case mmSelectKijun: RequestMainMode(mmSelectPairingKey); break;
    // Returns to the page that led here, as several can.
    case mmNoPellaro: RequestMainMode(FPrevMode); break;
    case mmSelectPellaroKouji: RequestMainMode(mmSelectKijun); break;
    case mmSelectTransferType: RequestMainMode(mmSelectPellaroKouji); break;
    case mmSelectFileBook:
        // The confirmation page holds the blackboards of the books registered so far;
        // a transfer of data alone has none.
        RequestMainMode(FTransferDataType == tdtKokuban && !RegistedFileBooks().empty() ? mmConfirmRegistKokuban
                                                                                        : mmSelectTransferType);
        break;
    case mmSelectKokuban:
    case mmConfirmRegistKokuban: RequestMainMode(mmSelectFileBook); break;
    case mmAddKokuban:
    case mmSelectOrganizeInfo: RequestMainMode(mmSelectKokuban); break;
    default: break;
    }
}

// Returning false keeps the window open: the construction page also steps back to the mode before
// it, while the transfer type page just stays.
bool TPrepareMeasurementController::CanCloseOnProcessExists()
{
    switch (FMode) {
    case mmSelectPellaroKouji: RequestMainMode(FPrevMode); return false;
    case mmSelectTransferType: return false;
    default: return true;
    }
}

void TPrepareMeasurementController::CloseQuery()
{
    if (FClosing)
        return;
    // From now on no answer of a question still open and no report reaches the wizard.
    FClosing = true;
    // Requests and waiting work are dropped before the jobs stop, so the end of a stopped job
    // finds nothing left to start.
    DropRequestedMode();
    FAfterJobs.clear();
    // Idle steps give null here, so one line is logged for each job that is really running.
    for (TWorker* worker : std::initializer_list<TWorker*>{ArchivesImporter(), DekigataImporter(), DataTransfer(),
                                                           Initializer(), TmplDownloader(), KoujiMasterImporter(),
                                                           PDFCreator()})
        if (worker)
            WriteLog(kLogTag, QStringLiteral("Closing : a job is stopped"));
    StopJobs();
    // Set directly, because a request would wait for another turn of the event loop.
    SetMainMode(mmNone);
}

// ---------------------------------------------------------------------------------
// Installations

void TPrepareMeasurementController::SelectCommandBookShelf()
{
    // A construction given by the command skips the kijun and construction pages and goes straight
    // to listing its books.
    if (FKouji.TakeCommandBookShelf())
        StartArchiveImport();
    else
        RequestMainMode(mmSelectKijun);
}

// ---------------------------------------------------------------------------------
// Choices of the pages

void TPrepareMeasurementController::TransferTypeChanged(TTransferDataType type)
{
    // Only the page's copy changes; DoNext takes it over.
    FPageTransferDataType = type;
    FView.SetNextEnabled(type != tdtNone);
}

void TPrepareMeasurementController::FileBookSelectionChanged(int selectedCount)
{
    FView.SetNextEnabled(selectedCount > 0);
}

void TPrepareMeasurementController::OrganizeInfoChanged(bool selected) { FView.SetNextEnabled(selected); }

void TPrepareMeasurementController::ConfirmSelectionChanged(int selectedCount)
{
    FPdfEnabled = selectedCount > 0;
    FView.UpdateButtons();
}

void TPrepareMeasurementController::SetKokubanColor(TKokubanColor value)
{
    // The second argument tells the step whether the blackboard page is the one on display.
    FTmpl.SetKokubanColor(value, FMode == mmSelectKokuban);
}

void TPrepareMeasurementController::ButtonClicked(TMeasureButton button)
{
    // Colour buttons are handled first, so the switch below has no cases for them.
    if (const std::optional<TKokubanColor> color = ButtonColor(button)) {
        SetKokubanColor(*color);
        return;
    }
    switch (button) {
    case TMeasureButton::AddPairingKey: SetManageMode(true); break;
    case TMeasureButton::AddPellaroKouji: AddPellaroKouji(); break;
    case TMeasureButton::AddKokuban: RequestMainMode(mmAddKokuban); break;
    case TMeasureButton::Pdf: PdfClicked(); break;
    default: break;  // the installation page's operations are the window's
    }
}

void TPrepareMeasurementController::KokubanConfirmed()
{
    FKouji.SaveKokubanChoice(FTmpl.KokubanType(), FTmpl.KokubanColor());
    // With pkkCals the books are not registered yet; TakeOrganizeInfo does that once a leaf is
    // chosen. For other kinds they are registered here already.
    FBooks.SetKokuban(FTmpl.KokubanType(), FTmpl.KokubanColor(), FKouji.KijunKind() != pkkCals);
    RequestMainMode(mmSelectOrganizeInfo);
}

// ---------------------------------------------------------------------------------
// Data import

void TPrepareMeasurementController::DekigataDataImported()
{
    // Data alone needs no blackboard, so the only step left is the question; the blackboard path
    // still has its pages ahead.
    if (FTransferDataType == tdtData)
        Ask(kConfirmDataTransfer, false, [this](bool yes) {
            if (yes)
                TransferConfirmed();
        });
    else
        RequestMainMode(mmSelectKokuban);
}

// ---------------------------------------------------------------------------------
// Transfer

void TPrepareMeasurementController::TransferConfirmed()
{
    // StartDataTransfer sends the registered books, so a data transfer first makes that set equal
    // to the selection. On the blackboard path the books were registered page by page, perhaps
    // over several rounds, and narrowing them to the current selection would lose earlier ones.
    if (FTransferDataType == tdtData)
        FBooks.RegistSelectedOnly();
    // The data import that asked may still be ending: the transfer starts after it.
    AfterSemaphoreJobs([this] { StartDataTransfer(); });
}

void TPrepareMeasurementController::StartDataTransfer()
{
    // The registered books are collected when the transfer starts, not when the question is
    // answered, so a wait in between uses the latest marks.
    FTransfer.Start({FTransferDataType, FKouji, FPairing.SelectedPairingInfos(), RegistedFileBooks()});
}

// ---------------------------------------------------------------------------------
// PDF

QString TPrepareMeasurementController::PdfFolder() { return TPdfStep::StartFolder(PdfFolderStore()); }

void TPrepareMeasurementController::ResetFolders() { PdfFolderStore().clear(); }

void TPrepareMeasurementController::PdfClicked()
{
    if (FMode != mmConfirmRegistKokuban || !FPdf.CanStart())
        return;
    // The count includes the empty places that fill up pages: books of 4 and 2 blackboards give 6
    // + 3 = 9. Without a path nothing is created.
    if (const std::optional<QString> path = FPdf.ChoosePath(int(PdfItems(FileBookPointers()).size())))
        StartPDFCreate(*path);
}

void TPrepareMeasurementController::StartPDFCreate(const QString& path)
{
    // Tested again here because a creator may have started since the click was accepted. The items
    // are also built anew, from the books as they are marked now.
    if (!FPdf.Creator())
        FPdf.Start(PdfItems(FileBookPointers()), FKouji.CompanyName(), path);
}
