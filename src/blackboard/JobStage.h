#pragma once
// How the wizards' progress overlay follows the stages of a job: its start shows the
// overlay with the job's title; each progress sets the value and gives the overlay the
// job's own title back (a wait made it say something else); while the job stands
// waiting for something outside, the title says what it waits for (shell/WaitingTitle):
// the HTTP client's retry (with the number of the retry), or the album product that has
// not answered; the last report hides the overlay. The blackboard, album and as-built
// wizards show their jobs through it alike.

#include "shell/WaitingTitle.h"

#include <QString>

enum TJobStage {
    jsStarted,
    jsInterim,
    jsRetrying,             // the HTTP client waits to retry
    jsAlbumProductWaiting,  // the album product has not answered for a while
    jsLast,
};

// Shows stage on the view's overlay (any window view with ShowProgress,
// SetProgressWithTitle and HideProgress); true for the last stage (the overlay is
// hidden then). retry is the retry that follows the pause (1 to 4), read for jsRetrying
// only.
template <class TView>
bool ShowJobStage(TView& view, TJobStage stage, int progress, const QString& title, int retry = 0)
{
    switch (stage) {
    case jsStarted: view.ShowProgress(title); return false;
    case jsInterim: view.SetProgressWithTitle(progress, title); return false;
    case jsRetrying: view.SetProgressWithTitle(progress, ReconnectingTitle(title, retry)); return false;
    case jsAlbumProductWaiting: view.SetProgressWithTitle(progress, AlbumProductWaitingTitle(title)); return false;
    case jsLast: break;
    }
    view.HideProgress();
    return true;
}
