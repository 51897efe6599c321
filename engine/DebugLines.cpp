#include "engine/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace {
std::vector<DebugLine>& lines() {
    static std::vector<DebugLine> l;
    return l;
}

bool expired(const DebugLine& l) {
    if (Time::frameCount() == l.drawnInFrame) return false;
    return Time::time() >= l.drawnAt + l.duration;
}

// Expired lines go at each draw and query, so a line drawn every frame never piles up.
void prune() {
    auto& l = lines();
    l.erase(std::remove_if(l.begin(), l.end(), expired), l.end());
}
}  // namespace

void DebugLines::draw(const Vector3& start, const Vector3& end, const Color& color, float duration) {
    if (!std::isfinite(duration) || duration < 0.0f) duration = 0.0f;
    prune();
    lines().push_back(DebugLine{start, end, color, duration, Time::time(), Time::frameCount()});
}

std::vector<DebugLine> DebugLines::live() {
    prune();
    return lines();
}

void DebugLines::clear() {
    lines().clear();
}
