/*
 * Keeps a per-thread chain of stop predicates: the constructor links a scope in front of the
 * previous one and the destructor unlinks it, so scopes must end in reverse order on the thread
 * that made them.
 */
#include "platform/CancelScope.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {
thread_local TCancelScope* tInnermost = nullptr;
}  // namespace

TCancelScope::TCancelScope(TPredicate predicate) : FPredicate(std::move(predicate)), FOuter(tInnermost)
{
    tInnermost = this;
}

TCancelScope::~TCancelScope() { tInnermost = FOuter; }

bool TCancelScope::Active() { return tInnermost != nullptr; }

bool TCancelScope::Cancelled()
{
    for (const TCancelScope* scope = tInnermost; scope; scope = scope->FOuter)
        if (scope->FPredicate && scope->FPredicate())
            return true;
    return false;
}

bool TCancelScope::Sleep(int ms)
{
    if (!Active()) {
        TClock::Instance().Sleep(ms);
        return true;
    }
    while (ms > 0 && !Cancelled()) {
        // A sleep of 250 ms runs as 100, 100 and 50, with the predicates asked before each slice
        // and once after the last.
        const int step = std::min(ms, SliceMs);
        TClock::Instance().Sleep(step);
        ms -= step;
    }
    return !Cancelled();
}
