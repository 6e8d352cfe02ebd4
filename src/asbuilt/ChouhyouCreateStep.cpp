/*
 * Runs the check and the creation as separate jobs and turns their end reports into the next move.
 * Next goes straight to StartCreate or through StartCheck, CheckReport and, if books of the same
 * name exist, the view's merge question. A start takes its slot with Begin, and the end report
 * gives it back with Release and EndJob. FMergeFileBook carries the user's choice to the creator,
 * while the construction id comes back from the creator into FInputs.Kouji.
 */
#include "asbuilt/ChouhyouCreateStep.h"

#include "asbuilt/ChouhyouKoujiStep.h"
#include "asbuilt/CloudKoujiListStep.h"
#include "asbuilt/CreateChouhyouController.h"
#include "asbuilt/DekigataStepReports.h"

TChouhyouCreateStep::TChouhyouCreateStep(ICreateChouhyouView& view, TDekigataStepReports& reports, TInputs inputs,
                                         QObject* owner, THooks hooks)
    : FView(view), FReports(reports), FInputs(inputs), FOwner(owner), FHooks(std::move(hooks))
{
}

void TChouhyouCreateStep::Next()
{
    if (FInputs.Kouji.KoujiId() <= 0) {
        // A choice made earlier for an existing construction must not reach the creation of a new
        // one.
        FMergeFileBook = false;
        StartCreate();
    } else {
        StartCheck();
    }
}

void TChouhyouCreateStep::Close()
{
    FChecker.Close();
    FCreator.Close();
}

// ---------------------------------------------------------------------------------
// The check for file books of the same name

void TChouhyouCreateStep::StartCheck()
{
    const TDekigataCloudKoujiPtr& cloudKouji = FInputs.CloudKouji.Chosen();
    // The cloud construction is tested before Begin, so a start without one takes nothing that
    // would have to be given back.
    if (!cloudKouji || !FChecker.Begin(FView))
        return;
    FMergeFileBook = false;
    TExistsFileBookChecker* worker = nullptr;
    try {
        worker = new TExistsFileBookChecker(FOwner);
        worker->SetConstructionId(FInputs.Kouji.KoujiId());
        worker->SetCloudKouji(cloudKouji);
        worker->SetCallback([this](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
            // Reports of a worker the slot no longer holds are dropped here, before the cast to
            // the checker's type.
            if (FChecker.Holds(sender))
                CheckReport(static_cast<TExistsFileBookChecker*>(sender), type, progress);
        });
        FChecker.Run(worker, {});
    } catch (...) {
        // A start that throws gives back what Begin took; otherwise the job semaphore would stay
        // taken and block later starts.
        FChecker.Release();
        FView.EndJob();
        throw;
    }
}

void TChouhyouCreateStep::CheckReport(TExistsFileBookChecker* checker, TPellaroCliCallbackType type, int progress)
{
    if (!FReports.Ended(type, progress, QStringLiteral("既存のファイルブックを確認しています...")))
        return;
    // The slot and the semaphore are freed before the outcome is handled, because StartCreate and
    // the retry call Begin again. The checker is still read after this.
    FChecker.Release();
    FView.EndJob();
    if (type == pccFailed) {
        FReports.CliFailure(
            checker,
            [this] {
                if (FHooks.OnPage())
                    StartCheck();
            },
            true);
    } else if (type == pccAborted) {
        FReports.Message(QStringLiteral("確認処理は中止されました。"));
    } else if (checker->HasExistsFileBook()) {
        FView.ConfirmMerge([answer = FReports.Bound([this](bool merge) {
                                if (!FHooks.OnPage())
                                    return;
                                FMergeFileBook = merge;
                                StartCreate();
                            })](bool ok, bool merge) {
            // Cancelling drops the answer, so nothing is created. With ok, both values of merge go
            // on to the creation.
            if (ok)
                answer(merge);
        });
    } else {
        StartCreate();
    }
}

// ---------------------------------------------------------------------------------
// The creation

void TChouhyouCreateStep::StartCreate()
{
    const TDekigataCloudKoujiPtr& cloudKouji = FInputs.CloudKouji.Chosen();
    if (!cloudKouji || !FCreator.Begin(FView))
        return;
    auto* worker = new TChouhyouCreator(FOwner);
    worker->SetConstructionId(FInputs.Kouji.KoujiId());
    worker->SetConstructionName(FInputs.Kouji.KoujiName());
    worker->SetMergeFileBook(FMergeFileBook);
    worker->SetCloudKouji(cloudKouji);
    worker->SetCallback([this](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
        if (FCreator.Holds(sender))
            CreateReport(static_cast<TChouhyouCreator*>(sender), type, progress);
    });
    FCreator.Run(worker, [this](TChouhyouCreator*) { FView.EndJob(); });
}

void TChouhyouCreateStep::CreateReport(TChouhyouCreator* creator, TPellaroCliCallbackType type, int progress)
{
    if (!FReports.Ended(type, progress, QStringLiteral("帳票を作成しています...")))
        return;
    // A construction the job registered is kept, also when a later step failed: the
    // retry updates that construction instead of registering another one.
    FInputs.Kouji.SetKoujiId(creator->ConstructionId());
    // The id is already stored at this point, whatever the outcome. If a new construction was
    // registered as 57 and the update then failed, the retry hands 57 to the next creator, which
    // skips the registration.
    FCreator.Release();
    FView.EndJob();
    if (type == pccFailed) {
        FReports.CliFailure(
            creator,
            [this] {
                // The retry repeats the creation alone, so the merge choice already made still
                // applies.
                if (FHooks.OnPage())
                    StartCreate();
            },
            true);
    } else if (type == pccAborted) {
        FReports.Message(QStringLiteral("帳票の作成処理は中止されました。"));
    } else {
        FHooks.Created();
    }
}
