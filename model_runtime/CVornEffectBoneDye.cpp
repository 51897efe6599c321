/*
 * Applies and removes a tint on the object's material. Both directions go through EnsureInit,
 * which finds the mesh manager, renderer and material and remembers the starting colour, and then
 * through Apply, which works through weak references.
 */
#include "model_runtime/CVornEffectBoneDye.h"

#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "model_runtime/ToonShader.h"

void CVornEffectBoneDye::EnsureInit() {
    if (_inited) return;
    // Set before the lookups, so an object without a renderer or material is not searched again on
    // later calls.
    _inited = true;
    SceneObject* obj = sceneObject();
    if (!obj) return;
    if (!_meshmanager.get()) _meshmanager = obj->get<CVornEffectManagerMesh>();
    _renderer = obj->get<Renderer>();
    Renderer* r = _renderer.get();
    if (!r) return;
    Material* m = r->material();
    _material = m;
    if (!m) return;
    isMainShader = XVornEffectManager::IsToonMobileShader(m);
    // The two shader families keep their base colour under different property names.
    defultColor = m->getColor(isMainShader ? "_BaseColor" : "_diffusecolor");
}

void CVornEffectBoneDye::Apply(const Color& c) {
    XVornEffectManager::ApplyTint(_material.get(), isMainShader, c);
}

void CVornEffectBoneDye::SetBoneDyeColor(uint32_t color) {
    Color c = Tool::GetColor(color, false);
    c.a = 0.5f;
    SetBoneDyeColor(c);
}

void CVornEffectBoneDye::SetBoneDyeColor(const Color& color) {
    EnsureInit();
    if (CVornEffectManagerMesh* mesh = _meshmanager.get()) mesh->SetCustomRenderColor(true);
    Apply(color);
}

void CVornEffectBoneDye::ResetBoneDyeColor() {
    EnsureInit();
    if (CVornEffectManagerMesh* mesh = _meshmanager.get()) mesh->SetCustomRenderColor(false);
    Apply(defultColor);
}

void CVornEffectBoneDye::remapReferences(const CloneMap& map) {
    _meshmanager = map.remap(_meshmanager);
    _renderer = map.remap(_renderer);
    // A copy reads its own renderer's material at its first use.
    _material = WeakRef<Material>();
    // Makes the copy run EnsureInit again, which looks up its material and default colour anew.
    _inited = false;
}
