/*
 * Tells whether the main thread is inside a nested event loop, and puts work off until it is not.
 * Marked scopes raise a counter, so they may nest; loops run by exec() show in the thread's loop
 * level.
 */
#include "platform/NestedEventLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kRetryMs = 20;
// Touched on the main thread only.
int gMarkedDepth = 0;

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Attempt(QPointer<QObject> context, std::function<void()> fn, int delayMs)
{
    // The call comes from a timer even with a delay of 0, so fn never runs inside RunWhenUnwound
    // itself.
    QTimer::singleShot(delayMs, context.data(), [context, fn = std::move(fn)]() mutable {
        if (!context)
            return;
        if (InNestedEventLoop()) {
            Attempt(context, std::move(fn), kRetryMs);
            return;
        }
        fn();
    });
}

}  // namespace

TNestedEventLoopScope::TNestedEventLoopScope()
{
    if (OnMainThread())
        ++gMarkedDepth;
}

TNestedEventLoopScope::~TNestedEventLoopScope()
{
    if (OnMainThread())
        --gMarkedDepth;
}

bool InNestedEventLoop()
{
    if (!OnMainThread())
        return false;
    // The main loop itself is level 1; tests turning events without it see 0.
    return gMarkedDepth > 0 || QThread::currentThread()->loopLevel() > 1;
}

void RunWhenUnwound(QObject* context, std::function<void()> fn)
{
    Attempt(QPointer<QObject>(context), std::move(fn), 0);
}
