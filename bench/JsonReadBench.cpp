// Reading JSON: an object of 100,000 and one of 300,000 entries, with the first of
// repeated names kept, and the same read keeping every member and number as written.
// The reader's work is linear in the entries, but the figures are not: a read of
// 300,000 entries builds a tree of about 100 MB, which each run takes fresh from the
// system page by page (a run lasts long enough to be made once), while the runs of
// 100,000 reuse the memory their previous run freed. Expect the larger read to cost
// several times more per entry; its time against Python's below is the figure to judge.
//
// Against Python's json module on the same 300,000-entry file in the same run: seven
// pairs in alternating order, each side timed around the read alone (the file read and
// parsed, without the process start and without freeing the result), and the median
// of the per-pair ratios of our time over Python's (goal: at most 0.25).

#include "BenchSupport.h"
#include "shell/Json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// {"k0":{"serialId":"S0","n":0.5},"k1":...} with count entries.
QByteArray Entries(int count)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += "\"k" + QByteArray::number(i) + "\":{\"serialId\":\"S" + QByteArray::number(i) + "\",\"n\":0.5}";
    }
    return text + '}';
}

void BM_ParseJson(benchmark::State& state)
{
    const QByteArray text = Entries(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseJson(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseJson)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_ParseJsonExact(benchmark::State& state)
{
    const QByteArray text = Entries(int(state.range(0)));
    TJsonReadOptions options;
    options.KeepRepeatedNames = true;
    options.KeepNumberText = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseJson(text, options));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseJsonExact)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

// Python's own time for json.load of the file, from its own clock; -1 when it failed.
double RunPython(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, time\n"
                                 "t = time.perf_counter()\n"
                                 "with open(sys.argv[1], 'rb') as f:\n"
                                 "    v = json.load(f)\n"
                                 "t = time.perf_counter() - t\n"
                                 "assert len(v) == 300000\n"
                                 "print(t)\n"),
                  path});
    python.waitForFinished(-1);
    bool ok = false;
    const double seconds = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0 && ok ? seconds : -1;
}

// Our time for the same read; the value is freed after the clock stopped.
double RunOurs(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<TJson> value = LoadJsonObjectFromFile(path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return value && value->size() == 300000 ? seconds : -1;
}

void BM_ReadFileAgainstPython(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Entries(300000)) < 0)
        std::abort();
    file.close();
    for (auto _ : state) {
        constexpr int kPairs = 7;
        std::vector<double> ratios, ours, python;
        int failed = 0;
        for (int i = 0; i < kPairs; ++i) {
            double p = -1, o = -1;
            if (i % 2 == 0) {
                p = RunPython(path);
                o = RunOurs(path);
            } else {
                o = RunOurs(path);
                p = RunPython(path);
            }
            if (p <= 0 || o <= 0) {
                ++failed;
                continue;
            }
            ratios.push_back(o / p);
            ours.push_back(o);
            python.push_back(p);
        }
        const double ratio = Median(ratios);
        const double lowest = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
        const double highest = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
        const double mb = double(QFileInfo(path).size()) / (1024 * 1024);
        state.counters["ms"] = Median(ours) * 1000;
        state.counters["python_ms"] = Median(python) * 1000;
        state.counters["ratio"] = ratio;
        std::printf("Read 300,000 entries (%.1f MB) against Python's json: median of %zu pairs: %.0f ms (%.0f MB/s), "
                    "Python %.0f ms; our time / Python's %.2f (range %.2f-%.2f, goal <= 0.25); %d failed pairs\n",
                    mb, ratios.size(), Median(ours) * 1000, Median(ours) > 0 ? mb / Median(ours) : 0,
                    Median(python) * 1000, ratio, lowest, highest, failed);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_ReadFileAgainstPython)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
