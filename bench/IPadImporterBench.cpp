// Photo import from the folder tablet into an empty import root.
//
// BM_ImportVsTar: 500 construction photos of 4 MB (each with its EXIF block and photo
// information) imported against a copy through user memory of the same folder
// (`tar -cf - | tar -xf -`; goal: at most 1.15 times its time), in alternating pairs,
// the median of the ratios; the peak memory above the size before the import (goal: at
// most 64 MB); and a second import of the same device, everything already copied,
// against the first (goal: at most 0.05 times). The tar pipe never syncs, the import
// syncs its copies and their folders before its cache names them: beside it the fair
// pair, the tar pipe followed by the sync of the copied files and their folders. And
// the import against the tar pipe with both targets on tmpfs (/dev/shm), where syncing
// costs nothing: the program's own work against a copy's.
// BM_ImportGrowth: one import each of 500, 2,000, 8,000 and 20,000 photos of 1 MB, the
// time per photo printed for each size (goal: the largest size within 1.3 times the
// smallest per photo), in wall time and in processor time: the wall time includes the
// disk's writing of the copies, whose rate changes with the amount written. An untimed
// import of 8,000 photos goes first.
//
// The photos are padded with zero bytes and written with holes, so that a tablet of
// 20,000 photos is made in seconds; every size's device links the same photo files.
//
// TC_BENCH_TABLET_ROOT names a folder tablet root to use (and to fill first when it has
// no device "bench"), so that a timer of whole processes can run one import per process
// (BM_ImportOnce, into TC_BENCH_IMPORT_ROOT's Pictures folder) against the tar copy.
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
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qsizetype kMB = 1024 * 1024;

// Writes the bytes, leaving every whole block of zero bytes a hole.
void WriteWithHoles(const QString& path, const QByteArray& bytes)
{
    constexpr qsizetype block = 4096;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    static const QByteArray zeros(block, '\0');
    for (qsizetype at = 0; at < bytes.size(); at += block) {
        const qsizetype n = qMin(block, bytes.size() - at);
        if (n == block && std::memcmp(bytes.constData() + at, zeros.constData(), size_t(block)) == 0)
            continue;
        if (::pwrite(fd, bytes.constData() + at, size_t(n), off_t(at)) != ssize_t(n))
            std::abort();
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::close(fd) != 0)
        std::abort();
}

// The EXIF text of a shooting time.
QByteArray ExifTime(TDateTime shot) { return FormatDateTime(QStringLiteral("yyyy:mm:dd hh:nn:ss"), shot).toLatin1(); }

// The photo files "IMG_00001.JPG"... of about size bytes in folder, made up to count.
// One photo every ten minutes: each has a name of its own. A picture is drawn once for
// each of seven variants; each photo is its variant with its own shooting time.
void MakePhotos(const QString& folder, int count, qsizetype size)
{
    QDir().mkpath(folder);
    const QString comment = EncodePhotoInfo(
        PhotoInfoXml(TPhotoInfo::Of(QStringLiteral("県道一号線道路改良工事"), QStringLiteral("舗装工"), QStringLiteral("K-1"))));
    const TDateTime first = EncodeDateTime(2024, 4, 1, 0, 0, 0, 0) + 1.0 / 86400 / 4;
    std::vector<QByteArray> variants;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 5, 10, QLatin1Char('0'));
        if (QFile::exists(path))
            continue;
        if (variants.empty()) {
            for (int v = 0; v < 7; ++v) {
                TPhotoJpegOptions options;
                options.Variant = v;
                options.PadTo = size;
                options.ZeroPadding = true;
                variants.push_back(PhotoJpeg(comment, first, options));
            }
        }
        QByteArray photo = variants[size_t(i % 7)];
        photo.replace(ExifTime(first), ExifTime(first + i / 144.0));
        WriteWithHoles(path, photo);
    }
}

// A folder tablet device under root whose DCIM links the first count photos of photos.
void MakeDevice(const QString& root, const QString& name, const QString& photos, int count)
{
    const QString dcim = root + QLatin1Char('/') + name + QStringLiteral("/internal/DCIM/100APPLE");
    QDir().mkpath(dcim);
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("/IMG_%1.JPG").arg(i + 1, 5, 10, QLatin1Char('0'));
        if (!QFile::exists(dcim + file) &&
            ::link(QFile::encodeName(photos + file).constData(), QFile::encodeName(dcim + file).constData()) != 0)
            std::abort();
    }
    QFile description(root + QLatin1Char('/') + name + QStringLiteral("/device.json"));
    if (!description.open(QIODevice::WriteOnly))
        std::abort();
    description.write(QStringLiteral(R"({"model": "Apple iPad", "serial": "%1", "storages": [{"id": "internal", "type": 3}]})")
                          .arg(name.toUpper())
                          .toUtf8());
}

// Writes back what earlier steps left dirty (untimed), so that each measured step
// starts from the same clean page cache and pays for its own writes only.
void Sync() { QProcess::execute(QStringLiteral("sync"), {}); }

struct TRun {
    double Seconds = -1;
    double CpuSeconds = -1;  // of every thread of the process, user and system
    qint64 PeakGrowthKb = 0;
    int Reports = 0;
};

// The processor time of the process so far: the import's own work, without its waits
// for the disk.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One import of the device; the pictures folder comes from the data root.
TRun Import(const QString& device)
{
    Sync();
    TRun run;
    ResetPeak();
    const qint64 before = StatusKb("VmRSS:");
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QObject owner;
    QPointer<TIPadImporter> worker = new TIPadImporter(
        &owner, [&](TIPadImporter*, TIPadImporterCallbackRecord& r) { run.Reports += r.FType == iictInterim; },
        QStringLiteral("folder#") + device);
    // The main thread waits in its event loop, as the program's does.
    QEventLoop loop;
    QObject::connect(worker.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    worker->Start();
    loop.exec();
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.CpuSeconds = ProcessCpuSeconds() - cpuBefore;
    run.PeakGrowthKb = StatusKb("VmHWM:") - before;
    return run;
}

// The folder copied through user memory: one tar writes it into a pipe, another reads
// it from there; with synced, the copied files and then their folders are synced after
// it, as the import syncs its copies.
double TarCopy(const QString& from, const QString& to, bool synced = false)
{
    Sync();
    QDir().mkpath(to);
    const QFileInfo source(from);
    QElapsedTimer timer;
    timer.start();
    QString command = QStringLiteral("tar -C '%1' -cf - '%2' | tar -C '%3' -xf -")
                          .arg(source.absolutePath(), source.fileName(), to);
    if (synced)
        command += QStringLiteral(" && find '%1' -type f -exec sync --data {} + && find '%1' -type d -exec sync {} +").arg(to);
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// The environment of the benchmarks: a tablet root and a data root, both set for the
// program.
struct TBenchEnv {
    explicit TBenchEnv(bool givenTablet)
    {
        EnsureApplication();
        if (givenTablet)
            TabletRoot = qEnvironmentVariable("TC_BENCH_TABLET_ROOT");
        if (TabletRoot.isEmpty())
            TabletRoot = Work.filePath(QStringLiteral("tablets"));
        qputenv("TC_PORTABLE_DEVICE_MODULE", TC_FOLDER_TABLET_MODULE);
        qputenv("TC_FOLDER_TABLET_ROOT", TabletRoot.toUtf8());
        DataRoot = qEnvironmentVariable("TC_BENCH_IMPORT_ROOT");
        if (DataRoot.isEmpty())
            DataRoot = Work.filePath(QStringLiteral("data"));
        qputenv("TOVELINCONNECT2020_ROOT", DataRoot.toUtf8());
    }
    // The device "bench": 500 photos of 4 MB.
    void MakeBenchDevice() const
    {
        if (QFile::exists(TabletRoot + QStringLiteral("/bench/device.json")))
            return;
        const QString photos = TabletRoot + QStringLiteral("/photos-4MB");
        MakePhotos(photos, 500, 4 * kMB);
        MakeDevice(TabletRoot, QStringLiteral("bench"), photos, 500);
    }
    QString Dcim(const QString& device) const { return TabletRoot + QLatin1Char('/') + device + QStringLiteral("/internal/DCIM"); }
    QString CopyDir() const { return CopyTo.isEmpty() ? Work.filePath(QStringLiteral("copy")) : CopyTo; }
    void EmptyTargets() const
    {
        QDir(DataRoot).removeRecursively();
        QDir(CopyDir()).removeRecursively();
    }
    // The data root of the import (set for the program) and the folder of the copy.
    void SetTargets(const QString& dataRoot, const QString& copyDir)
    {
        DataRoot = dataRoot;
        CopyTo = copyDir;
        qputenv("TOVELINCONNECT2020_ROOT", DataRoot.toUtf8());
    }

    QTemporaryDir Work;
    QString TabletRoot;
    QString DataRoot;
    QString CopyTo;
};

int Pairs() { return qMax(1, qEnvironmentVariableIntValue("TC_BENCH_PAIRS") ? qEnvironmentVariableIntValue("TC_BENCH_PAIRS") : 3); }

// One round of the import and its copies into empty targets: the import's run, the
// tar pipe's seconds and, when asked, those of the tar pipe with its sync. The order
// turns from round to round.
struct TRound {
    TRun Run;
    double Tar = -1;
    double TarSynced = -1;
};

TRound ImportRound(const TBenchEnv& env, int round, bool withSync)
{
    const QString dcim = env.Dcim(QStringLiteral("bench"));
    TRound r;
    auto copies = [&] {
        r.Tar = TarCopy(dcim, env.CopyDir());
        if (withSync) {
            QDir(env.CopyDir()).removeRecursively();
            r.TarSynced = TarCopy(dcim, env.CopyDir(), true);
        }
    };
    env.EmptyTargets();
    if (round % 2 == 0) {
        copies();
        r.Run = Import(QStringLiteral("bench"));
    } else {
        r.Run = Import(QStringLiteral("bench"));
        copies();
    }
    return r;
}

void BM_ImportVsTar(benchmark::State& state)
{
    const int count = 500;
    TBenchEnv env(true);
    env.MakeBenchDevice();
    // tmpfs, where syncing costs nothing; none when the machine has no /dev/shm.
    QTemporaryDir shm(QStringLiteral("/dev/shm/tc-bench-XXXXXX"));
    std::vector<double> ratios, synced, again, ours, tars, tarsSynced;
    std::vector<double> shmRatios, shmOurs, shmTars;
    qint64 peakKb = 0;
    for (auto _ : state) {
        for (int i = 0; i < Pairs(); ++i) {
            const TRound r = ImportRound(env, i, true);
            if (r.Run.Reports != count || r.Tar <= 0 || r.TarSynced <= 0) {
                state.SkipWithError("the import or the copy did not complete");
                return;
            }
            const TRun second = Import(QStringLiteral("bench"));
            ratios.push_back(r.Run.Seconds / r.Tar);
            synced.push_back(r.Run.Seconds / r.TarSynced);
            again.push_back(second.Seconds / r.Run.Seconds);
            ours.push_back(r.Run.Seconds);
            tars.push_back(r.Tar);
            tarsSynced.push_back(r.TarSynced);
            peakKb = std::max(peakKb, r.Run.PeakGrowthKb);
        }
        if (shm.isValid()) {
            const QString dataRoot = env.DataRoot;
            const QString copyDir = env.CopyDir();
            env.EmptyTargets();
            env.SetTargets(shm.filePath(QStringLiteral("data")), shm.filePath(QStringLiteral("copy")));
            for (int i = 0; i < Pairs(); ++i) {
                const TRound r = ImportRound(env, i, false);
                if (r.Run.Reports != count || r.Tar <= 0) {
                    state.SkipWithError("the import or the copy on tmpfs did not complete");
                    return;
                }
                shmRatios.push_back(r.Run.Seconds / r.Tar);
                shmOurs.push_back(r.Run.Seconds);
                shmTars.push_back(r.Tar);
            }
            env.EmptyTargets();
            env.SetTargets(dataRoot, copyDir);
        }
    }
    state.counters["import_s"] = Median(ours);
    state.counters["tar_s"] = Median(tars);
    state.counters["vs_tar"] = Median(ratios);
    state.counters["tar_sync_s"] = Median(tarsSynced);
    state.counters["vs_tar_sync"] = Median(synced);
    state.counters["again_vs_first"] = Median(again);
    state.counters["peak_growth_MB"] = peakKb / 1024.0;
    std::printf("import of %d photos of 4 MB: %.2f s, tar pipe %.2f s, ratio %.2f (goal <= 1.15); peak growth %.1f MB "
                "(goal <= 64); second import %.3f of the first (goal <= 0.05)\n",
                count, Median(ours), Median(tars), Median(ratios), peakKb / 1024.0, Median(again));
    std::printf("fair pair, tar pipe then sync of the copies and their folders: %.2f s, ratio %.2f (goal <= 1.15)\n",
                Median(tarsSynced), Median(synced));
    if (!shmOurs.empty()) {
        state.counters["tmpfs_vs_tar"] = Median(shmRatios);
        std::printf("on tmpfs: import %.2f s, tar pipe %.2f s, ratio %.2f (goal <= 1.15)\n", Median(shmOurs),
                    Median(shmTars), Median(shmRatios));
    }
    env.EmptyTargets();
}

void BM_ImportGrowth(benchmark::State& state)
{
    const int sizes[] = {500, 2000, 8000, 20000};
    TBenchEnv env(false);
    const QString photos = env.TabletRoot + QStringLiteral("/photos-1MB");
    MakePhotos(photos, sizes[std::size(sizes) - 1], kMB);
    std::vector<double> msPerPhoto;
    std::vector<double> cpuMsPerPhoto;
    // One import untimed first: on a virtual machine that hands free memory back to its
    // host, the first import that fills gigabytes of page cache pays for that memory
    // being given back, whichever size comes first.
    {
        const QString device = QStringLiteral("warm-up");
        MakeDevice(env.TabletRoot, device, photos, sizes[2]);
        env.EmptyTargets();
        Import(device);
        QDir(env.TabletRoot + QLatin1Char('/') + device).removeRecursively();
    }
    for (auto _ : state) {
        for (const int count : sizes) {
            const QString device = QStringLiteral("growth%1").arg(count);
            MakeDevice(env.TabletRoot, device, photos, count);
            env.EmptyTargets();
            const TRun run = Import(device);
            if (run.Reports != count) {
                state.SkipWithError("the import did not complete");
                return;
            }
            msPerPhoto.push_back(run.Seconds * 1000 / count);
            cpuMsPerPhoto.push_back(run.CpuSeconds * 1000 / count);
            std::printf("import of %5d photos of 1 MB: %7.2f s, %.2f ms per photo, processor %.2f ms per photo\n", count,
                        run.Seconds, msPerPhoto.back(), cpuMsPerPhoto.back());
            std::fflush(stdout);
            state.counters[QStringLiteral("ms_per_photo_%1").arg(count).toStdString()] = msPerPhoto.back();
            QDir(env.TabletRoot + QLatin1Char('/') + device).removeRecursively();
        }
    }
    // The wall time includes the disk's writing of every copy (the import syncs them),
    // whose rate differs between a few hundred megabytes and many gigabytes; the
    // processor time is the import's own work.
    const double ratio = msPerPhoto.back() / msPerPhoto.front();
    const double cpuRatio = cpuMsPerPhoto.back() / cpuMsPerPhoto.front();
    state.counters["largest_vs_smallest"] = ratio;
    state.counters["cpu_largest_vs_smallest"] = cpuRatio;
    std::printf("per photo, %d photos against %d: %.2f, processor %.2f (goal <= 1.3)\n", sizes[std::size(sizes) - 1],
                sizes[0], ratio, cpuRatio);
    env.EmptyTargets();
}

// One import per process into an empty root (for a timer of whole processes).
void BM_ImportOnce(benchmark::State& state)
{
    if (qEnvironmentVariable("TC_BENCH_TABLET_ROOT").isEmpty()) {
        state.SkipWithError("TC_BENCH_TABLET_ROOT is not set");
        return;
    }
    TBenchEnv env(true);
    env.MakeBenchDevice();
    for (auto _ : state) {
        if (Import(QStringLiteral("bench")).Reports <= 0)
            state.SkipWithError("nothing imported");
    }
}

BENCHMARK(BM_ImportVsTar)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
