// Blackboard package export: 1,000 blackboards, each with a 200 KB pasted image, over
// three templates, written and zipped with the package password by one exporter run,
// against `zip -r -P` of the same finished work folder in the same run (goal: at most
// 1.5 times its time). Prints both times, the ratio and the process's peak resident
// memory during the export (goal: below 200 MB). Run in a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTC_BUILD_BENCH=ON
//   cmake --build build/release -t bench_IPadKokubanExporterBench
//   build/release/bench/bench_IPadKokubanExporterBench
//
// The run is timed from its start to the end of the package zip (the last zip
// report); what follows (the partner-system file, which the bench declines) is not
// part of the figure. At the work-space check, the finished work folder is linked
// (cp -al) aside for the zip command; that time is taken off the export's.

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
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kBoards = 1000;
constexpr int kImageSize = 200 * 1024;
constexpr int kTypes[] = {1, 2, 3};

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

    for (auto _ : state) {
        QDir(aside).removeRecursively();
        QObject owner;
        auto* exporter = new TIPadKokubanExporter(&owner);
        QPointer<TIPadKokubanExporter> handle(exporter);
        exporter->SetKoujiName(QStringLiteral("県道改良工事"));
        exporter->SetCompanyName(QStringLiteral("丸山建設"));
        exporter->SetReferenceNumber(9);
        exporter->SetTCIMUse(true);  // no upload; the declined partner-system file ends the run
        exporter->SetPairingInfos({std::make_shared<TPairingInfo>(QStringLiteral("app"), QStringLiteral("key"),
                                                                  QStringLiteral("serial"))});
        exporter->SetKokubanDatasNormal(list);

        QElapsedTimer timer;
        qint64 dataDoneNs = -1;
        qint64 zipDoneNs = -1;
        qint64 asideNs = 0;
        int zips = 0;
        bool failed = false;
        exporter->SetCallback([&](TIPadKokubanExporter*, TIPadKokubanExporterCallbackType type, int progress) {
            if (type == kectCheckSize && progress == 0) {
                dataDoneNs = timer.nsecsElapsed();
            } else if (type == kectCheckSize && progress == 100) {
                QElapsedTimer link;
                link.start();
                const QStringList work = QDir(GetAppTempDir()).entryList({QStringLiteral("KE_*")}, QDir::Dirs);
                QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-al"), GetAppTempDir() + QLatin1Char('/') + work.value(0), aside});
                asideNs += link.nsecsElapsed();
            } else if (type == kectZipInterim && progress == 100 && ++zips == 1) {
                zipDoneNs = timer.nsecsElapsed();
            } else if (type == kectFailed) {
                failed = true;
            }
        });
        ResetPeak();
        const qint64 idleKb = StatusKb("VmRSS:");
        timer.start();
        exporter->Start();
        while (!handle.isNull())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 peakKb = StatusKb("VmHWM:");
        if (failed || zipDoneNs < 0) {
            state.SkipWithError("export failed");
            break;
        }
        const double exportSeconds = (zipDoneNs - asideNs) / 1e9;

        // The same finished work folder through the zip command.
        const QString zipPath = root.filePath(QStringLiteral("command.zip"));
        QFile::remove(zipPath);
        QElapsedTimer zipTimer;
        zipTimer.start();
        QProcess zip;
        zip.setWorkingDirectory(aside);
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-P"),
                                          TIPadKokubanExporter::KipPassword(), zipPath, QStringLiteral(".")});
        zip.waitForFinished(-1);
        const double zipSeconds = zipTimer.nsecsElapsed() / 1e9;
        if (zip.exitCode() != 0) {
            state.SkipWithError("zip command failed");
            break;
        }

        const double ratio = exportSeconds / zipSeconds;
        state.counters["export_s"] = exportSeconds;
        state.counters["zip_s"] = zipSeconds;
        state.counters["ratio"] = ratio;
        state.counters["peak_MB"] = peakKb / 1024.0;
        std::printf("export of %d blackboards: %.2f s (files %.2f s, zip %.2f s), zip -r -P: %.2f s, ratio %.2f "
                    "(goal <= 1.5); peak memory %.1f MB (goal < 200), growth %.1f MB\n",
                    kBoards, exportSeconds, dataDoneNs / 1e9, (zipDoneNs - dataDoneNs - asideNs) / 1e9, zipSeconds, ratio,
                    peakKb / 1024.0, (peakKb - idleKb) / 1024.0);
        std::fflush(stdout);
    }
}

BENCHMARK(BM_ExportThousandBlackboards)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
