#pragma once
// The one worker of a kind that a wizard's phase runs at a time: the field that names it
// while it runs (the reports of any other instance are ignored), its start under the
// window's job semaphore, and its stop when the window closes. The phase decides what
// the worker's end leads to.

#include "shell/Worker.h"

#include <QPointer>
#include <functional>

template <class TJob>
class TJobSlot {
public:
    TJob* Job() const { return FJob; }
    // Whether the report comes from the worker in the slot.
    bool Holds(const TWorker* sender) const { return sender && sender == FJob.data(); }

    // Takes the window's job semaphore (the view's TryBeginJob) for a new worker: false
    // while one runs or while the semaphore is taken.
    template <class TView>
    bool Begin(TView& view) const
    {
        return !FJob && view.TryBeginJob();
    }
    // Starts the worker; ended runs when it terminates while it is still the one in the
    // slot (the slot is empty by then).
    void Run(TJob* worker, std::function<void(TJob* ended)> ended)
    {
        worker->SetOnTerminate([this, ended = std::move(ended)](TWorker* sender) {
            if (!Holds(sender))
                return;
            FJob = nullptr;
            if (ended)
                ended(static_cast<TJob*>(sender));
        });
        FJob = worker;
        worker->Start();
    }
    // The worker's last report has come: it is let go (its termination is ignored).
    void Release() { FJob = nullptr; }
    // The window closes: the worker stops and is let go.
    void Close()
    {
        if (FJob)
            FJob->Terminate();
        FJob = nullptr;
    }

private:
    QPointer<TJob> FJob;
};
