#pragma once
// The base of the two workers of the cloud's as-built constructions: the protocol of
// their reports and their log lines. Reports run on the main thread while the worker
// waits: ckctStarted, ckctInterim with a progress, then exactly one of ckctFinished,
// ckctAborted, ckctFailed (with 0); ckctRetrying before each pause of the HTTP client
// between its attempts, the failure at once when they are spent. After a failure
// ErrorMessage holds "<class> raised. (<message>)"; the English text reaches only the
// log, the wizard chooses its Japanese message from the flags and codes of the worker.

#include "shell/Worker.h"

#include <QString>
#include <functional>

enum TCloudKoujiCallbackType {
    ckctStarted,
    ckctInterim,
    ckctFailed,
    ckctAborted,
    ckctFinished,
    // The cloud is out of reach and the HTTP client waits to retry (Retry() tells which);
    // the progress is the one last reported.
    ckctRetrying,
};

class TCustomCloudKoujiThread : public TWorker {
public:
    using TCloudKoujiCallback =
        std::function<void(TCustomCloudKoujiThread* Sender, TCloudKoujiCallbackType CallbackType, int Progress)>;

    explicit TCustomCloudKoujiThread(QObject* owner);
    ~TCustomCloudKoujiThread() override;

    void SetCallback(const TCloudKoujiCallback& value) { FCallback = value; }

    // Results, complete when the last report runs.
    TCloudKoujiCallbackType CallbackType() const { return FCallbackType; }
    int CallbackProgress() const { return FCallbackProgress; }
    // During a ckctRetrying report: the retry that follows the pause (1 to 4). The
    // report carries it to the main thread; only the main thread reads or writes it.
    int Retry() const { return FRetry; }
    const QString& ErrorMessage() const { return FErrorMessage; }

protected:
    void Execute() final;
    // The job body; raises on failure.
    virtual void DoExecute() = 0;
    // retry: the retry that follows the pause, carried by a ckctRetrying report.
    void DoCallback(TCloudKoujiCallbackType type, int progress, int retry = 0);

private:
    void LogState(TCloudKoujiCallbackType type);

    TCloudKoujiCallback FCallback;
    TCloudKoujiCallbackType FCallbackType = ckctStarted;
    int FCallbackProgress = 0;
    int FRetry = 0;  // main thread only
    QString FErrorMessage;
};
