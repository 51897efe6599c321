/*
 * Builds interface components from the property bags of object templates and registers one maker
 * per component type under the name that templates use. Each maker has the raw bag checked against
 * the properties it lists, creates the component, fills it from the checked bag and hands
 * ownership to the caller. Plain values, assets and whole objects are set at once. Links to a
 * component on another object go through refer or referAll, because that component may not exist
 * until the whole template is built. Register has to run before templates naming these types can
 * be built. The makers share no state of their own.
 */
#include "ui/UiVisualComponentTypes.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Camera.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/FishEyeFilter.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/SpriteAtlas.h"
#include "engine/TemplateReaders.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "kits/KitComponentTypes.h"
#include "ui/Animation_Gray_Image.h"
#include "ui/AtlasImage.h"
#include "ui/CircleImage.h"
#include "ui/CustomCollideerImage.h"
#include "ui/EventListener.h"
#include "ui/FPSCounterTool.h"
#include "ui/FishImage.h"
#include "ui/ImageColorExt.h"
#include "ui/PlayerMovie.h"
#include "ui/PolygonImage.h"
#include "ui/SlideText.h"
#include "ui/SpriteAnimation.h"
#include "ui/TweenMatValue.h"
#include "ui/UIBaehaviour.h"
#include "ui/UIButtonFeedback.h"
#include "ui/UICameraSplite.h"
#include "ui/UICanvasRaycastFilter.h"
#include "ui/UICircle.h"
#include "ui/UIDragScrollRect.h"
#include "ui/UIFlip.h"
#include "ui/UIGraphicColor.h"
#include "ui/UIImage.h"
#include "ui/UIPolygon.h"
#include "ui/UIRenderImage.h"
#include "ui/UISoundEvent.h"

namespace {

using TemplateReaders::applyEnabled;
using TemplateReaders::numbers;

using Type = TemplatePropertyType;
using Known = ComponentTypes::KnownProperty;

// Shorthand for types that take neither the image, graphic, slider nor tweener property sets.
// Since no base set is added here, a caller has to list "enabled" itself and follow up with
// applyEnabled.
PropertyBag checked(const char* type, const PropertyBag& raw, std::initializer_list<Known> known) {
    return ComponentTypes::checkedProperties(type, raw, known);
}

// Writes out only when the property holds a usable colour, so the caller's default survives
// otherwise. Three components get an alpha of 1: 1, 0.5, 0 becomes (1, 0.5, 0, 1). Four are taken
// as they are, and two or five bring a warning.
void readColor(const char* type, const PropertyBag& bag, const char* name, Color& out) {
    // Leaving a colour out of a template is normal, so it stays silent; the warning below is for a
    // property that is present with the wrong length.
    if (!bag.find(name)) return;
    const std::vector<float> c = bag.getVector(name);
    if (c.size() == 3 || c.size() == 4)
        out = Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f);
    else
        EngineLog::warning(std::string(type) + " " + name + " needs 3 or 4 components; the default is kept");
}

// Changes out only when numbers delivers the three values asked for, so the field's initial value
// stays in every other case.
void readVector3(const char* type, const PropertyBag& bag, const char* name, Vector3& out) {
    std::vector<float> v;
    if (numbers(type, bag, name, 3, v)) out = Vector3{v[0], v[1], v[2]};
}

// The asset a reference names, of kind T; null (and a warning) when it names none or another kind.
template <class T>
T* assetOf(const char* type, const char* name, const char* kind, const PropertyBag& bag,
           const TemplateContext& ctx) {
    // An absent property or an empty name means that no asset is wanted, so null comes back
    // without a warning. Callers that must keep a default therefore test the result before they
    // assign it.
    const TemplateProperty* p = bag.find(name);
    if (!p || p->s.empty()) return nullptr;
    // The cast turns both a missing asset and one of another kind into null, so the single test
    // below covers the two cases.
    auto* t = dynamic_cast<T*>(ctx.asset(bag, name));
    if (!t)
        EngineLog::warning(std::string(type) + " " + name + " \"" + p->s + "\" is no loaded " + kind +
                           "; none is set");
    return t;
}

// A sprite named by the property, taken from the type's "atlas"; null (reported) when missing.
Sprite* spriteOf(const char* type, const char* name, const PropertyBag& bag, const TemplateContext& ctx) {
    // As in assetOf, no name means no sprite and no warning. The atlas is looked at only after
    // this test, so a type whose sprites are all left out needs no atlas.
    const TemplateProperty* p = bag.find(name);
    if (!p || p->s.empty()) return nullptr;
    // The atlas is looked up again on each call. If its name is wrong, every sprite that is named
    // reports it, followed by the sprite's own warning below.
    SpriteAtlas* atlas = assetOf<SpriteAtlas>(type, "atlas", "sprite atlas", bag, ctx);
    Sprite* s = atlas ? atlas->getSprite(p->s) : nullptr;
    if (!s)
        EngineLog::warning(std::string(type) + " " + name + " \"" + p->s +
                           "\" is in no atlas of the type; none is set");
    return s;
}

// Gives weak references because the lists outlive the building of the template: UIButtonPress
// keeps them in its fields and referAll carries them into a deferred step. An object destroyed in
// the meantime then reads as null instead of dangling.
std::vector<WeakRef<SceneObject>> objectsOf(const PropertyBag& bag, const TemplateContext& ctx,
                                            const char* name) {
    std::vector<WeakRef<SceneObject>> out;
    for (SceneObject* o : ctx.objectRefs(bag, name)) out.emplace_back(o);
    return out;
}

using TemplateReaders::refer;

// The same for every entry of a reference list, keeping the list's order (missing ones dropped).
template <class T, class C, class Set>
void referAll(const char* type, const PropertyBag& bag, const TemplateContext& ctx, const char* name, C* self,
              Set set) {
    // Two stages: the objects are resolved now, while the bag and the context are at hand, and
    // their components are looked up in the deferred step, when they have been created. With no
    // objects nothing is deferred and set is not called.
    std::vector<WeakRef<SceneObject>> on = objectsOf(bag, ctx, name);
    if (on.empty()) return;
    // The component itself is held weakly too, since it may be gone by the time the deferred step
    // runs; the step then ends without calling set.
    WeakRef<C> me(self);
    const std::string what = std::string(type) + " " + name;
    // Everything is captured by value, as this function has returned and its locals are gone when
    // the step runs. That is also why the text for the warning is built beforehand as a string of
    // its own.
    ctx.defer([on, me, set, what] {
        C* c = me.get();
        if (!c) return;
        std::vector<T*> found;
        for (const WeakRef<SceneObject>& ref : on) {
            // Covers both an object that has since been destroyed and one that lacks a T. Either
            // way the entry is dropped and later ones move up: of three objects whose second has
            // no T, set receives two pointers, the third object's at index 1. Use this only where
            // positions need not match another list.
            T* t = ref.get() ? ref.get()->template get<T>() : nullptr;
            if (t)
                found.push_back(t);
            else
                EngineLog::warning(what + " names an object without one; it is left out");
        }
        set(*c, found);
    });
}

// An image-derived type with the image's properties and its own.
template <class T>
std::unique_ptr<T> image(const char* type, const PropertyBag& raw, const TemplateContext& ctx,
                         std::initializer_list<Known> own, PropertyBag& bag) {
    // The checked bag goes back through the reference parameter, so that the calling maker can
    // read its own properties from it once the image's properties have been applied.
    bag = ComponentTypes::checkedProperties(type, raw, ComponentTypes::imageProperties(own));
    auto img = std::make_unique<T>();
    ComponentTypes::applyImageProperties(*img, type, bag, ctx);
    return img;
}

// For image types that have no template properties beyond the image's. The maker keeps the type
// pointer and not a copy of the text, so the name has to be a string literal or something else
// that lives as long as the registration.
template <class T>
void addImage(const char* type) {
    ComponentTypes::add(
        type, [type](const PropertyBag& raw, const TemplateContext& ctx) -> std::unique_ptr<Component> {
            // Needed only because image wants somewhere to put the checked bag; there are no
            // further properties to read from it.
            PropertyBag bag;
            return image<T>(type, raw, ctx, {}, bag);
        });
}

// For types whose one template property is "enabled". The name must outlive the registration here
// as well, since the maker captures only the pointer.
template <class T>
void addEnabledOnly(const char* type) {
    ComponentTypes::add(type,
                        [type](const PropertyBag& raw, const TemplateContext&) -> std::unique_ptr<Component> {
                            const PropertyBag bag = checked(type, raw, {{"enabled", Type::Bool}});
                            auto c = std::make_unique<T>();
                            applyEnabled(*c, bag);
                            return c;
                        });
}

// Meshes ------------------------------------------------------------------------------------

std::unique_ptr<Component> makeImageColorExt(const PropertyBag& raw, const TemplateContext&) {
    const char* type = "ImageColorExt";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"color", Type::Vector},
                                     {"startColor", Type::Vector},
                                     {"startScale", Type::Float},
                                     {"endScale", Type::Float},
                                     {"isEnable", Type::Bool}});
    auto c = std::make_unique<ImageColorExt>();
    applyEnabled(*c, bag);
    readColor(type, bag, "color", c->color);
    readColor(type, bag, "startColor", c->startColor);
    // Passing the field as its own fallback keeps the value set at construction when the template
    // leaves the property out, so that default is written in one place, the class.
    c->startScale = bag.getFloat("startScale", c->startScale);
    c->endScale = bag.getFloat("endScale", c->endScale);
    // Here the fallback is a fixed false, whatever the class starts with: a template has to ask
    // for isEnable. It is separate from "enabled", which applyEnabled has already dealt with.
    c->isEnable = bag.getBool("isEnable", false);
    return c;
}

std::unique_ptr<Component> makeUIFlip(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("UIFlip", raw, {{"enabled", Type::Bool}, {"m_FlipType", Type::Int}});
    auto f = std::make_unique<UIFlip>();
    applyEnabled(*f, bag);
    // The number is tested before it is cast, so that a bad template cannot put an arbitrary value
    // into the enum field. 0, 1 and 2 are taken; -1 or 3 is reported and the field keeps its
    // initial value. A missing property counts as 0.
    const int t = bag.getInt("m_FlipType", 0);
    if (t >= 0 && t <= 2)
        f->m_FlipType = static_cast<EFlipType>(t);
    else
        EngineLog::warning("UIFlip m_FlipType " + std::to_string(t) + " is unknown; Horizontal is kept");
    return f;
}

// The property names, "segements" included, are what templates have to spell. Each appears twice,
// in the list of known properties and in the read below, and the two must be changed together,
// along with the templates that use them.
std::unique_ptr<Component> makeCircleImage(const PropertyBag& raw, const TemplateContext& ctx) {
    PropertyBag bag;
    auto c = image<CircleImage>(
        "CircleImage", raw, ctx,
        {{"segements", Type::Int}, {"showPercent", Type::Float}, {"accurateRaycast", Type::Bool}}, bag);
    c->segements = bag.getInt("segements", c->segements);
    c->showPercent = bag.getFloat("showPercent", c->showPercent);
    c->accurateRaycast = bag.getBool("accurateRaycast", false);
    return c;
}

std::unique_ptr<Component> makeUIPolygon(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIPolygon";
    // graphicProperties merges the polygon's own entries with those of a graphic, so one check
    // covers both sets; applyGraphicProperties then reads the graphic's share and the lines after
    // it the rest.
    const PropertyBag bag =
        ComponentTypes::checkedProperties(type, raw,
                                          ComponentTypes::graphicProperties({{"m_Texture", Type::AssetRef},
                                                                             {"fill", Type::Bool},
                                                                             {"sides", Type::Int},
                                                                             {"rotation", Type::Float}}));
    auto p = std::make_unique<UIPolygon>();
    ComponentTypes::applyGraphicProperties(*p, type, bag, ctx);
    // Assigned only when a texture was found, so a missing or wrong one leaves the field as
    // constructed instead of clearing it.
    if (Texture2D* t = assetOf<Texture2D>(type, "m_Texture", "texture", bag, ctx)) p->m_Texture = t;
    p->fill = bag.getBool("fill", true);
    // The side count goes through DrawPolygon and not straight into a field. Without "sides" the
    // call is skipped and the polygon keeps its constructed shape. The rotation is written after
    // the call, so the template's value, or 0 when absent, is the one that stands.
    if (bag.find("sides")) p->DrawPolygon(bag.getInt("sides"));
    p->rotation = bag.getFloat("rotation", 0.0f);
    return p;
}

// Hit tests ---------------------------------------------------------------------------------

std::unique_ptr<Component> makeUICanvasRaycastFilter(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UICanvasRaycastFilter";
    // This type is a graphic and so takes the graphic's properties, unlike CanvasRaycastFilter,
    // which is registered with "enabled" alone.
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw, ComponentTypes::graphicProperties());
    auto f = std::make_unique<UICanvasRaycastFilter>();
    ComponentTypes::applyGraphicProperties(*f, type, bag, ctx);
    return f;
}

std::unique_ptr<Component> makeFishImage(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "FishImage";
    PropertyBag bag;
    auto f = image<FishImage>(
        type, raw, ctx, {{"realSize", Type::Vector}, {"rectTrs", Type::ObjectRef}, {"fe", Type::ObjectRef}},
        bag);
    std::vector<float> v;
    // realSize needs two numbers; if numbers does not deliver them, the constructed size stays.
    if (numbers(type, bag, "realSize", 2, v)) f->realSize = Vector2{v[0], v[1]};
    // rectTrs and fe are components on other objects. The template names the object, refer finds
    // the component of the requested type on it and the small function stores the result in the
    // right field.
    refer<RectTransform>(type, bag, ctx, "rectTrs", f.get(),
                         [](FishImage& c, RectTransform* r) { c.rectTrs = r; });
    refer<FishEyeFilter>(type, bag, ctx, "fe", f.get(), [](FishImage& c, FishEyeFilter* e) { c.fe = e; });
    return f;
}

// Button feedback and click sounds ----------------------------------------------------------

std::unique_ptr<Component> makeUIButtonBlink(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("UIButtonBlink", raw,
                                    {{"enabled", Type::Bool},
                                     {"fadeTime", Type::Float},
                                     {"startValue", Type::Float},
                                     {"endValue", Type::Float}});
    auto b = std::make_unique<UIButtonBlink>();
    applyEnabled(*b, bag);
    // All three values fall back on what the class was constructed with, so a template needs to
    // list only those it changes.
    b->fadeTime = bag.getFloat("fadeTime", b->fadeTime);
    b->startValue = bag.getFloat("startValue", b->startValue);
    b->endValue = bag.getFloat("endValue", b->endValue);
    return b;
}

std::unique_ptr<Component> makeUIButtonPress(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag =
        checked("UIButtonPress", raw,
                {{"enabled", Type::Bool}, {"onObj", Type::ObjectRefList}, {"offObj", Type::ObjectRefList}});
    auto p = std::make_unique<UIButtonPress>();
    applyEnabled(*p, bag);
    // These are whole objects, not components on them, so the references can be stored at once and
    // nothing has to be deferred.
    p->onObj = objectsOf(bag, ctx, "onObj");
    p->offObj = objectsOf(bag, ctx, "offObj");
    return p;
}

std::unique_ptr<Component> makeUIButtonScale(const PropertyBag& raw, const TemplateContext&) {
    const char* type = "UIButtonScale";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"hover", Type::Vector},
                                     {"pressed", Type::Vector},
                                     {"duration", Type::Float}});
    auto s = std::make_unique<UIButtonScale>();
    applyEnabled(*s, bag);
    // hover and pressed are vectors of three numbers here, while UIButtonState has properties of
    // the same names that hold sprite names. Each one is read on its own, so a bad hover does not
    // stop pressed from being taken.
    readVector3(type, bag, "hover", s->hover);
    readVector3(type, bag, "pressed", s->pressed);
    s->duration = bag.getFloat("duration", s->duration);
    return s;
}

std::unique_ptr<Component> makeUIButtonSelect(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIButtonSelect";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"atlas", Type::AssetRef},
                                     {"selectedSprite", Type::String},
                                     {"unSelectedSprite", Type::String},
                                     {"finishSprite", Type::String}});
    auto s = std::make_unique<UIButtonSelect>();
    applyEnabled(*s, bag);
    // The three names are looked up in the one atlas of the type. Each is optional, and the field
    // is assigned in any case: a name that is left out or not found sets that sprite to null.
    s->selectedSprite = spriteOf(type, "selectedSprite", bag, ctx);
    s->unSelectedSprite = spriteOf(type, "unSelectedSprite", bag, ctx);
    s->finishSprite = spriteOf(type, "finishSprite", bag, ctx);
    return s;
}

std::unique_ptr<Component> makeUIButtonState(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIButtonState";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"image", Type::ObjectRef},
                                     {"atlas", Type::AssetRef},
                                     {"hover", Type::String},
                                     {"pressed", Type::String},
                                     {"hoverGO", Type::ObjectRef},
                                     {"PressedGO", Type::ObjectRef},
                                     {"color", Type::Vector},
                                     {"NativeSize", Type::Bool}});
    auto s = std::make_unique<UIButtonState>();
    applyEnabled(*s, bag);
    // image is a component and goes through refer, whereas hoverGO and PressedGO below are whole
    // objects and can be resolved straight away.
    refer<Image>(type, bag, ctx, "image", s.get(), [](UIButtonState& c, Image* i) { c.image = i; });
    // hover and pressed are names of sprites in "atlas"; without a name the field becomes null and
    // nothing is reported.
    s->hover = spriteOf(type, "hover", bag, ctx);
    s->pressed = spriteOf(type, "pressed", bag, ctx);
    s->hoverGO = ctx.objectRef(bag, "hoverGO");
    s->PressedGO = ctx.objectRef(bag, "PressedGO");
    readColor(type, bag, "color", s->color);
    // Stays on unless the template switches it off.
    s->NativeSize = bag.getBool("NativeSize", true);
    return s;
}

std::unique_ptr<Component> makeUIGraphicColor(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIGraphicColor";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"graphList", Type::ObjectRefList},
                                     {"imageList", Type::ObjectRefList},
                                     {"normalColor", Type::Vector},
                                     {"pressedColor", Type::Vector},
                                     {"highlightedColor", Type::Vector},
                                     {"atlas", Type::AssetRef},
                                     {"normalSprite", Type::String},
                                     {"pressedSprite", Type::String},
                                     {"buttonImages", Type::ObjectRefList},
                                     {"buttonNormalSprites", Type::StringList},
                                     {"buttonPressedSprites", Type::StringList}});
    auto g = std::make_unique<UIGraphicColor>();
    applyEnabled(*g, bag);
    readColor(type, bag, "normalColor", g->normalColor);
    readColor(type, bag, "pressedColor", g->pressedColor);
    readColor(type, bag, "highlightedColor", g->highlightedColor);
    g->normalSprite = spriteOf(type, "normalSprite", bag, ctx);
    g->pressedSprite = spriteOf(type, "pressedSprite", bag, ctx);
    // The function passed in appends the graphics in template order once they exist. Until the
    // deferred step has run, the template's entries are not yet in graphList, and the same goes
    // for imageList below.
    referAll<Graphic>(type, bag, ctx, "graphList", g.get(),
                      [](UIGraphicColor& c, const std::vector<Graphic*>& l) {
                          for (Graphic* x : l) c.graphList.emplace_back(x);
                      });
    referAll<Image>(type, bag, ctx, "imageList", g.get(),
                    [](UIGraphicColor& c, const std::vector<Image*>& l) {
                        for (Image* x : l) c.imageList.emplace_back(x);
                    });
    // The button images come as three parallel lists: the images and each one's two sprite names.
    const std::vector<SceneObject*> images = ctx.objectRefs(bag, "buttonImages");
    // Either list of names may be absent or shorter than the list of images; nth deals with both.
    const TemplateProperty* normal = bag.find("buttonNormalSprites");
    const TemplateProperty* pressed = bag.find("buttonPressedSprites");
    // The atlas is looked up only when there are button images, so a type without them gets no
    // warning from this lookup.
    SpriteAtlas* atlas =
        images.empty() ? nullptr : assetOf<SpriteAtlas>(type, "atlas", "sprite atlas", bag, ctx);
    // The sprite for image i, or null without a warning when there is no atlas, no list, no entry
    // i or an empty name. With three images and two normal names, the third image gets a null
    // normal sprite and the first two keep theirs. An empty string can thus hold a place in the
    // list.
    auto nth = [&](const TemplateProperty* p, size_t i) -> Sprite* {
        if (!atlas || !p || i >= p->strings.size() || p->strings[i].empty()) return nullptr;
        return atlas->getSprite(p->strings[i]);
    };
    // An entry is added for every image, even a null one, so that position i means the same image
    // in all the lists. Skipping entries here would give the later images the wrong sprites and
    // would mislead the deferred step, which also goes by position. An Image not yet created is
    // null for now.
    for (size_t i = 0; i < images.size(); ++i)
        g->buttonImageList.push_back(
            {images[i] ? images[i]->get<Image>() : nullptr, nth(normal, i), nth(pressed, i)});
    if (!images.empty()) {
        // The images' components exist once the template is built.
        WeakRef<UIGraphicColor> me(g.get());
        std::vector<WeakRef<SceneObject>> on;
        for (SceneObject* o : images) on.emplace_back(o);
        // Looks the Image components up again by position and replaces only buttonImage, so the
        // sprites chosen above stay as they are. Unlike referAll it keeps an entry whose object
        // has no Image, with a null pointer, because dropping it would shift the rest.
        ctx.defer([me, on] {
            UIGraphicColor* c = me.get();
            if (!c) return;
            // The second bound guards against buttonImageList having become shorter between the
            // build and this step.
            for (size_t i = 0; i < on.size() && i < c->buttonImageList.size(); ++i)
                c->buttonImageList[i].buttonImage = on[i].get() ? on[i].get()->get<Image>() : nullptr;
        });
    }
    return g;
}

std::unique_ptr<Component> makeUISoundEvent(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag =
        checked("UISoundEvent", raw, {{"enabled", Type::Bool}, {"_eventname", Type::String}});
    auto s = std::make_unique<UISoundEvent>();
    applyEnabled(*s, bag);
    // Assigned only when present, so that a template without it keeps the event name set at
    // construction instead of blanking it.
    if (bag.find("_eventname")) s->_eventname = bag.getString("_eventname");
    return s;
}

std::unique_ptr<Component> makeUIRankChangeEvent(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("UIRankChangeEvent", raw,
                                    {{"enabled", Type::Bool},
                                     {"bPlayRankChangeSound", Type::Bool},
                                     {"rankChangeSoundList", Type::StringList},
                                     {"bPlayLightReflectSound", Type::Bool},
                                     {"lightReflectSoundList", Type::StringList}});
    auto r = std::make_unique<UIRankChangeEvent>();
    applyEnabled(*r, bag);
    // Both switches default to on here, whatever the class starts with; a template has to turn a
    // sound off explicitly.
    r->bPlayRankChangeSound = bag.getBool("bPlayRankChangeSound", true);
    r->bPlayLightReflectSound = bag.getBool("bPlayLightReflectSound", true);
    // A list that is present replaces the constructed one as a whole, even when it is empty;
    // nothing is merged. One that is absent leaves the constructed list in place. The same holds
    // for lightReflectSoundList.
    if (const TemplateProperty* p = bag.find("rankChangeSoundList")) r->rankChangeSoundList = p->strings;
    if (const TemplateProperty* p = bag.find("lightReflectSoundList")) r->lightReflectSoundList = p->strings;
    return r;
}

// Render textures ---------------------------------------------------------------------------

std::unique_ptr<Component> makeUIRenderImage(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIRenderImage";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"width", Type::Int},
                                     {"height", Type::Int},
                                     {"depth", Type::Int},
                                     {"camera", Type::ObjectRef}});
    auto r = std::make_unique<UIRenderImage>();
    applyEnabled(*r, bag);
    // The three sizes are independent: a template that gives only a width keeps the constructed
    // height and depth.
    r->width = bag.getInt("width", r->width);
    r->height = bag.getInt("height", r->height);
    r->depth = bag.getInt("depth", r->depth);
    // The camera sits on another object, so the field is filled through refer and should not be
    // relied on before the template is complete.
    refer<Camera>(type, bag, ctx, "camera", r.get(), [](UIRenderImage& c, Camera* cam) { c.camera = cam; });
    return r;
}

std::unique_ptr<Component> makeFishEyeRawImage(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "FishEyeRawImage";
    // In spite of its name this type is not given the raw image's property set; its known
    // properties are just these two.
    const PropertyBag bag = checked(type, raw, {{"enabled", Type::Bool}, {"uiCamera", Type::ObjectRef}});
    auto f = std::make_unique<FishEyeRawImage>();
    applyEnabled(*f, bag);
    refer<Camera>(type, bag, ctx, "uiCamera", f.get(),
                  [](FishEyeRawImage& c, Camera* cam) { c.uiCamera = cam; });
    return f;
}

// Images and frame animation ----------------------------------------------------------------

std::unique_ptr<Component> makeUIRawImage(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIRawImage";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw, ComponentTypes::rawImageProperties({{"BackupColor", Type::Vector}}));
    // The raw image's properties are applied before the type's own, the same order as in the other
    // makers that build on a base set.
    auto r = std::make_unique<UIRawImage>();
    ComponentTypes::applyRawImageProperties(*r, type, bag, ctx);
    readColor(type, bag, "BackupColor", r->BackupColor);
    return r;
}

std::unique_ptr<Component> makeAtlasImage(const PropertyBag& raw, const TemplateContext& ctx) {
    PropertyBag bag;
    auto a = image<AtlasImage>("AtlasImage", raw, ctx, {}, bag);
    // When the property is present the field is assigned whatever the outcome: a missing asset or
    // one that is no SpriteAtlas makes it null, and this line reports nothing, as it does not use
    // assetOf. When it is absent the field is left alone.
    if (bag.find("atlas")) a->spriteAtlas = dynamic_cast<SpriteAtlas*>(ctx.asset(bag, "atlas"));
    return a;
}

// isGary is the spelling templates have to use, and the image starts out with it off.
std::unique_ptr<Component> makeAnimationGrayImage(const PropertyBag& raw, const TemplateContext& ctx) {
    PropertyBag bag;
    auto g = image<Animation_Gray_Image>("Animation_Gray_Image", raw, ctx, {{"isGary", Type::Bool}}, bag);
    g->isGary = bag.getBool("isGary", false);
    return g;
}

std::unique_ptr<Component> makeSpriteAnimation(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "SpriteAnimation";
    const PropertyBag bag = checked(type, raw,
                                    {{"enabled", Type::Bool},
                                     {"mFPS", Type::Int},
                                     {"mLoop", Type::Bool},
                                     {"mSnap", Type::Bool},
                                     {"atlas", Type::AssetRef},
                                     {"mSpriteNames", Type::StringList}});
    auto a = std::make_unique<SpriteAnimation>();
    applyEnabled(*a, bag);
    a->mFPS = bag.getInt("mFPS", a->mFPS);
    // Looping and snapping are both on unless the template says otherwise, while mFPS falls back
    // on the value from construction.
    a->mLoop = bag.getBool("mLoop", true);
    a->mSnap = bag.getBool("mSnap", true);
    // The atlas matters only when frames are named, so it is not looked up otherwise. If it cannot
    // be found, each frame brings a warning and the animation ends up without frames from the
    // template.
    if (const TemplateProperty* p = bag.find("mSpriteNames")) {
        SpriteAtlas* atlas = assetOf<SpriteAtlas>(type, "atlas", "sprite atlas", bag, ctx);
        for (const std::string& name : p->strings) {
            // A frame that is not found is dropped and not kept as a gap. With frames a, b and c
            // and no b in the atlas, the list becomes a, c: the animation is one frame shorter and
            // c moves to index 1.
            Sprite* s = atlas ? atlas->getSprite(name) : nullptr;
            if (s)
                a->mSpriteNames.emplace_back(s);
            else
                EngineLog::warning("SpriteAnimation frame \"" + name +
                                   "\" is in no atlas of the type; it is left out");
        }
    }
    return a;
}

// Small tools -------------------------------------------------------------------------------

std::unique_ptr<Component> makeSlideText(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "SlideText";
    const PropertyBag bag = checked(
        type, raw, {{"enabled", Type::Bool}, {"numText", Type::ObjectRef}, {"valueText", Type::ObjectRef}});
    auto s = std::make_unique<SlideText>();
    applyEnabled(*s, bag);
    // The two texts are separate references, so one that cannot be resolved does not keep the
    // other from being set.
    refer<Text>(type, bag, ctx, "numText", s.get(), [](SlideText& c, Text* t) { c.numText = t; });
    refer<Text>(type, bag, ctx, "valueText", s.get(), [](SlideText& c, Text* t) { c.valueText = t; });
    return s;
}

// Adds no properties of its own; everything a template can set here comes from the slider's set.
std::unique_ptr<Component> makeExtendSlider(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag =
        ComponentTypes::checkedProperties("ExtendSlider", raw, ComponentTypes::sliderProperties());
    auto s = std::make_unique<ExtendSlider>();
    ComponentTypes::applySliderProperties(*s, "ExtendSlider", bag, ctx);
    return s;
}

std::unique_ptr<Component> makeUIDragScrollRect(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIDragScrollRect";
    const PropertyBag bag =
        checked(type, raw, {{"enabled", Type::Bool}, {"dragScrollRect", Type::ObjectRef}});
    auto d = std::make_unique<UIDragScrollRect>();
    applyEnabled(*d, bag);
    // The property names an object, and what is stored is the ScrollView found on it, not the
    // object.
    refer<ScrollView>(type, bag, ctx, "dragScrollRect", d.get(),
                      [](UIDragScrollRect& c, ScrollView* v) { c.dragScrollRect = v; });
    return d;
}

std::unique_ptr<Component> makeReceiveEventsInstead(const PropertyBag& raw, const TemplateContext& ctx) {
    const PropertyBag bag = checked("ReceiveEventsInstead", raw,
                                    {{"enabled", Type::Bool}, {"ReceiveTransform", Type::ObjectRef}});
    auto r = std::make_unique<ReceiveEventsInstead>();
    applyEnabled(*r, bag);
    // The target is a whole object, so it is resolved at once and needs no deferred step, whatever
    // components it will carry.
    r->ReceiveTransform = ctx.objectRef(bag, "ReceiveTransform");
    return r;
}

std::unique_ptr<Component> makePlayerMovie(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = checked("PlayerMovie", raw, {{"enabled", Type::Bool}, {"urlpath", Type::String}});
    auto m = std::make_unique<PlayerMovie>();
    applyEnabled(*m, bag);
    // Read without a test for presence, so a template without urlpath overwrites the constructed
    // value, unlike _eventname in makeUISoundEvent.
    m->urlpath = bag.getString("urlpath");
    return m;
}

// Tweeners and the listener -----------------------------------------------------------------

std::unique_ptr<Component> makeTweenMatValue(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "TweenMatValue";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw,
        KitComponentTypes::tweenerProperties({{"matkey", Type::String},
                                              {"from", Type::Float},
                                              {"to", Type::Float},
                                              {"bCloneMat", Type::Bool},
                                              {"SourceMat", Type::AssetRef}}));
    auto t = std::make_unique<TweenMatValue>();
    KitComponentTypes::applyTweenerProperties(*t, type, bag);
    t->matkey = bag.getString("matkey");
    // Both ends default to 1, so a template that gives neither describes a tween whose value does
    // not change, and one that gives only a "to" of 0 goes from 1 to 0.
    t->from = bag.getFloat("from", 1.0f);
    t->to = bag.getFloat("to", 1.0f);
    t->bCloneMat = bag.getBool("bCloneMat", false);
    // Assigned only when a material was found; otherwise the field stays as constructed, and a
    // name that matched no material has been reported by assetOf.
    if (Material* m = assetOf<Material>(type, "SourceMat", "material", bag, ctx)) t->SourceMat = m;
    return t;
}

// Has the same two ends and the same defaults of 1 as makeTweenMatValue. It refers to no asset or
// object, which is why the context goes unused.
std::unique_ptr<Component> makeTweenProgress(const PropertyBag& raw, const TemplateContext&) {
    const char* type = "TweenProgress";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw, KitComponentTypes::tweenerProperties({{"from", Type::Float}, {"to", Type::Float}}));
    auto t = std::make_unique<TweenProgress>();
    KitComponentTypes::applyTweenerProperties(*t, type, bag);
    t->from = bag.getFloat("from", 1.0f);
    t->to = bag.getFloat("to", 1.0f);
    return t;
}

std::unique_ptr<Component> makeEventListener(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "EventListener";
    // A template can set only these three; the listener's delegates have no property and must be
    // attached after it is built.
    const PropertyBag bag = checked(
        type, raw,
        {{"enabled", Type::Bool}, {"scrollRect", Type::ObjectRef}, {"sendMessageToChild", Type::Bool}});
    auto l = std::make_unique<EventListener>();
    applyEnabled(*l, bag);
    l->sendMessageToChild = bag.getBool("sendMessageToChild", false);
    refer<ScrollView>(type, bag, ctx, "scrollRect", l.get(),
                      [](EventListener& c, ScrollView* v) { c.scrollRect = v; });
    return l;
}

}  // namespace

// The names given here are what templates use to choose a type, so renaming one breaks the
// templates that mention it. A new type needs its maker above and a line here; if it has no
// properties beyond the image's, or none but "enabled", addImage or addEnabledOnly spares the
// maker.
void UiVisualComponentTypes::Register() {
    ComponentTypes::add("ImageColorExt", makeImageColorExt);
    ComponentTypes::add("UIFlip", makeUIFlip);
    addImage<UICircle>("UICircle");
    ComponentTypes::add("CircleImage", makeCircleImage);
    ComponentTypes::add("UIPolygon", makeUIPolygon);

    addImage<PolygonImage>("PolygonImage");
    addEnabledOnly<CanvasRaycastFilter>("CanvasRaycastFilter");
    ComponentTypes::add("UICanvasRaycastFilter", makeUICanvasRaycastFilter);
    ComponentTypes::add("FishImage", makeFishImage);
    addImage<CustomCollideerImage>("CustomCollideerImage");

    ComponentTypes::add("UIButtonBlink", makeUIButtonBlink);
    ComponentTypes::add("UIButtonPress", makeUIButtonPress);
    ComponentTypes::add("UIButtonScale", makeUIButtonScale);
    ComponentTypes::add("UIButtonSelect", makeUIButtonSelect);
    ComponentTypes::add("UIButtonState", makeUIButtonState);
    ComponentTypes::add("UIGraphicColor", makeUIGraphicColor);
    ComponentTypes::add("UISoundEvent", makeUISoundEvent);
    ComponentTypes::add("UIRankChangeEvent", makeUIRankChangeEvent);

    ComponentTypes::add("UIRenderImage", makeUIRenderImage);
    ComponentTypes::add("FishEyeRawImage", makeFishEyeRawImage);
    addEnabledOnly<UICameraSplite>("UICameraSplite");

    addImage<UIImage>("UIImage");
    ComponentTypes::add("UIRawImage", makeUIRawImage);
    ComponentTypes::add("AtlasImage", makeAtlasImage);
    ComponentTypes::add("Animation_Gray_Image", makeAnimationGrayImage);
    ComponentTypes::add("SpriteAnimation", makeSpriteAnimation);

    ComponentTypes::add("SlideText", makeSlideText);
    ComponentTypes::add("ExtendSlider", makeExtendSlider);
    ComponentTypes::add("UIDragScrollRect", makeUIDragScrollRect);
    ComponentTypes::add("ReceiveEventsInstead", makeReceiveEventsInstead);
    addEnabledOnly<UIBaehaviour>("UIBaehaviour");
    addEnabledOnly<FPSCounterTool>("FPSCounterTool");
    ComponentTypes::add("PlayerMovie", makePlayerMovie);

    ComponentTypes::add("TweenMatValue", makeTweenMatValue);
    ComponentTypes::add("TweenProgress", makeTweenProgress);
    ComponentTypes::add("EventListener", makeEventListener);
}
