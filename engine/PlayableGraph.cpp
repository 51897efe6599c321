/*
 * Keeps playable graphs in one process-wide registry and hands callers small handles made of slot
 * numbers and a generation instead of pointers. A handle is looked up again on each use, so a
 * stale one gets a neutral answer, does nothing or is refused with an error. Links are stored at
 * both ends, the consumer's port and the source's output, and connect, disconnect, setInputCount
 * and remove update the two together. Creating a graph installs the frame hook that evaluates the
 * playing ones. Behaviour hooks may change the graph during a walk, so lists of pending work hold
 * handles and are checked again before use.
 */
#include "engine/PlayableGraph.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/PlayableGraphData.h"
#include "engine/Time.h"

namespace {

// A graph's id is its index in graphs, and free holds the ids of destroyed graphs for create to
// use again.
struct Registry {
    std::vector<std::unique_ptr<GraphData>> graphs{1};  // slot 0 stays empty: the null graph
    std::vector<uint32_t> free;
    // One process-wide sequence for graph and playable generations, so no handle ever matches a
    // later object in a reused slot.
    uint32_t nextGen = 1;
    // Zero means the frame hook is not installed. The reset puts it back to zero so that the next
    // create installs the hook again, while resetHookAdded stays true and keeps the reset hook
    // from being registered twice.
    int hookId = 0;
    bool resetHookAdded = false;
};

// Built on the first call, so it doesn't depend on the order in which static objects of different
// files are initialised.
Registry& registry() {
    static Registry r;
    return r;
}

void installHook() {
    Registry& r = registry();
    if (r.hookId == 0)
        r.hookId = FrameLoop::addAnimationHook(
            [] { PlayableGraph::evaluatePlaying(Time::deltaTime(), Time::unscaledDeltaTime()); });
    if (!r.resetHookAdded) {
        r.resetHookAdded = true;
        // The engine reset drops every frame hook and every graph.
        Engine::addResetHook([] {
            Registry& reg = registry();
            reg.hookId = 0;
            // Clearing frees the graphs without going through destroy(), so neither onGraphStop
            // nor onPlayableDestroy runs here. Slot 0 has to be put back, and nextGen is left
            // running so that handles from before the reset don't match graphs made after it.
            reg.graphs.clear();
            reg.graphs.resize(1);
            reg.free.clear();
        });
    }
}

// Keeps an exception from a user hook inside this call, so the loop or teardown that ran the hook
// goes on with the next step.
template <class F>
void runHook(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        EngineLog::exception(std::string("PlayableBehaviour.") + what + ": " + e.what());
    } catch (...) {
        EngineLog::exception(std::string("PlayableBehaviour.") + what + ": unknown exception");
    }
}

}  // namespace

// Answers the graph only when the generation matches too. An id that was freed and used again
// holds a graph with a newer generation, so the old handle gets null.
GraphData* GraphData::get(uint32_t id, uint32_t gen) {
    Registry& r = registry();
    if (id == 0 || id >= r.graphs.size()) return nullptr;
    GraphData* g = r.graphs[id].get();
    return g && g->gen == gen && !g->destroyed ? g : nullptr;
}

Node* GraphData::node(uint32_t slot, uint32_t gen) {
    if (slot == 0 || slot >= nodes.size()) return nullptr;
    Node* n = nodes[slot].get();
    return n && n->gen == gen ? n : nullptr;
}

// Takes ownership of the node, gives it a fresh generation and prefers a freed slot to a new one.
// If slots 1 to 3 exist and 2 was freed, the next playable goes into slot 2 with a new generation,
// and handles to the old one stay invalid.
Playable GraphData::add(std::unique_ptr<Node> n) {
    Registry& r = registry();
    n->gen = r.nextGen++;
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
        nodes[slot] = std::move(n);
    } else {
        slot = static_cast<uint32_t>(nodes.size());
        nodes.push_back(std::move(n));
    }
    return Playable(id, slot, nodes[slot]->gen);
}

// Unlinks first, then runs the destroy hook, then frees the node. During the hook the playable is
// still valid, but its consumer, its inputs and the graph's outputs no longer refer to it.
void GraphData::remove(Playable p) {
    Node* n = p.node();
    if (!n) return;
    // Unlink it from what it feeds and from what feeds it.
    if (Node* out = n->output.node()) {
        for (Playable& in : out->inputs)
            if (in == p) in = Playable();
    }
    for (Playable& in : n->inputs)
        if (Node* i = in.node()) i->output = Playable();
    for (Output& o : outputs)
        if (o.source == p) o.source = Playable();
    if (n->behaviour) {
        PlayableBehaviour* b = n->behaviour.get();
        runHook("onPlayableDestroy", [&] { b->onPlayableDestroy(p); });
    }
    // The hook may have destroyed it already.
    if (p.node()) {
        // Freeing the node also deletes its behaviour, so this must come after the hook has
        // returned.
        nodes[p.slot_].reset();
        freeSlots.push_back(p.slot_);
    }
}

// ---- Playable ----

Node* Playable::node() const {
    GraphData* g = GraphData::byId(graph_);
    return g ? g->node(slot_, gen_) : nullptr;
}

// Looks up by id alone, because a playable carries no graph generation. That is enough: node
// generations come from the same sequence as graph generations, so a playable of a destroyed graph
// finds no match in a later graph with the same id.
GraphData* GraphData::byId(uint32_t id) {
    Registry& r = registry();
    if (id == 0 || id >= r.graphs.size()) return nullptr;
    GraphData* g = r.graphs[id].get();
    return g && !g->destroyed ? g : nullptr;
}

bool Playable::isValid() const {
    return node() != nullptr;
}
// An invalid playable also answers Mixer, so the kind can't serve as a test of validity.
PlayableKind Playable::kind() const {
    Node* n = node();
    return n ? n->kind : PlayableKind::Mixer;
}
PlayableGraph Playable::graph() const {
    GraphData* g = node() ? GraphData::byId(graph_) : nullptr;
    return g ? PlayableGraph(g->id, g->gen) : PlayableGraph();
}
int Playable::inputCount() const {
    Node* n = node();
    return n ? static_cast<int>(n->inputs.size()) : 0;
}
void Playable::setInputCount(int count) {
    Node* n = node();
    if (!n) return;
    if (count < 0) count = 0;
    // Ports are cut from the back, and each source cut off has its output cleared so that it can
    // be connected elsewhere. inputs and weights must keep the same length, since the evaluation
    // reads both with one index.
    while (static_cast<int>(n->inputs.size()) > count) {
        if (Node* in = n->inputs.back().node()) in->output = Playable();
        n->inputs.pop_back();
        n->weights.pop_back();
    }
    n->inputs.resize(static_cast<size_t>(count));
    n->weights.resize(static_cast<size_t>(count), 0.0f);
    // A layer mixer keeps a mask and a mask id per port as well. Shrinking drops the masks of the
    // layers cut off, and new layers start without one.
    if (n->kind == PlayableKind::LayerMixer) {
        n->masks.resize(static_cast<size_t>(count));
        n->maskIds.resize(static_cast<size_t>(count), 0);
    }
}
Playable Playable::input(int port) const {
    Node* n = node();
    if (!n || port < 0 || port >= static_cast<int>(n->inputs.size())) return {};
    return n->inputs[static_cast<size_t>(port)].isValid() ? n->inputs[static_cast<size_t>(port)] : Playable();
}
float Playable::inputWeight(int port) const {
    Node* n = node();
    if (!n || port < 0 || port >= static_cast<int>(n->weights.size())) return 0.0f;
    return n->weights[static_cast<size_t>(port)];
}
void Playable::setInputWeight(int port, float weight) {
    Node* n = node();
    if (!n || port < 0 || port >= static_cast<int>(n->weights.size())) return;
    // A refused NaN leaves the old weight in place. Negative weights are stored, but the
    // evaluation gives them no influence.
    if (std::isnan(weight)) {
        EngineLog::error("Playable input weight NaN is refused");
        return;
    }
    n->weights[static_cast<size_t>(port)] = weight;
}
Playable Playable::output() const {
    Node* n = node();
    return n && n->output.isValid() ? n->output : Playable();
}
double Playable::time() const {
    Node* n = node();
    return n ? n->time : 0.0;
}
void Playable::setTime(double t) {
    Node* n = node();
    if (!n) return;
    // Infinity is refused as well as NaN, since a clip's sample time is derived from this value.
    if (!std::isfinite(t)) {
        EngineLog::error("Playable time must be finite");
        return;
    }
    n->time = t;
}
double Playable::speed() const {
    Node* n = node();
    return n ? n->speed : 0.0;
}
void Playable::setSpeed(double s) {
    Node* n = node();
    if (!n) return;
    if (std::isnan(s)) {
        EngineLog::error("Playable speed NaN is refused");
        return;
    }
    n->speed = s;
}
double Playable::duration() const {
    Node* n = node();
    return n ? n->duration : 0.0;
}
void Playable::setDuration(double d) {
    Node* n = node();
    // Infinity is accepted and means no end. NaN is dropped without a message: no time compares as
    // reaching it, so the playable could never become done.
    if (n && !std::isnan(d)) n->duration = d;
}
PlayState Playable::playState() const {
    Node* n = node();
    return n ? n->state : PlayState::Paused;
}
void Playable::play() {
    if (Node* n = node()) n->state = PlayState::Playing;
}
void Playable::pause() {
    if (Node* n = node()) n->state = PlayState::Paused;
}
bool Playable::isDone() const {
    Node* n = node();
    return n && n->done;
}
void Playable::setDone(bool done) {
    // Clearing the flag doesn't rewind. If time is still at or past the duration, the next prepare
    // of a playing playable sets it again.
    if (Node* n = node()) n->done = done;
}
AnimationClip* Playable::clip() const {
    Node* n = node();
    return n ? n->clip.get() : nullptr;
}
bool Playable::applyFootIK() const {
    Node* n = node();
    return n && n->footIK;
}
void Playable::setApplyFootIK(bool on) {
    if (Node* n = node()) n->footIK = on;
}
bool Playable::applyPlayableIK() const {
    Node* n = node();
    return n && n->playableIK;
}
void Playable::setApplyPlayableIK(bool on) {
    if (Node* n = node()) n->playableIK = on;
}
void Playable::setLayerMask(int layer, const AvatarMask& mask) {
    Node* n = node();
    if (!n || n->kind != PlayableKind::LayerMixer || layer < 0 ||
        layer >= static_cast<int>(n->masks.size())) {
        EngineLog::error("setLayerMask: no such layer of a layer mixer");
        return;
    }
    n->masks[static_cast<size_t>(layer)] = std::make_unique<AvatarMask>(mask);
    // Each mask set gets a new id, even on the same layer. Bindings cache the admitted bones by
    // this id, so a replaced mask can't be answered from the old mask's cache.
    n->maskIds[static_cast<size_t>(layer)] = registry().nextGen++;
}
const AvatarMask* Playable::layerMask(int layer) const {
    Node* n = node();
    if (!n || layer < 0 || layer >= static_cast<int>(n->masks.size())) return nullptr;
    return n->masks[static_cast<size_t>(layer)].get();
}
PlayableBehaviour* Playable::behaviour() const {
    Node* n = node();
    return n ? n->behaviour.get() : nullptr;
}

// ---- PlayableGraph ----

PlayableGraph PlayableGraph::create(std::string name) {
    // Called for each graph because an engine reset removes the frame hook; when the hook is in
    // place this changes nothing.
    installHook();
    Registry& r = registry();
    auto g = std::make_unique<GraphData>();
    g->name = std::move(name);
    g->gen = r.nextGen++;
    uint32_t id;
    if (!r.free.empty()) {
        id = r.free.back();
        r.free.pop_back();
    } else {
        id = static_cast<uint32_t>(r.graphs.size());
        r.graphs.emplace_back();
    }
    g->id = id;
    r.graphs[id] = std::move(g);
    return PlayableGraph(id, r.graphs[id]->gen);
}

GraphData* PlayableGraph::data() const {
    return GraphData::get(id_, gen_);
}

bool PlayableGraph::isValid() const {
    return data() != nullptr;
}

void PlayableGraph::destroy() {
    GraphData* g = data();
    if (!g) return;
    // The evaluation still holds pointers into this graph, so freeing it now would leave them
    // dangling. The request is carried out by evaluate() once the outermost evaluation has
    // returned.
    if (g->evaluating > 0) {
        // Destroyed from one of its own hooks: finish when the evaluation is over.
        g->destroyRequested = true;
        return;
    }
    // Stopping first lets the onGraphStop hooks run while the playables and their links still
    // exist.
    if (g->playing) stop();
    g = data();
    if (!g) return;
    for (uint32_t slot = 1; slot < g->nodes.size(); ++slot)
        if (g->nodes[slot]) g->remove(Playable(g->id, slot, g->nodes[slot]->gen));
    g->destroyed = true;
    Registry& r = registry();
    // The id is copied out because the next line frees the graph that holds it.
    const uint32_t id = g->id;
    r.graphs[id].reset();
    r.free.push_back(id);
}

// The reference points into the graph and ends with it; an invalid handle gets a shared empty
// string.
const std::string& PlayableGraph::name() const {
    static const std::string none;
    GraphData* g = data();
    return g ? g->name : none;
}
GraphTimeMode PlayableGraph::timeUpdateMode() const {
    GraphData* g = data();
    return g ? g->mode : GraphTimeMode::GameTime;
}
void PlayableGraph::setTimeUpdateMode(GraphTimeMode mode) {
    if (GraphData* g = data()) g->mode = mode;
}
bool PlayableGraph::isPlaying() const {
    GraphData* g = data();
    return g && g->playing;
}
uint64_t PlayableGraph::evaluations() const {
    GraphData* g = data();
    return g ? g->evaluations : 0;
}

void PlayableGraph::play() {
    GraphData* g = data();
    if (!g || g->playing) return;
    // Set before the hooks run, so isPlaying() is already true inside onGraphStart and a nested
    // play() returns at once.
    g->playing = true;
    g->forEachBehaviour(
        [](PlayableBehaviour& b, Playable p) { runHook("onGraphStart", [&] { b.onGraphStart(p); }); });
}

void PlayableGraph::stop() {
    GraphData* g = data();
    if (!g || !g->playing) return;
    g->playing = false;
    g->forEachBehaviour(
        [](PlayableBehaviour& b, Playable p) { runHook("onGraphStop", [&] { b.onGraphStop(p); }); });
}

// Visits slots in index order, which after reuse need not be the order of creation. Empty slots
// and nodes without a behaviour are passed over.
void GraphData::forEachBehaviour(const std::function<void(PlayableBehaviour&, Playable)>& fn) {
    const uint32_t self = id, selfGen = gen;
    for (uint32_t slot = 1; slot < nodes.size(); ++slot) {
        GraphData* g = GraphData::get(self, selfGen);
        if (!g || slot >= g->nodes.size() || !g->nodes[slot] || !g->nodes[slot]->behaviour) continue;
        fn(*g->nodes[slot]->behaviour, Playable(self, slot, g->nodes[slot]->gen));
    }
}

Playable PlayableGraph::createClip(AnimationClip* clip) {
    GraphData* g = data();
    if (!g) return {};
    auto n = std::make_unique<Node>();
    n->kind = PlayableKind::Clip;
    // The graph doesn't own the clip. Once the weak reference yields null, the playable adds
    // nothing to the pose.
    n->clip = WeakRef<AnimationClip>(clip);
    return g->add(std::move(n));
}

Playable PlayableGraph::createMixer(int inputCount, bool normalizeWeights) {
    GraphData* g = data();
    if (!g) return {};
    auto n = std::make_unique<Node>();
    n->kind = PlayableKind::Mixer;
    n->normalize = normalizeWeights;
    Playable p = g->add(std::move(n));
    // The node's kind is already set, so setInputCount goes by the right kind when it decides
    // whether to size mask lists.
    p.setInputCount(inputCount);
    return p;
}

Playable PlayableGraph::createLayerMixer(int inputCount) {
    GraphData* g = data();
    if (!g) return {};
    auto n = std::make_unique<Node>();
    n->kind = PlayableKind::LayerMixer;
    Playable p = g->add(std::move(n));
    p.setInputCount(inputCount);
    return p;
}

Playable PlayableGraph::createScript(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount) {
    GraphData* g = data();
    if (!g) return {};
    auto n = std::make_unique<Node>();
    n->kind = PlayableKind::Script;
    n->behaviour = std::move(behaviour);
    Playable p = g->add(std::move(n));
    p.setInputCount(inputCount);
    // The ports exist before the create hook runs, so the hook can connect inputs at once. A null
    // behaviour is accepted, and the playable then works as a plain mixer.
    if (PlayableBehaviour* b = p.behaviour()) runHook("onPlayableCreate", [&] { b->onPlayableCreate(p); });
    return p;
}

bool PlayableGraph::connect(Playable source, Playable dest, int destPort, float weight) {
    GraphData* g = data();
    Node* s = source.node();
    Node* d = dest.node();
    auto refuse = [](const char* why) {
        EngineLog::error(std::string("PlayableGraph.connect: ") + why);
        return false;
    };
    if (!g || !s || !d || source.graph_ != id_ || dest.graph_ != id_)
        return refuse("the playables must be valid and of this graph");
    if (destPort < 0) return refuse("negative port");
    // One output per playable keeps the links a forest, which the cycle test below and
    // destroySubgraph rely on.
    if (s->output.isValid()) return refuse("the source already feeds a playable");
    // Follows the single chain of outputs up from dest. If A feeds B and B feeds C, connecting C
    // to A walks A, B, C, meets the source and is refused. A playable connected to itself is
    // caught in the first step.
    for (Playable up = dest; up.isValid(); up = up.node()->output)
        if (up == source) return refuse("the link would make a cycle");
    // Port 3 on a playable with one port grows it to four; ports 1 and 2 stay free with weight 0.
    if (destPort >= static_cast<int>(d->inputs.size())) dest.setInputCount(destPort + 1);
    d = dest.node();
    if (d->inputs[static_cast<size_t>(destPort)].isValid()) return refuse("the port is taken");
    d->inputs[static_cast<size_t>(destPort)] = source;
    d->weights[static_cast<size_t>(destPort)] = std::isnan(weight) ? 0.0f : weight;
    s->output = dest;
    return true;
}

void PlayableGraph::disconnect(Playable dest, int destPort) {
    Node* d = dest.node();
    if (!d || destPort < 0 || destPort >= static_cast<int>(d->inputs.size())) return;
    if (Node* in = d->inputs[static_cast<size_t>(destPort)].node()) in->output = Playable();
    // The port and its weight remain, so the other inputs keep their numbers; a later connect
    // overwrites the weight.
    d->inputs[static_cast<size_t>(destPort)] = Playable();
}

void PlayableGraph::destroyPlayable(Playable p) {
    GraphData* g = data();
    if (g && p.graph_ == id_) g->remove(p);
}

void PlayableGraph::destroySubgraph(Playable p) {
    GraphData* g = data();
    if (!g || p.graph_ != id_ || !p.isValid()) return;
    // The list grows while it is walked and so collects the whole tree before anything is
    // destroyed. This has to come first, because removing a node also removes the list of its
    // inputs.
    std::vector<Playable> all{p};
    for (size_t i = 0; i < all.size(); ++i)
        if (Node* n = all[i].node())
            for (const Playable& in : n->inputs)
                if (in.isValid()) all.push_back(in);
    for (const Playable& q : all) {
        // A destroy hook may have ended the graph, so it is looked up for each playable. A
        // playable that a hook already destroyed is ignored by remove.
        g = data();
        if (!g) return;
        g->remove(q);
    }
}

int PlayableGraph::playableCount() const {
    GraphData* g = data();
    if (!g) return 0;
    int n = 0;
    for (const auto& node : g->nodes)
        if (node) ++n;
    return n;
}

int PlayableGraph::addAnimationOutput(std::string name, Animator* target) {
    GraphData* g = data();
    if (!g) return -1;
    Output o;
    o.name = std::move(name);
    o.target = WeakRef<Animator>(target);
    g->outputs.push_back(std::move(o));
    // Outputs are only appended, so an index stays good for the life of the graph.
    return static_cast<int>(g->outputs.size()) - 1;
}
void PlayableGraph::setOutputSource(int output, Playable source) {
    GraphData* g = data();
    if (!g || output < 0 || output >= static_cast<int>(g->outputs.size())) return;
    g->outputs[static_cast<size_t>(output)].source = source;
}
Playable PlayableGraph::outputSource(int output) const {
    GraphData* g = data();
    if (!g || output < 0 || output >= static_cast<int>(g->outputs.size())) return {};
    const Playable p = g->outputs[static_cast<size_t>(output)].source;
    return p.isValid() ? p : Playable();
}
Animator* PlayableGraph::outputTarget(int output) const {
    GraphData* g = data();
    if (!g || output < 0 || output >= static_cast<int>(g->outputs.size())) return nullptr;
    return g->outputs[static_cast<size_t>(output)].target.get();
}
int PlayableGraph::outputCount() const {
    GraphData* g = data();
    return g ? static_cast<int>(g->outputs.size()) : 0;
}

void PlayableGraph::evaluate(float delta) {
    GraphData* g = data();
    if (!g) return;
    // A negative, infinite or NaN step counts as 0, which still evaluates the pose at the current
    // times.
    if (!std::isfinite(delta) || delta < 0.0f) delta = 0.0f;
    g->evaluate(delta);
    g = data();
    // Carries out a destroy() asked for by a hook. When a hook itself called evaluate(), the count
    // is still above zero here and the outer call does it.
    if (g && g->destroyRequested && g->evaluating == 0) destroy();
}

void PlayableGraph::evaluatePlaying(float scaledDelta, float unscaledDelta) {
    Registry& r = registry();
    // Handles are collected first because hooks may create or destroy graphs, which changes the
    // vector being walked.
    std::vector<PlayableGraph> due;
    for (const auto& g : r.graphs)
        if (g && !g->destroyed && g->playing && g->mode != GraphTimeMode::Manual)
            due.push_back(PlayableGraph(g->id, g->gen));
    for (PlayableGraph& graph : due) {
        GraphData* g = graph.data();
        // A graph evaluated earlier in this loop may have stopped or destroyed this one.
        if (!g || !g->playing) continue;
        graph.evaluate(g->mode == GraphTimeMode::UnscaledGameTime ? unscaledDelta : scaledDelta);
    }
}
