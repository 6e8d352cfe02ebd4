#include "shell/AppFolders.h"

#include "platform/Registry.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// Every folder of the program lies under the moved root, in the layout the installer
// and the other units expect.
TEST(AppFoldersTest, PathsUnderMovedRoot)
{
    TTestDataRoot root;
    const QString user = root.Path() + QStringLiteral("/User/AppData/Merdane/TovelinConnect2020_iOS");
    const QString common = root.Path() + QStringLiteral("/Common/Merdane/TovelinConnect2020_iOS");
    const struct {
        QString actual;
        QString expected;
    } cases[] = {
        {GetAppDataDir(), user},
        {GetCommonAppDataDir(), common},
        {GetAppTempDir(), user + QStringLiteral("/Temp")},
        {GetAppLogDir(), user + QStringLiteral("/Log")},
        {GetAppJsonDir(), user + QStringLiteral("/Json")},
        {GetDekigataDir(), user + QStringLiteral("/Dekigata")},
        {GetDekigataDataDir(), user + QStringLiteral("/Dekigata/Data")},
        {GetDekigataWorkDir(), user + QStringLiteral("/Dekigata/Work")},
        {GetKokubanTmplsDirOf(3), common + QStringLiteral("/KokubanTmpls2/3")},
        {GetDekigataTmplsDirOf(12), common + QStringLiteral("/DekigataTmpls/12")},
        {GetMyPicturesPath(), root.Path() + QStringLiteral("/User/Pictures")},
        {GetDesktopPath(), root.Path() + QStringLiteral("/User/Desktop")},
        {GetHomePath(), root.Path() + QStringLiteral("/User")},
        {GetWindowsTempPath(), root.Path() + QStringLiteral("/Temp/")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    // Asking for a path creates nothing; only ForceAppDataDir creates the data folder.
    EXPECT_FALSE(QFileInfo::exists(root.Path() + QStringLiteral("/User")));
    EXPECT_TRUE(ForceAppDataDir());
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_TRUE(ForceAppDataDir());
    EXPECT_FALSE(QFileInfo::exists(GetAppLogDir()));
}

// The installed template versions come from the machine-wide store, spelt as the
// installer writes them; without them the folders of version 0 are named.
TEST(AppFoldersTest, InstalledTemplateVersions)
{
    TTestDataRoot root;
    const QString common = GetCommonAppDataDir();
    EXPECT_EQ(ReadKokubanTmplsVersion(), 0);
    EXPECT_EQ(ReadDekigataTmplsVersion(), 0);
    EXPECT_EQ(GetKokubanTmplsDir(), common + QStringLiteral("/KokubanTmpls2/0"));
    EXPECT_EQ(GetDekigataTmplsDir(), common + QStringLiteral("/DekigataTmpls/0"));

    TRegistry reg(THive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true));
    EXPECT_EQ(ReadKokubanTmplsVersion(), 0);  // the key without the value
    reg.WriteInteger(QStringLiteral("CuurentVersion"), 27);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SoftWare\\Merdane\\TovelinConnect2020_iOS\\DekigataTmpls"), true));
    reg.WriteInteger(QStringLiteral("CurrentVersion"), 9);  // not the name the installer writes
    EXPECT_EQ(ReadKokubanTmplsVersion(), 27);
    EXPECT_EQ(GetKokubanTmplsDir(), common + QStringLiteral("/KokubanTmpls2/27"));
    EXPECT_EQ(ReadDekigataTmplsVersion(), 0);
    reg.WriteInteger(QStringLiteral("CuurentVersion"), 4);
    EXPECT_EQ(GetDekigataTmplsDir(), common + QStringLiteral("/DekigataTmpls/4"));

    reg.WriteString(QStringLiteral("CuurentVersion"), QStringLiteral("4"));
    EXPECT_THROW(ReadDekigataTmplsVersion(), ERegistryException);
}
