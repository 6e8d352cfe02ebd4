/*
 * Waits for a running process to end, then starts it again, using the hooks passed to Run.
 */
#include "shell/PellaroRestarter.h"

#include "platform/Clock.h"

namespace {
TPellaroProcessHooks gHooks;
}

void SetPellaroProcessHooks(TPellaroProcessHooks hooks) { gHooks = std::move(hooks); }
const TPellaroProcessHooks& PellaroProcessHooks() { return gHooks; }

bool TPellaroRestarter::Run(const TPellaroProcessHooks& hooks, const std::function<void(int)>& progress)
{
    const auto running = [&] { return hooks.ProcessExists && hooks.ProcessExists(); };
    int pass = 0;
    while (running()) {
        // The probe comes before this check, so the wait is given up only when the 101st probe,
        // after 100 sleeps or about 10 seconds, still finds the process.
        if (pass >= kPasses)
            return false;
        ++pass;
        if (progress)
            progress(pass);
        TClock::Instance().Sleep(kPassMs);
    }
    if (progress)
        progress(100);
    if (hooks.Boot)
        hooks.Boot();
    return true;
}
