#pragma once
// The base of every long job of the program.
//
// The owner (a window or controller, a QObject living on the main thread) creates
// the worker, sets its inputs (copies or shared ownership, never pointers into what
// the window owns), sets the termination report and calls Start(). The owner keeps a
// guarded handle (QPointer<TWorker>): the worker frees itself after its last report.
//
// Reports run on the main thread, and only while the owner exists and the job has not
// been terminated. Execute() polls Terminated(). A blocking hand-over (SendToMain)
// returns false at once, without running, when the job is terminated or the owner is
// gone, so closing a window while a job waits for an answer can never deadlock.

#include "platform/Exception.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TWorker : public QThread {
    Q_OBJECT
public:
    explicit TWorker(QObject* owner);
    ~TWorker() override;

    // Runs on the main thread once Execute has returned (or raised), before the worker
    // frees itself; skipped when the job was terminated or the owner is gone.
    void SetOnTerminate(std::function<void(TWorker*)> report) { FOnTerminate = std::move(report); }

    void Start();
    // Asks the job to stop; wakes a blocking hand-over. Safe from any thread.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }

    // After the job: whether Execute raised, and what.
    bool Failed() const { return FFailed; }
    QString ErrorClassName() const { return FErrorClassName; }
    QString ErrorMessage() const { return FErrorMessage; }

    // Terminates every live worker and waits for each at most boundMs in total.
    // Called by the program at exit. Returns whether all of them ended in time.
    static bool TerminateAll(int boundMs);
    static int LiveCount();

protected:
    // The job itself, on the worker thread.
    virtual void Execute() = 0;
    // Called on the worker thread when Execute raised; the default does nothing more
    // than the base's logging. Derived classes report their own failure here.
    virtual void HandleFailure(const QString& className, const QString& message) {}
    // Tag of the worker's log lines.
    virtual QString LogTag() const { return QStringLiteral("TWorker"); }

    // Non-blocking: queues fn for the main thread.
    void PostToMain(std::function<void()> fn);
    // Blocking: runs fn on the main thread and waits for it. Returns whether fn ran.
    bool SendToMain(std::function<void()> fn);
    // Sleeps through the injectable clock in short slices; returns false when the job
    // was terminated meanwhile.
    bool SleepUnlessTerminated(int ms);

    QObject* Owner() const { return FOwner.data(); }
    bool CanReport() const { return !Terminated() && !FOwner.isNull(); }

private:
    void run() final;
    void Finish();

    QPointer<QObject> FOwner;
    std::function<void(TWorker*)> FOnTerminate;
    std::atomic<bool> FTerminated{false};
    bool FFailed = false;
    QString FErrorClassName;
    QString FErrorMessage;

    std::mutex FWaitLock;
    std::condition_variable FWaitCv;
};
