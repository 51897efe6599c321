// The engine's own component types as templates carry them. Each checks its properties: an unknown
// name or a value of the wrong kind is reported and the default kept, so a typo in a recipe shows.
#include <initializer_list>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/FishEyeFilter.h"
#include "engine/Light.h"
#include "engine/PostProcessing.h"
#include "engine/SceneObject.h"
#include "engine/TemplateReaders.h"

namespace {

using TemplateReaders::applyEnabled;

using Type = TemplatePropertyType;

using Known = ComponentTypes::KnownProperty;

// The texts carry their article so that checkedProperties can put them straight after "must be",
// as in "must be a vector". The switch has no default label, which lets a compiler that checks
// switches point out a kind added without a case.
const char* kindName(Type t) {
    switch (t) {
        case Type::Bool:
            return "a bool";
        case Type::Int:
            return "an integer";
        case Type::Float:
            return "a number";
        case Type::String:
            return "a text";
        case Type::Vector:
            return "a vector";
        case Type::ObjectRef:
            return "an object reference";
        case Type::AssetRef:
            return "an asset reference";
        case Type::ObjectRefList:
            return "a list of object references";
        case Type::StringList:
            return "a list of texts";
    }
    // Reached when the value matches none of the cases above, so the warning still has a text to
    // print.
    return "a value";
}

// Whether a stored value serves for the wanted kind (integers serve for numbers).
bool fits(Type have, Type want) {
    // The rule runs one way: an Int stored for "fieldOfView" passes, but a Float stored for
    // "sortingOrder" is refused, since its fraction would be lost.
    return have == want || (want == Type::Float && have == Type::Int);
}

// Lets a factory write its property table as a braced list, which std::span does not accept
// directly in C++20.
PropertyBag checked(const char* type, const PropertyBag& bag, std::initializer_list<Known> known) {
    return ComponentTypes::checkedProperties(type, bag, known);
}

// Shows the pattern of the factories here: filter the raw bag, build the component with its own
// defaults, then overwrite just what the template gives. Reads go to the filtered bag, so a value
// of the wrong kind looks like an absent one.
std::unique_ptr<Component> makeCamera(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("Camera", raw,
                                    {{"enabled", Type::Bool},
                                     {"fieldOfView", Type::Float},
                                     {"aspect", Type::Float},
                                     {"nearClipPlane", Type::Float},
                                     {"farClipPlane", Type::Float},
                                     {"orthographic", Type::Bool},
                                     {"orthographicSize", Type::Float},
                                     {"cullingMask", Type::Int},
                                     {"depthTextureMode", Type::Int},
                                     {"main", Type::Bool}});
    auto c = std::make_unique<Camera>();
    applyEnabled(*c, bag);
    c->setMain(bag.getBool("main", false));
    // These setters are skipped when the property is absent, because getFloat without a fallback
    // would otherwise replace the value the constructor chose.
    if (bag.find("fieldOfView")) c->setFieldOfView(bag.getFloat("fieldOfView"));
    if (bag.find("aspect")) c->setAspect(bag.getFloat("aspect"));
    if (bag.find("nearClipPlane")) c->setNearClipPlane(bag.getFloat("nearClipPlane"));
    if (bag.find("farClipPlane")) c->setFarClipPlane(bag.getFloat("farClipPlane"));
    // The current value serves as the fallback, so an absent property writes back what is already
    // there.
    c->setOrthographic(bag.getBool("orthographic", c->orthographic()));
    if (bag.find("orthographicSize")) c->setOrthographicSize(bag.getFloat("orthographicSize"));
    c->setCullingMask(bag.getInt("cullingMask", c->cullingMask()));
    if (bag.find("depthTextureMode")) {
        const int32_t bits = bag.getInt("depthTextureMode");
        // The range is tested on the full int32_t before the cast to uint8_t. After the cast, 256
        // would have become 0 and -1 would have become 255, and both would pass for ordinary
        // masks.
        if (bits < 0 || bits > DepthTextureMode::All)
            EngineLog::warning("Camera depthTextureMode " + std::to_string(bits) +
                               " has unknown bits; ignored");
        else
            c->setDepthTextureMode(static_cast<uint8_t>(bits));
    }
    return c;
}

std::unique_ptr<Component> makeFishEyeFilter(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        checked("FishEyeFilter", raw, {{"enabled", Type::Bool}, {"distortion", Type::Float}});
    auto f = std::make_unique<FishEyeFilter>();
    applyEnabled(*f, bag);
    // Without the property the filter keeps the distortion it was built with.
    if (bag.find("distortion")) f->setDistortion(bag.getFloat("distortion"));
    return f;
}

std::unique_ptr<Component> makeLight(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        checked("Light", raw, {{"enabled", Type::Bool}, {"color", Type::Vector}, {"intensity", Type::Float}});
    auto l = std::make_unique<Light>();
    applyEnabled(*l, bag);
    if (bag.find("color")) {
        const std::vector<float> c = bag.getVector("color");
        // The size is checked before indexing. Three numbers get an alpha of 1, so {1, 0, 0}
        // becomes Color(1, 0, 0, 1); any other count than 3 or 4 leaves the colour untouched.
        if (c.size() == 3 || c.size() == 4)
            l->setColor(Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f));
        else
            EngineLog::warning("Light color needs 3 or 4 components; white is kept");
    }
    if (bag.find("intensity")) l->setIntensity(bag.getFloat("intensity"));
    return l;
}

// Sets the plain values at once but leaves the camera link to a deferred step, since that link
// depends on another object of the template.
std::unique_ptr<Component> makeCanvas(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = checked("Canvas", raw,
                                    {{"enabled", Type::Bool},
                                     {"renderMode", Type::String},
                                     {"camera", Type::ObjectRef},
                                     {"sortingOrder", Type::Int},
                                     {"overrideSorting", Type::Bool},
                                     {"scaleFactor", Type::Float},
                                     {"planeDistance", Type::Float}});
    auto c = std::make_unique<Canvas>();
    applyEnabled(*c, bag);
    // Names are compared exactly, including case. An unknown one calls no setter, so the mode from
    // construction stays.
    if (bag.find("renderMode")) {
        const std::string mode = bag.getString("renderMode");
        if (mode == "ScreenSpaceOverlay")
            c->setRenderMode(CanvasRenderMode::ScreenSpaceOverlay);
        else if (mode == "ScreenSpaceCamera")
            c->setRenderMode(CanvasRenderMode::ScreenSpaceCamera);
        else if (mode == "WorldSpace")
            c->setRenderMode(CanvasRenderMode::WorldSpace);
        else
            EngineLog::warning("Canvas render mode \"" + mode + "\" is unknown; ScreenSpaceOverlay is kept");
    }
    c->setSortingOrder(bag.getInt("sortingOrder", 0));
    c->setOverrideSorting(bag.getBool("overrideSorting", false));
    if (bag.find("scaleFactor")) c->setScaleFactor(bag.getFloat("scaleFactor"));
    if (bag.find("planeDistance")) c->setPlaneDistance(bag.getFloat("planeDistance"));
    // A negative index means that no object is referenced; it is passed over without a lookup or a
    // warning.
    if (const TemplateProperty* ref = bag.find("camera"); ref && ref->i >= 0) {
        // The object is resolved now, while the context is at hand; the deferred step captures
        // just the two weak references and does not need ctx or bag.
        SceneObject* target = ctx.objectRef(bag, "camera");
        // The deferred step runs after this function has given up ownership of the canvas, and
        // either object may be gone by then. Raw pointers in the capture could dangle, so both
        // ends are held weakly and tested when the step runs.
        WeakRef<Canvas> self(c.get());
        WeakRef<SceneObject> on(target);
        // The camera's own component may come later in the template.
        ctx.defer([self, on] {
            Canvas* canvas = self.get();
            SceneObject* o = on.get();
            // With the canvas gone there is nothing left to link, so this ends without a warning.
            if (!canvas) return;
            // The camera is looked up here and not when the canvas is built, so the order of
            // components in the template does not matter. A missing object and an object without a
            // Camera lead to the same warning.
            Camera* cam = o ? o->get<Camera>() : nullptr;
            if (!cam) {
                EngineLog::warning("Canvas camera reference names an object without a camera; none is set");
                return;
            }
            canvas->setCamera(cam);
        });
    }
    return c;
}

std::unique_ptr<Component> makeCanvasGroup(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("CanvasGroup", raw,
                                    {{"enabled", Type::Bool},
                                     {"alpha", Type::Float},
                                     {"blocksRaycasts", Type::Bool},
                                     {"interactable", Type::Bool},
                                     {"ignoreParentGroups", Type::Bool}});
    auto g = std::make_unique<CanvasGroup>();
    applyEnabled(*g, bag);
    if (bag.find("alpha")) g->setAlpha(bag.getFloat("alpha"));
    // These three are written even when absent, so the fallbacks here decide the result and not
    // the constructor of CanvasGroup; alpha above keeps the constructed value instead.
    g->setBlocksRaycasts(bag.getBool("blocksRaycasts", true));
    g->setInteractable(bag.getBool("interactable", true));
    g->setIgnoreParentGroups(bag.getBool("ignoreParentGroups", false));
    return g;
}

std::unique_ptr<Component> makePostProcessLayer(const PropertyBag& raw, const TemplateContext&) {
    // The table holds one name, so any other property in the template is reported by the check.
    const PropertyBag bag = checked("PostProcessLayer", raw, {{"enabled", Type::Bool}});
    auto l = std::make_unique<PostProcessLayer>();
    applyEnabled(*l, bag);
    return l;
}

std::unique_ptr<Component> makePostProcessVolume(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        checked("PostProcessVolume", raw,
                {{"enabled", Type::Bool}, {"effects", Type::StringList}, {"disabled", Type::StringList}});
    auto v = std::make_unique<PostProcessVolume>();
    applyEnabled(*v, bag);
    // Effects must be added before the "disabled" list is read, because that list finds its
    // targets in the profile. With effects {A, B} and disabled {B}, both are added if known and B
    // is then switched off. An unknown kind costs a warning and the rest of the list still loads.
    if (const TemplateProperty* effects = bag.find("effects"))
        for (const std::string& kind : effects->strings)
            if (v->profile().add(kind) == nullptr)
                EngineLog::warning("PostProcessVolume: unknown effect '" + kind + "' is left out");
    if (const TemplateProperty* off = bag.find("disabled"))
        for (const std::string& kind : off->strings)
            if (PostProcessEffectSettings* s = v->profile().get(kind)) s->setEnabled(false);
    return v;
}

}  // namespace

PropertyBag ComponentTypes::checkedProperties(const char* type, const PropertyBag& bag,
                                              std::initializer_list<KnownProperty> known) {
    // The span merely points into the list, whose elements live until the caller's full expression
    // ends, so it stays valid for this call.
    return checkedProperties(type, bag, std::span<const KnownProperty>(known.begin(), known.size()));
}

// Builds a new bag from the accepted items in their original order and leaves the given one
// unchanged. Each refused item gets one warning with the type's name in front, and the factory
// then treats it as absent.
PropertyBag ComponentTypes::checkedProperties(const char* type, const PropertyBag& bag,
                                              std::span<const KnownProperty> known) {
    PropertyBag out;
    for (const TemplateProperty& p : bag.items) {
        const Known* hit = nullptr;
        // The loop has no break, so the last entry of a name wins. Lists such as imageProperties
        // append the caller's own entries at the end, which lets these change the kind of an
        // inherited property.
        for (const Known& candidate : known)
            if (p.name == candidate.name) hit = &candidate;
        if (!hit) {
            EngineLog::warning(std::string(type) + " has no property \"" + p.name + "\"; ignored");
        } else if (!fits(p.type, hit->type)) {
            EngineLog::warning(std::string(type) + " property \"" + p.name + "\" must be " +
                               kindName(hit->type) + "; the default is kept");
        } else {
            // The item is copied as it stands: an Int accepted for a Float keeps its Int type, so
            // readers should use getFloat and not look at the stored type.
            out.items.push_back(p);
        }
    }
    return out;
}

std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::engineTypes() {
    auto types = engineCoreTypes();
    // The vector a call returns lives until its loop ends, so its entries can be moved out instead
    // of copied.
    for (auto& t : animationTypes()) types.push_back(std::move(t));
    for (auto& t : renderTypes()) types.push_back(std::move(t));
    for (auto& t : physicsTypes()) types.push_back(std::move(t));
    for (auto& t : widgetTypes()) types.push_back(std::move(t));
    for (auto& t : interfaceTypes()) types.push_back(std::move(t));
    return types;
}

std::vector<std::pair<std::string, ComponentTypes::Factory>> ComponentTypes::engineCoreTypes() {
    // The registered name comes from kTypeName, while the warnings use the literal each factory
    // passes to checked; renaming a type means changing both.
    return {{std::string(Camera::kTypeName), makeCamera},
            {std::string(FishEyeFilter::kTypeName), makeFishEyeFilter},
            {std::string(Light::kTypeName), makeLight},
            {std::string(Canvas::kTypeName), makeCanvas},
            {std::string(CanvasGroup::kTypeName), makeCanvasGroup},
            {std::string(PostProcessLayer::kTypeName), makePostProcessLayer},
            {std::string(PostProcessVolume::kTypeName), makePostProcessVolume}};
}
