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
#include "blackboard/KokubanWizardSteps.h"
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

// The pages of the wizard, in this order.
struct TPrepareMeasurementModes {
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
};

class TPrepareMeasurementController : public TKokubanWizardSteps<TPrepareMeasurementModes, TKoujiStep> {
public:
    TPrepareMeasurementController(IPrepareMeasurementView& view, QObject* parent = nullptr);
    ~TPrepareMeasurementController() override;
    void DoNext() override;
    void DoBack() override;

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

    // Inputs of the first menu.
    void SetCommandDocumentId(int value) { FCommandDocumentId = value; }
    int CommandDocumentId() const { return FCommandDocumentId; }

    // A page change applied on the next turn of the event loop.
    void RequestMainMode(TMainMode mode);

    bool ButtonShown(TMeasureButton button) const;
    bool ButtonEnabled(TMeasureButton button) const;
    void ButtonClicked(TMeasureButton button);

    // Page reports.
    void TransferTypeChanged(TTransferDataType type);
    void FileBookSelectionChanged(int selectedCount);
    void OrganizeInfoChanged(bool selected);
    void ConfirmSelectionChanged(int selectedCount);
    void SetKokubanColor(TKokubanColor value);

    // State the pages are built from.
    TTransferDataType TransferDataType() const { return FTransferDataType; }
    const std::vector<std::shared_ptr<TDekigataFileBook>>& FileBooks() const { return FBooks.Books(); }
    std::vector<TDekigataFileBook*> FileBookPointers() const { return FBooks.Pointers(); }
    std::vector<TDekigataFileBook*> RegistedFileBooks() const { return FBooks.Registed(); }
    std::vector<std::shared_ptr<TDekigataFileBook>> SelectedFileBooks() const { return FBooks.Selected(); }
    QString NoPellaroText() const;
    const QStringList& SavedPDFFileList() const { return FReports.SavedPDFFileList(); }

    // Running jobs (empty when none runs).
    TDekigataArchiveImporter* ArchivesImporter() const { return FBooks.Importer(); }
    TDekigataDataImporter* DekigataImporter() const { return FImport.Importer(); }
    TDekigataDataTransfer* DataTransfer() const { return FTransfer.Transfer(); }
    bool AnyJobRunning() const;

    // The jobs.
    void StartArchiveImport() { FBooks.Start(FKouji.KoujiId()); }
    void StartDekigataDataImport() { FImport.Start(FKouji.KoujiId(), SelectedFileBooks()); }
    void StartKokubanInitialize() { FTmpl.StartInitializer(); }
    void StartTmplDownload()
    {
        if (FMode == mmAddKokuban)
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

    // Every job is asked to stop and let go.
    void CloseQuery() override;
    bool CanCloseOnProcessExists() override;

private:
    // The installations are listed on the next turn of the event loop.
    void StartSteps() override { RequestMainMode(mmInitPairingInfos); }
    void ApplyRequestedMode();
    // Every job is asked to stop and let go.
    void StopJobs();
    void SetManageMode(bool value) { FPairing.SetManageMode(value); }
    void UpdateNextOnPairingPage() { FPairing.UpdateNextOnPairingPage(); }
    void SelectCommandBookShelf();
    // Runs fn once no job that holds the semaphore runs (at once when none does).
    void AfterSemaphoreJobs(std::function<void()> fn);
    bool SemaphoreJobRunning() const;
    void SemaphoreJobEnded();
    void DekigataDataImported();
    TStepPage PageOf(TMainMode mode) const;
    void EnterStep(TMainMode mode) override;

    IPrepareMeasurementView& FView;
    TDekigataStepReports FDekigataReports;
    TFileBookStep FBooks;
    TDekigataImportStep FImport;
    TDekigataTransferStep FTransfer;
    TTransferDataType FTransferDataType = tdtNone;
    TTransferDataType FPageTransferDataType = tdtNone;
    bool FPdfEnabled = false;
    int FCommandDocumentId = 0;
    std::vector<std::function<void()>> FAfterJobs;
};

// What the controller asks of its window.
// What the shared phases ask of it (the progress, Next and Back, the manage mode, the
// messages of the album product, the template pages, the job semaphore, the PDF save)
// is in IKokubanStepView and the views it builds on.
class IPrepareMeasurementView : public virtual IKokubanStepView {
public:
    virtual ~IPrepareMeasurementView() = default;

    // Replaces the page by the one of the step (none for the steps without a page);
    // the page is built from the controller's state.
    virtual void ShowPage(TPrepareMeasurementController::TMainMode mode) = 0;
    // Runs fn with the common window's handling of what it raises.
    virtual void Guard(const std::function<void()>& fn) = 0;
};
