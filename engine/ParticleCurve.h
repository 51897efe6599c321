// A particle value that varies: one constant, a random pick between two constants, or a curve of
// (time, value) keys over a normalised time 0..1 scaled by a multiplier. Curves are evaluated
// piecewise linearly between keys and held flat before the first and after the last key (a curve
// without keys reads 0). Nothing draws the particles, so no finer interpolation is needed.
#pragma once

#include <cstdint>
#include <vector>

enum class ParticleCurveMode : uint8_t { Constant = 0, TwoConstants = 1, Curve = 2 };

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    bool operator==(const CurveKey& o) const { return time == o.time && value == o.value; }
};

class ParticleCurve {
public:
    ParticleCurve() = default;
    ParticleCurve(float constant) : min_(constant), max_(constant) {}  // NOLINT: a number is a constant curve
    static ParticleCurve twoConstants(float min, float max);
    // Keys are sorted by time; non-finite keys are dropped with an error.
    static ParticleCurve curve(std::vector<CurveKey> keys, float multiplier = 1.0f);

    ParticleCurveMode mode() const { return mode_; }
    // The constant (Constant), the lower constant (TwoConstants); 0 for a curve.
    float constantMin() const { return mode_ == ParticleCurveMode::Curve ? 0.0f : min_; }
    // The constant (Constant), the upper constant (TwoConstants); 0 for a curve.
    float constantMax() const { return mode_ == ParticleCurveMode::Curve ? 0.0f : max_; }
    // The constant, the upper constant, or the curve's multiplier; setting it writes the same one.
    float multiplier() const;
    void setMultiplier(float m);
    const std::vector<CurveKey>& keys() const { return keys_; }

    // The value at normalised time t (curves) with lerp choosing between the two constants.
    float evaluate(float t = 0.0f, float lerp = 0.0f) const;
    // The largest value it can give (a bound for lifetimes and delays).
    float maxValue() const;

    bool operator==(const ParticleCurve& o) const {
        return mode_ == o.mode_ && min_ == o.min_ && max_ == o.max_ && keys_ == o.keys_;
    }

private:
    ParticleCurveMode mode_ = ParticleCurveMode::Constant;
    float min_ = 0.0f;
    float max_ = 0.0f;  // also the curve multiplier
    std::vector<CurveKey> keys_;
};
