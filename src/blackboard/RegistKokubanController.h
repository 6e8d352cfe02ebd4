#pragma once
// The decisions of the blackboard registration wizard, without widgets: its steps and
// the page each shows, Next and Back, the checks and questions between the steps, the
// choice of the installations, the construction and the template, and the long jobs it
// hands to workers (preparing and downloading templates, reading the photo-organisation
// tree, exporting the package, writing the PDF) with the handling of each report.
//
// Each phase with its own state and jobs is a small class the controller owns: the
// installations (TPairingStep), the construction (TRegistKoujiStep), the templates
// (TKokubanTmplStep), the photo-organisation tree (TKoujiMasterStep), the editors'
// blackboards (TKokubanEditStep), the export (TKokubanExportStep) and the PDF
// (TPdfStep); the controller keeps the steps, Next and Back, and wires the phases.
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
#include "blackboard/KokubanEditStep.h"
#include "blackboard/KokubanExportStep.h"
#include "blackboard/KokubanStepReports.h"
#include "blackboard/KokubanTmplStep.h"
#include "blackboard/KokubanTmplInitializer.h"
#include "blackboard/KokubanTypeList.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/KoujiMasterStep.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/PairingInfo.h"
#include "blackboard/PairingStep.h"
#include "blackboard/PdfStep.h"
#include "blackboard/RegistChoices.h"
#include "blackboard/RegistKoujiStep.h"
#include "blackboard/RegistStepView.h"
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

    inline static const QString& kTitleInitPairingInfos = TPairingStep::kTitleInitPairingInfos;
    inline static const QString& kCommunicationRetry = TPairingStep::kCommunicationRetry;
    inline static const QString& kNoNewKokuban = TKokubanEditStep::kNoNewKokuban;
    // Next on the template page while it offers no template to choose.
    inline static const QString& kNoKokubanToSelect = TKokubanTmplStep::kNoKokubanToSelect;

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
    bool ColorSelected(TKokubanColor color) const { return FTmpl.KokubanColor() == color; }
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
    void SelectKijun(TPellaroKijunKind value) { FKouji.SelectKijun(value); }
    void KoujiCacheSelected(const TKoujiCacheItem* item) { FKouji.KoujiCacheSelected(item); }
    void BookShelfSelected(const TPellaroBookShelf* bks) { FKouji.BookShelfSelected(bks); }
    void KokubanSelected(int kokubanType) { FTmpl.KokubanSelected(kokubanType); }
    void TmplsSelected(const TTmplCacheItemArray& tmpls) { FTmpl.TmplsSelected(tmpls); }
    void OrganizeInfoChanged(bool selected);
    // The colour choice (with the fallback of colours not offered).
    void SetKokubanColor(int value);

    // State the pages are built from.
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    const TPairingInfoArray& PairingInfos() const { return FPairing.PairingInfos(); }
    const TPairingInfoArray& SelectedPairingInfos() const { return FPairing.SelectedPairingInfos(); }
    bool ManageMode() const { return FPairing.ManageMode(); }
    TTCIMUse TCIMUse() const { return FTCIMUse; }
    TPellaroKijunKind KijunKind() const { return FKouji.KijunKind(); }
    TPellaroKijunGroups KijunGroups() const { return FKouji.KijunGroups(); }
    int CalsReferenceNumber() const { return FKouji.CalsReferenceNumber(); }
    int KoujiId() const { return FKouji.KoujiId(); }
    const QString& KoujiName() const { return FKouji.KoujiName(); }
    const QString& CompanyName() const { return FKouji.CompanyName(); }
    const QString& BookShelfDirectory() const { return FKouji.BookShelfDirectory(); }
    bool UsePellaroKouji() const { return FKouji.UsePellaroKouji(); }
    int KokubanType() const { return FTmpl.KokubanType(); }
    TKokubanColor KokubanColor() const { return FTmpl.KokubanColor(); }
    const TKokubanTypes& InitializedKokubanTypes() const { return FTmpl.InitializedKokubanTypes(); }
    // The union of the chosen installations' preferred types, ascending.
    std::vector<int> PriorityKokubanTypes() const { return FPairing.PriorityKokubanTypes(); }
    // The per-construction template type saved for the construction.
    int SavedKokubanType() const { return FKouji.SavedKokubanType(); }
    // The constructions of the construction cache of the chosen kind's groups.
    TKoujiCacheItemList KoujiCacheItems() const { return FKouji.KoujiCacheItems(); }
    TKoujiCacheItem* SelectedKoujiCacheItem() const { return FKouji.SelectedKoujiCacheItem(); }
    TKoujiMasterItem* KoujiMasterRoot() const { return FMaster.Root(); }
    bool KoujiMasterRootIsPellaroMaster() const { return FMaster.RootIsPellaroMaster(); }
    const std::vector<std::unique_ptr<TKokubanData>>& KokubanDataList() const { return FEdit.KokubanDataList(); }
    const QString& ErrorMessage() const { return FExport.ErrorMessage(); }
    QString NoPellaroText() const;
    QString FinishedText() const;

    // Running workers (empty when none runs).
    TKokubanTmplInitializer* Initializer() const { return FTmpl.Initializer(); }
    TTmplDownloader* TmplDownloader() const { return FTmpl.TmplDownloader(); }
    TKoujiMasterImporter2* KoujiMasterImporter() const { return FMaster.Importer(); }
    TIPadKokubanExporter* Exporter() const { return FExport.Exporter(); }
    TPDFCreator* PDFCreator() const { return FPdf.Creator(); }

    // The jobs.
    void ListupPairingInfos() { FPairing.ListupPairingInfos(); }
    void StartExport();
    void StartTmplInitializer() { FTmpl.StartInitializer(); }
    void StartTmplDownloader();
    void StartKoujiMasterImport(bool usePellaroMaster) { FMaster.Start(usePellaroMaster); }
    void PdfClicked();
    void StartPdfCreator(const QString& path);

    // The folders the saves start in, for the life of the process: the last saved PDF's
    // (the Pictures folder at first) and the last saved partner-system file's (the
    // desktop at first).
    static QString PdfFolder();
    static QString WzbFolder() { return TKokubanExportStep::WzbFolder(); }
    static void ResetFolders();
    // "黒板プレビュー_mmddhhnnss.pdf" of the time.
    static QString DefaultPdfFileName(const QDateTime& now) { return TPdfStep::DefaultFileName(now); }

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
    void InitPairingInfos();
    void FreeKokubans();
    void ConfirmKokubanChoice();
    void StoreKokubanChoice();
    void KokubanChoiceConfirmed();
    void NormalDataNext();
    void AskTreeCount();
    void AskGridCount();
    void AddPhotoInfo();
    void ExportEnded(TKokubanExportStep::TEnd end);
    TKokubanEditStep::TEditor Editor() const;
    void CloseWindow();
    void Message(const QString& text, std::function<void()> after = {});
    // The view's questions; their answers reach the wizard only while it is not closing.
    void Ask(const QString& text, bool oneButton, std::function<void(bool)> answer);
    std::function<void(bool)> Bound(std::function<void(bool)> answer);

    IRegistKokubanView& FView;
    TTargetAppType FTargetAppType;
    TMainMode FMode = mmNone;
    TMainMode FPrevMode = mmNone;
    TTCIMUse FTCIMUse = tcimUnknown;
    bool FFirstInitialized = false;
    bool FSupportNewKokubanColor = false;
    int FCommandKoujiId = 0;
    bool FPellaroBooted = false;
    bool FClosing = false;

    // The phases.
    TKokubanStepReports FReports;
    TPairingStep FPairing;
    TRegistKoujiStep FKouji;
    TKokubanTmplStep FTmpl;
    TKoujiMasterStep FMaster;
    TKokubanEditStep FEdit;
    TKokubanExportStep FExport;
    TPdfStep FPdf;
};

// What the controller asks of its window.
// What its phases ask of it is in IRegistStepView and the views it builds on; here
// UpdateButtons also shows the colour marks and the mark of the partner-system mode
// again.
class IRegistKokubanView : public IRegistStepView {
public:
    using TAnswer = std::function<void(bool)>;
    virtual ~IRegistKokubanView() = default;

    // Replaces the page by the one of the step (none for mmNone, mmInitPairingInfos
    // and mmInitializeKokuban); the page is built from the controller's state.
    virtual void ShowPage(TRegistKokubanController::TMainMode mode) = 0;
    virtual void SetTitle(const QString& text, bool alert) = 0;
    // The overlay confirm dialog; answer may be empty.
    virtual void Ask(const QString& text, bool oneButton, TAnswer answer) = 0;
};
