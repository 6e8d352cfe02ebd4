/*
 * Checks how installed editions are found through their uninstall entries, ordered by version and
 * given a data folder. The first three tests set up a TTestDataRoot, add the entries and files
 * they need, and only then call Initialize, whose results they read through ListupItems and
 * UseItem. The last test needs no such setup, as it calls the static text functions behind these
 * steps directly: executable paths, folder names, versions and editions.
 */
#include "album/PellaroApplications.h"

#include "AlbumTestFiles.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/Compat.h"
#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Ends with a backslash, so a key name can be appended directly.
const QString Uninstall = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");

// Keeps the order ListupItems gives, so one comparison of the result checks both which editions
// were found and how they are sorted.
QStringList Titles(const TPellaroApplications& apps)
{
    std::vector<TPellaroAppItem*> items;
    apps.ListupItems(items);
    QStringList titles;
    for (const TPellaroAppItem* item : items)
        titles << item->AppTitle();
    return titles;
}

}  // namespace

TEST(PellaroApplicationsTest, FindsAndOrdersEditions)
{
    TTestDataRoot root;
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro18 Std"),
                          QStringLiteral("Pellaro 18 Standard"), QStringLiteral("18.0.1"));
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro18 Pro"),
                          QStringLiteral("Pellaro 18 PROFESSIONAL"), QStringLiteral("18.9"), false);
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro18 Pro2"),
                          QStringLiteral("Pellaro 18 Professional 2"), QStringLiteral("18.10"));
    // The version mixes a dot and a comma; the major version must still come out as 16.
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro16"),
                          QStringLiteral("Pellaro 16 Professional"), QStringLiteral("16.2,0"));
    // Set up like the accepted editions but with version 14.5, and missing from the expected
    // titles: editions this old are not listed.
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro14"),
                          QStringLiteral("Pellaro 14 Professional"), QStringLiteral("14.5"));
    // Carries both the trial word 体験版 and "Professional"; the trial word must win, see items[4]
    // below.
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro17 Trial"),
                          QStringLiteral("Pellaro 17 体験版 Professional"), QStringLiteral("17.1"));
    // The title names no edition at all, which counts as a trial, see items[0] below.
    InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro19"),
                          QStringLiteral("Pellaro 19"), QStringLiteral("19.0"));
    // Names lacking one of the two words are no editions, whatever their display name.
    InstallPellaroEdition(root, QStringLiteral("Pellaro Viewer"),
                          QStringLiteral("Tovelin Pellaro 18 Professional"), QStringLiteral("18.99"));
    // An entry whose executable is missing.
    {
        TRegistry registry(THive::LocalMachine);
        ASSERT_TRUE(registry.OpenKey(Uninstall + QStringLiteral("Tovelin Pellaro15"), true));
        registry.WriteString(QStringLiteral("DisplayName"), QStringLiteral("Pellaro 15 Professional"));
        // Nothing in this test creates the folder "gone", so no executable lies beside the
        // uninstaller named here.
        registry.WriteString(QStringLiteral("UninstallString"), root.FilePath(QStringLiteral("gone/unins000.exe")));
    }

    TPellaroApplications apps;
    apps.Initialize();
    // Highest version first: 19.0, 18.10, 18.9, 18.0.1, 17.1, 16.2. 18.10 stands before 18.9
    // because the parts are compared as numbers; as text the two would swap.
    EXPECT_EQ(Titles(apps), QStringList({"Pellaro 19", "Pellaro 18 Professional 2", "Pellaro 18 PROFESSIONAL",
                                         "Pellaro 18 Standard", "Pellaro 17 体験版 Professional",
                                         "Pellaro 16 Professional"}));
    std::vector<TPellaroAppItem*> items;
    apps.ListupItems(items);
    ASSERT_EQ(items.size(), 6u);
    // Until SetUseItem is called, the item in use is the first of the list, so the newest version.
    EXPECT_EQ(apps.UseItem(), items[0]);
    EXPECT_EQ(items[0]->Edition(), paeTrial);
    EXPECT_EQ(items[1]->Edition(), paePro);
    EXPECT_EQ(items[1]->Version(), QStringLiteral("18.10"));
    EXPECT_EQ(items[2]->Version(), QStringLiteral("18.9"));
    EXPECT_EQ(items[3]->Edition(), paeStd);
    EXPECT_EQ(items[4]->Edition(), paeTrial);
    EXPECT_EQ(items[5]->MajorVersion(), 16);
    // The executable is looked for in the folder of the uninstaller.
    EXPECT_EQ(items[2]->AppExePath(), root.FilePath(QStringLiteral("Programs/Tovelin Pellaro18 Pro/VORNALE.EXE")));

    apps.SetUseItem(items[3]);
    EXPECT_EQ(apps.UseItem(), items[3]);
    // A rescan starts over.
    apps.Initialize();
    // Six again, not twelve: a second Initialize replaces the items instead of adding to them.
    EXPECT_EQ(Titles(apps).size(), 6);
}

TEST(PellaroApplicationsTest, NothingInstalled)
{
    TTestDataRoot root;
    TPellaroApplications apps;
    apps.Initialize();
    EXPECT_TRUE(Titles(apps).isEmpty());
    // Without editions there is no item in use, so a caller has to check UseItem for null.
    EXPECT_EQ(apps.UseItem(), nullptr);
}

TEST(PellaroApplicationsTest, DataFolders)
{
    TTestDataRoot root;
    const QString plain = InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro18 A"),
                                                QStringLiteral("18 Professional"), QStringLiteral("18.1"));
    // Has the same version, 18.1, as the edition before it; the checks by index below rely on A
    // being listed before B.
    const QString checked = InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro18 B"),
                                                  QStringLiteral("18 Standard"), QStringLiteral("18.1"));
    const QString moved = InstallPellaroEdition(root, QStringLiteral("Tovelin Pellaro17 C"),
                                                QStringLiteral("17 Standard"), QStringLiteral("17.1"));
    // CHECKED=1 stands in another section and must not count. The value in [common] is 0, so the
    // data stay in the installation folder.
    WriteFile(plain + QStringLiteral("/Profile.dat"), "[other]\r\nCHECKED=1\r\n[common]\r\nCHECKED=0\r\n");
    // Section and key are found whatever their letter case, and the indent, the blanks around the
    // equals sign and the quotes are dropped. The value 1 moves the data below the user's
    // application data.
    WriteFile(checked + QStringLiteral("/Profile.dat"), "[Common]\r\n  checked = \"1\"\r\n");
    // The data folder's own profile moves it to a folder with a Japanese name (code page 932).
    const QString target = root.FilePath(QStringLiteral("写真データ"));
    QDir().mkpath(target);
    WriteFile(moved + QStringLiteral("/Profile.dat"), EncodeCp932(QStringLiteral("[COMMON]\r\nRootDir=") + target + QStringLiteral("/\r\n")));

    TPellaroApplications apps;
    apps.Initialize();
    std::vector<TPellaroAppItem*> items;
    apps.ListupItems(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->AppDataPath(), plain);
    EXPECT_EQ(items[1]->AppDataPath(), TPlatformFolders::UserAppData() + QStringLiteral("/Ostravel/Lumarde/") +
                                           TPellaroAppItem::FolderNameOf(checked));
    // RootDir was written with a slash at its end, which the resulting path no longer has.
    EXPECT_EQ(items[2]->AppDataPath(), target);
}

TEST(PellaroApplicationsTest, TextRules)
{
    // A bare path, a quoted path and a quoted path followed by a switch all lead to the executable
    // in the same folder.
    for (const char* text : {R"(C:\App\unins000.exe)", R"("C:\App\unins000.exe")", R"("C:\App\unins000.exe" /SILENT)"})
        EXPECT_EQ(TPellaroApplications::ExePathOfUninstallString(QString::fromUtf8(text)), QStringLiteral(R"(C:\App\VORNALE.EXE)")) << text;
    // Inside a quoted path a doubled quote stands for one quote. The text also lacks its closing
    // quote, and the path then runs to the end.
    EXPECT_EQ(TPellaroApplications::ExePathOfUninstallString(QStringLiteral(R"("C:\My ""App""\unins000.exe)")),
              QStringLiteral(R"(C:\My "App"\VORNALE.EXE)"));
    EXPECT_EQ(TPellaroApplications::ExePathOfUninstallString(QStringLiteral("unins000.exe")), QStringLiteral("VORNALE.EXE"));

    // Colon and backslash each become 0, the tilde stays, and the separator at the end is dropped
    // rather than replaced. In "~20X" the 2 belongs to the folder name and the 0 is the backslash.
    EXPECT_EQ(TPellaroAppItem::FolderNameOf(QStringLiteral(R"(C:\PROGRA~2\X\Y\)")), QStringLiteral("C00PROGRA~20X0Y"));
    // The five zeros at the end stand for the five characters ? " < > and |.
    EXPECT_EQ(TPellaroAppItem::FolderNameOf(QStringLiteral("/opt/a*b?\"<>|")), QStringLiteral("0opt0a0b00000"));

    struct Major {
        const char* Version;
        int Expected;
    };
    // Only digits at the very start count, up to a dot, a comma or the end of the text. Without a
    // leading digit the result is 0, as for "v18.1" and ".5".
    for (const Major& m : {Major{"18.10.0.3", 18}, Major{"16,2,0,1", 16}, Major{"17", 17}, Major{"", 0},
                           Major{"v18.1", 0}, Major{".5", 0}})
        EXPECT_EQ(TPellaroAppItem::MajorVersionOf(QString::fromUtf8(m.Version)), m.Expected) << m.Version;

    EXPECT_EQ(TPellaroAppItem::EditionOfTitle(QStringLiteral("Pellaro 18")), paeTrial);
    EXPECT_EQ(TPellaroAppItem::EditionOfTitle(QStringLiteral("Pellaro 18 Standard 体験版")), paeTrial);
    EXPECT_EQ(TPellaroAppItem::EditionOfTitle(QStringLiteral("Pellaro 18 STANDARD")), paeStd);

    EXPECT_GT(TPellaroApplications::CompareVersionText(QStringLiteral("18.10"), QStringLiteral("18.9")), 0);
    EXPECT_LT(TPellaroApplications::CompareVersionText(QStringLiteral("18.9.1"), QStringLiteral("18.10")), 0);
    // A missing part counts as 0.
    EXPECT_EQ(TPellaroApplications::CompareVersionText(QStringLiteral("18.1"), QStringLiteral("18.1.0")), 0);
    // Text parts are compared without regard to case. By character code "B" comes before "a",
    // which would turn this result round.
    EXPECT_LT(TPellaroApplications::CompareVersionText(QStringLiteral("18.1a"), QStringLiteral("18.1B")), 0);
    // Parts of both sorts still give one order (the sort of the editions relies on it):
    // 2 < 10 by number, and every number before a text.
    const auto compare = [](const char* a, const char* b) {
        return TPellaroApplications::CompareVersionText(QString::fromUtf8(a), QString::fromUtf8(b));
    };
    EXPECT_LT(compare("18.2", "18.10"), 0);
    // If a number and a text were compared as text, "10" < "1a" and "1a" < "2" would hold while 2
    // < 10 holds by number. That is a circle, and a sort needs an order without one.
    EXPECT_LT(compare("18.10", "18.1a"), 0);
    EXPECT_LT(compare("18.2", "18.1a"), 0);
    EXPECT_GT(compare("18.1a", "18.2"), 0);
}
