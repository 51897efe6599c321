/*
 * Builds and evaluates particle values in three modes that share two floats: the constants, or for
 * a curve the multiplier in max_. The curve factory drops non-finite keys and sorts the rest, and
 * evaluation relies on that order.
 */
#include "engine/ParticleCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"

ParticleCurve ParticleCurve::twoConstants(float min, float max) {
    ParticleCurve c;
    c.mode_ = ParticleCurveMode::TwoConstants;
    c.min_ = min;
    c.max_ = max;
    return c;
}

ParticleCurve ParticleCurve::curve(std::vector<CurveKey> keys, float multiplier) {
    ParticleCurve c;
    c.mode_ = ParticleCurveMode::Curve;
    c.max_ = multiplier;
    const size_t before = keys.size();
    keys.erase(
        std::remove_if(keys.begin(), keys.end(),
                       [](const CurveKey& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); }),
        keys.end());
    if (keys.size() != before) EngineLog::error("particle curve keys must be finite; the others are dropped");
    // Stable, so keys with equal times keep the order they were given in.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    c.keys_ = std::move(keys);
    return c;
}

float ParticleCurve::multiplier() const {
    return max_;
}

void ParticleCurve::setMultiplier(float m) {
    // A constant keeps both fields equal, which constantMin and operator== depend on.
    if (mode_ == ParticleCurveMode::Constant) min_ = m;
    max_ = m;
}

float ParticleCurve::evaluate(float t, float lerp) const {
    switch (mode_) {
        case ParticleCurveMode::Constant:
            return max_;
        case ParticleCurveMode::TwoConstants:
            return MathUtil::lerp(min_, max_, lerp);
        case ParticleCurveMode::Curve:
            break;
    }
    if (keys_.empty()) return 0.0f;
    // Written as a negation so that a NaN time also lands on the first key.
    if (!(t > keys_.front().time)) return keys_.front().value * max_;
    if (t >= keys_.back().time) return keys_.back().value * max_;
    // t now lies strictly between the first and last times, so the search stops within the keys.
    size_t i = 1;
    while (keys_[i].time < t) ++i;
    const CurveKey& a = keys_[i - 1];
    const CurveKey& b = keys_[i];
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    // Keys (0, 0) and (1, 10) with multiplier 2 give 2.5 * 2 = 5 at t = 0.25.
    return MathUtil::lerpUnclamped(a.value, b.value, u) * max_;
}

float ParticleCurve::maxValue() const {
    switch (mode_) {
        case ParticleCurveMode::Constant:
            return max_;
        case ParticleCurveMode::TwoConstants:
            return std::max(min_, max_);
        case ParticleCurveMode::Curve:
            break;
    }
    float best = 0.0f;
    bool any = false;
    for (const CurveKey& k : keys_) {
        const float v = k.value * max_;
        // The first key always replaces the starting 0, so values -3 and -1 give -1. Scaling
        // before comparing keeps a negative multiplier right.
        if (!any || v > best) best = v;
        any = true;
    }
    return best;
}
