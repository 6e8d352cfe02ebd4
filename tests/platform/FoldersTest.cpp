/*
 * Checks where the program's folders and its two registry hive files lie, first below a moved
 * root, then in the XDG and system locations. A test first redirects the environment through
 * scoped objects and then asks TPlatformFolders, so the answers have to follow the environment as
 * it is at the call. One table of folder queries serves both tests of the moved root, and a
 * recursive listing of the disk shows what was really created.
 */
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Points home, the XDG folders and the temporary folder into dir.
struct THomeIn {
    // Names the folders without creating them; a test that needs one on disk, such as dir/tmp,
    // makes it itself.
    explicit THomeIn(const QString& dir)
        : Home("HOME", dir.toUtf8()), Data("XDG_DATA_HOME", (dir + QStringLiteral("/data")).toUtf8()),
          Config("XDG_CONFIG_HOME", (dir + QStringLiteral("/config")).toUtf8()),
          Cache("XDG_CACHE_HOME", (dir + QStringLiteral("/cache")).toUtf8()),
          Tmp("TMPDIR", (dir + QStringLiteral("/tmp")).toUtf8())
    {
    }
    // Members rather than locals of the constructor, so the overrides last as long as this object.
    TEnvVar Home, Data, Config, Cache, Tmp;
};

using TFolderFn = std::function<QString()>;
// A folder query and the label printed when its check fails.
struct TFolder {
    const char* what;
    // A function, not a finished path: it runs after the test has set up its environment.
    TFolderFn path;
};

// The order counts: MovedRootHoldsEveryFolder compares entry i with entry i of its own list of
// expected paths.
const std::vector<TFolder>& AllFolders()
{
    // Built once for the whole run, which is harmless because it holds functions and no paths: a
    // root moved later still shows in the result.
    static const std::vector<TFolder> folders = {
        {"UserAppData", &TPlatformFolders::UserAppData},
        {"CommonAppData", &TPlatformFolders::CommonAppData},
        {"Pictures", &TPlatformFolders::Pictures},
        {"Desktop", &TPlatformFolders::Desktop},
        {"Temp", &TPlatformFolders::Temp},
        {"user hive", [] { return TPlatformFolders::HiveFile(THive::CurrentUser); }},
        {"machine hive", [] { return TPlatformFolders::HiveFile(THive::LocalMachine); }},
        {"ProgramFiles", &TPlatformFolders::ProgramFiles},
    };
    return folders;
}

// Lists what lies below dir at any depth, as paths relative to it. Hidden and system entries count
// too, so a stray dot file is noticed. An empty folder gives an empty list.
QStringList EntriesBelow(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries += QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order, and the callers compare whole lists.
    entries.sort();
    return entries;
}

TEST(FoldersTest, MovedRootHoldsEveryFolder)
{
    const TTestDataRoot root;
    const QString r = QDir::cleanPath(root.Path());
    EXPECT_EQ(TPlatformFolders::Root(), r);
    // Same order as AllFolders. The loop below runs over this list, so a new folder needs an entry
    // at the same position in both.
    const std::vector<const char*> expected = {
        "User/AppData", "Common", "User/Pictures", "User/Desktop", "Temp",
        "Registry/user.reg", "Registry/machine.reg", "Programs",
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(AllFolders()[i].path(), r + QLatin1Char('/') + QLatin1String(expected[i])) << AllFolders()[i].what;
    EXPECT_EQ(EntriesBelow(r), QStringList());  // asking creates nothing

    // A relative root is taken from the working folder.
    const TEnvVar relative(TPlatformFolders::RootVariable(), QByteArrayLiteral("rel/../data"));
    // No folder "rel" is made here: "rel/.." has to cancel out in the text of the path, which
    // leaves "data" below the working folder.
    EXPECT_EQ(TPlatformFolders::Temp(), QDir::currentPath() + QStringLiteral("/data/Temp"));
}

TEST(FoldersTest, NothingIsWrittenOutsideTheMovedRoot)
{
    const TTestDataRoot root;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Home is redirected as well, so that a write which misses the moved root lands in a folder
    // that can be listed at the end.
    const THomeIn env(home.path());

    // Both hives are really written and read back, since merely asking for a path would create no
    // file and prove nothing.
    for (THive hive : {THive::CurrentUser, THive::LocalMachine}) {
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS"), true));
        reg.WriteString(QStringLiteral("v"), QStringLiteral("x"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("v")), QStringLiteral("x"));
        // The leading backslash counts the path from the top of the hive, not from the key opened
        // above, so this removes that key's parent.
        EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\Software\\Merdane")));
    }
    for (const TFolder& folder : AllFolders())
        EXPECT_TRUE(folder.path().startsWith(root.Path() + QLatin1Char('/'))) << folder.what;

    EXPECT_EQ(EntriesBelow(home.path()), QStringList());
    // Deleting the keys leaves the hive files and their lock files in place. The folders that were
    // only asked for do not appear.
    EXPECT_EQ(EntriesBelow(root.Path()),
              QStringList({QStringLiteral("Registry"), QStringLiteral("Registry/machine.reg"), QStringLiteral("Registry/machine.reg.lock"),
                           QStringLiteral("Registry/user.reg"), QStringLiteral("Registry/user.reg.lock")}));
}

TEST(FoldersTest, WithoutRootTheXdgLocationsServe)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString h = home.path();
    const THomeIn env(h);
    const TEnvVar noRoot(TPlatformFolders::RootVariable(), QByteArray());
    QDir().mkpath(h + QStringLiteral("/tmp"));

    EXPECT_EQ(TPlatformFolders::Root(), QString());
    EXPECT_EQ(TPlatformFolders::UserAppData(), h + QStringLiteral("/data"));
    EXPECT_EQ(TPlatformFolders::Pictures(), h + QStringLiteral("/Pictures"));
    EXPECT_EQ(TPlatformFolders::Desktop(), h + QStringLiteral("/Desktop"));
    EXPECT_EQ(TPlatformFolders::Temp(), h + QStringLiteral("/tmp"));
    EXPECT_EQ(TPlatformFolders::HiveFile(THive::CurrentUser), h + QStringLiteral("/config/TovelinConnect2020/user.reg"));
    EXPECT_EQ(TPlatformFolders::ProgramFiles(), QStringLiteral("/opt"));

    const QString systemMachine = QStringLiteral("/etc/tovelinconnect2020/machine.reg");
    // A system-wide hive file goes before the user's own. Whether the machine running the test has
    // one is unknown, so the expectation looks for itself.
    EXPECT_EQ(TPlatformFolders::HiveFile(THive::LocalMachine),
              QFileInfo::exists(systemMachine) ? systemMachine : h + QStringLiteral("/config/TovelinConnect2020/machine.reg"));
    // Depends on the machine in the same way, so this only checks that both calls agree; the next
    // test checks the choice itself on folders it makes.
    EXPECT_EQ(TPlatformFolders::CommonAppData(),
              TPlatformFolders::CommonAppDataOf(TPlatformFolders::SystemCommonAppData()));
}

// The system's all-users folder serves whenever it exists, also when this user may
// not write to it (the normal result of an administrator's install); only without it
// does a per-user folder stand in.
TEST(FoldersTest, TheSystemAllUsersFolderServesWheneverItExists)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString h = home.path();
    const THomeIn env(h);
    const TEnvVar noRoot(TPlatformFolders::RootVariable(), QByteArray());
    const QString fallback = h + QStringLiteral("/data/tovelinconnect2020-common");

    const QString readOnly = h + QStringLiteral("/system/readonly");
    // The subfolder has to be made before the write permission goes; afterwards it could not be.
    ASSERT_TRUE(QDir().mkpath(readOnly + QStringLiteral("/Merdane")));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther));
    // Something that exists under the name but is not a folder has to count as missing.
    const QString plainFile = h + QStringLiteral("/system/file");
    QFile f(plainFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_EQ(TPlatformFolders::CommonAppDataOf(readOnly), readOnly);
    EXPECT_EQ(TPlatformFolders::CommonAppDataOf(h + QStringLiteral("/system")), h + QStringLiteral("/system"));
    EXPECT_EQ(TPlatformFolders::CommonAppDataOf(h + QStringLiteral("/system/missing")), fallback);
    EXPECT_EQ(TPlatformFolders::CommonAppDataOf(plainFile), fallback);
    // Gives the write permission back, as otherwise the temporary folder could not remove
    // "Merdane" from inside it when it cleans up.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
