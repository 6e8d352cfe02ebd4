#include "album/CommandLineUnit.h"
#include "LogCapture.h"
#include "platform/Exception.h"
#include "platform/TerminationSignals.h"
#include "support/AlbumProductStandIn.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CommandLineUnitTest : public ::testing::Test {
protected:
    TTestDataRoot FRoot;
    TAlbumProductStandIn FStandIn;

    bool StandInRuns() const
    {
        QList<TProcessItem> list;
        ListupProcesses(list);
        const QString exe = QFileInfo(FStandIn.ExePath()).canonicalFilePath();
        return std::any_of(list.cbegin(), list.cend(), [&](const TProcessItem& p) { return p.Path == exe; });
    }
};

TEST_F(CommandLineUnitTest, ArgumentsReachTheChildUnchangedAndOnlyTheLogSeesTheQuotedForm)
{
    // These are the arguments that quoting and splitting a command line tend to change: one with a
    // blank, one with quotes and non-ASCII text, an empty one and one ending in a backslash.
    const QStringList args = {QStringLiteral("--command"), QStringLiteral("a b"), QStringLiteral("工事\"x\""),
                              QString(), QStringLiteral("c:\\d\\")};
    TCommandLineUnit runner;
    runner.GrabStdOutText(FStandIn.ExePath(), args);
    ASSERT_EQ(FStandIn.Calls().size(), 1);
    EXPECT_EQ(FStandIn.Calls()[0].Args, args);
    EXPECT_EQ(TCommandLineUnit::QuotedCommandLine(QStringLiteral("/p/PELLARO.exe"), {QStringLiteral("--show"), QStringLiteral("12")}),
              QStringLiteral("\"/p/PELLARO.exe\" \"--show\" \"12\""));
}

// The answer is standard output only: what standard error carries, also a warning
// printed as the child ends, is logged and never becomes the answer's last line.
TEST_F(CommandLineUnitTest, TheOutputIsStandardOutputOnlyAndStandardErrorAndExitCodeAreLogged)
{
    TLogCapture log(FRoot);
    // One blank ends the keyword, a second belongs to the text: "out  first" prints " first", and
    // RunProcess hands it over untrimmed.
    FStandIn.SetScenario(
        QStringLiteral("[* *]\nout  first\nerr second\nout {\"error\":\"c_1\"}\nerr 最後 \nsleep 30\nexit 3\n"));
    TCommandLineUnit runner;
    runner.SetUseUtf8(true);
    QByteArray raw;
    ASSERT_TRUE(runner.RunProcess(FStandIn.ExePath(), {}, QByteArray(), raw));
    EXPECT_EQ(raw, QByteArray(" first\n{\"error\":\"c_1\"}\n"));
    EXPECT_EQ(runner.LastExitCode(), 3);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("exit code : 3"))) << text.toStdString();
    // The two error lines are logged together although an output line stands between them in the
    // scenario, and the blank after the last one is gone.
    EXPECT_TRUE(text.contains(QStringLiteral("stderr : second\n最後"))) << text.toStdString();
}

TEST_F(CommandLineUnitTest, DecodingAndEmptyResults)
{
    // The word after --command picks the section. "none" has no section and "blank" prints only
    // white space; with UTF-8 on, both give the empty string, because the text is trimmed.
    FStandIn.SetScenario(QStringLiteral("[blank *]\nout   \nout \t\n[text *]\nout  工事 \n"));
    TCommandLineUnit utf8;
    utf8.SetUseUtf8(true);
    EXPECT_EQ(utf8.GrabStdOutText(FStandIn.ExePath(), {QStringLiteral("--command"), QStringLiteral("none")}), QString());
    EXPECT_EQ(utf8.GrabStdOutText(FStandIn.ExePath(), {QStringLiteral("--command"), QStringLiteral("blank")}), QString());
    EXPECT_EQ(utf8.GrabStdOutText(FStandIn.ExePath(), {QStringLiteral("--command"), QStringLiteral("text")}),
              QStringLiteral("工事"));
    // The child's bytes are the same as for the UTF-8 runner, so the expected text needs a local
    // 8-bit encoding that is UTF-8 too.
    TCommandLineUnit local;  // untrimmed local 8-bit text
    EXPECT_EQ(local.GrabStdOutText(FStandIn.ExePath(), {QStringLiteral("--command"), QStringLiteral("text")}),
              QStringLiteral(" 工事 \n"));
}

TEST_F(CommandLineUnitTest, AProgramThatCannotStartGivesTheEmptyText)
{
    TCommandLineUnit runner;
    runner.SetUseUtf8(true);
    // The old content shows that a failed start clears the buffer instead of leaving it as it was.
    QByteArray raw = "old";
    EXPECT_FALSE(runner.RunProcess(FRoot.FilePath(QStringLiteral("missing.exe")), {}, QByteArray(), raw));
    EXPECT_TRUE(raw.isEmpty());
    EXPECT_EQ(runner.GrabStdOutText(FRoot.FilePath(QStringLiteral("missing.exe")), {}), QString());
    EXPECT_EQ(runner.GrabStdOutText(QString(), {}), QString());
    EXPECT_EQ(runner.LastExitCode(), -1);
}

TEST_F(CommandLineUnitTest, TheCallbackSeesTheGrowingWholeOutputAndTheEventLoopTurns)
{
    // The first sleep gives the queued timer time to fire before any output; the second keeps the
    // two progress lines apart, so that at least two reports come.
    FStandIn.SetScenario(QStringLiteral("[* *]\nsleep 30\nprogress 1 2\nsleep 150\nprogress 2 2\nout {\"success\":[]}\n"));
    for (const bool loop : {true, false}) {
        bool timerFired = false;
        // A zero timer fires only when the event loop turns, which makes it the probe for
        // SetLoopProcessMessages.
        QTimer::singleShot(0, [&] { timerFired = true; });
        QStringList reports;
        bool timerFiredAtFirstReport = false;
        TCommandLineUnit runner;
        runner.SetUseUtf8(true);
        runner.SetLoopProcessMessages(loop);
        runner.SetCallback([&](TCommandLineUnit* sender, TCommandLineCallbackType clct, const QString& text) {
            EXPECT_EQ(sender, &runner);
            EXPECT_EQ(clct, clctInterim);
            if (reports.isEmpty())
                timerFiredAtFirstReport = timerFired;
            reports.append(text);
        });
        const QString whole = runner.GrabStdOutText(FStandIn.ExePath(), {});
        EXPECT_EQ(whole, QStringLiteral("{\"total\":2,\"done\":1}\n{\"total\":2,\"done\":2}\n{\"success\":[]}"));
        ASSERT_GE(reports.size(), 2);
        // How the child's lines arrive in pieces is up to the system: the first report
        // holds at least the first line, and every report grows the one before.
        EXPECT_TRUE(reports.first().startsWith(QStringLiteral("{\"total\":2,\"done\":1}"))) << reports.first().toStdString();
        EXPECT_EQ(reports.last(), whole);
        for (qsizetype i = 1; i < reports.size(); ++i)
            EXPECT_TRUE(reports[i].startsWith(reports[i - 1])) << i;
        // Only a runner that turns the event loop lets the queued timer fire meanwhile.
        EXPECT_EQ(timerFiredAtFirstReport, loop);
        // In the round without the loop the timer is still queued here. It must fire now, while
        // the timerFired it refers to is alive, and not in a later event loop.
        QCoreApplication::processEvents();
    }
}

TEST_F(CommandLineUnitTest, TheLastReportComesAfterTheChildHasEnded)
{
    // The child prints its answer and runs on without printing more; it ends when the
    // first report lets it go. The output is reported once more after its end.
    FStandIn.SetScenario(QStringLiteral("[* *]\nout answer\nstay\n"));
    TCommandLineUnit runner;
    runner.SetUseUtf8(true);
    bool released = false;
    QStringList reportsAfterRelease;
    // The first report releases the child, and only later ones are collected. With no output after
    // "answer", a report in the list must be the one made at the child's end.
    runner.SetCallback([&](TCommandLineUnit*, TCommandLineCallbackType, const QString& text) {
        if (released) {
            reportsAfterRelease.append(text);
            return;
        }
        FStandIn.Release();
        released = true;
    });
    EXPECT_EQ(runner.GrabStdOutText(FStandIn.ExePath(), {}), QStringLiteral("answer"));
    ASSERT_FALSE(reportsAfterRelease.isEmpty());
    EXPECT_EQ(reportsAfterRelease.last(), QStringLiteral("answer"));
}

// A child that prints nothing for the silence's length (on the program's clock) is told
// to the thread's silence notice, and its answer after that; a shorter silence is not.
TEST_F(CommandLineUnitTest, ASilentChildIsToldAndSoIsItsAnswer)
{
    struct TCase {
        const char* Name;
        qint64 SilentMs;
        QStringList Events;
    };
    // The limit itself already counts as silence: one millisecond less gives no notice, exactly
    // kSilenceMs does.
    const TCase cases[] = {
        {"shorter", TCommandSilenceNotice::kSilenceMs - 1, {"out:started", "out:started\nanswer"}},
        {"long enough", TCommandSilenceNotice::kSilenceMs,
         {"out:started", "silent", "answered", "out:started\nanswer"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeClock clock;
        FStandIn.SetScenario(QStringLiteral("[* *]\nout started\nstay\nout answer\n"));
        // A release left by the round before would let the new child pass its "stay" at once.
        QFile::remove(FStandIn.InstallDir() + QStringLiteral("/release"));
        QStringList events;
        // The notice is not handed to the runner; being alive on this thread is enough. In the
        // long case it is what releases the child, so the answer can only come after "silent".
        TCommandSilenceNotice notice([&](bool silent) {
            events << (silent ? QStringLiteral("silent") : QStringLiteral("answered"));
            if (silent)
                FStandIn.Release();
        });
        TCommandLineUnit runner;
        runner.SetUseUtf8(true);
        runner.SetCallback([&](TCommandLineUnit*, TCommandLineCallbackType, const QString& text) {
            // The runner may report the same text again, as it does after the child's end; a
            // repeat is skipped so that the event list does not depend on timing.
            if (!events.isEmpty() && events.last() == QStringLiteral("out:") + text)
                return;
            events << QStringLiteral("out:") + text;
            // The child stands still after its first line, the clock moves on.
            if (text == QStringLiteral("started")) {
                // Time moves only here, after the first line has been reported, so the silence is
                // exactly SilentMs long. Below the limit no notice will come, and the callback has
                // to release the child itself.
                clock.Advance(c.SilentMs);
                if (c.SilentMs < TCommandSilenceNotice::kSilenceMs)
                    FStandIn.Release();
            }
        });
        EXPECT_EQ(runner.GrabStdOutText(FStandIn.ExePath(), {}), QStringLiteral("started\nanswer"));
        EXPECT_EQ(events, c.Events);
    }
}

TEST_F(CommandLineUnitTest, AnExceptionFromTheCallbackEndsTheChild)
{
    FStandIn.SetScenario(QStringLiteral("[* *]\nout started\nstay\n"));
    TCommandLineUnit runner;
    runner.SetUseUtf8(true);
    runner.SetLoopProcessMessages(true);
    bool sawChild = false;
    runner.SetCallback([&](TCommandLineUnit*, TCommandLineCallbackType, const QString&) {
        // Seeing the child from inside the callback proves that it ran, so its absence afterwards
        // is the effect of the exception. Nothing releases it in this test.
        sawChild = StandInRuns();
        throw EAbort(QStringLiteral("cancelled"));
    });
    EXPECT_THROW(runner.GrabStdOutText(FStandIn.ExePath(), {}), EAbort);
    EXPECT_TRUE(sawChild);
    EXPECT_FALSE(StandInRuns());
}

// A command on the main thread of a program that is to end (a signal arrived while
// the album product hangs) stops waiting: its child is killed and it raises.
TEST_F(CommandLineUnitTest, TheEndOfTheProgramStopsAMainThreadCommand)
{
    FStandIn.SetScenario(QStringLiteral("[* *]\nout started\nstay\n"));
    TCommandLineUnit runner;
    runner.SetLoopProcessMessages(true);
    // The timer fires from within the runner's wait, which is why the event loop must be on. It
    // waits for the child to be listed, so the end is requested during a running command.
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(SpinUntil([this] { return StandInRuns(); }));
        TTerminationSignals::SetEndRequested(true);
    });
    EXPECT_THROW(runner.GrabStdOutText(FStandIn.ExePath(), {}), EAbort);
    // The request is state of the whole program; left set, it would reach the main-thread commands
    // of later tests.
    TTerminationSignals::SetEndRequested(false);
    EXPECT_FALSE(StandInRuns());
}

TEST_F(CommandLineUnitTest, OutputBeyondTheLimitEndsTheChildWithAnError)
{
    // 5000 characters are five times the limit set below, and "stay" keeps the child from ending
    // by itself. Only the runner can have ended it when StandInRuns is false.
    FStandIn.SetScenario(QStringLiteral("[* *]\nout %1\nstay\n").arg(QString(5000, QLatin1Char('x'))));
    TCommandLineUnit runner;
    runner.SetUseUtf8(true);
    runner.SetOutputLimit(1000);
    EXPECT_EQ(runner.OutputLimit(), 1000);
    EXPECT_THROW(runner.GrabStdOutText(FStandIn.ExePath(), {}), ECommandLineOutputError);
    EXPECT_FALSE(StandInRuns());
    // A new runner has the default limit: SetOutputLimit changes one runner, not all.
    EXPECT_EQ(TCommandLineUnit().OutputLimit(), TCommandLineUnit::DefaultOutputLimit);
}

TEST_F(CommandLineUnitTest, TheProcessListShowsARunningChildWithItsCanonicalPath)
{
    EXPECT_FALSE(StandInRuns());
    FStandIn.StartStaying();
    QList<TProcessItem> list;
    ListupProcesses(list);
    const QString exe = QFileInfo(FStandIn.ExePath()).canonicalFilePath();
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const TProcessItem& p) { return p.Path == exe; });
    ASSERT_NE(it, list.cend());
    EXPECT_EQ(it->Name, QStringLiteral("PELLARO.exe"));
    // The parent is this test program itself, so the child was started directly and not through a
    // shell in between.
    EXPECT_EQ(qint64(it->ParentProcessID), QCoreApplication::applicationPid());
    FStandIn.Release();
    EXPECT_FALSE(StandInRuns());
}

}  // namespace
