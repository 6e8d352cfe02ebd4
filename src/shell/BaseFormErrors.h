#pragma once
// What the common wizard window does with an exception that reaches the event loop:
// the album product's command failures become fixed Japanese messages, each with its
// follow-up; anything else is logged and shown with its class name, and the window
// stays open. Widget-free, so the table is tested without a screen.

#include <QString>
#include <exception>

enum class TBaseFormError {
    BoxTimeout,     // EPellaroBoxTimeoutError
    LockBusy,       // EPellaroLockBusyError
    DiskSpace,      // shown directly by the album creation
    ProcessExists,  // EPellaroProcessExistsError
    CloudUpdated,   // EPellaroCloudUpdatedError
    CloudBusy,      // EPellaroCloudBusyError
    RenkeiVersion,  // EPellaroRenkeiVersionError
    Command,        // any other EPellaroCommandError
    Unexpected      // anything else
};

// What follows the message once its button was pressed.
enum class TErrorFollowUp {
    Close,                 // close the window
    AskProcessExists,      // ask CanCloseOnProcessExists; close when it allows
    AskCloudUpdated,       // ask CanCloseOnCloudUpdated; restart the album product, then close
    AskCloudBusy,          // ask CanCloseOnCloudBusy; close when it allows
    AskRenkeiVersion,      // ask CanCloseOnRenkeiVersion; mark NeedUpdateConnect, then close
    Stay                   // nothing; the window stays open
};

struct TMappedError {
    TBaseFormError Kind = TBaseFormError::Unexpected;
    QString ClassName;  // of the exception caught
    QString Message;    // its own text (for the log)
};

// The first matching row of the mapping table decides.
TMappedError MapBaseFormException(std::exception_ptr error);
// The message; name is the construction or album name for BoxTimeout and LockBusy
// (empty for the general text) and the exception's class name for Unexpected.
QString BaseFormErrorText(TBaseFormError kind, const QString& name = QString());
TErrorFollowUp BaseFormErrorFollowUp(TBaseFormError kind);
