/*
 * Builds interface components from screen templates. Register ties each type name to a factory; a
 * factory passes the raw properties through checkedProperties with the names and types it accepts,
 * creates the component, copies the values over and hands ownership back as a unique_ptr. A value
 * that is absent or malformed mostly leaves the component's own default in place, the malformed
 * one with a warning. References to other scene objects are held as WeakRef, and work that needs
 * the finished template is deferred through the context.
 */
#include "ui/UiTextComponentTypes.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/TemplateReaders.h"
#include "ui/LinkImageText.h"
#include "ui/LobbyViewport.h"
#include "ui/MobileScreenOrientation.h"
#include "ui/SliderText.h"
#include "ui/TextSpacing.h"
#include "ui/UIGradient.h"
#include "ui/UIGraphic.h"
#include "ui/UIHyperlinkText.h"

namespace {

using TemplateReaders::applyEnabled;

using Type = TemplatePropertyType;

// 3 or 4 components 0..1 into an 8-bit colour; another count is reported and out kept.
void readColor32(const char* type, const PropertyBag& bag, const char* name, Color32& out) {
    // An absent property is no mistake, so it returns without a warning and out keeps the
    // component's default.
    if (!bag.find(name)) return;
    const std::vector<float> c = bag.getVector(name);
    // Three components mean an opaque colour: {1, 0, 0} is read with an alpha of 1.
    if (c.size() == 3 || c.size() == 4)
        out = Color32::fromColor(Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f));
    else
        EngineLog::warning(std::string(type) + " " + name + " needs 3 or 4 components; the default is kept");
}

// One factory for all text widgets: T needs a default constructor and must be a type
// applyTextProperties accepts. The lambda keeps the type pointer and not a copy of the name, so
// callers must pass a string that outlives the registration, as the literals in Register do.
template <class T>
void addText(const char* type) {
    ComponentTypes::add(
        type, [type](const PropertyBag& raw, const TemplateContext& ctx) -> std::unique_ptr<Component> {
            const PropertyBag bag =
                ComponentTypes::checkedProperties(type, raw, ComponentTypes::textProperties());
            auto t = std::make_unique<T>();
            ComponentTypes::applyTextProperties(*t, type, bag, ctx);
            return t;
        });
}

// For components whose only template property is "enabled". As in addText, the captured name must
// outlive the registration.
template <class T>
void addEnabledOnly(const char* type) {
    ComponentTypes::add(
        type, [type](const PropertyBag& raw, const TemplateContext&) -> std::unique_ptr<Component> {
            const PropertyBag bag = ComponentTypes::checkedProperties(type, raw, {{"enabled", Type::Bool}});
            auto c = std::make_unique<T>();
            applyEnabled(*c, bag);
            return c;
        });
}

std::unique_ptr<Component> makeTextSpacing(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "TextSpacing", raw, {{"enabled", Type::Bool}, {"Spacing", Type::Float}});
    auto s = std::make_unique<TextSpacing>();
    applyEnabled(*s, bag);
    // The fallback of 1 is written here and replaces whatever TextSpacing starts with; the
    // MobileScreenOrientation factory instead falls back on the component's own values.
    s->Spacing = bag.getFloat("Spacing", 1.0f);
    return s;
}

std::unique_ptr<Component> makeUIGradient(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "UIGradient", raw,
        {{"enabled", Type::Bool}, {"topColor", Type::Vector}, {"bottomColor", Type::Vector}});
    auto g = std::make_unique<UIGradient>();
    applyEnabled(*g, bag);
    // The two colours are read independently, so a malformed one keeps its default while the other
    // still takes effect.
    readColor32("UIGradient", bag, "topColor", g->topColor);
    readColor32("UIGradient", bag, "bottomColor", g->bottomColor);
    return g;
}

std::unique_ptr<Component> makeUIGraphic(const PropertyBag& raw, const TemplateContext& ctx) {
    // The accepted names come from the shared graphic list, and applyGraphicProperties reads them;
    // UIGraphic adds none of its own.
    const PropertyBag bag =
        ComponentTypes::checkedProperties("UIGraphic", raw, ComponentTypes::graphicProperties());
    auto g = std::make_unique<UIGraphic>();
    ComponentTypes::applyGraphicProperties(*g, "UIGraphic", bag, ctx);
    return g;
}

// An enumeration property by its name among the given ones (in code order from first); -1 and a
// warning for another.
int pick(const char* type, const char* name, const std::string& v, std::initializer_list<const char*> names,
         int first) {
    // The code is first plus the position in the list: with first = 1, the third name gives 3. The
    // list must therefore follow the enumeration's order without gaps. The comparison is exact,
    // including upper and lower case.
    int i = first;
    for (const char* n : names) {
        if (v == n) return i;
        ++i;
    }
    EngineLog::warning(std::string(type) + " " + name + " \"" + v + "\" is unknown; the default is kept");
    return -1;
}

std::unique_ptr<Component> makeMobileScreenOrientation(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "MobileScreenOrientation";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"motionAxial1", Type::String},
                                                               {"motionAxial2", Type::String},
                                                               {"motionMode", Type::String},
                                                               {"sensitivity", Type::Float},
                                                               {"maxturnSpeed", Type::Float},
                                                               {"minturnSpeed", Type::Float},
                                                               {"maxTilt", Type::Float},
                                                               {"minTilt", Type::Float},
                                                               {"posRate", Type::Float},
                                                               {"ReversePosition", Type::Vector},
                                                               {"tager", Type::ObjectRef}});
    auto m = std::make_unique<MobileScreenOrientation>();
    applyEnabled(*m, bag);
    // Codes start at 1, so "All" is 1 and "z" is 5. The order must match MotionAxial, because the
    // number is cast straight to it. The a > 0 tests below turn away the -1 that pick gives for an
    // unknown name.
    const std::initializer_list<const char*> axes{"All", "None", "x", "y", "z"};
    if (bag.find("motionAxial1"))
        if (int a = pick(type, "motionAxial1", bag.getString("motionAxial1"), axes, 1); a > 0)
            m->motionAxial1 = static_cast<MotionAxial>(a);
    if (bag.find("motionAxial2"))
        if (int a = pick(type, "motionAxial2", bag.getString("motionAxial2"), axes, 1); a > 0)
            m->motionAxial2 = static_cast<MotionAxial>(a);
    // The names are matched letter for letter as spelled here, so correcting a spelling would make
    // templates that use it fall back to the default.
    if (bag.find("motionMode"))
        if (int a = pick(type, "motionMode", bag.getString("motionMode"), {"Postion", "Rotation", "All"}, 1);
            a > 0)
            m->motionMode = static_cast<MotionMode>(a);
    SetUp& s = m->setUp;
    // Each setting passes its present value as the fallback, so a template need only name what it
    // changes and the defaults stay in one place, the component.
    s.sensitivity = bag.getFloat("sensitivity", s.sensitivity);
    s.maxturnSpeed = bag.getFloat("maxturnSpeed", s.maxturnSpeed);
    s.minturnSpeed = bag.getFloat("minturnSpeed", s.minturnSpeed);
    s.maxTilt = bag.getFloat("maxTilt", s.maxTilt);
    s.minTilt = bag.getFloat("minTilt", s.minTilt);
    s.posRate = bag.getFloat("posRate", s.posRate);
    if (bag.find("ReversePosition")) {
        const std::vector<float> v = bag.getVector("ReversePosition");
        // All three numbers are needed; a vector of another length is refused whole rather than
        // filled up.
        if (v.size() == 3)
            m->ReversePosition = Vector3{v[0], v[1], v[2]};
        else
            EngineLog::warning(
                "MobileScreenOrientation ReversePosition needs 3 numbers; the default is kept");
    }
    // The target is set once the template is built, which also takes its rest pose.
    if (const TemplateProperty* p = bag.find("tager"); p && p->i >= 0) {
        // The deferred call may run after either object has gone, so it captures weak references
        // and no raw pointers. If the component is gone nothing happens; if only the target is
        // gone, setTager receives null.
        WeakRef<SceneObject> on(ctx.objectRef(bag, "tager"));
        WeakRef<MobileScreenOrientation> me(m.get());
        ctx.defer([on, me] {
            if (MobileScreenOrientation* c = me.get()) c->setTager(on.get());
        });
    }
    return m;
}

// The lobby viewport's scene objects. Not done: its per-node camera and model records, its path
// clips and its extra animations have no template form (a screen sets none; the viewport then
// keeps its camera where it is).
std::unique_ptr<Component> makeLobbyViewport(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "LobbyViewport";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"viewCamera", Type::ObjectRef},
                                                               {"modelRoot", Type::ObjectRef},
                                                               {"cameraObj", Type::ObjectRef}});
    auto v = std::make_unique<LobbyViewport>();
    applyEnabled(*v, bag);
    // A reference that yields no object leaves the field as the component made it. viewCamera
    // holds the object's transform, whereas modelRoot holds the object itself.
    if (SceneObject* o = ctx.objectRef(bag, "viewCamera")) v->viewCamera = WeakRef<Transform>(o->transform());
    if (SceneObject* o = ctx.objectRef(bag, "modelRoot")) v->modelRoot = WeakRef<SceneObject>(o);
    // cameraObj needs a Camera component and not just a scene object, so it goes through refer,
    // which passes the camera to the lambda for storing.
    TemplateReaders::refer<Camera>(type, bag, ctx, "cameraObj", v.get(),
                                   [](LobbyViewport& c, Camera* cam) { c.cameraObj = WeakRef<Camera>(cam); });
    return v;
}

}  // namespace

// The names given here are the ones the factories also use in their warnings, so a renamed type
// must change in both places. The templated helpers cover types with only shared properties; the
// others have a factory of their own.
void UiTextComponentTypes::Register() {
    addText<UIHyperlinkText>("UIHyperlinkText");
    addText<LinkImageText>("LinkImageText");
    ComponentTypes::add("TextSpacing", makeTextSpacing);
    ComponentTypes::add("UIGradient", makeUIGradient);
    ComponentTypes::add("UIGraphic", makeUIGraphic);
    addEnabledOnly<SliderText>("SliderText");
    addEnabledOnly<ShowSliderValue>("ShowSliderValue");
    ComponentTypes::add("MobileScreenOrientation", makeMobileScreenOrientation);
    ComponentTypes::add("LobbyViewport", makeLobbyViewport);
}
