/*
 * Makes one client call in Execute and turns its outcome into a code, a flag and log lines, so no
 * exception of the call leaves the worker.
 */
#include "asbuilt/ShowDekigataThread.h"

#include "album/PellaroCliUtils.h"
#include "shell/Log.h"

TShowDekigataThread::TShowDekigataThread(QObject* owner) : TWorker(owner) {}

TShowDekigataThread::~TShowDekigataThread() = default;

void TShowDekigataThread::Execute()
{
    WriteLog(LogTag(), QStringLiteral("started."));
    try {
        TPellaroCliCommandResult result;
        TPellaroCliUtils::ShowDekigata(FConstructionId, result);
        // A raise skips this line and keeps the initial 0.
        FResultCode = result.FCode;
        WriteLog(LogTag(), QStringLiteral("finished. (code = %1)").arg(FResultCode));
    } catch (const EDekigataAlreadyRunning&) {
        // Needs its own handler: the catch-all below logs without setting the flag.
        FDekigataAlreadyRunning = true;
        WriteLog(LogTag(), QStringLiteral("failed : Dekigata already running."));
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        WriteLog(LogTag(), QStringLiteral("failed : %1 raised. (%2)").arg(caught.ClassName, caught.Message));
    }
}
