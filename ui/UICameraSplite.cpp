/*
 * onEnabled records the copy commands once and hangs them on the camera, and Cleanup takes them
 * off again. SetRwImage only places the window and shows the texture, so the picture in it comes
 * from the camera's buffer.
 */
#include "ui/UICameraSplite.h"

#include "engine/EngineLog.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "resources/AtlasManager.h"

int UICameraSplite::SetRwImage(RawImage* img, float w, float h, float xy) {
    if (!rt2.get()) return 0;
    RectTransform* canvas =
        Saroq::AtlasManager::isCreate() ? Saroq::AtlasManager::Instance()->canvasTrs.get() : nullptr;
    const Rect r = canvas ? canvas->rect() : Rect{};
    // Both sizes are divisors below, so an unmeasured canvas has to stop here.
    if (r.width == 0.0f || r.height == 0.0f) {
        EngineLog::warning("UICameraSplite.SetRwImage: no interface canvas to place the minimap in");
        return 0;
    }
    const float W = r.width, H = r.height;
    if (Material* m = mt.get()) {
        // Offsets are fractions of the canvas: on 1920 x 1080, w = 480 and h = 270 give 0.25 and
        // 0.75.
        m->setVector("offsetUV", Vector4{w / W, (H - h) / H, 0, 0});
        m->setFloat("Xoffset", xy / W);
        m->setFloat("Yoffset", xy / H);
    }
    if (img) img->setRenderTexture(rt2.get());
    return 1;
}

void UICameraSplite::onEnabled() {
    if (!sceneObject()->activeInHierarchy() || !enabled()) {
        Cleanup();
        return;
    }
    Camera* cam = sceneObject()->get<Camera>();
    _camera = cam;
    if (!cam) return;
    auto* buffer = new CommandBuffer("UICameraSplite screen copy");
    m_Cameras.emplace_back(WeakRef<Camera>(cam), WeakRef<CommandBuffer>(buffer));
    const int copy = Shader::propertyToId("_ScreenCopyTexture");
    buffer->getTemporaryRT(copy, -1, -1, 0, FilterMode::Bilinear);
    buffer->blit(RenderTargetId::currentActive(), RenderTargetId::temporary(copy));
    // rt2 and mt are taken as they are now; setting others later changes nothing until the
    // component is enabled again.
    buffer->blit(RenderTargetId::temporary(copy), RenderTargetId::of(rt2.get()), mt.get());
    buffer->releaseTemporaryRT(copy);
    cam->addCommandBuffer(CameraStage::AfterHaloAndLensFlares, buffer);
}

void UICameraSplite::Cleanup() {
    for (auto& [camera, buffer] : m_Cameras) {
        CommandBuffer* b = buffer.get();
        if (Camera* c = camera.get(); c && b) c->removeCommandBuffer(CameraStage::AfterHaloAndLensFlares, b);
        if (b) Object::destroy(b);
    }
    // Emptying the list makes a second call, on destroy after disable, do nothing.
    m_Cameras.clear();
}
