// As-built packages: the ".dip" of 1,000 files (as-built data with pictures, 200 MB)
// packed by one transfer run, against `zip -r -P` of the same data folder (goal: at
// most half its time, as the blackboard package export); and the download and
// extraction of a 200 MB DekigataData.zip of the cloud by one downloader run, against
// `curl` followed by `unzip -P` (goal: at most 1.2 times their time). Both run pairs in
// alternating order and print the median of the per-pair ratios. Run through
// scripts/bench.sh; the cloud is the loopback stand-in.
//
// The transfer is timed from its start to the end of the package (its report of 50);
// it is then stopped, so no upload follows.

#include "BenchSupport.h"
#include "asbuilt/CloudKoujiDownloader.h"
#include "asbuilt/CloudKoujiListGetter.h"
#include "asbuilt/DekigataDataTransfer.h"
#include "platform/Folders.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "support/CloudStandIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// 1,000 files of 204,800 bytes make 204.8 MB, the 200 MB named in the printed results.
constexpr int kFiles = 1000;
constexpr int kFileSize = 200 * 1024;
// An even number, so each side runs first in three of the six pairs; the median is then the mean
// of the two middle values.
constexpr int kPairs = 6;

// Pictures do not compress: random bytes stand for them.
QByteArray Noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills whole 32-bit words, 51,200 for a 200 KiB file. The size must be a multiple of 4, since
    // the array starts uninitialized and a remainder would not be written. A fixed seed gives the
    // same bytes on every run.
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A data folder of 1,000 files in 20 subfolders with its DekigataData.json.
QString MakeDataFolder(const QString& dir)
{
    QDir().mkpath(dir);
    SaveFileBytes(dir + QStringLiteral("/DekigataData.json"),
                  R"({"constructionId":1,"constructionName":"県道改良工事","dekigata":[{"documentId":1}]})");
    for (int f = 0; f < 20; ++f)
        QDir().mkpath(dir + QStringLiteral("/pictures%1").arg(f));
    // File 23 goes to pictures3/23.jpg, which makes 50 files per folder. The seed differs per
    // file, so no two files share their noise.
    for (int i = 0; i < kFiles; ++i)
        SaveFileBytes(dir + QStringLiteral("/pictures%1/%2.jpg").arg(i % 20).arg(i), Noise(kFileSize, quint32(i + 1)));
    return dir;
}

// Wall time in seconds, process start included, or -1 after a crash or a non-zero exit code. The
// arguments reach the program without a shell, so nothing in them is expanded or needs quoting. It
// blocks without a time limit.
double RunCommand(const QString& program, const QStringList& args, const QString& workDir = QString())
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, args);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1;
}

void SetUpRoot(QTemporaryDir& root)
{
    EnsureApplication();
    // Set before the two folder paths below are asked for, so that they are worked out with the
    // temporary root in place.
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    // Keeps requests to the loopback cloud from going through a proxy set in the environment, for
    // clients that honour this variable.
    qputenv("no_proxy", "127.0.0.1,localhost");
    QDir().mkpath(GetDekigataWorkDir());
    QDir().mkpath(GetDekigataDataDir());
}

// Takes the ratio within each pair first and then the median, so a slow spell of the machine that
// hits both sides of a pair largely cancels out. With 2 s against 4 s and 3 s against 10 s the
// ratios are 0.5 and 0.3, and the median is 0.4. Both lists must be equally long and not empty,
// because theirs is indexed by the size of ours and the lowest and highest ratios are
// dereferenced.
void PrintPairs(const char* what, const char* command, const std::vector<double>& ours, const std::vector<double>& theirs,
                const char* goal)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    std::printf("%s, median of %d pairs: %.2f s, %s: %.2f s, ratio %.2f (range %.2f-%.2f, goal %s)\n", what,
                int(ratios.size()), Median(ours), command, Median(theirs), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), goal);
    std::fflush(stdout);
}

void BM_DipOfThousandFiles(benchmark::State& state)
{
    QTemporaryDir root;
    SetUpRoot(root);
    const QString data = MakeDataFolder(root.filePath(QStringLiteral("data")));
    TCloudStandIn cloud;
    cloud.ServeTheProgram();

    // One transfer to the end of its package; then stopped.
    auto runTransfer = [&] {
        QObject owner;
        auto* transfer = new TDekigataDataTransfer(&owner);
        TDekigataDataTransfer::TBook book;
        book.DataFolderPath = data + QLatin1Char('/');
        book.DataJsonPath = data + QStringLiteral("/DekigataData.json");
        book.DocumentId = 1;
        transfer->SetBooks({book});
        transfer->SetConstructionName(QStringLiteral("県道改良工事"));
        transfer->SetPairingInfos({std::make_shared<TPairingInfo>(QStringLiteral("app"), QStringLiteral("key"), QStringLiteral("S"))});
        QElapsedTimer timer;
        // Stays -1 when the report of 50 never comes, which the pair loop takes as a failure.
        double seconds = -1;
        transfer->SetCallback([&](TDekigataDataTransfer* sender, TDekigataTransferCallbackType type, int progress) {
            // Only the first report of 50 sets the time; a repeated one while the transfer is
            // stopping changes nothing.
            if (type == dtctInterim && progress == 50 && seconds < 0) {
                seconds = timer.nsecsElapsed() / 1e9;
                sender->Terminate();
            }
        });
        QEventLoop loop;
        // The loop ends when the transfer object is destroyed, not when Terminate is called, so
        // the callback's references to timer and seconds stay valid for as long as it can run.
        // Connected before Start so that the signal cannot be missed.
        QObject::connect(transfer, &QObject::destroyed, &loop, &QEventLoop::quit);
        timer.start();
        transfer->Start();
        loop.exec();
        return seconds;
    };

    for (auto _ : state) {
        std::vector<double> ours, zips;
        const QString zipPath = root.filePath(QStringLiteral("command.zip"));
        for (int i = 0; i < kPairs; ++i) {
            double a = -1, b = -1;
            // zip updates an archive that already exists, so the old one is removed to make each
            // run pack everything. This happens outside both timings.
            QFile::remove(zipPath);
            // Even pairs run the transfer first and odd pairs the command, so that neither side
            // always profits from files the other has just read into the page cache.
            if (i % 2 == 0) {
                a = runTransfer();
                // Run inside the data folder on ".", so the archive holds relative names. The
                // archive itself lies outside that folder and is not packed into itself.
                b = RunCommand(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                                       TDekigataDataTransfer::DipPassword(), zipPath, QStringLiteral(".")}, data);
            } else {
                b = RunCommand(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                                       TDekigataDataTransfer::DipPassword(), zipPath, QStringLiteral(".")}, data);
                a = runTransfer();
            }
            if (a < 0 || b < 0) {
                state.SkipWithError("transfer or zip command failed");
                return;
            }
            ours.push_back(a);
            zips.push_back(b);
        }
        state.counters["dip_s"] = Median(ours);
        state.counters["zip_s"] = Median(zips);
        PrintPairs(".dip of 1,000 files (200 MB)", "zip -r -P", ours, zips, "<= 0.5");
    }
}

void BM_DownloadAndExtract(benchmark::State& state)
{
    QTemporaryDir root;
    SetUpRoot(root);
    const QString data = MakeDataFolder(root.filePath(QStringLiteral("data")));
    const QString zipPath = root.filePath(QStringLiteral("DekigataData.zip"));
    // Untimed preparation: the zip command makes the package the cloud will serve, with the same
    // password that unzip is given later.
    if (RunCommand(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                           TDekigataDataTransfer::DipPassword(), zipPath, QStringLiteral(".")}, data) < 0) {
        state.SkipWithError("zip command failed");
        return;
    }
    TCloudStandIn cloud;
    cloud.ServeTheProgram();
    QFile zipFile(zipPath);
    zipFile.open(QIODevice::ReadOnly);
    // The serial "S" is the one the list getter asks with below; the two must match for the
    // construction to be listed.
    cloud.AddDekigata(QStringLiteral("S"), QStringLiteral("5bel5LqL"), zipFile.readAll(), 1700000000, 4102444800);
    zipFile.close();

    // Filled by the list getter and kept after it is gone, because the downloader and curl both
    // fetch this one construction.
    TDekigataCloudKoujiPtr kouji;
    {
        QObject owner;
        auto* getter = new TCloudKoujiListGetter(&owner);
        getter->SetSerialId(QStringLiteral("S"));
        // The list is taken over inside the callback, while the getter still exists. front() needs
        // at least one construction in it.
        getter->SetCallback([&](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int) {
            if (type == ckctFinished)
                kouji = static_cast<TCloudKoujiListGetter*>(sender)->ReleaseAllKouji().front();
        });
        QEventLoop loop;
        QObject::connect(getter, &QObject::destroyed, &loop, &QEventLoop::quit);
        getter->Start();
        loop.exec();
    }
    if (!kouji) {
        state.SkipWithError("no construction listed");
        return;
    }

    // Timed from just before Start until the downloader object is destroyed, so its own winding up
    // counts too. A run that never reports ckctFinished gives -1.
    auto runDownload = [&] {
        QObject owner;
        auto* downloader = new TCloudKoujiDownloader(&owner);
        downloader->SetCloudKouji(kouji);
        bool finished = false;
        QString dataDir;
        downloader->SetCallback([&](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int) {
            // Once set, finished stays set whatever is reported later. The folder is copied at
            // each report, because the downloader can no longer be asked after the loop ends.
            finished = finished || type == ckctFinished;
            dataDir = static_cast<TCloudKoujiDownloader*>(sender)->DataDir();
        });
        QEventLoop loop;
        QObject::connect(downloader, &QObject::destroyed, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        downloader->Start();
        loop.exec();
        // Read before the extracted folder is removed, so the clean-up stays out of the time.
        const double seconds = timer.nsecsElapsed() / 1e9;
        QDir(dataDir).removeRecursively();
        return finished ? seconds : -1;
    };
    const QString fetched = root.filePath(QStringLiteral("fetched.zip"));
    const QString out = root.filePath(QStringLiteral("out"));
    auto runCommands = [&] {
        // Leftovers of the last run go first, untimed: unzip would otherwise stop to ask about
        // overwriting the files it finds.
        QFile::remove(fetched);
        QDir(out).removeRecursively();
        // The -f option turns an HTTP error into a non-zero exit code, which RunCommand reports as
        // -1; without it an error page could pass as the package.
        const double get = RunCommand(QStringLiteral("curl"), {QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-sf"),
                                                               QStringLiteral("-o"), fetched, kouji->DownloadUrl()});
        const double unzip = RunCommand(QStringLiteral("unzip"), {QStringLiteral("-qq"), QStringLiteral("-P"),
                                                                  TDekigataDataTransfer::DipPassword(), fetched, QStringLiteral("-d"), out});
        // The two steps run one after the other, so their times add up: 1 s for curl and 2 s for
        // unzip count as 3 s.
        return get < 0 || unzip < 0 ? -1 : get + unzip;
    };

    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < kPairs; ++i) {
            double a = -1, b = -1;
            if (i % 2 == 0) {
                a = runDownload();
                b = runCommands();
            } else {
                b = runCommands();
                a = runDownload();
            }
            // One failed side ends the whole benchmark, so a -1 never gets into the medians.
            if (a < 0 || b < 0) {
                state.SkipWithError("download or commands failed");
                return;
            }
            ours.push_back(a);
            theirs.push_back(b);
        }
        state.counters["download_s"] = Median(ours);
        state.counters["curl_unzip_s"] = Median(theirs);
        PrintPairs("download and extraction of a 200 MB DekigataData.zip", "curl + unzip -P", ours, theirs, "<= 1.2");
    }
}

// One iteration holds all six pairs, so the time the library reports covers both sides together;
// the figures to read are the counters and the printed line.
BENCHMARK(BM_DipOfThousandFiles)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadAndExtract)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
