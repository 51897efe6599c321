/*
 * Tests a touch in canvas space: the screen point becomes a canvas point, GetFishPoint shifts it
 * by the filter's distortion, and the result is compared with a box of realSize around the image's
 * position. Without a canvas or filter the plain image test applies.
 */
#include "ui/FishImage.h"

#include <cmath>

#include "engine/CloneMap.h"
#include "resources/AtlasManager.h"

void FishImage::onStarted() {
    if (!Saroq::AtlasManager::isCreate()) return;
    Saroq::AtlasManager* atlas = Saroq::AtlasManager::Instance();
    if (!rectTrs.get()) rectTrs = atlas->canvasTrs.get();
    if (!fe.get()) fe = atlas->fishEye.get();
}

Vector2 FishImage::GetFishPoint(const Vector2& point) const {
    RectTransform* canvas = rectTrs.get();
    FishEyeFilter* filter = fe.get();
    if (!canvas || !filter) return point;
    const Rect r = canvas->rect();
    const float W = r.width, H = r.height;
    if (W == 0.0f || H == 0.0f) return point;
    const float u = (point.x + W / 2) / W, v = (point.y + H / 2) / H;
    const Vector2 o{u - 0.5f, v - 0.5f};
    const float rad = o.magnitude();
    // A distortion of 0.5 gives k = 0 and leaves the point unchanged; higher values take the tan
    // branch, lower ones the atan branch. In both, a point at radius 0.5 stays put, as the
    // quotient is 1 there.
    const float k = (filter->distortion() - 0.5f) * 4.4428935f;
    Vector2 mapped{u, v};
    if (k > 0.0f)
        mapped = Vector2{0.5f, 0.5f} + o.normalized() * 0.5f * std::tan(k * rad) / std::tan(k * 0.5f);
    else if (k < 0.0f)
        mapped = Vector2{0.5f, 0.5f} +
                 o.normalized() * 0.5f * std::atan(-k * rad * 10.0f) / std::atan(-k * 0.5f * 10.0f);
    return {W * mapped.x - W / 2, H * mapped.y - H / 2};
}

bool FishImage::acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const {
    RectTransform* canvas = rectTrs.get();
    if (!fe.get() || !canvas) return Image::acceptsRaycast(screenPoint, eventCamera);
    if (!MaskableGraphic::acceptsRaycast(screenPoint, eventCamera)) return false;
    Vector2 local;
    if (!canvas->screenPointToLocalPoint(screenPoint, eventCamera, local)) local = Vector2{0, 0};
    const Vector2 mapped = GetFishPoint(local);
    const Vector3 c = canvas->inverseTransformPoint(transform()->position());
    // The box is measured in canvas units with its edges included: a realSize.x of 100 accepts up
    // to 50 on either side.
    return std::fabs(mapped.x - c.x) <= realSize.x * 0.5f && std::fabs(mapped.y - c.y) <= realSize.y * 0.5f;
}

void FishImage::remapReferences(const CloneMap& map) {
    rectTrs = map.remap(rectTrs);
    fe = map.remap(fe);
}
