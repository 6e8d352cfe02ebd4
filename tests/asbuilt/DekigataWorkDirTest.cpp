#include "asbuilt/DekigataWorkDir.h"

#include "shell/AppFolders.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A process id no process has (above the system's largest).
const QString kDeadPid = QStringLiteral("999999999");

void Plant(const QString& path, const QByteArray& bytes = "x")
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// What killed jobs left in the as-built work folder goes: a packing run's folder with
// the books' unencrypted data and its half-written zip, an upload's package, a
// download's folder with its zip, and the folders of earlier versions (named by time
// alone). What a running process (this one) works on, and names that are not the
// jobs', stay.
TEST(DekigataWorkDirTest, LeftoversOfEndedProcessesAreRemoved)
{
    TTestDataRoot root;
    const QString work = GetDekigataWorkDir();
    const QString live = QStringLiteral("20260401_093015_123-%1").arg(QCoreApplication::applicationPid());
    const QString dead = QStringLiteral("20260401_093015_456-") + kDeadPid;
    Plant(work + u'/' + dead + QStringLiteral("/DekigataData.json"), R"({"dekigata":[]})");
    Plant(work + u'/' + dead + QStringLiteral("/写真/p1.jpg"));
    Plant(work + u'/' + dead + QStringLiteral(".zip.Ab12Cd"));
    Plant(work + QStringLiteral("/20260331_120000_000-") + kDeadPid + QStringLiteral(".dip"));
    Plant(work + QStringLiteral("/20260330_120000_000-") + kDeadPid + QStringLiteral("/DekigataData.zip"));
    Plant(work + QStringLiteral("/20250101_000000_000/DekigataData.json"));
    Plant(work + QStringLiteral("/20250101_000000_000.dip"));
    Plant(work + u'/' + live + QStringLiteral("/DekigataData.json"));
    Plant(work + u'/' + live + QStringLiteral(".dip"));
    Plant(work + QStringLiteral("/notes.txt"));
    Plant(work + QStringLiteral("/20260401_093015_123-x/kept.txt"));
    Plant(work + QStringLiteral("/20260401_0930_123.dip"));
    // A name that only ends in a line feed after a job's name is the user's.
    Plant(work + QStringLiteral("/20250101_000000_000\n/mine.txt"));
    Plant(work + u'/' + dead + QStringLiteral(".dip\n"));

    QStringList removed = RemoveStaleDekigataWork(work);
    removed.sort();
    QStringList expected = {dead, dead + QStringLiteral(".zip.Ab12Cd"), QStringLiteral("20260331_120000_000-") + kDeadPid + QStringLiteral(".dip"),
                            QStringLiteral("20260330_120000_000-") + kDeadPid, QStringLiteral("20250101_000000_000"),
                            QStringLiteral("20250101_000000_000.dip")};
    for (QString& name : expected)
        name = work + u'/' + name;
    expected.sort();
    EXPECT_EQ(removed, expected);
    QStringList left = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    QStringList kept = {QStringLiteral("20260401_0930_123.dip"), live, live + QStringLiteral(".dip"),
                        QStringLiteral("20260401_093015_123-x"), QStringLiteral("notes.txt"),
                        QStringLiteral("20250101_000000_000\n"), dead + QStringLiteral(".dip\n")};
    kept.sort();
    EXPECT_EQ(left, kept);
    EXPECT_TRUE(QFileInfo::exists(work + u'/' + live + QStringLiteral("/DekigataData.json")));

    // No work folder yet: nothing to do.
    TTestDataRoot fresh;
    EXPECT_TRUE(RemoveStaleDekigataWork(GetDekigataWorkDir()).isEmpty());
}
