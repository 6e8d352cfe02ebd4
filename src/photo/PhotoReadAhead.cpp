/*
 * Passes photos one at a time to a reading thread through FPending. Start sets it, Run reads the
 * item and clears it, and Take and ReadNow wait for it to be null. The two transfers alternate
 * through FSlot, so reading ahead leaves the one taken before untouched.
 */
#include "photo/PhotoReadAhead.h"

// FThread is declared last, so the other members exist before Run starts.
TPhotoReadAhead::TPhotoReadAhead(TWPDStorage& AStorage) : FStorage(AStorage), FThread([this] { Run(); }) {}

TPhotoReadAhead::~TPhotoReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FQuit = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TPhotoReadAhead::Start(const TIPadImageItem& AItem)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FSlot = 1 - FSlot;
        FStarted = &AItem;
        FPending = &AItem;
    }
    FChanged.notify_all();
}

TPhotoTransfer& TPhotoReadAhead::Take()
{
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return FPending == nullptr; });
    FStarted = nullptr;
    return FTransfers[FSlot];
}

TPhotoTransfer& TPhotoReadAhead::ReadNow(const TIPadImageItem& AItem)
{
    // Under the lock: the device serves one transfer at a time.
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return FPending == nullptr; });
    // Not the slot of the photo started last: with FSlot 1, this fills 0.
    TPhotoTransfer& transfer = FTransfers[1 - FSlot];
    AItem.ReadFromDevice(FStorage, transfer);
    return transfer;
}

void TPhotoReadAhead::Run()
{
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        // A photo being read is read to its end when the owner goes; one not begun is
        // left.
        FChanged.wait(lock, [this] { return FPending != nullptr || FQuit; });
        if (FQuit)
            return;
        const TIPadImageItem& item = *FPending;
        TPhotoTransfer& transfer = FTransfers[FSlot];
        // FPending stays set while the lock is dropped, which keeps Take and ReadNow waiting.
        lock.unlock();
        item.ReadFromDevice(FStorage, transfer);
        lock.lock();
        FPending = nullptr;
        FChanged.notify_all();
    }
}
