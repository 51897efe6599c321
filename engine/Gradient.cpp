/*
 * Stores colour and alpha keys as two separate lists and samples them at a time. setKeys
 * validates, clamps and sorts the keys, and evaluate depends on that order when between searches
 * each list for the pair of keys around the time.
 */
#include "engine/Gradient.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"

namespace {

// Index of the last key at or before t and the blend towards the next (0 when held).
template <class K>
float between(const std::vector<K>& keys, float t, GradientMode mode, size_t& at) {
    // The list must not be empty, since front() is read straight away. With keys at 0.2 and 0.6, t
    // = 0.3 gives at = 0 and a blend of 0.25.
    at = 0;
    // Written as a negation so that a NaN time also takes the first key.
    if (!(t > keys.front().time)) return 0.0f;
    while (at + 1 < keys.size() && keys[at + 1].time <= t) ++at;
    if (at + 1 >= keys.size() || mode == GradientMode::Fixed) return 0.0f;
    const float span = keys[at + 1].time - keys[at].time;
    return span > 0.0f ? (t - keys[at].time) / span : 0.0f;
}

}  // namespace

bool Gradient::setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    if (colors.size() > kMaxKeys || alphas.size() > kMaxKeys) {
        EngineLog::error("a gradient holds at most 8 colour and 8 alpha keys; the old keys stay");
        return false;
    }
    // Both lists are checked before either member is assigned, so a bad alpha key can't leave new
    // colours paired with old alphas.
    for (const auto& k : colors) {
        if (!std::isfinite(k.time) || !std::isfinite(k.color.r) || !std::isfinite(k.color.g) ||
            !std::isfinite(k.color.b)) {
            EngineLog::error("gradient colour keys must be finite; the old keys stay");
            return false;
        }
    }
    for (const auto& k : alphas) {
        if (!std::isfinite(k.time) || !std::isfinite(k.alpha)) {
            EngineLog::error("gradient alpha keys must be finite; the old keys stay");
            return false;
        }
    }
    for (auto& k : colors) k.time = MathUtil::clamp01(k.time);
    for (auto& k : alphas) k.time = MathUtil::clamp01(k.time);
    // The stable sort keeps keys of equal time in the order given, which matters because between
    // moves on to the last of them, making a hard step.
    std::stable_sort(colors.begin(), colors.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
    return true;
}

Color Gradient::evaluate(float t) const {
    Color out = Color::white();
    size_t i;
    if (!colors_.empty()) {
        const float u = between(colors_, t, mode_, i);
        const Color& a = colors_[i].color;
        // On the last key there is no next one, so the key blends with itself.
        const Color& b = i + 1 < colors_.size() ? colors_[i + 1].color : a;
        out.r = MathUtil::lerpUnclamped(a.r, b.r, u);
        out.g = MathUtil::lerpUnclamped(a.g, b.g, u);
        out.b = MathUtil::lerpUnclamped(a.b, b.b, u);
    }
    // Alpha has its own search because its keys may sit at other times; without alpha keys the
    // starting white's alpha stays.
    if (!alphas_.empty()) {
        const float u = between(alphas_, t, mode_, i);
        const float a = alphas_[i].alpha;
        const float b = i + 1 < alphas_.size() ? alphas_[i + 1].alpha : a;
        out.a = MathUtil::lerpUnclamped(a, b, u);
    }
    return out;
}
