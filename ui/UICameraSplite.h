#pragma once
// Sits on the interface camera: after the camera has drawn, a command buffer copies the screen
// into a temporary texture and blits it through a material into a render texture that a raw image
// shows (the battle minimap; the material's offsets place its window). rt2 and mt must be set
// before the component is enabled.
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/RawImage.h"
#include "engine/RenderTexture.h"

class UICameraSplite : public Behaviour {
    ENGINE_COMPONENT(UICameraSplite)
    ENGINE_CLONEABLE(UICameraSplite)
public:
    WeakRef<Camera> _camera;
    WeakRef<RenderTexture> rt2;
    WeakRef<Material> mt;
    // The cameras this component added a copy buffer to.
    std::vector<std::pair<WeakRef<Camera>, WeakRef<CommandBuffer>>> m_Cameras;

    void SetRtAndMt(RenderTexture* img, Material* mate) {
        rt2 = img;
        mt = mate;
    }
    // 0 without rt2, or without the interface canvas to measure (no atlas manager); otherwise sets
    // the material's window offsets (when there is a material), shows rt2 in img and answers 1.
    int SetRwImage(RawImage* img, float w, float h, float xy);

    void onEnabled() override;
    void onDisabled() override { Cleanup(); }
    void onDestroyed() override { Cleanup(); }
    void Cleanup();

    UICameraSplite() = default;
    // A copy has added no buffers.
    UICameraSplite(const UICameraSplite& o) : Behaviour(o), rt2(o.rt2), mt(o.mt) {}
};
