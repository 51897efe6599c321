// The frame-keyed track owners, the bone dye and the GPU-skinned driver as bundle templates carry
// them. A track's settings are named "<track>.<field>"; a track exists when any of its settings is
// given. Per-frame keys are one text of numbers ("1 1 0 1"), colours a list of "r g b a" texts. A
// bad key list is reported and that track keeps no keys (as a track without data).
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/TemplateValues.h"
#include "model_runtime/CGPUAnimationCtrl.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"

namespace {

using Type = TemplatePropertyType;

// A track's presence depends on a name being given, not on its value: "_uv.fUSpeed" set to 0 still
// makes the track. The makers call this before each emplace, so an optional track is left unset
// when none of its settings appear.
bool hasAny(const PropertyBag& bag, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (bag.find(n)) return true;
    return false;
}

// A text of numbers; false (warned) when it holds anything else.
bool keyNumbers(const char* type, const PropertyBag& bag, const char* name, std::vector<float>& out) {
    // Emptying the output first means a setting that is not given yields an empty list with a true
    // result and no warning. Only text that fails to parse is reported.
    out.clear();
    const TemplateProperty* p = bag.find(name);
    if (!p) return true;
    if (TemplateValues::numbers(p->s, out)) return true;
    // Numbers read before the bad part are dropped too, so a caller that ignores the result, as
    // floatKeys does, still ends with an empty list.
    out.clear();
    EngineLog::warning(std::string(type) + " " + name +
                       " must be a text of numbers; the track keeps no keys");
    return false;
}

// Visibility keys: 0 or 1 per frame.
std::vector<bool> visibilityKeys(const char* type, const PropertyBag& bag, const char* name) {
    std::vector<float> raw;
    if (!keyNumbers(type, bag, name, raw)) return {};
    std::vector<bool> keys;
    keys.reserve(raw.size());
    for (float v : raw) {
        // The comparison is exact, and one bad key discards the whole list. Leaving out only the
        // bad key would move every later key one frame earlier: "1 0.5 0 1" would become three
        // keys with the 0 on the wrong frame.
        if (v != 0.0f && v != 1.0f) {
            EngineLog::warning(std::string(type) + " " + name +
                               " holds a key other than 0 or 1; the track keeps no keys");
            return {};
        }
        keys.push_back(v != 0.0f);
    }
    return keys;
}

// The result of keyNumbers can be ignored because a failure has already been warned about and
// leaves the list empty. Unlike visibilityKeys, this sets no range, so negative and large numbers
// pass.
std::vector<float> floatKeys(const char* type, const PropertyBag& bag, const char* name) {
    std::vector<float> keys;
    keyNumbers(type, bag, name, keys);
    return keys;
}

// Reads every setting from the checked bag, never from the raw one, so names used below must also
// stand in this list with their types. Each track is then built on its own: a bad value in one is
// warned about and does not stop the others or the owner from being made.
std::unique_ptr<Component> makeMeshOwner(const PropertyBag& raw, const TemplateContext&) {
    constexpr const char* kType = "CVornEffectManagerMesh";
    const PropertyBag bag = ComponentTypes::checkedProperties(kType, raw,
                                                              {{"StartFrame", Type::Int},
                                                               {"_visible.bVisible", Type::String},
                                                               {"_color._Color", Type::StringList},
                                                               {"_color._DefaultColor", Type::Vector},
                                                               {"_uv.fUSpeed", Type::Float},
                                                               {"_uv.fVSpeed", Type::Float},
                                                               {"_uv.offestX", Type::String},
                                                               {"_uv.offestY", Type::String},
                                                               {"_uv._WrapMode", Type::Int},
                                                               {"_dissolve._Dissolve", Type::String},
                                                               {"_frame.flipX", Type::Int},
                                                               {"_frame.flipY", Type::Int},
                                                               {"_frame.speed", Type::Float},
                                                               {"_frame.FrameIndex", Type::Int}});
    auto c = std::make_unique<CVornEffectManagerMesh>();
    c->StartFrame = bag.getInt("StartFrame", 0);
    if (hasAny(bag, {"_visible.bVisible"})) {
        // The track is made before its keys are read, so a bad key list leaves a track that exists
        // with no keys, not a missing track.
        c->_visible.emplace();
        c->_visible->bVisible = visibilityKeys(kType, bag, "_visible.bVisible");
    }
    if (hasAny(bag, {"_color._Color", "_color._DefaultColor"})) {
        auto& t = c->_color.emplace();
        std::vector<std::vector<float>> colours;
        // The list is looked up first, so tuples is called only for a setting that was given;
        // _DefaultColor alone is enough to make this track. Each text must hold exactly four
        // numbers, which the indexing of k[0] to k[3] relies on: "1 0 0 1" becomes one opaque red
        // key.
        if (bag.find("_color._Color") && TemplateValues::tuples(kType, bag, "_color._Color", 4, 4, colours))
            for (const auto& k : colours) t._Color.push_back(Color{k[0], k[1], k[2], k[3]});
        if (bag.find("_color._DefaultColor")) {
            const std::vector<float> v = bag.getVector("_color._DefaultColor");
            // The size is checked before indexing, since the Vector type does not fix how many
            // numbers are given. Three numbers, as in an r g b without alpha, leave _DefaultColor
            // as emplace made it.
            if (v.size() == 4)
                t._DefaultColor = Color{v[0], v[1], v[2], v[3]};
            else
                EngineLog::warning(std::string(kType) +
                                   " _color._DefaultColor needs 4 numbers; the default is kept");
        }
    }
    // One of these five settings is enough to make the track, and the others then take their
    // fallbacks: with only "_uv.fUSpeed" at 0.5, the V speed is 0, both offset lists are empty and
    // the wrap mode number is 0.
    if (hasAny(bag, {"_uv.fUSpeed", "_uv.fVSpeed", "_uv.offestX", "_uv.offestY", "_uv._WrapMode"})) {
        auto& t = c->_uv.emplace();
        t.fUSpeed = bag.getFloat("_uv.fUSpeed", 0.0f);
        t.fVSpeed = bag.getFloat("_uv.fVSpeed", 0.0f);
        t.offestX = floatKeys(kType, bag, "_uv.offestX");
        t.offestY = floatKeys(kType, bag, "_uv.offestY");
        const int32_t wrap = bag.getInt("_uv._WrapMode", 0);
        // The number is checked before the cast so that no value outside the two modes enters the
        // enum. A 2 is reported and _WrapMode keeps its initial value.
        if (wrap == 0 || wrap == 1)
            t._WrapMode = static_cast<XVornEffectManager::EffWrapMode>(wrap);
        else
            EngineLog::warning(std::string(kType) + " _uv._WrapMode " + std::to_string(wrap) +
                               " is neither 0 (repeat) nor 1 (clamp); repeat is kept");
    }
    if (hasAny(bag, {"_dissolve._Dissolve"})) {
        c->_dissolve.emplace();
        c->_dissolve->_Dissolve = floatKeys(kType, bag, "_dissolve._Dissolve");
    }
    // The flip counts fall back to 1 and the other two to 0, so a template giving only
    // "_frame.flipX" as 4 gets flipX 4, flipY 1, speed 0 and FrameIndex 0.
    if (hasAny(bag, {"_frame.flipX", "_frame.flipY", "_frame.speed", "_frame.FrameIndex"})) {
        auto& t = c->_frame.emplace();
        t.flipX = bag.getInt("_frame.flipX", 1);
        t.flipY = bag.getInt("_frame.flipY", 1);
        t.speed = bag.getFloat("_frame.speed", 0.0f);
        t.FrameIndex = bag.getInt("_frame.FrameIndex", 0);
    }
    return c;
}

// This owner has a single track, and its start frame is a field of that track. Giving
// "_activite.FrameStart" alone therefore makes the track, unlike StartFrame on the mesh and ribbon
// owners, which belongs to the component and makes none.
std::unique_ptr<Component> makeParticleOwner(const PropertyBag& raw, const TemplateContext&) {
    constexpr const char* kType = "CVornEffectManagerParticle";
    const PropertyBag bag = ComponentTypes::checkedProperties(kType, raw,
                                                              {{"_activite.bVisible", Type::String},
                                                               {"_activite.FrameStart", Type::Int},
                                                               {"_activite.Squirt", Type::Bool},
                                                               {"_activite.EmissionRate", Type::Int},
                                                               {"_activite.BaseScale", Type::Vector}});
    auto c = std::make_unique<CVornEffectManagerParticle>();
    if (hasAny(bag, {"_activite.bVisible", "_activite.FrameStart", "_activite.Squirt",
                     "_activite.EmissionRate", "_activite.BaseScale"})) {
        auto& t = c->_activite.emplace();
        t.bVisible = visibilityKeys(kType, bag, "_activite.bVisible");
        t.FrameStart = bag.getInt("_activite.FrameStart", 0);
        t.Squirt = bag.getBool("_activite.Squirt", false);
        t.EmissionRate = bag.getInt("_activite.EmissionRate", 0);
        // The track's own initial BaseScale is passed as the fallback, so the default stays
        // defined in the track type and is not repeated here.
        t.BaseScale = TemplateValues::vector3(kType, bag, "_activite.BaseScale", t.BaseScale);
    }
    return c;
}

std::unique_ptr<Component> makeRibbonOwner(const PropertyBag& raw, const TemplateContext&) {
    constexpr const char* kType = "CVornEffectManagerRibbon";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        kType, raw, {{"StartFrame", Type::Int}, {"_visible.bVisible", Type::String}});
    auto c = std::make_unique<CVornEffectManagerRibbon>();
    c->StartFrame = bag.getInt("StartFrame", 0);
    // StartFrame is read whether or not there is a visibility track, so an owner given only
    // StartFrame has the number set and _visible unset.
    if (hasAny(bag, {"_visible.bVisible"})) {
        c->_visible.emplace();
        c->_visible->bVisible = visibilityKeys(kType, bag, "_visible.bVisible");
    }
    return c;
}

// Its renderer, material and default colour are read from the object at the first use.
std::unique_ptr<Component> makeBoneDye(const PropertyBag& raw, const TemplateContext&) {
    // The list of accepted settings is empty and the returned bag is dropped, because there is
    // nothing to read. The call remains for its check of what the template gave.
    ComponentTypes::checkedProperties("CVornEffectBoneDye", raw, {});
    return std::make_unique<CVornEffectBoneDye>();
}

// Its player, queue and default action come from the object when it is created.
std::unique_ptr<Component> makeGpuDriver(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("CGPUAnimationCtrl", raw, {{"enabled", Type::Bool}});
    auto c = std::make_unique<CGPUAnimationCtrl>();
    // The setter is called only when the template gives the setting, so otherwise the component
    // keeps the enabled state it was constructed with.
    if (bag.find("enabled")) c->setEnabled(bag.getBool("enabled", true));
    return c;
}

}  // namespace

// The makers are local to this source, so this registration is what makes them reachable from
// outside. Each name must match the one its maker passes to checkedProperties, or warnings would
// speak of a different type than the template names.
void ModelRuntimeComponentTypes::RegisterTrackTypes() {
    ComponentTypes::add("CVornEffectManagerMesh", makeMeshOwner);
    ComponentTypes::add("CVornEffectManagerParticle", makeParticleOwner);
    ComponentTypes::add("CVornEffectManagerRibbon", makeRibbonOwner);
    ComponentTypes::add("CVornEffectBoneDye", makeBoneDye);
    ComponentTypes::add("CGPUAnimationCtrl", makeGpuDriver);
}
