// Streaming of the HTTP client: a 200 MB PUT and a 200 MB download to the loopback
// cloud stand-in. Prints the process's peak memory growth over its idle size (goal:
// within 32 MB) and the throughput against the curl command line on the same server in
// the same run (goal: at least curl's, ratio >= 1.00): ten pairs in alternating order,
// curl timed by its own transfer time (not its process start), and the median of the
// per-pair ratios with their range. The PUTs go to a path whose bodies the stand-in
// only counts, so the figure is the client's, not the stand-in's gathering of 200 MB.
// Run through scripts/bench.sh.

#include "BenchSupport.h"
#include "platform/AtomicFile.h"
#include "shell/WinInetUtils.h"
#include "support/CloudStandIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kSize = 200LL * 1024 * 1024;

// curl's own transfer time (-w %{time_total}: from the start of the request to the last
// byte, without the process start); -1 when curl failed.
double RunCurl(const QStringList& args)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--noproxy"),
                                                   QStringLiteral("*"), QStringLiteral("-w"), QStringLiteral("%{time_total}")}
                                           + args);
    curl.waitForFinished(-1);
    bool ok = false;
    const double seconds = QString::fromLatin1(curl.readAllStandardOutput()).trimmed().toDouble(&ok);
    return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0 && ok ? seconds : -1;
}

struct TFigures {
    double Seconds = -1;
    qint64 PeakGrowthKb = 0;
};

template <typename F>
TFigures Measure(F transfer)
{
    ResetPeak();
    const qint64 idle = StatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const bool ok = transfer();
    TFigures figures;
    figures.Seconds = ok ? timer.nsecsElapsed() / 1e9 : -1;
    figures.PeakGrowthKb = StatusKb("VmHWM:") - idle;
    return figures;
}

constexpr int kPairs = 10;

struct TPairs {
    std::vector<double> Ratios;  // our throughput over curl's, per pair
    std::vector<double> OurSeconds;
    std::vector<double> CurlSeconds;
    qint64 PeakGrowthKb = 0;
    int Failed = 0;
};

// kPairs pairs in alternating order (curl first, then ours first), so neither side
// always runs on a warm or a dirty page cache; each pair gives one ratio.
template <typename C, typename O>
TPairs RunPairs(C curl, O ours)
{
    TPairs pairs;
    for (int i = 0; i < kPairs; ++i) {
        double curlSeconds = -1;
        TFigures figures;
        if (i % 2 == 0) {
            curlSeconds = curl();
            figures = ours();
        } else {
            figures = ours();
            curlSeconds = curl();
        }
        pairs.PeakGrowthKb = std::max(pairs.PeakGrowthKb, figures.PeakGrowthKb);
        if (curlSeconds <= 0 || figures.Seconds <= 0) {
            ++pairs.Failed;
            continue;
        }
        pairs.Ratios.push_back(curlSeconds / figures.Seconds);
        pairs.OurSeconds.push_back(figures.Seconds);
        pairs.CurlSeconds.push_back(curlSeconds);
    }
    return pairs;
}

void Report(benchmark::State& state, const char* what, const TPairs& pairs)
{
    const double mb = double(kSize) / (1024 * 1024);
    const double ours = Median(pairs.OurSeconds);
    const double curl = Median(pairs.CurlSeconds);
    const double ratio = Median(pairs.Ratios);
    const auto [lowest, highest] = Range(pairs.Ratios);
    state.counters["MBps"] = ours > 0 ? mb / ours : 0;
    state.counters["curl_MBps"] = curl > 0 ? mb / curl : 0;
    state.counters["ratio"] = ratio;
    state.counters["peak_growth_MB"] = pairs.PeakGrowthKb / 1024.0;
    std::printf("%s: median of %zu pairs: %.0f MB/s, curl %.0f MB/s; ratio %.2f (range %.2f-%.2f, goal >= 1.00); "
                "%d failed pairs; peak memory growth %.1f MB (goal <= 32)\n",
                what, pairs.Ratios.size(), ours > 0 ? mb / ours : 0, curl > 0 ? mb / curl : 0, ratio, lowest, highest,
                pairs.Failed, pairs.PeakGrowthKb / 1024.0);
    std::fflush(stdout);
}

void BM_Put200MB(benchmark::State& state)
{
    EnsureApplication();
    qputenv("no_proxy", "127.0.0.1");
    TCloudStandIn cloud;
    cloud.Drain(QStringLiteral("/upload/curl"));
    cloud.Drain(QStringLiteral("/upload/ours"));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        const QByteArray block = TCloudStandIn::PatternBytes(1024 * 1024);
        for (qint64 i = 0; i < kSize / block.size(); ++i)
            f.write(block);
    }
    for (auto _ : state) {
        auto curl = [&] {
            return RunCurl({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-H"), QStringLiteral("Expect:"),
                            QStringLiteral("-T"), source, cloud.Url(QStringLiteral("/upload/curl"))});
        };
        auto ours = [&] {
            return Measure([&] {
                QFile file(source);
                return file.open(QIODevice::ReadOnly)
                       && TWinInetUtils::HttpPut(cloud.Url(QStringLiteral("/upload/ours")), &file, [](int, bool&) {}, {});
            });
        };
        Report(state, "PUT 200 MB", RunPairs(curl, ours));
    }
}

// 0: UrlDownloadToStream into a plain file against curl -o; 1: UrlDownloadToFile (a
// temporary file synced to the disk, renamed into place and its folder synced) against
// curl -o followed by the same two syncs of curl's file and folder, done in this process
// (no process start counted), so both sides pay for the disk alike.
void BM_Download200MB(benchmark::State& state)
{
    EnsureApplication();
    qputenv("no_proxy", "127.0.0.1");
    TCloudStandIn cloud;
    cloud.GenerateFile(QStringLiteral("big"), kSize);
    QTemporaryDir dir;
    const QString url = cloud.Url(QStringLiteral("/files/big"));
    const QString target = dir.filePath(QStringLiteral("ours.bin"));
    for (auto _ : state) {
        auto curl = [&] {
            const QString curlTarget = dir.filePath(QStringLiteral("curl.bin"));
            QFile::remove(curlTarget);
            const double transfer = RunCurl({QStringLiteral("-o"), curlTarget, url});
            if (transfer < 0 || state.range(0) != 1)
                return transfer;
            // Against the synced save, curl's file and its folder reach the disk as well.
            QElapsedTimer timer;
            timer.start();
            if (!SyncPathToDisk(curlTarget) || !SyncPathToDisk(dir.path()))
                return -1.0;
            return transfer + timer.nsecsElapsed() / 1e9;
        };
        auto ours = [&] {
            QFile::remove(target);
            return Measure([&] {
                if (state.range(0) == 1)
                    return TWinInetUtils::UrlDownloadToFile(url, target, [](int, bool&) {});
                QFile file(target);
                return file.open(QIODevice::WriteOnly) && TWinInetUtils::UrlDownloadToStream(url, &file, [](int, bool&) {});
            });
        };
        Report(state, state.range(0) == 1 ? "Download 200 MB (UrlDownloadToFile, synced)" : "Download 200 MB (UrlDownloadToStream)",
               RunPairs(curl, ours));
    }
}

BENCHMARK(BM_Put200MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download200MB)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
