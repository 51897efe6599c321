/*
 * Shows, hides and releases a fog image through weak references that are looked up at the moment
 * of use, so a target that has gone is skipped.
 */
#include "battle/MiniMapFOWRender.h"

#include <string>

#include "engine/MeshRenderer.h"
#include "engine/RawImage.h"
#include "engine/RenderTexture.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace Battle {

MiniMapFOWRender::MiniMapFOWRender(Transform*, Camera*, RawImage*) {}

Transform* MiniMapFOWRender::transThis() const {
    RawImage* img = m_fowRenderTex.get();
    return img ? img->transform() : nullptr;
}

void MiniMapFOWRender::SetActive(bool active) {
    RawImage* img = m_fowRenderTex.get();
    if (img && img->sceneObject()->activeSelf() != active) img->sceneObject()->setActive(active);
}

void MiniMapFOWRender::SetSortingLayerName(const std::string& name) {
    if (MeshRenderer* r = m_renderer.get()) r->setSortingLayerName(name);
}

void MiniMapFOWRender::OnDestroy() {
    m_renderer.reset();
    m_fowRenderTex.reset();
    // The texture must go back while its reference still finds it; clearing m_renderTexture first
    // would leave nothing to hand to releaseTemporary.
    if (RenderTexture* rt = m_renderTexture.get()) RenderTexture::releaseTemporary(rt);
    m_renderTexture.reset();
}

}  // namespace Battle
