#pragma once
// The decisions of the measurement preparation wizard, without widgets: its pages and
// what each shows, Next and Back, the questions between the steps, and the jobs it
// hands to workers (listing the construction's file books, reading their data, the
// photo-organisation tree, preparing and downloading templates, the PDF list and the
// transfer to the as-built tablets) with the handling of each report.
//
// The window (TPrepareMeasurementForm) implements the view: it builds the page of the
// current step from the controller's state, forwards its pages' choices and its
// buttons, and answers the questions through the overlay confirm dialog.
//
// Everything handed to a job is shared or copied (file books, installations, the
// blackboards of the PDF), so closing the window never leaves a job with a pointer
// into it. Closing asks every job to stop and lets go of it; from then on no report
// and no answer reaches the wizard. The reading of the file books, the reading of
// their data and the transfer each hold the window's job semaphore from their start
// to their end, so a start-up command that arrives meanwhile cannot close the window.

#include "album/KoujiMasterImporter2.h"
#include "album/PellaroBookShelf.h"
#include "asbuilt/DekigataImportStep.h"
#include "asbuilt/DekigataStepReports.h"
#include "asbuilt/DekigataTransferStep.h"
#include "asbuilt/FileBookStep.h"
#include "asbuilt/TransferDataType.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanStepReports.h"
#include "blackboard/KokubanTmplStep.h"
#include "blackboard/KoujiMasterStep.h"
#include "blackboard/KoujiStep.h"
#include "blackboard/PdfStep.h"
#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/PairingInfo.h"
#include "blackboard/PairingStep.h"
#include "blackboard/TmplCacheItem.h"
#include "blackboard/TmplDownloader.h"
#include "shell/AppTypes.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TKoujiMasterItem;
class IPrepareMeasurementView;

// The wizard's own bitmap buttons.
enum class TMeasureButton {
    SerialGroup,
    SerialEdit,
    SerialDelete,
    AddPairingKey,
    AddKokuban,
    Green,
    White,
    Black,
    Yellow,
    Pdf,
    AddPellaroKouji,
};

class TPrepareMeasurementController : public QObject {
    Q_OBJECT
public:
    // The pages of the wizard, in this order.
    enum TMainMode {
        mmNone,
        mmInitPairingInfos,
        mmSelectPairingKey,
        mmNoPellaro,
        mmSelectKijun,
        mmSelectPellaroKouji,
        mmSelectTransferType,
        mmSelectFileBook,
        mmInitializeKokuban,
        mmSelectKokuban,
        mmAddKokuban,
        mmSelectOrganizeInfo,
        mmConfirmRegistKokuban,
        mmFinished,
    };
    static QString ModeName(TMainMode mode);

    // Texts the tests and the window share.
    static inline const QString& kCommunicationRetry = TPairingStep::kCommunicationRetry;
    static inline const QString& kNoTransferData = TFileBookStep::kNoTransferData;
    static inline const QString& kDekigataRunningRetry = TDekigataStepReports::kDekigataRunningRetry;
    static inline const QString& kCliNotInstalled = TDekigataStepReports::kCliNotInstalled;
    // Without the code for 0 and 200.
    static QString CliErrorCodeText(int code) { return TDekigataStepReports::CliErrorCodeText(code, false); }
    static inline const QString& kNoTransferableData = TDekigataImportStep::kNoTransferableData;
    static QString StationText(bool blank, bool duplicate) { return TDekigataImportStep::StationText(blank, duplicate); }
    static QString SymbolText(bool blank, bool duplicate) { return TDekigataImportStep::SymbolText(blank, duplicate); }
    static const QString kConfirmDataTransfer;
    static const QString kConfirmKokubanTransfer;
    static inline const QString& kTransferTitle = TDekigataTransferStep::kTransferTitle;
    static inline const QString& kTransferFailed = TDekigataTransferStep::kTransferFailed;
    static inline const QString& kTransferAborted = TDekigataTransferStep::kTransferAborted;

    TPrepareMeasurementController(IPrepareMeasurementView& view, QObject* parent = nullptr);
    ~TPrepareMeasurementController() override;

    // Inputs of the first menu.
    void SetCommandKoujiId(int value) { FCommandKoujiId = value; }
    int CommandKoujiId() const { return FCommandKoujiId; }
    void SetCommandDocumentId(int value) { FCommandDocumentId = value; }
    int CommandDocumentId() const { return FCommandDocumentId; }
    // Result read by the first menu.
    bool PellaroBooted() const { return FPellaroBooted; }

    // The window's first idle: the wizard starts (once).
    void FirstIdle();
    void SetMainMode(TMainMode mode);
    // A page change applied on the next turn of the event loop.
    void RequestMainMode(TMainMode mode);
    TMainMode MainMode() const { return FMainMode; }
    TMainMode PrevMode() const { return FPrevMode; }
    bool ModeRequested() const { return FNextModeExists; }
    void DoNext();
    void DoBack();
    // The window is closing: every job is asked to stop and let go; no report and no
    // answer reaches the wizard afterwards.
    void CloseQuery();
    bool Closing() const { return FClosing; }
    // Asked by the common window after its message that the album product must be quit.
    bool CanCloseOnProcessExists();

    bool ButtonShown(TMeasureButton button) const;
    bool ButtonEnabled(TMeasureButton button) const;
    bool BackShown() const { return !(FMainMode == mmSelectPairingKey && FPairing.ManageMode()); }
    bool ColorSelected(TKokubanColor color) const { return FTmpl.KokubanColor() == color; }
    void ButtonClicked(TMeasureButton button);

    // Page reports.
    void SerialIdActionsChanged(bool group, bool comment, bool del)
    {
        FPairing.SerialIdActionsChanged(group, comment, del);
    }
    void SelectIdChanged(const TPairingInfoArray& infos) { FPairing.SelectIdChanged(infos); }
    void DeleteSerialId(const TPairingInfoPtr& info) { FPairing.DeleteSerialId(info); }
    void SelectKijun(TPellaroKijunKind value) { FKouji.SelectKijun(value); }
    void BookShelfSelected(const TPellaroBookShelf* bks) { FKouji.BookShelfSelected(bks); }
    void TransferTypeChanged(TTransferDataType type);
    void FileBookSelectionChanged(int selectedCount);
    void KokubanSelected(int kokubanType) { FTmpl.KokubanSelected(kokubanType); }
    void TmplsSelected(const TTmplCacheItemArray& tmpls) { FTmpl.TmplsSelected(tmpls); }
    void OrganizeInfoChanged(bool selected);
    void ConfirmSelectionChanged(int selectedCount);
    void SetKokubanColor(TKokubanColor value);

    // State the pages are built from.
    TTargetAppType TargetAppType() const { return tatDekigata; }
    const TPairingInfoArray& PairingInfos() const { return FPairing.PairingInfos(); }
    const TPairingInfoArray& SelectedPairingInfos() const { return FPairing.SelectedPairingInfos(); }
    bool ManageMode() const { return FPairing.ManageMode(); }
    TPellaroKijunKind KijunKind() const { return FKouji.KijunKind(); }
    TPellaroKijunGroups KijunGroups() const { return FKouji.KijunGroups(); }
    int KoujiId() const { return FKouji.KoujiId(); }
    const QString& KoujiName() const { return FKouji.KoujiName(); }
    const QString& CompanyName() const { return FKouji.CompanyName(); }
    const QString& BookShelfDirectory() const { return FKouji.BookShelfDirectory(); }
    int CalsReferenceNumber() const { return FKouji.CalsReferenceNumber(); }
    TTransferDataType TransferDataType() const { return FTransferDataType; }
    const std::vector<std::shared_ptr<TDekigataFileBook>>& FileBooks() const { return FBooks.Books(); }
    std::vector<TDekigataFileBook*> FileBookPointers() const { return FBooks.Pointers(); }
    std::vector<TDekigataFileBook*> RegistedFileBooks() const { return FBooks.Registed(); }
    std::vector<std::shared_ptr<TDekigataFileBook>> SelectedFileBooks() const { return FBooks.Selected(); }
    int KokubanType() const { return FTmpl.KokubanType(); }
    TKokubanColor KokubanColor() const { return FTmpl.KokubanColor(); }
    const TKokubanTypes& InitializedKokubanTypes() const { return FTmpl.InitializedKokubanTypes(); }
    std::vector<int> PriorityKokubanTypes() const { return FPairing.PriorityKokubanTypes(); }
    int SavedKokubanType() const { return FKouji.SavedKokubanType(); }
    TKoujiMasterItem* KoujiMasterRoot() const { return FMaster.Root(); }
    QString NoPellaroText() const;
    const QStringList& SavedPDFFileList() const { return FReports.SavedPDFFileList(); }

    // Running jobs (empty when none runs).
    TDekigataArchiveImporter* ArchivesImporter() const { return FBooks.Importer(); }
    TDekigataDataImporter* DekigataImporter() const { return FImport.Importer(); }
    TDekigataDataTransfer* DataTransfer() const { return FTransfer.Transfer(); }
    TKokubanTmplInitializer* Initializer() const { return FTmpl.Initializer(); }
    TTmplDownloader* TmplDownloader() const { return FTmpl.TmplDownloader(); }
    TKoujiMasterImporter2* KoujiMasterImporter() const { return FMaster.Importer(); }
    TPDFCreator* PDFCreator() const { return FPdf.Creator(); }
    bool AnyJobRunning() const;

    // The jobs.
    void ListupPairingInfos() { FPairing.ListupPairingInfos(); }
    void StartArchiveImport() { FBooks.Start(FKouji.KoujiId()); }
    void StartKoujiMasterImport(bool useMaster) { FMaster.Start(useMaster); }
    void StartDekigataDataImport() { FImport.Start(FKouji.KoujiId(), SelectedFileBooks()); }
    void StartKokubanInitialize() { FTmpl.StartInitializer(); }
    void StartTmplDownload()
    {
        if (FMainMode == mmAddKokuban)
            FTmpl.StartDownloader();
    }
    void KokubanConfirmed();
    void TransferConfirmed();
    void StartDataTransfer();
    void PdfClicked();
    // The blackboards of the PDF: every registered and selected book's, each book
    // padded with empty places to a multiple of 3. Returns the entries' count.
    static std::vector<const TKokubanDataItem*> PdfItems(const std::vector<TDekigataFileBook*>& books)
    {
        return TFileBookStep::PdfItems(books);
    }
    void StartPDFCreate(const QString& path);

    // The folder the PDF save starts in (the Pictures folder at first).
    static QString PdfFolder();
    static void ResetFolders();

signals:
    void ModeChanged(TMainMode mode);

private:
    struct TPage {
        QString Title;
        bool Alert = false;
        bool Back = false;
        bool Next = false;
    };
    TPage PageOf(TMainMode mode) const;
    void EnterPage(TMainMode mode);
    void ApplyRequestedMode();
    // Every job is asked to stop and let go.
    void StopJobs();
    void SetManageMode(bool value) { FPairing.SetManageMode(value); }
    void UpdateNextOnPairingPage() { FPairing.UpdateNextOnPairingPage(); }
    void SelectCommandBookShelf();
    void CloseWindow();
    void Message(const QString& text, bool large = false, std::function<void()> after = {});
    void Ask(const QString& text, bool oneButton, bool large, std::function<void(bool)> answer);
    std::function<void(bool)> Bound(std::function<void(bool)> answer);
    // Runs fn once no job that holds the semaphore runs (at once when none does).
    void AfterSemaphoreJobs(std::function<void()> fn);
    bool SemaphoreJobRunning() const;
    void SemaphoreJobEnded();
    void DekigataDataImported();

    IPrepareMeasurementView& FView;
    bool FFirstInitialized = false;
    TMainMode FPrevMode = mmNone;
    TMainMode FMainMode = mmNone;
    TMainMode FNextMode = mmNone;
    bool FNextModeExists = false;
    TPairingStep FPairing;
    TKokubanStepReports FReports;
    TDekigataStepReports FDekigataReports;
    TKoujiStep FKouji;
    TKokubanTmplStep FTmpl;
    TKoujiMasterStep FMaster;
    TPdfStep FPdf;
    TFileBookStep FBooks;
    TDekigataImportStep FImport;
    TDekigataTransferStep FTransfer;
    TTransferDataType FTransferDataType = tdtNone;
    TTransferDataType FPageTransferDataType = tdtNone;
    bool FPdfEnabled = false;
    int FCommandKoujiId = 0;
    int FCommandDocumentId = 0;
    bool FPellaroBooted = false;
    bool FClosing = false;
    std::vector<std::function<void()>> FAfterJobs;
};

// What the controller asks of its window.
// What the shared phases ask of it (the progress, Next and Back, the manage mode, the
// messages of the album product, the template pages, the job semaphore, the PDF save)
// is in IKokubanStepView and the views it builds on.
class IPrepareMeasurementView : public virtual IKokubanStepView {
public:
    using TAnswer = std::function<void(bool)>;
    virtual ~IPrepareMeasurementView() = default;

    // Replaces the page by the one of the step (none for the steps without a page);
    // the page is built from the controller's state.
    virtual void ShowPage(TPrepareMeasurementController::TMainMode mode) = 0;
    virtual void SetTitle(const QString& text, bool alert) = 0;
    // The bitmap buttons, Back's visibility and the faces of Next and Back are shown
    // again from the controller's state.
    virtual void UpdateButtons() = 0;
    // The overlay confirm dialog (large: font size 14); answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, bool large, TAnswer answer) = 0;
    // Runs fn with the common window's handling of what it raises.
    virtual void Guard(const std::function<void()>& fn) = 0;
};
