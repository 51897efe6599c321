// Bundle reads and template copies against their baselines, in the same run:
//   BM_BundleOpenAndLoad1000Texts vs BM_PlainFiles1000Texts: 1,000 small text assets (200 bytes)
//   from one bundle (opened, every asset loaded as a text asset, unloaded) against the same bytes
//   read from 1,000 plain files. Target: the bundle within 1.5x of the plain files.
//   BM_Instantiate60BoneTemplate: copies of a template with 60 bones and a component that refers
//   to every bone, 1,000 copies per iteration; "per_copy" is the time of one copy.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/AssetBundle.h"
#include "engine/CloneMap.h"
#include "engine/ComponentTypes.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

// The two text benchmarks share one set of 1,000 strings, which Folder() writes once per process
// both as a bundle and as plain files, so both sides read equal bytes. Opening, reading and
// unloading all happen inside their timed loops. The template benchmark stands apart: it registers
// a component type, packs a bone tree in memory, loads it and times the copying, with destruction
// kept off the clock. The benchmarks that use the engine reset it before anything else.
constexpr int kTexts = 1000;

std::string Text(int i) {
    // The filler depends on both the position and the index, so the texts differ in more than
    // their number. For i = 0 the prefix takes 8 bytes, and the first filler is 'a' + (8 * 7 + 0)
    // % 26, which is 'e'.
    std::string s = "line " + std::to_string(i) + ": ";
    while (s.size() < 200) s += static_cast<char>('a' + (s.size() * 7 + static_cast<size_t>(i)) % 26);
    return s;
}

const std::filesystem::path& Folder() {
    static std::filesystem::path dir = [] {
        // The process id keeps two runs at the same time from writing into each other's folder.
        auto d = std::filesystem::temp_directory_path() / ("gc_bench_bundles_" + std::to_string(::getpid()));
        // Creating the subfolder also creates its parent, where the bundle is written below.
        std::filesystem::create_directories(d / "plain");
        BundleWriter w;
        for (int i = 0; i < kTexts; ++i) {
            const std::string name = "assets/texts/t" + std::to_string(i) + ".txt";
            w.add(name, AssetKind::Text, Text(i));
            std::ofstream f(d / "plain" / ("t" + std::to_string(i) + ".txt"), std::ios::binary);
            f << Text(i);
        }
        w.writeFile((d / "texts.assetbundle").string());
        return d;
    }();
    return dir;
}

void BM_BundleOpenAndLoad1000Texts(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    // This call builds the files on first use, before the timed loop starts.
    const std::string path = (Folder() / "texts.assetbundle").string();
    std::vector<std::string> names;
    for (int i = 0; i < kTexts; ++i) names.push_back("assets/texts/t" + std::to_string(i) + ".txt");
    size_t bytes = 0;
    for (auto _ : state) {
        auto b = AssetBundle::openFile(path);
        for (const auto& n : names) {
            auto* t = b->loadAsset<TextAsset>(n);
            // Summing the sizes uses every loaded asset, and the sum is kept alive after the loop
            // so the reads can't be dropped.
            bytes += t->bytes().size();
        }
        // Unloading is part of the measured pass, so each iteration opens the bundle afresh.
        b->unload(true);
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_BundleOpenAndLoad1000Texts)->Unit(benchmark::kMicrosecond);

void BM_PlainFiles1000Texts(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kTexts; ++i)
        paths.push_back((Folder() / "plain" / ("t" + std::to_string(i) + ".txt")).string());
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& p : paths) {
            std::ifstream f(p, std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            std::string text = s.str();
            bytes += text.size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_PlainFiles1000Texts)->Unit(benchmark::kMicrosecond);

// Holds plain pointers to the bones, so a copy has to have its list translated through the clone
// map. With 60 entries this is part of the cost of each copy.
class Skin : public Component {
    ENGINE_COMPONENT(Skin)
    ENGINE_CLONEABLE(Skin)
public:
    std::vector<SceneObject*> bones;
    void remapReferences(const CloneMap& map) override { map.remapAll(bones); }
};

void BM_Instantiate60BoneTemplate(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    // Must be registered before the bundle is loaded, because the template names its component
    // only by this string.
    ComponentTypes::add("Skin", [](const PropertyBag& bag, const TemplateContext& ctx) {
        auto s = std::make_unique<Skin>();
        s->bones = ctx.objectRefs(bag, "bones");
        return s;
    });
    // A spine of 20 bones with two 20-bone limbs.
    TemplateNode root;
    root.name = "hero";
    TemplateProperty bones;
    bones.name = "bones";
    bones.type = TemplatePropertyType::ObjectRefList;
    // The tree has 61 nodes, the root and 60 bones. The references run from 1 to 60, so number 0
    // is left out.
    for (int i = 1; i <= 60; ++i) bones.refs.push_back(i);
    root.components.push_back({"Skin", {bones}});
    auto chain = [](const std::string& prefix, int n) {
        TemplateNode top;
        // The pointer moves down into each new child. It stays valid because a node gets only one
        // child here, so no children vector grows again while the pointer is inside it.
        TemplateNode* at = &top;
        for (int i = 0; i < n; ++i) {
            at->name = prefix + std::to_string(i);
            at->position[1] = 0.1f;
            if (i + 1 < n) {
                at->children.emplace_back();
                at = &at->children.back();
            }
        }
        return top;
    };
    TemplateNode spine = chain("spine", 20);
    TemplateNode* tip = &spine;
    while (!tip->children.empty()) tip = &tip->children.back();
    // Both limbs must be attached before the spine is pushed into the root, since that push stores
    // a copy.
    tip->children.push_back(chain("armL", 20));
    tip->children.push_back(chain("armR", 20));
    root.children.push_back(spine);
    BundleWriter w;
    w.add("assets/hero.prefab", AssetKind::Template, AssetEncode::Template({root}));
    auto bundle = AssetBundle::openMemory(w.build());
    auto* tpl = bundle->loadAsset<SceneObject>("assets/hero.prefab");
    // Checks that the reference list arrived whole, or the copies would be measured with less
    // remapping work.
    if (!tpl || tpl->get<Skin>()->bones.size() != 60) {
        state.SkipWithError("template did not load");
        return;
    }
    std::vector<SceneObject*> copies;
    // Keeps vector growth out of the timing; clear() below leaves the capacity in place.
    copies.reserve(1000);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) copies.push_back(SceneObject::copy(tpl));
        // Destruction is untimed, and doing it every iteration keeps at most 1,000 copies alive.
        state.PauseTiming();
        for (SceneObject* c : copies) Object::destroyImmediate(c);
        copies.clear();
        state.ResumeTiming();
    }
    // The rate multiplies 1,000 by the iterations and divides by the time, and the invert flag
    // turns it into seconds per copy. Ten iterations in 0.5 s give 20,000 copies per second, shown
    // as 50 microseconds.
    state.counters["per_copy"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The template came from this bundle, so it is unloaded only after the last copy is made.
    bundle->unload(true);
    ComponentTypes::remove("Skin");
}
BENCHMARK(BM_Instantiate60BoneTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
