// Effects, measured against baselines in the same run:
//   the compile batch: 800 effect configuration files (one frame's batch) compiled into records,
//     against reading the same files with the configuration reader alone (ratio reported);
//   the configuration reader's lookups as the compiler makes them, before and after they stopped
//     making a lower-cased copy of every key (the before side is a copy of the former lookup over
//     the former maps, run interleaved with the reader's own; ratio reported, target below 1);
//   the cluster culling rule over a large cluster set, and the mesh cluster renderer's per-frame
//     step (dispatch and draw recorded) and its packing of a large root.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CCfgFileLoader.h"
#include "effects/CEffectManager.h"
#include "effects/CullTool.h"
#include "effects/MeshClusterRecords.h"
#include "effects/MeshClusterRenderer.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/MeshHolder.h"
#include "engine/Random.h"
#include "engine/Transform.h"

namespace {

// Number of files per pass, and the divisor behind every per-batch figure of the two configuration
// benchmarks.
constexpr int kBatch = 800;

// A skill effect file like the shipped ones: a main section with shakes and two or three
// instances, numbers varied per file.
std::string EffectFile(int i) {
    // The text depends on i alone, so each run works on the same files. For i = 100 it names
    // hero_3 (100 % 97) and cast_9 (100 % 13), with Life=900, Num=2, Delay=0 and FixDir=0.
    std::string s = "[main]\nMode=life\nModel=effect/skill/hero_" + std::to_string(i % 97) + "_cast.x2\n";
    s +=
        "Sound=sound/skill/cast_" + std::to_string(i % 13) + "\nLife=" + std::to_string(800 + i % 400) + "\n";
    s += "Num=" + std::to_string(2 + i % 2) + "\nDelay=" + std::to_string(i % 50) + "\nCameraDirOffset=0.5\n";
    s += "ShakeTimes=2\nMaxShakeRange=0.3\nMinShakeRange=0.1\nShakeKeepTime=200\nShakeAxisY=1\n";
    s += "MaxRotateAngle=10\nRotateTimes=1\nFixDir=" + std::to_string(i % 2) + "\nFixDirAngle=45\n";
    // Writes as many instance sections as the Num line above announces: two for an even i, three
    // for an odd one. The two expressions must change together.
    for (int k = 0; k < 2 + i % 2; ++k) {
        // The first section carries no number, so the names run Instance, Instance1, Instance2,
        // the same spelling that kSections asks for.
        s += "\n[Instance" + (k ? std::to_string(k) : std::string()) + "]\n";
        // Section 0 gets life 300 and the action follow; sections 1 and 2 get 400 and 500 with
        // trace.
        s += "model=effect/skill/part_" + std::to_string(k) +
             ".x2\nmode=life\nlife=" + std::to_string(300 + k * 100) +
             "\nbind=bone\nbone=Bip01 R Hand\ntargetbind=body\naction=" + (k ? "trace" : "follow") +
             "\ntracktype=para\nangle=0.6\nscales=0.8\nscalee=1.2\nrotcorrect=90\n";
    }
    return s;
}

// Times both jobs on the same texts within each iteration, so a change in machine load falls on
// both and the ratio stays readable. The texts are built beforehand and cost nothing in either
// figure.
void BM_CompileBatchAgainstReader(benchmark::State& state) {
    std::vector<std::string> files;
    for (int i = 0; i < kBatch; ++i) files.push_back(EffectFile(i));
    using Clock = std::chrono::steady_clock;
    double readerNs = 0, compileNs = 0;
    size_t kept = 0;
    for (auto _ : state) {
        // The reader alone: what any compile has to pay for.
        auto t0 = Clock::now();
        for (const std::string& f : files) {
            // A new loader for each file, so the reader's time includes building and destroying
            // it, not only the parse.
            CCfgFileLoader l;
            l.LoadFileFromMemory(f, "bench");
            benchmark::DoNotOptimize(l.Sessions().size());
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            Cache c = CEffectManager::CompileCache("bench", &files[static_cast<size_t>(i)]);
            // Counts the files that gave a record, over all iterations. The check after the loop
            // needs this total, because a compile that gave up early would otherwise pass for a
            // fast one.
            kept += c.ec ? 1 : 0;
            benchmark::DoNotOptimize(c.ec);
        }
        auto t2 = Clock::now();
        readerNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        compileNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Each iteration must keep all 800 files, so three iterations must reach 2400. One failure in
    // one pass is enough to mark the whole run as an error.
    if (kept != static_cast<size_t>(kBatch) * state.iterations())
        state.SkipWithError("a file did not compile");
    const double n = static_cast<double>(state.iterations());
    // The sums are nanoseconds over all iterations; dividing by n gives one batch and by 1e6 turns
    // it into milliseconds.
    state.counters["batch_ms"] = compileNs / n / 1e6;
    state.counters["reader_batch_ms"] = readerNs / n / 1e6;
    // Formed from the two sums, so the iteration count cancels out. The guard avoids a division by
    // zero if the clock saw no time pass.
    state.counters["compile_over_reader"] = readerNs > 0 ? compileNs / readerNs : 0;
    // Items are files. The library's own time spans both halves of an iteration, so for the
    // compile alone batch_ms is the figure to use.
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CompileBatchAgainstReader)->Unit(benchmark::kMillisecond);

// The keys the compiler asks of each section, as it writes them (each asked twice: whether it is
// there, then its value).
constexpr const char* kMainKeys[] = {"Mode",
                                     "ScreenType",
                                     "LayerNum",
                                     "UseSkillScaleY",
                                     "UseTargetScaleY",
                                     "Model",
                                     "Sound",
                                     "DelegateSound",
                                     "SoundLoop",
                                     "Life",
                                     "Num",
                                     "Delay",
                                     "StartTime",
                                     "HitedDelay",
                                     "CameraDirOffset",
                                     "FaceToCamera",
                                     "MaxShakeRange",
                                     "MinShakeRange",
                                     "ShakeKeepTime",
                                     "ShakeTimes",
                                     "ShakeDelayTime",
                                     "ShakeAxisX",
                                     "ShakeAxisY",
                                     "ShakeAxisZ",
                                     "MaxRotateAngle",
                                     "MinRotateAngle",
                                     "RotateKeepTime",
                                     "RotateTimes",
                                     "RotateDelayTime",
                                     "HeadSize",
                                     "TailStartSize",
                                     "TailEndSize",
                                     "Interval",
                                     "NumTail",
                                     "FlyTime",
                                     "FadeOutTime",
                                     "RenderAddons",
                                     "RenderAddonsParameter0",
                                     "RenderAddonsParameter1",
                                     "RenderAddonsKey",
                                     "RenderAddonsTimes",
                                     "EffectType",
                                     "MaxRange",
                                     "Volume",
                                     "FadeTime",
                                     "AlwayDisplay",
                                     "ShowRange",
                                     "FixDir",
                                     "FixDirAngle",
                                     "CullRadius"};
// Most of these keys are absent from the generated files, so the lookups measure misses as well as
// hits. Some carry capitals, as in CollectAfterHit, and reach their entry only through case
// folding.
constexpr const char* kInstanceKeys[] = {"mode",
                                         "link",
                                         "tileu",
                                         "tilev",
                                         "model",
                                         "bone",
                                         "life",
                                         "loop",
                                         "scale",
                                         "scales",
                                         "scalee",
                                         "rotcorrect",
                                         "deadrendertime",
                                         "CollectAfterHit",
                                         "ParticleFollow",
                                         "bind",
                                         "targetbind",
                                         "action",
                                         "rotatetogether",
                                         "delayrotate",
                                         "actiontime",
                                         "disapearafteraction",
                                         "tracktype",
                                         "angle",
                                         "gravityx",
                                         "gravityz",
                                         "gravityscale",
                                         "fallheight",
                                         "fadeintime",
                                         "keepalpha",
                                         "Sound",
                                         "DelegateSound",
                                         "SoundLoop",
                                         "MaxRange",
                                         "Volume",
                                         "FadeTime",
                                         "IgnoreZ",
                                         "IgnoreMaster",
                                         "UseBindEffectScale",
                                         "AlwaysShow",
                                         "PlayRate"};
// "main" must stay first, because AskLikeTheCompiler picks the key table by comparing with entry
// 0. Instance2 exists only in files with an odd index and Instance3 in none, so failed opens are
// part of the measurement.
constexpr const char* kSections[] = {"main", "Instance", "Instance1", "Instance2", "Instance3"};

// The former lookup: the name lower-cased into a new string, then found in maps keyed by the
// standard string hash, the current section found again by its name on every lookup.
struct FormerReader {
    // Section name to key to value. Both levels must hold lower-cased names already, since the
    // lookups fold only the name they are asked for.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sessions;
    std::string current = "main";

    // Folds the ASCII letters A to Z and leaves other bytes as they are, whatever the locale:
    // "MaxRange" becomes "maxrange". The new string made on each call is the cost this benchmark
    // compares.
    static std::string Lower(std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // Selects the section that later GetWords calls read. If the name is unknown it returns false
    // and the former selection stays in force, so a caller must check the result before asking for
    // keys.
    bool OpenSession(std::string_view name) {
        std::string n = Lower(name);
        if (sessions.find(n) == sessions.end()) return false;
        current = std::move(n);
        return true;
    }
    // Returns a pointer into the map, or null if the current section or the key is missing.
    // Nothing is copied, so the pointer lasts only as long as the entry does.
    const std::string* GetWords(std::string_view key) const {
        auto s = sessions.find(current);
        if (s == sessions.end()) return nullptr;
        auto it = s->second.find(Lower(key));
        return it == s->second.end() ? nullptr : &it->second;
    }
};

// Puts the same sequence of questions to either reader; a type fits if it has OpenSession and a
// GetWords whose result compares with nullptr. The returned number of hits lets the caller check
// that both sides agree.
template <class Reader>
size_t AskLikeTheCompiler(Reader& r) {
    size_t found = 0;
    for (const char* section : kSections) {
        if (!r.OpenSession(section)) continue;
        // Compares pointers, not text: section was copied from the table, so it equals entry 0 in
        // the first round alone.
        const bool main = section == kSections[0];
        const char* const* keys = main ? kMainKeys : kInstanceKeys;
        const size_t n = main ? std::size(kMainKeys) : std::size(kInstanceKeys);
        // With 50 main keys and 41 instance keys, a file with two instances gets 100 + 2 * 82 =
        // 264 lookups and one with three gets 346. A key that is present adds two to the count.
        for (size_t k = 0; k < n; ++k)
            for (int twice = 0; twice < 2; ++twice) found += r.GetWords(keys[k]) != nullptr;
    }
    return found;
}

// Prepares 800 parsed files in both forms before timing, so only opening sections and looking up
// keys is measured.
void BM_ReaderLookupsBeforeAfter(benchmark::State& state) {
    std::vector<CCfgFileLoader> readers(kBatch);
    std::vector<FormerReader> former(kBatch);
    for (int i = 0; i < kBatch; ++i) {
        readers[static_cast<size_t>(i)].LoadFileFromMemory(EffectFile(i), "bench");
        // Filling the former maps from the reader's own parsed sections gives both sides identical
        // content, so differences in time come from the lookup and not from the data.
        for (const auto& [name, session] : readers[static_cast<size_t>(i)].Sessions())
            former[static_cast<size_t>(i)].sessions[name].insert(session.m_MapWords.begin(),
                                                                 session.m_MapWords.end());
    }
    using Clock = std::chrono::steady_clock;
    double beforeNs = 0, afterNs = 0;
    size_t foundBefore = 0, foundAfter = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Each side runs over the full batch before the other starts, and both runs fall in the
        // same iteration.
        for (FormerReader& r : former) foundBefore += AskLikeTheCompiler(r);
        auto t1 = Clock::now();
        for (CCfgFileLoader& r : readers) foundAfter += AskLikeTheCompiler(r);
        auto t2 = Clock::now();
        beforeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        afterNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // The totals cover all iterations and must match exactly. A ratio between lookups that find
    // different keys would say nothing.
    if (foundBefore != foundAfter) state.SkipWithError("the two lookups found different keys");
    const double n = static_cast<double>(state.iterations());
    state.counters["before_batch_ms"] = beforeNs / n / 1e6;
    state.counters["after_batch_ms"] = afterNs / n / 1e6;
    state.counters["after_over_before"] = beforeNs > 0 ? afterNs / beforeNs : 0;
}
BENCHMARK(BM_ReaderLookupsBeforeAfter)->Unit(benchmark::kMillisecond);

// The clusters are held by value, while the camera is a plain pointer to an engine component, to
// be used only before the next Engine::reset.
struct ClusterScene {
    Camera* camera = nullptr;
    std::vector<MeshClusterProperties> clusters;
};

// Starts from an empty engine and a fixed seed, so repeated runs cull the same layout and the
// visible counter can be compared between them.
ClusterScene MakeClusters(int count) {
    Engine::reset();
    Random::seed(3);
    ClusterScene s;
    SceneObject* cam = SceneObject::create("Main Camera");
    cam->transform()->setPosition(Vector3(0, 20, -30));
    cam->transform()->setEulerAngles(Vector3(35, 0, 0));
    s.camera = cam->add<Camera>();
    s.camera->setMain(true);
    // Clusters lie up to 300 units out on each axis, so a far plane at 200 leaves some of them
    // beyond it and the rule has distance to reject as well as direction.
    s.camera->setFarClipPlane(200);
    for (int i = 0; i < count; ++i) {
        MeshClusterProperties c;
        const Vector3 at(Random::range(-300.0f, 300.0f), 0, Random::range(-300.0f, 300.0f));
        // Every cluster has the same box, 2 units along each side around its own origin. Where it
        // stands is carried by the matrix alone.
        for (int a = 0; a < 3; ++a) {
            c.boundMin[a] = -1;
            c.boundMax[a] = 1;
        }
        const Matrix4x4 m = Matrix4x4::translate(at);
        // The size comes from the destination array, so the matrix's storage must hold at least
        // that many bytes in the layout the record expects.
        std::memcpy(c.Matrix, m.m, sizeof(c.Matrix));
        s.clusters.push_back(c);
    }
    return s;
}

void BM_CullRuleOverClusters(benchmark::State& state) {
    ClusterScene s = MakeClusters(static_cast<int>(state.range(0)));
    size_t visible = 0;
    for (auto _ : state) {
        // The planes are taken anew in each iteration, as a frame would do, and their cost is
        // spread over the 100,000 clusters tested.
        const std::array<Vector4, 6> planes = CullTool::GetFrustumPlane(*s.camera);
        // Starting from zero makes the reported counter the result of one pass instead of a sum
        // over iterations.
        visible = 0;
        for (const MeshClusterProperties& c : s.clusters)
            visible += CullTool::IsClusterVisible(c, planes) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = static_cast<double>(visible);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::reset();
}
BENCHMARK(BM_CullRuleOverClusters)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A root of `parts` meshes of 1200 triangles (100 clusters each) under one cluster renderer.
MeshClusterRenderer* MakeClusterRoot(int parts) {
    // Clears the engine first, so the caller must not hold objects from an earlier scene. The
    // returned renderer is not packed yet: Process has to be called on it.
    Engine::reset();
    SceneObject* top = SceneObject::create("root");
    auto* mesh = new Mesh("tile");
    std::vector<Vector3> v;
    std::vector<int32_t> idx;
    // Each index names its own vertex, so 3600 vertices make 1200 triangles that share none. The
    // vertices fill a grid of 60 columns: number 61 lands at x = 1, z = 1.
    for (int i = 0; i < 3600; ++i) {
        v.emplace_back(static_cast<float>(i % 60), 0, static_cast<float>(i / 60));
        idx.push_back(i);
    }
    mesh->setVertices(v);
    mesh->setTriangles(idx);
    auto* mat = new Material("ground");
    for (int p = 0; p < parts; ++p) {
        SceneObject* o = SceneObject::create("part", top->transform());
        // Ten parts to a row, 60 units apart; a tile spans 0 to 59, so neighbours do not overlap.
        // Part 23 stands at x = 180, z = 120.
        o->transform()->setPosition(
            Vector3(static_cast<float>(p % 10) * 60, 0, static_cast<float>(p / 10) * 60));
        o->add<MeshHolder>()->setSharedMesh(mesh);
        o->add<MeshRenderer>()->setSharedMaterial(mat);
    }
    SceneObject* cam = SceneObject::create("Main Camera");
    cam->add<Camera>()->setMain(true);
    // The renderer sits on an object of its own outside the root, so the hierarchy it packs does
    // not contain it.
    auto* r = SceneObject::create("clusters")->add<MeshClusterRenderer>();
    r->root = WeakRef<SceneObject>(top);
    r->material = WeakRef<Material>(new Material("cluster"));
    r->compute = WeakRef<ComputeShader>(new ComputeShader("cull", {"Culling"}));
    return r;
}

// With the argument 100, each round packs 100 parts of 1200 triangles, 120,000 in all. The
// switching back on is kept out of the measured time by the pause.
void BM_ClusterPacking(benchmark::State& state) {
    MeshClusterRenderer* r = MakeClusterRoot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Packing switches the renderers off; switch them back so every round packs them all.
        state.PauseTiming();
        for (MeshRenderer* mr : r->root->getAllInChildren<MeshRenderer>(true)) mr->setEnabled(true);
        state.ResumeTiming();
        r->Process();
        benchmark::DoNotOptimize(r->totalclustercount);
    }
    state.counters["clusters"] = r->totalclustercount;
    Engine::reset();
}
BENCHMARK(BM_ClusterPacking)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ClusterFrameStep(benchmark::State& state) {
    MeshClusterRenderer* r = MakeClusterRoot(static_cast<int>(state.range(0)));
    // The frame step works on what Process packed, so packing runs once, before the timed loop.
    r->Process();
    // The hook is called directly and not through the frame loop, so the figure holds the
    // renderer's own step and no dispatch cost.
    for (auto _ : state) r->onFrame();
    state.counters["clusters"] = r->totalclustercount;
    Engine::reset();
}
BENCHMARK(BM_ClusterFrameStep)->Arg(100)->Unit(benchmark::kMicrosecond);

// Packing logs nothing, but keep any engine message off the benchmark's table.
const bool kQuiet = [] {
    // The call sits in the initializer of a constant so that it runs during static initialization,
    // ahead of the benchmarks.
    EngineLog::setOutput({});
    return true;
}();

}  // namespace
