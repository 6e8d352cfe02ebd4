// The construction-type graft at the size of the largest real masters: 300
// classification leaves, each receiving a construction-type tree of 3,000 nodes
// (909,000 nodes in all). Reports the time of one graft and the heap bytes per grafted
// node.

#include "album/KoujiMasterReader.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// A classification root with leaves leaves below one large category.
std::unique_ptr<TKoujiMasterItem> Classification(int leaves)
{
    auto root = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("工事"), kmkUnknown);
    auto large = std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), QStringLiteral("施工状況写真"), kmkDaibunrui);
    for (int i = 1; i <= leaves; ++i) {
        auto leaf = std::make_unique<TKoujiMasterItem>(QString::number(i), QStringLiteral("区分%1").arg(i), kmkKubun);
        large->AddChild(leaf);
    }
    root->AddChild(large);
    return root;
}

// Construction types: 30 types of 10 kinds of 9 details each.
TKoujiMasterItemList Types()
{
    TKoujiMasterItemList types;
    for (int t = 1; t <= 30; ++t) {
        auto type = std::make_unique<TKoujiMasterItem>(QString::number(t), QStringLiteral("工種%1").arg(t), kmkKoushu);
        for (int k = 1; k <= 10; ++k) {
            auto kind = std::make_unique<TKoujiMasterItem>(QString::number(k), QStringLiteral("種別%1").arg(k), kmkShubetu);
            for (int d = 1; d <= 9; ++d) {
                auto detail =
                    std::make_unique<TKoujiMasterItem>(QString::number(d), QStringLiteral("細別%1").arg(d), kmkSaibetu);
                kind->AddChild(detail);
            }
            type->AddChild(kind);
        }
        types.push_back(std::move(type));
    }
    return types;  // 30 * (1 + 10 * (1 + 9)) = 3,030 nodes
}

void BM_GraftConstructionTypes(benchmark::State& state)
{
    const int leaves = int(state.range(0));
    double bytesPerGraft = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto root = Classification(leaves);
        TKoujiMasterItemList types = Types();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        GraftConstructionTypes(*root, std::move(types));
        state.PauseTiming();
        bytesPerGraft = double(mallinfo2().uordblks - before);
        root.reset();
        state.ResumeTiming();
    }
    const double nodes = double(leaves) * 3030;
    state.counters["nodes"] = nodes;
    state.counters["bytes_per_node"] = bytesPerGraft / nodes;
}
BENCHMARK(BM_GraftConstructionTypes)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
