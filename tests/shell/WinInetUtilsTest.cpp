#include "shell/WinInetUtils.h"

#include "CloudTestEnv.h"
#include "platform/CancelScope.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"
#include "shell/ProxySettings.h"
#include "shell/Worker.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class WinInetUtilsTest : public TCloudTest {
protected:
    // The file name is fixed, so a test has one such source file at a time.
    QString WriteTempFile(const QByteArray& bytes)
    {
        const QString path = FRoot.FilePath(QStringLiteral("source.bin"));
        SaveFileBytes(path, bytes);
        return path;
    }
};

// The log written while the object lives, as text.
class TLogCapture {
public:
    explicit TLogCapture(const TTestDataRoot& root)
    {
        const QString dir = root.FilePath(QStringLiteral("Log"));
        QDir().mkpath(dir);
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(OpenLogFile(dir, QStringLiteral("test.log")));
    }
    ~TLogCapture() { CloseLogFile(); }
    // Reads the file through a handle of its own, so it can be called while the log is still open.
    QString Text() const
    {
        QFile f(LogFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray raw = f.readAll();
        // The first two bytes are skipped and the rest is taken as UTF-16 units: a file of 10
        // bytes gives 4 characters.
        return QString(reinterpret_cast<const QChar*>(raw.constData() + 2), (raw.size() - 2) / 2);
    }
};

// Gives the names in lower case and sorted, so a comparison depends on neither spelling nor order.
// Duplicates stay in the list, so a header sent twice shows up. Expected lists must be written in
// the same sorted form.
QList<QByteArray> HeaderNames(const TRecordedRequest& request)
{
    QList<QByteArray> names;
    for (const auto& header : request.Headers)
        names << header.first.toLower();
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WinInetUtilsTest, PostSendsExactlyTheGivenHeadersAndUtf8Body)
{
    FCloud.SetReply(QStringLiteral("/api/a b"), QStringLiteral("{\"名前\":\"工事\"}").toUtf8());
    const QString reply = TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/api/a%20b?x=1&y=%2F")),
                                                  QStringLiteral("Content-type:application/json\r\nx-api-key: K1"),
                                                  QStringLiteral("{\"id\":\"工\"}"));
    EXPECT_EQ(reply, QStringLiteral("{\"名前\":\"工事\"}"));
    const auto requests = FCloud.Requests();
    ASSERT_EQ(requests.size(), 1);
    const TRecordedRequest& r = requests[0];
    EXPECT_EQ(r.Method, QStringLiteral("POST"));
    EXPECT_EQ(r.Target, QStringLiteral("/api/a%20b?x=1&y=%2F"));  // sent as given, never decoded
    EXPECT_EQ(r.Body, QStringLiteral("{\"id\":\"工\"}").toUtf8());
    // The full list is compared, not just the given headers, because libcurl adds some by itself,
    // such as Accept, unless told not to.
    EXPECT_EQ(HeaderNames(r), (QList<QByteArray>{"content-length", "content-type", "host", "x-api-key"}));
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Header("x-api-key"), "K1");
    EXPECT_EQ(r.Header("Host"), QStringLiteral("127.0.0.1:%1").arg(FCloud.Port()).toLatin1());
    // No pause means that the first attempt succeeded.
    EXPECT_EQ(FClock.SleepCount(), 0);
}

// An empty body is what turns HttpPost into a GET; the redirect test below relies on this too.
TEST_F(WinInetUtilsTest, EmptyBodySendsAGetWithoutBodyOrContentHeaders)
{
    FCloud.SetReply(QStringLiteral("/q"), "ok");
    EXPECT_EQ(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/q?el=1")), QStringLiteral("x-api-key: K2"), QString()),
              QStringLiteral("ok"));
    const auto requests = FCloud.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Method, QStringLiteral("GET"));
    EXPECT_EQ(requests[0].Target, QStringLiteral("/q?el=1"));
    EXPECT_EQ(HeaderNames(requests[0]), (QList<QByteArray>{"host", "x-api-key"}));
}

TEST_F(WinInetUtilsTest, PostRetriesFiveTimesOneToFourSecondsApartThenGivesTheErrorCodeObject)
{
    // A count of -1 keeps the fault for every request, while a positive count is used up.
    FCloud.AddFault(QStringLiteral("/p"), QStringLiteral("status"), -1, 500);
    // Giving up does not raise: the caller receives a JSON text with the last status and has to
    // look for errorCode in it.
    EXPECT_EQ(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/p")), QString(), QStringLiteral("{}")),
              QStringLiteral("{\"errorCode\":500}"));
    EXPECT_EQ(FCloud.Requests().size(), 5);
    EXPECT_EQ(FClock.SleepCount(), 4);
    // Five attempts have four pauses between them, 10000 ms together; there is none after the last
    // attempt.
    EXPECT_EQ(FClock.SleptMs(), 1000 + 2000 + 3000 + 4000);
}

TEST_F(WinInetUtilsTest, PostSucceedsOnTheAttemptAfterFailures)
{
    struct Case {
        const char* kind;
        int count;
    };
    // A reply cut off half-way is a failure, not a partial text.
    for (const Case c : {Case{"status", 2}, Case{"reset", 1}, Case{"half", 1}}) {
        SCOPED_TRACE(c.kind);
        // Starts the request count at zero again, which the count + 1 check below depends on.
        FCloud.Clear();
        FCloud.SetReply(QStringLiteral("/p"), "{\"code\":200,\"pad\":\"0123456789\"}");
        FCloud.AddFault(QStringLiteral("/p"), QString::fromLatin1(c.kind), c.count, 503);
        EXPECT_EQ(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/p")), QString(), QStringLiteral("{}")),
                  QStringLiteral("{\"code\":200,\"pad\":\"0123456789\"}"));
        // The failed attempts plus the one that succeeds: two 503 replies make three requests.
        EXPECT_EQ(FCloud.Requests().size(), c.count + 1);
    }
}

TEST_F(WinInetUtilsTest, ProxyAuthStatusRaisesAfterOneRequestWithoutRetry)
{
    // The fault would hit every attempt, so a single request per call shows that 407 is not
    // retried. Repeating the same credentials could not help.
    FCloud.AddFault(QStringLiteral("/p"), QStringLiteral("status"), -1, 407);
    EXPECT_THROW(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/p")), QString(), QStringLiteral("{}")), EProxyAuthError);
    FCloud.AddFault(QStringLiteral("/up"), QStringLiteral("status"), -1, 407);
    QBuffer body;
    body.setData("abc");
    body.open(QIODevice::ReadOnly);
    EXPECT_THROW(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/up")), &body, nullptr, {}), EProxyAuthError);
    // One request from the post and one from the put.
    EXPECT_EQ(FCloud.Requests().size(), 2);
    EXPECT_EQ(FClock.SleepCount(), 0);
}

TEST_F(WinInetUtilsTest, ClosedPortGivesAWinInetCodeAfterFiveAttempts)
{
    // Taken while the server still runs; once it has stopped, nothing listens on that port and the
    // connection is refused.
    const QString url = FCloud.Url(QStringLiteral("/p"));
    FCloud.Stop();
    const QString reply = TWinInetUtils::HttpPost(url, QString(), QStringLiteral("{}"));
    ASSERT_TRUE(reply.startsWith(QStringLiteral("{\"errorCode\":"))) << reply.toStdString();
    // Without a reply there is no HTTP status, so a WinInet error number takes its place in the
    // same JSON form.
    EXPECT_EQ(reply, QStringLiteral("{\"errorCode\":12029}"));
    // Checked before the download below, which makes attempts and pauses of its own.
    EXPECT_EQ(FClock.SleepCount(), 4);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    EXPECT_FALSE(TWinInetUtils::UrlDownloadToStream(url, &sink, nullptr));
}

TEST_F(WinInetUtilsTest, TooLongUrlMakesNoRequest)
{
    // The filler alone has MaxUrlLength characters, so with the address in front the URL is over
    // the limit whatever the port.
    const QString url = FCloud.Url(QStringLiteral("/p?") + QString(TWinInetUtils::MaxUrlLength, QLatin1Char('x')));
    // The result here is an empty text, not an errorCode object.
    EXPECT_EQ(TWinInetUtils::HttpPost(url, QString(), QStringLiteral("{}")), QString());
    EXPECT_TRUE(FCloud.Requests().isEmpty());
}

TEST_F(WinInetUtilsTest, DownloadFailingHalfWayThenSucceedingGivesExactlyTheBytes)
{
    const QByteArray bytes = TCloudStandIn::PatternBytes(300000);
    // The two faults are used up in order: the first attempt is cut off half-way, the second gets
    // status 500 and the third is served whole, hence three requests.
    FCloud.PutFile(QStringLiteral("pkg.bin"), bytes);
    FCloud.AddFault(QStringLiteral("/files/pkg.bin"), QStringLiteral("half"), 1);
    FCloud.AddFault(QStringLiteral("/files/pkg.bin"), QStringLiteral("status"), 1, 500);
    // Into a stream that already holds something: only the failed attempts' bytes go.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("HEAD");
    std::vector<int> progress;
    EXPECT_TRUE(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/pkg.bin")), &buffer,
                                                   [&](int p, bool&) { progress.push_back(p); }));
    // Each new attempt has to go back to where the stream stood at the call, position 4, not to 0.
    // Going back to 0 would lose "HEAD", and not going back would leave half a file in front of
    // the data.
    EXPECT_EQ(buffer.data(), "HEAD" + bytes);
    EXPECT_EQ(FCloud.Requests().size(), 3);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    // Into a file.
    FCloud.AddFault(QStringLiteral("/files/pkg.bin"), QStringLiteral("half"), 1);
    const QString path = FRoot.FilePath(QStringLiteral("pkg.bin"));
    // The earlier faults are spent, so this call meets only the one just added and succeeds on its
    // second attempt.
    EXPECT_TRUE(TWinInetUtils::UrlDownloadToFile(FCloud.Url(QStringLiteral("/files/pkg.bin")), path, nullptr));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(WinInetUtilsTest, DownloadWithErrorStatusNeverSavesTheErrorPage)
{
    const QString path = FRoot.FilePath(QStringLiteral("old.bin"));
    SaveFileBytes(path, "previous");
    FCloud.SetReply(QStringLiteral("/files/gone"), "<html>error page</html>", 404);
    EXPECT_FALSE(TWinInetUtils::UrlDownloadToFile(FCloud.Url(QStringLiteral("/files/gone")), path, nullptr));
    // A 404 is retried like any other failure status.
    EXPECT_EQ(FCloud.Requests().size(), 5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The existing file may be replaced only after a complete download, so a failed one leaves the
    // old content.
    EXPECT_EQ(f.readAll(), "previous");
    // No partial or temporary file may stay behind in the folder either.
    EXPECT_EQ(QDir(FRoot.Path()).entryList(QDir::Files), QStringList{QStringLiteral("old.bin")});
}

// Without a Content-Length a finished body cannot be told from one that was cut off, so such a
// reply counts as a failure and its bytes are taken out of the stream again.
TEST_F(WinInetUtilsTest, DownloadWithoutContentLengthFailsEveryAttempt)
{
    FCloud.PutFile(QStringLiteral("f"), "some bytes");
    FCloud.AddFault(QStringLiteral("/files/f"), QStringLiteral("nolength"), -1);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_FALSE(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/f")), &buffer, nullptr));
    EXPECT_TRUE(buffer.data().isEmpty());
    EXPECT_EQ(FCloud.Requests().size(), 5);
}

TEST_F(WinInetUtilsTest, DownloadStalledLongerThanTheReceiveTimeOutIsRetried)
{
    // A static setting that outlives this test, so it is set back right after the download. No
    // ASSERT stands in between, as its early return would leave the short time-out to later tests.
    TWinInetUtils::SetReceiveTimeoutForTesting(1000);
    const QByteArray bytes = TCloudStandIn::PatternBytes(1000);
    FCloud.PutFile(QStringLiteral("slow"), bytes);
    // The stall of 2500 ms is longer than the 1000 ms time-out, so the first attempt is given up.
    // The fault is then used up and the second attempt runs normally.
    FCloud.AddFault(QStringLiteral("/files/slow"), QStringLiteral("stall"), 1, 0, 2500);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/slow")), &buffer, nullptr));
    TWinInetUtils::SetReceiveTimeoutForTesting(0);
    EXPECT_EQ(buffer.data(), bytes);
    EXPECT_EQ(FCloud.Requests().size(), 2);
}

TEST_F(WinInetUtilsTest, DownloadCancelledFromTheCallbackStopsWithoutRetry)
{
    FCloud.GenerateFile(QStringLiteral("big"), 4 * 1024 * 1024);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    std::vector<int> progress;
    EXPECT_FALSE(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/big")), &buffer,
                                                    [&](int p, bool& go) {
                                                        progress.push_back(p);
                                                        // Reports below 10 let the transfer go on; the first
                                                        // one at 10 or more stops it.
                                                        go = p < 10;
                                                    }));
    EXPECT_EQ(FCloud.Requests().size(), 1);
    EXPECT_EQ(FClock.SleepCount(), 0);
    ASSERT_FALSE(progress.empty());
    EXPECT_GE(progress.back(), 10);
    // Below 100 shows that the transfer really ended early; the 4 MiB size leaves room for that.
    EXPECT_LT(progress.back(), 100);
}

TEST_F(WinInetUtilsTest, PutStreamsTheFileWithContentLengthAndTheGivenHeaders)
{
    const QByteArray bytes = TCloudStandIn::PatternBytes(100000);
    QFile file(WriteTempFile(bytes));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<int> progress;
    // Content-MD5 is given twice on purpose: the later value replaces the earlier one, so the
    // header goes out once, with "abc==".
    EXPECT_TRUE(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/u1?sig=1")), &file,
                                       [&](int p, bool&) { progress.push_back(p); },
                                       {QStringLiteral("Content-Type:application/zip"),
                                        QStringLiteral("Content-MD5:old"), QStringLiteral("Content-MD5:abc==")}));
    EXPECT_EQ(FCloud.Upload(QStringLiteral("u1")), bytes);
    const auto requests = FCloud.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Method, QStringLiteral("PUT"));
    EXPECT_EQ(requests[0].Target, QStringLiteral("/upload/u1?sig=1"));
    EXPECT_EQ(requests[0].Header("Content-Length"), "100000");
    EXPECT_EQ(requests[0].Header("Content-MD5"), "abc==");
    EXPECT_EQ(HeaderNames(requests[0]), (QList<QByteArray>{"content-length", "content-md5", "content-type", "host"}));
    // 0 first, then one report per changed value of 8 KiB pieces, 100 last.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The percentage is cut down, not rounded up: 8192 * 100 / 100000 = 8.19 gives 8.
    EXPECT_EQ(progress[1], 8);  // 8192 / 100000
}

TEST_F(WinInetUtilsTest, PutRetriedAfterAResetSendsTheWholeStreamAgain)
{
    const QByteArray bytes = TCloudStandIn::PatternBytes(200000);
    QFile file(WriteTempFile(bytes));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The reset comes after the file may have been partly read, so the retry must go back to the
    // start of the stream; otherwise the second body would be short.
    FCloud.AddFault(QStringLiteral("/upload/u2"), QStringLiteral("reset"), 1);
    EXPECT_TRUE(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/u2")), &file, nullptr, {}));
    EXPECT_EQ(FCloud.Upload(QStringLiteral("u2")), bytes);
    const auto requests = FCloud.Requests();
    ASSERT_EQ(requests.size(), 2);
    // The retry's own body has all 200000 bytes, so it does not continue where the first attempt
    // broke off.
    EXPECT_EQ(requests[1].BodySize, bytes.size());
}

TEST_F(WinInetUtilsTest, PutFailingEveryAttemptReturnsFalse)
{
    QBuffer body;
    body.setData("abc");
    body.open(QIODevice::ReadOnly);
    FCloud.AddFault(QStringLiteral("/upload/u3"), QStringLiteral("status"), -1, 403);
    // A put reports failure only as false; unlike HttpPost it hands back no error code.
    EXPECT_FALSE(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/u3")), &body, nullptr, {}));
    EXPECT_EQ(FCloud.Requests().size(), 5);
}

TEST_F(WinInetUtilsTest, PutCancelledFromTheCallbackStops)
{
    const QByteArray bytes = TCloudStandIn::PatternBytes(1024 * 1024);
    QFile file(WriteTempFile(bytes));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Stopped at the first report: no request at all.
    EXPECT_FALSE(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/c1")), &file,
                                        [](int, bool& go) { go = false; }, {}));
    // The report of 0 comes before the connection is made, so stopping there sends nothing.
    EXPECT_TRUE(FCloud.Requests().isEmpty());
    // Stopped half-way: no retry, nothing stored.
    int last = -1;
    EXPECT_FALSE(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/c2")), &file,
                                        [&](int p, bool& go) {
                                            // Keeps the last value reported, to show that no
                                            // report follows the one that stopped the transfer.
                                            last = p;
                                            go = p < 50;
                                        },
                                        {}));
    EXPECT_GE(last, 50);
    EXPECT_LT(last, 100);
    EXPECT_FALSE(FCloud.HasUpload(QStringLiteral("c2")));
    EXPECT_EQ(FClock.SleepCount(), 0);
}

// A progress callback that raises in the middle of a transfer (inside libcurl's own
// callbacks) stops it; the exception reaches the caller once libcurl has returned, and
// nothing is retried (no pause between attempts). It raises at the first report from
// inside the transfer, which comes long before the last piece however fast it goes.
TEST_F(WinInetUtilsTest, ExceptionFromTheProgressCallbackReachesTheCallerWithoutRetry)
{
    // Builds a callback that raises once the percentage reaches the given value. A put reports 0
    // before its transfer starts, so the tests pass 1 to make it raise during the transfer. With 1
    // MiB in 8 KiB pieces, 8192 bytes are still 0 percent and 16384 bytes are 1.
    const auto raiseAt = [](int from) {
        return [from](int p, bool&) {
            if (p >= from)
                throw EAbort(QStringLiteral("stopped by the owner"));
        };
    };
    FCloud.GenerateFile(QStringLiteral("big"), 4 * 1024 * 1024);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("HEAD");
    EXPECT_THROW(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/big")), &buffer, raiseAt(1)),
                 EAbort);
    EXPECT_EQ(FCloud.Requests().size(), 1);
    // The bytes received before the exception are removed as well, down to where the stream stood
    // at the call.
    EXPECT_EQ(buffer.data(), "HEAD");

    QFile file(WriteTempFile(TCloudStandIn::PatternBytes(1024 * 1024)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_THROW(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/x1")), &file, raiseAt(1), {}), EAbort);
    // The stand-in keeps only whole bodies; the cut-off PUT is recorded once.
    EXPECT_TRUE(SpinUntil([&] { return FCloud.Requests().size() == 2; }));
    EXPECT_FALSE(FCloud.HasUpload(QStringLiteral("x1")));
    // Covers both calls: neither the download nor the put paused for another attempt.
    EXPECT_EQ(FClock.SleepCount(), 0);
}

TEST_F(WinInetUtilsTest, SignedUrlQueriesNeverReachTheLog)
{
    // Opened before the put so that the retry messages land in this log.
    const TLogCapture capture(FRoot);
    QBuffer body;
    body.setData("abc");
    body.open(QIODevice::ReadOnly);
    // One failure is needed because the checks below look for the lines written on a failed
    // attempt and its retry.
    FCloud.AddFault(QStringLiteral("/upload/s1"), QStringLiteral("status"), 1, 500);
    EXPECT_TRUE(TWinInetUtils::HttpPut(FCloud.Url(QStringLiteral("/upload/s1?X-Signature=SECRETSIG")), &body, nullptr, {}));
    const QString log = capture.Text();
    // The URL is expected in the log without its query; the last check makes sure that the
    // signature appears nowhere else either.
    EXPECT_TRUE(log.contains(QStringLiteral("retry(1) to ") + FCloud.Url(QStringLiteral("/upload/s1")))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("DoHttpPut failed. (code=500: http status 500)")));
    EXPECT_FALSE(log.contains(QStringLiteral("SECRETSIG")));
}

TEST_F(WinInetUtilsTest, StoredProxyCredentialsGoToPostAndPutOnlyWhenUseIsSet)
{
    // The stand-in serves as the environment's proxy for a host that does not exist.
    TEnvVar proxy("http_proxy", FCloud.BaseUrl().toLatin1());
    // The password holds a colon and the user name is not ASCII. Basic credentials are split at
    // the first colon, so "p:w" stays whole, and the text is expected to be encoded as UTF-8.
    FCloud.DemandProxyCredentials(QStringLiteral("山田"), QStringLiteral("p:w"));
    FCloud.SetReply(QStringLiteral("/api"), "ok");
    const QString url = QStringLiteral("http://tablet.invalid/api");

    // Nothing is stored yet, so the proxy answers 407. The next call has credentials stored but
    // use switched off, and must fail the same way.
    EXPECT_THROW(TWinInetUtils::HttpPost(url, QString(), QStringLiteral("{}")), EProxyAuthError);
    SaveProxyAuthInfo({false, QStringLiteral("山田"), QStringLiteral("p:w")});
    EXPECT_THROW(TWinInetUtils::HttpPost(url, QString(), QStringLiteral("{}")), EProxyAuthError);
    const auto refused = FCloud.Requests();
    ASSERT_EQ(refused.size(), 2);
    // The second request is the one made with stored credentials, so the missing header shows that
    // the use flag holds them back.
    EXPECT_FALSE(refused[1].HasHeader("Proxy-Authorization"));

    SaveProxyAuthInfo({true, QStringLiteral("山田"), QStringLiteral("p:w")});
    EXPECT_EQ(TWinInetUtils::HttpPost(url, QString(), QStringLiteral("{\"a\":1}")), QStringLiteral("ok"));
    const QByteArray bytes = TCloudStandIn::PatternBytes(30000);
    QBuffer body;
    body.setData(bytes);
    body.open(QIODevice::ReadOnly);
    EXPECT_TRUE(TWinInetUtils::HttpPut(QStringLiteral("http://tablet.invalid/upload/px"), &body, nullptr, {}));
    EXPECT_EQ(FCloud.Upload(QStringLiteral("px")), bytes);
    const auto requests = FCloud.Requests();
    // A proxy is sent the full URL as the request target, which shows that the put went through
    // it.
    EXPECT_EQ(requests.last().Target, QStringLiteral("http://tablet.invalid/upload/px"));
    EXPECT_EQ(requests.last().Header("Proxy-Authorization"),
              "Basic " + QStringLiteral("山田:p:w").toUtf8().toBase64());

    // Downloads carry them as well.
    FCloud.PutFile(QStringLiteral("f"), "data");
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TWinInetUtils::UrlDownloadToStream(QStringLiteral("http://tablet.invalid/files/f"), &sink, nullptr));
    EXPECT_EQ(sink.data(), "data");
    EXPECT_EQ(FCloud.Requests().last().Header("Proxy-Authorization"),
              "Basic " + QStringLiteral("山田:p:w").toUtf8().toBase64());
}

// Covers which redirects are followed. Scheme, host and port must all match and the request must
// be a GET; otherwise the 3xx status counts as a failure and is retried like one. Request headers
// such as an API key are thus not passed on to another origin.
TEST_F(WinInetUtilsTest, RedirectsAreFollowedOnlyByGetsToTheSameOrigin)
{
    FCloud.SetReply(QStringLiteral("/new"), "moved here");
    const QString sameOrigin = FCloud.Url(QStringLiteral("/new"));
    // Same port, another host name of the same machine: another origin.
    const QString otherHost = QStringLiteral("http://localhost:%1/new").arg(FCloud.Port());
    // Port 65535 has no successor, so 1 is used in that case.
    const QString otherPort = QStringLiteral("http://127.0.0.1:%1/new").arg(FCloud.Port() == 65535 ? 1 : FCloud.Port() + 1);
    // Host and port are the same here, so only the scheme makes it another origin.
    const QString otherScheme = QStringLiteral("https://127.0.0.1:%1/new").arg(FCloud.Port());

    // A GET follows a redirect to the same origin, with its headers.
    FCloud.AddRedirect(QStringLiteral("/old"), 301, sameOrigin);
    // The empty body makes this a GET, the kind of request that may follow.
    EXPECT_EQ(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/old")), QStringLiteral("x-api-key: K"), QString()),
              QStringLiteral("moved here"));
    auto requests = FCloud.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].Target, QStringLiteral("/new"));
    EXPECT_EQ(requests[1].Header("x-api-key"), "K");

    // Elsewhere: refused on every attempt, nothing sent there.
    for (const QString& target : {otherHost, otherPort, otherScheme}) {
        SCOPED_TRACE(target.toStdString());
        FCloud.Clear();
        FCloud.AddRedirect(QStringLiteral("/old"), 302, target, -1);
        EXPECT_EQ(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/old")), QStringLiteral("x-api-key: K"), QString()),
                  QStringLiteral("{\"errorCode\":302}"));
        requests = FCloud.Requests();
        EXPECT_EQ(requests.size(), 5);
        // The request list also shows that the target was never asked: otherHost names the same
        // server, so a followed redirect would appear here as "/new".
        EXPECT_TRUE(std::all_of(requests.begin(), requests.end(),
                                [](const TRecordedRequest& r) { return r.Target == QStringLiteral("/old"); }));
    }

    // A POST answered 302 never becomes a GET whose reply passes for the POST's.
    FCloud.Clear();
    // The target would answer properly, so a wrongly followed redirect would return "moved here"
    // instead of the error object.
    FCloud.SetReply(QStringLiteral("/new"), "moved here");
    FCloud.AddRedirect(QStringLiteral("/api"), 302, sameOrigin, -1);
    const TLogCapture log(FRoot);
    EXPECT_EQ(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/api")), QString(), QStringLiteral("{}")),
              QStringLiteral("{\"errorCode\":302}"));
    for (const TRecordedRequest& r : FCloud.Requests())
        EXPECT_EQ(r.Method, QStringLiteral("POST"));
    // The refused target is named in the log, since the caller sees only the 302.
    EXPECT_TRUE(log.Text().contains(QStringLiteral("redirect of a POST refused.(status 302 to ") + sameOrigin));

    // Downloads alike.
    FCloud.PutFile(QStringLiteral("f"), "file bytes");
    FCloud.AddRedirect(QStringLiteral("/files/old"), 307, FCloud.Url(QStringLiteral("/files/f")));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/old")), &buffer, nullptr));
    EXPECT_EQ(buffer.data(), "file bytes");
    FCloud.AddRedirect(QStringLiteral("/files/old"), 302, QStringLiteral("http://localhost:%1/files/f").arg(FCloud.Port()), -1);
    // The buffer still holds the first download, so the check below also shows that five refused
    // attempts neither add to it nor remove anything.
    EXPECT_FALSE(TWinInetUtils::UrlDownloadToStream(FCloud.Url(QStringLiteral("/files/old")), &buffer, nullptr));
    EXPECT_EQ(buffer.data(), "file bytes");
}

// A job whose only work is one call; terminated, it ends with what the call raised.
class THttpJob : public TWorker {
public:
    THttpJob(std::function<void()> call) : TWorker(nullptr), FCall(std::move(call)) {}
    // Atomic because the worker thread sets them while the test reads them from its own thread.
    std::atomic<bool> Aborted{false};
    std::atomic<bool> Returned{false};

protected:
    // Exactly one of the two flags is set: Returned after a normal return, Aborted when EAbort
    // ended the call.
    void Execute() override
    {
        try {
            FCall();
            Returned = true;
        } catch (const EAbort&) {
            Aborted = true;
        }
    }

private:
    std::function<void()> FCall;
};

// A transfer that stalls (the server holds the body back for a minute) ends when its
// worker is terminated, without a further attempt; the download leaves nothing.
TEST_F(WinInetUtilsTest, TerminatingTheWorkerEndsAStalledTransfer)
{
    // Shared with the job's lambda, so the stream stays alive even if an ASSERT leaves the test
    // while the job is still running.
    auto buffer = std::make_shared<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    const std::pair<QString, std::function<void()>> cases[] = {
        {QStringLiteral("/files/slow"),
         [url = FCloud.Url(QStringLiteral("/files/slow")), buffer] {
             TWinInetUtils::UrlDownloadToStream(url, buffer.get(), nullptr);
         }},
        {QStringLiteral("/api"),
         [url = FCloud.Url(QStringLiteral("/api"))] { TWinInetUtils::HttpPost(url, QString(), QStringLiteral("{}")); }},
    };
    for (const auto& [path, call] : cases) {
        SCOPED_TRACE(path.toStdString());
        FCloud.Clear();
        FCloud.PutFile(QStringLiteral("slow"), TCloudStandIn::PatternBytes(1000));
        FCloud.SetReply(QStringLiteral("/api"), "{}");
        // Every attempt would stall for 60 s, so a retry would show up as a second request.
        FCloud.AddFault(path, QStringLiteral("stall"), -1, 0, 60000);
        auto* job = new THttpJob(call);
        // The test never deletes the job itself; the guard turns null once the job is gone.
        QPointer<THttpJob> guard(job);
        job->Start();
        // Waits until the server has the request, so that Terminate hits a transfer under way and
        // not a job that has yet to start.
        ASSERT_TRUE(SpinUntil([&] { return FCloud.Requests().size() == 1; }));
        job->Terminate();
        ASSERT_TRUE(job->wait(QDeadlineTimer(60000)));
        // The flags are read before the wait for the job's deletion below; after that the pointer
        // must not be used.
        EXPECT_TRUE(job->Aborted);
        EXPECT_FALSE(job->Returned);
        EXPECT_EQ(FCloud.Requests().size(), 1);
        EXPECT_EQ(FClock.SleepCount(), 0);
        EXPECT_TRUE(SpinUntil([&] { return guard.isNull(); }));
    }
    // Checked after both cases: the terminated download left no partial bytes.
    EXPECT_TRUE(buffer->data().isEmpty());
}

// The pauses between attempts end as soon as the job is asked to stop.
TEST_F(WinInetUtilsTest, StopDuringARetryPauseEndsTheCall)
{
    FCloud.AddFault(QStringLiteral("/p"), QStringLiteral("status"), -1, 500);
    // The stop is asked for by pause time, not real time: the first pause takes 1000 ms, so the
    // limit of 1500 falls 500 ms into the second pause of 2000.
    const TCancelScope scope([&] { return FClock.SleptMs() >= 1500; });
    EXPECT_THROW(TWinInetUtils::HttpPost(FCloud.Url(QStringLiteral("/p")), QString(), QStringLiteral("{}")), EAbort);
    EXPECT_EQ(FCloud.Requests().size(), 2);
    // Ending at exactly 1500 and not 3000 shows that the stop is checked during a pause and not
    // only after it.
    EXPECT_EQ(FClock.SleptMs(), 1500);
}

// Needs no server, so it is a plain test without the fixture.
TEST(WinInetUtilsTextTest, CrackUrlKeepsTheQueryAndTheExplicitPort)
{
    TWinInetUtils::TUrlInfo info;
    // Scheme and host come back in lower case, while the path keeps its %20. Param starts at the
    // first question mark, includes it, and may contain another.
    ASSERT_TRUE(TWinInetUtils::CrackUrl(QStringLiteral("HTTPS://Host.example:8443/a%20b/c?x=1?y"), info));
    EXPECT_EQ(info.Scheme, QStringLiteral("https"));
    EXPECT_EQ(info.HostName, QStringLiteral("host.example"));
    EXPECT_EQ(info.UrlPath, QStringLiteral("/a%20b/c"));
    EXPECT_EQ(info.Param, QStringLiteral("?x=1?y"));
    EXPECT_EQ(info.Port, 8443);
    // The same info is used again on purpose: the port must change from 8443 to the https default
    // and the old Param must be cleared.
    ASSERT_TRUE(TWinInetUtils::CrackUrl(QStringLiteral("https://h/p"), info));
    EXPECT_EQ(info.Port, 443);
    EXPECT_EQ(info.Param, QString());
    EXPECT_FALSE(TWinInetUtils::CrackUrl(QStringLiteral("no url"), info));
    // This cut at the question mark is what keeps signatures out of a logged URL.
    EXPECT_EQ(TWinInetUtils::LoggableUrl(QStringLiteral("http://h/p?sig=1")), QStringLiteral("http://h/p"));
}

}  // namespace
