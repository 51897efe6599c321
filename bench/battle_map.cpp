// The battle map's hot tests and the vision pass against baselines, in the same run:
//   BM_SegmentTest20Units vs BM_RawCellReads1000: a 20-unit segment over a free map (about 1,000
//   samples, each a point test) against 1,000 hand-written reads of the same three grids at the
//   same cells. No target is set; the ratio shows the cost of the checks around each read.
//   BM_MistPassEightViewers vs BM_CopyGrids: one vision pass with eight viewers of view length 8
//   against copying the pass's three 262,144-byte grids once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "battle/GameSceneManager.h"
#include "engine/Engine.h"
#include "engine/Texture.h"

namespace {

GameSceneManager* FreeMap() {
    static GameSceneManager* map = [] {
        Engine::reset();
        GameSceneManager* m = GameSceneManager::Instance();
        auto* t = new Texture2D("free", 512, 512);
        t->setPixel(0, 0, Color32(0, 0, 0, 0));
        m->OnBlockLoaded("walk", t);
        m->OnEdgeLoaded("edge", t);
        Object::destroyImmediate(t);
        return m;
    }();
    return map;
}

void BM_SegmentTest20Units(benchmark::State& state) {
    GameSceneManager* map = FreeMap();
    for (auto _ : state)
        benchmark::DoNotOptimize(map->IsCanWalk(100.0f, 100.0f, 112.0f, 116.0f, false, false));
}
BENCHMARK(BM_SegmentTest20Units);

void BM_RawCellReads1000(benchmark::State& state) {
    GameSceneManager* map = FreeMap();
    const std::vector<uint8_t>& walk = *map->m_pMask;
    const std::vector<uint8_t>& stat = *map->m_StaticpMask;
    const std::vector<uint8_t>& edge = *map->m_EdgeMask;
    for (auto _ : state) {
        bool all = true;
        float x = 100.0f, z = 100.0f;
        for (int i = 0; i < 1000; ++i) {
            x += 0.012f;
            z += 0.016f;
            const int row = static_cast<int>(x / 2.56f * 3.2f), col = static_cast<int>(z / 2.56f * 3.2f);
            const size_t k = static_cast<size_t>(col) + 512 * static_cast<size_t>(511 - row);
            all &= edge[k] != 1 && (walk[k] & 11) == 0 && (stat[k] & 11) == 0;
        }
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_RawCellReads1000);

void BM_MistPassEightViewers(benchmark::State& state) {
    GameSceneManager* map = FreeMap();
    std::vector<ViewInstance> viewers;
    for (int i = 0; i < 8; ++i)
        viewers.emplace_back(static_cast<float>(200 + 12 * i), static_cast<float>(240 + 3 * i), 8.0f, true,
                             i % 2 == 0, 0.0f);
    map->SetMistViewers(true, viewers);
    for (auto _ : state) map->RunMistPass();
}
BENCHMARK(BM_MistPassEightViewers);

void BM_CopyGrids(benchmark::State& state) {
    std::vector<uint8_t> a(3 * 262144, 1), b(3 * 262144, 0);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyGrids);

}  // namespace

BENCHMARK_MAIN();
