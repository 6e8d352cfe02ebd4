/*
 * Checks how a client job turns the client's output into reports to its owner. The static parser
 * is tested alone with sample texts, then whole jobs run through a small subclass that feeds
 * canned outputs to the progress callback and ends normally or by an exception. The fixture's Run
 * takes such a job and gives back its reports in order, with the error text and flags. No client
 * is started, so the expected reports follow from the canned outputs and the end alone.
 */
#include "asbuilt/CustomPellaroCliThread.h"

#include "PellaroCliJobFixture.h"

#include <gtest/gtest.h>

namespace {

// The last line that is an object with a numeric total decides: 2 of 3 gives 67 by rounding, and 5
// of 2 is capped at 100. A later total of 0 still counts as that line, so it hides an earlier 25
// and gives no value, while a total of "x" is passed over and the 50 before it stands.
TEST(CustomPellaroCliThread, ReadsTheProgressFromTheLastProgressLine)
{
    const struct {
        const char* output;
        std::optional<int> percent;
    } cases[] = {
        {R"({"total":4,"progress":1})", 25},
        {R"({"total":4,"progress":1,"bytes":1e400})", 25},
        {"{\"total\":4,\"progress\":1}\r\n", 25},
        {"{\"total\":3,\"progress\":1}\n{\"total\":3,\"progress\":2}", 67},
        {"{\"total\":4,\"progress\":3}\nnot json\n{\"code\":200}\n", 75},
        {"{\"total\":4,\"progress\":1}\n{\"total\":0,\"progress\":0}", std::nullopt},
        {R"({"total":2,"progress":5})", 100},
        {R"({"total":2,"progress":-1})", 0},
        {R"({"total":-3,"progress":1})", std::nullopt},
        {R"({"total":"4","progress":1})", std::nullopt},
        {"{\"total\":4,\"progress\":2}\n{\"total\":\"x\"}", 50},
        {"", std::nullopt},
        {"   \r\n ", std::nullopt},
        {"starting\nworking", std::nullopt},
        {R"([{"total":4,"progress":1}])", std::nullopt},
    };
    // Comparing optionals keeps "no progress" apart from 0 percent: -1 of 2 gives 0, an empty
    // output gives nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(TCustomPellaroCliThread::ProgressPercent(QString::fromUtf8(c.output)), c.percent) << c.output;

    // A progress line without a numeric "progress" is the caller's to log.
    for (const char* bad : {R"({"total":4})", R"({"total":4,"progress":"1"})", R"({"total":4,"progress":1.5})"})
        EXPECT_THROW(TCustomPellaroCliThread::ProgressPercent(QString::fromUtf8(bad)), EConvertError) << bad;
}

// Feeds outputs to the progress callback as the client's runner would, then ends as
// told.
class TFeedJob : public TCustomPellaroCliThread {
public:
    TFeedJob(QObject* owner, QStringList outputs, std::function<void()> end, int base = 0, int range = 100)
        : TCustomPellaroCliThread(owner), FOutputs(std::move(outputs)), FEnd(std::move(end))
    {
        // The default 0 and 100 leave percentages unchanged.
        SetProgressRange(base, range);
    }

protected:
    void DoExecute() override
    {
        for (const QString& output : FOutputs)
            CommandCallback(nullptr, clctInterim, output);
        // This text reads as 100 percent, but a job fed no outputs must report no interim, so the
        // finishing output is not turned into progress.
        CommandCallback(nullptr, clctFinished, QStringLiteral("{\"total\":1,\"progress\":1}"));
        if (FEnd)
            FEnd();
    }
    QString LogTag() const override { return QStringLiteral("TFeedJob"); }

private:
    QStringList FOutputs;
    std::function<void()> FEnd;
};

using CustomPellaroCliThreadTest = PellaroCliJobTest;

// The outputs give 25, 25 again, no value, a parse error and 9 of 4 capped to 100. Only the first
// 25 and the 100 are reported: a repeated value is dropped, and the parser's exception for a line
// without "progress" does not end the job.
TEST_F(CustomPellaroCliThreadTest, ReportsStartedEachNewProgressAndOneEnd)
{
    const QStringList outputs = {
        QStringLiteral("{\"total\":4,\"progress\":1}"),
        QStringLiteral("{\"total\":4,\"progress\":1}\nnoise"),
        QStringLiteral("{\"total\":4,\"progress\":1}\n{\"total\":0,\"progress\":0}"),
        QStringLiteral("{\"total\":4,\"progress\":1}\n{\"total\":4}"),
        QStringLiteral("{\"total\":4,\"progress\":9}"),
    };
    TCliRun run = Run(new TFeedJob(&FOwner, outputs, {}));
    EXPECT_EQ(run.Reports, (std::vector<TCliReport>{{pccStarted, 0}, {pccInterim, 25}, {pccInterim, 100}, {pccFinished, 0}}));
    EXPECT_TRUE(run.ErrorMessage.isEmpty());

    // On the owner's scale 50..100.
    run = Run(new TFeedJob(&FOwner, outputs, {}, 50, 50));
    // 25 percent becomes 50 + 25 * 50 / 100 = 62.5, rounded to 63; started and finished carry the
    // base, 50.
    EXPECT_EQ(run.Reports,
              (std::vector<TCliReport>{{pccStarted, 50}, {pccInterim, 63}, {pccInterim, 100}, {pccFinished, 50}}));
}

// The exception is thrown after the client's finishing output, yet the job reports failed and
// never finished. An exception outside the program's own types is named std::exception in the text
// and sets neither flag.
TEST_F(CustomPellaroCliThreadTest, AFailureSetsItsTextAndFlags)
{
    const struct {
        const char* name;
        std::function<void()> end;
        const char* message;
        bool notInstalled;
        bool alreadyRunning;
    } cases[] = {
        {"client missing", [] { throw EPellaroCliNotInstalled(QStringLiteral("PELLAROCLI not exists.")); },
         "TFeedJob failed. (EPellaroCliNotInstalled raised : PELLAROCLI not exists.)", true, false},
        {"already running", [] { throw EDekigataAlreadyRunning(QStringLiteral("Dekigata already running.")); },
         "TFeedJob failed. (EDekigataAlreadyRunning raised : Dekigata already running.)", false, true},
        {"other", [] { throw EPellaroCliError(QStringLiteral("create failed.")); },
         "TFeedJob failed. (EPellaroCliError raised : create failed.)", false, false},
        {"not ours", [] { throw std::runtime_error("boom"); }, "TFeedJob failed. (std::exception raised : boom)", false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCliRun run = Run(new TFeedJob(&FOwner, {}, c.end));
        EXPECT_EQ(run.Reports, (std::vector<TCliReport>{{pccStarted, 0}, {pccFailed, 0}}));
        EXPECT_EQ(run.ErrorMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(run.NotInstalled, c.notInstalled);
        EXPECT_EQ(run.AlreadyRunning, c.alreadyRunning);
    }
}

}  // namespace
