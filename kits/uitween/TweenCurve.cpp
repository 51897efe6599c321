/*
 * Stores key frames and evaluates a smooth curve through them. setKeys admits only finite keys
 * with strictly rising times, and evaluate depends on that order for its search and its division.
 */
#include "kits/uitween/TweenCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineLog.h"

bool TweenCurve::setKeys(std::vector<TweenKey> keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const TweenKey& k = keys[i];
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
            !std::isfinite(k.outTangent)) {
            EngineLog::error("tween curve: key " + std::to_string(i) +
                             " is not a finite number; keys refused");
            return false;
        }
        if (i > 0 && !(k.time > keys[i - 1].time)) {
            EngineLog::error("tween curve: key times must rise strictly (key " + std::to_string(i) +
                             "); keys refused");
            return false;
        }
    }
    // Reached only when every key has passed, so a refused set leaves the old keys untouched.
    keys_ = std::move(keys);
    return true;
}

float TweenCurve::evaluate(float t) const {
    if (keys_.empty()) return t;
    if (!(t > keys_.front().time)) return keys_.front().value;  // NaN reads as the start
    if (t >= keys_.back().time) return keys_.back().value;
    // The two returns above leave t strictly inside the key range, so a key exists on both sides
    // of it.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const TweenKey& k) { return x < k.time; });
    const TweenKey& b = *hi;
    const TweenKey& a = *(hi - 1);
    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. With
    // linear's keys, t 0.5 gives 0.125 + 0.5 - 0.125 = 0.5.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

TweenCurve TweenCurve::linear() {
    TweenCurve c;
    c.keys_ = {{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    return c;
}
