#pragma once
// A holder for a mini-map fog view: a mesh renderer, the raw image that shows the fog and a
// temporary render texture. The constructor keeps none of its arguments, so the holder starts
// empty and each operation does nothing while the reference it needs is empty. Nothing in the
// battle creates one; the fields are there for a caller that fills them.
#include <string>

#include "engine/Object.h"

class Camera;
class MeshRenderer;
class RawImage;
class RenderTexture;
class Transform;

namespace Battle {

class MiniMapFOWRender {
public:
    MiniMapFOWRender(Transform* mapParent, Camera* fogCamera, RawImage* rawImage);

    // The raw image's transform, or null.
    Transform* transThis() const;
    // Shows or hides the raw image's object when that differs from its state.
    void SetActive(bool active);
    void SetSortingLayerName(const std::string& name);
    // Forgets the renderer and the raw image and gives the temporary render texture back.
    void OnDestroy();

    WeakRef<MeshRenderer> m_renderer;
    WeakRef<RawImage> m_fowRenderTex;
    WeakRef<RenderTexture> m_renderTexture;
};

}  // namespace Battle
