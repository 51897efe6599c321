/*
 * Once active and enabled, a missing rect transform rejects the point instead of letting it
 * through.
 */
#include "ui/UICanvasRaycastFilter.h"

#include "engine/RectTransform.h"

bool UICanvasRaycastFilter::isRaycastLocationValid(const Vector2& sp, const Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return true;
    RectTransform* rt = rectTransform();
    return rt && rt->containsScreenPoint(sp, eventCamera);
}
