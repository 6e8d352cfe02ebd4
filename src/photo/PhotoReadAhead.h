#pragma once
// Reads the import's next photo from the device on a thread of its own while the
// import checks, writes and places the photo before it, so that the transfer from the
// device and the writing of the copy overlap. One photo is read at a time, in the
// order the import asks for them: the device serves one transfer after another as
// without it. The two transfers take turns, each keeping its buffer from photo to
// photo.

#include "photo/IPadImageItem.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class TWPDStorage;

class TPhotoReadAhead {
public:
    explicit TPhotoReadAhead(TWPDStorage& AStorage);
    // Waits for the photo being read, if any, and ends the thread.
    ~TPhotoReadAhead();
    TPhotoReadAhead(const TPhotoReadAhead&) = delete;
    TPhotoReadAhead& operator=(const TPhotoReadAhead&) = delete;

    // Starts reading the photo; the one read before must have been taken. Nothing may
    // change the item until it is taken.
    void Start(const TIPadImageItem& AItem);
    // The photo started last and not yet taken; null when there is none.
    const TIPadImageItem* Started() const { return FStarted; }
    // Waits for the photo started last and hands its transfer over: it stays the
    // caller's until the photo after the next one is started.
    TPhotoTransfer& Take();
    // Reads a photo that was not started on the calling thread, once the photo being
    // read ahead has come; the one started stays to be taken. The transfer stays the
    // caller's until the next photo is started.
    TPhotoTransfer& ReadNow(const TIPadImageItem& AItem);

private:
    void Run();

    TWPDStorage& FStorage;
    TPhotoTransfer FTransfers[2];
    int FSlot = 0;  // the transfer of the photo started last
    const TIPadImageItem* FStarted = nullptr;

    std::mutex FLock;
    std::condition_variable FChanged;
    const TIPadImageItem* FPending = nullptr;  // to be read, or being read
    bool FQuit = false;
    std::thread FThread;
};
