/*
 * Turns a word of effect bits into a shader for a model's toon materials. Initialisation collects
 * the materials, and enabling, disabling or clearing effects updates the word and calls the
 * virtual ChangeMatEffect. Heroes choose a shader name from the bits, with custom shaders taking
 * precedence, while monsters only add or remove the no-shadow suffix on the name they have. Both
 * resolve the name through the asset manager and leave a material as it is when nothing is found.
 */
#include "model_runtime/MatEffectBase.h"

#include <unordered_set>

#include "engine/Renderer.h"
#include "engine/SceneObject.h"
#include "model_runtime/ToonShader.h"
#include "resources/AssetsManager.h"
#include "units/ClientCharacterManager.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test comes first: with a shorter s the unsigned subtraction would wrap to a huge
    // position.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- base ----

Shader* MatEffectBase::LookUpShader(const std::string& name) {
    return Saroq::AssetsManager::Instance()->GetShader(name);
}

void MatEffectBase::OnInit() {
    SceneObject* obj = sceneObject();
    Renderer* renderer = obj ? obj->get<Renderer>() : nullptr;
    if (renderer) {
        std::vector<WeakRef<Material>> found;
        // Two slots may hold the same material; it is listed once so that a switch handles it
        // once.
        std::unordered_set<const Material*> seen;
        // The renderer's own copies, so a switch never reaches the template or another model.
        for (Material* m : renderer->materials())
            if (XVornEffectManager::IsToonMobileShader(m) && seen.insert(m).second) found.emplace_back(m);
        // When no toon material is found, a list set earlier stays in use.
        if (!found.empty()) {
            _materials = std::move(found);
            _materialsSet = true;
        }
    }
    if (_matType == eNone) ChangeMatEffect();
}

void MatEffectBase::Clear() {
    _matType = eNone;
    if (!_materialsSet) return;
    // Rebuilt from the global settings, so bits enabled earlier, such as transparency, are
    // dropped. bOpenShadow 0 and nOutLineWith 2 give eOpacity, eNoShadow and eOutline.
    _matType = eOpacity;
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    if (registry->bOpenShadow == 0) _matType |= eNoShadow;
    if (registry->nOutLineWith > 0) _matType |= eOutline;
    ChangeMatEffect();
}

void MatEffectBase::EnableMatEffect(uint32_t mattype) {
    const uint32_t word = _matType | mattype;
    // Bits are not counted: enabling one twice does no second look-up, and a single disable
    // removes it.
    if (word == _matType) return;
    _matType = word;
    ChangeMatEffect();
}

void MatEffectBase::DisableMatEffect(uint32_t mattype) {
    const uint32_t word = _matType & ~mattype;
    if (word == _matType) return;
    _matType = word;
    ChangeMatEffect();
}

// Materials that are gone or lack the property are skipped, here and in the other overloads.
void MatEffectBase::SetMatProperty(const std::string& name, const Vector4& value) {
    for (auto& w : _materials)
        if (Material* m = w.get(); m && m->hasProperty(name)) m->setVector(name, value);
}

void MatEffectBase::SetMatProperty(const std::string& name, float value) {
    for (auto& w : _materials)
        if (Material* m = w.get(); m && m->hasProperty(name)) m->setFloat(name, value);
}

void MatEffectBase::SetMatProperty(const std::string& name, int32_t value) {
    for (auto& w : _materials)
        if (Material* m = w.get(); m && m->hasProperty(name)) m->setInt(name, value);
}

void MatEffectBase::SetMatProperty(const std::string& name, const Color& value) {
    for (auto& w : _materials)
        if (Material* m = w.get(); m && m->hasProperty(name)) m->setColor(name, value);
}

void MatEffectBase::onDestroyed() {
    _materials.clear();
    _materialsSet = false;
}

// ---- heroes ----

void PlayerMatEffect::OnInit() {
    const Shader* first = customShaders.empty() ? nullptr : customShaders[0].get();
    // Must precede the base call, which may already switch shaders and so read this flag.
    if (first && first->name().find("TransClipping") != std::string::npos) bDefultTrans = true;
    MatEffectBase::OnInit();
}

std::string PlayerMatEffect::ChosenShaderName() const {
    // A custom entry counts when the array reaches it and the shader exists.
    auto custom = [this](size_t i, const std::string& fallback) -> std::string {
        const Shader* s = i < customShaders.size() ? customShaders[i].get() : nullptr;
        return s ? s->name() : fallback;
    };
    const bool outline = HasMatEffect(eOutline);
    // Transparency is tested before opacity because Clear sets eOpacity and enabling transparency
    // does not remove it. With both bits and eOutline set, entry 3 is chosen, not entry 2.
    if (HasMatEffect(eTransparency) && outline) return custom(3, TransparencyOutLineShaderName);
    if (HasMatEffect(eOpacity) && outline) return custom(2, OpacityOutLineShaderName);
    if (HasMatEffect(eTransparency)) return custom(1, TransparencyShaderName);
    return custom(0, eOpacityShaderName);
}

void PlayerMatEffect::ChangeMatEffect() {
    if (_materials.empty()) return;
    std::string name = ChosenShaderName();
    if (name.empty()) return;
    // A custom shader's name may already end in the suffix, which must not be doubled.
    if (HasMatEffect(eNoShadow) && !EndsWith(name, kNoShadow)) name += kNoShadow;
    Shader* shader = LookUpShader(name);
    // A name without a shader, such as a missing no-shadow variant, leaves the materials on their
    // present one.
    if (!shader) return;
    for (auto& w : _materials) {
        Material* m = w.get();
        if (!m) continue;
        // Read before the shader changes, so that the old draw order can be restored afterwards
        // when bDefultTrans is set.
        const int queue = m->renderQueue();
        if (m->shader() && m->shader()->name() == shader->name()) continue;
        m->setShader(shader);
        if (bDefultTrans) m->setRenderQueue(queue);
    }
}

// ---- monsters ----

void MonsterMatEffect::ChangeMatEffect() {
    for (auto& w : _materials) {
        Material* m = w.get();
        if (!m || !m->shader() || m->shader()->name().empty()) continue;
        std::string name = m->shader()->name();
        // The name comes from each material's current shader, so eNoShadow is the only bit that
        // matters here.
        if (!HasMatEffect(eNoShadow)) {
            // Searches from the start after each erase until no occurrence is left, wherever it
            // stood in the name.
            for (size_t at; (at = name.find(kNoShadow)) != std::string::npos;)
                name.erase(at, kNoShadow.size());
        } else if (name.find(kNoShadow) == std::string::npos) {
            name += kNoShadow;
        }
        Shader* shader = LookUpShader(name);
        // An unknown variant or an unchanged name leaves the material untouched.
        if (shader && shader->name() != m->shader()->name()) m->setShader(shader);
    }
}
