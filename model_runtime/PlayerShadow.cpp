/*
 * Collects a model's toon materials once at creation and then keeps their shadow properties
 * current. onCreated fills mMatList and writes the fixed values through UpdateShadowPlane; each
 * frame UpdateShader passes several early exits before it writes to the same list. lastWorldPos
 * holds the position last written, and SetPlayer must have bound a unit before the frame path does
 * anything.
 */
#include "model_runtime/PlayerShadow.h"

#include <unordered_set>

#include "battle/GameSceneManager.h"
#include "core/GlobalUpdateManager.h"
#include "engine/Light.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/ToonShader.h"
#include "units/ClientCharacter.h"

namespace {

const Vector4 kFadeParams{0, 1.5f, 0.7f, 0};
constexpr float kFalloff = 1.35f;

}  // namespace

void PlayerShadow::onCreated() {
    mMatList.clear();
    // Renderers can list the same material more than once; the set keeps the first and preserves
    // the order found.
    std::unordered_set<const Material*> seen;
    // The renderers' own copies: each model writes its own position, never the shared material's.
    for (Renderer* r : sceneObject()->getAllInChildren<Renderer>(true))
        for (Material* m : r->materials())
            if (XVornEffectManager::IsToonMobileShader(m) && seen.insert(m).second) mMatList.emplace_back(m);
    UpdateShadowPlane();
}

void PlayerShadow::UpdateShadowPlane() {
    for (auto& w : mMatList) {
        Material* m = w.get();
        // The references are weak, so a material destroyed since creation is skipped.
        if (!m) continue;
        m->setFloat("_ShadowInvLen", ShadowInvLen);
        m->setVector("_ShadowPlane", Vector4{0, 1, 0, 0.1f});
        m->setVector("_ShadowFadeParams", kFadeParams);
        m->setFloat("_ShadowFalloff", kFalloff);
    }
}

void PlayerShadow::UpdateShader() {
    if (!Saroq::GlobalUpdateManager::bUpdate) return;
    ClientCharacter* unit = character_.get();
    if (!unit || !unit->IsInView()) return;
    Light* light = GameSceneManager::Instance()->GetLight();
    if (!light) return;
    const Vector3 pos = transform()->position();
    const Vector3 dir = light->direction();
    const Vector4 p{pos.x, pos.y, pos.z, 0};
    const Vector4 d{dir.x, dir.y, dir.z, 0};
    const float dx = lastWorldPos.x - p.x, dy = lastWorldPos.y - p.y, dz = lastWorldPos.z - p.z,
                dw = lastWorldPos.w - p.w;
    // The limit is on the squared distance, about 0.32 units: a move of 0.3 gives 0.09 and is
    // skipped, 0.4 gives 0.16 and is written. Because the comparison is with the last written
    // position, slow steps add up until they pass it.
    if (dx * dx + dy * dy + dz * dz + dw * dw < 0.1f) return;
    for (auto& w : mMatList) {
        Material* m = w.get();
        if (!m) continue;
        m->setVector("_WorldPos", p);
        m->setVector("_ShadowProjDir", d);
        m->setFloat("_ShadowInvLen", ShadowInvLen);
        // With offsizey at 0 this is the same plane that UpdateShadowPlane writes.
        m->setVector("_ShadowPlane", Vector4{0, offsizey + 1, 0, 0.1f});
        m->setVector("_ShadowFadeParams", kFadeParams);
        m->setFloat("_ShadowFalloff", kFalloff);
    }
    if (!mMatList.empty()) lastWorldPos = p;
}

void PlayerShadow::SetPlayer(ClientCharacter* player) {
    character_ = UnitRef(player);
}
