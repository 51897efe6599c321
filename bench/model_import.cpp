// Importing a hero-sized ".x2" model (60 bones, 1,200 frames, 10 actions, 6,000 vertices, two
// chunks) through the importer's ticks, against its parse alone, interleaved in one run; the
// longest tick; and the template's memory against the file size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "tools/lib-shaderfolder/ShaderFolder.h"
#include "tools/lib-x2writer/X2Writer.h"

#include "bench/AllocationCounter.h"

namespace {

using Importer = XFILE::CVornPrefabManagerEngine;
using Clock = std::chrono::steady_clock;

const std::vector<uint8_t>& HeroBytes() {
    static const std::vector<uint8_t> bytes = X2Writer::Write(X2Writer::HeroModel());
    return bytes;
}

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Textures the hero names, held by the loader's texture cache as a warm game would hold them.
void HoldHeroTextures() {
    auto& cache = Saroq::XFileAssetManager::Instance()->dicCacheTexture;
    for (int i = 0; i < 8; ++i) {
        const std::string path =
            "GameDependences/Art/XModel/comtexture/hero_tex_" + std::to_string(i) + ".tga";
        if (!cache[path]) cache[path] = new Texture2D(path, 4, 4);
    }
}

double ParseMs(const std::vector<uint8_t>& bytes) {
    auto t0 = Clock::now();
    XFILE::Reader::CVornMdx model;
    XFILE::Reader::CVornMdx::LoadFromXFile(bytes, model);
    benchmark::DoNotOptimize(model.m_skeleton.get());
    return Ms(t0, Clock::now());
}

// One import through the ticks; answers the whole time and the two tick times.
struct ImportTimes {
    double total = 0, parseTick = 0, buildTick = 0;
};
ImportTimes Import(const std::vector<uint8_t>& bytes, SceneObject*& built) {
    ImportTimes t;
    auto t0 = Clock::now();
    Importer::StartImPort("hero", "xmodel/heroes/hero.x2", bytes, true,
                          [&](const std::string&, SceneObject* r) { built = r; });
    auto t1 = Clock::now();
    Importer::LoadFunction();
    auto t2 = Clock::now();
    Importer::Update();
    auto t3 = Clock::now();
    t.parseTick = Ms(t1, t2);
    t.buildTick = Ms(t2, t3);
    t.total = Ms(t0, t3);
    return t;
}

void BM_ImportHero(benchmark::State& state) {
    Engine::reset();
    LogCapture quiet;
    // The shaders the game has, so every material is made as in a game.
    std::vector<Shader*> shaders;
    std::string error;
    if (!ShaderFolder::LoadShaderFolder(std::string(GC_FIXTURES_DIR) + "/shaders", shaders, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    HoldHeroTextures();
    const auto& bytes = HeroBytes();
    double parseSum = 0, importSum = 0, longestTick = 0;
    int n = 0;
    for (auto _ : state) {
        // The two sides alternate so machine noise falls on both alike.
        parseSum += ParseMs(bytes);
        SceneObject* built = nullptr;
        const ImportTimes t = Import(bytes, built);
        importSum += t.total;
        longestTick = std::max({longestTick, t.parseTick, t.buildTick});
        ++n;
        state.PauseTiming();
        if (built) Object::destroyImmediate(built);
        Saroq::XFileAssetManager::Instance()->DestroyKeptAssets();
        state.ResumeTiming();
    }
    state.counters["parse_ms"] = parseSum / n;
    state.counters["import_ms"] = importSum / n;
    state.counters["import_vs_parse"] = importSum / parseSum;
    state.counters["longest_tick_ms"] = longestTick;

    // Memory the finished template (objects, meshes, clips) holds, against the file size.
    const long long before = AllocationCounter::Live();
    SceneObject* built = nullptr;
    Import(bytes, built);
    state.counters["template_bytes_vs_file"] =
        double(AllocationCounter::Live() - before) / double(bytes.size());
    state.counters["file_bytes"] = double(bytes.size());
    if (built) Object::destroyImmediate(built);
    Saroq::XFileAssetManager::Instance()->DestroyKeptAssets();
    Importer::ResetForTests();
    Saroq::XFileAssetManager::Instance()->Destory();
    for (Shader* s : shaders) Object::destroyImmediate(s);
    Engine::reset();
}
BENCHMARK(BM_ImportHero)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
