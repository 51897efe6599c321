/*
 * Records where a moving object has been as a list of timed world positions. Each late frame first
 * drops expired samples, then may add one, then checks whether the object should destroy itself.
 * Samples are appended with the current scaled time, which keeps the oldest in front.
 */
#include "engine/TrailRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

// hadSamples_ starts false in the copy, so autodestruct cannot fire before the copy has had a
// sample of its own.
TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : Renderer(o),
      minVertexDistance(o.minVertexDistance),
      startWidth(o.startWidth),
      endWidth(o.endWidth),
      widthMultiplier(o.widthMultiplier),
      startColor(o.startColor),
      endColor(o.endColor),
      autodestruct(o.autodestruct),
      time_(o.time_),
      emitting_(o.emitting_) {}

void TrailRenderer::setTime(float seconds) {
    if (!(seconds >= 0.0f)) {
        EngineLog::error("trail time must be a number >= 0; refused");
        return;
    }
    time_ = seconds;
}

Vector3 TrailRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::zero();
    return samples_[static_cast<size_t>(index)].position;
}

Bounds TrailRenderer::localBounds() const {
    const Transform* t = transform();
    if (samples_.empty() || !t) return Bounds();
    // Seeded with the first sample, since growing a default box could wrongly take in the local
    // origin.
    Bounds b(t->inverseTransformPoint(samples_[0].position), Vector3::zero());
    for (const Sample& s : samples_) b.encapsulate(t->inverseTransformPoint(s.position));
    return b;
}

void TrailRenderer::onLateFrame() {
    const float now = Time::time();
    // The comparison is strict: with a time of 5, a sample born at 2 is still kept at 7. With a
    // time of 0, a sample lasts until scaled time next advances.
    samples_.erase(std::remove_if(samples_.begin(), samples_.end(),
                                  [&](const Sample& s) { return now - s.born > time_; }),
                   samples_.end());
    const Transform* t = transform();
    if (emitting_ && t) {
        const Vector3 p = t->position();
        // Clamped because squaring would turn a distance of -2 into 4. At 0, a sample is added
        // every frame, even at rest.
        const float minStep = std::max(minVertexDistance, 0.0f);
        if (samples_.empty() || (p - samples_.back().position).sqrMagnitude() >= minStep * minStep)
            samples_.push_back({p, now});
    }
    if (!samples_.empty()) hadSamples_ = true;
    // While emitting, an emptied list refills just above, so this fires only once emission is off.
    // Samples removed by clear() count too.
    if (autodestruct && hadSamples_ && samples_.empty() && sceneObject()) Object::destroy(sceneObject());
}
