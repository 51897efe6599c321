#include "units/ClientCharacterManager.h"

#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/SceneObject.h"
#include "units/ClientCharacter.h"

void ClientCharacterManager::ForgetLayers() {
    s_renderLayer = -1;
    s_ignoreRenderLayer = -1;
}

namespace {
// A fresh engine has a fresh layer table: the cached numbers go with the old one.
const bool kLayerCacheReset = (Engine::addResetHook(&ClientCharacterManager::ForgetLayers), true);
}  // namespace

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

ClientCharacter* ClientCharacterManager::GetClientCharacter(uint32_t id) {
    if (m_MainRole && m_MainRole->ID() == id) return m_MainRole;
    auto it = dic_ClientCharacter.find(id);
    return it == dic_ClientCharacter.end() ? nullptr : it->second;
}

SceneObject* ClientCharacterManager::CharactorRoot() {
    if (!_CharactorRoot) _CharactorRoot = SceneObject::find("Client/GameUnit/Character");
    return _CharactorRoot.get();
}
