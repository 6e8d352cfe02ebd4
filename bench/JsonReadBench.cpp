// Reading JSON takes time linear in the number of members: an object of 100,000 and
// one of 300,000 entries (the cost per entry stays the same), with the first of
// repeated names kept, and the same read keeping every member and number as written.

#include "shell/Json.h"

#include <benchmark/benchmark.h>

namespace {

// {"k0":{"serialId":"S0","n":0.5},"k1":...} with count entries.
QByteArray Entries(int count)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += "\"k" + QByteArray::number(i) + "\":{\"serialId\":\"S" + QByteArray::number(i) + "\",\"n\":0.5}";
    }
    return text + '}';
}

void BM_ParseJson(benchmark::State& state)
{
    const QByteArray text = Entries(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseJson(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseJson)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_ParseJsonExact(benchmark::State& state)
{
    const QByteArray text = Entries(int(state.range(0)));
    TJsonReadOptions options;
    options.KeepRepeatedNames = true;
    options.KeepNumberText = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseJson(text, options));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseJsonExact)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace
