#pragma once
// The as-built software started on the album construction at the end of the report
// wizard, on a worker behind the progress overlay, with the question to retry while the
// software is already running.

#include "shell/JobSlot.h"
#include "asbuilt/ShowDekigataThread.h"

#include <QObject>
#include <functional>

class TDekigataStepReports;

class TDekigataBootStep {
public:
    struct THooks {
        // The client answered: started (code 200) or not.
        std::function<void(bool started)> Ended;
        // The software was running and the user declined to retry.
        std::function<void()> Declined;
    };

    // The workers are children of owner.
    TDekigataBootStep(TDekigataStepReports& reports, QObject* owner, THooks hooks);

    TShowDekigataThread* Shower() const { return FShower.Job(); }
    // Starts the software on the construction; nothing while a start runs.
    void Start(int koujiId);
    // The window closes: the start is let go and its end ignored.
    void Close() { FShower.Close(); }

private:
    void Shown(TShowDekigataThread* shower);

    TDekigataStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    int FKoujiId = 0;
    TJobSlot<TShowDekigataThread> FShower;
};
