/*
 * Builds the model runtime's components from the property bags of bundle templates. Register ties
 * each type name to a factory; a factory passes the raw bag through checkedProperties with the
 * names and types it accepts, creates the component, copies any settings in and returns ownership
 * to the caller. Assets are looked up by name through the context while the factory runs, whereas
 * references to other components wait in a deferred step. Values the factories themselves refuse
 * are reported as warnings and replaced by a default, an empty slot or an omission, so the
 * component is still created.
 */
#include "model_runtime/ModelRuntimeComponentTypes.h"

#include <cmath>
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
#include "model_runtime/CvornAnimationUpperAndLower.h"
#include "model_runtime/CvornMdxAnimFull.h"
#include "model_runtime/CvornMdxAnimUpperAndLower.h"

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
    // Set only when the template carries the property; otherwise the component keeps the enabled
    // state it was built with.
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    const int32_t kind = bag.getInt("_ResourceType", CVornManager::FROMPREFAB);
    // Any other number, such as 5, is not stored: the component keeps its initial kind and only a
    // warning is logged.
    if (kind == CVornManager::FROMDATA || kind == CVornManager::FROMPREFAB)
        c->_ResourceType = kind;
    else
        EngineLog::warning("CVornManager _ResourceType " + std::to_string(kind) +
                           " is neither 0 nor 1; 1 is kept");
    c->FrameCount = bag.getInt("FrameCount", 0);
    c->updateBoxCollider = bag.getBool("updateBoxCollider", false);
    // The deferred step runs after this function has given the component away, so it holds weak
    // references and checks them again instead of keeping raw pointers that may have died by then.
    WeakRef<CVornManager> self(c.get());
    WeakRef<SceneObject> animal(ctx.objectRef(bag, "_Animal"));
    std::vector<WeakRef<SceneObject>> skins;
    for (SceneObject* o : ctx.objectRefs(bag, "_SkinMesh")) skins.emplace_back(o);
    ctx.defer([self, animal, skins] {
        CVornManager* v = self.get();
        if (!v) return;
        if (SceneObject* o = animal.get()) {
            // Looked up only now, because the named object may get its LegacyAnimation after this
            // component is made; an earlier lookup could miss it.
            if (auto* a = o->get<LegacyAnimation>())
                v->_Animal = a;
            else
                EngineLog::warning(
                    "CVornManager _Animal names an object without a LegacyAnimation; none is set");
        }
        // Renderers keep the order of the template, but a bad entry leaves no gap: if the second
        // of three names has no renderer, the third lands at index 1.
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
        // The number of slots is fixed, so the loop below stops at the shorter of the list and
        // _Mats; with one name the second slot keeps its initial value.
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
            // Written even when null so that positions hold: an empty first name leaves slot 0
            // empty and the second name still goes to slot 1.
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
            // Shaders missing from the template's assets may still be known to the engine by name,
            // so that lookup is the second try.
            if (!s && !name.empty()) s = Shader::find(name);
            if (!s && !name.empty())
                EngineLog::warning("PlayerMatEffect shader \"" + name +
                                   "\" is not loaded; its slot is empty");
            // A null entry is added too, because the index picks the variant: an empty first name
            // followed by a shader replaces only the transparent variant.
            c->customShaders.emplace_back(s);
        }
    }
    return c;
}

std::unique_ptr<Component> makeMonsterMatEffect(const PropertyBag& raw, const TemplateContext&) {
    // Called for its check alone: the accepted list is empty, so this type has no settings to
    // read.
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

namespace {

// The task controllers: their layer-0 states as clip asset names (each state named after its
// clip, in list order; the first is the default unless "DefaultAnim" names another), handed to
// the controller when it is created.
template <class Controller>
std::unique_ptr<Component> makeTaskController(const char* type, const PropertyBag& raw,
                                              const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw, {{"enabled", Type::Bool}, {"States", Type::StringList}, {"DefaultAnim", Type::String}});
    auto c = std::make_unique<Controller>();
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    if (const TemplateProperty* list = bag.find("States"))
        for (const std::string& name : list->strings) {
            auto* clip = dynamic_cast<AnimationClip*>(
                ctx.resolveAsset && !name.empty() ? ctx.resolveAsset(name) : nullptr);
            if (!clip) {
                EngineLog::warning(std::string(type) + ": no animation clip \"" + name +
                                   "\"; it is left out");
                // Skipping closes the gap: if the first of three names has no clip, the second
                // becomes the first state and so the default when DefaultAnim is absent.
                continue;
            }
            // The state is called by the clip's own name, not by the asset name in the list, so
            // the two need not match.
            c->m_TemplateStates.emplace_back(WeakRef<AnimationClip>(clip), clip->name());
        }
    if (const TemplateProperty* def = bag.find("DefaultAnim")) c->m_TemplateDefault = def->s;
    return c;
}

// The upper/lower driver: its spine bone (an object of the template) and the default action's
// blend time.
std::unique_ptr<Component> makeUpperAndLowerDriver(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "CvornAnimationUpperAndLower", raw,
        {{"enabled", Type::Bool}, {"SpineBone", Type::ObjectRef}, {"DefaultBlendTime", Type::Float}});
    auto c = std::make_unique<CvornAnimationUpperAndLower>();
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    if (bag.find("DefaultBlendTime")) {
        const float t = bag.getFloat("DefaultBlendTime", 0.1f);
        // The finite test is needed besides the comparison, as infinity would pass that; 0 is
        // accepted. A refused value leaves the component's initial time in place.
        if (std::isfinite(t) && t >= 0.0f)
            c->DefaultBlendTime = t;
        else
            EngineLog::warning(
                "CvornAnimationUpperAndLower DefaultBlendTime must be a finite time of at least 0; 0.1 is "
                "kept");
    }
    // Resolved at once, unlike the model component's references: only the object's transform is
    // needed, not a component added later.
    if (SceneObject* spine = ctx.objectRef(bag, "SpineBone")) c->SetSpineBoneID(spine->transform());
    return c;
}

}  // namespace

void ModelRuntimeComponentTypes::Register() {
    // The lambda supplies the type name as an extra argument, which the shared factory needs for
    // its checks and warnings; the other factories already have the registered form.
    ComponentTypes::add("CvornMdxAnimFull", [](const PropertyBag& raw, const TemplateContext& ctx) {
        return makeTaskController<CvornMdxAnimFull>("CvornMdxAnimFull", raw, ctx);
    });
    ComponentTypes::add("CvornMdxAnimUpperAndLower", [](const PropertyBag& raw, const TemplateContext& ctx) {
        return makeTaskController<CvornMdxAnimUpperAndLower>("CvornMdxAnimUpperAndLower", raw, ctx);
    });
    ComponentTypes::add("CvornAnimationUpperAndLower", makeUpperAndLowerDriver);
    ComponentTypes::add("CVornEffectMeshMaterialChange", makeMaterialChange);
    ComponentTypes::add("CVornManager", makeVornManager);
    ComponentTypes::add("CvornAnimationFull", makeAnimationFull);
    ComponentTypes::add("MonsterMatEffect", makeMonsterMatEffect);
    ComponentTypes::add("PlayerMatEffect", makePlayerMatEffect);
    ComponentTypes::add("PlayerShadow", makePlayerShadow);
    // Registers the model switch types as well, so the program needs this one call for both
    // groups.
    ModelSwitchComponentTypes::Register();
}
