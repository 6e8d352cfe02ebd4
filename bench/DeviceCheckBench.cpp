// The first menu's device check on its ready page, with the real device layer
// (libgphoto2 backend, this machine's USB devices): the device that AutoPlay named, the
// tablet check of that candidate and the search for the first tablet, as the first
// menu runs them on the main thread. Goal: under 10 ms with no tablet plugged in.

#include "BenchSupport.h"
#include "photo/WPDStorage.h"
#include "platform/Folders.h"
#include "shell/BootParams.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_ReadyPageDeviceCheck(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    qunsetenv("TC_PORTABLE_DEVICE_MODULE");
    std::vector<double> ms;
    QString found;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TBootParams params;
        params.Initialize();
        const QString candidate = params.DevicePnpId();
        TWPDDeviceInfoRec info;
        found = !candidate.isEmpty() && GetTabletDeviceInfo(candidate, info) ? candidate : FindTabletDevicePnpId();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    benchmark::DoNotOptimize(found);
    state.counters["median_ms"] = Median(ms);
    std::printf("ready page device check: median %.3f ms over %zu runs (goal < 10 ms)%s\n", Median(ms), ms.size(),
                found.isEmpty() ? ", no tablet" : ", a tablet found");
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_ReadyPageDeviceCheck)->Iterations(50)->Unit(benchmark::kMillisecond);
