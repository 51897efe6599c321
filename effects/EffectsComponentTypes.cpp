/*
 * Teaches the template system to build the effect components from their serialized properties.
 * Register() hands ComponentTypes a factory under each type name. A factory gives the raw bag to
 * checkedProperties with the names and types it knows, then reads only the bag that comes back,
 * applies the enabled switch, fills a new component and returns it to the caller, who owns it.
 * References to objects and assets are looked up while the factory runs, but a component on
 * another object is looked up in a step deferred until the template is complete. Values of the
 * wrong size or range are reported as warnings and leave the component's initial value in place.
 */
#include "effects/EffectsComponentTypes.h"

#include <memory>
#include <string>

#include "effects/AutoDeactive.h"
#include "effects/BattleTrainSoundPlayAndStop.h"
#include "effects/EffectMove.h"
#include "effects/FindPath.h"
#include "effects/GrassMaskTest.h"
#include "effects/GridBase.h"
#include "effects/LineEffect.h"
#include "effects/MeshClusterLayer.h"
#include "effects/MeshClusterRenderer.h"
#include "effects/RenderQueueSetting.h"
#include "effects/Rotation.h"
#include "effects/SceneEvent_Hello.h"
#include "effects/SceneModelChangeTexture.h"
#include "effects/SetTVDistortion_update.h"
#include "effects/SimpleBillboard.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/TemplateReaders.h"

namespace {

using TemplateReaders::applyEnabled;

using Type = TemplatePropertyType;
using Known = ComponentTypes::KnownProperty;

// A component with no property but its switch.
template <class T>
void addPlain(const char* name) {
    // The factory keeps the name pointer, not a copy of its text, so callers must pass a string
    // that lives as long as the registration; Register() passes literals. T has to be default
    // constructible and derive from Component.
    ComponentTypes::add(
        name, [name](const PropertyBag& raw, const TemplateContext&) -> std::unique_ptr<Component> {
            const PropertyBag bag = ComponentTypes::checkedProperties(name, raw, {{"enabled", Type::Bool}});
            auto c = std::make_unique<T>();
            applyEnabled(*c, bag);
            // The lambda spells out its return type because the local pointer is a unique_ptr<T>,
            // which has to be converted to the unique_ptr<Component> that the other factories
            // return too.
            return c;
        });
}

// A reference to a component of type C on another object of the template, set once the whole
// template is built (the component may come later in it).
template <class Owner, class C>
void deferComponentRef(const TemplateContext& ctx, const PropertyBag& bag, const char* property, Owner* owner,
                       WeakRef<C> Owner::*field, const char* type) {
    // A missing property and a negative index both count as "no reference" and end here without a
    // warning. For example, index -1 defers nothing, while index 0 goes on to the lookup.
    const TemplateProperty* ref = bag.find(property);
    if (!ref || ref->i < 0) return;
    // The deferred step runs after the factory has given the component away, so it holds weak
    // references to both ends. A raw pointer would dangle if either one were destroyed before the
    // step runs.
    WeakRef<Owner> self(owner);
    // The object itself is resolved now, while ctx is at hand; only the search for its component
    // waits. The lambda therefore captures no reference to ctx.
    WeakRef<SceneObject> on(ctx.objectRef(bag, property));
    // The property and type names are captured as pointers for the warning text, so they too must
    // outlive the deferred step. The callers pass literals.
    ctx.defer([self, on, field, property, type] {
        Owner* o = self.get();
        SceneObject* target = on.get();
        // With the owner gone there is no field to set, so this leaves before the warning below
        // can be logged.
        if (!o) return;
        // A target that is gone and a target without a C both give null here and share the same
        // warning. The owner's field is then left as it was.
        C* c = target ? target->get<C>() : nullptr;
        if (!c) {
            EngineLog::warning(std::string(type) + " " + property +
                               " names an object without one; none is set");
            return;
        }
        o->*field = WeakRef<C>(c);
    });
}

std::unique_ptr<Component> makeAutoDeactive(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "AutoDeactive", raw, {{"enabled", Type::Bool}, {"DestroyDelay", Type::Float}});
    auto c = std::make_unique<AutoDeactive>();
    applyEnabled(*c, bag);
    // The component's current value serves as the fallback, so a template without DestroyDelay
    // keeps the default set by the class.
    c->DestroyDelay = bag.getFloat("DestroyDelay", c->DestroyDelay);
    return c;
}

std::unique_ptr<Component> makeEffectMove(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "EffectMove", raw, {{"enabled", Type::Bool}, {"moveSpeed", Type::Float}, {"delayTime", Type::Float}});
    auto c = std::make_unique<EffectMove>();
    applyEnabled(*c, bag);
    // Both floats fall back to the values the component was constructed with, so changing a
    // default in the class also changes templates that omit the property.
    c->moveSpeed = bag.getFloat("moveSpeed", c->moveSpeed);
    c->delayTime = bag.getFloat("delayTime", c->delayTime);
    return c;
}

// The ends are objects of the template (their transforms); the renderer is the line renderer on
// the object named.
std::unique_ptr<Component> makeLineEffect(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("LineEffect", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"startTrans", Type::ObjectRef},
                                                               {"endTrans", Type::ObjectRef},
                                                               {"lineRenderer", Type::ObjectRef},
                                                               {"lineLength", Type::Float}});
    auto c = std::make_unique<LineEffect>();
    applyEnabled(*c, bag);
    // An end needs only the object's transform, so it can be set at once, unlike lineRenderer
    // below, which names a component that may not exist yet. A null object leaves the end unset.
    if (SceneObject* s = ctx.objectRef(bag, "startTrans")) c->startTrans = WeakRef<Transform>(s->transform());
    if (SceneObject* e = ctx.objectRef(bag, "endTrans")) c->endTrans = WeakRef<Transform>(e->transform());
    // Passing the raw pointer is fine while c still owns the component, because deferComponentRef
    // wraps it in a weak reference before this function returns. The component type to search for
    // is deduced from the field.
    deferComponentRef(ctx, bag, "lineRenderer", c.get(), &LineEffect::lineRenderer, "LineEffect");
    c->lineLength = bag.getFloat("lineLength", 0);
    return c;
}

std::unique_ptr<Component> makeTVDistortion(const PropertyBag& raw, const TemplateContext&) {
    using T = SetTVDistortion_update;
    const PropertyBag bag = ComponentTypes::checkedProperties("SetTVDistortion_update", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"gapTimeDistortionAmplitude", Type::Float},
                                                               {"playTimeDistortionAmplitude", Type::Float},
                                                               {"minDistortionAmplitude", Type::Float},
                                                               {"maxDistortionAmplitude", Type::Float},
                                                               {"gapTimeColorScatterStrength", Type::Float},
                                                               {"playTimeColorScatterStrength", Type::Float},
                                                               {"minColorScatterStrength", Type::Float},
                                                               {"maxColorScatterStrength", Type::Float}});
    auto c = std::make_unique<T>();
    applyEnabled(*c, bag);
    // Pairs a property name with the member it fills, so that one loop can read the floats.
    struct F {
        const char* name;
        float T::*field;
    };
    // The names must match the list given to checkedProperties above; a new float has to be added
    // in both places.
    static constexpr F kFloats[] = {
        {"gapTimeDistortionAmplitude", &T::gapTimeDistortionAmplitude},
        {"playTimeDistortionAmplitude", &T::playTimeDistortionAmplitude},
        {"minDistortionAmplitude", &T::minDistortionAmplitude},
        {"maxDistortionAmplitude", &T::maxDistortionAmplitude},
        {"gapTimeColorScatterStrength", &T::gapTimeColorScatterStrength},
        {"playTimeColorScatterStrength", &T::playTimeColorScatterStrength},
        {"minColorScatterStrength", &T::minColorScatterStrength},
        {"maxColorScatterStrength", &T::maxColorScatterStrength},
    };
    // Each field is its own fallback. A template that gives only minDistortionAmplitude as 0.2
    // changes that field and leaves the other seven at their constructed values.
    for (const F& f : kFloats) (*c).*f.field = bag.getFloat(f.name, (*c).*f.field);
    return c;
}

std::unique_ptr<Component> makeHello(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("SceneEvent_Hello", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"collider", Type::ObjectRef},
                                                               {"animator", Type::ObjectRef},
                                                               {"updateInterval", Type::Float},
                                                               {"testObj", Type::ObjectRef}});
    auto c = std::make_unique<SceneEvent_Hello>();
    applyEnabled(*c, bag);
    c->updateInterval = bag.getFloat("updateInterval", c->updateInterval);
    if (SceneObject* t = ctx.objectRef(bag, "testObj")) c->testObj = WeakRef<SceneObject>(t);
    // The collider and the animator are deferred separately, so failing to find one does not stop
    // the other from being set. Neither is set yet when this function returns.
    deferComponentRef(ctx, bag, "collider", c.get(), &SceneEvent_Hello::collider, "SceneEvent_Hello");
    deferComponentRef(ctx, bag, "animator", c.get(), &SceneEvent_Hello::animator, "SceneEvent_Hello");
    return c;
}

std::unique_ptr<Component> makeChangeTexture(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "SceneModelChangeTexture", raw,
        {{"enabled", Type::Bool}, {"propertiesName", Type::String}, {"typeID", Type::Int}});
    auto c = std::make_unique<SceneModelChangeTexture>();
    applyEnabled(*c, bag);
    c->propertiesName = bag.getString("propertiesName");
    c->typeID = bag.getInt("typeID", 0);
    return c;
}

std::unique_ptr<Component> makeTrainSound(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "BattleTrainSoundPlayAndStop", raw, {{"enabled", Type::Bool}, {"gameobj", Type::ObjectRef}});
    auto c = std::make_unique<BattleTrainSoundPlayAndStop>();
    applyEnabled(*c, bag);
    if (SceneObject* o = ctx.objectRef(bag, "gameobj")) c->gameobj = WeakRef<SceneObject>(o);
    return c;
}

std::unique_ptr<Component> makeClusterLayer(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "MeshClusterLayer", raw, {{"enabled", Type::Bool}, {"layertype", Type::Int}});
    auto c = std::make_unique<MeshClusterLayer>();
    applyEnabled(*c, bag);
    // A missing layertype reads as None, which passes the range test and raises no warning.
    const int32_t t = bag.getInt("layertype", MeshClusterLayer_None);
    // The number is checked before the cast so that the enum never holds a value outside its
    // range. With layertype 2 the cast is skipped, a warning is logged and the component keeps its
    // initial layer. A new layer type beyond Alpha needs this bound and the message changed.
    if (t >= MeshClusterLayer_None && t <= MeshClusterLayer_Alpha) {
        c->layertype = static_cast<MeshClusterLayerType>(t);
    } else {
        EngineLog::warning("MeshClusterLayer layertype " + std::to_string(t) +
                           " is not -1, 0 or 1; -1 is kept");
    }
    return c;
}

// The compute shader is no bundle asset: code sets it before Process().
std::unique_ptr<Component> makeClusterRenderer(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = ComponentTypes::checkedProperties("MeshClusterRenderer", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"root", Type::ObjectRef},
                                                               {"material", Type::AssetRef},
                                                               {"render", Type::Bool}});
    auto c = std::make_unique<MeshClusterRenderer>();
    applyEnabled(*c, bag);
    if (SceneObject* r = ctx.objectRef(bag, "root")) c->root = WeakRef<SceneObject>(r);
    // Testing for the property first keeps a template without a material silent; only one that
    // names something unusable is warned about.
    if (bag.find("material")) {
        // The cast gives null both when there is no asset and when the asset is of another kind,
        // so both cases end in the warning.
        if (auto* m = dynamic_cast<Material*>(ctx.asset(bag, "material")))
            c->material = WeakRef<Material>(m);
        else
            EngineLog::warning("MeshClusterRenderer material names no material; none is set");
    }
    // Rendering is on unless the template turns it off.
    c->render = bag.getBool("render", true);
    return c;
}

std::unique_ptr<Component> makeGridBase(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties("GridBase", raw,
                                                              {{"enabled", Type::Bool},
                                                               {"m_GridSize", Type::Vector},
                                                               {"m_NodeRadius", Type::Float},
                                                               {"m_Layer", Type::Int}});
    auto c = std::make_unique<GridBase>();
    applyEnabled(*c, bag);
    if (bag.find("m_GridSize")) {
        const std::vector<float> v = bag.getVector("m_GridSize");
        // The size must be exactly 2 before the elements are indexed. A vector of 3 numbers is
        // refused with a warning, not cut down to its first two.
        if (v.size() == 2)
            c->m_GridSize = Vector2(v[0], v[1]);
        else
            EngineLog::warning("GridBase m_GridSize needs 2 numbers; 0 0 is kept");
    }
    c->m_NodeRadius = bag.getFloat("m_NodeRadius", 0);
    c->m_Layer = bag.getInt("m_Layer", 0);
    return c;
}

std::unique_ptr<Component> makeRotation(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "Rotation", raw, {{"enabled", Type::Bool}, {"rotation", Type::Vector}, {"speed", Type::Float}});
    auto c = std::make_unique<Rotation>();
    applyEnabled(*c, bag);
    if (bag.find("rotation")) {
        const std::vector<float> v = bag.getVector("rotation");
        // As with the grid size, the count must match exactly: 2 or 4 numbers leave the rotation
        // untouched and log a warning, while an absent property passes silently.
        if (v.size() == 3)
            c->rotation = Vector3(v[0], v[1], v[2]);
        else
            EngineLog::warning("Rotation rotation needs 3 numbers; 0 0 0 is kept");
    }
    c->speed = bag.getFloat("speed", 0);
    return c;
}

std::unique_ptr<Component> makeRenderQueueSetting(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "RenderQueueSetting", raw, {{"enabled", Type::Bool}, {"sortingOrder", Type::Int}});
    auto c = std::make_unique<RenderQueueSetting>();
    applyEnabled(*c, bag);
    // A template without sortingOrder gets -1 here, whatever the class itself starts with.
    c->sortingOrder = bag.getInt("sortingOrder", -1);
    return c;
}

}  // namespace

// A new effect component needs both its factory above and a line here. One whose only property is
// the enabled switch can use addPlain instead of a factory of its own.
void EffectsComponentTypes::Register() {
    ComponentTypes::add("Rotation", makeRotation);
    ComponentTypes::add("RenderQueueSetting", makeRenderQueueSetting);
    ComponentTypes::add("AutoDeactive", makeAutoDeactive);
    ComponentTypes::add("EffectMove", makeEffectMove);
    ComponentTypes::add("LineEffect", makeLineEffect);
    addPlain<SimpleBillboard>("SimpleBillboard");
    ComponentTypes::add("SetTVDistortion_update", makeTVDistortion);
    ComponentTypes::add("SceneEvent_Hello", makeHello);
    ComponentTypes::add("SceneModelChangeTexture", makeChangeTexture);
    ComponentTypes::add("BattleTrainSoundPlayAndStop", makeTrainSound);
    ComponentTypes::add("MeshClusterLayer", makeClusterLayer);
    ComponentTypes::add("MeshClusterRenderer", makeClusterRenderer);
    ComponentTypes::add("GridBase", makeGridBase);
    addPlain<FindPath>("FindPath");
    // The mask test manager is a singleton set by code, not a template reference.
    addPlain<GrassMaskTest>("GrassMaskTest");
}
