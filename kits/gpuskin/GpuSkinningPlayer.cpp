/*
 * Keeps the play clock of baked clips. Both play and crossFade go through start, which builds a
 * new current slot and, for a fade, copies the former one into the outgoing slot; advance then
 * moves both slots on and ends fades and once clips. Slots hold unwrapped seconds, and the
 * normalized and wrapped times are worked out from them on request. A table must be set and init
 * must succeed before start accepts a clip.
 */
#include "kits/gpuskin/GpuSkinningPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/AnimatedSet.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {
const std::vector<GpuSkinningClip>& noClips() {
    static const std::vector<GpuSkinningClip> none;
    return none;
}

std::string owner(const GpuSkinningPlayer& p) {
    const SceneObject* o = p.sceneObject();
    return "GpuSkinningPlayer on \"" + (o ? o->name() : std::string()) + "\"";
}
}  // namespace

// Leaves here too, so that a player destroyed while still enabled does not stay in the set.
GpuSkinningPlayer::~GpuSkinningPlayer() {
    AnimatedSet<GpuSkinningPlayer>::leave(this);
}

std::unique_ptr<Component> GpuSkinningPlayer::clone() const {
    return std::make_unique<GpuSkinningPlayer>(*this);
}

void GpuSkinningPlayer::onEnabled() {
    AnimatedSet<GpuSkinningPlayer>::join(this);
}

void GpuSkinningPlayer::onDisabled() {
    AnimatedSet<GpuSkinningPlayer>::leave(this);
}

void GpuSkinningPlayer::setOwnedAnimation(std::shared_ptr<GpuSkinningAnimation> table) {
    GpuSkinningAnimation* raw = table.get();
    setAnimation(raw);
    ownedAnimation_ = std::move(table);
}

void GpuSkinningPlayer::setAnimation(GpuSkinningAnimation* table) {
    // Setting the table the player already owns keeps that ownership; a different one, or null,
    // gives it up.
    if (ownedAnimation_.get() != table) ownedAnimation_.reset();
    animation_ = table;
    if (!table) initialised_ = false;
    // With played_ false the next crossFade has nothing to fade from and plays at once. The speed
    // is not reset.
    played_ = playing_ = fading_ = false;
    fadeLength_ = fadeElapsed_ = 0.0f;
    current_ = {};
    outgoing_ = {};
}

bool GpuSkinningPlayer::init() {
    if (initialised_) return true;
    if (!animation_) {
        EngineLog::error(owner(*this) + ": no baked clip table; the player cannot be prepared");
        return false;
    }
    initialised_ = true;
    return true;
}

const std::vector<GpuSkinningClip>& GpuSkinningPlayer::clips() const {
    const GpuSkinningAnimation* a = animation_.get();
    return a ? a->clips() : noClips();
}

bool GpuSkinningPlayer::hasAction(std::string_view clip) const {
    const GpuSkinningAnimation* a = animation_.get();
    return a && a->find(clip);
}

float GpuSkinningPlayer::animationLength(std::string_view clip) const {
    const GpuSkinningAnimation* a = animation_.get();
    const GpuSkinningClip* c = a ? a->find(clip) : nullptr;
    return c ? c->length : 0.0f;
}

void GpuSkinningPlayer::setSpeed(float s) {
    if (!std::isfinite(s)) {
        EngineLog::error(owner(*this) + ": speed " + std::to_string(s) + " refused; it must be finite");
        return;
    }
    speed_ = s;
}

float GpuSkinningPlayer::fadeWeight() const {
    // The length test also keeps the division below away from zero. A fade of 0.4 s that has run
    // 0.1 s gives 0.25.
    if (!fading_ || !(fadeLength_ > 0.0f)) return 1.0f;
    return MathUtil::clamp(fadeElapsed_ / fadeLength_, 0.0f, 1.0f);
}

bool GpuSkinningPlayer::play(std::string_view clip, WrapMode wrap, float speed, float beginTime) {
    return start(clip, wrap, speed, beginTime, 0.0f);
}

bool GpuSkinningPlayer::crossFade(std::string_view clip, float fadeLength, WrapMode wrap, float speed,
                                  float beginTime) {
    return start(clip, wrap, speed, beginTime, fadeLength);
}

bool GpuSkinningPlayer::start(std::string_view clip, WrapMode wrap, float speed, float beginTime,
                              float fadeLength) {
    if (!initialised_) {
        EngineLog::error(owner(*this) + ": \"" + std::string(clip) + "\" not played; init() has not run");
        return false;
    }
    const GpuSkinningAnimation* table = animation_.get();
    const GpuSkinningClip* baked = table ? table->find(clip) : nullptr;
    if (!baked) {
        EngineLog::warning(owner(*this) + ": no clip \"" + std::string(clip) + "\"; nothing played");
        return false;
    }
    // A refused speed does not stop the play: the clip starts at the speed already set. The
    // outgoing clip of a fade runs at this speed too, as both slots share speed_.
    setSpeed(speed);
    if (!std::isfinite(beginTime)) {
        EngineLog::error(owner(*this) + ": start point " + std::to_string(beginTime) + " of \"" +
                         std::string(clip) + "\" is not finite; it starts at 0");
        beginTime = 0.0f;
    }
    // The new slot is complete before current_ changes, so clip may be a view of the playing
    // clip's own name.
    Slot next;
    next.clip = *baked;
    next.wrap = wrap == WrapMode::Default ? baked->effectiveWrapMode() : wrap;
    // A fraction becomes seconds: 0.25 of a 2 s clip starts at 0.5 s. To play a once clip
    // backward, pass 1; from 0 it would end on the first advance.
    next.time = static_cast<double>(beginTime) * baked->length;
    // played_ is asked and not playing_, so a once clip that has already stopped can still fade
    // out from its end frame.
    if (played_ && fadeLength > 0.0f && std::isfinite(fadeLength)) {
        outgoing_ = current_;
        fading_ = true;
        fadeLength_ = fadeLength;
        fadeElapsed_ = 0.0f;
    } else {
        outgoing_ = {};
        fading_ = false;
        fadeLength_ = fadeElapsed_ = 0.0f;
    }
    current_ = std::move(next);
    played_ = playing_ = true;
    return true;
}

void GpuSkinningPlayer::advance(float delta) {
    if (!playing_ && !fading_) return;
    if (!std::isfinite(delta) || delta < 0.0f) delta = 0.0f;
    // Double precision keeps small frame steps from being rounded away when a looping clip has run
    // for long.
    const double step = static_cast<double>(delta) * speed_;
    if (fading_) {
        outgoing_.time += step;
        // The fade counts delta without speed_, so it also finishes when the clips run backward or
        // stand still at speed 0.
        fadeElapsed_ += delta;
        // A fade ends on the frame its time runs out (allowing for the rounding of the sum).
        if (fadeElapsed_ >= fadeLength_ - 1e-6f) {
            fading_ = false;
            outgoing_ = {};
        }
    }
    if (!playing_) return;
    current_.time += step;
    if (current_.wrap == WrapMode::Once) {
        const double len = current_.clip.length;
        // Speed 0 counts as forward: a clip held at time 0 does not end, unless its length is 0,
        // in which case the first advance ends it.
        const bool forward = speed_ >= 0.0f;
        if (forward ? current_.time >= len : current_.time <= 0.0) {
            // The clip stops on its end frame; there is nothing left to fade into.
            current_.time = forward ? len : 0.0;
            current_.ended = true;
            playing_ = false;
            fading_ = false;
            outgoing_ = {};
        }
    }
}

float GpuSkinningPlayer::Slot::normalizedTime() const {
    const double len = clip.length;
    if (len > 0.0) return static_cast<float>(time / len);
    return ended || time > 0.0 ? 1.0f : 0.0f;
}

float GpuSkinningPlayer::Slot::clipTime() const {
    const double l = clip.length;
    if (!(l > 0.0)) return 0.0f;
    double t = time;
    switch (wrap) {
        case WrapMode::Loop:
            // Rounding down keeps backward play in range too: at -0.5 s in a 2 s clip the floor is
            // -1 and the result 1.5 s.
            t -= std::floor(t / l) * l;
            break;
        case WrapMode::PingPong:
            // One period is there and back, twice the length. In a 2 s clip, time 3 is folded to 2
            // - |3 - 2| = 1 s, on the way back.
            t -= std::floor(t / (2.0 * l)) * (2.0 * l);
            t = l - std::fabs(t - l);
            break;
        // The remaining modes rely on the clamp below, which holds them on the first or last
        // frame.
        default:
            break;
    }
    return MathUtil::clamp(static_cast<float>(t), 0.0f, clip.length);
}
