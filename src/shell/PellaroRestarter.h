#pragma once
// Restarting the album product after the cloud reported newer construction data: wait
// up to 100 passes of 100 ms (through the program's clock, the event loop turning)
// while its process still runs, then start it without a construction. The album
// product's process probe and start are hooks, installed by the program (the album
// product linkage lies above the shell) and replaced by tests.

#include <functional>

struct TPellaroProcessHooks {
    std::function<bool()> ProcessExists;
    std::function<void()> Boot;  // starts it without a construction; may raise
};

// The hooks the common wizard window uses; empty ones count as "not running" and
// "nothing to start".
void SetPellaroProcessHooks(TPellaroProcessHooks hooks);
const TPellaroProcessHooks& PellaroProcessHooks();

class TPellaroRestarter {
public:
    static constexpr int kPasses = 100;
    static constexpr int kPassMs = 100;

    // progress receives the pass number, then 100 before the start. Returns whether
    // the album product was started; false after 100 passes with it still running.
    // An exception of the start reaches the caller.
    static bool Run(const TPellaroProcessHooks& hooks, const std::function<void(int)>& progress);
};
