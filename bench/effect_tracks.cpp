// The frame-keyed tracks of 200 models, each with a mesh part (visibility, colour, offset scroll
// and dissolve keys that change on most frames), a particle emit switch and a ribbon switch, handed
// a new frame every iteration the way the model component hands it (the worst case: the frame
// changes each step). Reports the cost of one such pass over all 200 models ("tracks_ms", against
// the 0.3 ms a whole model frame may take) and the allocations per pass (target 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/CVornEffectManagerRibbon.h"

namespace {
// Shared by the replaced allocation functions below and read around each timed pass. It is atomic
// because those functions serve every thread of the program.
std::atomic<long long> g_allocs{0};
}  // namespace

// Replacing the global operator counts allocations made inside the engine and track code too, not
// just those written here. A request for zero bytes asks malloc for one, since malloc(0) may
// return null and that would be taken for failure.
void* operator new(std::size_t n) {
    ++g_allocs;
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
// Counts and allocates by itself instead of calling the scalar form, so one array allocation adds
// one, not two.
void* operator new[](std::size_t n) {
    ++g_allocs;
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The sized forms are what a compiler may call when it knows the object's size; free needs no
// size, so it is ignored.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kModels = 200;
// Length of every key list and the modulus of the frame counter, so a key index stays within 0 to
// 89.
constexpr int kFrames = 90;

struct Model {
    std::vector<IVornModelTrack*> tracks;  // mesh, particle, ribbon
};

// Builds the inactive model that is copied 200 times. The child order matters: body, spark and
// ribbon are later fetched as children 0, 1 and 2.
SceneObject* Template(Shader* shader) {
    SceneObject* root = SceneObject::create("model");
    root->setActive(false);

    SceneObject* mesh = SceneObject::create("body", root->transform());
    mesh->add<MeshRenderer>()->setSharedMaterial(new Material("body.mat", shader));
    mesh->add<DisplayPart>();
    auto* owner = mesh->add<CVornEffectManagerMesh>();
    auto& vis = owner->_visible.emplace();
    auto& col = owner->_color.emplace();
    auto& uv = owner->_uv.emplace();
    uv._WrapMode = XVornEffectManager::EffWrapMode::CLAMP;
    auto& dis = owner->_dissolve.emplace();
    for (int f = 0; f < kFrames; ++f) {
        // Shown for frames 0 to 24 of each 30 and hidden for 25 to 29, so the 90 frames hold three
        // on and off cycles.
        vis.bVisible.push_back(f % 30 < 25);
        // The cast makes the division a float one: frame 45 gives red 0.5, where integer division
        // would give 0. Alpha drops to 0 for the last three frames of each 30.
        col._Color.emplace_back(float(f) / kFrames, 0.5f, 0.25f, f % 30 < 27 ? 1.0f : 0.0f);
        uv.offestX.push_back(float(f) * 0.01f);
        uv.offestY.push_back(float(f) * 0.02f);
        dis._Dissolve.push_back(float(f % 10) * 0.1f);
    }

    SceneObject* spark = SceneObject::create("spark", root->transform());
    auto* ps = spark->add<ParticleSystem>();
    ps->main().playOnAwake = false;
    auto* po = spark->add<CVornEffectManagerParticle>();
    auto& emit = po->_activite.emplace();
    for (int f = 0; f < kFrames; ++f) emit.bVisible.push_back(f % 20 < 12);
    emit.EmissionRate = 20;
    spark->add<DisplayPart>()->_Type = DisplayPart::PARTICLE;

    SceneObject* ribbon = SceneObject::create("ribbon", root->transform());
    ribbon->add<MeshHolder>();
    ribbon->add<MeshRenderer>();
    auto* trail = ribbon->add<RibbonTrail>();
    auto* ro = ribbon->add<CVornEffectManagerRibbon>();
    ribbon->add<DisplayPart>()->_Type = DisplayPart::RIBBON;
    auto& rv = ro->_visible.emplace();
    rv._Trail = trail;
    for (int f = 0; f < kFrames; ++f) rv.bVisible.push_back(f % 15 < 10);
    return root;
}

void BM_TracksOf200Models(benchmark::State& state) {
    Engine::reset();
    EngineLog::setEnabled(false);
    Shader* shader = new Shader("Kor/avmesh", 3000,
                                {{"_diffusecolor", ShaderPropertyType::Color},
                                 {"_U_panner_once", ShaderPropertyType::Float},
                                 {"_V_panner_once", ShaderPropertyType::Float},
                                 {"_dissolve", ShaderPropertyType::Float}});
    SceneObject* tpl = Template(shader);
    std::vector<Model> models;
    for (int i = 0; i < kModels; ++i) {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        Model m;
        m.tracks.push_back(c->transform()->child(0)->sceneObject()->get<CVornEffectManagerMesh>());
        m.tracks.push_back(c->transform()->child(1)->sceneObject()->get<CVornEffectManagerParticle>());
        m.tracks.push_back(c->transform()->child(2)->sceneObject()->get<CVornEffectManagerRibbon>());
        models.push_back(std::move(m));
    }
    FrameLoop::step(0.02f);  // the mesh owners start
    const std::string action = "attack";
    // One warm-up cycle: every material property and particle state exists afterwards.
    for (int f = 0; f < kFrames; ++f)
        for (Model& m : models)
            for (IVornModelTrack* t : m.tracks) t->VornFrame(f, action);

    long long frame = 0, allocs = 0;
    double ms = 0;
    for (auto _ : state) {
        // Runs 0 to 89 and wraps. The warm-up ended on 89, so the first timed key, 0, is a change
        // as well.
        const int32_t key = int32_t(frame++ % kFrames);
        // Read before the first clock read and again after the last, so the counting adds nothing
        // to the measured time.
        const long long a0 = g_allocs.load();
        const auto t0 = Clock::now();
        for (Model& m : models)
            for (IVornModelTrack* t : m.tracks) t->VornFrame(key, action);
        const auto t1 = Clock::now();
        allocs += g_allocs.load() - a0;
        ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["tracks_ms"] = ms / n;
    state.counters["allocs_per_pass"] = double(allocs) / n;
    Engine::reset();
    EngineLog::setEnabled(true);
}
// A fixed count keeps the mix of keys the same on each run: 22 full cycles of 90 and then frames 0
// to 19.
BENCHMARK(BM_TracksOf200Models)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
