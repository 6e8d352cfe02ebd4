#pragma once
// The steps of the two wizards that build blackboards for the tablets (registration
// and measurement preparation) over the installation step: the phases they share (the
// messages of the album product and of the template jobs, the construction, the
// templates with their preparation and download, the photo-organisation tree and the
// PDF), the state the shared pages are built from, the start-up command's construction,
// the album product started for a new construction, and the colour buttons. The
// template page waits for its templates: it shows the preparation step first.
//
// TKouji is the wizard's construction phase (TKoujiStep or a class built on it);
// TModes has mmSelectKokuban, mmInitializeKokuban and mmNoPellaro besides the
// installation page.

#include "blackboard/KokubanStepReports.h"
#include "blackboard/KokubanTmplStep.h"
#include "blackboard/KoujiMasterStep.h"
#include "blackboard/KoujiStep.h"
#include "blackboard/PairingWizardSteps.h"
#include "blackboard/PdfStep.h"

#include <type_traits>

template <typename TModes, typename TKouji>
class TKokubanWizardSteps : public TPairingWizardSteps<TModes> {
    using TBase = TPairingWizardSteps<TModes>;

public:
    using TMainMode = typename TBase::TMainMode;

    // Inputs and result of the first menu.
    void SetCommandKoujiId(int value) { FCommandKoujiId = value; }
    int CommandKoujiId() const { return FCommandKoujiId; }
    bool PellaroBooted() const { return FPellaroBooted; }

    // The shared pages' reports.
    void SelectKijun(TPellaroKijunKind value) { FKouji.SelectKijun(value); }
    void BookShelfSelected(const TPellaroBookShelf* bks) { FKouji.BookShelfSelected(bks); }
    void KokubanSelected(int kokubanType) { FTmpl.KokubanSelected(kokubanType); }
    void TmplsSelected(const TTmplCacheItemArray& tmpls) { FTmpl.TmplsSelected(tmpls); }
    bool ColorSelected(TKokubanColor color) const { return FTmpl.KokubanColor() == color; }

    // State the shared pages are built from.
    TPellaroKijunKind KijunKind() const { return FKouji.KijunKind(); }
    TPellaroKijunGroups KijunGroups() const { return FKouji.KijunGroups(); }
    int CalsReferenceNumber() const { return FKouji.CalsReferenceNumber(); }
    int KoujiId() const { return FKouji.KoujiId(); }
    const QString& KoujiName() const { return FKouji.KoujiName(); }
    const QString& CompanyName() const { return FKouji.CompanyName(); }
    const QString& BookShelfDirectory() const { return FKouji.BookShelfDirectory(); }
    int KokubanType() const { return FTmpl.KokubanType(); }
    TKokubanColor KokubanColor() const { return FTmpl.KokubanColor(); }
    const TKokubanTypes& InitializedKokubanTypes() const { return FTmpl.InitializedKokubanTypes(); }
    // The union of the chosen installations' preferred types, ascending.
    std::vector<int> PriorityKokubanTypes() const { return this->FPairing.PriorityKokubanTypes(); }
    // The template type saved for the construction.
    int SavedKokubanType() const { return FKouji.SavedKokubanType(); }
    TKoujiMasterItem* KoujiMasterRoot() const { return FMaster.Root(); }

    // Running jobs of the shared phases (empty when none runs).
    TKokubanTmplInitializer* Initializer() const { return FTmpl.Initializer(); }
    TTmplDownloader* TmplDownloader() const { return FTmpl.TmplDownloader(); }
    TKoujiMasterImporter2* KoujiMasterImporter() const { return FMaster.Importer(); }
    TPDFCreator* PDFCreator() const { return FPdf.Creator(); }

    void StartKoujiMasterImport(bool usePellaroMaster) { FMaster.Start(usePellaroMaster); }

protected:
    struct TPhaseHooks {
        // The installations are listed.
        std::function<void()> Listed;
        TKokubanTmplStep::THooks Tmpl;
        TKoujiMasterStep::THooks Master;
    };

    // pdfFolder: the process's remembered folder of the wizard's PDF saves.
    TKokubanWizardSteps(IKokubanStepView& view, TTargetAppType app, QString logTag, QString& pdfFolder,
                        TPhaseHooks hooks, QObject* parent)
        : TBase(view, app, std::move(logTag), std::move(hooks.Listed), parent),
          FReports(view, *this),
          FKouji(MakeKouji(view, FReports)),
          FTmpl(view, FReports, app, this, std::move(hooks.Tmpl)),
          FMaster(view, FReports, FKouji, this, std::move(hooks.Master)),
          FPdf(view, FReports, pdfFolder, this)
    {
    }

    TMainMode StepFor(TMainMode mode) const override
    {
        return mode == TModes::mmSelectKokuban && !FTmpl.Initialized() ? TModes::mmInitializeKokuban : mode;
    }

    // Starts the album product for the user to add a construction and closes the
    // wizard; the notice page when the album product is not installed.
    void AddPellaroKouji()
    {
        if (TKoujiStep::BootPellaro()) {
            FPellaroBooted = true;
            this->CloseWindow();
        } else {
            this->SetMainMode(TModes::mmNoPellaro);
        }
    }
    // The colour of a colour button; none for the wizard's other buttons.
    template <typename TButton>
    static std::optional<TKokubanColor> ButtonColor(TButton button)
    {
        switch (button) {
        case TButton::Green: return kcGreen;
        case TButton::White: return kcWhite;
        case TButton::Black: return kcJetBlack;
        case TButton::Yellow: return kcYellow;
        default: return std::nullopt;
        }
    }

    TKokubanStepReports FReports;
    TKouji FKouji;
    TKokubanTmplStep FTmpl;
    TKoujiMasterStep FMaster;
    TPdfStep FPdf;
    int FCommandKoujiId = 0;
    bool FPellaroBooted = false;

private:
    static TKouji MakeKouji(IKokubanStepView& view, TKokubanStepReports& reports)
    {
        if constexpr (std::is_constructible_v<TKouji, IPairingStepView&, TKokubanStepReports&>)
            return TKouji(view, reports);
        else
            return TKouji(view);
    }
};
