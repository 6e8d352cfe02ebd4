#include "album/P2019.h"
#include "album/PellaroCliUtils.h"
#include "shell/AppFolders.h"
#include "support/AlbumProductStandIn.h"
#include "support/PellaroCliStandIn.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

class PellaroCliUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { TP2019::InitializePellaroPath(); }

    TTestDataRoot FRoot;
    TAlbumProductStandIn FPellaro;
    TPellaroCliStandIn FCli{FPellaro.InstallDir()};
};

TEST_F(PellaroCliUtilsTest, EachCommandRunsTheClientWithItsArgumentsAndExportsIntoANewFolder)
{
    const QString data = GetDekigataDataDir();
    const QString json = FRoot.FilePath(QStringLiteral("in/DekigataData.json"));
    // The lambdas fix the call and its values; the update case captures json by reference because
    // the path depends on this test's data root. An empty file marks a command that exports
    // nothing.
    const struct {
        const char* name;
        std::function<void(TPellaroCliCommandResult&)> run;
        QStringList args;  // "<out>" stands for the file in the new output folder
        const char* folder;  // the output folder's name after the time stamp
        const char* file;
        int code;  // the stand-in's answer: no such construction or file
    } cases[] = {
        {"get-dekigata-archive", [](auto& r) { TPellaroCliUtils::GetDekigataArchives(101, r); },
         {"--command", "get-dekigata-archive", "--constructionId", "101", "--outDekigataArchivePath", "<out>"},
         "(GetDekigataArchive)", "Archives.json", 200},
        {"get-dekigata-data", [](auto& r) { TPellaroCliUtils::GetDekigataData(102, QStringLiteral("7,9"), r); },
         {"--command", "get-dekigata-data", "--constructionId", "102", "--documentIds", "7,9", "--outDekigataDataPath",
          "<out>"},
         "(GetDekigataData)", "DekigataData.json", 201},
        {"update-dekigata-data", [&](auto& r) { TPellaroCliUtils::UpdateDekigataData(103, json, r); },
         {"--command", "update-dekigata-data", "--constructionId", "103", "--inDekigataDataPath", json}, "", "", 400},
        {"dekigata-show", [](auto& r) { TPellaroCliUtils::ShowDekigata(104, r); },
         {"--command", "dekigata-show", "--constructionId", "104"}, "", "", 200},
    };
    // Matches eight digits, an underscore, six digits, a dot, three digits and the opening
    // bracket, as in 20260401_093015.123(GetDekigataData).
    const QRegularExpression stamp(QStringLiteral("^\\d{8}_\\d{6}\\.\\d{3}\\("));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FCli.ClearCalls();
        TPellaroCliCommandResult result;
        // A value no case expects, so a code the command failed to write would show.
        result.FCode = -1;
        c.run(result);
        ASSERT_EQ(FCli.Calls().size(), 1);
        QStringList expected = c.args;
        if (*c.file) {
            const QFileInfo out(result.FJsonPath);
            EXPECT_EQ(out.fileName(), QString::fromUtf8(c.file));
            EXPECT_EQ(out.dir().absolutePath(), QDir(data).absoluteFilePath(out.dir().dirName()));
            EXPECT_TRUE(out.dir().dirName().contains(stamp)) << out.dir().dirName().toStdString();
            EXPECT_TRUE(out.dir().dirName().endsWith(QString::fromUtf8(c.folder)));
            // The path is made at run time, so the placeholder is swapped for the one in the
            // result. The client must therefore have been given exactly the path the caller gets
            // back.
            expected.replace(expected.indexOf(QStringLiteral("<out>")), result.FJsonPath);
        } else {
            EXPECT_TRUE(result.FJsonPath.isEmpty());
        }
        EXPECT_EQ(FCli.Calls()[0].Args, expected);
        EXPECT_EQ(result.FCode, c.code);
    }
}

TEST_F(PellaroCliUtilsTest, ReadsTheResultCodeFromTheLastLine)
{
    // Zero is the result for an answer without a usable code. Text counts when it is plain digits,
    // with blanks around it trimmed: " 201 " gives 201, but +200, 0xC8 and $C8 give 0, though the
    // last two are 200 in hexadecimal. A progress line before the code does no harm, while text
    // after it gives 0. The oversized number 1e400 in another member does not spoil the code.
    const struct {
        const char* answer;
        int code;
    } cases[] = {
        {R"({"code":200})", 200},
        {R"({"code":"200"})", 200},
        {R"({"code":" 201 "})", 201},
        {"{\"total\":2,\"progress\":2}\r\n{\"code\":202}", 202},
        {R"({"code":200,"took":1e400,"z":-0})", 200},
        {"", 0},
        {"done", 0},
        {"{\"code\":200}\nnot json", 0},
        {R"({"code":"abc"})", 0},
        {R"({"code":"0xC8"})", 0},
        {R"({"code":"$C8"})", 0},
        {R"({"code":"+200"})", 0},
        {R"({"code":""})", 0},
        {R"({"code":0})", 0},
        {R"({"code":true})", 0},
        {R"({"code":2.5})", 0},
        {R"([200])", 0},
        {R"({"result":200})", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPellaroCliUtils::ReadResultCode(QString::fromUtf8(c.answer)), c.code) << c.answer;
}

TEST_F(PellaroCliUtilsTest, AnswersOfTheClientBecomeCodesOrExceptions)
{
    // 476 raises after the progress lines reached the callback.
    FCli.SetScenario(QStringLiteral("* progress 1 4\n* code 476\n"));
    QStringList outputs;
    TPellaroCliCommandResult result;
    EXPECT_THROW(TPellaroCliUtils::ShowDekigata(5, result,
                                                [&](TCommandLineUnit*, TCommandLineCallbackType, const QString& text) {
                                                    outputs << text;
                                                }),
                 EDekigataAlreadyRunning);
    ASSERT_FALSE(outputs.isEmpty());
    // The callback gets progress as JSON text: the scenario's 1 4 arrives as progress 1 of total
    // 4.
    EXPECT_TRUE(outputs.first().startsWith(QStringLiteral("{\"total\":4,\"progress\":1}")));
    // The same call without a callback, caught as the base class: message and class name must
    // still be those of the derived exception.
    try {
        TPellaroCliUtils::ShowDekigata(5, result);
    } catch (const EPellaroCliError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dekigata already running."));
        EXPECT_EQ(e.className(), QStringLiteral("EDekigataAlreadyRunning"));
    }

    FCli.SetScenario(QStringLiteral("* code-text 200\n"));
    TPellaroCliUtils::ShowDekigata(5, result);
    EXPECT_EQ(result.FCode, 200);

    // Any other answer reaches the caller without an exception.
    FCli.SetScenario(QStringLiteral("get-dekigata-archive answer finished without code\n"));
    TPellaroCliUtils::GetDekigataArchives(5, result);
    EXPECT_EQ(result.FCode, 0);
    // The export path is filled in even though the answer had no code, so a path alone does not
    // tell success.
    EXPECT_FALSE(result.FJsonPath.isEmpty());
    FCli.SetScenario(QStringLiteral("* code 500\n"));
    TPellaroCliUtils::UpdateDekigataData(5, QStringLiteral("/nowhere.json"), result);
    EXPECT_EQ(result.FCode, 500);
}

TEST_F(PellaroCliUtilsTest, AMissingClientFailsBeforeAnythingIsMade)
{
    QFile::remove(FCli.ExePath());
    TPellaroCliCommandResult result;
    try {
        TPellaroCliUtils::GetDekigataData(5, QStringLiteral("1"), result);
        ADD_FAILURE() << "no exception";
    } catch (const EPellaroCliNotInstalled& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PELLAROCLI not exists."));
    }
    // The client is looked for before the folder is made; otherwise a failed export would leave an
    // empty folder behind.
    EXPECT_TRUE(QDir(GetDekigataDataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_THROW(TPellaroCliUtils::ShowDekigata(5, result), EPellaroCliNotInstalled);
}

TEST_F(PellaroCliUtilsTest, ExportsInOneMillisecondGetFoldersOfTheirOwn)
{
    TFakeClock clock;
    const QString data = GetDekigataDataDir();
    // The four calls share one stamp. The number is counted per complete folder name, so the
    // archive export gets none and the third data export gets _3.
    const QStringList made = {TPellaroCliUtils::CreateDekigataDataDir(QStringLiteral("GetDekigataData")),
                              TPellaroCliUtils::CreateDekigataDataDir(QStringLiteral("GetDekigataData")),
                              TPellaroCliUtils::CreateDekigataDataDir(QStringLiteral("GetDekigataArchive")),
                              TPellaroCliUtils::CreateDekigataDataDir(QStringLiteral("GetDekigataData"))};
    EXPECT_EQ(made, (QStringList{data + QStringLiteral("/20260401_093015.123(GetDekigataData)"),
                                 data + QStringLiteral("/20260401_093015.123(GetDekigataData)_2"),
                                 data + QStringLiteral("/20260401_093015.123(GetDekigataArchive)"),
                                 data + QStringLiteral("/20260401_093015.123(GetDekigataData)_3")}));
    for (const QString& dir : made)
        EXPECT_TRUE(QFileInfo(dir).isDir());

    // A file in the way of the folders: the folder cannot be made.
    ASSERT_TRUE(QDir(data).removeRecursively());
    WriteTestFile(data, "x");
    EXPECT_THROW(TPellaroCliUtils::CreateDekigataDataDir(QStringLiteral("GetDekigataData")), EPellaroCliError);
}

TEST_F(PellaroCliUtilsTest, StartUpCleanUpKeepsOnlyTheFilesOfTheDataFolder)
{
    const QString data = GetDekigataDataDir();
    WriteTestFile(data + QStringLiteral("/20260401_093015.123(GetDekigataData)/DekigataData.json"), "{}");
    // A nested folder, so the removal has to go through subfolders as well.
    WriteTestFile(data + QStringLiteral("/20260401_093015.124(GetDekigataArchive)/thumbnails/1.png"), "png");
    WriteTestFile(data + QStringLiteral("/keep.txt"), "keep");
    TPellaroCliUtils::ClearDekigataDataDirs();
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("keep.txt")});
}

}  // namespace
