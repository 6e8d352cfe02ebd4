#include "shell/AppFolders.h"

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
