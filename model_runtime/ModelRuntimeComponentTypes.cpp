#include "model_runtime/ModelRuntimeComponentTypes.h"

#include <memory>
#include <string>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/LegacyAnimation.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model_runtime/CVornEffectMeshMaterialChange.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CvornAnimationFull.h"
#include "model_runtime/MatEffectBase.h"
#include "model_runtime/ModelSwitchComponentTypes.h"
#include "model_runtime/PlayerShadow.h"

namespace {

using Type = TemplatePropertyType;

// The template settings of the model component. References to the legacy component and the
// skinned meshes name objects of the template; they are set once every component exists.
std::unique_ptr<Component> makeVornManager(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("CVornManager", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"_ResourceType", Type::Int},
                                                               {"FrameCount", Type::Int},
                                                               {"updateBoxCollider", Type::Bool},
                                                               {"_Animal", Type::ObjectRef},
                                                               {"_SkinMesh", Type::ObjectRefList}});
    auto c = std::make_unique<CVornManager>();
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    const int32_t kind = bag.getInt("_ResourceType", CVornManager::FROMPREFAB);
    if (kind == CVornManager::FROMDATA || kind == CVornManager::FROMPREFAB)
        c->_ResourceType = kind;
    else
        EngineLog::warning("CVornManager _ResourceType " + std::to_string(kind) +
                           " is neither 0 nor 1; 1 is kept");
    c->FrameCount = bag.getInt("FrameCount", 0);
    c->updateBoxCollider = bag.getBool("updateBoxCollider", false);
    WeakRef<CVornManager> self(c.get());
    WeakRef<SceneObject> animal(ctx.objectRef(bag, "_Animal"));
    std::vector<WeakRef<SceneObject>> skins;
    for (SceneObject* o : ctx.objectRefs(bag, "_SkinMesh")) skins.emplace_back(o);
    ctx.defer([self, animal, skins] {
        CVornManager* v = self.get();
        if (!v) return;
        if (SceneObject* o = animal.get()) {
            if (auto* a = o->get<LegacyAnimation>())
                v->_Animal = a;
            else
                EngineLog::warning(
                    "CVornManager _Animal names an object without a LegacyAnimation; none is set");
        }
        for (const auto& s : skins) {
            SceneObject* o = s.get();
            auto* r = o ? o->get<SkinnedMeshRenderer>() : nullptr;
            if (r)
                v->_SkinMesh.emplace_back(r);
            else
                EngineLog::warning(
                    "CVornManager _SkinMesh names an object without a SkinnedMeshRenderer; it is left out");
        }
    });
    return c;
}

std::unique_ptr<Component> makeAnimationFull(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("CvornAnimationFull", raw, {{"enabled", Type::Bool}});
    auto c = std::make_unique<CvornAnimationFull>();
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    return c;
}

}  // namespace

namespace {

// The two materials of a swappable mesh, by asset name: the mesh's own, then the second one.
std::unique_ptr<Component> makeMaterialChange(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("CVornEffectMeshMaterialChange", raw,
                                                              {{"_Mats", Type::StringList}});
    auto c = std::make_unique<CVornEffectMeshMaterialChange>();
    if (const TemplateProperty* list = bag.find("_Mats")) {
        if (list->strings.size() > c->_Mats.size())
            EngineLog::warning("CVornEffectMeshMaterialChange _Mats names " +
                               std::to_string(list->strings.size()) +
                               " materials; only the first 2 are used");
        for (size_t i = 0; i < list->strings.size() && i < c->_Mats.size(); ++i) {
            const std::string& name = list->strings[i];
            auto* m = dynamic_cast<Material*>(ctx.resolveAsset ? ctx.resolveAsset(name) : nullptr);
            if (!m && !name.empty())
                EngineLog::warning("CVornEffectMeshMaterialChange material \"" + name +
                                   "\" is not loaded; the slot is empty");
            c->_Mats[i] = m;
        }
    }
    return c;
}

// A hero's material effect: its replacement shaders by name (an empty or unknown name leaves the
// slot empty, so that variant keeps its default).
std::unique_ptr<Component> makePlayerMatEffect(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "PlayerMatEffect", raw, {{"customShaders", Type::StringList}, {"bDefultTrans", Type::Bool}});
    auto c = std::make_unique<PlayerMatEffect>();
    c->bDefultTrans = bag.getBool("bDefultTrans", false);
    if (const TemplateProperty* list = bag.find("customShaders")) {
        for (const std::string& name : list->strings) {
            Shader* s = ctx.resolveAsset ? dynamic_cast<Shader*>(ctx.resolveAsset(name)) : nullptr;
            if (!s && !name.empty()) s = Shader::find(name);
            if (!s && !name.empty())
                EngineLog::warning("PlayerMatEffect shader \"" + name +
                                   "\" is not loaded; its slot is empty");
            c->customShaders.emplace_back(s);
        }
    }
    return c;
}

std::unique_ptr<Component> makeMonsterMatEffect(const PropertyBag& raw, const TemplateContext&) {
    ComponentTypes::checkedProperties("MonsterMatEffect", raw, {});
    return std::make_unique<MonsterMatEffect>();
}

std::unique_ptr<Component> makePlayerShadow(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "PlayerShadow", raw, {{"enabled", Type::Bool}, {"offsizey", Type::Float}});
    auto c = std::make_unique<PlayerShadow>();
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    c->offsizey = bag.getFloat("offsizey", 0);
    return c;
}

}  // namespace

void ModelRuntimeComponentTypes::Register() {
    ComponentTypes::add("CVornEffectMeshMaterialChange", makeMaterialChange);
    ComponentTypes::add("CVornManager", makeVornManager);
    ComponentTypes::add("CvornAnimationFull", makeAnimationFull);
    ComponentTypes::add("MonsterMatEffect", makeMonsterMatEffect);
    ComponentTypes::add("PlayerMatEffect", makePlayerMatEffect);
    ComponentTypes::add("PlayerShadow", makePlayerShadow);
    ModelSwitchComponentTypes::Register();
}
