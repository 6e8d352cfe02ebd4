/*
 * Serves real time through Qt unless SetInstance has stored another clock in the atomic pointer,
 * which Instance reads on each call.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {
TClock gRealClock;
std::atomic<TClock*> gClock{nullptr};
}  // namespace

TClock::~TClock() = default;

QDateTime TClock::Now() const { return QDateTime::currentDateTime(); }

qint64 TClock::TickMs() const
{
    // The first call starts the timer, so ticks count from then and mean something only as
    // differences.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

void TClock::Sleep(int ms)
{
    if (ms <= 0)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // The nested loop keeps timers and repaints going, so other slots may run before Sleep
        // returns.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        QThread::msleep(ulong(ms));
    }
}

TClock& TClock::Instance()
{
    TClock* c = gClock.load();
    return c ? *c : gRealClock;
}

void TClock::SetInstance(TClock* clock) { gClock.store(clock); }
