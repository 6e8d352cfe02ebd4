/*
 * Exercises a named lock that lets one process at a time hold a name, with second processes played
 * by TPeer. The peer prints the outcome of its own attempt, so reading that line also orders the
 * two processes. Every test builds a TTestDataRoot first, since the lock files go into the Run
 * folder below it.
 */
#include "platform/InstanceLock.h"

#include "PeerProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("{5B0C7E52-3D1A-4F6B-9E2C-81A4D7F0C3B9}");

TEST(InstanceLock, HeldByAnotherProcessUntilItEnds)
{
    TTestDataRoot root;
    TPeer holder({QStringLiteral("lock"), kName});
    // ReadLine waits for the peer's answer, so the lock is surely held elsewhere before this
    // process tries for it.
    ASSERT_EQ(holder.ReadLine(), QStringLiteral("acquired"));

    TInstanceLock lock(kName);
    EXPECT_EQ(lock.TryLock(), lsBusy);
    EXPECT_FALSE(lock.IsLocked());

    // The holder ends without letting go, as a crash would: the lock is free.
    holder.Crash();
    EXPECT_EQ(lock.TryLock(), lsAcquired);
    EXPECT_TRUE(lock.IsLocked());
    // Asking again through the object that already holds the lock reports success, not busy.
    EXPECT_EQ(lock.TryLock(), lsAcquired);
    EXPECT_TRUE(lock.FilePath().startsWith(root.Path() + QStringLiteral("/Run/")));
    {
        TPeer second({QStringLiteral("lock"), kName});
        EXPECT_EQ(second.ReadLine(), QStringLiteral("busy"));
    }

    // A second object of this process finds it busy too; another name is free.
    TInstanceLock again(kName);
    EXPECT_EQ(again.TryLock(), lsBusy);
    TInstanceLock other(kName + QStringLiteral("-other"));
    EXPECT_EQ(other.TryLock(), lsAcquired);
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(again.TryLock(), lsAcquired);
}

TEST(InstanceLock, ProgramsStartedWhileHeldDoNotKeepIt)
{
    TTestDataRoot root;
    auto lock = std::make_unique<TInstanceLock>(kName);
    ASSERT_EQ(lock->TryLock(), lsAcquired);
    TPeer child({QStringLiteral("wait")});  // started while the lock is held
    // The child still runs here and is destroyed after next, so a lock it had inherited would make
    // next print busy.
    lock.reset();

    TPeer next({QStringLiteral("lock"), kName});
    EXPECT_EQ(next.ReadLine(), QStringLiteral("acquired"));
}

TEST(InstanceLock, NamesStayInsideTheRuntimeFolder)
{
    TTestDataRoot root;
    const QString path = TInstanceLock::RuntimePath(QStringLiteral("../a/b\\c d"), QStringLiteral(".lock"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), root.Path() + QStringLiteral("/Run"));
    // Slashes, backslash and blank each turn into "_", and a name that begins with a dot gets one
    // more "_" in front.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("_.._a_b_c_d.lock"));
    EXPECT_EQ(TInstanceLock::RuntimePath(kName, QStringLiteral(".sock")),
              root.Path() + QStringLiteral("/Run/") + kName + QStringLiteral(".sock"));
}

TEST(InstanceLock, FailsWhenTheLockFileCannotBeMade)
{
    TTestDataRoot root;
    QFile blocker(root.FilePath(QStringLiteral("Run")));  // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TInstanceLock lock(kName);
    // An error is told apart from lsBusy, so a caller does not mistake it for another running
    // instance.
    EXPECT_EQ(lock.TryLock(), lsFailed);
    EXPECT_FALSE(lock.IsLocked());
}

}  // namespace
