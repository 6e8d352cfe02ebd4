#pragma once
// The base of the jobs that run the album product's as-built client (PellaroCliUtils).
//
// A job reports to its owner on the main thread, waiting for each report: started,
// zero or more interim reports with the progress read from the client's output, then
// exactly one of finished, aborted or failed. After a failure the owner reads
// ErrorMessage (English, for the log), ResultCode and the two flags in the failed
// report and chooses its Japanese message from them. Progress is the job's 0-100
// mapped onto the owner's scale through the progress base and range.
//
// Like every worker, the reports reach the owner only while the job has not been
// terminated and the owner exists; a terminated job logs "aborted." and ends.

#include "album/PellaroCliUtils.h"
#include "shell/Worker.h"

#include <QString>
#include <functional>
#include <optional>

enum TPellaroCliCallbackType { pccStarted, pccInterim, pccFailed, pccAborted, pccFinished };

class TCustomPellaroCliThread : public TWorker {
public:
    using TPellaroCliCallback =
        std::function<void(TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress)>;

    explicit TCustomPellaroCliThread(QObject* owner);
    ~TCustomPellaroCliThread() override;

    void SetCallback(const TPellaroCliCallback& callback) { FCallback = callback; }

    // Set on failure: "<job> failed. (<exception class> raised : <message>)". Hides the
    // worker's own text, which stays empty for these jobs (they report their failures
    // themselves).
    QString ErrorMessage() const { return FErrorMessage; }
    // The result code of the last client command the job ran (0 when none ran).
    int ResultCode() const { return FResultCode; }
    void SetResultCode(int value) { FResultCode = value; }
    bool PellaroCliNotInstalled() const { return FPellaroCliNotInstalled; }
    bool DekigataAlreadyRunning() const { return FDekigataAlreadyRunning; }
    // The last progress passed to the owner.
    int CallbackProgress() const { return FCallbackProgress; }

    // The progress of the client's whole output so far: the last line that is a JSON
    // object with a numeric "total" decides; with a total above 0 the percentage of
    // its "progress" (rounded, held to 0-100), else nothing. Nothing when no line has
    // a numeric "total". Raises EConvertError for that line without a numeric
    // "progress".
    static std::optional<int> ProgressPercent(const QString& output);

protected:
    // The job body, on the job's thread; raises to fail the job.
    virtual void DoExecute() = 0;

    // Maps the job's 0-100 onto base .. base + range.
    void SetProgressRange(int base, int range);
    // The callback handed to the client's commands: turns the output's progress into
    // interim reports (once per new value); its own failures are logged, never raised.
    TCommandLineCallback CliCallback();
    void CommandCallback(TCommandLineUnit* sender, TCommandLineCallbackType clct, const QString& text);

    // Logs the state, stores it and hands it to the owner, waiting for it.
    void NotifyCallback(TPellaroCliCallbackType type, int progress);

private:
    void Execute() final;
    void LogState(TPellaroCliCallbackType type);

    TPellaroCliCallback FCallback;
    TPellaroCliCallbackType FCallbackType = pccStarted;
    int FCallbackProgress = 0;
    int FProgressBase = 0;
    int FProgressRange = 100;
    QString FErrorMessage;
    int FResultCode = 0;
    bool FPellaroCliNotInstalled = false;
    bool FDekigataAlreadyRunning = false;
};
