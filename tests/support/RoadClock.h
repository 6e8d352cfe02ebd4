#pragma once
// What the road tests of the wizards share: the road's clock and the desktop's handler
// of PDF files.

#include "shell/AssocProgram.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>

// The clock of a road: sleeps advance it without waiting; while held, a sleep on a
// worker thread (the HTTP client's pause before a retry) waits until released, so the
// test sees a job stand still in its middle without any timing.
class TRoadClock : public TFakeClock {
public:
    void Sleep(int ms) override
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            std::unique_lock<std::mutex> lock(FGate);
            if (FHeld) {
                ++FWaiting;
                FOpened.wait(lock, [this] { return !FHeld; });
                --FWaiting;
            }
        }
        TFakeClock::Sleep(ms);
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(FGate);
        FHeld = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(FGate);
            FHeld = false;
        }
        FOpened.notify_all();
    }
    int Waiting() const
    {
        std::lock_guard<std::mutex> lock(FGate);
        return FWaiting;
    }

private:
    mutable std::mutex FGate;
    std::condition_variable FOpened;
    bool FHeld = false;
    int FWaiting = 0;
};

// The desktop's handler of PDF files: a program that exists.
class TPdfViewerAssoc : public TAssocSource {
public:
    QString Command(const QString& extension) override
    {
        return extension == QLatin1String(".pdf") ? QStringLiteral("/bin/true %f") : QString();
    }
};
