// A trail behind a moving object: while emitting, its object's world position is sampled after
// each frame's updates whenever it has moved at least the minimum vertex distance from the last
// sample, and samples older than the trail's time are dropped. Headless: nothing is drawn; the
// samples are the observable state.
#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"

class TrailRenderer : public Renderer {
    ENGINE_COMPONENT(TrailRenderer)
    ENGINE_CLONEABLE(TrailRenderer)
public:
    TrailRenderer() = default;
    // A copy takes the settings, not the samples.
    TrailRenderer(const TrailRenderer& other);

    // Seconds a sample lives; NaN and negative values are refused with an error.
    float time() const { return time_; }
    void setTime(float seconds);
    // Whether new samples are taken (old ones still age out).
    bool emitting() const { return emitting_; }
    void setEmitting(bool on) { emitting_ = on; }
    float minVertexDistance = 0.1f;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // Destroy the object once it has no samples left after having had some.
    bool autodestruct = false;

    // Drops every sample.
    void clear() { samples_.clear(); }
    int positionCount() const { return static_cast<int>(samples_.size()); }
    // Oldest first; out of range reads (0, 0, 0).
    Vector3 getPosition(int index) const;

    Bounds localBounds() const override;
    void onLateFrame() override;

private:
    struct Sample {
        Vector3 position;
        float born;
    };
    float time_ = 5.0f;
    bool emitting_ = true;
    bool hadSamples_ = false;
    std::vector<Sample> samples_;
};
