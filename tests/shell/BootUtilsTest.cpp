/*
 * Checks the life of a start-up command: parsing its items, holding it as pending, extracting it
 * once, and handing it from a second start to the running instance. The pending command and the
 * program arguments are state shared by the whole process, so the tests that touch them run in a
 * fixture that resets them. The hand-over is tested from text to wire: arguments become comma
 * text, the text becomes a block, and a separate peer process reports what arrived. The start time
 * written to the registry is checked too, including a write that fails.
 */
#include "shell/BootUtils.h"

#include "platform/PeerProcess.h"
#include "platform/Registry.h"
#include "shell/CopyData.h"
#include "shell/Log.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Clears the pending command on both sides of a test and empties the stored program arguments
// afterwards, because both outlive a single test in the process.
class BootUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { TBootUtils::ClearCommand(); }
    void TearDown() override
    {
        TBootUtils::ClearCommand();
        ParseCommandLine({});
    }
};

struct TExpected {
    bool Pending;
    QString Mode;
    int KoujiId;
    int DocumentId;
};

// Takes the pending command out, so a second call reports none. Use it once per parsed command and
// keep the result.
TExpected Extract()
{
    TExpected e;
    e.Pending = TBootUtils::ExtractCommand(e.Mode, e.KoujiId, e.DocumentId);
    return e;
}

}  // namespace

// Which items make a command pending, and what they store.
TEST_F(BootUtilsTest, ParseBootCommandAcceptsTheAsBuiltModeOrAConstruction)
{
    // A construction item needs a value but not a valid number: abc is accepted and stored as 0,
    // while an empty value is refused. Keys ignore case and the first of a kind wins, so
    // CONSTRUCTIONID=7 before constructionId=8 gives 7. A mode alone is enough only for dekigata,
    // in any case.
    const struct {
        QStringList Items;
        TExpected Expected;
    } cases[] = {
        {{"/opt/tc/TovelinConnect2020", "mode=createBlackboard", "constructionId=12", "documentId=5"},
         {true, "createBlackboard", 12, 5}},
        {{"mode=createBlackboard"}, {false, "", 0, 0}},
        {{"mode=registerPhoto", "documentId=3"}, {false, "", 0, 0}},
        {{"mode=DEKIGATA"}, {true, "DEKIGATA", 0, 0}},
        {{"constructionId=abc"}, {true, "", 0, 0}},
        {{"constructionId="}, {false, "", 0, 0}},
        {{"CONSTRUCTIONID=7", "constructionId=8", "Mode=registerPhoto", "documentId=x"},
         {true, "registerPhoto", 7, 0}},
        {{"mode", "constructionId", "other=1"}, {false, "", 0, 0}},
    };
    for (const auto& c : cases) {
        // A refused command leaves the earlier one in place, so each row has to start without one.
        TBootUtils::ClearCommand();
        ParseBootCommand(c.Items);
        const TExpected e = Extract();
        SCOPED_TRACE(c.Items.join(u' ').toStdString());
        EXPECT_EQ(e.Pending, c.Expected.Pending);
        EXPECT_EQ(e.Mode, c.Expected.Mode);
        EXPECT_EQ(e.KoujiId, c.Expected.KoujiId);
        EXPECT_EQ(e.DocumentId, c.Expected.DocumentId);
    }
}

// A refused command leaves the pending one; an accepted one replaces it; extracting
// clears it.
TEST_F(BootUtilsTest, PendingCommandLifecycle)
{
    ParseCommandLine({"prog", "mode=registerPhoto", "constructionId=41", "csvfile=a.csv"});
    EXPECT_EQ(GetCommandMode(), QStringLiteral("registerPhoto"));
    EXPECT_EQ(GetCommandConstructionId(), 41);
    // Refused for lack of a construction, so the log text below must still show construction 41
    // and a.csv.
    TBootUtils::SetCmdLineData(QStringLiteral("\"mode=createBlackboard\""));
    EXPECT_EQ(GetCommandLogText(),
              QStringLiteral("pending=1, mode=registerPhoto, constructionId=41, documentId=0, csvfile=a.csv"));
    TBootUtils::SetCmdLineData(QStringLiteral("\"mode=createBlackboard\",\"constructionId=42\""));
    EXPECT_EQ(GetCommandConstructionId(), 42);

    const TExpected e = Extract();
    EXPECT_TRUE(e.Pending);
    EXPECT_EQ(e.Mode, QStringLiteral("createBlackboard"));
    EXPECT_EQ(e.KoujiId, 42);
    EXPECT_FALSE(IsCommandPending());
    EXPECT_FALSE(Extract().Pending);
    EXPECT_EQ(GetCommandLogText(), QStringLiteral("pending=0, mode=, constructionId=0, documentId=0, csvfile="));

    ParseBootCommand({"mode=dekigata"});
    TBootUtils::ClearCommand();
    EXPECT_FALSE(Extract().Pending);

    // Handed-over texts that look like place markers are logged as they are.
    ParseBootCommand({"mode=%3%5", "constructionId=9", "csvfile=%1 100%"});
    // Filling the line with chained QString::arg calls would take the %3 inside the mode for a
    // marker still to be replaced, and put a later value there.
    EXPECT_EQ(GetCommandLogText(), QStringLiteral("pending=1, mode=%3%5, constructionId=9, documentId=0, csvfile=%1 100%"));
}

TEST_F(BootUtilsTest, DisplayNamesOfModes)
{
    const struct {
        const char* Mode;
        QString Name;
    } cases[] = {
        {"createBlackboard", QStringLiteral("黒板の作成")}, {"REGISTERPHOTO", QStringLiteral("台帳の作成")},
        {"dekigata", QStringLiteral("実測準備")},          {"", QStringLiteral("不明な処理")},
        {"printPdf", QStringLiteral("不明な処理")},
    };
    for (const auto& c : cases) {
        // The construction makes the command acceptable whatever the mode is. Without it the empty
        // mode and printPdf would be refused and their names never tested.
        ParseBootCommand({QStringLiteral("mode=") + QString::fromLatin1(c.Mode), "constructionId=1"});
        EXPECT_EQ(GetCommandDisplayName(), c.Name) << c.Mode;
    }
}

// The hand-over text gives every argument back unchanged: quotes, commas, blanks,
// empty arguments and Japanese text included; the program path is never sent.
TEST_F(BootUtilsTest, HandOverTextKeepsEveryArgument)
{
    EXPECT_EQ(BuildCommandLineCsv({"/opt/tc/TovelinConnect2020"}), QString());
    // Each argument is quoted and an inner quote is doubled, so c"d is sent as "c""d".
    EXPECT_EQ(BuildCommandLineCsv({"prog", "a b", "c\"d"}), QStringLiteral("\"a b\",\"c\"\"d\""));

    const QStringList arguments = {"/opt/tc/TovelinConnect2020", "mode=createBlackboard",
                                   "csvfile=/home/u/工事 \"1\",2.csv", "", " lead", "tail\t"};
    EXPECT_EQ(CommaTextToList(BuildCommandLineCsv(arguments)), arguments.mid(1));

    // The added construction is what gets this command accepted, as createBlackboard alone is
    // refused. The log text then shows that the quotes and the comma inside the csvfile path
    // survived the whole way.
    TBootUtils::SetCmdLineData(BuildCommandLineCsv(arguments + QStringList{"constructionId=9"}));
    EXPECT_EQ(GetCommandLogText(), QStringLiteral("pending=1, mode=createBlackboard, constructionId=9, documentId=0, "
                                                  "csvfile=/home/u/工事 \"1\",2.csv"));
}

TEST(BootLogTest, StoresTheStartTimeAsBinaryDateTime)
{
    TTestDataRoot root;
    TFakeClock clock;
    TBootUtils::WriteBootDateTime();

    TRegistry reg(THive::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Merdane\\Vuzedez2019\\Boot")));
    EXPECT_EQ(reg.GetValueNames(), QStringList{GetAppGuid()});
    EXPECT_EQ(reg.GetDataType(GetAppGuid()), rdBinary);
    // Eight bytes, the size of one double, which is how the date and time is stored.
    EXPECT_EQ(reg.ReadBinaryData(GetAppGuid()).size(), 8);
    // The fake clock supplies the expected time, so the comparison does not depend on how long the
    // test takes.
    EXPECT_DOUBLE_EQ(reg.ReadDateTime(GetAppGuid()), DateTimeFromQDateTime(clock.Now()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(GetAppGuid())
                    .hasMatch());
}

// A store that cannot be written is logged and never stops the caller.
TEST(BootLogTest, FailingStoreWriteIsLoggedNotRaised)
{
    TTestDataRoot root;
    // A directory takes the place of the store's file, so the file cannot be written and the
    // failure path runs.
    ASSERT_TRUE(QDir().mkpath(root.FilePath(QStringLiteral("Registry/user.reg"))));
    QTemporaryDir logDir;
    ASSERT_TRUE(OpenLogFile(logDir.path(), QStringLiteral("boot.log")));
    EXPECT_NO_THROW(WriteBootLog(46000.5));
    CloseLogFile();

    QFile file(logDir.filePath(QStringLiteral("boot.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The log is UTF-16 behind a two-byte mark: the mark is skipped and the remaining bytes are
    // halved to get the number of units.
    const QString log(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(log.contains(QStringLiteral("\tTBootUtils\tWriteBootLog failed.("))) << log.toStdString();
}

// The second start's side of the hand-over, against another process serving it: an
// activation first, then the copy-data block; nothing but the activation without
// arguments or with a command too long for the block.
TEST_F(BootUtilsTest, SecondStartSendsActivationThenTheBlock)
{
    TTestDataRoot root;
    const QString cls = QStringLiteral("TFirstMenuForm");
    const QString name = HandOverNameOf(cls, GetAppTitle());
    // The peer prints one line for each block it receives, holding the SHA-1 of its bytes.
    // Comparing hashes checks whole blocks without printing binary data; an activation is an empty
    // block, hence sha1(QByteArray()).
    const auto sha1 = [](const QByteArray& b) {
        return QStringLiteral("block ") + QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
    };

    // Nobody listening: it says so, for the caller to retry.
    ParseCommandLine({"prog", "mode=dekigata"});
    EXPECT_FALSE(TBootUtils::ShowConnectWindow(cls, GetAppTitle()));

    TPeer first({QStringLiteral("serve"), name});
    // Waiting for this line makes sure the peer accepts connections before the first hand-over is
    // sent.
    ASSERT_EQ(first.ReadLine(), QStringLiteral("listening"));

    ParseCommandLine({"prog", "mode=dekigata", "csvfile=a \"b\",c"});
    TBootUtils::ShowConnectWindow(cls, GetAppTitle());
    EXPECT_EQ(first.ReadLine(), sha1(QByteArray()));
    EXPECT_EQ(first.ReadLine(), sha1(EncodeCopyDataBlock(BuildCommandLineCsv(ProgramArguments()))));

    ParseCommandLine({"prog"});
    EXPECT_TRUE(TBootUtils::ShowConnectWindow(cls, GetAppTitle()));
    // Too long: refused, and the first instance gets a notice for its log instead.
    ParseCommandLine({"prog", "constructionId=1", QString(520, u'x')});
    EXPECT_TRUE(TBootUtils::ShowConnectWindow(cls, GetAppTitle()));
    ParseCommandLine({"prog", "constructionId=2"});
    EXPECT_TRUE(TBootUtils::ShowConnectWindow(cls, GetAppTitle()));
    // The peer's lines come in sending order. This activation belongs to the start without
    // arguments, the next one to the command that is too long, and the notice follows it.
    EXPECT_EQ(first.ReadLine(), sha1(QByteArray()));
    EXPECT_EQ(first.ReadLine(), sha1(QByteArray()));
    EXPECT_EQ(first.ReadLine(),
              sha1(EncodeHandOverNotice(QStringLiteral("The command line is too long to hand over.(541 characters)"))));
    // The start after the refused one sends its activation and block as usual.
    EXPECT_EQ(first.ReadLine(), sha1(QByteArray()));
    EXPECT_EQ(first.ReadLine(), sha1(EncodeCopyDataBlock(QStringLiteral("\"constructionId=2\""))));
}
