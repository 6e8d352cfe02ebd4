/*
 * Runs a TRegistStateChecker through FJob and translates its reports for the view. The started and
 * interim reports only move the progress display; a closing report ends the job, copies the
 * checker's results into this object and hands one TAlbumJobEnd to FEnded. The getters therefore
 * answer from the copies and do not need the checker.
 */
#include "photo/RegistStateStep.h"

#include "blackboard/JobStage.h"

namespace {
const QString kCheckTitle = QStringLiteral("追加する写真を確認しています...");
}  // namespace

TRegistStateStep::TRegistStateStep(IAlbumStepView& view, QObject* owner, std::function<void(TAlbumJobEnd)> ended)
    : FView(view), FOwner(owner), FEnded(std::move(ended)), FJob(view)
{
}

bool TRegistStateStep::Start(const TTarget& target, const QList<TKoujiInfoItem*>& photos,
                             std::shared_ptr<const void> keeper)
{
    return FJob.Start([&] {
        FSameHashPaths.clear();
        auto* worker = new TRegistStateChecker(FOwner);
        worker->SetKoujiId(target.KoujiId);
        worker->SetKoujiName(target.KoujiName);
        worker->SetReferenceNmber(target.ReferenceNumber);
        worker->SetKoujiInfoItems(photos, std::move(keeper));
        worker->SetCallback([this](TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc, int progress) {
            Report(sender, rsc, progress);
        });
        // While the album product does not answer, the overlay says that the program
        // waits for it; its answer gives the overlay its title back.
        worker->SetWaitCallback([this](TRegistStateChecker* sender, bool waiting, int progress) {
            if (FJob.Holds(sender))
                ShowJobStage(FView, waiting ? jsAlbumProductWaiting : jsInterim, progress, kCheckTitle);
        });
        return worker;
    });
}

void TRegistStateStep::Report(TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc, int progress)
{
    // A report from a checker the job no longer holds is dropped, so it can neither move the
    // progress display nor run FEnded.
    if (!FJob.Holds(sender))
        return;
    switch (rsc) {
    case TRegistStateChecker::rscStarted: FView.ShowProgress(kCheckTitle); return;
    case TRegistStateChecker::rscInterim: FView.SetProgress(progress); return;
    default: break;
    }
    // The job is finished before FEnded runs, so the handler does not meet it as still running.
    // EndOf still reads sender after Finish, so Finish must not destroy it at once. As an
    // argument, EndOf is evaluated before FEnded is entered, and the handler finds the new results
    // in the getters.
    FJob.Finish();
    FEnded(EndOf(sender, rsc));
}

TAlbumJobEnd TRegistStateStep::EndOf(TRegistStateChecker* sender, TRegistStateChecker::TCallbackType rsc)
{
    switch (rsc) {
    case TRegistStateChecker::rscFailed:
        FKoujiName = sender->KoujiName();
        // For pfRetry and pfShown the function returns without touching FErrorMessage; only
        // pfOther goes on to copy the checker's text.
        switch (ReportPellaroFailure(FView, sender->ErrorFlags(), FKoujiName)) {
        case pfRetry: return ajeRetry;
        case pfShown: return ajeShown;
        case pfOther: break;
        }
        FErrorMessage = sender->ErrorMessage();
        return ajeFailed;
    case TRegistStateChecker::rscAborted: return ajeAborted;
    // Report returns early for rscStarted and rscInterim, so only rscFinished gets here.
    default:
        FHasRegistPhotos = sender->HasRegistPhotos();
        FSameHashPaths = sender->SameHashPaths();
        return ajeFinished;
    }
}
