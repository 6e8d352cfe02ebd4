#pragma once
// The failures of the album product's commands. They are declared here, below the
// album product linkage, because the common wizard window turns them into its fixed
// messages.

#include "platform/Exception.h"

// The album product answered with an error object ("%s failed : target=\"%s\" : %s").
TC_DECLARE_EXCEPTION(EPellaroCommandError, Exception);
// "construction lock busy" with any cause but "synchronization timeout".
TC_DECLARE_EXCEPTION(EPellaroLockBusyError, EPellaroCommandError);
// "construction lock busy" with the cause "synchronization timeout".
TC_DECLARE_EXCEPTION(EPellaroBoxTimeoutError, EPellaroCommandError);
// A process of the executable was still running after 20 waits.
TC_DECLARE_EXCEPTION(EPellaroProcessExistsError, EPellaroCommandError);
// "c_1", "c_2", "c_3".
TC_DECLARE_EXCEPTION(EPellaroCloudUpdatedError, EPellaroCommandError);
TC_DECLARE_EXCEPTION(EPellaroCloudBusyError, EPellaroCommandError);
TC_DECLARE_EXCEPTION(EPellaroRenkeiVersionError, EPellaroCommandError);
