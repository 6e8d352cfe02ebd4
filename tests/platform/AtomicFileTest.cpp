#include "platform/AtomicFile.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The steps of the commits while it lives, as "step name-of-path".
class TStepLog {
public:
    TStepLog()
    {
        TAtomicFile::SetStepHookForTesting([this](const QString& step, const QString& path) {
            Steps << step + QLatin1Char(' ') + QFileInfo(path).fileName();
        });
    }
    ~TStepLog() { TAtomicFile::SetStepHookForTesting({}); }
    QStringList Steps;
};

// The target changes only on commit, keeps its permissions, and nothing of an
// uncommitted write is left beside it.
TEST(AtomicFileTest, TheTargetChangesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kouji.dat"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    {
        TAtomicFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half");
        ASSERT_EQ(Entries(dir.path()).size(), 2);
        EXPECT_TRUE(TAtomicFile::IsTemporaryName(Entries(dir.path()).first())) << Entries(dir.path()).join(u' ').toStdString();
        EXPECT_EQ(Read(target), QByteArray("old"));
        // Destroyed without commit, as when the write fails half-way.
    }
    EXPECT_EQ(Read(target), QByteArray("old"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("kouji.dat")});

    TAtomicFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(Read(target), QByteArray("new"));
    EXPECT_EQ(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("kouji.dat")});

    // A target in a missing folder cannot be written: open says so, nothing appears.
    TAtomicFile nowhere(dir.filePath(QStringLiteral("missing/x.dat")));
    EXPECT_FALSE(nowhere.open(QIODevice::WriteOnly));
    EXPECT_FALSE(nowhere.errorString().isEmpty());
}

// Only temporary files of processes that no longer run are removed.
TEST(AtomicFileTest, StaleTemporaryFilesOfEndedProcessesAreRemoved)
{
    QTemporaryDir dir;
    const QString ended = dir.filePath(QStringLiteral("sub/.a.json.~tcw999999999-1"));
    const QString running = dir.filePath(QStringLiteral(".a.json.~tcw%1-2").arg(QCoreApplication::applicationPid()));
    const QString notOurs = dir.filePath(QStringLiteral("a.json.~tcw999999999-1"));
    const QString lineFeed = dir.filePath(QStringLiteral(".a.json.~tcw999999999-1\n"));
    for (const QString& path : {ended, running, notOurs, lineFeed}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(TAtomicFile::RemoveStaleTemporaryFiles({dir.path()}, false).isEmpty());
    EXPECT_EQ(TAtomicFile::RemoveStaleTemporaryFiles({dir.path()}), QStringList{ended});
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_TRUE(QFileInfo::exists(lineFeed));
}

}  // namespace

namespace {

// A stored file reaches the disk before it takes the target's place, and the rename
// after it; a work file is only renamed.
TEST(AtomicFileTest, AStoredFileIsSyncedBeforeTheRenameAndItsFolderAfter)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Installations.json"));
    {
        TStepLog log;
        TAtomicFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        ASSERT_TRUE(file.commit());
        ASSERT_EQ(log.Steps.size(), 3);
        EXPECT_TRUE(log.Steps[0].startsWith(QStringLiteral("sync file .Installations.json.~tcw"))) << log.Steps[0].toStdString();
        EXPECT_EQ(log.Steps.mid(1), QStringList({QStringLiteral("rename Installations.json"),
                                                 QStringLiteral("sync folder ") + QFileInfo(dir.path()).fileName()}));
    }
    {
        TStepLog log;
        TAtomicFile file(target, TFileSync::None);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[]");
        ASSERT_TRUE(file.commit());
        EXPECT_TRUE(log.Steps.isEmpty());
    }
    EXPECT_EQ(Read(target), QByteArray("[]"));
    EXPECT_TRUE(SyncPathToDisk(target));
    EXPECT_TRUE(SyncPathToDisk(dir.path()));
    QString reason;
    EXPECT_FALSE(SyncPathToDisk(dir.filePath(QStringLiteral("missing")), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

}  // namespace
