#pragma once
// The program's one source of time. Every time stamp, wait and sleep goes through
// TClock::Instance(), so tests replace it with a clock they drive and never wait.

#include <QDateTime>
#include <QtGlobal>

class TClock {
public:
    virtual ~TClock();

    // Local wall-clock time.
    virtual QDateTime Now() const;
    // Milliseconds of a monotonic counter, for measuring intervals.
    virtual qint64 TickMs() const;
    // Waits ms milliseconds. On the main thread the event loop keeps turning with
    // user input held back; on other threads the thread sleeps.
    virtual void Sleep(int ms);

    static TClock& Instance();
    // Replaces the clock; nullptr restores the real one. Not owned.
    static void SetInstance(TClock* clock);
};
