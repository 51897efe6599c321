// The shaping curve of a tweener: key frames (time, value, in and out tangents) evaluated as cubic
// Hermite between keys and held flat outside them. Without keys it is the identity, so a tweener
// that sets no curve runs linearly (before its ease).
//
// Kept small and local to the kits until the engine's animation curve lands; then this becomes a
// thin alias of it.
#pragma once

#include <vector>

struct TweenKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class TweenCurve {
public:
    TweenCurve() = default;

    // Times must rise strictly and every number be finite; otherwise the keys are refused
    // (logged) and the curve keeps the keys it had. Answers whether they were taken.
    bool setKeys(std::vector<TweenKey> keys);
    const std::vector<TweenKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    float evaluate(float t) const;

    // 0 to 1 along a straight line (tangents 1).
    static TweenCurve linear();

private:
    std::vector<TweenKey> keys_;
};
