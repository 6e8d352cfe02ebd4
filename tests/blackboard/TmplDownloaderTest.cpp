#include "blackboard/TmplDownloader.h"

#include "album/LogCapture.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/TmplServer.h"
#include "shell/FileFunctions.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using T = TTmplDownloader;
using TReport = std::pair<T::TCallbackType, int>;
// A retry told: which retry, the progress, and how many reports came before it.
using TRetry = std::tuple<int, int, size_t>;

// The members are built in the order they are declared: the proxy exception is in place before the
// server starts and before a request is made, and it is the last to be undone.
class TmplDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which may then close caches
        // that were never opened.
        ASSERT_TRUE(FCloud.Running());
        InitTmplCaches();
    }
    void TearDown() override { FinalizeTmplCaches(); }

    // The first call creates the entry and later calls return the same one, so the tests also use
    // this to read Downloaded after a run.
    TTmplCacheItem* Entry(const TServedTmpl& t)
    {
        return FindTargetTmplCacheItem(tatNormal, t.Id, t.Revision, t.XmlUrl, t.ThumbsUrl, true);
    }

    // Runs the downloader over the entries; the reports it made (and, when asked, the
    // retries it told).
    std::vector<TReport> Run(const TTmplCacheItemArray& items, int* dlCount, std::vector<TRetry>* retries = nullptr)
    {
        std::vector<TReport> reports;
        QObject owner;
        bool ended = false;
        // The QPointer turns null when the worker is deleted, which is how Run sees that it has
        // gone.
        QPointer<T> worker = new T(&owner);
        worker->SetTargetAppType(tatNormal);
        worker->SetDLTmpls(items);
        worker->SetCallback([&](T* sender, T::TCallbackType type, int progress) {
            reports.emplace_back(type, progress);
            if (type == T::tdctCompleted || type == T::tdctFailed || type == T::tdctAborted) {
                *dlCount = sender->DLCount();
                ended = true;
            }
        });
        if (retries)
            worker->SetRetryCallback([&](T*, int retry, int progress) {
                // The number of reports so far fixes where the retry falls between them: 2 means
                // after the start and the first interim report.
                retries->emplace_back(retry, progress, reports.size());
            });
        worker->Start();
        // Waiting for the end report alone is not enough: the callbacks hold references to locals
        // of this function, so the worker must be gone before they are.
        EXPECT_TRUE(SpinUntil([&] { return ended && !worker; }));
        return reports;
    }

    // The prefix carries id and revision, as in "t33r1/", so a match means that a file of just
    // that template was asked for.
    bool Requested(const QString& prefix) const
    {
        for (const TRecordedRequest& r : FCloud.Requests())
            if (r.Target.contains(prefix))
                return true;
        return false;
    }

    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TTestTmplStore FStore;
    TFakeClock FClock;
    TCloudStandIn FCloud;
};

TEST_F(TmplDownloaderTest, DownloadsEachEntryAndReplacesItsFolderWhole)
{
    const TServedTmpl withBack = ServeTmpl(FCloud, 21, 4, Qt::red, true);
    const TServedTmpl plain = ServeTmpl(FCloud, 22, 2, Qt::blue, false);
    // An earlier, prepared download of type 21 whose files must all go.
    const QString dir21 = TKokubanTmpl::GetTmplDir(tatNormal, 21);
    // Neither tmpl.ini nor black.jpg is among the served files, so either one would remain if the
    // new files were only copied over the old folder.
    WriteTestFile(QDir(dir21).filePath(QStringLiteral("tmpl.ini")), "[initialize]\r\ninitialized=1\r\n");
    WriteTestFile(QDir(dir21).filePath(QStringLiteral("black.jpg")), "old");

    int dlCount = -1;
    const auto reports = Run({Entry(withBack), Entry(plain)}, &dlCount);

    // Progress is the share of finished entries: 1 of 2 gives 50, 2 of 2 gives 100, and the final
    // report repeats 100.
    EXPECT_EQ(reports, (std::vector<TReport>{{T::tdctStarted, 0}, {T::tdctInterim, 50}, {T::tdctInterim, 100}, {T::tdctCompleted, 100}}));
    EXPECT_EQ(dlCount, 2);
    // FolderFiles returns a map, so the names come in alphabetical order whatever the order of
    // download. The plain template below has no white_background.png, because its document names
    // "default" instead.
    EXPECT_EQ(FolderFiles(dir21).keys(), (QStringList{"black.png", "revision", "template.xml", "web.png", "white.png",
                                                      "white_background.png"}));
    EXPECT_EQ(ReadTestFile(QDir(dir21).filePath(QStringLiteral("revision"))), "4");
    // Only web.png is drawn at 20 x 15, so equal bytes also show that no board picture was stored
    // under its name.
    EXPECT_EQ(ReadTestFile(QDir(dir21).filePath(QStringLiteral("web.png"))), DrawPng(Qt::red, 20, 15));
    EXPECT_EQ(FolderFiles(TKokubanTmpl::GetTmplDir(tatNormal, 22)).keys(),
              (QStringList{"black.png", "revision", "template.xml", "web.png", "white.png"}));
    EXPECT_TRUE(Entry(withBack)->Downloaded());
    EXPECT_TRUE(Entry(plain)->Downloaded());
    // Nothing is left behind: no work files, no staging folders in the store.
    EXPECT_TRUE(QDir(T::WorkDir()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(QDir(TKokubanTmpl::GetTmplsRootDir(tatNormal)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"21", "22"}));
}

TEST_F(TmplDownloaderTest, FailingThumbnailStopsTheRunAndKeepsEveryStoreFolderWhole)
{
    TLogCapture log(FStore.FRoot);
    const TServedTmpl first = ServeTmpl(FCloud, 31, 1, Qt::red);
    const TServedTmpl failing = ServeTmpl(FCloud, 32, 7, Qt::green);
    const TServedTmpl after = ServeTmpl(FCloud, 33, 1, Qt::blue);
    FCloud.AddFault(QStringLiteral("/files/") + failing.Prefix + QStringLiteral("web.png"), QStringLiteral("status"), -1, 404);
    const QString dir32 = TKokubanTmpl::GetTmplDir(tatNormal, 32);
    // The store holds revision 6 while the entry offers 7, so even a partial update would show in
    // the comparison.
    WriteTestFile(QDir(dir32).filePath(QStringLiteral("template.xml")), "old template");
    WriteTestFile(QDir(dir32).filePath(QStringLiteral("revision")), "6");
    const auto before = FolderFiles(dir32);

    int dlCount = -1;
    const auto reports = Run({Entry(first), Entry(failing), Entry(after)}, &dlCount);

    // One of three entries is done, 100 / 3 = 33, and the failure report carries 0 instead of the
    // progress reached.
    EXPECT_EQ(reports, (std::vector<TReport>{{T::tdctStarted, 0}, {T::tdctInterim, 33}, {T::tdctFailed, 0}}));
    EXPECT_EQ(dlCount, 1);
    EXPECT_TRUE(Entry(first)->Downloaded());
    EXPECT_FALSE(Entry(failing)->Downloaded());
    EXPECT_EQ(FolderFiles(dir32), before);
    // The run ends at the failing entry, so nothing of the third is even asked for.
    EXPECT_FALSE(Requested(after.Prefix));
    EXPECT_FALSE(QDir(TKokubanTmpl::GetTmplDir(tatNormal, 33)).exists());
    // The text is compared as the program logs it, spelling included, with the id of the failing
    // template in it.
    EXPECT_TRUE(log.Text().contains(
        QStringLiteral("TTmplDownloader failed. (EInnerError raised : download thumbsnail failed.(32))")));
}

// While the HTTP client waits to retry a file, the downloader says which retry follows,
// with the progress last reported; the pauses pass on the program's clock.
TEST_F(TmplDownloaderTest, RetriedFilesAreReportedBeforeEachPause)
{
    struct TCase {
        const char* Name;
        int Failures;  // of the second template's "template.xml"
        int Retries;
        qint64 PausedMs;
        T::TCallbackType Last;
    };
    // The pause before retry n lasts n seconds. Two failures cost 1 + 2 seconds and the third
    // attempt succeeds. With five failures the fifth attempt is the last, so there are four
    // pauses, 10 seconds in all.
    const TCase cases[] = {
        {"two failures", 2, 2, 1000 + 2000, T::tdctCompleted},
        {"every attempt fails", 5, 4, 1000 + 2000 + 3000 + 4000, T::tdctFailed},
    };
    // Each case takes two new ids, 51 and 52, then 53 and 54, so no entry or folder of the first
    // case counts in the second.
    int id = 50;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TServedTmpl first = ServeTmpl(FCloud, ++id, 1, Qt::red);
        const TServedTmpl retried = ServeTmpl(FCloud, ++id, 1, Qt::blue);
        FCloud.AddFault(QStringLiteral("/files/") + retried.Prefix + QStringLiteral("template.xml"),
                        QStringLiteral("reset"), c.Failures);
        // The clock adds up its pauses over the whole test, so each case is measured as a
        // difference.
        const qint64 sleptBefore = FClock.SleptMs();
        int dlCount = -1;
        std::vector<TRetry> retries;
        const auto reports = Run({Entry(first), Entry(retried)}, &dlCount, &retries);

        // Each after the first template's progress, with it.
        std::vector<TRetry> expectedRetries;
        // Only the second template fails, so every retry is told at progress 50, after two
        // reports: the start and the first template's 50.
        for (int retry = 1; retry <= c.Retries; ++retry)
            expectedRetries.emplace_back(retry, 50, 2);
        EXPECT_EQ(retries, expectedRetries);
        EXPECT_EQ(FClock.SleptMs() - sleptBefore, c.PausedMs);
        if (c.Last == T::tdctCompleted)
            EXPECT_EQ(reports, (std::vector<TReport>{{T::tdctStarted, 0}, {T::tdctInterim, 50}, {T::tdctInterim, 100},
                                                     {T::tdctCompleted, 100}}));
        else
            EXPECT_EQ(reports, (std::vector<TReport>{{T::tdctStarted, 0}, {T::tdctInterim, 50}, {T::tdctFailed, 0}}));
        EXPECT_EQ(dlCount, c.Last == T::tdctCompleted ? 2 : 1);
        EXPECT_EQ(Entry(retried)->Downloaded(), c.Last == T::tdctCompleted);
    }
}

// A failure at any point of an install (each file that is fetched, each file copied,
// the revision, the swap) leaves the previous template exactly as it was.
TEST_F(TmplDownloaderTest, InterruptedInstallLeavesThePreviousTemplateWhole)
{
    const TServedTmpl served = ServeTmpl(FCloud, 41, 9, Qt::red);
    TTmplCacheItem* item = Entry(served);
    const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, 41);
    // The previous template has fewer files than the served one and other bytes, with revision 8
    // against 9, so a mixture of the two cannot pass for either.
    WriteTestFile(QDir(dir).filePath(QStringLiteral("template.xml")), ServedTmplXml(41, false));
    WriteTestFile(QDir(dir).filePath(QStringLiteral("black.png")), "old black");
    WriteTestFile(QDir(dir).filePath(QStringLiteral("revision")), "8");
    const auto before = FolderFiles(dir);
    const QString work = T::WorkDir();
    // DownloadTmpl is called here without a worker, so the test itself provides the work folder.
    QDir().mkpath(work);

    // Each fetched file missing on the server.
    for (const char* name : {"template.xml", "black.png", "white.png", "white_background.png", "web.png"}) {
        const QString path = QStringLiteral("/files/") + served.Prefix + QLatin1String(name);
        FCloud.AddFault(path, QStringLiteral("status"), -1, 404);
        EXPECT_THROW(T::DownloadTmpl(tatNormal, *item, work), T::EInnerError) << name;
        EXPECT_EQ(FolderFiles(dir), before) << name;
        // The fault is dropped and the template served anew, so that each round has exactly one
        // broken file. Id and revision are the same, so the addresses in item still hold.
        FCloud.Clear();
        ServeTmpl(FCloud, 41, 9, Qt::red);
    }
    // Each step of the install itself.
    QStringList steps;
    // This first hook only records: the full install that follows supplies the step names that the
    // loop below breaks at one by one.
    T::SetInstallStepHookForTesting([&](const QString& step) { steps << step; });
    T::DownloadTmpl(tatNormal, *item, work);
    // The files are copied in alphabetical order, the revision is written after them, and the swap
    // comes last, so the old folder is replaced only when the new one is complete.
    EXPECT_EQ(steps, (QStringList{"copy black.png", "copy template.xml", "copy web.png", "copy white.png",
                                  "copy white_background.png", "revision", "swap"}));
    const auto installed = FolderFiles(dir);
    for (const QString& failAt : steps) {
        // Back to the previous template, since the recording run has put the new one in place.
        QDir(dir).removeRecursively();
        for (auto it = before.begin(); it != before.end(); ++it)
            WriteTestFile(QDir(dir).filePath(it.key()), it.value());
        T::SetInstallStepHookForTesting([&](const QString& step) {
            if (step == failAt)
                throw T::EInnerError(QStringLiteral("broken at ") + step);
        });
        EXPECT_THROW(T::DownloadTmpl(tatNormal, *item, work), T::EInnerError) << failAt.toStdString();
        EXPECT_EQ(FolderFiles(dir), before) << failAt.toStdString();
        // Only folder 41 may remain: a staging folder left by the broken install would be listed
        // beside it.
        EXPECT_EQ(QDir(TKokubanTmpl::GetTmplsRootDir(tatNormal)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"41"});
    }
    // The hook is static and refers to locals of this test, so it must be cleared before the test
    // ends.
    T::SetInstallStepHookForTesting({});
    T::DownloadTmpl(tatNormal, *item, work);
    // After all the broken attempts an undisturbed install gives the same files as the first one,
    // so none of them left anything that gets in its way.
    EXPECT_EQ(FolderFiles(dir), installed);
    EXPECT_EQ(installed.value(QStringLiteral("revision")), "9");
}

TEST(TmplDownloaderFolderTest, EmptyFolderRemovesEverythingButTheFolder)
{
    TTestDataRoot root;
    const QString dir = root.FilePath(QStringLiteral("work"));
    WriteTestFile(QDir(dir).filePath(QStringLiteral("a.png")), "a");
    // A hidden file and a nested folder are the two things that a plain listing of files would
    // miss.
    WriteTestFile(QDir(dir).filePath(QStringLiteral(".hidden")), "h");
    WriteTestFile(QDir(dir).filePath(QStringLiteral("sub/deeper/b.png")), "b");
    T::EmptyFolder(dir);
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_TRUE(QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // A folder that does not exist counts as empty already.
    EXPECT_NO_THROW(T::EmptyFolder(root.FilePath(QStringLiteral("missing"))));
}

}  // namespace
