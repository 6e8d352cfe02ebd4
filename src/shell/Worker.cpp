#include "shell/Worker.h"

#include "platform/CancelScope.h"
#include "platform/Clock.h"
#include "shell/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>
#include <memory>

namespace {
QMutex gLiveLock;
QSet<TWorker*> gLive;
}  // namespace

TWorker::TWorker(QObject* owner) : FOwner(owner)
{
    {
        QMutexLocker lock(&gLiveLock);
        gLive.insert(this);
    }
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { Terminate(); }, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &TWorker::Finish, Qt::QueuedConnection);
}

TWorker::~TWorker()
{
    QMutexLocker lock(&gLiveLock);
    gLive.remove(this);
}

void TWorker::Start() { start(); }

void TWorker::Terminate()
{
    {
        std::lock_guard<std::mutex> lock(FWaitLock);
        FTerminated.store(true);
    }
    FWaitCv.notify_all();
}

void TWorker::run()
{
    // Blocking calls below the job (HTTP transfers and their pauses) end when it is terminated.
    const TCancelScope cancelScope([this] { return Terminated(); });
    try {
        Execute();
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        FFailed = true;
        FErrorClassName = caught.ClassName;
        FErrorMessage = caught.Message;
    }
    if (FFailed) {
        WriteLogFailed(LogTag() + QStringLiteral(".Execute"), FErrorClassName, FErrorMessage);
        try {
            HandleFailure(FErrorClassName, FErrorMessage);
        } catch (...) {
            WriteLog(LogTag(), QStringLiteral("failure report raised."));
        }
    }
}

void TWorker::Finish()
{
    // On the main thread, after run() has returned: the last report, then free.
    if (CanReport() && FOnTerminate)
        FOnTerminate(this);
    deleteLater();
}

void TWorker::PostToMain(std::function<void()> fn)
{
    QPointer<TWorker> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, fn = std::move(fn)] {
            if (self && self->CanReport())
                fn();
        },
        Qt::QueuedConnection);
}

bool TWorker::SendToMain(std::function<void()> fn)
{
    if (!CanReport())
        return false;
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        fn();
        return true;
    }
    // The answer is published under the worker's wait lock and notified while it is
    // held, like termination: the worker checks and starts waiting under the same
    // lock, so no wake-up can fall between its check and its wait.
    struct State {
        bool done = false;
        bool ran = false;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    QPointer<TWorker> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, state, fn = std::move(fn)] {
            // The worker object lives on this thread: it cannot go while this runs.
            // Gone means nobody waits any more.
            if (!self)
                return;
            {
                std::lock_guard<std::mutex> lock(self->FWaitLock);
                if (state->abandoned)
                    return;
            }
            bool ran = false;
            if (self->CanReport()) {
                fn();
                ran = true;
            }
            if (!self)
                return;
            std::lock_guard<std::mutex> lock(self->FWaitLock);
            state->done = true;
            state->ran = ran;
            self->FWaitCv.notify_all();
        },
        Qt::QueuedConnection);

    // Wait for the answer, or for termination / the owner's end (both notify under
    // the lock through Terminate).
    std::unique_lock<std::mutex> lock(FWaitLock);
    for (;;) {
        if (state->done)
            return state->ran;
        if (!CanReport()) {
            state->abandoned = true;
            return false;
        }
        FWaitCv.wait(lock);
    }
}

bool TWorker::SleepUnlessTerminated(int ms)
{
    const int slice = 100;
    while (ms > 0 && !Terminated()) {
        const int step = ms < slice ? ms : slice;
        TClock::Instance().Sleep(step);
        ms -= step;
    }
    return !Terminated();
}

bool TWorker::TerminateAll(int boundMs)
{
    QList<TWorker*> live;
    {
        QMutexLocker lock(&gLiveLock);
        live = gLive.values();
    }
    for (TWorker* w : live)
        w->Terminate();
    QDeadlineTimer deadline(boundMs);
    bool all = true;
    for (TWorker* w : live) {
        if (!w->wait(deadline))
            all = false;
    }
    return all;
}

int TWorker::LiveCount()
{
    QMutexLocker lock(&gLiveLock);
    return int(gLive.size());
}
