#include "units/ClientCharacterManager.h"

#include "engine/Layers.h"

int ClientCharacterManager::GetRenderLayer() {
    if (s_renderLayer < 0) s_renderLayer = Layers::nameToLayer("Player");
    return s_renderLayer;
}

int ClientCharacterManager::GetIgnoreRenderLayer() {
    if (s_patch.IsPatched(kGetIgnoreRenderLayer)) [[unlikely]]
        return s_patch.Invoke<int>(kGetIgnoreRenderLayer);
    if (s_ignoreRenderLayer < 0) s_ignoreRenderLayer = Layers::nameToLayer("IgnoreRender");
    return s_ignoreRenderLayer;
}
