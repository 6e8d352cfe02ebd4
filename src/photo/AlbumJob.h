#pragma once
// One job of the album product at a time, under the window's job semaphore, as the
// album creation wizard's phases run them (the registration-state check, the
// registration): the worker is started once the semaphore is taken, a report counts
// only from the worker held, and its final report lets the worker go and releases the
// semaphore, so that a retry can start a new job at once.

#include "photo/AlbumStepView.h"
#include "shell/JobSlot.h"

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

    W* Worker() const { return FSlot.Job(); }
    bool Holds(const W* sender) const { return FSlot.Holds(sender); }

    // Starts the worker that make builds with its inputs; false when a job runs or the
    // semaphore is taken. What make or the start raises releases the semaphore.
    bool Start(const std::function<W*()>& make)
    {
        if (!FSlot.Begin(FView))
            return false;
        try {
            FSlot.Run(make(), {});
        } catch (...) {
            FSlot.Release();
            FView.EndJob();
            throw;
        }
        return true;
    }
    // The final report of the worker held: let go, progress hidden, semaphore released.
    void Finish()
    {
        FSlot.Release();
        FView.HideProgress();
        FView.EndJob();
    }
    // The window closes: the job is asked to stop and let go.
    void Close() { FSlot.Close(); }

private:
    IAlbumStepView& FView;
    TJobSlot<W> FSlot;
};
