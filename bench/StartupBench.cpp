// Start-up of the program against a bare Qt Widgets window (bench/startup): the time
// from starting the process to the first menu's first paint, and the resident memory
// and the shared libraries once the first menu has idled a few seconds (its update
// check answered by the loopback cloud stand-in, no notice). Goals: first paint within
// 1.5 times the bare window's time, idle memory below twice its size. Pairs of runs in
// alternating order (bare window first, then the program first); the median of the
// per-pair ratios with their range. Needs an X display: scripts/bench.sh runs it under
// xvfb-run.

#include "BenchSupport.h"
#include "support/CloudStandIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kPairs = 10;
constexpr int kIdleMs = 4000;
constexpr int kPaintBoundMs = 30000;

struct TRun {
    double Seconds = -1;  // process start to the first paint
    qint64 RssKb = 0;     // resident after the idle wait
    int Libraries = 0;    // shared libraries mapped then
};

// A field of /proc/<pid>/status in KiB.
qint64 ProcStatusKb(qint64 pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int SharedLibraries(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            files.insert(line.mid(slash));
    }
    return int(files.size());
}

TRun RunOnce(const QString& program, const QProcessEnvironment& env)
{
    TRun run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray out;
    while (!out.contains("painted\n") && timer.elapsed() < kPaintBoundMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
    }
    if (out.contains("painted\n")) {
        run.Seconds = timer.nsecsElapsed() / 1e9;
        QThread::msleep(kIdleMs);
        run.RssKb = ProcStatusKb(process.processId(), "VmRSS:");
        run.Libraries = SharedLibraries(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

void BM_StartupToFirstMenu(benchmark::State& state)
{
    EnsureApplication();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no X display (scripts/bench.sh runs this under xvfb-run)");
        return;
    }
    QTemporaryDir root;
    qputenv("TOVELINCONNECT2020_ROOT", QFile::encodeName(root.path()));
    qputenv("no_proxy", "127.0.0.1");
    TCloudStandIn cloud;
    if (!cloud.Running() || !cloud.ServeTheProgram()) {
        state.SkipWithError("the cloud stand-in did not start");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TOVELINCONNECT2020_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    for (auto _ : state) {
        std::vector<double> timeRatios, memoryRatios, ours, bare, oursMb, bareMb;
        int oursLibraries = 0, bareLibraries = 0, failed = 0;
        for (int i = 0; i < kPairs; ++i) {
            TRun program, window;
            if (i % 2 == 0) {
                window = RunOnce(QStringLiteral(TC_BARE_WINDOW_BINARY), env);
                program = RunOnce(QStringLiteral(TC_APP_BINARY), env);
            } else {
                program = RunOnce(QStringLiteral(TC_APP_BINARY), env);
                window = RunOnce(QStringLiteral(TC_BARE_WINDOW_BINARY), env);
            }
            if (program.Seconds <= 0 || window.Seconds <= 0 || program.RssKb <= 0 || window.RssKb <= 0) {
                ++failed;
                continue;
            }
            timeRatios.push_back(program.Seconds / window.Seconds);
            memoryRatios.push_back(double(program.RssKb) / window.RssKb);
            ours.push_back(program.Seconds * 1000);
            bare.push_back(window.Seconds * 1000);
            oursMb.push_back(program.RssKb / 1024.0);
            bareMb.push_back(window.RssKb / 1024.0);
            oursLibraries = program.Libraries;
            bareLibraries = window.Libraries;
        }
        if (timeRatios.empty()) {
            state.SkipWithError("no run painted its window");
            return;
        }
        const auto [timeLow, timeHigh] = Range(timeRatios);
        const auto [memoryLow, memoryHigh] = Range(memoryRatios);
        state.counters["time_ratio"] = Median(timeRatios);
        state.counters["memory_ratio"] = Median(memoryRatios);
        std::printf("start to first paint, median of %zu pairs: program %.0f ms, bare Qt window %.0f ms; ratio %.2f "
                    "(range %.2f-%.2f, goal <= 1.50)\n",
                    timeRatios.size(), Median(ours), Median(bare), Median(timeRatios), timeLow, timeHigh);
        std::printf("resident memory after %d s idle, median of %zu pairs: program %.1f MB, bare Qt window %.1f MB; "
                    "ratio %.2f (range %.2f-%.2f, goal < 2.00); shared libraries %d and %d; %d failed pairs\n",
                    kIdleMs / 1000, memoryRatios.size(), Median(oursMb), Median(bareMb), Median(memoryRatios),
                    memoryLow, memoryHigh, oursLibraries, bareLibraries, failed);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_StartupToFirstMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
