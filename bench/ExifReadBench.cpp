// The EXIF reader and the GPS check against libexiv2 on 1,000 photos of 3 to 5 MB read
// from the page cache: the fields the photo import takes (EXIF or not, original
// date-time, UserComment, maker, model, software), and the GPS check of the same photos.
//
// The photos carry a realistic EXIF block (the photo information in the UserComment,
// some thirty Exif entries, a maker note, a GPS directory) in front of their image
// data. The image data is a hole in the file: neither reader looks past the segments
// before the scan, and 4 GB of page cache would be taken from the other programs.
//
// Passes run in pairs in alternating order (libexiv2 first, then ours first); the
// figures are medians of the pairs. Goals: the reader at most 0.5x libexiv2's time, the
// GPS check at most 0.1x, and the peak memory of a reading pass flat (a window of the
// file, never the photo).

#include "BenchSupport.h"
#include "photo/ExifItemEx.h"
#include "photo/RecoverGPS.h"
#include "support/TestJpeg.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 1000;
constexpr int kPairs = 7;

QByteArray PhotoHead(int i)
{
    TTestExif exif;
    exif.BigEndian = i % 2 == 1;
    exif.Make = "Apple";
    exif.Model = "iPad (9th generation)";
    exif.Software = "17.1.2";
    exif.DateTimeOriginal = QByteArray("2024:01:05 12:") + QByteArray::number(10 + i % 50) + ":00";
    QByteArray info = "kokuban=";
    for (int k = 0; k < 60; ++k)
        info += "%E5%B7%A5%E4%BA%8B" + QByteArray::number(i * 7 + k) + "&";
    exif.UserComment = TestUserComment("ASCII", info);
    exif.LensModel = "iPad back camera 3.3mm f/2.4";
    exif.Gps = TTestGps::Valid;
    exif.MoreIfd0 = {TTestTiffEntry::Short(274, 1), TTestTiffEntry::Rationals(282, {72, 1}),
                     TTestTiffEntry::Rationals(283, {72, 1}), TTestTiffEntry::Short(296, 2),
                     TTestTiffEntry::Ascii(306, "2024:01:05 12:00:00")};
    exif.MoreExif = {
        TTestTiffEntry::Rationals(33434, {1, 120}), TTestTiffEntry::Rationals(33437, {12, 5}),
        TTestTiffEntry::Short(34850, 2),            TTestTiffEntry::Short(34855, 40),
        TTestTiffEntry::Undefined(36864, "0232"),   TTestTiffEntry::Ascii(36868, "2024:01:05 12:00:00"),
        TTestTiffEntry::Ascii(36880, "+09:00"),     TTestTiffEntry::Ascii(36881, "+09:00"),
        TTestTiffEntry::Ascii(36882, "+09:00"),     TTestTiffEntry::Undefined(37121, QByteArray("\1\2\3\0", 4)),
        TTestTiffEntry::Rationals(37377, {6906, 1000}), TTestTiffEntry::Rationals(37378, {2526, 1000}),
        TTestTiffEntry::Rationals(37379, {5600, 1000}), TTestTiffEntry::Rationals(37380, {0, 1}),
        TTestTiffEntry::Short(37383, 5),            TTestTiffEntry::Short(37385, 16),
        TTestTiffEntry::Rationals(37386, {33, 10}), TTestTiffEntry::Undefined(37500, QByteArray(2048, 'm')),
        TTestTiffEntry::Ascii(37521, "512"),        TTestTiffEntry::Ascii(37522, "512"),
        TTestTiffEntry::Undefined(40960, "0100"),   TTestTiffEntry::Short(40961, 65535),
        TTestTiffEntry::Long(40962, 3024),          TTestTiffEntry::Long(40963, 4032),
        TTestTiffEntry::Short(41495, 2),            TTestTiffEntry::Undefined(41729, QByteArray("\1", 1)),
        TTestTiffEntry::Short(41986, 0),            TTestTiffEntry::Short(41987, 0),
        TTestTiffEntry::Short(41989, 31),           TTestTiffEntry::Short(41990, 0),
        TTestTiffEntry::Ascii(42035, "Apple"),
    };
    return BuildTestJpeg(exif, {.ScanBytes = 4096});
}

// The photos, each 3 to 5 MB long, the image data a hole behind the head.
QStringList WritePhotos(const QTemporaryDir& dir)
{
    QStringList paths;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(PhotoHead(i));
        file.resize(3 * 1024 * 1024 + qint64(i) * 2 * 1024 * 1024 / kPhotos);
        file.seek(file.size() - 2);
        file.write("\xFF\xD9", 2);
        paths.append(path);
    }
    return paths;
}

double OursSeconds(const QStringList& paths, size_t& checksum)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : paths) {
        TExifItemEx exif;
        exif.LoadFromFile(path);
        checksum += exif.IsExifFile() + size_t(exif.OriginalDT()) + size_t(exif.UserComment().size()) +
                    size_t(exif.Maker().size() + exif.Model().size() + exif.SoftWare().size());
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

double Exiv2Seconds(const QStringList& paths, size_t& checksum)
{
    static const char* const keys[] = {"Exif.Photo.DateTimeOriginal", "Exif.Photo.UserComment", "Exif.Image.Make",
                                       "Exif.Image.Model", "Exif.Image.Software"};
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : paths) {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        checksum += !data.empty();
        for (const char* key : keys) {
            const auto it = data.findKey(Exiv2::ExifKey(key));
            if (it != data.end())
                checksum += it->toString().size();
        }
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The GPS check as the import runs it, on the photo held whole in memory; only the
// check is timed, not the loading.
double GpsCheckSeconds(const QStringList& paths, size_t& checksum)
{
    qint64 nanoseconds = 0;
    QByteArray photo;
    for (const QString& path : paths) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        photo = file.readAll();
        QBuffer buffer(&photo);
        buffer.open(QIODevice::ReadOnly);
        QElapsedTimer timer;
        timer.start();
        checksum += TRecoverGPS::HasGPSTagError(buffer);
        nanoseconds += timer.nsecsElapsed();
    }
    return double(nanoseconds) / 1e9;
}

// The GPS check on the photo's file, opening included.
double GpsCheckFileSeconds(const QStringList& paths, size_t& checksum)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : paths) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        checksum += TRecoverGPS::HasGPSTagError(file);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_ExifRead1000Photos(benchmark::State& state)
{
    EnsureApplication();
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    QTemporaryDir dir;
    const QStringList paths = WritePhotos(dir);
    if (paths.size() != kPhotos) {
        state.SkipWithError("cannot write the photos");
        return;
    }
    size_t checksum = 0;
    OursSeconds(paths, checksum);  // the heads into the page cache
    Exiv2Seconds(paths, checksum);
    std::vector<double> ours, exiv2, ratios, gps, gpsRatios, gpsFile, gpsFileRatios;
    qint64 peakGrowthKb = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPairs; ++i) {
            double o = 0, e = 0;
            if (i % 2 == 0) {
                e = Exiv2Seconds(paths, checksum);
                ResetPeak();
                const qint64 before = StatusKb("VmHWM:");
                o = OursSeconds(paths, checksum);
                peakGrowthKb = std::max(peakGrowthKb, StatusKb("VmHWM:") - before);
            } else {
                o = OursSeconds(paths, checksum);
                e = Exiv2Seconds(paths, checksum);
            }
            const double g = GpsCheckSeconds(paths, checksum);
            const double gf = GpsCheckFileSeconds(paths, checksum);
            ours.push_back(o);
            exiv2.push_back(e);
            ratios.push_back(o / e);
            gps.push_back(g);
            gpsRatios.push_back(g / e);
            gpsFile.push_back(gf);
            gpsFileRatios.push_back(gf / e);
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["exiv2_ms"] = Median(exiv2) * 1e3;
    state.counters["ratio"] = Median(ratios);
    state.counters["gps_ms"] = Median(gps) * 1e3;
    state.counters["gps_ratio"] = Median(gpsRatios);
    state.counters["peak_growth_KB"] = double(peakGrowthKb);
    std::printf("EXIF fields of %d photos: ours %.1f ms, libexiv2 %.1f ms, ratio %.3f (goal <= 0.5)\n"
                "GPS check in memory: %.2f ms, ratio to libexiv2's read %.4f (goal <= 0.1); "
                "on the file, opening included: %.1f ms, ratio %.3f\n"
                "peak memory growth of a reading pass: %lld KB\n",
                kPhotos, Median(ours) * 1e3, Median(exiv2) * 1e3, Median(ratios), Median(gps) * 1e3,
                Median(gpsRatios), Median(gpsFile) * 1e3, Median(gpsFileRatios), (long long)peakGrowthKb);
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_ExifRead1000Photos)->Iterations(1)->Unit(benchmark::kMillisecond);
