#include "album/P2019.h"

#include "album/P2019Internal.h"
#include "AlbumTestFiles.h"
#include "LogCapture.h"
#include "platform/Folders.h"
#include "platform/PeerProcess.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Worker.h"
#include "support/AlbumProductStandIn.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString kStamp = QStringLiteral("20260401_093015.123");  // the fake clock's start

QString JsonDir() { return GetAppJsonDir(); }

// The ASSERT macros return from this helper only, so a failure here is recorded but the calling
// test goes on. The file is opened for writing because setFileTime works on an open file.
void SetMTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The program's view of the installed stand-in, with the driven clock.
class P2019Test : public ::testing::Test {
protected:
    void SetUp() override { TP2019::InitializePellaroPath(); }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TAlbumProductStandIn FStandIn{2021};

    QStringList LastArgs() const
    {
        const QList<TAlbumProductStandIn::TCall> calls = FStandIn.Calls();
        // The placeholder keeps a missing call apart from a call without arguments, which is what
        // Boot(0) is expected to record.
        return calls.isEmpty() ? QStringList{QStringLiteral("<no call>")} : calls.last().Args;
    }
};

TEST_F(P2019Test, EveryCommandRunsWithItsArgumentsInOrder)
{
    // The register-construction case is the one that checks a returned value, so it gets an answer
    // with id 7. The star matches whatever target is passed, here the path of an exchange file.
    FStandIn.SetScenario(QStringLiteral("[register-construction *]\nout {\"constructionId\":7,\"error\":0}\n"));
    const QString json = JsonDir() + QLatin1Char('/');
    const TJson array = TJson::array();
    struct TCase {
        std::function<void()> Call;
        QStringList Args;
    };
    // Boot leaves out "--show" for zero, a negative number and an empty string, whereas
    // GetPhotoInfoTree hands -1 on as it is. The expected file paths can be written in advance
    // because the fake clock fixes the time stamp in their names.
    const QList<TCase> cases = {
        {[] { TP2019::Boot(0); }, {}},
        {[] { TP2019::Boot(-3); }, {}},
        {[] { TP2019::Boot(12); }, {"--show", "12"}},
        {[] { TP2019::Boot(QString()); }, {}},
        {[] { TP2019::Boot(QStringLiteral("bk 1")); }, {"--show", "bk 1"}},
        {[] { TP2019::GetKoujiInfo(12); }, {"--command", "get-construction-information", "--target", "12"}},
        {[] { TP2019::ListupKouji(); }, {"--command", "get-constructions"}},
        {[] { TP2019::GetBookShelfTree(12); }, {"--command", "get-bookrack-tree", "--target", "12"}},
        {[] { TP2019::GetPhotoInfoTree(-1); }, {"--command", "get-photo-information-tree", "--target", "-1"}},
        {[] { TP2019::GetBuildingMasterInfo(3); }, {"--command", "get-building-master", "--target", "3"}},
        {[] { TP2019::GetClassificationsMasterInfo(4); }, {"--command", "get-photo-classifications", "--target", "4"}},
        {[] { TP2019::GetConstructionTypeMasterInfo(5); },
         {"--command", "get-construction-type-master", "--target", "5"}},
        {[] { EXPECT_EQ(TP2019::RegsitKouji(TJson::object()), 7); },
         {"--command", "register-construction", "--target", json + kStamp + "_register-construction.json"}},
        {[&] { TP2019::RegistPhotoSet(12, array); },
         {"--command", "register-album-photos-set", "--target", "12", json + kStamp + "_register-album-photos-set.json", "2"}},
        {[&] { TP2019::GetRegisterState(12, array); },
         {"--command", "get-register-state", "--target", "12", json + kStamp + "_get-register-state.json", "2"}},
        {[&] { TP2019::RegistBookrackItems(12, array); },
         {"--command", "register-bookrack-items", "--target", "12", json + kStamp + "_register-bookrack-items.json", "2"}},
        {[] { TP2019::DeleteEmptyBookrack(QStringLiteral("b-9")); },
         {"--command", "delete-empty-bookrack", "--target", "b-9", "2"}},
    };
    // Recorded calls add up over the loop, so case i must leave i + 1 of them. Waiting for the
    // process to end as well matters for the next case, whose command would otherwise find it
    // running, wait and perhaps fail.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        cases[i].Call();
        // Boot returns once the album product has started: wait for it to record its
        // call and end.
        ASSERT_TRUE(SpinUntil([&] { return FStandIn.Calls().size() == i + 1 && !TP2019::ProcessExists(); }))
            << "case " << i;
        EXPECT_EQ(LastArgs(), cases[i].Args) << "case " << i;
        EXPECT_EQ(FStandIn.Calls().size(), i + 1) << "case " << i;
    }
    // One exchange file per command word, all of the same millisecond.
    EXPECT_EQ(QDir(JsonDir()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 4);
}

TEST_F(P2019Test, TwoFilesOfOneWordInOneMillisecondKeepDistinctNames)
{
    const QString a = TP2019Internal::WriteCommandJson(TJson{{"n", 1}}, QStringLiteral("get-register-state"));
    const QString b = TP2019Internal::WriteCommandJson(TJson{{"n", 2}}, QStringLiteral("get-register-state"));
    EXPECT_EQ(QFileInfo(a).fileName(), kStamp + QStringLiteral("_get-register-state.json"));
    // The first name has .123 and the second .124: a name already taken moves on by one
    // millisecond, so the second file does not overwrite the first. Files of different command
    // words may share a stamp, as the test above expects.
    EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("20260401_093015.124_get-register-state.json"));
    EXPECT_EQ(LoadFileBytes(a), QByteArray("{\"n\":1}"));
    EXPECT_EQ(LoadFileBytes(b), QByteArray("{\"n\":2}"));
}

// Which class the answer raises ("" for none) and its message.
std::pair<QString, QString> Raised(const std::function<void()>& call)
{
    // Catching the base class by reference keeps the object whole, so className() still names the
    // derived class. An exception of another family is not caught here and goes on to the test
    // runner.
    try {
        call();
    } catch (const Exception& e) {
        return {e.className(), e.message()};
    }
    return {QString(), QString()};
}

TEST(P2019ErrorTest, ErrorObjectsOnTheLastLineMapToTheirClasses)
{
    const QString box = QStringLiteral("get-bookrack-tree failed : target=\"12\" : construction lock busy");
    struct TCase {
        QString Answer;
        QString Class;
        QString Message;
    };
    // The cause splits a busy lock in two: "synchronization timeout" gives the box timeout class,
    // while another cause or none gives the lock busy class. Error words and causes are compared
    // without regard to case, yet the message repeats the error as it was spelt. A target that is
    // a number, such as 5, appears as an empty target in the message.
    const QList<TCase> cases = {
        {R"({"total":2,"done":1})" "\r\n"
         R"({"command":"get-bookrack-tree","target":"12","error":"construction lock busy","cause":"synchronization timeout"})",
         "EPellaroBoxTimeoutError", box},
        {R"({"command":"get-bookrack-tree","target":"12","error":"construction lock busy","cause":"locked by another"})",
         "EPellaroLockBusyError", box},
        {R"({"command":"x","target":"1","error":"Construction Lock BUSY","cause":"SYNCHRONIZATION timeout"})",
         "EPellaroBoxTimeoutError", "x failed : target=\"1\" : Construction Lock BUSY"},
        {R"({"command":"x","target":"1","error":"construction lock busy"})", "EPellaroLockBusyError", ""},
        {R"({"command":"x","target":"1","error":"C_1"})", "EPellaroCloudUpdatedError", "x failed : target=\"1\" : C_1"},
        // A name spelt with escapes is the same name.
        {R"({"command":"x","\u0065rror":"c_2"})", "EPellaroCloudBusyError", ""},
        {R"({"command":"x","error":"c_2"})", "EPellaroCloudBusyError", "x failed : target=\"\" : c_2"},
        {R"({"command":"x","error":"c_3","cause":"old"})", "EPellaroRenkeiVersionError", ""},
        // The named errors need no command.
        {R"({"error":"c_1"})", "EPellaroCloudUpdatedError", " failed : target=\"\" : c_1"},
        {"progress\n" R"({"command":"get-register-state","target":5,"error":"disk full"})", "EPellaroCommandError",
         "get-register-state failed : target=\"\" : disk full"},
        // No error: another error without a command, a numeric or empty error, a
        // last line that is no object, an error object that is not the last line.
        {R"({"command":"","error":"disk full"})", "", ""},
        {R"({"error":"disk full"})", "", ""},
        {R"({"constructionId":0,"error":5,"command":"x"})", "", ""},
        {R"({"command":"x","error":""})", "", ""},
        {R"(["error"])", "", ""},
        {R"({"command":"x","error":"c_1"})" "\n[1]", "", ""},
        {"plain text", "", ""},
        {"", "", ""},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto [cls, message] = Raised([&] { TP2019Internal::CheckPellaroCommandResult(cases[i].Answer); });
        EXPECT_EQ(cls, cases[i].Class) << "case " << i;
        // An empty message in the table means that it is not compared. In the rows that expect no
        // exception the empty class name is already the whole check.
        if (!cases[i].Message.isEmpty()) {
            EXPECT_EQ(message, cases[i].Message) << "case " << i;
        }
    }
}

TEST_F(P2019Test, AnswersAreReadAsEachCommandPrescribes)
{
    // Each bracketed head names a command and its target. The out entries under it become the
    // answer and the progress entries become lines with total and done, so "progress 1 2" is
    // reported as 1 done of 2.
    FStandIn.SetScenario(QStringLiteral(
        "[get-bookrack-tree 12]\nout \nout  {\"a\":1}\nout {\"b\":2} \n"
        "[register-album-photos-set 1]\nprogress 1 2\nprogress 2 2\nout {\"success\":[1],\"failure\":[]}\n"
        "[register-album-photos-set 2]\nout not json\n"
        "[get-register-state 1]\nprogress 1 1\nout [\"h\"]\n"
        "[get-register-state 2]\nout {\"kind\":\"object\"}\n"
        "[register-bookrack-items 1]\nprogress 1 1\n"
        "out {\"command\":\"register-bookrack-items\",\"target\":\"1\",\"error\":\"construction lock busy\",\"cause\":\"synchronization timeout\"}\n"
        "[delete-empty-bookrack ok]\nout {\"error\":0}\n"
        "[delete-empty-bookrack text0]\nout {\"error\":\"0\"}\n"
        "[delete-empty-bookrack bad]\nout {\"error\":3}\n"
        "[register-construction *]\nout {\"constructionId\":0,\"error\":5}\n"));
    // The blank first line and the spaces at both ends are trimmed away, while the line break
    // between the two objects stays. Target 13 has no entry in the scenario and gives an empty
    // string without an exception.
    EXPECT_EQ(TP2019::GetBookShelfTree(12), QStringLiteral("{\"a\":1}\n{\"b\":2}"));
    EXPECT_EQ(TP2019::GetBookShelfTree(13), QString());

    QStringList reports;
    const auto callback = [&](TCommandLineUnit*, TCommandLineCallbackType, const QString& text) { reports.append(text); };
    const std::optional<TJson> set = TP2019::RegistPhotoSet(1, TJson::array(), callback);
    ASSERT_TRUE(set);
    EXPECT_EQ(ToJsonText(*set), QStringLiteral("{\"success\":[1],\"failure\":[]}"));
    ASSERT_FALSE(reports.isEmpty());
    // The last report is expected to begin with the first progress line, although a second one
    // follows. This fits a callback that gets the output gathered so far, so a receiver should
    // look for the newest state at the end of the text.
    EXPECT_TRUE(reports.last().startsWith(QStringLiteral("{\"total\":2,\"done\":1}")));
    // An answer that is not JSON gives an empty optional here, whereas GetRegisterState raises
    // EConvertError when it gets an object in place of an array.
    EXPECT_FALSE(TP2019::RegistPhotoSet(2, TJson::array()));
    const std::optional<TJson> state = TP2019::GetRegisterState(1, TJson::array());
    ASSERT_TRUE(state);
    EXPECT_EQ(ToJsonText(*state), QStringLiteral("[\"h\"]"));
    EXPECT_EQ(Raised([] { TP2019::GetRegisterState(2, TJson::array()); }).first, QStringLiteral("EConvertError"));
    // Target 3 has no entry in the scenario, so the answer is empty. That alone is no error for
    // this command.
    EXPECT_EQ(Raised([] { TP2019::RegistPhotoSet(1 + 2, TJson::array()); }).first, QString());
    // The error object comes after a progress line and is still found, because the last line of
    // the answer is the one examined.
    EXPECT_EQ(Raised([] { TP2019::RegistBookrackItems(1, TJson::array()); }),
              std::make_pair(QStringLiteral("EPellaroBoxTimeoutError"),
                             QStringLiteral("register-bookrack-items failed : target=\"1\" : construction lock busy")));

    // Success needs the number 0 as the error. The text "0", another number and a missing answer
    // all count as failure, and none of them raises.
    EXPECT_TRUE(TP2019::DeleteEmptyBookrack(QStringLiteral("ok")));
    EXPECT_FALSE(TP2019::DeleteEmptyBookrack(QStringLiteral("text0")));
    EXPECT_FALSE(TP2019::DeleteEmptyBookrack(QStringLiteral("bad")));
    EXPECT_FALSE(TP2019::DeleteEmptyBookrack(QStringLiteral("none")));

    // This answer has no command, so the general error check lets it pass. The exception comes
    // from the id being 0, and the numeric error becomes the code in the message.
    EXPECT_EQ(Raised([] { TP2019::RegsitKouji(TJson::object()); }),
              std::make_pair(QStringLiteral("EInnerError"), QStringLiteral("register-construction failed. (ErrorCode=5)")));
    // An id must be a JSON number; "9" as text is refused like a missing one.
    FStandIn.SetScenario(QStringLiteral("[register-construction *]\nout {\"constructionId\":\"9\"}\n"));
    EXPECT_EQ(Raised([] { TP2019::RegsitKouji(TJson::object()); }).first, QStringLiteral("EInnerError"));
}

TEST_F(P2019Test, TheExchangeFileHoldsTheWritersExactBytes)
{
    FStandIn.SetScenario(QStringLiteral("[register-construction *]\nout {\"constructionId\":3,\"error\":0}\n"));
    // The members are expected in the order of their insertion: name, id, list. Sorted by key they
    // would come out as id, list, name, and the byte comparison would fail.
    TJson kouji = TJson::object();
    kouji["name"] = QStringLiteral("第1工区\u0001\u001f/\"\\\t\r\n\u007f€");
    kouji["id"] = 12;
    kouji["list"] = TJson::array({"a/b", nullptr, true});
    EXPECT_EQ(TP2019::RegsitKouji(kouji), 3);
    // Only characters below 32 and above 127 become \u escapes: DEL (127) stays as it is.
    const QByteArray expected = QByteArray(R"({"name":"\u7B2C1\u5DE5\u533A\u0001\u001F/\"\\\t\r\n)") + '\x7f'
                                + R"(\u20AC","id":12,"list":["a/b",null,true]})";
    const QString name = kStamp + QStringLiteral("_register-construction.json");
    // Comparing as std::string lets the test runner print both texts when they differ.
    EXPECT_EQ(LoadFileBytes(JsonDir() + QLatin1Char('/') + name).toStdString(), expected.toStdString());
    const QList<TAlbumProductStandIn::TCall> calls = FStandIn.Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Files.value(name).toStdString(), expected.toStdString());
}

TEST_F(P2019Test, TheExchangeFolderKeepsTheNewestFiftyFiles)
{
    // Names in the opposite order of the times: pruning goes by time.
    for (int i = 0; i < 52; ++i) {
        // The first pass writes f99 with the oldest time and the last writes f48 with the newest,
        // so pruning by name would remove the wrong end.
        const QString path = JsonDir() + QStringLiteral("/f%1.json").arg(99 - i);
        WriteFile(path);
        SetMTime(path, QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i * 60));
    }
    // Both this file and the one in the subfolder are older than the rest and still survive, so
    // pruning looks at .json files directly in the folder and nowhere else.
    WriteFile(JsonDir() + QStringLiteral("/keep.txt"));
    SetMTime(JsonDir() + QStringLiteral("/keep.txt"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    WriteFile(JsonDir() + QStringLiteral("/sub/old.json"));
    SetMTime(JsonDir() + QStringLiteral("/sub/old.json"), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    TP2019::GetRegisterState(1, TJson::array());
    const QStringList left = QDir(JsonDir()).entryList({QStringLiteral("*.json")}, QDir::Files);
    // The command adds its own file to the 52, which makes 53. Three have to go, and the oldest
    // are f99, f98 and f97.
    EXPECT_EQ(left.size(), 50);
    for (const char* gone : {"f99.json", "f98.json", "f97.json"})
        EXPECT_FALSE(left.contains(QLatin1String(gone))) << gone;
    EXPECT_TRUE(left.contains(QStringLiteral("f96.json")));
    EXPECT_TRUE(left.contains(kStamp + QStringLiteral("_get-register-state.json")));
    EXPECT_TRUE(QFileInfo::exists(JsonDir() + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(JsonDir() + QStringLiteral("/sub/old.json")));
}

TEST_F(P2019Test, ClearSubJsonDirKeepsTheEightGreatestNames)
{
    TLogCapture log(FRoot);
    TP2019::ClearSubJsonDir();  // no folder yet: nothing happens
    const QStringList names = {"20250103_1", "20250101_1", "20250110_1", "A20250101", "20250105_1",
                               "20250102_1", "20250107_1", "20250108_1", "20250109_1", "20250106_1"};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString file = JsonDir() + QLatin1Char('/') + names[i] + QStringLiteral("/p.json");
        WriteFile(file);
        // Times in the opposite order: the names decide.
        SetMTime(file, QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addDays(-i));
    }
    WriteFile(JsonDir() + QStringLiteral("/x.json"));
    TP2019::ClearSubJsonDir();
    QStringList left = QDir(JsonDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Ten folders are two too many, so 20250101_1 and 20250102_1 go. A20250101 stays because a
    // letter sorts after the digits, whatever date follows it.
    EXPECT_EQ(left, (QStringList{"20250103_1", "20250105_1", "20250106_1", "20250107_1", "20250108_1", "20250109_1",
                                 "20250110_1", "A20250101"}));
    EXPECT_TRUE(QFileInfo::exists(JsonDir() + QStringLiteral("/x.json")));

    // A folder that cannot be removed ends the pruning; the failure is logged only.
    WriteFile(JsonDir() + QStringLiteral("/20250101_0/deeper/p.json"));
    WriteFile(JsonDir() + QStringLiteral("/20250101_5/p.json"));
    // The eight folders left and the two new ones make ten, so the two smallest names are due.
    // 20250101_0 comes first and is the one that cannot be removed, so 20250101_5 is not reached
    // and the count stays at ten.
    EXPECT_NO_THROW(TP2019::ClearSubJsonDir());
    left = QDir(JsonDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left.size(), 10);
    EXPECT_EQ(left.first(), QStringLiteral("20250101_0"));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("ClearSubJsonDir is Failed."))) << log.Text().toStdString();
}

TEST_F(P2019Test, ClearSubJsonDirLeavesLinkedFoldersAlone)
{
    // A link to a folder elsewhere is no job folder: its files are never deleted.
    const QString outside = FRoot.FilePath(QStringLiteral("outside"));
    WriteFile(outside + QStringLiteral("/photo.jpg"));
    QDir().mkpath(JsonDir());
    // The name sorts before the eight real folders. If the link counted as a folder there would be
    // nine, and it would be the first to be removed.
    ASSERT_TRUE(QFile::link(outside, JsonDir() + QStringLiteral("/00000000_link")));
    for (int i = 1; i <= 8; ++i)
        WriteFile(JsonDir() + QStringLiteral("/2025010%1_1/p.json").arg(i));
    TP2019::ClearSubJsonDir();
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/photo.jpg")));
    // NoSymLinks leaves the link out of the count. The real folders number exactly eight, so none
    // of them was due.
    EXPECT_EQ(QDir(JsonDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks).size(), 8);
}

TEST(P2019EditionTest, TheInstalledEditionIsChosenByTheNewestLogs)
{
    struct TCase {
        bool Has2020, Has2021;
        int Log2020, Log2021;  // minutes after a base time; -1 no log folder, -2 empty folder
        int Expected;          // 0 none
    };
    // The edition with the newer log wins and a tie goes to 2021. A missing or empty log folder
    // loses to one with a log. Logs matter just between installed editions: in the case with 9 for
    // 2020 and no 2020 installed, 2021 is still chosen.
    const QList<TCase> cases = {
        {true, true, -1, -1, 2021},  {true, true, 5, 5, 2021},  {true, true, 6, 5, 2020},
        {true, true, 5, 6, 2021},    {true, true, 5, -1, 2020}, {true, true, -2, 5, 2021},
        {true, true, -2, -2, 2021},  {true, false, -1, -1, 2020}, {false, true, 9, -1, 2021},
        {false, false, 9, 9, 0},
    };
    const QDateTime base(QDate(2025, 6, 1), QTime(12, 0));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        // A new data root for each case keeps installs and logs of the case before from deciding
        // this one.
        TTestDataRoot root;
        std::unique_ptr<TAlbumProductStandIn> e2020, e2021;
        if (c.Has2020)
            e2020 = std::make_unique<TAlbumProductStandIn>(2020);
        if (c.Has2021)
            e2021 = std::make_unique<TAlbumProductStandIn>(2021);
        const std::pair<int, int> logs[] = {{2020, c.Log2020}, {2021, c.Log2021}};
        for (const auto& [year, minutes] : logs) {
            // -1 leaves before the folder is made, and -2 leaves after it, which gives the empty
            // folder.
            if (minutes == -1)
                continue;
            QDir().mkpath(TP2019Internal::PellaroLogDir(year));
            if (minutes < 0)
                continue;
            // An older file beside the newest one: the newest decides.
            for (int m : {minutes, 0}) {
                const QString file = TP2019Internal::PellaroLogDir(year) + QStringLiteral("/%1.log").arg(m);
                WriteFile(file);
                SetMTime(file, base.addSecs(m * 60));
            }
        }
        TP2019::InitializePellaroPath();
        // The pointers are followed just for the expected edition. It must be one that the case
        // installed, because the other pointer may be null.
        const QString expected =
            c.Expected == 2020 ? e2020->ExePath() : c.Expected == 2021 ? e2021->ExePath() : QString();
        EXPECT_EQ(GetPellaroExePath(), expected) << "case " << i;
        EXPECT_EQ(IsPellaroInstalled(), c.Expected != 0) << "case " << i;
    }
    EXPECT_EQ(TP2019Internal::PellaroLogDir(2020), TPlatformFolders::UserAppData() + QStringLiteral("/Merdane/Pellaro2020/logs"));
}

TEST(P2019EditionTest, AKeyWithoutTheExecutableIsNotInstalledAndCommandsRefuseToRun)
{
    TTestDataRoot root;
    TFakeClock clock;
    {
        TAlbumProductStandIn e2020(2020);
        QFile::remove(e2020.ExePath());
        TRegistry reg(THive::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(TAlbumProductStandIn::EditionKey(2021), true));
        reg.WriteString(QStringLiteral("Other"), QStringLiteral("x"));  // key without "InstallPath"
    }
    TP2019::InitializePellaroPath();
    EXPECT_EQ(GetPellaroExePath(), QString());
    EXPECT_FALSE(IsPellaroInstalled());
    // Without a path the question is answered with false and does not raise.
    EXPECT_FALSE(TP2019::ProcessExists());
    const QString notInstalled = QStringLiteral("Pellaroがインストールされていません。");
    // Boot belongs in this list: a missing install raises to its caller, while a process that
    // keeps running is merely logged, as a later test expects.
    const QList<std::function<void()>> calls = {
        [] { TP2019::Boot(1); },
        [] { TP2019::Boot(QStringLiteral("b")); },
        [] { TP2019::ListupKouji(); },
        [] { TP2019::GetBookShelfTree(1); },
        [] { TP2019::DeleteEmptyBookrack(QStringLiteral("b")); },
        // The file commands, too, raise instead of running an empty path.
        [] { TP2019::RegsitKouji(TJson::object()); },
        [] { TP2019::RegistPhotoSet(1, TJson::array()); },
        [] { TP2019::GetRegisterState(1, TJson::array()); },
        [] { TP2019::RegistBookrackItems(1, TJson::array()); },
    };
    for (qsizetype i = 0; i < calls.size(); ++i)
        EXPECT_EQ(Raised(calls[i]), std::make_pair(QStringLiteral("EInnerError"), notInstalled)) << "case " << i;
    // No exchange file was written for a command that could not run.
    EXPECT_TRUE(QDir(GetAppJsonDir()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
}

// An "InstallPath" that is not a string is a broken install of that edition only: it
// counts as missing (logged) and the other edition is used.
TEST(P2019EditionTest, AnInstallPathOfAnotherTypeCountsAsMissing)
{
    for (const int broken : {2020, 2021}) {
        SCOPED_TRACE(broken);
        TTestDataRoot root;
        TLogCapture log(root);
        // Neither edition has logs, so with two good installs 2021 would win. Breaking 2021 must
        // therefore switch to 2020. Breaking 2020 does not change the choice, and there the log
        // entry is what shows that the bad value was noticed.
        TAlbumProductStandIn e2020(2020), e2021(2021);
        {
            TRegistry reg(THive::LocalMachine);
            ASSERT_TRUE(reg.OpenKey(TAlbumProductStandIn::EditionKey(broken), false));
            // Overwrites the path with an integer, so the value exists but has the wrong type.
            reg.WriteInteger(QStringLiteral("InstallPath"), 7);
        }
        EXPECT_NO_THROW(TP2019::InitializePellaroPath());
        EXPECT_EQ(GetPellaroExePath(), broken == 2020 ? e2021.ExePath() : e2020.ExePath());
        EXPECT_TRUE(log.Text().contains(QStringLiteral("\\%1\\InstallPath is Failed.").arg(broken)))
            << log.Text().toStdString();
    }
}

TEST_F(P2019Test, TheLogTakesOnlyTheHeadOfALongAnswer)
{
    TLogCapture log(FRoot);
    const QString name = QString(100000, QLatin1Char('n'));
    FStandIn.SetScenario(QStringLiteral("[get-constructions *]\nout {\"constructions\":[],\"x\":\"%1\"}\n").arg(name));
    // The caller gets the answer whole; the shortening concerns the log text alone.
    EXPECT_TRUE(TP2019::ListupKouji().contains(name));
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("characters in all"))) << text.left(300).toStdString();
    EXPECT_LT(text.size(), 20000);
}

TEST_F(P2019Test, ARemovedExecutableIsNoticedAtOnce)
{
    EXPECT_TRUE(IsPellaroInstalled());
    QFile::remove(FStandIn.ExePath());
    // The file is looked for at the time of the question, so no new InitializePellaroPath is
    // needed after the executable has gone.
    EXPECT_FALSE(IsPellaroInstalled());
    EXPECT_EQ(Raised([] { TP2019::ListupKouji(); }).first, QStringLiteral("EInnerError"));
}

TEST_F(P2019Test, ACommandWaitsTwentyTimesForARunningProcessThenFails)
{
    TLogCapture log(FRoot);
    // This process is started directly and not by a command, so it leaves no entry in Calls and
    // the list can show that the refused command never ran.
    FStandIn.StartStaying();
    EXPECT_TRUE(TP2019::ProcessExists());
    const auto [cls, message] = Raised([] { TP2019::GetKoujiInfo(4); });
    EXPECT_EQ(cls, QStringLiteral("EPellaroProcessExistsError"));
    // The message holds the full command line, with the path and every argument in quotes.
    EXPECT_EQ(message, QStringLiteral("Pellaro process exists : \"%1\" \"--command\" \"get-construction-information\" "
                                      "\"--target\" \"4\"")
                           .arg(GetPellaroExePath()));
    EXPECT_EQ(FClock.SleepCount(), 20);
    // Twenty waits of 500 ms make 10000 ms, which pass on the fake clock alone.
    EXPECT_EQ(FClock.SleptMs(), 20 * 500);
    EXPECT_TRUE(FStandIn.Calls().isEmpty());
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Wait for the process to finish.(20)")));
    EXPECT_FALSE(text.contains(QStringLiteral("Wait for the process to finish.(21)")));


    // The lock was released: once the process has ended, commands run again.
    FStandIn.Release();
    EXPECT_FALSE(TP2019::ProcessExists());
    TP2019::ListupKouji();
    EXPECT_EQ(FStandIn.Calls().size(), 1);
    // The count is still 20, so the second command found no process and did not wait.
    EXPECT_EQ(FClock.SleepCount(), 20);
}

TEST_F(P2019Test, BootWhileAProcessKeepsRunningLogsTheFailureAndReturns)
{
    TLogCapture log(FRoot);
    FStandIn.StartStaying();
    // Boot keeps this exception to itself and logs it, whereas GetKoujiInfo passes the same
    // failure on to its caller.
    EXPECT_NO_THROW(TP2019::Boot(4));
    EXPECT_EQ(FClock.SleepCount(), 20);
    EXPECT_TRUE(FStandIn.Calls().isEmpty());
    EXPECT_TRUE(log.Text().contains(QStringLiteral("boot pellaro is Failed. ( EPellaroProcessExistsError")));
}

// Boot starts the album product and returns while it stays open: the caller's window
// must not freeze for as long as the album product runs.
TEST_F(P2019Test, BootReturnsWhileTheAlbumProductStaysOpen)
{
    FStandIn.SetScenario(QStringLiteral("[show 12]\nstay\n"));
    TP2019::Boot(12);
    // Starting and ending a real process takes real time, so the test polls here; the fake clock
    // has no influence on it.
    ASSERT_TRUE(SpinUntil([] { return TP2019::ProcessExists(); }));
    ASSERT_TRUE(SpinUntil([&] { return FStandIn.Calls().size() == 1; }));
    EXPECT_EQ(LastArgs(), (QStringList{QStringLiteral("--show"), QStringLiteral("12")}));
    FStandIn.Release();
    EXPECT_TRUE(SpinUntil([] { return !TP2019::ProcessExists(); }));
}

// Ends the staying stand-in during the third wait.
class TReleasingClock : public TFakeClock {
public:
    explicit TReleasingClock(TAlbumProductStandIn& standIn) : FStandIn(standIn) {}
    void Sleep(int ms) override
    {
        // The base class counts first, so the third wait sees 3. Checking before the call would
        // release the process one wait later and the expected count would be 4.
        TFakeClock::Sleep(ms);
        if (SleepCount() == 3)
            FStandIn.Release();
    }

private:
    TAlbumProductStandIn& FStandIn;
};

TEST(P2019WaitTest, ACommandRunsOnceTheRunningProcessHasEnded)
{
    TTestDataRoot root;
    TAlbumProductStandIn standIn;
    TReleasingClock clock(standIn);
    TP2019::InitializePellaroPath();
    standIn.SetScenario(QStringLiteral("[get-constructions *]\nout {\"constructions\":[]}\n"));
    standIn.StartStaying();
    EXPECT_EQ(TP2019::ListupKouji(), QStringLiteral("{\"constructions\":[]}"));
    // The process is found running before each of the three waits. It ends during the third, and
    // the next look lets the command start.
    EXPECT_EQ(clock.SleepCount(), 3);
}

TEST(P2019WaitTest, AProcessIsFoundThroughAnotherPathToTheSameFile)
{
    TTestDataRoot root;
    TAlbumProductStandIn standIn;
    // The settings name the install folder through a symbolic link.
    const QString link = root.FilePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(standIn.InstallDir(), link));
    TRegistry reg(THive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(TAlbumProductStandIn::EditionKey(2021), false));
    reg.WriteString(QStringLiteral("InstallPath"), link);
    TP2019::InitializePellaroPath();
    // The path keeps the spelling from the settings and is not resolved through the link.
    EXPECT_EQ(GetPellaroExePath(), link + QStringLiteral("/PELLARO.exe"));
    EXPECT_FALSE(TP2019::ProcessExists());
    standIn.StartStaying();
    // The process was started from the real folder, so the paths differ as text. It is found
    // because both lead to the same file.
    EXPECT_TRUE(TP2019::ProcessExists());
    standIn.Release();
    EXPECT_FALSE(TP2019::ProcessExists());
}

TEST(P2019LockTest, CommandsOfTwoThreadsRunOneAfterTheOtherWhileThePathStaysReadable)
{
    TTestDataRoot root;
    TFakeClock clock;
    TAlbumProductStandIn standIn;
    TP2019::InitializePellaroPath();
    standIn.SetScenario(QStringLiteral("[get-constructions *]\nstay\nout first\n[get-bookrack-tree *]\nout second\n"));
    // The optionals show whether a thread stored a result at all. They are read after both joins,
    // when the threads can no longer write to them.
    std::optional<QString> first, second;
    // The scenario makes this command stay, so it keeps the command lock until Release is called.
    std::thread a([&] { first = TP2019::ListupKouji(); });
    ASSERT_TRUE(SpinUntil([] { return TP2019::ProcessExists(); }));

    // The first command holds the command lock: reading the path must not wait for it.
    auto path = std::async(std::launch::async, [] { return IsPellaroInstalled() ? GetPellaroExePath() : QString(); });
    // The time limit turns a path reading that waits for the command lock into a failed check.
    ASSERT_EQ(path.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(path.get(), standIn.ExePath());

    // The second command waits for the lock, not for the running process: it neither
    // sleeps nor fails while the first one runs.
    std::thread b([&] {
        // An exception that leaves a std::thread ends the whole program. Its class name is stored
        // instead, so the comparison below shows what was raised.
        try {
            second = TP2019::GetBookShelfTree(1);
        } catch (const Exception& e) {
            second = e.className();
        }
    });
    standIn.Release();
    a.join();
    b.join();
    EXPECT_EQ(first, QStringLiteral("first"));
    EXPECT_EQ(second, QStringLiteral("second"));
    // A command that looked for the running process would have slept between its looks. Zero
    // sleeps show that the second one was held back by the lock.
    EXPECT_EQ(clock.SleepCount(), 0);
}

// A job runs one album product command on its thread and keeps what it raised.
class TCommandJob : public TWorker {
public:
    using TWorker::TWorker;
    std::function<void()> Command;
    // Set after Raised has been written. A thread that sees it as true can therefore read Raised
    // without a race.
    std::atomic<bool> Done{false};
    QString Raised;

protected:
    // Catches the exception inside the thread and keeps its class name for the test, so it does
    // not leave Execute.
    void Execute() override
    {
        try {
            Command();
        } catch (const Exception& e) {
            Raised = e.className();
        }
        Done = true;
    }
};

// A command run by a job that is told to stop kills its child and raises; meanwhile
// the pruning at exit does not wait for the running command: it waits a bounded time
// for the command lock and is skipped (logged).
TEST(P2019LockTest, ATerminatedJobsCommandEndsAndThePruningAtExitDoesNotWaitForIt)
{
    TTestDataRoot root;
    TLogCapture log(root);
    TAlbumProductStandIn standIn;
    TP2019::InitializePellaroPath();
    // Nine folders are one above the eight that pruning keeps, so a run that is not skipped is
    // bound to change the count.
    for (int i = 1; i <= 9; ++i)
        WriteFile(GetAppJsonDir() + QStringLiteral("/2025010%1_1/p.json").arg(i));
    standIn.SetScenario(QStringLiteral("[get-constructions *]\nstay\n"));
    QObject owner;
    auto* job = new TCommandJob(&owner);
    // The job object is deleted after its thread has ended, and the QPointer then becomes null, so
    // the test can wait for that without touching a dangling pointer.
    QPointer<TWorker> handle(job);
    job->Command = [] { TP2019::ListupKouji(); };
    job->Start();
    ASSERT_TRUE(SpinUntil([] { return TP2019::ProcessExists(); }));

    {
        TFakeClock clock;
        TP2019::ClearSubJsonDir();
        // The pruning gives up after 3000 ms of waiting for the lock. The fake clock lives in this
        // block alone, so the time is not really spent and the rest of the test uses the usual
        // clock.
        EXPECT_EQ(clock.SleptMs(), 3000);
    }
    EXPECT_EQ(QDir(GetAppJsonDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 9);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("ClearSubJsonDir skipped : a command is still running.")));

    job->Terminate();
    // Waits for the thread itself. Done and Raised are read right afterwards, before the wait for
    // the deletion of the object that holds them.
    ASSERT_TRUE(job->wait(30000));
    EXPECT_TRUE(job->Done);
    // The command has no answer yet when Terminate comes, and it ends with EAbort instead of
    // returning an empty text.
    EXPECT_EQ(job->Raised, QStringLiteral("EAbort"));
    EXPECT_FALSE(TP2019::ProcessExists());
    ASSERT_TRUE(SpinUntil([&] { return handle.isNull(); }));

    // The lock is free again: the pruning runs.
    TP2019::ClearSubJsonDir();
    // One folder more than eight was there, so exactly one is removed now that the lock is free.
    EXPECT_EQ(QDir(GetAppJsonDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 8);
}

TEST(P2019LockTest, TheMainThreadWaitsForTheLockWithTheEventLoopTurning)
{
    // A worker's command holds the lock while its callback waits for the main thread;
    // a command of the main thread meanwhile must let that report through.
    TTestDataRoot root;
    TFakeClock clock;
    TAlbumProductStandIn standIn;
    TP2019::InitializePellaroPath();
    standIn.SetScenario(QStringLiteral("[get-register-state *]\nprogress 1 1\nout []\n"
                                       "[get-constructions *]\nout {\"constructions\":[]}\n"));
    std::atomic<bool> inCallback{false};
    std::atomic<bool> reportTaken{false};
    std::thread worker([&] {
        TP2019::GetRegisterState(1, TJson::array(), [&](TCommandLineUnit*, TCommandLineCallbackType, const QString&) {
            // The first report alone does the waiting. Later ones return at once, so the worker
            // can finish its command.
            if (inCallback.exchange(true))
                return;
            // Shared with the queued function, because that function may still run after the wait
            // below has timed out and this scope has ended.
            auto taken = std::make_shared<std::promise<void>>();
            // Queued to the application object, so it runs when the main thread handles its events
            // and not on the worker's thread.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [taken] { taken->set_value(); }, Qt::QueuedConnection);
            // Bounded only so that a deadlock fails the test instead of hanging it.
            reportTaken = taken->get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        });
    });
    // Waits without turning the event loop, so the report is still pending when the
    // main thread's command starts.
    for (int i = 0; i < 10000 && !inCallback; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(inCallback);
    // The worker holds the lock and waits for the main thread, while this call waits for the lock.
    // If it blocked without handling events, neither could go on until the 30 seconds ran out, and
    // reportTaken would be false.
    EXPECT_EQ(TP2019::ListupKouji(), QStringLiteral("{\"constructions\":[]}"));
    worker.join();
    // Read after the join, because the worker may still be storing the result when ListupKouji
    // returns.
    EXPECT_TRUE(reportTaken);
}

}  // namespace
