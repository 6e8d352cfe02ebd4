#pragma once
// How the wizards' progress overlay follows the stages of a job: its start shows the
// overlay with the job's title; each progress sets the value and gives the overlay the
// job's own title back (after a retry it said something else); while the HTTP client
// waits to retry, the title says that it reconnects, with the number of the retry; the
// last report hides the overlay. The blackboard and the as-built wizards show their
// download, cloud and transfer jobs through it alike.

#include <QString>

class IPairingStepView;

enum TJobStage { jsStarted, jsInterim, jsRetrying, jsLast };

// Shows stage on the view's overlay; true for the last stage (the overlay is hidden
// then). retry is the retry that follows the pause (1 to 4), read for jsRetrying only.
bool ShowJobStage(IPairingStepView& view, TJobStage stage, int progress, const QString& title, int retry);
