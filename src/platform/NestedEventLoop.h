#pragma once
// Knowing whether the main thread's stack holds a nested event loop, and acting only
// once it has unwound.
//
// A wait that turns the event loop from inside a handler (an album product command
// polling its child, the wait for a lock, a sleep, a modal dialog) may dispatch
// events whose handlers destroy what the waiting code still uses: a hand-over that
// closes the wizard whose command is running. Code that calls processEvents() inside
// such a wait marks it with TNestedEventLoopScope; QEventLoop::exec() inside the main
// loop (sleeps, dialogs) is seen through the thread's loop level.

#include <QObject>
#include <functional>

class TNestedEventLoopScope {
public:
    TNestedEventLoopScope();
    ~TNestedEventLoopScope();
    TNestedEventLoopScope(const TNestedEventLoopScope&) = delete;
    TNestedEventLoopScope& operator=(const TNestedEventLoopScope&) = delete;
};

// True on the main thread while a marked wait runs or an event loop turns inside the
// main one.
bool InNestedEventLoop();

// Runs fn on the main thread from a queued call at a moment when no nested event loop
// turns (it is queued again, 20 ms later, until then). Nothing runs once context is
// destroyed.
void RunWhenUnwound(QObject* context, std::function<void()> fn);
