// The legacy animation component's frame work: time advance, fades, ends, layered blending into
// the transforms, and clip events.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/EngineLog.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {
// Occurrences per event and frame are capped, so a huge delta on a tiny looping clip cannot
// flood the frame.
constexpr int kMaxCyclesPerFrame = 64;
constexpr uint16_t kAllComponents = (1u << kTransformPropertyCount) - 1;

bool admits(const ClipState& s, const Transform* bone) {
    const auto& mixing = s.mixingTransforms();
    if (mixing.empty()) return true;
    for (const ClipState::MixingTransform& m : mixing) {
        const Transform* t = m.transform.get();
        if (!t) continue;
        if (t == bone || (m.recursive && bone->isChildOf(t))) return true;
    }
    return false;
}
}  // namespace

void LegacyAnimation::bind() {
    bones_.clear();
    links_.assign(states_.size(), {});
    boundClips_.assign(states_.size(), nullptr);
    distinctBones_.assign(states_.size(), 1);
    bound_ = true;
    Transform* root = transform();
    if (!root) return;
    std::unordered_map<const Transform*, uint32_t> index;
    for (size_t i = 0; i < states_.size(); ++i) {
        const ClipState& s = *states_[i];
        const AnimationClip* clip = s.clip();
        boundClips_[i] = clip;
        if (!clip) continue;
        const std::vector<ClipTrack>& tracks = clip->tracks();
        for (size_t t = 0; t < tracks.size(); ++t) {
            // A path that does not exist below the object is skipped.
            Transform* bone = resolveClipPath(root, tracks[t].path);
            if (!bone || !admits(s, bone)) continue;
            auto [it, added] = index.emplace(bone, static_cast<uint32_t>(bones_.size()));
            if (added) bones_.emplace_back(bone);
            links_[i].push_back({it->second, static_cast<uint32_t>(t)});
        }
    }
    // Whether each state moves every bone at most once (see computeShares).
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < states_.size(); ++i) {
        seen.clear();
        for (const Link& l : links_[i]) seen.push_back(l.bone);
        std::sort(seen.begin(), seen.end());
        if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) distinctBones_[i] = 0;
    }
}

// Effective weight of each (state, link), from the highest layer down: a layer takes its states'
// weights out of what the layers above left of a bone, normalised when they sum above 1.
void LegacyAnimation::computeShares(std::vector<BoneShare>& share) {
    order_.clear();
    for (size_t i = 0; i < states_.size(); ++i) {
        const ClipState& s = *states_[i];
        if (s.enabled_ && s.weight_ > 0.0f && s.clip() && !links_[i].empty())
            order_.push_back(static_cast<uint32_t>(i));
    }
    // Highest layer first, insertion order within a layer; a plain sort with the index as the
    // tie-break keeps that order without the temporary buffer a stable sort takes every frame.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const int la = states_[a]->layer_, lb = states_[b]->layer_;
        return la != lb ? la > lb : a < b;
    });
    shares_.resize(states_.size());
    // A state alone that moves each of its bones once finds every bone untouched: remaining 1 and
    // a layer sum of its own weight, so all its shares are the same (the sums below are skipped,
    // and share is left as it was: it is scratch).
    if (order_.size() == 1 && distinctBones_[order_[0]]) {
        const uint32_t si = order_[0];
        const float w = states_[si]->weight_;
        shares_[si].assign(links_[si].size(), w * 1.0f / std::max(0.0f + w, 1.0f));
        return;
    }
    share.assign(bones_.size(), {});
    size_t g = 0;
    while (g < order_.size()) {
        size_t end = g + 1;
        while (end < order_.size() && states_[order_[end]]->layer_ == states_[order_[g]]->layer_) ++end;
        for (size_t k = g; k < end; ++k) {
            const float w = states_[order_[k]]->weight_;
            for (const Link& l : links_[order_[k]]) share[l.bone].layerSum += w;
        }
        for (size_t k = g; k < end; ++k) {
            const uint32_t si = order_[k];
            const float w = states_[si]->weight_;
            std::vector<float>& e = shares_[si];
            e.resize(links_[si].size());
            for (size_t n = 0; n < links_[si].size(); ++n) {
                const BoneShare& b = share[links_[si][n].bone];
                e[n] = w * b.remaining / std::max(b.layerSum, 1.0f);
            }
        }
        for (size_t k = g; k < end; ++k) {
            for (const Link& l : links_[order_[k]]) {
                BoneShare& b = share[l.bone];
                if (b.layerSum > 0.0f) {
                    b.remaining *= 1.0f - std::min(b.layerSum, 1.0f);
                    b.layerSum = 0.0f;
                }
            }
        }
        g = end;
    }
}

void LegacyAnimation::ensureBound() {
    if (bound_ && boundClips_.size() == states_.size()) {
        for (size_t i = 0; i < states_.size(); ++i)
            if (boundClips_[i] != states_[i]->clip() ||
                (boundClips_[i] && trackCounts_[i] != boundClips_[i]->tracks().size())) {
                bound_ = false;
                break;
            }
    } else {
        bound_ = false;
    }
    if (bound_) return;
    bind();
    trackCounts_.assign(states_.size(), 0);
    for (size_t i = 0; i < states_.size(); ++i)
        if (boundClips_[i]) trackCounts_[i] = boundClips_[i]->tracks().size();
}

void LegacyAnimation::evaluate() {
    ensureBound();
    std::vector<BoneShare>& share = boneShares_;
    computeShares(share);
    if (order_.empty()) return;
    // Each bone's reference is checked once per evaluation: nothing below destroys objects.
    live_.resize(bones_.size());
    for (size_t b = 0; b < bones_.size(); ++b) live_[b] = bones_[b].get();
    if (poses_.size() < states_.size()) poses_.resize(states_.size());
    if (order_.size() == 1 && writeSoleState(order_[0])) return;
    acc_.assign(bones_.size(), {});
    for (uint32_t si : order_) {
        const ClipState& s = *states_[si];
        ClipPose& pose = poses_[si];
        s.clip()->sample(s.sampleTime(), pose);
        const std::vector<Link>& links = links_[si];
        const std::vector<float>& e = shares_[si];
        for (size_t n = 0; n < links.size(); ++n) {
            const float w = e[n];
            if (!(w > 0.0f)) continue;
            Accum& a = acc_[links[n].bone];
            Transform* bone = live_[links[n].bone];
            if (!bone) continue;
            // Read in place when the clip animates every component (the usual case): a copy per
            // link costs more than the blend itself.
            const TrackPose* src = &pose.tracks[links[n].track];
            TrackPose filled;
            if ((src->mask & kAllComponents) != kAllComponents) {
                filled = *src;
                filled.fillMissingFrom(*bone);
                src = &filled;
            }
            const TrackPose& p = *src;
            if (p.mask & ClipTrack::kPositionBits) {
                a.position += p.position * w;
                a.positionWeight += w;
            }
            if (p.mask & ClipTrack::kRotationBits) {
                Quaternion q = p.rotation;
                // Quaternions of one bone are summed on one hemisphere.
                if (a.rotationWeight > 0.0f && Quaternion::dot(a.rotation, q) < 0.0f)
                    q = {-q.x, -q.y, -q.z, -q.w};
                a.rotation = {a.rotation.x + q.x * w, a.rotation.y + q.y * w, a.rotation.z + q.z * w,
                              a.rotation.w + q.w * w};
                a.rotationWeight += w;
            }
            if (p.mask & ClipTrack::kScaleBits) {
                a.scale += p.scale * w;
                a.scaleWeight += w;
            }
        }
    }
    constexpr size_t kAhead = 4;  // transforms are scattered heap objects: fetch a few ahead
    for (size_t b = 0; b < bones_.size(); ++b) {
        if (b + kAhead < bones_.size())
            if (const Transform* next = live_[b + kAhead]) __builtin_prefetch(&next->localPosition(), 1);
        const Accum& a = acc_[b];
        if (a.positionWeight <= 0.0f && a.rotationWeight <= 0.0f && a.scaleWeight <= 0.0f) continue;
        Transform* bone = live_[b];
        if (!bone) continue;
        // Dividing by the summed weight normalises bones whose shares sum below 1.
        if (a.positionWeight > 0.0f && a.rotationWeight > 0.0f && a.scaleWeight > 0.0f) {
            bone->setLocalPose(a.position / a.positionWeight, a.rotation, a.scale / a.scaleWeight);
            continue;
        }
        if (a.positionWeight > 0.0f) bone->setLocalPosition(a.position / a.positionWeight);
        if (a.rotationWeight > 0.0f) bone->setLocalRotation(a.rotation);
        if (a.scaleWeight > 0.0f) bone->setLocalScale(a.scale / a.scaleWeight);
    }
}

// One state alone at a full share on every bone it moves (the usual frame between cross-fades):
// its pose goes straight to the bones, with the blend's own arithmetic. The blend sums each value
// times 1 onto 0 and divides by 1, which leaves the value except that -0 becomes +0; adding 0
// does the same, so both ways write the same bits.
bool LegacyAnimation::writeSoleState(uint32_t si) {
    const std::vector<float>& e = shares_[si];
    for (float w : e)
        if (w != 1.0f) return false;
    const ClipState& s = *states_[si];
    ClipPose& pose = poses_[si];
    s.clip()->sample(s.sampleTime(), pose);
    const std::vector<Link>& links = links_[si];
    constexpr size_t kAhead = 4;  // transforms are scattered heap objects: fetch a few ahead
    for (size_t n = 0; n < links.size(); ++n) {
        if (n + kAhead < links.size())
            if (const Transform* next = live_[links[n + kAhead].bone])
                __builtin_prefetch(&next->localPosition(), 1);
        Transform* bone = live_[links[n].bone];
        if (!bone) continue;
        const TrackPose* src = &pose.tracks[links[n].track];
        TrackPose filled;
        if ((src->mask & kAllComponents) != kAllComponents) {
            filled = *src;
            filled.fillMissingFrom(*bone);
            src = &filled;
        }
        const TrackPose& p = *src;
        if ((p.mask & kAllComponents) == kAllComponents) {
            bone->setLocalPose(
                {p.position.x + 0.0f, p.position.y + 0.0f, p.position.z + 0.0f},
                {p.rotation.x + 0.0f, p.rotation.y + 0.0f, p.rotation.z + 0.0f, p.rotation.w + 0.0f},
                {p.scale.x + 0.0f, p.scale.y + 0.0f, p.scale.z + 0.0f});
            continue;
        }
        if (p.mask & ClipTrack::kPositionBits)
            bone->setLocalPosition({p.position.x + 0.0f, p.position.y + 0.0f, p.position.z + 0.0f});
        if (p.mask & ClipTrack::kRotationBits)
            bone->setLocalRotation(
                {p.rotation.x + 0.0f, p.rotation.y + 0.0f, p.rotation.z + 0.0f, p.rotation.w + 0.0f});
        if (p.mask & ClipTrack::kScaleBits)
            bone->setLocalScale({p.scale.x + 0.0f, p.scale.y + 0.0f, p.scale.z + 0.0f});
    }
    return true;
}

std::vector<LegacyAnimation::Contribution> LegacyAnimation::contributions(const Transform* bone) {
    std::vector<Contribution> out;
    if (!bone) return out;
    ensureBound();
    computeShares(boneShares_);
    uint32_t bi = UINT32_MAX;
    for (size_t b = 0; b < bones_.size(); ++b)
        if (bones_[b].get() == bone) bi = static_cast<uint32_t>(b);
    if (bi == UINT32_MAX) return out;
    float total = 0.0f;
    for (uint32_t si : order_) {
        const std::vector<Link>& links = links_[si];
        for (size_t n = 0; n < links.size(); ++n) {
            if (links[n].bone != bi || !(shares_[si][n] > 0.0f)) continue;
            out.push_back({states_[si].get(), shares_[si][n]});
            total += shares_[si][n];
            break;
        }
    }
    for (Contribution& c : out) c.weight /= total;
    return out;
}

void LegacyAnimation::sample() {
    evaluate();
}

void LegacyAnimation::fireEvents(ClipState& s, double from, double to) {
    const AnimationClip* clip = s.clip();
    if (!clip || clip->events().empty() || from == to) return;
    const bool forward = to > from;
    const double lo = std::min(from, to), hi = std::max(from, to);
    const double len = clip->length();
    const WrapMode wrap = s.effectiveWrapMode();
    // An event at the very start fires when play begins there.
    auto inside = [&](double t) {
        if (forward) return (t > lo || (lo == 0.0 && t == 0.0)) && t <= hi;
        return t >= lo && t < hi;
    };
    struct Hit {
        double at;
        const AnimationEvent* e;
    };
    std::vector<Hit> hits;
    // Occurrences first + k * period inside the frame's span, at most kMaxCyclesPerFrame of them.
    auto series = [&](double first, double period) {
        const double kFirst = std::ceil((lo - first) / period);
        const double kLast = std::floor((hi - first) / period);
        if (!std::isfinite(kFirst) || !std::isfinite(kLast) || kLast < kFirst) return;
        const int cycles = static_cast<int>(std::min(kLast - kFirst, double(kMaxCyclesPerFrame)));
        for (int n = 0; n <= cycles; ++n) {
            const double t = first + (kFirst + n) * period;
            if (inside(t)) hits.push_back({t, nullptr});
        }
    };
    for (const AnimationEvent& e : clip->events()) {
        const size_t before = hits.size();
        const double at = e.time;
        if (len > 0.0 && at <= len && (wrap == WrapMode::Loop || wrap == WrapMode::PingPong)) {
            if (wrap == WrapMode::Loop) {
                series(at, len);
            } else {
                series(at, 2.0 * len);
                if (at > 0.0 && at < len) series(2.0 * len - at, 2.0 * len);
            }
        } else if (inside(at)) {
            hits.push_back({at, nullptr});
        }
        for (size_t h = before; h < hits.size(); ++h) hits[h].e = &e;
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [forward](const Hit& a, const Hit& b) { return forward ? a.at < b.at : a.at > b.at; });
    for (const Hit& h : hits) events_.push_back({h.e->functionName, h.e->argument});
}

void LegacyAnimation::finishFrame() {
    for (auto& s : states_)
        if (s->stopAfterFrame_) s->stopNow();
    const size_t before = states_.size();
    std::erase_if(states_, [](const std::unique_ptr<ClipState>& s) {
        return s->queuedClone_ && !s->enabled_ && !s->queuePending_;
    });
    if (states_.size() != before) bound_ = false;
    startPending();
}

void LegacyAnimation::advance(float delta) {
    if (!std::isfinite(delta)) delta = 0.0f;
    startPending();
    events_.clear();
    for (auto& sp : states_) {
        ClipState& s = *sp;
        if (!s.enabled_) continue;
        const double from = s.time_;
        s.time_ += static_cast<double>(delta) * s.speed_;
        if (s.fading_) {
            // A fade ends on the frame its time runs out (allowing for the rounding of the sum).
            if (delta >= s.fadeLeft_ - 1e-6f) {
                s.weight_ = s.fadeTarget_;
                s.fading_ = false;
                if (s.stopWhenFaded_ && s.weight_ == 0.0f) s.stopAfterFrame_ = true;
            } else if (delta > 0.0f) {
                s.weight_ += (s.fadeTarget_ - s.weight_) * (delta / s.fadeLeft_);
                s.fadeLeft_ -= delta;
            }
        }
        if (s.effectiveWrapMode() == WrapMode::Once) {
            const float len = s.length();
            // The end pose is written this frame; the state stops after the evaluation.
            if (s.speed_ >= 0.0f ? s.time_ >= len : s.time_ <= 0.0) s.stopAfterFrame_ = true;
        }
        fireEvents(s, from, s.time_);
    }
    evaluate();
    finishFrame();
    if (events_.empty()) return;
    // Events go to the components of the animated object, after the pose is written; a handler
    // may destroy anything, this component included.
    const std::vector<Pending> pending = std::move(events_);
    events_.clear();
    SceneObject* obj = sceneObject();
    if (!obj) return;
    const WeakRef<SceneObject> self(obj);
    for (const Pending& p : pending) {
        SceneObject* o = self.get();
        if (!o) return;
        std::vector<WeakRef<Component>> targets(o->components().begin(), o->components().end());
        bool handled = false;
        for (const WeakRef<Component>& ref : targets) {
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            c->invokeHook("animation event",
                          [&] { handled = c->onMessage(p.function, p.argument) || handled; });
        }
        if (!handled)
            EngineLog::warning("AnimationEvent \"" + p.function + "\" on \"" + o->name() +
                               "\" has no receiver");
    }
}
