// The settings store: a read costs one stat() of the hive file while nobody writes
// (the parsed hive is cached); a write rewrites, syncs to the disk and renames the whole
// file, and re-reads it only when another process changed it; a batch of writes saves
// once. What the sync costs: the same hive file saved through a temporary file renamed
// into place, synced (file before the rename, folder after it) and not synced.

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kKey = QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS\\Choices");

QString ValueName(qint64 i) { return QStringLiteral("現場%1(9)").arg(i); }

// A hive under a fresh root holding count values in one key, written as a file.
struct THiveFixture {
    explicit THiveFixture(int count)
    {
        qputenv(TPlatformFolders::RootVariable(), Dir.path().toUtf8());
        QString text = QStringLiteral("TovelinConnect2020 settings 1\n[%1]\n").arg(kKey);
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("\"%1\"=\"value %2\"\n").arg(ValueName(i)).arg(i);
        const QString path = TPlatformFolders::HiveFile(THive::CurrentUser);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            std::abort();
    }
    ~THiveFixture() { qunsetenv(TPlatformFolders::RootVariable()); }
    QTemporaryDir Dir;
};

void BM_ReadString(benchmark::State& state)
{
    THiveFixture hive(int(state.range(0)));
    TRegistry reg;
    reg.OpenKeyReadOnly(kKey);
    const QString name = ValueName(state.range(0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.ReadString(name));
}
BENCHMARK(BM_ReadString)->Arg(10)->Arg(1000);

void BM_WriteInteger(benchmark::State& state)
{
    THiveFixture hive(int(state.range(0)));
    TRegistry reg;
    reg.OpenKey(kKey, false);
    int n = 0;
    for (auto _ : state)
        reg.WriteInteger(QStringLiteral("counter"), ++n);
}
BENCHMARK(BM_WriteInteger)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 100 values changed in one batch in a hive of 10,000.
void BM_WriteBatch(benchmark::State& state)
{
    THiveFixture hive(10000);
    TRegistry reg;
    reg.OpenKey(kKey, false);
    int n = 0;
    for (auto _ : state) {
        ++n;
        reg.WriteBatch([&] {
            for (int i = 0; i < 100; ++i)
                reg.WriteString(ValueName(i), QString::number(n));
        });
    }
}
BENCHMARK(BM_WriteBatch)->Unit(benchmark::kMillisecond);

// Reading a hive file of many sibling keys (each read of a changed file parses it).
void BM_ReadSiblingKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv(TPlatformFolders::RootVariable(), dir.path().toUtf8());
    QByteArray text = "TovelinConnect2020 settings 1\n";
    for (qint64 i = 0; i < state.range(0); ++i)
        text += "[K\\" + QByteArray::number(i) + "]\n";
    const QString path = TPlatformFolders::HiveFile(THive::CurrentUser);
    QDir().mkpath(QFileInfo(path).path());
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0)
            std::abort();
        file.close();
        state.ResumeTiming();
        TRegistry reg;
        benchmark::DoNotOptimize(reg.KeyExists(QStringLiteral("K\\1")));
    }
    qunsetenv(TPlatformFolders::RootVariable());
}
BENCHMARK(BM_ReadSiblingKeys)->Arg(50000)->Unit(benchmark::kMillisecond);

// Arg 0: values in the hive; arg 1: 1 synced, 0 not.
void BM_SaveHiveFile(benchmark::State& state)
{
    THiveFixture hive(int(state.range(0)));
    const QString path = TPlatformFolders::HiveFile(THive::CurrentUser);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = source.readAll();
    const TFileSync sync = state.range(1) ? TFileSync::Durable : TFileSync::None;
    for (auto _ : state) {
        TAtomicFile file(path, sync);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            std::abort();
    }
    state.SetLabel(state.range(1) ? "synced" : "not synced");
}
BENCHMARK(BM_SaveHiveFile)->Args({10, 1})->Args({10, 0})->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);

}  // namespace
