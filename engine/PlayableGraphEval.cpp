// Evaluation of playable graphs: the prepare pass (behaviours, time, done flags) and the process
// pass (poses of clips, mixers and layer mixers, written into the outputs' transforms).
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/PlayableGraphData.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// The output's source is at depth 0, so depths 0 to 256 are processed and anything deeper is
// logged and left out. The limit bounds the recursion of process.
constexpr int kMaxDepth = 256;

Quaternion scaled(const Quaternion& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
// Adds w * q to the sum, on the same side of the sphere as what is summed already.
void addRotation(Quaternion& sum, const Quaternion& q, float w) {
    // q and -q are the same rotation, but adding them with opposite signs would cancel. With a sum
    // of (0, 0, 0, 0.5), adding (0, 0, 0, -1) at weight 0.5 flips the sign and gives w = 1 instead
    // of 0. An empty sum has a dot of 0 and takes q as it is.
    const float sign = Quaternion::dot(sum, q) < 0.0f ? -1.0f : 1.0f;
    sum = {sum.x + q.x * w * sign, sum.y + q.y * w * sign, sum.z + q.z * w * sign, sum.w + q.w * w * sign};
}
// Rotations that cancel out leave a length near zero, where dividing would give huge or NaN
// components, so the fallback is used.
Quaternion normalizedOr(const Quaternion& q, const Quaternion& fallback) {
    const float len = std::sqrt(Quaternion::dot(q, q));
    return len > 1e-8f ? scaled(q, 1.0f / len) : fallback;
}

// The value of a weighted sum, what its weight lacks of 1 taken from rest.
Vector3 complete(const Vector3& sum, float w, const Vector3& rest) {
    // Weights 1 and 0.5 on values 2 and 5 sum to 4.5, and dividing by 1.5 gives 3. Below full
    // weight, value 8 at weight 0.25 sums to 2, and a rest of 4 adds 3, giving 5.
    if (w >= 1.0f) return sum / w;
    return sum + rest * (1.0f - w);
}
Quaternion complete(const Quaternion& sum, float w, const Quaternion& rest) {
    Quaternion q = sum;
    // Weights above 1 need no division here, because normalising the result removes any common
    // scale.
    if (w < 1.0f) addRotation(q, rest, 1.0f - w);
    return normalizedOr(q, rest);
}

// Only grows. New entries have weight 0, which the mixers and apply read as nothing contributed.
void ensure(Pose& pose, size_t n) {
    if (pose.size() < n) pose.resize(n);
}

template <class F>
void runHook(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        EngineLog::exception(std::string("PlayableBehaviour.prepareFrame: ") + e.what());
    } catch (...) {
        EngineLog::exception("PlayableBehaviour.prepareFrame: unknown exception");
    }
}

}  // namespace

// Gives, for each track of the clip, the index of its bone in this binding, or -1. The answer is
// cached per clip and rebuilt when the weak reference no longer yields this clip or the number of
// tracks has changed. Binding a new clip may add bones, so callers size their poses after this
// call.
const std::vector<int32_t>& Binding::map(const AnimationClip& clip) {
    ClipMap& m = clips[&clip];
    const std::vector<ClipTrack>& tracks = clip.tracks();
    if (m.source.get() == &clip && m.trackCount == tracks.size()) return m.bone;
    m.source = WeakRef<AnimationClip>(const_cast<AnimationClip*>(&clip));
    m.trackCount = tracks.size();
    m.bone.assign(tracks.size(), -1);
    Transform* top = root.get();
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Paths are shared between clips: two clips that animate the same path get the same bone
        // index, which is what lets a mixer blend them.
        auto found = byPath.find(tracks[i].path);
        if (found != byPath.end()) {
            m.bone[i] = found->second;
            continue;
        }
        // A path that does not exist below the animator is skipped (and not looked for again).
        Transform* t = top ? resolveClipPath(top, tracks[i].path) : nullptr;
        int32_t index = -1;
        if (t) {
            // The new index is the size before the push. The bone, path, rest and group lists are
            // parallel and must grow together.
            index = static_cast<int32_t>(bones.size());
            bones.emplace_back(t);
            paths.push_back(tracks[i].path);
            restPosition.push_back(t->localPosition());
            restRotation.push_back(t->localRotation());
            restScale.push_back(t->localScale());
            groups.push_back(0);
        }
        byPath.emplace(tracks[i].path, index);
        m.bone[i] = index;
    }
    return m.bone;
}

const std::vector<uint8_t>& Binding::admittedBy(uint64_t id, const AvatarMask& mask) {
    std::vector<uint8_t>& v = admitted[id];
    // Bones are only appended, so a differing size means that clips were bound since the answer
    // was made, or that this mask id is new; the list is then filled again.
    if (v.size() != bones.size()) {
        v.resize(bones.size());
        for (size_t b = 0; b < bones.size(); ++b) v[b] = mask.admits(paths[b]) ? 1 : 0;
    }
    return v;
}

Pose& GraphData::scratchAt(int depth) {
    while (static_cast<int>(scratch.size()) <= depth) scratch.emplace_back();
    Pose& p = scratch[static_cast<size_t>(depth)];
    // Clearing keeps the memory but makes the pose empty, which process tests for. Sibling inputs
    // share the buffer of their depth, so one input's pose must be used up before the next is
    // processed.
    p.clear();
    return p;
}

void GraphData::evaluate(float delta) {
    // While this is above zero, destroy() only records its request, which keeps the graph alive
    // under the hooks run by prepare.
    ++evaluating;
    ++evaluations;
    const uint64_t pass = evaluations;
    // Goes by index and copies the source, because a prepareFrame hook may add outputs and so move
    // the vector.
    for (size_t o = 0; o < outputs.size(); ++o) {
        const Playable source = outputs[o].source;
        if (source.isValid()) prepare(source, delta, pass);
    }
    for (Output& o : outputs) {
        Animator* animator = o.target.get();
        // A disabled animator's transforms aren't written, but its playables were prepared above,
        // so their time goes on.
        if (!animator || !animator->isActiveAndEnabled() || !o.source.isValid()) continue;
        Transform* root = animator->transform();
        if (o.binding.root.get() != root) {
            // Bones and rest poses belong to the old root, so a change of root starts an empty
            // binding and takes new rest poses as clips are bound.
            o.binding = Binding{};
            o.binding.root = WeakRef<Transform>(root);
        }
        Pose& pose = scratchAt(0);
        process(o.source, o.binding, pose, 0);
        apply(o, pose);
    }
    --evaluating;
}

void GraphData::prepare(Playable p, float delta, uint64_t pass) {
    Node* n = p.node();
    // A source shared by several outputs is advanced once per evaluation. Nodes start at pass 0
    // and the first evaluation is number 1, so a new node is not taken for visited.
    if (!n || n->pass == pass) return;
    n->pass = pass;
    if (n->behaviour) {
        PlayableBehaviour* b = n->behaviour.get();
        const FrameData info{delta, evaluations};
        runHook([&] { b->prepareFrame(p, info); });
        n = p.node();  // the hook may have destroyed it
        if (!n) return;
    }
    float childDelta = 0.0f;
    if (n->state == PlayState::Playing) {
        // With a delta of 0.02 and speed 2, time moves by 0.04 and the inputs receive 0.04; an
        // input with speed 0.5 then moves by 0.02.
        n->time += static_cast<double>(delta) * n->speed;
        // Being done doesn't stop the playable: its time and its inputs go on moving until it is
        // paused.
        if (!n->done && n->time >= n->duration) n->done = true;
        childDelta = static_cast<float>(static_cast<double>(delta) * n->speed);
    }
    for (size_t i = 0;; ++i) {
        // The node is looked up on every turn, since preparing an input may run hooks that resize
        // this node's ports or destroy it.
        n = p.node();
        if (!n || i >= n->inputs.size()) break;
        const Playable in = n->inputs[i];
        if (in.isValid()) prepare(in, childDelta, pass);
    }
}

void GraphData::process(Playable p, Binding& binding, Pose& out, int depth) {
    Node* n = p.node();
    if (!n) return;
    if (depth > kMaxDepth) {
        EngineLog::error("PlayableGraph: playables nested too deep; the rest is left out");
        return;
    }
    if (n->kind == PlayableKind::Clip) {
        AnimationClip* clip = n->clip.get();
        if (!clip) return;
        const float length = clip->length();
        // Wrapping applies to a local copy, and the node's own time goes on growing. A looping
        // clip of 2 seconds at time 5.5 is sampled at 1.5; one of length 0 is sampled at 0.
        float t = static_cast<float>(n->time);
        if (clip->wrapMode() == WrapMode::Loop)
            t = length > 0.0f ? MathUtil::repeat(t, length) : 0.0f;
        else if (clip->wrapMode() == WrapMode::PingPong)
            t = length > 0.0f ? MathUtil::pingPong(t, length) : 0.0f;
        else
            t = MathUtil::clamp(t, 0.0f, length);
        clip->sample(t, sampled);
        const std::vector<int32_t>& bones = binding.map(*clip);
        // Must follow map, which may just have added bones that the loop below writes to.
        ensure(out, binding.bones.size());
        for (size_t i = 0; i < bones.size() && i < sampled.tracks.size(); ++i) {
            const int32_t b = bones[i];
            if (b < 0) continue;
            const TrackPose& tp = sampled.tracks[i];
            PoseEntry& e = out[static_cast<size_t>(b)];
            const size_t bi = static_cast<size_t>(b);
            // Components a group's curves leave out come from the rest pose.
            if (tp.mask & ClipTrack::kPositionBits) {
                // Bits 0 to 2 of the track's mask stand for x, y and z. A mask with only bit 1 set
                // takes y from the clip and x and z from the rest pose.
                Vector3 v = binding.restPosition[bi];
                for (int c = 0; c < 3; ++c)
                    if (tp.mask & (1u << c)) v[c] = tp.position[c];
                e.position = v;
                e.positionWeight = 1.0f;
                // Set once and kept for the life of the binding, so apply goes on writing this
                // group, at its rest value, after the clip has lost its weight.
                binding.groups[bi] |= 1;
            }
            if (tp.mask & ClipTrack::kRotationBits) {
                const Quaternion& r = binding.restRotation[bi];
                Quaternion q{
                    (tp.mask & (1u << 3)) ? tp.rotation.x : r.x, (tp.mask & (1u << 4)) ? tp.rotation.y : r.y,
                    (tp.mask & (1u << 5)) ? tp.rotation.z : r.z, (tp.mask & (1u << 6)) ? tp.rotation.w : r.w};
                // Mixing curve components with rest components need not give a unit quaternion.
                e.rotation = normalizedOr(q, r);
                e.rotationWeight = 1.0f;
                binding.groups[bi] |= 2;
            }
            if (tp.mask & ClipTrack::kScaleBits) {
                Vector3 v = binding.restScale[bi];
                for (int c = 0; c < 3; ++c)
                    if (tp.mask & (1u << (7 + c))) v[c] = tp.scale[c];
                e.scale = v;
                e.scaleWeight = 1.0f;
                binding.groups[bi] |= 4;
            }
        }
        return;
    }

    // Process runs no hooks, so the node and its inputs stay as they are while it is walked.
    const std::vector<Playable>& inputs = n->inputs;
    const std::vector<float>& weights = n->weights;
    if (n->kind == PlayableKind::LayerMixer) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            // A layer can't count for more than full weight, so 1.5 acts as 1.
            const float w = MathUtil::clamp01(weights[i]);
            if (w <= 0.0f || !inputs[i].isValid()) continue;
            Pose& layer = scratchAt(depth + 1);
            process(inputs[i], binding, layer, depth + 1);
            // Processing the input may have bound new bones, so both poses are brought to the
            // current count before they are read side by side. The mask answer is fetched after
            // that for the same reason.
            ensure(out, binding.bones.size());
            ensure(layer, binding.bones.size());
            const AvatarMask* mask = i < n->masks.size() ? n->masks[i].get() : nullptr;
            const std::vector<uint8_t>* admitted = mask ? &binding.admittedBy(n->maskIds[i], *mask) : nullptr;
            for (size_t b = 0; b < out.size(); ++b) {
                if (admitted && !(*admitted)[b]) continue;
                const PoseEntry& l = layer[b];
                PoseEntry& o = out[b];
                // Each layer lays its value over what lies below it (the rest pose at the bottom);
                // at full weight it simply replaces it.
                if (l.positionWeight > 0.0f) {
                    // The layer's weight is scaled by how much of the value the layer carries. A
                    // layer at 0.5 whose pose has weight 0.5 gives t = 0.25, a quarter of the way
                    // from what lies below.
                    const float t = w * std::min(1.0f, l.positionWeight);
                    if (t >= 1.0f) {
                        o.position = l.position / l.positionWeight;
                    } else {
                        const Vector3 below = o.positionWeight > 0.0f ? complete(o.position, o.positionWeight,
                                                                                 binding.restPosition[b])
                                                                      : binding.restPosition[b];
                        o.position = Vector3::lerp(below, l.position / l.positionWeight, t);
                    }
                    // What was below has been completed with the rest pose, so the blended value
                    // is whole and the next layer takes it as it stands.
                    o.positionWeight = 1.0f;
                }
                if (l.rotationWeight > 0.0f) {
                    const float t = w * std::min(1.0f, l.rotationWeight);
                    if (t >= 1.0f) {
                        o.rotation = normalizedOr(l.rotation, binding.restRotation[b]);
                    } else {
                        const Quaternion below =
                            o.rotationWeight > 0.0f
                                ? complete(o.rotation, o.rotationWeight, binding.restRotation[b])
                                : binding.restRotation[b];
                        // If the layer's rotations cancelled out, the fallback is the value below,
                        // and the layer then changes nothing.
                        o.rotation = Quaternion::slerp(below, normalizedOr(l.rotation, below), t);
                    }
                    o.rotationWeight = 1.0f;
                }
                if (l.scaleWeight > 0.0f) {
                    const float t = w * std::min(1.0f, l.scaleWeight);
                    if (t >= 1.0f) {
                        o.scale = l.scale / l.scaleWeight;
                    } else {
                        const Vector3 below = o.scaleWeight > 0.0f
                                                  ? complete(o.scale, o.scaleWeight, binding.restScale[b])
                                                  : binding.restScale[b];
                        o.scale = Vector3::lerp(below, l.scale / l.scaleWeight, t);
                    }
                    o.scaleWeight = 1.0f;
                }
            }
        }
        return;
    }

    // Mixers and script playables add their inputs by weight.
    float total = 0.0f;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].isValid() && weights[i] > 0.0f) total += weights[i];
    // With normalisation, weights 1 and 3 become 0.25 and 0.75. Without it, weights 0.5 and 0.25
    // stay as they are, and the missing 0.25 is taken from the rest pose later.
    const float factor = n->normalize && total > 0.0f ? 1.0f / total : 1.0f;
    // One input at full weight into a pose nothing was added to yet: it is that input's pose.
    int contributing = 0;
    size_t only = 0;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (weights[i] * factor > 0.0f && inputs[i].isValid()) {
            ++contributing;
            only = i;
        }
    // Saves a buffer and an adding pass. It needs an empty pose, because a clip assigns its
    // entries and would overwrite what was already summed.
    if (contributing == 1 && weights[only] * factor == 1.0f && out.empty()) {
        process(inputs[only], binding, out, depth + 1);
        return;
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        const float w = weights[i] * factor;
        // Written as a negation so that a NaN weight is skipped too.
        if (!(w > 0.0f) || !inputs[i].isValid()) continue;
        Pose& in = scratchAt(depth + 1);
        process(inputs[i], binding, in, depth + 1);
        ensure(out, binding.bones.size());
        ensure(in, binding.bones.size());
        for (size_t b = 0; b < out.size(); ++b) {
            const PoseEntry& e = in[b];
            PoseEntry& o = out[b];
            if (e.positionWeight > 0.0f) {
                // The input's position is itself a weighted sum, so value and weight are both
                // scaled by w. An input of weight 0.5 mixed in at 0.5 counts 0.25 in the result.
                o.position += e.position * w;
                o.positionWeight += e.positionWeight * w;
            }
            if (e.rotationWeight > 0.0f) {
                addRotation(o.rotation, e.rotation, w);
                o.rotationWeight += e.rotationWeight * w;
            }
            if (e.scaleWeight > 0.0f) {
                o.scale += e.scale * w;
                o.scaleWeight += e.scaleWeight * w;
            }
        }
    }
}

void GraphData::apply(Output& o, const Pose& pose) {
    Binding& b = o.binding;
    for (size_t i = 0; i < b.bones.size(); ++i) {
        Transform* t = b.bones[i].get();
        if (!t) continue;
        static const PoseEntry kNone;
        // The pose may be shorter than the bone list, for instance when no input had weight this
        // frame. The empty entry then sends the animated groups back to rest.
        const PoseEntry& e = i < pose.size() ? pose[i] : kNone;
        // Groups that no clip has animated are left alone, so other code can move them freely.
        const uint8_t g = b.groups[i];
        if (g & 1)
            t->setLocalPosition(e.positionWeight > 0.0f
                                    ? complete(e.position, e.positionWeight, b.restPosition[i])
                                    : b.restPosition[i]);
        if (g & 2)
            t->setLocalRotation(e.rotationWeight > 0.0f
                                    ? complete(e.rotation, e.rotationWeight, b.restRotation[i])
                                    : b.restRotation[i]);
        if (g & 4)
            t->setLocalScale(e.scaleWeight > 0.0f ? complete(e.scale, e.scaleWeight, b.restScale[i])
                                                  : b.restScale[i]);
    }
}
