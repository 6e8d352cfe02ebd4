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
#include "blackboard/KokubanWizardSteps.h"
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

// The steps of the wizard, in this order.
struct TRegistKokubanModes {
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
};

class TRegistKokubanController : public TKokubanWizardSteps<TRegistKokubanModes, TRegistKoujiStep> {
public:
    inline static const QString& kTitleInitPairingInfos = TPairingStep::kTitleInitPairingInfos;
    inline static const QString& kCommunicationRetry = TPairingStep::kCommunicationRetry;
    inline static const QString& kNoNewKokuban = TKokubanEditStep::kNoNewKokuban;
    // Next on the template page while it offers no template to choose.
    inline static const QString& kNoKokubanToSelect = TKokubanTmplStep::kNoKokubanToSelect;

    TRegistKokubanController(IRegistKokubanView& view, TTargetAppType app, QObject* parent = nullptr);
    ~TRegistKokubanController() override;
    void DoNext() override;
    void DoBack() override;

    // Inputs of the first menu.
    void SetSupportNewKokubanColor(bool value);
    bool SupportNewKokubanColor() const { return FSupportNewKokubanColor; }

    // Whether a bitmap button shows on the current step.
    bool ButtonShown(TRegistButton button) const;
    bool ButtonEnabled(TRegistButton button) const;
    bool TCIMMarkShown() const;
    // The bitmap buttons' clicks.
    void ButtonClicked(TRegistButton button);
    // The small-diagram dialog's files and the alignment dialog's value go to the view's
    // editor: the window handles those two buttons itself.

    // Page reports.
    void SelectUse(TTCIMUse value);
    void KoujiCacheSelected(const TKoujiCacheItem* item) { FKouji.KoujiCacheSelected(item); }
    void OrganizeInfoChanged(bool selected);
    // The colour choice (with the fallback of colours not offered).
    void SetKokubanColor(int value);

    // State the pages are built from.
    TTCIMUse TCIMUse() const { return FTCIMUse; }
    bool UsePellaroKouji() const { return FKouji.UsePellaroKouji(); }
    // The constructions of the construction cache of the chosen kind's groups.
    TKoujiCacheItemList KoujiCacheItems() const { return FKouji.KoujiCacheItems(); }
    TKoujiCacheItem* SelectedKoujiCacheItem() const { return FKouji.SelectedKoujiCacheItem(); }
    bool KoujiMasterRootIsPellaroMaster() const { return FMaster.RootIsPellaroMaster(); }
    const std::vector<std::unique_ptr<TKokubanData>>& KokubanDataList() const { return FEdit.KokubanDataList(); }
    const QString& ErrorMessage() const { return FExport.ErrorMessage(); }
    QString NoPellaroText() const;
    QString FinishedText() const;

    // Running workers (empty when none runs).
    TIPadKokubanExporter* Exporter() const { return FExport.Exporter(); }

    // The jobs.
    void StartExport();
    void StartTmplInitializer() { FTmpl.StartInitializer(); }
    void StartTmplDownloader();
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

    // Workers stopped or let go, the step becomes mmNone.
    void CloseQuery() override;
    bool CanCloseOnProcessExists() override;

private:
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
    TStepPage PageOf(TMainMode mode) const;
    void EnterStep(TMainMode mode) override;

    IRegistKokubanView& FView;
    TTCIMUse FTCIMUse = tcimUnknown;
    bool FSupportNewKokubanColor = false;

    // The phases of this wizard alone.
    TKokubanEditStep FEdit;
    TKokubanExportStep FExport;
};

// What the controller asks of its window.
// What its phases ask of it is in IRegistStepView and the views it builds on; here
// UpdateButtons also shows the colour marks and the mark of the partner-system mode
// again.
class IRegistKokubanView : public IRegistStepView {
public:
    virtual ~IRegistKokubanView() = default;

    // Replaces the page by the one of the step (none for mmNone, mmInitPairingInfos
    // and mmInitializeKokuban); the page is built from the controller's state.
    virtual void ShowPage(TRegistKokubanController::TMainMode mode) = 0;
};
