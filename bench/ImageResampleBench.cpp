// The resampler against ImageMagick's convert, single-threaded, on the same image with
// the same kernel and geometry: the sinc kernel shrinking a 4032 x 3024 photo to fit
// 500 x 500, and the B-spline blur of a 1024 x 700 snapshot to an eighth and back.
//
// convert's own time is its run with the resize minus its run that only reads the
// image (each the best of several runs), so process start and decoding cancel out.
// Each benchmark reports our time per call, convert's time and their ratio
// (magick_ms / ours_ms: above 1 means we are faster). Without convert on the PATH
// only our time is reported.

#include "BenchSupport.h"
#include "shell/ImageResample.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include <benchmark/benchmark.h>

namespace {

// A deterministic stand-in for a site photo: smooth shading, hard edges and fine noise.
QImage PhotoLikeImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            const bool block = ((x / 97) + (y / 61)) % 3 == 0;
            const int r = (x * 255 / w + n + (block ? 60 : 0)) & 255;
            const int g = (y * 255 / h + n) & 255;
            const int b = int(127 + 120 * std::sin(x * 0.01 + y * 0.02)) + n;
            line[x] = qRgb(r, g, std::clamp(b, 0, 255));
        }
    }
    return image;
}

QString ConvertProgram()
{
    // Debian names the real program convert-im6.q16; "convert" may be a wrapper.
    for (const char* name : {"convert-im6.q16", "convert"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Best wall-clock time in milliseconds of runs of convert with args; -1 on failure.
double BestRunMs(const QString& program, const QStringList& args, int runs)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
        env.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(program, args);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return -1;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

// convert's time for operations on image (saved as a memory-mapped cache file), with
// the time of a run that only reads it taken off.
double MagickMs(const QImage& image, const QStringList& operations)
{
    EnsureApplication();
    const QString program = ConvertProgram();
    QTemporaryDir dir;
    if (program.isEmpty() || !dir.isValid())
        return -1;
    const QString ppm = dir.filePath(QStringLiteral("in.ppm"));
    const QString mpc = dir.filePath(QStringLiteral("in.mpc"));
    if (!image.save(ppm) || BestRunMs(program, {ppm, mpc}, 1) < 0)
        return -1;
    const QStringList head = {QStringLiteral("-limit"), QStringLiteral("thread"), QStringLiteral("1"), mpc};
    const double idle = BestRunMs(program, head + QStringList{QStringLiteral("null:")}, 5);
    const double work = BestRunMs(program, head + operations + QStringList{QStringLiteral("null:")}, 5);
    if (idle < 0 || work < 0)
        return -1;
    return std::max(work - idle, 0.001);
}

void ReportAgainstMagick(benchmark::State& state, double oursMs, double magickMs)
{
    state.counters["ours_ms"] = oursMs;
    if (magickMs > 0) {
        state.counters["magick_ms"] = magickMs;
        state.counters["ratio"] = magickMs / oursMs;
    }
}

double MeanMs(const benchmark::State& state, qint64 nsecs)
{
    return state.iterations() ? double(nsecs) / 1e6 / double(state.iterations()) : 0;
}

void BM_SincShrinkPhoto(benchmark::State& state)
{
    const QImage photo = PhotoLikeImage(4032, 3024);
    const QSize size = FitSizeKeepAspect(500, 500, photo.width(), photo.height());
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QImage dst(size, QImage::Format_RGB32);
        ResampleBitmap(photo, dst, rfSinc);
        benchmark::DoNotOptimize(dst.constBits());
    }
    const double ours = MeanMs(state, timer.nsecsElapsed());
    ReportAgainstMagick(state, ours,
                        MagickMs(photo, {QStringLiteral("-filter"), QStringLiteral("Sinc"), QStringLiteral("-define"),
                                         QStringLiteral("filter:lobes=2"), QStringLiteral("-resize"),
                                         QStringLiteral("500x500")}));
}
BENCHMARK(BM_SincShrinkPhoto)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BSplineBlurSnapshot(benchmark::State& state)
{
    const QImage snapshot = PhotoLikeImage(1024, 700);
    const QSize small(snapshot.width() / 8, snapshot.height() / 8);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QImage reduced(small, QImage::Format_RGB32);
        ResampleBitmap(snapshot, reduced, rfBSpline);
        QImage blurred(snapshot.size(), QImage::Format_RGB32);
        ResampleBitmap(reduced, blurred, rfBSpline);
        benchmark::DoNotOptimize(blurred.constBits());
    }
    const double ours = MeanMs(state, timer.nsecsElapsed());
    const QString down = QStringLiteral("%1x%2!").arg(small.width()).arg(small.height());
    const QString up = QStringLiteral("%1x%2!").arg(snapshot.width()).arg(snapshot.height());
    ReportAgainstMagick(state, ours,
                        MagickMs(snapshot, {QStringLiteral("-filter"), QStringLiteral("Spline"),
                                            QStringLiteral("-resize"), down, QStringLiteral("-resize"), up}));
}
BENCHMARK(BM_BSplineBlurSnapshot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
