#pragma once
// The report creation of the report wizard: for an album construction that exists, the
// check for file books of the same name and the user's merge choice first; then the
// creation job, which registers a new construction when needed and merges the
// downloaded data into the album product. Both jobs hold the window's job semaphore.

#include "asbuilt/ChouhyouCreator.h"
#include "asbuilt/ExistsFileBookChecker.h"
#include "shell/JobSlot.h"

#include <QObject>
#include <functional>

class ICreateChouhyouView;
class TCloudKoujiListStep;
class TChouhyouKoujiStep;
class TDekigataStepReports;

class TChouhyouCreateStep {
public:
    struct THooks {
        // Whether the wizard still shows the confirmation page: a retry and the merge
        // choice go on only there.
        std::function<bool()> OnPage;
        // The report was created.
        std::function<void()> Created;
    };
    // What the jobs work on: the album construction and the chosen cloud construction.
    struct TInputs {
        TChouhyouKoujiStep& Kouji;
        const TCloudKoujiListStep& CloudKouji;
    };

    // The workers are children of owner.
    TChouhyouCreateStep(ICreateChouhyouView& view, TDekigataStepReports& reports, TInputs inputs, QObject* owner,
                        THooks hooks);

    TExistsFileBookChecker* Checker() const { return FChecker.Job(); }
    TChouhyouCreator* Creator() const { return FCreator.Job(); }
    bool MergeFileBook() const { return FMergeFileBook; }

    // Next on the confirmation page: a new construction holds no file book to
    // overwrite and is created at once; an existing one is checked first.
    void Next();
    // Each: nothing without a cloud construction, while it runs or while the job
    // semaphore is taken.
    void StartCheck();
    void StartCreate();
    // The window closes: the jobs stop and their reports are ignored.
    void Close();

private:
    void CheckReport(TExistsFileBookChecker* checker, TPellaroCliCallbackType type, int progress);
    void CreateReport(TChouhyouCreator* creator, TPellaroCliCallbackType type, int progress);

    ICreateChouhyouView& FView;
    TDekigataStepReports& FReports;
    TInputs FInputs;
    QObject* FOwner;
    THooks FHooks;
    bool FMergeFileBook = false;
    TJobSlot<TExistsFileBookChecker> FChecker;
    TJobSlot<TChouhyouCreator> FCreator;
};
