#pragma once
// Runs the update check for the first menu: at most one TAppUpdater at a time, and
// reports reach the menu only from the updater of the current generation. An updater
// that was terminated (or replaced) keeps running until it notices, but nothing it
// reports arrives any more; a new check starts only once it has gone. At exit the
// program's worker shutdown terminates and joins it with a bound.

#include "app/AppUpdater.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TAppUpdaterHost : public QObject {
public:
    using TProgress = std::function<void(TAppUpdater::TCallbackType type, int progress)>;
    using TDone = std::function<void(const TAppUpdaterResult& result)>;

    explicit TAppUpdaterHost(QObject* parent = nullptr);
    ~TAppUpdaterHost() override;

    void SetOnProgress(const TProgress& value) { FOnProgress = value; }
    // After the updater has ended (not after a termination).
    void SetOnDone(const TDone& value) { FOnDone = value; }

    // Starts a check; false while an updater (also a terminated one) still runs.
    bool Start();
    // Stops the running check; nothing of it is reported any more.
    void Terminate();
    // Whether a check runs whose outcome is still awaited.
    bool Running() const { return FRunning; }
    // Waits at most boundMs for the updater's thread to end; whether it has.
    bool Wait(int boundMs) const;
    // Whether any updater of this host is still alive.
    bool Busy() const { return !FUpdater.isNull(); }
    quint64 Generation() const { return FGeneration; }

private:
    QPointer<TAppUpdater> FUpdater;
    quint64 FGeneration = 0;
    bool FRunning = false;
    TProgress FOnProgress;
    TDone FOnDone;
};
