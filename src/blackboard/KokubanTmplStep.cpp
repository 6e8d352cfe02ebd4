/*
 * Runs template preparation and template download as workers and holds the chosen type and colour.
 * Each running job is known by a guarded pointer: the start methods do nothing while it is set,
 * and worker callbacks act only if their sender still equals it, so emptying the pointer is enough
 * to silence a job. The end of a preparation sets the initialized flag, and a download hands over
 * a function that clears it, which sends the template page through preparation again.
 */
#include "blackboard/KokubanTmplStep.h"

#include "blackboard/KokubanStepReports.h"
#include "blackboard/KokubanTmpl.h"

TKokubanTmplStep::TKokubanTmplStep(IKokubanStepView& view, TKokubanStepReports& reports, TTargetAppType app,
                                   QObject* owner, THooks hooks)
    : FView(view), FReports(reports), FTargetAppType(app), FOwner(owner), FHooks(std::move(hooks))
{
}

void TKokubanTmplStep::StartInitializer()
{
    if (FInitializer)
        return;
    auto* worker = new TKokubanTmplInitializer(FOwner);
    worker->SetTargetAppType(FTargetAppType);
    worker->SetCallback([this](TKokubanTmplInitializer* sender, TKokubanTmplInitializerState state, int progress) {
        if (sender == FInitializer)
            FReports.InitializerReport(state, progress);
    });
    // The outcome is not examined here: when the current worker ends, the step counts as
    // initialized with whatever types the worker listed.
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender != FInitializer)
            return;
        FKokubanInitialized = true;
        // The list has to be fetched before the pointer is emptied on the next line. The hook
        // comes last, so it finds the flag and types in place and could start another preparation.
        FInitializedKokubanTypes = FInitializer->InitializedTypes();
        FInitializer = nullptr;
        FHooks.Prepared();
    });
    // Set before Start, because a report that arrives while the pointer is still empty would fail
    // the sender test and be lost.
    FInitializer = worker;
    worker->Start();
}

void TKokubanTmplStep::StartDownloader()
{
    if (FTmplDownloader)
        return;
    const TTmplCacheItemArray tmpls = FView.PageSelectedTmpls();
    // An empty selection returns before a worker is created, so nothing is reported either.
    if (tmpls.empty())
        return;
    auto* worker = new TTmplDownloader(FOwner);
    worker->SetTargetAppType(FTargetAppType);
    worker->SetDLTmpls(tmpls);
    worker->SetCallback([this](TTmplDownloader* sender, TTmplDownloader::TCallbackType type, int progress) {
        if (sender != FTmplDownloader)
            return;
        // The report object decides when each of the two functions runs; this step only supplies
        // them.
        FReports.DownloaderReport(
            sender, type, progress, [this] { FKokubanInitialized = false; }, FHooks.Downloaded);
    });
    worker->SetRetryCallback([this](TTmplDownloader* sender, int retry, int progress) {
        if (sender == FTmplDownloader)
            FReports.DownloaderRetrying(retry, progress);
    });
    worker->SetOnTerminate([this](TWorker* sender) {
        if (sender == FTmplDownloader)
            FTmplDownloader = nullptr;
    });
    FTmplDownloader = worker;
    worker->Start();
}

void TKokubanTmplStep::Close(bool stopDownload)
{
    if (FInitializer)
        FInitializer->Terminate();
    if (stopDownload && FTmplDownloader)
        FTmplDownloader->Terminate();
    // Terminate is requested first, while the pointers still lead to the workers. Once they are
    // empty, a late end of the preparation cannot call Prepared on a closing window.
    FInitializer = nullptr;
    FTmplDownloader = nullptr;
}

void TKokubanTmplStep::StoreChoice(int type, TKokubanColor color)
{
    FKokubanType = type;
    FKokubanColor = color;
}

void TKokubanTmplStep::SetKokubanColor(TKokubanColor color, bool onPage)
{
    // Stored before the buttons update, since ColorSelected in the wizard compares against this
    // value.
    FKokubanColor = color;
    FView.UpdateButtons();
    if (onPage)
        FView.SetPageKokubanColor(color);
}

void TKokubanTmplStep::KokubanSelected(int kokubanType)
{
    // A negative type leaves Next as it was rather than disabling it. The type is not stored here;
    // that is left to SetKokubanType or StoreChoice.
    if (kokubanType >= 0)
        FView.SetNextEnabled(true);
}

void TKokubanTmplStep::TmplsSelected(const TTmplCacheItemArray& tmpls) { FView.SetNextEnabled(!tmpls.empty()); }

void TKokubanTmplStep::ConfirmChoice(std::function<void()> confirmed)
{
    // The page selects a template whenever it shows one; nothing chosen means nothing
    // to choose from (no template prepared, or none in this colour).
    if (FKokubanType < 0) {
        FReports.Message(kNoKokubanToSelect);
        return;
    }
    const QImage image = TKokubanTmpl::GetKokubanMiddleImage(FTargetAppType, FKokubanType, FKokubanColor);
    FView.ConfirmKokuban(image, FReports.Bound([confirmed = std::move(confirmed)](bool yes) {
        if (yes)
            confirmed();
    }));
}
