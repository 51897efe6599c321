// A colour gradient over 0..1: colour keys and alpha keys, blended linearly between keys or held
// at each key until the next one (fixed). Without keys of a kind, that part reads white / opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Color.h"

enum class GradientMode : uint8_t { Blend = 0, Fixed = 1 };

struct GradientColorKey {
    Color color;  // alpha not used
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

class Gradient {
public:
    static constexpr size_t kMaxKeys = 8;

    // Keys are sorted by time; times are clamped into [0, 1]. More than kMaxKeys keys of a kind, or
    // a non-finite value, is refused with an error (the old keys stay) and answers false.
    bool setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
    GradientMode mode() const { return mode_; }
    void setMode(GradientMode m) { mode_ = m; }

    Color evaluate(float t) const;

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
    GradientMode mode_ = GradientMode::Blend;
};
