// Zip of a package folder with the package password: the entries are compressed and
// enciphered on worker threads. The folder is the one named by TC_BENCH_ZIP_FOLDER, or
// else one made here like a package of 1,000 blackboards (a 200 KB image and a small
// XML text each), and then the package is checked with `unzip -tqq -P`. One zip per run,
// so that a timer of whole processes can set it against `zip -q -r -P` of the same folder.

#include "BenchSupport.h"
#include "shell/ZipUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kPassword = QStringLiteral("bench-password");

void MakePackageFolder(const QString& dir)
{
    for (int i = 0; i < 1000; ++i) {
        const QString board = dir + QStringLiteral("/kokuban/%1").arg(i, 4, 10, QLatin1Char('0'));
        QDir().mkpath(board);
        QByteArray image(200 * 1024, Qt::Uninitialized);
        QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32*>(image.data()), image.size() / 4);
        QFile jpg(board + QStringLiteral("/image.jpg"));
        QFile xml(board + QStringLiteral("/kokuban.xml"));
        if (!jpg.open(QIODevice::WriteOnly) || !xml.open(QIODevice::WriteOnly))
            std::abort();
        jpg.write(image);
        xml.write(QStringLiteral("<kokuban><koujiName>県道改良工事</koujiName><locate>No.%1+20</locate></kokuban>\n")
                      .arg(i).toUtf8().repeated(20));
    }
}

void BM_ZipPackageFolder(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir work;
    QString folder = qEnvironmentVariable("TC_BENCH_ZIP_FOLDER");
    const bool ownFolder = folder.isEmpty();
    if (ownFolder) {
        folder = work.filePath(QStringLiteral("package"));
        MakePackageFolder(folder);
    }
    const QString zipPath = work.filePath(QStringLiteral("package.zip"));
    for (auto _ : state) {
        ResetPeak();
        if (!ZipFolderWithPassword(folder, zipPath, kPassword)) {
            state.SkipWithError("no zip made");
            return;
        }
    }
    state.counters["peak_MB"] = StatusKb("VmHWM:") / 1024.0;
    if (!ownFolder)
        return;
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), QStringLiteral("-P"), kPassword, zipPath});
    unzip.waitForFinished(-1);
    if (unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        state.SkipWithError("unzip -P cannot read the package");
}

BENCHMARK(BM_ZipPackageFolder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
