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
#include "asbuilt/DekigataArchiveImporter.h"
#include "asbuilt/DekigataDataImporter.h"
#include "asbuilt/DekigataDataTransfer.h"
#include "asbuilt/TransferDataType.h"
#include "blackboard/DekigataFileBook.h"
#include "blackboard/KokubanStepReports.h"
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
    static const QString kCommunicationRetry;
    static const QString kNoTransferData;
    static const QString kDekigataRunningRetry;
    static const QString kCliNotInstalled;
    static QString CliErrorCodeText(int code);
    static const QString kNoTransferableData;
    static QString StationText(bool blank, bool duplicate);
    static QString SymbolText(bool blank, bool duplicate);
    static const QString kConfirmDataTransfer;
    static const QString kConfirmKokubanTransfer;
    static const QString kTransferTitle;
    static const QString kTransferFailed;
    static const QString kTransferAborted;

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
    bool ColorSelected(TKokubanColor color) const { return FKokubanColor == color; }
    void ButtonClicked(TMeasureButton button);

    // Page reports.
    void SerialIdActionsChanged(bool group, bool comment, bool del)
    {
        FPairing.SerialIdActionsChanged(group, comment, del);
    }
    void SelectIdChanged(const TPairingInfoArray& infos) { FPairing.SelectIdChanged(infos); }
    void DeleteSerialId(const TPairingInfoPtr& info) { FPairing.DeleteSerialId(info); }
    void SelectKijun(TPellaroKijunKind value);
    void BookShelfSelected(const TPellaroBookShelf* bks);
    void TransferTypeChanged(TTransferDataType type);
    void FileBookSelectionChanged(int selectedCount);
    void KokubanSelected(int kokubanType);
    void TmplsSelected(const TTmplCacheItemArray& tmpls);
    void OrganizeInfoChanged(bool selected);
    void ConfirmSelectionChanged(int selectedCount);
    void SetKokubanColor(TKokubanColor value);

    // State the pages are built from.
    TTargetAppType TargetAppType() const { return tatDekigata; }
    const TPairingInfoArray& PairingInfos() const { return FPairing.PairingInfos(); }
    const TPairingInfoArray& SelectedPairingInfos() const { return FPairing.SelectedPairingInfos(); }
    bool ManageMode() const { return FPairing.ManageMode(); }
    TPellaroKijunKind KijunKind() const { return FKijunKind; }
    TPellaroKijunGroups KijunGroups() const;
    int KoujiId() const { return FKoujiId; }
    const QString& KoujiName() const { return FKoujiName; }
    const QString& CompanyName() const { return FCompanyName; }
    const QString& BookShelfDirectory() const { return FBookShelfDirectory; }
    int CalsReferenceNumber() const { return FCalsReferenceNumber; }
    TTransferDataType TransferDataType() const { return FTransferDataType; }
    const std::vector<std::shared_ptr<TDekigataFileBook>>& FileBooks() const { return FDekigataFileBooks; }
    std::vector<TDekigataFileBook*> FileBookPointers() const;
    std::vector<TDekigataFileBook*> RegistedFileBooks() const;
    std::vector<std::shared_ptr<TDekigataFileBook>> SelectedFileBooks() const;
    int KokubanType() const { return FKokubanType; }
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    const TKokubanTypes& InitializedKokubanTypes() const { return FInitializedKokubanTypes; }
    std::vector<int> PriorityKokubanTypes() const { return FPairing.PriorityKokubanTypes(); }
    int SavedKokubanType() const;
    TKoujiMasterItem* KoujiMasterRoot() const { return FKoujiMasterRoot.get(); }
    QString NoPellaroText() const;
    const QStringList& SavedPDFFileList() const { return FReports.SavedPDFFileList(); }

    // Running jobs (empty when none runs).
    TDekigataArchiveImporter* ArchivesImporter() const { return FArchivesImporter; }
    TDekigataDataImporter* DekigataImporter() const { return FDekigataImporter; }
    TDekigataDataTransfer* DataTransfer() const { return FDataTransfer; }
    TKokubanTmplInitializer* Initializer() const { return FInitializer; }
    TTmplDownloader* TmplDownloader() const { return FTmplDownloader; }
    TKoujiMasterImporter2* KoujiMasterImporter() const { return FKoujiMasterImporter2; }
    TPDFCreator* PDFCreator() const { return FPDFCreator; }
    bool AnyJobRunning() const;

    // The jobs.
    void ListupPairingInfos() { FPairing.ListupPairingInfos(); }
    void StartArchiveImport();
    void StartKoujiMasterImport(bool useMaster);
    void StartDekigataDataImport();
    void StartKokubanInitialize();
    void StartTmplDownload();
    void KokubanConfirmed();
    void TransferConfirmed();
    void StartDataTransfer();
    void PdfClicked();
    // The blackboards of the PDF: every registered and selected book's, each book
    // padded with empty places to a multiple of 3. Returns the entries' count.
    static std::vector<const TKokubanDataItem*> PdfItems(const std::vector<TDekigataFileBook*>& books);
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
    void SetManageMode(bool value) { FPairing.SetManageMode(value); }
    void UpdateNextOnPairingPage() { FPairing.UpdateNextOnPairingPage(); }
    void SelectCommandBookShelf();
    void CloseWindow();
    void Message(const QString& text, bool large = false, std::function<void()> after = {});
    void Ask(const QString& text, bool oneButton, bool large, std::function<void(bool)> answer);
    std::function<void(bool)> Bound(std::function<void(bool)> answer);
    void ShowDekigataRunningRetry(std::function<void()> retry);
    void ShowCliNotInstalledError();
    void ShowCliErrorCode(int code);
    // Runs fn once no job that holds the semaphore runs (at once when none does).
    void AfterSemaphoreJobs(std::function<void()> fn);
    void SemaphoreJobEnded();
    void OrganizeInfoNext();

    // Worker reports.
    void ArchiveImportCallback(TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress);
    void ArchiveImportTerminated(TWorker* sender);
    void DekigataDataImportCallback(TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress);
    void DekigataDataImportTerminated(TWorker* sender);
    void KoujiMasterImportCallback(TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type,
                                   int progress);
    void KoujiMasterImportTerminated(TWorker* sender);
    void InitializerCallback(TKokubanTmplInitializer* sender, TKokubanTmplInitializerState state, int progress);
    void InitializerTerminated(TWorker* sender);
    void DownloaderCallback(TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress);
    void DownloaderTerminated(TWorker* sender);
    void DataTransferCallback(TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress);
    void DataTransferTerminated(TWorker* sender);
    void PdfCallback(TPDFCreator* sender, TPDFCreatorCallbackType type, int progress);
    void PdfTerminated(TWorker* sender);

    IPrepareMeasurementView& FView;
    bool FFirstInitialized = false;
    TMainMode FPrevMode = mmNone;
    TMainMode FMainMode = mmNone;
    TMainMode FNextMode = mmNone;
    bool FNextModeExists = false;
    TPairingStep FPairing;
    TKokubanStepReports FReports;
    TPellaroKijunKind FKijunKind = pkkUnknown;
    int FKoujiId = 0;
    QString FKoujiName;
    QString FBookShelfDirectory;
    QString FCompanyName;
    int FCalsReferenceNumber = 0;
    std::vector<std::shared_ptr<TDekigataFileBook>> FDekigataFileBooks;
    TTransferDataType FTransferDataType = tdtNone;
    TTransferDataType FPageTransferDataType = tdtNone;
    bool FKokubanInitialized = false;
    TKokubanTypes FInitializedKokubanTypes;
    int FKokubanType = -1;
    TKokubanColor FKokubanColor = kcGreen;
    std::unique_ptr<TKoujiMasterItem> FKoujiMasterRoot;
    bool FKoujiMasterRootIsPellaroMaster = false;
    bool FPdfEnabled = false;
    int FCommandKoujiId = 0;
    int FCommandDocumentId = 0;
    std::unique_ptr<TPellaroBookShelf> FCommandBks;
    bool FPellaroBooted = false;
    bool FClosing = false;
    std::vector<std::function<void()>> FAfterJobs;

    QPointer<TDekigataArchiveImporter> FArchivesImporter;
    QPointer<TDekigataDataImporter> FDekigataImporter;
    QPointer<TDekigataDataTransfer> FDataTransfer;
    QPointer<TKokubanTmplInitializer> FInitializer;
    QPointer<TTmplDownloader> FTmplDownloader;
    QPointer<TKoujiMasterImporter2> FKoujiMasterImporter2;
    QPointer<TPDFCreator> FPDFCreator;
};

// What the controller asks of its window.
// The progress, Next and Back, the buttons, the manage mode, the carried-over notice and
// closing are the installation step's view's, the messages of the album product and the
// opening of files the job reports'.
class IPrepareMeasurementView : public IKokubanStepView {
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
    virtual void ConfirmKokuban(const QImage& image, TAnswer answer) = 0;
    virtual bool TryBeginJob() = 0;
    virtual void EndJob() = 0;
    // Runs fn with the common window's handling of what it raises.
    virtual void Guard(const std::function<void()>& fn) = 0;

    // The current page's state.
    virtual int PageKokubanType() const = 0;
    virtual void SetPageKokubanColor(TKokubanColor color) = 0;
    virtual TTmplCacheItemArray PageSelectedTmpls() const = 0;

    // The save of the PDF: the chosen path, nullopt when cancelled.
    virtual std::optional<QString> ChoosePdfPath(const QString& folder, const QString& fileName, int count) = 0;
    virtual bool CheckPdfViewer() = 0;
    virtual void ShowNoPdfInfo() = 0;
};
