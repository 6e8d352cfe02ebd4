#pragma once
// The stop request of the job that runs on the current thread, reachable from deep
// below it. A job installs a predicate for its thread (the worker base installs its
// termination); long blocking calls (HTTP transfers and the pauses between their
// attempts) ask Cancelled() and end early, without knowing what kind of job runs
// them. Scopes nest: an inner predicate adds to the outer ones.

#include <functional>

class TCancelScope {
public:
    using TPredicate = std::function<bool()>;

    // Installs predicate for the current thread until the scope ends.
    explicit TCancelScope(TPredicate predicate);
    ~TCancelScope();
    TCancelScope(const TCancelScope&) = delete;
    TCancelScope& operator=(const TCancelScope&) = delete;

    // Whether a predicate of the current thread holds; false without any.
    static bool Cancelled();
    // Whether the current thread has a predicate at all.
    static bool Active();
    // Sleeps ms through the program's clock, in slices of at most SliceMs while a
    // predicate is installed (in one piece otherwise); false when cancelled before or
    // during the sleep.
    static bool Sleep(int ms);

    static constexpr int SliceMs = 100;

private:
    TPredicate FPredicate;
    TCancelScope* FOuter;
};
