/*
 * Shows a job's stages on the pairing step's overlay and returns true exactly when it has hidden
 * the overlay.
 */
#include "blackboard/JobStage.h"

#include "blackboard/PairingStep.h"
#include "shell/HttpRetry.h"

bool ShowJobStage(IPairingStepView& view, TJobStage stage, int progress, const QString& title, int retry)
{
    switch (stage) {
    case jsStarted: view.ShowProgress(title); return false;
    case jsInterim: view.SetProgressWithTitle(progress, title); return false;
    case jsRetrying: view.SetProgressWithTitle(progress, ReconnectingTitle(title, retry)); return false;
    case jsLast: break;
    }
    view.HideProgress();
    return true;
}
