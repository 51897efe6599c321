/*
 * Each of the two classes gives a camera a render texture and shows it in the RawImage on its own
 * object, then gives the texture up when destroyed. They differ in ownership: UIRenderImage
 * borrows from the temporary pool, while FishEyeRawImage allocates its own. Without a camera,
 * setup returns before any texture is made.
 */
#include "ui/UIRenderImage.h"

#include "engine/CloneMap.h"
#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

void UIRenderImage::onCreated() {
    rawImage = sceneObject()->get<RawImage>();
    RawImage* img = rawImage.get();
    Camera* cam = camera.get();
    if (!img || !cam) return;
    RenderTexture* rt = RenderTexture::getTemporary(width, height, depth);
    renderTexture = rt;
    cam->setTargetTexture(rt);
    img->setRenderTexture(rt);
}

void UIRenderImage::onDestroyed() {
    // Camera and image let go of the texture before it returns to the pool, where another caller
    // may receive it.
    if (Camera* cam = camera.get()) cam->setTargetTexture(nullptr);
    if (RawImage* img = rawImage.get()) img->setRenderTexture(nullptr);
    if (RenderTexture* rt = renderTexture.get()) RenderTexture::releaseTemporary(rt);
    renderTexture = nullptr;
}

void UIRenderImage::remapReferences(const CloneMap& map) {
    camera = map.remap(camera);
}

void FishEyeRawImage::onStarted() {
    Camera* cam = uiCamera.get();
    if (!cam) return;
    rawImage = sceneObject()->get<RawImage>();
    RectTransform* rect = dynamic_cast<RectTransform*>(transform());
    const Rect r = rect ? rect->rect() : Rect{};
    // The size is read once, rounded down to whole pixels, so a later resize does not change the
    // texture.
    auto* rt = new RenderTexture(sceneObject()->name() + " fish-eye", MathUtil::floorToInt(r.width),
                                 MathUtil::floorToInt(r.height), 16, RenderTextureFormat::RGBA32);
    renderTexture = rt;
    if (RawImage* img = rawImage.get()) img->setRenderTexture(rt);
    cam->setTargetTexture(rt);
}

void FishEyeRawImage::onDestroyed() {
    if (RenderTexture* rt = renderTexture.get()) Object::destroy(rt);
    renderTexture = nullptr;
}

void FishEyeRawImage::remapReferences(const CloneMap& map) {
    uiCamera = map.remap(uiCamera);
}
