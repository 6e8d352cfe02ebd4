/*
 * Turns the flags of a failed job into at most one message, and ties a dummy progress overlay to
 * the lifetime of a scope.
 */
#include "photo/AlbumStepView.h"

TPellaroFailure ReportPellaroFailure(IAlbumStepView& view, const TPellaroErrorFlags& flags, const QString& koujiName)
{
    // A timeout raised together with a busy lock is no retry case: it falls through to the lock
    // message.
    if (flags.PellaroBoxTimeoutErrorRaised() && !flags.PellaroLockBusyErrorRaised())
        return pfRetry;
    // The first match wins, so cloud busy and command error raised together show the cloud message
    // alone.
    if (flags.PellaroLockBusyErrorRaised())
        view.ShowLockBusyError(koujiName);
    else if (flags.PellaroProcessExistsErrorRaised())
        view.ShowProcessExistsError();
    else if (flags.PellaroCloudUpdatedErrorRaised())
        view.ShowCloudUpdatedError();
    else if (flags.PellaroCloudBusyErrorRaised())
        view.ShowCloudBusyError();
    else if (flags.PellaroRenkeiVersionErrorRaised())
        view.ShowRenkeiVersionError();
    else if (flags.PellaroCommandErrorRaised())
        view.ShowCommandError();
    else
        return pfOther;
    return pfShown;
}

TDummyProgressScope::TDummyProgressScope(IAlbumStepView& view, const QString& title, bool show)
    : FView(view), FShown(show)
{
    if (FShown)
        FView.ShowDummyProgress(title, 20);
}

TDummyProgressScope::~TDummyProgressScope()
{
    if (!FShown)
        return;
    FView.SetProgress(100);
    FView.HideProgress();
}
