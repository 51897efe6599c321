/*
 * Keeps curves in one flat list that the tracks index, and turns them into poses for transforms.
 * Edits keep the indices, masks and length in step and mark the sampling layout stale; the next
 * sample regroups the keys before it reads them. Sampling writes curve values straight into the
 * pose through byte offsets, and each track's mask tells which components came from a curve. A
 * binding then matches pose entries to transforms by track index alone, so clip, pose and binding
 * must agree on the order of tracks.
 */
#include "engine/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {
// In the order of TransformProperty: both lookups below cast between the enum and an index into
// this table.
constexpr std::array<std::string_view, kTransformPropertyCount> kPropertyNames = {
    "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z", "m_LocalRotation.x", "m_LocalRotation.y",
    "m_LocalRotation.z", "m_LocalRotation.w", "m_LocalScale.x",    "m_LocalScale.y",    "m_LocalScale.z"};
}  // namespace

bool parseTransformProperty(std::string_view name, TransformProperty& out) {
    for (size_t i = 0; i < kPropertyNames.size(); ++i) {
        if (kPropertyNames[i] == name) {
            out = static_cast<TransformProperty>(i);
            return true;
        }
    }
    return false;
}

std::string_view transformPropertyName(TransformProperty p) {
    const auto i = static_cast<size_t>(p);
    return i < kPropertyNames.size() ? kPropertyNames[i] : std::string_view{};
}

void TrackPose::fillMissingFrom(const Transform& t) {
    // Ten low bits, 0x3FF. Bit p stands for property p, so the tests below follow the enum order:
    // 1, 2, 4 for position, 8 to 64 for rotation, 128 to 512 for scale.
    const uint16_t all = (1u << kTransformPropertyCount) - 1;
    if ((mask & all) == all) return;
    const Vector3& p = t.localPosition();
    const Quaternion& q = t.localRotation();
    const Vector3& s = t.localScale();
    if (!(mask & 1)) position.x = p.x;
    if (!(mask & 2)) position.y = p.y;
    if (!(mask & 4)) position.z = p.z;
    if (!(mask & 8)) rotation.x = q.x;
    if (!(mask & 16)) rotation.y = q.y;
    if (!(mask & 32)) rotation.z = q.z;
    if (!(mask & 64)) rotation.w = q.w;
    if (!(mask & 128)) scale.x = s.x;
    if (!(mask & 256)) scale.y = s.y;
    if (!(mask & 512)) scale.z = s.z;
}

AnimationClip::AnimationClip(std::string name) : Object(std::move(name)) {}

void AnimationClip::setFrameRate(float fps) {
    // The isfinite test is needed for NaN, which would pass the comparison with 0.
    if (!std::isfinite(fps) || fps <= 0.0f) {
        EngineLog::error("AnimationClip \"" + name() + "\": frame rate " + std::to_string(fps) +
                         " refused; it must be above 0");
        return;
    }
    frameRate_ = fps;
}

int AnimationClip::trackIndex(std::string_view path) const {
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].path == path) return static_cast<int>(i);
    return -1;
}

void AnimationClip::setCurve(std::string_view path, TransformProperty property, AnimationCurve c) {
    const auto p = static_cast<size_t>(property);
    // A value cast from outside the enum would index past the track's curve array.
    if (p >= kTransformPropertyCount) return;
    int t = trackIndex(path);
    if (c.empty()) {
        // Removing a curve that was never bound leaves the sampling layout valid, so nothing is
        // rebuilt.
        if (t < 0 || tracks_[t].curve[p] < 0) return;
        // Removing: the curve list is compacted and every index above it moves down by one.
        const int32_t removed = tracks_[t].curve[p];
        curves_.erase(curves_.begin() + removed);
        tracks_[t].curve[p] = -1;
        tracks_[t].mask &= static_cast<uint16_t>(~(1u << p));
        // With curves 0, 1 and 2 and curve 1 removed, the component that held 2 now holds 1.
        // Components at -1 are never above the removed index and stay as they are.
        for (ClipTrack& tr : tracks_)
            for (int32_t& ci : tr.curve)
                if (ci > removed) --ci;
        // A track without curves goes too, which shifts the later tracks down by one; poses and
        // bindings made earlier no longer line up with them.
        if (tracks_[t].mask == 0) tracks_.erase(tracks_.begin() + t);
        recomputeLength();
        return;
    }
    // Share the time array of any curve keyed on the same times (the usual case: every curve of a
    // clip keyed once per frame).
    for (auto it = curves_.rbegin(); it != curves_.rend(); ++it)
        if (c.shareTimesWith(*it)) break;
    // The track is made only now, so a removal never leaves an empty one behind.
    if (t < 0) {
        ClipTrack tr;
        tr.path = std::string(path);
        tr.curve.fill(-1);
        tracks_.push_back(std::move(tr));
        t = static_cast<int>(tracks_.size() - 1);
    }
    ClipTrack& tr = tracks_[t];
    if (tr.curve[p] >= 0) {
        // The curve replaced may have been the longest, so the length has to be worked out again
        // from all of them.
        curves_[tr.curve[p]] = std::move(c);
        recomputeLength();
    } else {
        // A curve added can only lengthen the clip: no walk over every curve (clips are built
        // curve by curve, hundreds of them).
        const float end = c.endTime();
        curves_.push_back(std::move(c));
        tr.curve[p] = static_cast<int32_t>(curves_.size() - 1);
        tr.mask |= static_cast<uint16_t>(1u << p);
        // The new curve has no slot in the existing groups; dropping them makes the next sample
        // pack again.
        packed_ = false;
        groups_.clear();
        length_ = std::max(length_, end);
    }
}

bool AnimationClip::setCurve(std::string_view path, std::string_view propertyName, AnimationCurve c) {
    TransformProperty p;
    if (!parseTransformProperty(propertyName, p)) {
        EngineLog::error("AnimationClip \"" + name() + "\": no transform property \"" +
                         std::string(propertyName) + "\"; the curve for \"" + std::string(path) +
                         "\" is not bound");
        return false;
    }
    setCurve(path, p, std::move(c));
    return true;
}

const AnimationCurve* AnimationClip::curve(std::string_view path, TransformProperty property) const {
    const int t = trackIndex(path);
    const auto p = static_cast<size_t>(property);
    if (t < 0 || p >= kTransformPropertyCount || tracks_[t].curve[p] < 0) return nullptr;
    return &curves_[tracks_[t].curve[p]];
}

// Events, frame rate and wrap mode are kept.
void AnimationClip::clearCurves() {
    curves_.clear();
    tracks_.clear();
    recomputeLength();
}

void AnimationClip::recomputeLength() {
    // Every curve change passes here: the sampling layout is rebuilt on the next sample.
    packed_ = false;
    // The groups hold raw pointers into storage that only the curves keep alive, so they may not
    // outlast a change of curves.
    groups_.clear();
    float len = 0.0f;
    // Starting from 0 keeps the length from going negative when every key lies before time 0.
    for (const AnimationCurve& c : curves_) len = std::max(len, c.endTime());
    length_ = len;
}

void AnimationClip::addEvent(AnimationEvent e) {
    // The search finds the first event strictly later than the new one, so an event added at 2 to
    // events at 1, 2 and 3 lands behind the existing 2.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

namespace {
// Byte offset of property p's float inside a TrackPose.
size_t componentOffset(uint32_t p) {
    // Property 5 is the third rotation component: the offset of rotation plus 2 floats, 8 bytes.
    if (p < 3) return offsetof(TrackPose, position) + p * sizeof(float);
    if (p < 7) return offsetof(TrackPose, rotation) + (p - 3) * sizeof(float);
    return offsetof(TrackPose, scale) + (p - 7) * sizeof(float);
}
// The offsets hold only while the components are plain floats laid end to end; a padded vector
// type has to fail here instead of sampling into the wrong place.
static_assert(std::is_standard_layout_v<TrackPose> && sizeof(Vector3) == 3 * sizeof(float) &&
              sizeof(Quaternion) == 4 * sizeof(float));
}  // namespace

// Works in two passes: the first sorts the curves into groups, the second copies each group's keys
// into a block. The member count must be final before a block can be sized and its rows laid out.
void AnimationClip::pack() const {
    groups_.clear();
    for (size_t ti = 0; ti < tracks_.size(); ++ti) {
        for (uint32_t p = 0; p < kTransformPropertyCount; ++p) {
            const int32_t ci = tracks_[ti].curve[p];
            if (ci < 0) continue;
            const AnimationCurve& c = curves_[ci];
            // Groups are matched by the address of the time array, not its contents. This works
            // because setCurve has already made curves with equal times share one array.
            const AnimationCurve::TimeArray* times = c.times().get();
            const bool tangents = c.hasTangents();
            SampleGroup* g = nullptr;
            // Clips have one or two time arrays as a rule; search from the latest group.
            for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
                if (it->times == times && it->tangents == tangents) {
                    g = &*it;
                    break;
                }
            if (!g) {
                groups_.push_back({times, tangents, {}, {}, nullptr});
                // push_back may move the groups, so the pointer is taken afterwards and looked up
                // afresh for each curve.
                g = &groups_.back();
            }
            g->slots.push_back(static_cast<uint32_t>(ti * sizeof(TrackPose) + componentOffset(p)));
            g->curves.push_back(ci);
        }
    }
    for (SampleGroup& g : groups_) {
        const size_t keys = g.times->size(), members = g.curves.size(), stride = g.tangents ? 3 : 1;
        auto block = std::make_shared<AnimationCurve::KeyBlock>(keys * members * stride, 0.0f);
        for (size_t m = 0; m < members; ++m) {
            const AnimationCurve& c = curves_[g.curves[m]];
            for (size_t k = 0; k < keys; ++k) {
                // Reading through key() works whichever layout the curve is in, so a curve still
                // reading from the block of an earlier pack is copied correctly.
                const Keyframe key = c.key(k);
                // With 2 members and tangents, key 1 of member 1 starts at float (1 * 2 + 1) * 3 =
                // 9.
                float* e = &(*block)[(k * members + m) * stride];
                e[0] = key.value;
                if (stride == 3) {
                    e[1] = key.inTangent;
                    e[2] = key.outTangent;
                }
            }
        }
        // The curves read their keys from the block from now on; their own arrays go.
        for (size_t m = 0; m < members; ++m)
            curves_[g.curves[m]].adoptBlock(block, m * stride, static_cast<uint32_t>(members * stride));
        g.rows = block->data();
        g.slots.shrink_to_fit();
        g.curves.shrink_to_fit();
    }
    packed_ = true;
}

void AnimationClip::sample(float time, ClipPose& pose) const {
    if (!(time > 0.0f)) time = 0.0f;  // NaN too
    if (time > length_) time = length_;
    // A reused pose keeps its old values here. Only components set in the mask are written below,
    // so the others must not be read as samples.
    pose.tracks.resize(tracks_.size());
    for (size_t i = 0; i < tracks_.size(); ++i) pose.tracks[i].mask = tracks_[i].mask;
    if (!packed_) pack();
    // Members write through their byte offsets into the pose's tracks.
    char* out = reinterpret_cast<char*>(pose.tracks.data());
    // The same arithmetic as AnimationCurve::evaluateAt, a group at a time.
    for (const SampleGroup& g : groups_) {
        // Curves shorter than the clip clamp at their own ends.
        const AnimationCurve::Segment s = AnimationCurve::locate(*g.times, time);
        const size_t members = g.slots.size(), stride = g.tangents ? 3 : 1;
        // In a group of 10 members without tangents, segment 4 has its first row at float 40 and
        // its second at float 50.
        const float* row0 = g.rows + s.index * members * stride;
        const uint32_t* slot = g.slots.data();
        // On or before the first key, and from the last key on, one key's value is held. The test
        // must come before row1 is used, since the last key has no row after it.
        if (s.dt == 0.0f || s.index + 1 >= g.times->size()) {
            for (size_t m = 0; m < members; ++m) *reinterpret_cast<float*>(out + slot[m]) = row0[m * stride];
        } else if (!g.tangents) {
            // Zero tangents cancel the tangent terms of the cubic, but the result still eases: a
            // quarter into the segment h01 is 0.15625, not 0.25.
            const float* row1 = row0 + members;
            for (size_t m = 0; m < members; ++m) {
                const float v0 = row0[m];
                *reinterpret_cast<float*>(out + slot[m]) = v0 + (row1[m] - v0) * s.h01;
            }
        } else {
            const float* row1 = row0 + members * 3;
            for (size_t m = 0; m < members; ++m) {
                const float v0 = row0[m * 3], v1 = row1[m * 3];
                const float m0 = row0[m * 3 + 2], m1 = row1[m * 3 + 1];  // out of key i, in of key i + 1
                const float lerp = v0 + (v1 - v0) * s.h01;
                // A tangent that is not finite makes the segment a step.
                *reinterpret_cast<float*>(out + slot[m]) =
                    !std::isfinite(m0) || !std::isfinite(m1) ? v0 : lerp + s.h10dt * m0 + s.h11dt * m1;
            }
        }
    }
}

void AnimationClip::sampleOnto(SceneObject* object, float time) const {
    if (!object) return;
    ClipPose pose;
    sample(time, pose);
    // Paths are resolved anew on every call; to sample one object repeatedly, keep a ClipBinding
    // and a ClipPose.
    ClipBinding(*this, object->transform()).apply(pose);
}

size_t AnimationClip::keyCount() const {
    size_t n = 0;
    for (const AnimationCurve& c : curves_) n += c.keyCount();
    return n;
}

double AnimationClip::keyStorageBytes() const {
    double b = 0;
    // Each curve reports only its share of storage held in common, hence the fractional sum.
    for (const AnimationCurve& c : curves_) b += c.storageBytes();
    // The sampling index: an offset and a curve index per curve.
    for (const SampleGroup& g : groups_)
        b += static_cast<double>(g.slots.capacity() * sizeof(uint32_t) +
                                 g.curves.capacity() * sizeof(int32_t));
    return b;
}

Transform* resolveClipPath(Transform* root, std::string_view path) {
    if (!root) return nullptr;
    if (path.empty()) return root;
    return root->find(path);
}

ClipBinding::ClipBinding(const AnimationClip& clip, Transform* root) {
    targets_.reserve(clip.tracks().size());
    // Unresolved paths are stored as null instead of being left out, so that targets_ stays
    // parallel to the clip's tracks.
    for (const ClipTrack& tr : clip.tracks()) targets_.emplace_back(resolveClipPath(root, tr.path));
}

void ClipBinding::apply(const ClipPose& pose) const {
    // Guards against a pose whose track count differs from the binding's; the surplus on either
    // side is ignored.
    const size_t n = std::min(targets_.size(), pose.tracks.size());
    for (size_t i = 0; i < n; ++i) {
        Transform* t = targets_[i].get();
        // Also skips a transform destroyed since the binding was made, as the weak reference then
        // gives null.
        if (!t) continue;
        // Completed in a copy, because the missing components come from this target and the same
        // pose may be applied to other objects.
        TrackPose p = pose.tracks[i];
        p.fillMissingFrom(*t);
        // The setters take whole values: with only y animated the mask is 2, x and z have just
        // been read from the transform, and rotation and scale are not written at all.
        if (p.mask & ClipTrack::kPositionBits) t->setLocalPosition(p.position);
        if (p.mask & ClipTrack::kRotationBits) t->setLocalRotation(p.rotation);
        if (p.mask & ClipTrack::kScaleBits) t->setLocalScale(p.scale);
    }
}
