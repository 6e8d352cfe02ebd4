/*
 * Runs a subclass's job body on the worker's thread and turns its course into reports. Execute
 * brackets DoExecute with a started report and a closing one, and converts whatever the body
 * throws into a failed report. Each report is stored and logged first, then handed to the main
 * thread if a callback is set.
 */
#include "asbuilt/CustomCloudKoujiThread.h"

#include "platform/Exception.h"
#include "shell/HttpRetry.h"
#include "shell/Log.h"

TCustomCloudKoujiThread::TCustomCloudKoujiThread(QObject* owner) : TWorker(owner) {}

TCustomCloudKoujiThread::~TCustomCloudKoujiThread() = default;

void TCustomCloudKoujiThread::Execute()
{
    DoCallback(ckctStarted, 0);
    // Stays in scope for the whole job body. A retry repeats the last stored progress, so a pause
    // does not move the owner's display.
    TRetryNotice retries([this](int retry) { DoCallback(ckctRetrying, FCallbackProgress, retry); });
    try {
        DoExecute();
        DoCallback(Terminated() ? ckctAborted : ckctFinished, 0);
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        // Set before the failed report, because LogState and the owner read it there.
        FErrorMessage = QStringLiteral("%1 raised. (%2)").arg(caught.ClassName, caught.Message);
        DoCallback(ckctFailed, 0);
    }
}

void TCustomCloudKoujiThread::LogState(TCloudKoujiCallbackType type)
{
    switch (type) {
    case ckctStarted:
        WriteLog(LogTag(), QStringLiteral("started."));
        break;
    case ckctFailed:
        WriteLog(LogTag(), QStringLiteral("failed : ") + FErrorMessage);
        break;
    case ckctAborted:
        WriteLog(LogTag(), QStringLiteral("aborted."));
        break;
    case ckctFinished:
        WriteLog(LogTag(), QStringLiteral("finished."));
        break;
    case ckctInterim:
    case ckctRetrying:
        break;
    }
}

void TCustomCloudKoujiThread::DoCallback(TCloudKoujiCallbackType type, int progress, int retry)
{
    FCallbackType = type;
    FCallbackProgress = progress;
    LogState(type);
    if (FCallback)
        SendToMain([this, type, progress, retry] {
            FRetry = retry;
            FCallback(this, type, progress);
        });
}
