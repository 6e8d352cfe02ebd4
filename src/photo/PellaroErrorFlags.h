#pragma once
// Which of the album product's failures ended a registration job: the flags its owner
// reads in the failure report to choose the message for the user. Every failure class
// derives from EPellaroCommandError, whose flag is set with the specific one.

#include "shell/PellaroErrors.h"

#include <atomic>

class TPellaroErrorFlags {
public:
    // Sets the flag of each class the exception belongs to.
    void Set(const Exception& e)
    {
        FCommand = dynamic_cast<const EPellaroCommandError*>(&e) != nullptr;
        FLockBusy = dynamic_cast<const EPellaroLockBusyError*>(&e) != nullptr;
        FBoxTimeout = dynamic_cast<const EPellaroBoxTimeoutError*>(&e) != nullptr;
        FProcessExists = dynamic_cast<const EPellaroProcessExistsError*>(&e) != nullptr;
        FCloudUpdated = dynamic_cast<const EPellaroCloudUpdatedError*>(&e) != nullptr;
        FCloudBusy = dynamic_cast<const EPellaroCloudBusyError*>(&e) != nullptr;
        FRenkeiVersion = dynamic_cast<const EPellaroRenkeiVersionError*>(&e) != nullptr;
    }

    bool PellaroCommandErrorRaised() const { return FCommand.load(); }
    bool PellaroLockBusyErrorRaised() const { return FLockBusy.load(); }
    bool PellaroBoxTimeoutErrorRaised() const { return FBoxTimeout.load(); }
    bool PellaroProcessExistsErrorRaised() const { return FProcessExists.load(); }
    bool PellaroCloudUpdatedErrorRaised() const { return FCloudUpdated.load(); }
    bool PellaroCloudBusyErrorRaised() const { return FCloudBusy.load(); }
    bool PellaroRenkeiVersionErrorRaised() const { return FRenkeiVersion.load(); }

private:
    std::atomic<bool> FCommand{false};
    std::atomic<bool> FLockBusy{false};
    std::atomic<bool> FBoxTimeout{false};
    std::atomic<bool> FProcessExists{false};
    std::atomic<bool> FCloudUpdated{false};
    std::atomic<bool> FCloudBusy{false};
    std::atomic<bool> FRenkeiVersion{false};
};
