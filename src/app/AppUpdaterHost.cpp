/*
 * Numbers each updater run so that late reports can be told apart: Start and Terminate both
 * advance FGeneration, and a callback that captured an older number is dropped.
 */
#include "app/AppUpdaterHost.h"

TAppUpdaterHost::TAppUpdaterHost(QObject* parent) : QObject(parent) {}

TAppUpdaterHost::~TAppUpdaterHost() { Terminate(); }

bool TAppUpdaterHost::Start()
{
    if (Busy())
        return false;
    const quint64 generation = ++FGeneration;
    auto* updater = new TAppUpdater(this);
    updater->SetCallback([this, generation](TAppUpdater*, TAppUpdater::TCallbackType type, int progress) {
        if (generation == FGeneration && FRunning && FOnProgress)
            FOnProgress(type, progress);
    });
    updater->SetOnTerminate([this, generation](TWorker* worker) {
        if (generation != FGeneration || !FRunning)
            return;
        // Cleared before FOnDone runs, so Running() is already false inside it. Start() still
        // refuses there while the updater object exists, because Busy() tests the pointer.
        FRunning = false;
        const TAppUpdaterResult result = static_cast<TAppUpdater*>(worker)->Result();
        if (FOnDone)
            FOnDone(result);
    });
    FUpdater = updater;
    FRunning = true;
    updater->Start();
    return true;
}

void TAppUpdaterHost::Terminate()
{
    ++FGeneration;
    FRunning = false;
    if (FUpdater)
        FUpdater->Terminate();
}

bool TAppUpdaterHost::Wait(int boundMs) const
{
    const QPointer<TAppUpdater> updater = FUpdater;
    return updater.isNull() || updater->wait(QDeadlineTimer(boundMs));
}
