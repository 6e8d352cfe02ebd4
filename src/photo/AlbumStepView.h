#pragma once
// What the album creation wizard's phases that run jobs (the import, the
// registration-state check, the registration) ask of the wizard's window: the progress
// overlay, the common window's job semaphore and its messages about the album product.

#include "photo/PellaroErrorFlags.h"

#include <QString>

class IAlbumStepView {
public:
    virtual ~IAlbumStepView() = default;

    virtual void ShowProgress(const QString& title) = 0;
    virtual void ShowDummyProgress(const QString& title, int step) = 0;
    virtual void SetProgress(int value) = 0;
    // The overlay's value and title at once; nothing while it is hidden.
    virtual void SetProgressWithTitle(int value, const QString& title) = 0;
    virtual void HideProgress() = 0;
    // The common window's job semaphore.
    virtual bool TryBeginJob() = 0;
    virtual void EndJob() = 0;
    // The common window's messages about the album product.
    virtual void ShowLockBusyError(const QString& name) = 0;
    virtual void ShowProcessExistsError() = 0;
    virtual void ShowCloudUpdatedError() = 0;
    virtual void ShowCloudBusyError() = 0;
    virtual void ShowRenkeiVersionError() = 0;
    virtual void ShowCommandError() = 0;
    virtual void ShowDiskSpaceError() = 0;
};

// How a job of the album product that failed is told to the user.
enum TPellaroFailure {
    pfRetry,  // a synchronisation timeout (not a lock held elsewhere): the wizard asks to retry
    pfShown,  // the common window's message of the album product's failure was shown
    pfOther,  // none of those: the wizard shows the job's own message
};
// Decides by the flags in their fixed order (a failure belongs to several classes at
// once) and shows the album product's message where one fits.
TPellaroFailure ReportPellaroFailure(IAlbumStepView& view, const TPellaroErrorFlags& flags, const QString& koujiName);

// Hides a dummy progress overlay at the end of a scope, also on an error.
class TDummyProgressScope {
public:
    TDummyProgressScope(IAlbumStepView& view, const QString& title, bool show);
    ~TDummyProgressScope();
    TDummyProgressScope(const TDummyProgressScope&) = delete;
    TDummyProgressScope& operator=(const TDummyProgressScope&) = delete;

private:
    IAlbumStepView& FView;
    bool FShown;
};
