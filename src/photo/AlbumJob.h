#pragma once
// One job of the album product at a time, under the window's job semaphore, as the
// album creation wizard's phases run them (the registration-state check, the
// registration): the worker is started once the semaphore is taken, a report counts
// only from the worker held, and its final report lets the worker go and releases the
// semaphore, so that a retry can start a new job at once.

#include "photo/AlbumStepView.h"
#include "shell/Worker.h"

#include <QPointer>
#include <functional>

// How a job of the album product ended.
enum TAlbumJobEnd {
    ajeRetry,     // a synchronisation timeout: the wizard asks to retry
    ajeShown,     // failed; the common window's message was shown
    ajeFailed,    // failed; the phase's ErrorMessage tells why
    ajeAborted,   // stopped
    ajeFinished,  // ran to its end; the phase holds the result
};

template <class W>
class TAlbumJob {
public:
    explicit TAlbumJob(IAlbumStepView& view) : FView(view) {}

    W* Worker() const { return FWorker; }
    bool Holds(const W* sender) const { return sender && sender == FWorker; }

    // Starts the worker that make builds with its inputs; false when a job runs or the
    // semaphore is taken. What make or the start raises releases the semaphore.
    bool Start(const std::function<W*()>& make)
    {
        if (FWorker || !FView.TryBeginJob())
            return false;
        try {
            W* worker = make();
            worker->SetOnTerminate([this](TWorker* sender) {
                if (sender == FWorker)
                    FWorker = nullptr;
            });
            FWorker = worker;
            worker->Start();
        } catch (...) {
            FWorker = nullptr;
            FView.EndJob();
            throw;
        }
        return true;
    }
    // The final report of the worker held: let go, progress hidden, semaphore released.
    void Finish()
    {
        FWorker = nullptr;
        FView.HideProgress();
        FView.EndJob();
    }
    // The window closes: the job is asked to stop and let go.
    void Close()
    {
        if (FWorker)
            FWorker->Terminate();
        FWorker = nullptr;
    }

private:
    IAlbumStepView& FView;
    QPointer<W> FWorker;
};
