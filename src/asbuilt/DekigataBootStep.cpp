/*
 * Starts the as-built software for a construction through a worker and shows progress meanwhile.
 * When the worker ends, Shown either asks whether to retry, if the software was already running,
 * or passes success or failure to the Ended hook.
 */
#include "asbuilt/DekigataBootStep.h"

#include "asbuilt/DekigataStepReports.h"
#include "blackboard/PairingStep.h"

TDekigataBootStep::TDekigataBootStep(TDekigataStepReports& reports, QObject* owner, THooks hooks)
    : FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

void TDekigataBootStep::Start(int koujiId)
{
    // A start during a running job is ignored, before the remembered id that a retry uses is
    // overwritten.
    if (FShower.Job())
        return;
    FKoujiId = koujiId;
    FReports.View().ShowProgress(QStringLiteral("出来形管理ソフトを起動しています。"));
    auto* worker = new TShowDekigataThread(FOwner);
    worker->SetConstructionId(koujiId);
    FShower.Run(worker, [this](TShowDekigataThread* shower) { Shown(shower); });
}

void TDekigataBootStep::Shown(TShowDekigataThread* shower)
{
    FReports.View().SetProgress(100);
    FReports.View().HideProgress();
    if (shower->DekigataAlreadyRunning()) {
        FReports.Ask(TDekigataStepReports::kDekigataRunningRetry, [this](bool yes) {
            if (yes)
                Start(FKoujiId);
            else
                FHooks.Declined();
        });
    } else {
        // Only code 200 counts as success; a job that ran no command keeps 0 and ends as false.
        FHooks.Ended(shower->ResultCode() == 200);
    }
}
