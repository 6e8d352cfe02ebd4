// Photo import from the folder tablet into an empty import root.
//
// BM_ImportVsCopy: 500 construction photos of 4 MB (each with its EXIF block and photo
// information) imported against `cp -r` of the same files between the same folders
// (goal: at most 1.3 times its time), in alternating pairs, the median of the ratios;
// the peak memory above the size before the import (goal: at most 64 MB); and a second
// import of the same device, everything already copied, against the first (goal: at most
// 0.05 times).
// BM_ImportGrowth/N: one import of N photos of 1 MB, for how the time grows.
//
// TC_BENCH_TABLET_ROOT names a folder tablet root to use (and to fill first when it has
// no device "bench"), so that a timer of whole processes can run one import per process
// (BM_ImportOnce, into TC_BENCH_IMPORT_ROOT's Pictures folder) against `cp -r`.
// TC_BENCH_PAIRS sets the number of pairs (default 3).

#include "BenchSupport.h"
#include "photo/IPadImporter.h"
#include "support/PhotoInfoEncoder.h"
#include "support/PhotoJpeg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Writes a folder tablet "bench" with count photos of about size bytes under root.
void MakeTablet(const QString& root, int count, qsizetype size)
{
    const QString device = root + QStringLiteral("/bench");
    QDir().mkpath(device + QStringLiteral("/internal/DCIM/100APPLE"));
    QFile description(device + QStringLiteral("/device.json"));
    if (!description.open(QIODevice::WriteOnly))
        std::abort();
    description.write(R"({"model": "Apple iPad", "serial": "BENCH", "storages": [{"id": "internal", "type": 3}]})");
    description.close();
    const QString comment = EncodePhotoInfo(
        PhotoInfoXml(TPhotoInfo::Of(QStringLiteral("県道一号線道路改良工事"), QStringLiteral("舗装工"), QStringLiteral("K-1"))));
    for (int i = 0; i < count; ++i) {
        TPhotoJpegOptions options;
        options.Variant = i % 7;
        options.PadTo = size;
        // One photo every ten minutes: each has a name of its own.
        const TDateTime shot = EncodeDateTime(2024, 4, 1, 0, 0, 0, 0) + i / 144.0 + 1.0 / 86400 / 4;
        QFile file(device + QStringLiteral("/internal/DCIM/100APPLE/IMG_%1.JPG").arg(i + 1, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(PhotoJpeg(comment, shot, options)) <= 0)
            std::abort();
    }
}

// Writes back what earlier steps left dirty (untimed), so that each measured step
// starts from the same clean page cache and pays for its own writes only.
void Sync() { QProcess::execute(QStringLiteral("sync"), {}); }

struct TRun {
    double Seconds = -1;
    qint64 PeakGrowthKb = 0;
    int Reports = 0;
};

// One import of the device "bench"; the pictures folder comes from the data root.
TRun Import()
{
    Sync();
    TRun run;
    ResetPeak();
    const qint64 before = StatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    QPointer<TIPadImporter> worker = new TIPadImporter(
        &owner, [&](TIPadImporter*, TIPadImporterCallbackRecord& r) { run.Reports += r.FType == iictInterim; },
        QStringLiteral("folder#bench"));
    // The main thread waits in its event loop, as the program's does.
    QEventLoop loop;
    QObject::connect(worker.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    worker->Start();
    loop.exec();
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.PeakGrowthKb = StatusKb("VmHWM:") - before;
    return run;
}

double Copy(const QString& from, const QString& to)
{
    Sync();
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), from, to}) != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// The environment of one benchmark: a tablet root and a data root, both set for the
// program.
struct TBenchEnv {
    TBenchEnv(int count, qsizetype size, bool givenTablet)
    {
        EnsureApplication();
        if (givenTablet)
            TabletRoot = qEnvironmentVariable("TC_BENCH_TABLET_ROOT");
        if (TabletRoot.isEmpty())
            TabletRoot = Work.filePath(QStringLiteral("tablets"));
        if (!QFile::exists(TabletRoot + QStringLiteral("/bench/device.json")))
            MakeTablet(TabletRoot, count, size);
        qputenv("TC_PORTABLE_DEVICE_MODULE", TC_FOLDER_TABLET_MODULE);
        qputenv("TC_FOLDER_TABLET_ROOT", TabletRoot.toUtf8());
        DataRoot = qEnvironmentVariable("TC_BENCH_IMPORT_ROOT");
        if (DataRoot.isEmpty())
            DataRoot = Work.filePath(QStringLiteral("data"));
        qputenv("TOVELINCONNECT2020_ROOT", DataRoot.toUtf8());
    }
    QString Dcim() const { return TabletRoot + QStringLiteral("/bench/internal/DCIM"); }
    void EmptyTargets() const
    {
        QDir(DataRoot).removeRecursively();
        QDir(Work.filePath(QStringLiteral("copy"))).removeRecursively();
    }

    QTemporaryDir Work;
    QString TabletRoot;
    QString DataRoot;
};

int Pairs() { return qMax(1, qEnvironmentVariableIntValue("TC_BENCH_PAIRS") ? qEnvironmentVariableIntValue("TC_BENCH_PAIRS") : 3); }

void BM_ImportVsCopy(benchmark::State& state)
{
    const int count = 500;
    TBenchEnv env(count, 4 * 1024 * 1024, true);
    std::vector<double> ratios;
    std::vector<double> again;
    std::vector<double> ours;
    std::vector<double> cps;
    qint64 peakKb = 0;
    for (auto _ : state) {
        for (int i = 0; i < Pairs(); ++i) {
            env.EmptyTargets();
            TRun run;
            double cp = -1;
            if (i % 2 == 0) {
                cp = Copy(env.Dcim(), env.Work.filePath(QStringLiteral("copy")));
                run = Import();
            } else {
                run = Import();
                cp = Copy(env.Dcim(), env.Work.filePath(QStringLiteral("copy")));
            }
            if (run.Reports != count || cp <= 0) {
                state.SkipWithError("the import or the copy did not complete");
                return;
            }
            const TRun second = Import();
            ratios.push_back(run.Seconds / cp);
            again.push_back(second.Seconds / run.Seconds);
            ours.push_back(run.Seconds);
            cps.push_back(cp);
            peakKb = std::max(peakKb, run.PeakGrowthKb);
        }
    }
    state.counters["import_s"] = Median(ours);
    state.counters["cp_s"] = Median(cps);
    state.counters["vs_cp"] = Median(ratios);
    state.counters["again_vs_first"] = Median(again);
    state.counters["peak_growth_MB"] = peakKb / 1024.0;
    std::printf("import of %d photos of 4 MB: %.2f s, cp -r %.2f s, ratio %.2f (goal <= 1.3); peak growth %.1f MB "
                "(goal <= 64); second import %.3f of the first (goal <= 0.05)\n",
                count, Median(ours), Median(cps), Median(ratios), peakKb / 1024.0, Median(again));
    env.EmptyTargets();
}

void BM_ImportGrowth(benchmark::State& state)
{
    const int count = int(state.range(0));
    TBenchEnv env(count, 1024 * 1024, false);
    std::vector<double> seconds;
    for (auto _ : state) {
        env.EmptyTargets();
        const TRun run = Import();
        if (run.Reports != count) {
            state.SkipWithError("the import did not complete");
            return;
        }
        seconds.push_back(run.Seconds);
    }
    state.counters["import_s"] = Median(seconds);
    state.counters["ms_per_photo"] = Median(seconds) * 1000 / count;
    env.EmptyTargets();
}

// One import per process into an empty root (for a timer of whole processes).
void BM_ImportOnce(benchmark::State& state)
{
    if (qEnvironmentVariable("TC_BENCH_TABLET_ROOT").isEmpty()) {
        state.SkipWithError("TC_BENCH_TABLET_ROOT is not set");
        return;
    }
    TBenchEnv env(500, 4 * 1024 * 1024, true);
    for (auto _ : state) {
        if (Import().Reports <= 0)
            state.SkipWithError("nothing imported");
    }
}

BENCHMARK(BM_ImportVsCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGrowth)->Arg(125)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
