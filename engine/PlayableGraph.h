// Playable graphs: trees of playables (clip players, mixers, layer mixers and script playables
// that carry a behaviour of their own) whose outputs drive an animator's transforms. A graph
// that plays is evaluated once per frame in the frame loop's animation phase; a manual one only
// by evaluate(). Each evaluation has two passes:
// - prepare: from every output's source down through the inputs, each script behaviour's
//   prepareFrame runs (it may connect, disconnect, reweight or destroy playables), then a
//   playing playable's time moves by the delta times its speed; a playable whose time reaches
//   its duration is marked done. The delta handed down to the inputs is the parent's delta times
//   the parent's speed; a paused playable's inputs get 0.
// - process: the pose of each output's source: a clip playable samples its clip at its time
//   (looping and ping-pong clips wrap, the others clamp); a mixer, and a script playable with
//   inputs, adds its inputs' poses by their weights (a mixer made with normalisation divides by
//   the weights' sum when it is above 0); a layer mixer lays each layer over those below by its
//   weight, within the layer's mask. Where a pose carries less than full weight, the rest comes
//   from the transform's rest pose, taken when the output first bound it; a value group that a
//   clip of the output ever animated and that nothing weighs on this frame is set to its rest.
// Playables and graphs are handles: a destroyed one is invalid, and a handle never revives when
// its slot is reused. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

class AnimationClip;
class Animator;
class AvatarMask;
class PlayableGraph;
struct GraphData;

enum class PlayState : uint8_t { Paused, Playing };
// Which clock drives a playing graph: scaled frame time, unscaled frame time, or none (manual).
enum class GraphTimeMode : uint8_t { GameTime, UnscaledGameTime, Manual };
enum class PlayableKind : uint8_t { Clip, Mixer, LayerMixer, Script };

class Playable {
public:
    Playable() = default;
    static Playable null() { return {}; }

    bool isValid() const;
    bool isNull() const { return !isValid(); }
    PlayableKind kind() const;
    PlayableGraph graph() const;

    int inputCount() const;
    // Growing adds free ports of weight 0; shrinking disconnects the ports cut off.
    void setInputCount(int n);
    // The playable connected to port, or a null playable (also for a port beyond the count).
    Playable input(int port) const;
    float inputWeight(int port) const;
    void setInputWeight(int port, float weight);
    // The playables this one feeds (at most one per output port: playables have one output).
    Playable output() const;

    // Local time in seconds; setting it leaves the done flag alone.
    double time() const;
    void setTime(double t);
    double speed() const;
    void setSpeed(double s);
    // The time at which the playable is done; unlimited by default.
    double duration() const;
    void setDuration(double d);
    PlayState playState() const;
    void play();
    void pause();
    bool isDone() const;
    void setDone(bool done);

    // Clip playables.
    AnimationClip* clip() const;
    bool applyFootIK() const;
    void setApplyFootIK(bool on);
    bool applyPlayableIK() const;
    void setApplyPlayableIK(bool on);

    // Layer mixers: a layer's mask (copied; an empty mask lets everything through).
    void setLayerMask(int layer, const AvatarMask& mask);
    const AvatarMask* layerMask(int layer) const;

    // Script playables: the behaviour they carry.
    class PlayableBehaviour* behaviour() const;

    bool operator==(const Playable& o) const {
        return graph_ == o.graph_ && slot_ == o.slot_ && gen_ == o.gen_;
    }
    bool operator!=(const Playable& o) const { return !(*this == o); }

private:
    friend class PlayableGraph;
    friend struct GraphData;
    Playable(uint32_t graph, uint32_t slot, uint32_t gen) : graph_(graph), slot_(slot), gen_(gen) {}
    struct Node* node() const;

    uint32_t graph_ = 0;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

struct FrameData {
    float deltaTime = 0.0f;  // seconds this playable advances this evaluation (before its speed)
    uint64_t frame = 0;      // evaluations of the graph so far, this one included
};

// What a script playable carries. The hooks run on the main thread, inside the graph's
// evaluation or its play and stop; an exception escaping one is logged and ends only that hook.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void onPlayableCreate(Playable self) {}
    virtual void prepareFrame(Playable self, const FrameData& info) {}
    virtual void onGraphStart(Playable self) {}
    virtual void onGraphStop(Playable self) {}
    virtual void onPlayableDestroy(Playable self) {}
};

class PlayableGraph {
public:
    PlayableGraph() = default;
    static PlayableGraph create(std::string name = {});

    bool isValid() const;
    // Destroys every playable (their behaviours' destroy hooks run) and the outputs.
    void destroy();
    const std::string& name() const;

    GraphTimeMode timeUpdateMode() const;
    void setTimeUpdateMode(GraphTimeMode mode);
    // Playing graphs are evaluated every frame (unless manual); start and stop run the script
    // behaviours' graph hooks.
    void play();
    void stop();
    bool isPlaying() const;
    // One prepare and process pass, the playables moving by delta seconds.
    void evaluate(float delta = 0.0f);
    uint64_t evaluations() const;

    Playable createClip(AnimationClip* clip);
    Playable createMixer(int inputCount = 0, bool normalizeWeights = false);
    Playable createLayerMixer(int inputCount = 0);
    // The graph owns the behaviour; its create hook runs before this answers.
    Playable createScript(std::unique_ptr<PlayableBehaviour> behaviour, int inputCount = 0);

    // Connects source to dest's port (grown when needed) with weight. Refused with an error, and
    // false, when either is invalid or of another graph, the port is taken, the source already
    // feeds a playable, or the link would make a cycle.
    bool connect(Playable source, Playable dest, int destPort, float weight = 0.0f);
    void disconnect(Playable dest, int destPort);
    void destroyPlayable(Playable p);
    // Destroys p and everything that feeds it.
    void destroySubgraph(Playable p);
    int playableCount() const;

    // An animation output: evaluation writes the source's pose into the animator's transforms.
    // Answers its index.
    int addAnimationOutput(std::string name, Animator* target);
    void setOutputSource(int output, Playable source);
    Playable outputSource(int output) const;
    Animator* outputTarget(int output) const;
    int outputCount() const;

    bool operator==(const PlayableGraph& o) const { return id_ == o.id_ && gen_ == o.gen_; }

    // Every graph that is playing, evaluated by the animation phase (frame loop hook).
    static void evaluatePlaying(float scaledDelta, float unscaledDelta);

private:
    friend class Playable;
    friend struct GraphData;
    PlayableGraph(uint32_t id, uint32_t gen) : id_(id), gen_(gen) {}
    GraphData* data() const;

    uint32_t id_ = 0;
    uint32_t gen_ = 0;
};
