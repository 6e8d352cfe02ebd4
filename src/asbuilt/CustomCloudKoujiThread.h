#pragma once
// The base of the two workers of the cloud's as-built constructions: the protocol of
// their reports and their log lines. Reports run on the main thread while the worker
// waits: ckctStarted, ckctInterim with a progress, then exactly one of ckctFinished,
// ckctAborted, ckctFailed (with 0). After a failure ErrorMessage holds
// "<class> raised. (<message>)"; the English text reaches only the log, the wizard
// chooses its Japanese message from the flags and codes of the worker.

#include "shell/Worker.h"

#include <QString>
#include <functional>

enum TCloudKoujiCallbackType {
    ckctStarted,
    ckctInterim,
    ckctFailed,
    ckctAborted,
    ckctFinished,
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
    const QString& ErrorMessage() const { return FErrorMessage; }

protected:
    void Execute() final;
    // The job body; raises on failure.
    virtual void DoExecute() = 0;
    void DoCallback(TCloudKoujiCallbackType type, int progress);

private:
    void LogState(TCloudKoujiCallbackType type);

    TCloudKoujiCallback FCallback;
    TCloudKoujiCallbackType FCallbackType = ckctStarted;
    int FCallbackProgress = 0;
    QString FErrorMessage;
};
