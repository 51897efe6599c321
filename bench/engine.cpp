// Engine core costs, each against a plain baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// ---- per-frame hook dispatch over 10,000 components vs a plain loop of virtual calls ----

constexpr int kComponents = 10000;

// The hook does next to nothing, so the time measured is that of reaching it. The counter gives it
// an effect that the compiler has to keep.
struct Ticker : Behaviour {
    void onFrame() override { ++ticks; }
    int ticks = 0;
};

// The virtual destructor is required: the benchmark below destroys PlainTicker objects through
// unique_ptr<PlainBase>.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct PlainTicker : PlainBase {
    void update() override { ++ticks; }
    int ticks = 0;
};

void BM_HookDispatch_Engine(benchmark::State& state) {
    Engine::reset();
    // 100 objects of 100 components, as a scene would hold them.
    for (int o = 0; o < kComponents / 100; ++o) {
        SceneObject* obj = SceneObject::create("o" + std::to_string(o));
        for (int c = 0; c < 100; ++c) obj->add<Ticker>();
    }
    // Taken outside the timed loop, so the one-time start work does not enter the per-frame
    // figure.
    FrameLoop::step(0.016f);  // starts
    for (auto _ : state) FrameLoop::step(0.016f);
    // Items are hook calls, so the rate can be set beside those of the plain loops, which count
    // the same way.
    state.SetItemsProcessed(state.iterations() * kComponents);
    Engine::reset();
}
BENCHMARK(BM_HookDispatch_Engine);

// For scale: the fixed cost of one frame with nothing to run.
void BM_FrameStep_Empty(benchmark::State& state) {
    Engine::reset();
    for (auto _ : state) FrameLoop::step(0.016f);
    Engine::reset();
}
BENCHMARK(BM_FrameStep_Empty);

// The same components, their hook called by a plain loop: what the frame loop adds is the ratio.
void BM_HookDispatch_PlainVirtualLoop(benchmark::State& state) {
    Engine::reset();
    std::vector<Component*> items;
    for (int o = 0; o < kComponents / 100; ++o) {
        SceneObject* obj = SceneObject::create("o" + std::to_string(o));
        for (int c = 0; c < 100; ++c) items.push_back(obj->add<Ticker>());
    }
    for (auto _ : state) {
        for (Component* c : items) c->onFrame();
        // Makes the compiler treat the counters as read by someone, so it can't fold repeated
        // passes into one.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    Engine::reset();
}

// Small objects packed tightly, for scale: the cost of the calls alone.
void BM_HookDispatch_PlainSmallObjects(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> owned;
    // A second list of bare pointers, so the timed loop has the same shape as the one over
    // Component* and does not go through unique_ptr.
    std::vector<PlainBase*> items;
    for (int i = 0; i < kComponents; ++i) {
        owned.push_back(std::make_unique<PlainTicker>());
        items.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (PlainBase* p : items) p->update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_HookDispatch_PlainSmallObjects);
BENCHMARK(BM_HookDispatch_PlainVirtualLoop);

// Frame loop and plain loop over the same components, alternating: read the ratio (target 1.5).
void BM_HookDispatch_RatioInterleaved(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine::reset();
    std::vector<Component*> items;
    for (int o = 0; o < kComponents / 100; ++o) {
        SceneObject* obj = SceneObject::create("o" + std::to_string(o));
        for (int c = 0; c < 100; ++c) items.push_back(obj->add<Ticker>());
    }
    // Gets the starts over with before either side is timed.
    FrameLoop::step(0.016f);
    double engineNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Both halves run the same 10,000 objects in the same memory, so each component ticks
        // twice per iteration and the memory layout can't favour one side.
        FrameLoop::step(0.016f);
        auto t1 = Clock::now();
        for (Component* c : items) c->onFrame();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["engine_ns"] = engineNs / static_cast<double>(state.iterations());
    state.counters["plain_ns"] = plainNs / static_cast<double>(state.iterations());
    state.counters["ratio"] = engineNs / plainNs;
    Engine::reset();
}
BENCHMARK(BM_HookDispatch_RatioInterleaved);

// ---- cached world position read, 8 levels deep ----

void BM_WorldPosition_Cached8Deep(benchmark::State& state) {
    Engine::reset();
    Transform* t = nullptr;
    for (int i = 0; i < 8; ++i) {
        // Each new object becomes the child of the one before, with null as the first parent, so
        // after the loop t is the deepest of the eight.
        t = SceneObject::create("n" + std::to_string(i), t)->transform();
        t->setLocalPosition({1, 0.5f, 0});
        t->setLocalRotation(Quaternion::euler(0, 10, 5));
    }
    // This read fills the cached position, so the timed loop does not include the first
    // computation.
    benchmark::DoNotOptimize(t->position());
    for (auto _ : state) {
        // The compiler must assume the pointer may have changed, which stops it from reading the
        // position once and reusing the result.
        benchmark::DoNotOptimize(t);
        Vector3 p = t->position();
        benchmark::DoNotOptimize(p);
    }
    Engine::reset();
}
BENCHMARK(BM_WorldPosition_Cached8Deep);

// Keeps the same barriers around a bare field read on a heap object, so the gap to the cached read
// above is the cost of the transform itself.
void BM_WorldPosition_PlainFieldRead(benchmark::State& state) {
    struct Plain {
        Vector3 position{1, 2, 3};
    };
    auto plain = std::make_unique<Plain>();
    Plain* p = plain.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        Vector3 v = p->position;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_WorldPosition_PlainFieldRead);

// After a change at the root: the first read recomputes the chain.
void BM_WorldPosition_AfterRootMove8Deep(benchmark::State& state) {
    Engine::reset();
    Transform* root = nullptr;
    Transform* t = nullptr;
    for (int i = 0; i < 8; ++i) {
        t = SceneObject::create("n" + std::to_string(i), t)->transform();
        // Only the first round sets root; t moves on down to the deepest object.
        if (!root) root = t;
        t->setLocalPosition({1, 0.5f, 0});
    }
    float x = 0;
    for (auto _ : state) {
        // The value changes in each iteration, so the move can't be dismissed as setting the
        // position it already has.
        root->setLocalPosition({x += 0.001f, 0, 0});
        Vector3 p = t->position();
        benchmark::DoNotOptimize(p);
    }
    Engine::reset();
}
BENCHMARK(BM_WorldPosition_AfterRootMove8Deep);

// ---- copy of a 60-bone template with two skinned renderers vs a plain deep copy ----

constexpr int kBones = 60;

// Carries the two kinds of reference that a copy must treat differently: bones and rootBone belong
// to the copied hierarchy and are remapped, while mesh and material are shared and stay as they
// are.
struct Skinned : Behaviour {
    ENGINE_COMPONENT(Skinned)
    ENGINE_CLONEABLE(Skinned)
public:
    // Swaps the references for their counterparts in the copy. Without this the copy's renderers
    // would go on pointing at the template's bones.
    void remapReferences(const CloneMap& map) override {
        map.remapAll(bones);
        rootBone = map.remap(rootBone);
    }
    std::vector<WeakRef<Transform>> bones;
    WeakRef<Transform> rootBone;
    const void* sharedMesh = nullptr;
    const void* sharedMaterial = nullptr;
};

// A skeleton of kBones: a spine with limbs branching off, like a biped.
SceneObject* buildTemplate() {
    SceneObject* root = SceneObject::create("Hero");
    std::vector<Transform*> bones;
    Transform* hips = SceneObject::create("Bip01", root->transform())->transform();
    bones.push_back(hips);
    while (static_cast<int>(bones.size()) < kBones) {
        // Gives each bone up to three children: bones 1 to 3 hang under bone 0 and 4 to 6 under
        // bone 1, as (4 - 1) / 3 = 1. The index is below the current size, so the parent exists.
        Transform* parent = bones[(bones.size() - 1) / 3];
        Transform* b = SceneObject::create("Bip01 Bone" + std::to_string(bones.size()), parent)->transform();
        b->setLocalPosition({0.1f, 0.2f, 0});
        b->setLocalRotation(Quaternion::euler(5, 10, 0));
        bones.push_back(b);
    }
    static int mesh, material;
    for (const char* name : {"Body", "Weapon"}) {
        SceneObject* r = SceneObject::create(name, root->transform());
        auto* s = r->add<Skinned>();
        // Both renderers list all 60 bones, so with their root bones one copy has 2 * 61 = 122
        // references to remap.
        s->bones.assign(bones.begin(), bones.end());
        s->rootBone = hips;
        s->sharedMesh = &mesh;
        s->sharedMaterial = &material;
    }
    return root;
}

void BM_TemplateCopy_Engine(benchmark::State& state) {
    Engine::reset();
    SceneObject* tmpl = buildTemplate();
    tmpl->setActive(false);  // templates sit inactive; copies take that state
    for (auto _ : state) {
        SceneObject* copy = SceneObject::copy(tmpl);
        benchmark::DoNotOptimize(copy);
        // Destroying each copy at once keeps the scene from growing between iterations. The figure
        // is therefore copy plus destruction, as it is on the plain side.
        Object::destroyImmediate(copy);
    }
    Engine::reset();
}
BENCHMARK(BM_TemplateCopy_Engine);

// For scale: an active template, so the copy's components also get their created and enabled hooks.
void BM_TemplateCopy_EngineActiveTemplate(benchmark::State& state) {
    Engine::reset();
    SceneObject* tmpl = buildTemplate();
    for (auto _ : state) {
        SceneObject* copy = SceneObject::copy(tmpl);
        benchmark::DoNotOptimize(copy);
        Object::destroyImmediate(copy);
    }
    Engine::reset();
}
BENCHMARK(BM_TemplateCopy_EngineActiveTemplate);

// The same data as plain structs: nodes with name and local TRS, two renderers with bone pointers.
struct PlainNode {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    // Points back without owning; ownership runs downwards through children. Since these hold
    // unique_ptr, a node keeps its address when the vector grows, which the bone pointers and the
    // copy map depend on.
    PlainNode* parent = nullptr;
    std::vector<std::unique_ptr<PlainNode>> children;
    struct Renderer {
        std::vector<PlainNode*> bones;
        PlainNode* rootBone = nullptr;
        const void* mesh = nullptr;
        const void* material = nullptr;
    };
    std::unique_ptr<Renderer> renderer;
};

// Copies a subtree depth first and records each source node with its copy in the map. Bone
// pointers in the result still lead to the source until remapPlain has run.
std::unique_ptr<PlainNode> plainCopy(const PlainNode& src, PlainNode* parent,
                                     std::unordered_map<const PlainNode*, PlainNode*>& map) {
    auto n = std::make_unique<PlainNode>();
    n->name = src.name;
    n->position = src.position;
    n->rotation = src.rotation;
    n->scale = src.scale;
    n->parent = parent;
    // Copies the bone list as it is, pointers into the source tree included.
    if (src.renderer) n->renderer = std::make_unique<PlainNode::Renderer>(*src.renderer);
    map[&src] = n.get();
    n->children.reserve(src.children.size());
    for (const auto& c : src.children) n->children.push_back(plainCopy(*c, n.get(), map));
    return n;
}

// Must run after the whole tree is copied, so that every bone is in the map. A bone or root bone
// that is missing there, null included, makes at() throw.
void remapPlain(PlainNode& n, const std::unordered_map<const PlainNode*, PlainNode*>& map) {
    if (n.renderer) {
        for (auto& b : n.renderer->bones) b = map.at(b);
        n.renderer->rootBone = map.at(n.renderer->rootBone);
    }
    for (auto& c : n.children) remapPlain(*c, map);
}

// Mirrors the node names and the branching of buildTemplate, so both copies handle the same number
// of nodes and references.
void buildPlainTemplate(PlainNode& root) {
    root.name = "Hero";
    std::vector<PlainNode*> bones;
    auto hips = std::make_unique<PlainNode>();
    hips->name = "Bip01";
    // The raw pointer is taken before the unique_ptr is moved; it stays valid because the move
    // transfers ownership and not the node.
    bones.push_back(hips.get());
    root.children.push_back(std::move(hips));
    while (static_cast<int>(bones.size()) < kBones) {
        PlainNode* parent = bones[(bones.size() - 1) / 3];
        auto b = std::make_unique<PlainNode>();
        b->name = "Bip01 Bone" + std::to_string(bones.size());
        b->parent = parent;
        bones.push_back(b.get());
        parent->children.push_back(std::move(b));
    }
    static int mesh, material;
    for (const char* name : {"Body", "Weapon"}) {
        auto r = std::make_unique<PlainNode>();
        r->name = name;
        r->renderer = std::make_unique<PlainNode::Renderer>();
        r->renderer->bones = bones;
        r->renderer->rootBone = bones[0];
        r->renderer->mesh = &mesh;
        r->renderer->material = &material;
        root.children.push_back(std::move(r));
    }
}

void plainCopyOnce(const PlainNode& root) {
    std::unordered_map<const PlainNode*, PlainNode*> map;
    // Room for 64 entries covers the root, 60 bones and two renderer nodes, 63 in all, so the map
    // need not rehash during the copy.
    map.reserve(kBones + 4);
    auto copy = plainCopy(root, nullptr, map);
    remapPlain(*copy, map);
    copy->name += "(Clone)";
    benchmark::DoNotOptimize(copy.get());
}

void BM_TemplateCopy_PlainDeepCopy(benchmark::State& state) {
    PlainNode root;
    buildPlainTemplate(root);
    for (auto _ : state) plainCopyOnce(root);
}
BENCHMARK(BM_TemplateCopy_PlainDeepCopy);

// Both copies timed in alternating batches, so a busy machine slows both alike: the ratio counter
// is the figure to read (target: at most 2).
void BM_TemplateCopy_RatioInterleaved(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine::reset();
    SceneObject* tmpl = buildTemplate();
    tmpl->setActive(false);
    PlainNode root;
    buildPlainTemplate(root);
    // With 32 copies between clock reads, the cost of reading the clock weighs little on each of
    // them.
    constexpr int kBatch = 32;
    double engineNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            SceneObject* copy = SceneObject::copy(tmpl);
            benchmark::DoNotOptimize(copy);
            Object::destroyImmediate(copy);
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) plainCopyOnce(root);
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Counts copies, not iterations, so the first two counters are nanoseconds per copy. The ratio
    // needs no such division.
    double n = static_cast<double>(state.iterations()) * kBatch;
    state.counters["engine_ns"] = engineNs / n;
    state.counters["plain_ns"] = plainNs / n;
    state.counters["ratio"] = engineNs / plainNs;
    Engine::reset();
}
BENCHMARK(BM_TemplateCopy_RatioInterleaved);

}  // namespace
