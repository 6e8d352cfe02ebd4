// The settings store: a read costs one stat() of the hive file while nobody writes
// (the parsed hive is cached); a write re-reads, rewrites and renames the whole file.

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A hive under a fresh root holding count values in one key.
struct THiveFixture {
    explicit THiveFixture(int count)
    {
        qputenv(TPlatformFolders::RootVariable(), Dir.path().toUtf8());
        TRegistry reg;
        reg.OpenKey(QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS\\Choices"), true);
        for (int i = 0; i < count; ++i)
            reg.WriteString(QStringLiteral("現場%1(9)").arg(i), QStringLiteral("value %1").arg(i));
    }
    ~THiveFixture() { qunsetenv(TPlatformFolders::RootVariable()); }
    QTemporaryDir Dir;
};

void BM_ReadString(benchmark::State& state)
{
    THiveFixture hive(int(state.range(0)));
    TRegistry reg;
    reg.OpenKeyReadOnly(QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS\\Choices"));
    const QString name = QStringLiteral("現場%1(9)").arg(state.range(0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.ReadString(name));
}
BENCHMARK(BM_ReadString)->Arg(10)->Arg(1000);

void BM_WriteInteger(benchmark::State& state)
{
    THiveFixture hive(int(state.range(0)));
    TRegistry reg;
    reg.OpenKey(QStringLiteral("Software\\Merdane\\TovelinConnect2020_iOS\\Choices"), false);
    int n = 0;
    for (auto _ : state)
        reg.WriteInteger(QStringLiteral("counter"), ++n);
}
BENCHMARK(BM_WriteInteger)->Arg(10)->Arg(1000);

}  // namespace
