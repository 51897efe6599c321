// The model component's look-ups, looks, particles, trails and bounds.
#include <cmath>
#include <unordered_set>

#include "battle/GameSceneManager.h"
#include "core/Tool.h"
#include "engine/Bounds.h"
#include "engine/Collider.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Texture.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "model_runtime/CVornManager.h"

// --- Attach points and look-ups ----------------------------------------------------------------

Transform* CVornManager::GetBindPart(int32_t index) {
    PATCH_SLOT_R(Transform*, kGetBindPart, index);
    // Valid slots run from 0 to eEffectBindPartMax - 1; other values would read outside the array,
    // so they give null.
    if (index < 0 || index >= eEffectBindPartMax) return nullptr;
    return _bindbonespart[index].get();
}

Transform* CVornManager::GetBondTransByName(std::string_view name) {
    PATCH_SLOT_R(Transform*, kGetBondTransByName, name);
    // Exact, case-sensitive match. Using find keeps a failed look-up from adding an entry.
    auto it = m_bindTransDic.find(std::string(name));
    return it == m_bindTransDic.end() ? nullptr : it->second.get();
}

// Asks the parent's own find first and only then descends, child by child, so a match there wins
// over one deeper down. The parent's own name is not compared here, unlike in DeepFindBy. An empty
// name returns the parent itself.
Transform* CVornManager::DeepFindChild(Transform* parent, std::string_view targetName) {
    if (!parent) return nullptr;
    if (targetName.empty()) return parent;
    if (Transform* t = parent->find(targetName)) return t;
    for (Transform* c : parent->children())
        if (Transform* t = DeepFindChild(c, targetName)) return t;
    return nullptr;
}

namespace {
// Depth-first search that tests a node before its children and stops at the first hit. The
// starting node counts as a candidate, and an empty target matches it at once.
template <class Test>
Transform* DeepFindBy(Transform* parent, std::string_view target, const Test& test) {
    if (!parent) return nullptr;
    if (target.empty() || test(parent->sceneObject()->name(), target)) return parent;
    for (Transform* c : parent->children())
        if (Transform* t = DeepFindBy(c, target, test)) return t;
    return nullptr;
}
}  // namespace

Transform* CVornManager::DeepFindChildIgnoreCase(Transform* parent, std::string_view targetName) {
    return DeepFindBy(parent, targetName, [](std::string_view n, std::string_view t) { return n == t; });
}

// Case-sensitive substring match where the first hit wins, not the closest: looking for "arm"
// returns "forearm" if that node is visited before one named exactly "arm".
Transform* CVornManager::DeepFindChildContains(Transform* parent, std::string_view targetName) {
    return DeepFindBy(parent, targetName, [](std::string_view n, std::string_view t) {
        return n.find(t) != std::string_view::npos;
    });
}

// --- Looks -------------------------------------------------------------------------------------

void CVornManager::ResetMatEffect() {
    PATCH_SLOT(kResetMatEffect);
    if (_matEffectBases.empty()) return;
    const Vector3 l = GameSceneManager::Instance()->lightDir;
    const Vector4 light{l.x, l.y, l.z, 0};
    for (auto& m : _matEffectBases) {
        IVornMatEffect* p = m.get();
        if (!p) continue;
        // Clearing comes before the three writes, so the default light, shadow and splash values
        // are in place when the reset ends.
        p->Clear();
        p->SetMatProperty("_LightDir", light);
        p->SetMatProperty("_ShadowColor", Color{0, 0, 0, 0.7f});
        p->SetMatProperty("_SplashColor", Color{0, 0, 0, 1});
    }
}

void CVornManager::ToggleMatEffect(uint32_t mattype, bool isEnable) {
    PATCH_SLOT(kToggleMatEffect, mattype, isEnable);
    for (auto& m : _matEffectBases) {
        IVornMatEffect* p = m.get();
        if (!p) continue;
        if (isEnable)
            p->EnableMatEffect(mattype);
        else
            p->DisableMatEffect(mattype);
    }
}

// The four overloads pass the value to each live effect and skip entries that are gone. The
// argument's type picks the overload: 1 goes to the integer one and 1.0f to the float one, so a
// script or caller must use the type the shader property has.
void CVornManager::SetMatProperty(const std::string& name, float value) {
    PATCH_SLOT(kSetMatProperty_float, name, value);
    for (auto& m : _matEffectBases)
        if (auto* p = m.get()) p->SetMatProperty(name, value);
}

void CVornManager::SetMatProperty(const std::string& name, const Color& value) {
    PATCH_SLOT(kSetMatProperty_color, name, value);
    for (auto& m : _matEffectBases)
        if (auto* p = m.get()) p->SetMatProperty(name, value);
}

void CVornManager::SetMatProperty(const std::string& name, const Vector4& value) {
    PATCH_SLOT(kSetMatProperty_vector, name, value);
    for (auto& m : _matEffectBases)
        if (auto* p = m.get()) p->SetMatProperty(name, value);
}

void CVornManager::SetMatProperty(const std::string& name, int32_t value) {
    PATCH_SLOT(kSetMatProperty_int, name, value);
    for (auto& m : _matEffectBases)
        if (auto* p = m.get()) p->SetMatProperty(name, value);
}

void CVornManager::BuildMatInfos() {
    std::vector<Renderer*> renderers = sceneObject()->getAllInChildren<Renderer>(true);
    if (renderers.empty()) return;
    // Set only once a renderer has been found, so a call made before the renderers exist tries
    // again next time. After that the list stays fixed, and renderers added later are not picked
    // up.
    matInfosBuilt = true;
    std::unordered_set<const Material*> seen;
    for (Renderer* r : renderers) {
        // The renderer's own copies: a tint never reaches the template or other copies.
        for (Material* m : r->materials()) {
            // A material shared by several renderers or slots gets one entry, so a tint writes it
            // once.
            if (!m || !seen.insert(m).second) continue;
            MatInfo info;
            info.mat = m;
            // The first property found decides both the base colour and the type SetModelColor
            // switches on: a material with both _TintColor and _Color counts as type 0.
            if (m->hasProperty("_TintColor")) {
                info.defultColor = m->getColor("_TintColor");
                info.type = 0;
            } else if (m->hasProperty("_Color")) {
                info.defultColor = m->getColor("_Color");
                info.type = 1;
            } else if (m->hasProperty("_BaseColor")) {
                info.defultColor = m->getColor("_BaseColor");
                info.type = 2;
            }
            matInfos.push_back(info);
        }
    }
}

// Blends each material from its stored base colour towards the given one, with color.a as the
// weight, then scales the alpha by fTransparent. Starting from the stored base keeps repeated
// calls from adding up, and a weight of 0 brings the base colour back. Base (1, 1, 1, 1) with
// colour (1, 0, 0, 0.25) and fTransparent 0.5 gives (1, 0.75, 0.75) and alpha 0.8125 * 0.5 =
// 0.40625.
void CVornManager::SetModelColor(const Color& color, float fTransparent) {
    PATCH_SLOT(kSetModelColor, color, fTransparent);
    // Must run before the first write, as the base colours are read from the materials themselves.
    if (!matInfosBuilt) BuildMatInfos();
    const float a = color.a;
    for (const MatInfo& info : matInfos) {
        Material* m = info.mat.get();
        if (!m) continue;
        const Color& d = info.defultColor;
        const Color c{d.r * (1 - a) + color.r * a, d.g * (1 - a) + color.g * a, d.b * (1 - a) + color.b * a,
                      d.a * (1 - a) + color.a * a};
        const float alpha = c.a * fTransparent;
        const Color out{c.r, c.g, c.b, alpha};
        if (info.type == 2) {
            m->setColor("_BaseColor", out);
            m->setColor("_1st_ShadeColor", out);
            m->setColor("_2nd_ShadeColor", out);
            // Transparency is written as an offset from opaque: alpha 1 gives 0 and alpha 0 gives
            // -1.
            m->setFloat("_Tweak_transparency", alpha - 1);
        } else if (info.type == 1) {
            m->setColor("_Color", out);
        } else {
            m->setColor("_TintColor", out);
        }
    }
}

void CVornManager::ChangeMaterials(int32_t index, const std::vector<StrMatChange>& strMats) {
    PATCH_SLOT(kChangeMaterials, index, strMats.size());
    for (IVornMaterialChange* change : sceneObject()->getAllInChildren<IVornMaterialChange>(false)) {
        auto* c = dynamic_cast<Component*>(change);
        // Changers that are inactive or disabled are passed over; one that is not a Component has
        // no such state and is still used.
        if (c && !c->isActiveAndEnabled()) continue;
        Material* m = change->VornChangeMaterials(index);
        if (!m) continue;
        for (const StrMatChange& s : strMats) {
            // Changes naming a property this material lacks are skipped, so one list can serve
            // materials with different shaders.
            if (!m->hasProperty(s._key)) continue;
            switch (s._type) {
                case eVector3:
                    m->setVector(s._key, Vector4{s._Vec3Value.x, s._Vec3Value.y, s._Vec3Value.z, 0});
                    break;
                case eTexture:
                    m->setTexture(s._key, s._texValue.get());
                    break;
                case efloat:
                    m->setFloat(s._key, s._fValue);
                    break;
            }
        }
    }
}

void CVornManager::SetMistTexture(Texture2D* texture) {
    PATCH_SLOT(kSetMistTexture, texture);
    for (auto& ref : _SkinMesh)
        if (SkinnedMeshRenderer* r = ref.get())
            if (Material* m = r->material()) m->setTexture("_Emissive_Tex", texture);
}

// Affects only the first node whose name contains the given text, starting with the model's root,
// and only the renderer on that node; its children keep their state.
void CVornManager::ChangePartShow(const std::string& name, bool show) {
    PATCH_SLOT(kChangePartShow, name, show);
    // An empty name would match the root in the search below and switch its renderer.
    if (Tool::IsNullOrEmpty(name)) return;
    Transform* t = DeepFindChildContains(transform(), name);
    if (!t) return;
    if (Renderer* r = t->sceneObject()->get<Renderer>()) r->setEnabled(show);
}

// Takes an exact group name and switches whole scene objects, where ChangePartShow switches a
// single renderer.
void CVornManager::SetCustomGroupRender(const std::string& name, bool isShow) {
    PATCH_SLOT(kSetCustomGroupRender, name, isShow);
    if (name.empty()) return;
    auto it = m_customBoneDic.find(name);
    if (it == m_customBoneDic.end()) return;
    for (auto& ref : it->second)
        if (Transform* t = ref.get()) t->sceneObject()->setActive(isShow);
}

void CVornManager::SetShowOrHideRefresh(const std::string& anim) {
    PATCH_SLOT(kSetShowOrHideRefresh, anim);
    if (anim.empty() || showOrHideComs.empty()) return;
    for (auto& s : showOrHideComs)
        if (auto* p = s.get()) p->SetNowAnimation(anim);
}

// --- Particles, trails, bounds -------------------------------------------------------------------

void CVornManager::ChangeAllParticleSpeed(float speed) {
    PATCH_SLOT(kChangeAllParticleSpeed, speed);
    if (!IsPrefab()) return;
    // NaN and infinity fall back to normal speed; zero and negative values pass through.
    if (!std::isfinite(speed)) speed = 1.0f;
    for (auto& ref : allparticleSystems)
        if (ParticleSystem* p = ref.get()) p->main().setSimulationSpeed(speed);
}

void CVornManager::StopAllParticle() {
    PATCH_SLOT(kStopAllParticle);
    for (auto& ref : allparticleSystems)
        if (ParticleSystem* p = ref.get()) p->stop();
}

void CVornManager::ClearAllTrailRenderer(bool isEnable) {
    PATCH_SLOT(kClearAllTrailRenderer, isEnable);
    for (auto& ref : allTrailRenderer)
        if (TrailRenderer* t = ref.get()) {
            // Drops the trail already drawn before emission is switched, so no old streak remains
            // either way.
            t->clear();
            t->setEmitting(isEnable);
        }
}

// Scales the box collider and gives the same bounds to each skinned renderer. The result is
// written back to the box, so calls compound: a box of size 1 scaled by 2 twice ends at 4.
void CVornManager::SynchronizeAABB(float scale) {
    PATCH_SLOT(kSynchronizeAABB, scale);
    auto* box = sceneObject()->get<BoxCollider>();
    if (!box) return;
    Bounds b(box->center() * scale, box->size() * scale);
    std::vector<SkinnedMeshRenderer*> skins = sceneObject()->getAllInChildren<SkinnedMeshRenderer>(false);
    // Only a box that is close to zero on all three axes takes its bounds from the skins; a flat
    // box is kept. The skin bounds are joined unscaled, and they are all read before any is
    // overwritten below.
    if (std::fabs(b.extents.x) < Tool::PRECISION && std::fabs(b.extents.y) < Tool::PRECISION &&
        std::fabs(b.extents.z) < Tool::PRECISION)
        for (SkinnedMeshRenderer* r : skins) b.encapsulate(r->localBounds());
    for (SkinnedMeshRenderer* r : skins) r->setLocalBounds(b);
    box->setCenter(b.center);
    box->setSize(b.size());
}

void CVornManager::SynchronizeSkinBox() {
    Bounds b(Vector3{0, 0, 0}, Vector3{0, 0, 0});
    for (auto& ref : _SkinMesh)
        if (SkinnedMeshRenderer* r = ref.get())
            if (r->enabled()) b.encapsulate(r->localBounds());
    if (auto* box = sceneObject()->get<BoxCollider>()) {
        box->setCenter(b.center);
        box->setSize(b.size());
    }
}
