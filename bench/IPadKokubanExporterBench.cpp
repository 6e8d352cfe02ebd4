// Blackboard package export: 1,000 blackboards, each with a 200 KB pasted image, over
// three templates, written and zipped with the package password by one exporter run,
// against `zip -r -P` of the same finished work folder (goal: at most half its time).
// Runs pairs of an export and a zip command in alternating order and prints the median
// of the per-pair ratios, the median times and the process's peak resident memory
// during the exports (goal: below 200 MB). Run through scripts/bench.sh.
//
// The run is timed from its start to the end of the package zip (the last zip
// report); what follows (the partner-system file, which the bench declines) is not
// part of the figure. At the work-space check, the finished work folder is linked
// (cp -al) aside for the zip command; that time is taken off the export's.
//
// Beside the times, the processor seconds of both (all the export's threads from its
// start to the end of the package zip; the zip command's): on a machine busy with other work, which gives this
// process only a share of its cores, their ratio shows what the times cannot.

#include "BenchSupport.h"
#include "blackboard/IPadKokubanExporter.h"
#include "blackboard/KokubanTmpl.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kBoards = 1000;
constexpr int kImageSize = 200 * 1024;
constexpr int kTypes[] = {1, 2, 3};
constexpr int kPairs = 6;

// User and system seconds of this process (RUSAGE_SELF) or its reaped children.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// `zip -r -P` of the folder; its time in seconds, -1 when it failed; its processor
// seconds in cpuSeconds.
double RunZipCommand(const QString& folder, const QString& zipPath, double& cpuSeconds)
{
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    QFile::remove(zipPath);
    QElapsedTimer timer;
    timer.start();
    QProcess zip;
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                      TIPadKokubanExporter::KipPassword(), zipPath, QStringLiteral(".")});
    zip.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0 ? seconds : -1;
}

// Whether `unzip -P` reads every entry of the package back.
bool UnzipReads(const QString& zipPath)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), QStringLiteral("-P"), TIPadKokubanExporter::KipPassword(), zipPath});
    unzip.waitForFinished(-1);
    return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

struct TExportFigures {
    double Seconds = -1;     // start to the end of the package zip, the link aside taken off
    double FilesSeconds = 0; // start to the work-space check
    double CpuSeconds = -1;  // all threads, start to the end of the package zip
    qint64 PeakKb = 0;
};

QByteArray Noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A template of six fields with its images, installed in the store.
void InstallTemplate(int type)
{
    const QString dir = TKokubanTmpl::GetTmplDir(tatNormal, type);
    QDir().mkpath(dir);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template version=\"3\" type=\"" + QByteArray::number(type)
                     + "\">\n<colors><_ type=\"black\" foreground=\"x\"/></colors>\n<fields>\n";
    const char* fields[][3] = {{"koujiName", "KoujiName", "工事名"}, {"albumName", "KoujiKind", "工種"},
                               {"text", "locate", "測点"},         {"text", "exInfo6", "設計"},
                               {"comment", "KoujiComment", "備考"}, {"company", "Company", "施工者"}};
    int index = 1;
    for (const auto& f : fields)
        xml += "<_ index=\"" + QByteArray::number(index++) + "\" type=\"" + f[0] + "\" fieldname=\"" + f[1]
               + "\" fieldtitle=\"" + f[2] + "\"><entrys><_ type=\"value\" editable=\"true\" left=\"0\" top=\"0\" "
               + "width=\"100\" height=\"40\"/></entrys></_>\n";
    xml += "</fields>\n</template>\n";
    SaveFileBytes(dir + QStringLiteral("/template.xml"), xml);
    SaveFileBytes(dir + QStringLiteral("/revision"), "1");
    for (const char* name : {"web.png", "black.png", "white.png"})
        SaveFileBytes(dir + QLatin1Char('/') + QLatin1String(name), Noise(100 * 1024, quint32(type)));
}

void BM_ExportThousandBlackboards(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir root;
    qputenv(TPlatformFolders::RootVariable(), root.path().toUtf8());
    {
        TRegistry reg(THive::LocalMachine);
        reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\KokubanTmpls"), true);
        reg.WriteInteger(QStringLiteral("CuurentVersion"), 3);
    }
    for (int type : kTypes)
        InstallTemplate(type);
    QDir().mkpath(GetAppTempDir());

    // The blackboards, each with its own 200 KB image.
    const QString imageDir = root.filePath(QStringLiteral("images"));
    QDir().mkpath(imageDir);
    std::vector<std::unique_ptr<TKokubanData>> list;
    for (int i = 0; i < kBoards; ++i) {
        const QString image = imageDir + QStringLiteral("/%1.jpg").arg(i);
        SaveFileBytes(image, Noise(kImageSize, quint32(i + 100)));
        auto item = std::make_unique<TKokubanDataItem>(tatNormal);
        item->SetKokubanType(kTypes[i % 3]);
        item->SetKoujiName(QStringLiteral("県道改良工事"));
        item->SetValue(QStringLiteral("locate"), QStringLiteral("No.%1+20").arg(i));
        item->SetValue(QStringLiteral("KoujiComment"), QStringLiteral("掘削状況\r\n土砂"));
        item->ExternalImageData().SetFilePath(image);
        list.push_back(std::make_unique<TKokubanData>(std::move(item)));
    }
    const QString aside = root.filePath(QStringLiteral("aside"));

    // One exporter run; the finished work folder is linked aside (when asked) and the
    // package is kept for unzip.
    const QString kept = root.filePath(QStringLiteral("package.kip"));
    auto runExport = [&](bool linkAside) {
        TExportFigures figures;
        QObject owner;
        auto* exporter = new TIPadKokubanExporter(&owner);
        exporter->SetKoujiName(QStringLiteral("県道改良工事"));
        exporter->SetCompanyName(QStringLiteral("丸山建設"));
        exporter->SetReferenceNumber(9);
        exporter->SetTCIMUse(true);  // no upload; the declined partner-system file ends the run
        exporter->SetPairingInfos({std::make_shared<TPairingInfo>(QStringLiteral("app"), QStringLiteral("key"),
                                                                  QStringLiteral("serial"))});
        exporter->SetKokubanDatasNormal(list);
        // The package is copied aside for unzip when the partner-system file is offered.
        exporter->SetOnWzbFileCreated([&](TIPadKokubanExporter*, const QString&, bool& copied) {
            copied = false;
            if (!linkAside)
                return;
            const QStringList work = QDir(GetAppTempDir()).entryList({QStringLiteral("KE_*.kip")}, QDir::Files);
            QFile::remove(kept);
            QFile::copy(GetAppTempDir() + QLatin1Char('/') + work.value(0), kept);
        });

        QElapsedTimer timer;
        double cpuBefore = 0;
        qint64 zipDoneNs = -1;
        qint64 asideNs = 0;
        int zips = 0;
        bool failed = false;
        exporter->SetCallback([&](TIPadKokubanExporter*, TIPadKokubanExporterCallbackType type, int progress) {
            if (type == kectCheckSize && progress == 0) {
                figures.FilesSeconds = timer.nsecsElapsed() / 1e9;
            } else if (type == kectCheckSize && progress == 100 && linkAside) {
                QElapsedTimer link;
                link.start();
                const QStringList work = QDir(GetAppTempDir()).entryList({QStringLiteral("KE_*")}, QDir::Dirs);
                QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), GetAppTempDir() + QLatin1Char('/') + work.value(0), aside});
                asideNs += link.nsecsElapsed();
            } else if (type == kectZipInterim && progress == 100 && ++zips == 1) {
                zipDoneNs = timer.nsecsElapsed();
                figures.CpuSeconds = CpuSeconds(RUSAGE_SELF) - cpuBefore;
            } else if (type == kectFailed) {
                failed = true;
            }
        });
        // The wait sleeps in the event loop until the exporter has gone.
        QEventLoop loop;
        QObject::connect(exporter, &QObject::destroyed, &loop, &QEventLoop::quit);
        ResetPeak();
        cpuBefore = CpuSeconds(RUSAGE_SELF);
        timer.start();
        exporter->Start();
        loop.exec();
        figures.PeakKb = StatusKb("VmHWM:");
        if (!failed && zipDoneNs >= 0)
            figures.Seconds = (zipDoneNs - asideNs) / 1e9;
        return figures;
    };

    for (auto _ : state) {
        // A first export makes the work folder for the zip command.
        QDir(aside).removeRecursively();
        if (runExport(true).Seconds < 0) {
            state.SkipWithError("export failed");
            break;
        }
        if (!UnzipReads(kept)) {
            state.SkipWithError("unzip -P cannot read the package");
            break;
        }
        const QString zipPath = root.filePath(QStringLiteral("command.zip"));
        std::vector<double> ratios, exports, zips, files, cpuRatios, exportCpu, zipCpu;
        qint64 peakKb = 0;
        for (int i = 0; i < kPairs; ++i) {
            TExportFigures ours;
            double zipSeconds = -1;
            double zipCpuSeconds = 0;
            if (i % 2 == 0) {
                ours = runExport(false);
                zipSeconds = RunZipCommand(aside, zipPath, zipCpuSeconds);
            } else {
                zipSeconds = RunZipCommand(aside, zipPath, zipCpuSeconds);
                ours = runExport(false);
            }
            if (ours.Seconds < 0 || zipSeconds < 0) {
                state.SkipWithError("export or zip command failed");
                return;
            }
            ratios.push_back(ours.Seconds / zipSeconds);
            exports.push_back(ours.Seconds);
            zips.push_back(zipSeconds);
            files.push_back(ours.FilesSeconds);
            cpuRatios.push_back(ours.CpuSeconds / zipCpuSeconds);
            exportCpu.push_back(ours.CpuSeconds);
            zipCpu.push_back(zipCpuSeconds);
            peakKb = std::max(peakKb, ours.PeakKb);
        }
        const double ratio = Median(ratios);
        state.counters["export_s"] = Median(exports);
        state.counters["zip_s"] = Median(zips);
        state.counters["ratio"] = ratio;
        state.counters["peak_MB"] = peakKb / 1024.0;
        state.counters["cpu_ratio"] = Median(cpuRatios);
        std::printf("export of %d blackboards, median of %d pairs: %.2f s (files %.2f s), zip -r -P: %.2f s, "
                    "ratio %.2f (range %.2f-%.2f, goal <= 0.5); peak memory %.1f MB (goal < 200); "
                    "package read by unzip -P\n",
                    kBoards, kPairs, Median(exports), Median(files), Median(zips), ratio,
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                    peakKb / 1024.0);
        std::printf("processor seconds, median of %d pairs: export %.2f s (all threads), zip -r -P %.2f s, "
                    "ratio %.2f (range %.2f-%.2f)\n",
                    kPairs, Median(exportCpu), Median(zipCpu), Median(cpuRatios), Range(cpuRatios).first,
                    Range(cpuRatios).second);
        std::fflush(stdout);
    }
}

BENCHMARK(BM_ExportThousandBlackboards)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
