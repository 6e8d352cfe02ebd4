// Reading JSON: an object of 100,000 and one of 300,000 entries, with the first of
// repeated names kept, and the same read keeping every member and number as written.
// These runs repeat the read in one process, so from the second run on they reuse the
// memory the previous run freed: they show the reader's own work, not a first read.
//
// A first read against Python's json module: the 300,000-entry file (about 11.5 MB)
// read once by a process started afresh (bench/json/JsonColdRead.cpp, which frees the
// value before it ends) against python3 -c 'import json; json.load(...)' of the same
// file, each timed as a whole process from its start to its end. Pairs in alternating
// order; the median of the per-pair ratios of our time over Python's (goal: at most
// 0.25), for the plain read and for the exact one (every member and number kept).
//
// Where the time of a first read goes: the tree of an 11.5 MB file takes about 80 MB.
// The reader makes every object and array once, in its place and at its final size,
// and moves nothing; but nlohmann's ordered tree allocates each object, its member list
// and each string on its own (three allocations an entry), and a fresh process takes
// every page of them from the system with a page fault (about 25,000). Profiled, the
// first writes of the allocator into new pages take about 37 % of the process's time
// and the kernel's handling of those faults about 20 %; reading the file into memory
// about 8 %, freeing the tree 6 %, the parse itself (strings, structure, numbers) about
// 15 %, checking the text's UTF-8 4 %. A process whose heap came in huge pages read the
// file in about half the time: the faults, not the reader's work, set the figure.

#include "BenchSupport.h"
#include "shell/Json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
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

constexpr int kColdEntries = 300000;
constexpr int kColdPairs = 11;

// The wall time of a whole process from its start to its end; -1 when it failed.
double RunProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1))
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1;
}

void BM_ColdReadAgainstPython(benchmark::State& state)
{
    EnsureApplication();
    const bool exact = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Entries(kColdEntries)) < 0)
        std::abort();
    file.close();
    QStringList ours{path, QString::number(kColdEntries)};
    if (exact)
        ours << QStringLiteral("exact");
    const QStringList python{QStringLiteral("-c"),
                             QStringLiteral("import json, sys\n"
                                            "with open(sys.argv[1], 'rb') as f:\n"
                                            "    assert len(json.load(f)) == %1\n").arg(kColdEntries),
                             path};
    for (auto _ : state) {
        std::vector<double> ratios, oursTimes, pythonTimes;
        int failed = 0;
        for (int i = 0; i < kColdPairs; ++i) {
            double o = -1, p = -1;
            if (i % 2 == 0) {
                o = RunProcess(QStringLiteral(TC_JSON_COLD_READ_BINARY), ours);
                p = RunProcess(QStringLiteral("python3"), python);
            } else {
                p = RunProcess(QStringLiteral("python3"), python);
                o = RunProcess(QStringLiteral(TC_JSON_COLD_READ_BINARY), ours);
            }
            if (o <= 0 || p <= 0) {
                ++failed;
                continue;
            }
            ratios.push_back(o / p);
            oursTimes.push_back(o);
            pythonTimes.push_back(p);
        }
        const double ratio = Median(ratios);
        const auto [lowest, highest] = Range(ratios);
        const double mb = double(QFileInfo(path).size()) / (1024 * 1024);
        state.counters["ms"] = Median(oursTimes) * 1000;
        state.counters["python_ms"] = Median(pythonTimes) * 1000;
        state.counters["ratio"] = ratio;
        std::printf("First read of %d entries (%.1f MB)%s in a fresh process against Python's json.load, whole "
                    "processes: median of %zu pairs: %.0f ms, Python %.0f ms; our time / Python's %.2f "
                    "(range %.2f-%.2f, goal <= 0.25); %d failed pairs\n",
                    kColdEntries, mb, exact ? " keeping every member and number" : "", ratios.size(),
                    Median(oursTimes) * 1000, Median(pythonTimes) * 1000, ratio, lowest, highest, failed);
        std::fflush(stdout);
        if (failed > 0)
            state.SkipWithError("a read failed");
    }
}
BENCHMARK(BM_ColdReadAgainstPython)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
