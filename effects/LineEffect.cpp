#include "effects/LineEffect.h"

#include <cmath>

#include "engine/MathUtil.h"

void LineEffect::SetPosition(const Vector3& startposition, const Vector3& endPosition) {
    if (Transform* s = startTrans.get()) s->setPosition(startposition);
    if (Transform* e = endTrans.get()) e->setPosition(endPosition);
}

void LineEffect::CalculateLineRender() {
    LineRenderer* r = lineRenderer.get();
    Transform* s = startTrans.get();
    Transform* e = endTrans.get();
    if (!r || !s || !e) return;
    const Vector3 start = s->position();
    const Vector3 end = e->position();
    const float d = Vector3::distance(start, end);
    int n = 1;
    if (lineLength > 0) {
        // A huge ratio (ends far apart, a tiny segment) is capped rather than cast out of range.
        constexpr float kMaxSegments = 65536.0f;
        const float whole = std::floor(d / lineLength);
        n = static_cast<int>(std::fmin(whole, kMaxSegments));
        if (std::fmod(d, lineLength) > MathUtil::kEpsilon && n < static_cast<int>(kMaxSegments)) ++n;
    }
    // Point by point into the renderer's own list, so a steady line allocates nothing. Ends in
    // one place with a positive segment length give one point, the end.
    const Vector3 u = (end - start).normalized();
    r->setPositionCount(n + 1);
    for (int i = 0; i < n; ++i) r->setPosition(i, start + u * (lineLength * static_cast<float>(i)));
    r->setPosition(n, end);
}
