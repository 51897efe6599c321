#include "engine/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {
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
    if (p >= kTransformPropertyCount) return;
    int t = trackIndex(path);
    if (c.empty()) {
        if (t < 0 || tracks_[t].curve[p] < 0) return;
        // Removing: the curve list is compacted and every index above it moves down by one.
        const int32_t removed = tracks_[t].curve[p];
        curves_.erase(curves_.begin() + removed);
        tracks_[t].curve[p] = -1;
        tracks_[t].mask &= static_cast<uint16_t>(~(1u << p));
        for (ClipTrack& tr : tracks_)
            for (int32_t& ci : tr.curve)
                if (ci > removed) --ci;
        if (tracks_[t].mask == 0) tracks_.erase(tracks_.begin() + t);
        recomputeLength();
        return;
    }
    // Share the time array of any curve keyed on the same times (the usual case: every curve of a
    // clip keyed once per frame).
    for (auto it = curves_.rbegin(); it != curves_.rend(); ++it)
        if (c.shareTimesWith(*it)) break;
    if (t < 0) {
        ClipTrack tr;
        tr.path = std::string(path);
        tr.curve.fill(-1);
        tracks_.push_back(std::move(tr));
        t = static_cast<int>(tracks_.size() - 1);
    }
    ClipTrack& tr = tracks_[t];
    if (tr.curve[p] >= 0) {
        curves_[tr.curve[p]] = std::move(c);
    } else {
        curves_.push_back(std::move(c));
        tr.curve[p] = static_cast<int32_t>(curves_.size() - 1);
        tr.mask |= static_cast<uint16_t>(1u << p);
    }
    recomputeLength();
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

void AnimationClip::clearCurves() {
    curves_.clear();
    tracks_.clear();
    length_ = 0.0f;
}

void AnimationClip::recomputeLength() {
    float len = 0.0f;
    for (const AnimationCurve& c : curves_) len = std::max(len, c.endTime());
    length_ = len;
}

void AnimationClip::addEvent(AnimationEvent e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

void AnimationClip::sample(float time, ClipPose& pose) const {
    if (!(time > 0.0f)) time = 0.0f;  // NaN too
    if (time > length_) time = length_;
    pose.tracks.resize(tracks_.size());
    // Curves sharing a time array share one located segment.
    const AnimationCurve::TimeArray* lastTimes = nullptr;
    AnimationCurve::Segment seg;
    auto value = [&](int32_t ci) {
        const AnimationCurve& c = curves_[ci];
        const AnimationCurve::TimeArray* times = c.times().get();
        if (times != lastTimes) {
            lastTimes = times;
            // Curves shorter than the clip clamp at their own ends.
            seg = AnimationCurve::locate(*times, time);
        }
        return c.evaluateAt(seg);
    };
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const ClipTrack& tr = tracks_[i];
        TrackPose& out = pose.tracks[i];
        out.mask = tr.mask;
        const int32_t* ci = tr.curve.data();
        if (ci[0] >= 0) out.position.x = value(ci[0]);
        if (ci[1] >= 0) out.position.y = value(ci[1]);
        if (ci[2] >= 0) out.position.z = value(ci[2]);
        if (ci[3] >= 0) out.rotation.x = value(ci[3]);
        if (ci[4] >= 0) out.rotation.y = value(ci[4]);
        if (ci[5] >= 0) out.rotation.z = value(ci[5]);
        if (ci[6] >= 0) out.rotation.w = value(ci[6]);
        if (ci[7] >= 0) out.scale.x = value(ci[7]);
        if (ci[8] >= 0) out.scale.y = value(ci[8]);
        if (ci[9] >= 0) out.scale.z = value(ci[9]);
    }
}

void AnimationClip::sampleOnto(SceneObject* object, float time) const {
    if (!object) return;
    ClipPose pose;
    sample(time, pose);
    ClipBinding(*this, object->transform()).apply(pose);
}

size_t AnimationClip::keyCount() const {
    size_t n = 0;
    for (const AnimationCurve& c : curves_) n += c.keyCount();
    return n;
}

double AnimationClip::keyStorageBytes() const {
    double b = 0;
    for (const AnimationCurve& c : curves_) b += c.storageBytes();
    return b;
}

Transform* resolveClipPath(Transform* root, std::string_view path) {
    if (!root) return nullptr;
    if (path.empty()) return root;
    return root->find(path);
}

ClipBinding::ClipBinding(const AnimationClip& clip, Transform* root) {
    targets_.reserve(clip.tracks().size());
    for (const ClipTrack& tr : clip.tracks()) targets_.emplace_back(resolveClipPath(root, tr.path));
}

void ClipBinding::apply(const ClipPose& pose) const {
    const size_t n = std::min(targets_.size(), pose.tracks.size());
    for (size_t i = 0; i < n; ++i) {
        Transform* t = targets_[i].get();
        if (!t) continue;
        TrackPose p = pose.tracks[i];
        p.fillMissingFrom(*t);
        if (p.mask & ClipTrack::kPositionBits) t->setLocalPosition(p.position);
        if (p.mask & ClipTrack::kRotationBits) t->setLocalRotation(p.rotation);
        if (p.mask & ClipTrack::kScaleBits) t->setLocalScale(p.scale);
    }
}
