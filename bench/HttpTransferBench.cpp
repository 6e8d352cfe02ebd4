// Streaming of the HTTP client: a 200 MB PUT and a 200 MB download to the loopback
// cloud stand-in. Prints the process's peak memory growth over its idle size (goal:
// within 32 MB) and the throughput against the curl command line on the same server in
// the same run (goal: at least 80 %), with the ratio. Run in a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTC_BUILD_BENCH=ON
//   cmake --build build/release -t bench_HttpTransferBench && build/release/bench/bench_HttpTransferBench

#include "BenchSupport.h"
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

double RunCurl(const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--noproxy"),
                                                   QStringLiteral("*")} + args);
    curl.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return curl.exitCode() == 0 ? seconds : -1;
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

struct TRound {
    TFigures Ours;
    double CurlSeconds = -1;
};

// Two rounds in alternating order (so neither side always runs on a warm or a dirty
// page cache); the faster time of each side, the larger memory growth of ours.
template <typename C, typename O>
TRound BestOfTwo(C curl, O ours)
{
    TRound round;
    auto keep = [&](const TFigures& f) {
        if (f.Seconds > 0 && (round.Ours.Seconds < 0 || f.Seconds < round.Ours.Seconds))
            round.Ours.Seconds = f.Seconds;
        round.Ours.PeakGrowthKb = std::max(round.Ours.PeakGrowthKb, f.PeakGrowthKb);
    };
    auto keepCurl = [&](double s) {
        if (s > 0 && (round.CurlSeconds < 0 || s < round.CurlSeconds))
            round.CurlSeconds = s;
    };
    keepCurl(curl());
    keep(ours());
    keep(ours());
    keepCurl(curl());
    return round;
}

void Report(benchmark::State& state, const char* what, const TRound& round)
{
    const TFigures& ours = round.Ours;
    const double curlSeconds = round.CurlSeconds;
    const double mb = double(kSize) / (1024 * 1024);
    const double oursMBps = ours.Seconds > 0 ? mb / ours.Seconds : 0;
    const double curlMBps = curlSeconds > 0 ? mb / curlSeconds : 0;
    const double ratio = curlMBps > 0 ? oursMBps / curlMBps : 0;
    state.counters["MBps"] = oursMBps;
    state.counters["curl_MBps"] = curlMBps;
    state.counters["ratio"] = ratio;
    state.counters["peak_growth_MB"] = ours.PeakGrowthKb / 1024.0;
    std::printf("%s: %.0f MB/s, curl %.0f MB/s, ratio %.2f (goal >= 0.80); peak memory growth %.1f MB (goal <= 32)\n",
                what, oursMBps, curlMBps, ratio, ours.PeakGrowthKb / 1024.0);
    std::fflush(stdout);
}

void BM_Put200MB(benchmark::State& state)
{
    EnsureApplication();
    qputenv("no_proxy", "127.0.0.1");
    TCloudStandIn cloud;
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
        Report(state, "PUT 200 MB", BestOfTwo(curl, ours));
    }
}

// 0: UrlDownloadToStream into a plain file against curl -o; 1: UrlDownloadToFile
// (temporary file flushed to disk and renamed into place) against curl -o and sync of
// the file.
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
            QElapsedTimer timer;
            timer.start();
            if (RunCurl({QStringLiteral("-o"), curlTarget, url}) < 0)
                return -1.0;
            // Against the synced save, curl's file is flushed to disk as well.
            if (state.range(0) == 1 && QProcess::execute(QStringLiteral("sync"), {curlTarget}) != 0)
                return -1.0;
            return timer.nsecsElapsed() / 1e9;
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
               BestOfTwo(curl, ours));
    }
}

BENCHMARK(BM_Put200MB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download200MB)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
