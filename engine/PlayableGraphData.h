// The inside of playable graphs (engine/PlayableGraph.h): nodes, outputs and the bindings of
// outputs to an animator's transforms. For the graph's own files only.
#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/Math.h"
#include "engine/PlayableGraph.h"

struct Node {
    uint32_t gen = 0;
    PlayableKind kind = PlayableKind::Mixer;
    std::vector<Playable> inputs;
    std::vector<float> weights;
    Playable output;
    double time = 0.0;
    double speed = 1.0;
    double duration = std::numeric_limits<double>::infinity();
    PlayState state = PlayState::Playing;
    bool done = false;
    uint64_t pass = 0;  // the last prepare pass that visited it
    WeakRef<AnimationClip> clip;
    bool footIK = true;
    bool playableIK = false;
    bool normalize = false;
    std::vector<std::unique_ptr<AvatarMask>> masks;  // layer mixers: per layer, null for none
    std::vector<uint64_t> maskIds;                   // per layer: the id of its mask (masks never change)
    std::unique_ptr<PlayableBehaviour> behaviour;
};

// One animated value group set of a transform, as weighted sums: the value is sum / weight, and
// what weight lacks of 1 comes from the rest pose.
struct PoseEntry {
    Vector3 position;
    Quaternion rotation{0, 0, 0, 0};
    Vector3 scale;
    float positionWeight = 0.0f, rotationWeight = 0.0f, scaleWeight = 0.0f;
};
using Pose = std::vector<PoseEntry>;

// An output's transforms: one per clip path seen, with its rest pose (the local values when it
// was first bound) and, per clip, the transform of each of its tracks (-1: path not found).
struct Binding {
    WeakRef<Transform> root;
    std::vector<WeakRef<Transform>> bones;
    std::vector<std::string> paths;
    std::vector<Vector3> restPosition;
    std::vector<Quaternion> restRotation;
    std::vector<Vector3> restScale;
    // Per bone, the value groups some clip animated (1 position, 2 rotation, 4 scale): the
    // animator owns them, and writes their rest values in frames where nothing weighs on them.
    std::vector<uint8_t> groups;
    std::unordered_map<std::string, int32_t> byPath;
    struct ClipMap {
        WeakRef<AnimationClip> source;  // a reused address is not the same clip
        size_t trackCount = 0;
        std::vector<int32_t> bone;
    };
    std::unordered_map<const AnimationClip*, ClipMap> clips;
    // Per mask id, which bones the mask admits (answered once per bone, not per frame).
    std::unordered_map<uint64_t, std::vector<uint8_t>> admitted;

    const std::vector<int32_t>& map(const AnimationClip& clip);
    const std::vector<uint8_t>& admittedBy(uint64_t id, const AvatarMask& mask);
};

struct Output {
    std::string name;
    WeakRef<Animator> target;
    Playable source;
    Binding binding;
};

struct GraphData {
    uint32_t id = 0;
    uint32_t gen = 0;
    std::string name;
    GraphTimeMode mode = GraphTimeMode::GameTime;
    bool playing = false;
    bool destroyed = false;
    bool destroyRequested = false;
    int evaluating = 0;
    uint64_t evaluations = 0;
    std::vector<std::unique_ptr<Node>> nodes{1};  // slot 0 stays empty: the null playable
    std::vector<uint32_t> freeSlots;
    std::vector<Output> outputs;

    static GraphData* get(uint32_t id, uint32_t gen);
    static GraphData* byId(uint32_t id);
    Node* node(uint32_t slot, uint32_t gen);
    Playable add(std::unique_ptr<Node> n);
    void remove(Playable p);
    void forEachBehaviour(const std::function<void(PlayableBehaviour&, Playable)>& fn);

    void evaluate(float delta);

private:
    // Pose buffers reused across evaluations, one per nesting depth (a deque: deeper ones are
    // added without moving those in use), and the samples of one clip.
    std::deque<Pose> scratch;
    ClipPose sampled;
    Pose& scratchAt(int depth);

    void prepare(Playable p, float delta, uint64_t pass);
    void process(Playable p, Binding& binding, Pose& out, int depth);
    void apply(Output& o, const Pose& pose);
};
