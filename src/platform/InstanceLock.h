#pragma once
// The single-instance lock: a lock named by a text (the program GUID) that one
// process of the user holds at a time. It is a lock on a file in the user's runtime
// folder (under the moved data root when there is one), so the system releases it
// when the holding process ends, also when it crashed; a second process, or a
// second object in the same process, finds it busy. Child processes never inherit it.

#include <QString>
#include <memory>

enum TLockState { lsAcquired, lsBusy, lsFailed };

class TInstanceLock {
public:
    explicit TInstanceLock(const QString& name);
    ~TInstanceLock();  // releases the lock when held
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Takes the lock without waiting: lsAcquired when this object holds it (also
    // when it held it before), lsBusy when another holder has it, lsFailed when the
    // lock file cannot be made (the folder is not writable).
    TLockState TryLock();
    bool IsLocked() const;
    void Unlock();
    QString FilePath() const { return FPath; }

    // The per-user path of a named single-instance object with the given suffix
    // (".lock", ".sock"): the user's runtime folder, or "Run" under the moved root.
    // Characters that do not belong in a file name become "_".
    static QString RuntimePath(const QString& name, const QString& suffix);

private:
    struct TData;
    QString FPath;
    std::unique_ptr<TData> FData;
};
