#pragma once
// The decisions of the blackboard registration wizard, without widgets: its steps and
// the page each shows, Next and Back, the checks and questions between the steps, the
// choice of the installations, the construction and the template, and the long jobs it
// hands to workers (preparing and downloading templates, reading the photo-organisation
// tree, exporting the package, writing the PDF) with the handling of each report.
//
// The window (TRegistKokubanForm) implements the view: it builds the page of a step
// from the controller's state, forwards its pages' choices and its buttons, and answers
// the questions through the overlay confirm dialog. Every report of a worker reaches
// the controller on the main thread, only while the controller exists, and only from
// the worker in its field: a report of a worker it let go is ignored.

#include "album/KoujiCache.h"
#include "album/KoujiMasterImporter2.h"
#include "album/PellaroBookShelf.h"
#include "blackboard/IPadKokubanExporter.h"
#include "blackboard/KokubanData.h"
#include "blackboard/KokubanStepReports.h"
#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/KokubanTypeList.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/PairingInfo.h"
#include "blackboard/PairingStep.h"
#include "blackboard/RegistChoices.h"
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


// The wizard's own bitmap buttons.
enum class TRegistButton {
    AddMamezu,
    AddPhotoInfo,
    AddKokuban,
    Green,
    White,
    Black,
    Yellow,
    AddPairingKey,
    Pdf,
    Text,
    SelectPellaroKouji,
    AddPellaroKouji,
    SerialGroup,
    SerialEdit,
    SerialDelete,
};

class IRegistKokubanView;

class TRegistKokubanController : public QObject {
    Q_OBJECT
public:
    // The steps of the wizard, in this order.
    enum TMainMode {
        mmNone,
        mmInitPairingInfos,
        mmSelectPairingKey,
        mmSelectTCIMUse,
        mmSelectKijun,
        mmSelectPadKouji,
        mmSelectPellaroKouji,
        mmInitializeKokuban,
        mmSelectKokuban,
        mmAddKokuban,
        mmNoPellaro,
        mmSelectOrganizeInfo,
        mmCalsData,
        mmNormalData,
        mmConfirmRegistKokuban,
        mmAborted,
        mmFailed,
        mmFinished,
    };
    static QString ModeName(TMainMode mode);

    static const QString kTitleInitPairingInfos;
    static const QString kCommunicationRetry;
    static const QString kNoNewKokuban;
    // Next on the template page while it offers no template to choose.
    static const QString kNoKokubanToSelect;

    TRegistKokubanController(IRegistKokubanView& view, TTargetAppType app, QObject* parent = nullptr);
    ~TRegistKokubanController() override;

    // Inputs of the first menu.
    void SetSupportNewKokubanColor(bool value);
    bool SupportNewKokubanColor() const { return FSupportNewKokubanColor; }
    void SetCommandKoujiId(int value) { FCommandKoujiId = value; }
    int CommandKoujiId() const { return FCommandKoujiId; }
    // Results read by the first menu.
    bool PellaroBooted() const { return FPellaroBooted; }

    // The window's first idle: the wizard starts (once).
    void FirstIdle();
    void SetMainMode(TMainMode mode);
    TMainMode MainMode() const { return FMode; }
    void DoNext();
    void DoBack();
    // The window is closing: workers stopped or let go, the step becomes mmNone.
    void CloseQuery();
    // Asked by the common window after its message that the album product must be quit.
    bool CanCloseOnProcessExists();

    // Whether a bitmap button shows on the current step.
    bool ButtonShown(TRegistButton button) const;
    bool ButtonEnabled(TRegistButton button) const;
    bool BackShown() const { return !(FMode == mmSelectPairingKey && FPairing.ManageMode()); }
    bool TCIMMarkShown() const;
    bool ColorSelected(TKokubanColor color) const { return FKokubanColor == color; }
    // The bitmap buttons' clicks.
    void ButtonClicked(TRegistButton button);
    // The small-diagram dialog's files and the alignment dialog's value go to the view's
    // editor: the window handles those two buttons itself.

    // Page reports.
    void SerialIdActionsChanged(bool group, bool comment, bool del)
    {
        FPairing.SerialIdActionsChanged(group, comment, del);
    }
    void SelectIdChanged(const TPairingInfoArray& infos) { FPairing.SelectIdChanged(infos); }
    void DeleteSerialId(const TPairingInfoPtr& info) { FPairing.DeleteSerialId(info); }
    void SelectUse(TTCIMUse value);
    void SelectKijun(TPellaroKijunKind value);
    void KoujiCacheSelected(const TKoujiCacheItem* item);
    void BookShelfSelected(const TPellaroBookShelf* bks);
    void KokubanSelected(int kokubanType);
    void TmplsSelected(const TTmplCacheItemArray& tmpls);
    void OrganizeInfoChanged(bool selected);
    // The colour choice (with the fallback of colours not offered).
    void SetKokubanColor(int value);

    // State the pages are built from.
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    const TPairingInfoArray& PairingInfos() const { return FPairing.PairingInfos(); }
    const TPairingInfoArray& SelectedPairingInfos() const { return FPairing.SelectedPairingInfos(); }
    bool ManageMode() const { return FPairing.ManageMode(); }
    TTCIMUse TCIMUse() const { return FTCIMUse; }
    TPellaroKijunKind KijunKind() const { return FKijunKind; }
    TPellaroKijunGroups KijunGroups() const;
    int CalsReferenceNumber() const { return FCalsReferenceNumber; }
    int KoujiId() const { return FKoujiId; }
    const QString& KoujiName() const { return FKoujiName; }
    const QString& CompanyName() const { return FCompanyName; }
    const QString& BookShelfDirectory() const { return FBookShelfDirectory; }
    bool UsePellaroKouji() const { return FUsePellaroKouji; }
    int KokubanType() const { return FKokubanType; }
    TKokubanColor KokubanColor() const { return FKokubanColor; }
    const TKokubanTypes& InitializedKokubanTypes() const { return FInitializedKokubanTypes; }
    // The union of the chosen installations' preferred types, ascending.
    std::vector<int> PriorityKokubanTypes() const { return FPairing.PriorityKokubanTypes(); }
    // The per-construction template type saved for the construction.
    int SavedKokubanType() const;
    // The constructions of the construction cache of the chosen kind's groups.
    TKoujiCacheItemList KoujiCacheItems() const;
    TKoujiCacheItem* SelectedKoujiCacheItem() const;
    TKoujiMasterItem* KoujiMasterRoot() const { return FKoujiMasterRoot.get(); }
    bool KoujiMasterRootIsPellaroMaster() const { return FKoujiMasterRootIsPellaroMaster; }
    const std::vector<std::unique_ptr<TKokubanData>>& KokubanDataList() const { return FKokubanDataList; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    QString NoPellaroText() const;
    QString FinishedText() const;

    // Running workers (empty when none runs).
    TKokubanTmplInitializer* Initializer() const { return FInitializer; }
    TTmplDownloader* TmplDownloader() const { return FTmplDownloader; }
    TKoujiMasterImporter2* KoujiMasterImporter() const { return FKoujiMasterImporter2; }
    TIPadKokubanExporter* Exporter() const { return FExporter; }
    TPDFCreator* PDFCreator() const { return FPDFCreator; }

    // The jobs.
    void ListupPairingInfos() { FPairing.ListupPairingInfos(); }
    void StartExport();
    void StartTmplInitializer();
    void StartTmplDownloader();
    void StartKoujiMasterImport(bool usePellaroMaster);
    void PdfClicked();
    void StartPdfCreator(const QString& path);

    // The folders the saves start in, for the life of the process: the last saved PDF's
    // (the Pictures folder at first) and the last saved partner-system file's (the
    // desktop at first).
    static QString PdfFolder();
    static QString WzbFolder();
    static void ResetFolders();
    // "黒板プレビュー_mmddhhnnss.pdf" of the time.
    static QString DefaultPdfFileName(const QDateTime& now);

signals:
    // The step changed (for the log and tests).
    void ModeChanged(TMainMode mode);

private:
    struct TStepPage {
        QString Title;
        bool Alert = false;
        bool Back = false;
        bool Next = false;
    };
    TStepPage PageOf(TMainMode mode) const;
    void EnterStep(TMainMode mode);
    void SetManageMode(bool value) { FPairing.SetManageMode(value); }
    void UpdateNextOnPairingPage() { FPairing.UpdateNextOnPairingPage(); }
    void FreeKokubans();
    void FreeKokubanTree();
    void LookupBookShelf();
    void CheckKouji();
    void ConfirmKokubanChoice();
    void StoreKokubanChoice();
    void AskTreeCount();
    void AskGridCount();
    void AddPhotoInfo();
    void CloseWindow();
    void Message(const QString& text, std::function<void()> after = {});
    // The view's questions; their answers reach the wizard only while it is not closing.
    void Ask(const QString& text, bool oneButton, std::function<void(bool)> answer);
    std::function<void(bool)> Bound(std::function<void(bool)> answer);

    // Worker reports.
    void InitializerProgress(TKokubanTmplInitializer* sender, TKokubanTmplInitializerState state, int progress);
    void InitializerTerminated(TWorker* sender);
    void DownloaderProgress(TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress);
    void DownloaderTerminated(TWorker* sender);
    void ImporterProgress(TKoujiMasterImporter2* sender, TKoujiMasterImporter2::TCallbackType type, int progress);
    void ImporterTerminated(TWorker* sender);
    void ImportFinished(TKoujiMasterImporter2* sender);
    void ExporterProgress(TIPadKokubanExporter* sender, TIPadKokubanExporterCallbackType type, int progress);
    void ExporterWzbFileCreated(TIPadKokubanExporter* sender, const QString& path, bool& copied);
    void ExporterTerminated(TWorker* sender);
    void PdfProgress(TPDFCreator* sender, TPDFCreatorCallbackType type, int progress);
    void PdfTerminated(TWorker* sender);

    IRegistKokubanView& FView;
    TTargetAppType FTargetAppType;
    TMainMode FMode = mmNone;
    TMainMode FPrevMode = mmNone;
    TPellaroKijunKind FKijunKind = pkkUnknown;
    TTCIMUse FTCIMUse = tcimUnknown;
    int FCalsReferenceNumber = 0;
    int FKoujiId = 0;
    QString FKoujiName;
    QString FCompanyName;
    QString FBookShelfDirectory;
    bool FUsePellaroKouji = false;
    int FKokubanType = -1;
    TKokubanColor FKokubanColor = kcGreen;
    bool FKokubanInitialized = false;
    TKokubanTypes FInitializedKokubanTypes;
    TPairingStep FPairing;
    TKokubanStepReports FReports;
    std::unique_ptr<TKoujiMasterItem> FKoujiMasterRoot;
    bool FKoujiMasterRootIsPellaroMaster = false;
    std::vector<std::unique_ptr<TKokubanData>> FKokubanDataList;
    QString FErrorMessage;
    TMainMode FNextMainMode = mmNone;
    bool FFirstInitialized = false;
    bool FSupportNewKokubanColor = false;
    int FCommandKoujiId = 0;
    std::unique_ptr<TPellaroBookShelf> FCommandBks;
    bool FPellaroBooted = false;
    bool FClosing = false;

    QPointer<TKokubanTmplInitializer> FInitializer;
    QPointer<TTmplDownloader> FTmplDownloader;
    QPointer<TKoujiMasterImporter2> FKoujiMasterImporter2;
    QPointer<TIPadKokubanExporter> FExporter;
    QPointer<TPDFCreator> FPDFCreator;
    TIPadKokubanExporterCallbackType FPreCallbackType = kectStarted;
};

// What the controller asks of its window.
// The progress, Next and Back, the buttons, the manage mode, the carried-over notice and
// closing are the installation step's view's, the messages of the album product and the
// opening of files the job reports'; here UpdateButtons also shows the colour
// marks and the mark of the partner-system mode again.
class IRegistKokubanView : public IKokubanStepView {
public:
    using TAnswer = std::function<void(bool)>;
    virtual ~IRegistKokubanView() = default;

    // Replaces the page by the one of the step (none for mmNone, mmInitPairingInfos
    // and mmInitializeKokuban); the page is built from the controller's state.
    virtual void ShowPage(TRegistKokubanController::TMainMode mode) = 0;
    virtual void SetTitle(const QString& text, bool alert) = 0;
    // The overlay confirm dialog; answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, TAnswer answer) = 0;
    // The blackboard confirmation overlay with the template's middle-size image.
    virtual void ConfirmKokuban(const QImage& image, TAnswer answer) = 0;
    // Hides the page frame (the export has finished; the next step replaces it).
    virtual void HidePage() = 0;
    // The common window's job semaphore.
    virtual bool TryBeginJob() = 0;
    virtual void EndJob() = 0;

    // The current page's state.
    virtual int PageKokubanType() const = 0;
    virtual TKokubanColor PageKokubanColor() const = 0;
    virtual void SetPageKokubanColor(TKokubanColor color) = 0;
    virtual TTmplCacheItemArray PageSelectedTmpls() const = 0;
    // The grid editor (mmNormalData).
    virtual int GridModifiedCount() const = 0;
    virtual void GridListupModified(std::vector<std::unique_ptr<TKokubanData>>* list) = 0;
    // The tree editor (mmCalsData).
    virtual int TreeKokubanCount() const = 0;
    virtual int TreeNewKokubanCount() const = 0;
    virtual void TreeRegistKokubanData() = 0;
    virtual std::vector<const TKokubanDataItem*> TreeKokubanItems() = 0;

    // The save of the partner-system file: the chosen path, nullopt when cancelled.
    virtual std::optional<QString> ChooseWzbPath(const QString& folder, const QString& fileName) = 0;
    // The save of the PDF: asks before overwriting any file that the output of count
    // blackboards would write; the chosen path, nullopt when cancelled.
    virtual std::optional<QString> ChoosePdfPath(const QString& folder, const QString& fileName, int count) = 0;
    // Whether a PDF viewer is registered; its notice otherwise.
    virtual bool CheckPdfViewer() = 0;
    virtual void ShowNoPdfInfo() = 0;
};

