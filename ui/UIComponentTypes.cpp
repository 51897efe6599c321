/*
 * Turns the properties that a screen template gives for a widget into a configured component, and
 * registers the functions that do so under the widgets' type names. A maker usually checks the raw
 * bag against the names and types it knows, creates the component, then copies plain values
 * straight away, with a default where one is absent. Links to components on other objects mostly
 * go through refer and referList; referList queues its lookup on the context, because those
 * components may not exist while a maker runs. Wrong counts, colours and names give a warning and
 * leave a usable default, so one bad property does not stop the widget from being built.
 */
#include "ui/UIComponentTypes.h"

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ComponentTypes.h"
#include "engine/EngineLog.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/LegacyAnimation.h"
#include "engine/Mask.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "engine/TemplateReaders.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "kits/uitween/Tweener.h"
#include "platform/UIWebBrowseObj.h"
#include "sdk/WebView.h"
#include "ui/CircleScrollRect.h"
#include "ui/ColliderEventListener.h"
#include "ui/SceneModelEvent.h"
#include "ui/UIElementContainer.h"
#include "ui/UIGridLayoutGroup.h"
#include "ui/UIScrollMove.h"
#include "ui/UIScrollWarpContent.h"
#include "ui/UIScrollWarpContentBase.h"
#include "ui/UISuperMask.h"
#include "ui/UIToggleParent.h"
#include "ui/UIToggleSwap.h"
#include "ui/UIToggleTextColor.h"
#include "ui/UIToggleVisible.h"

namespace {

using TemplateReaders::applyEnabled;
using TemplateReaders::numbers;

using Type = TemplatePropertyType;

// The component T (or the object itself, or its transform) that an object stands for.
template <class T>
T* componentOf(SceneObject* o) {
    // A null object gives null, so in referList a reference whose object has gone ends in the same
    // warning as an object that lacks the component.
    if (!o) return nullptr;
    // Only the branch that fits T is compiled, so get<T> is not instantiated for SceneObject or
    // for the transform types. Asking for a derived transform type on an object with another kind
    // of transform gives null from the cast.
    if constexpr (std::is_same_v<T, SceneObject>)
        return o;
    else if constexpr (std::is_base_of_v<Transform, T>)
        return dynamic_cast<T*>(o->transform());
    else
        return o->get<T>();
}

using TemplateReaders::refer;

// The same for a list: every referenced object's component T, in order; objects without one
// are reported and left out.
template <class T, class C>
void referList(const char* type, const PropertyBag& bag, const TemplateContext& ctx, const char* name,
               C* self, std::vector<WeakRef<T>> C::*member) {
    // A missing property leaves the member as the component built it, while a property that is
    // present but lists no objects goes on and empties it.
    if (!bag.find(name)) return;
    std::vector<WeakRef<SceneObject>> objects;
    // Held weakly, because an object may be destroyed between this call and the deferred run.
    for (SceneObject* o : ctx.objectRefs(bag, name)) objects.emplace_back(o);
    // The maker's unique_ptr still owns the component here. Returning that pointer moves the
    // ownership and not the object, so the address stays right. If the component is gone when the
    // queued work runs, the work does nothing.
    WeakRef<C> me(self);
    const std::string what = std::string(type) + " " + name;
    // The captures are copies because the work may run after the maker has returned and its bag is
    // destroyed. The component lookup sits inside the lambda and not before it, so that components
    // created after this one can still be found.
    ctx.defer([objects, me, member, what] {
        C* c = me.get();
        if (!c) return;
        auto& list = c->*member;
        // The template's list replaces the contents instead of adding to them.
        list.clear();
        for (const auto& o : objects) {
            T* target = componentOf<T>(o.get());
            // Leaving an entry out moves the later ones up: with three names and no component on
            // the second, the list has two entries and the third object sits at index 1. Code that
            // reads these lists by position depends on each named object having the component.
            if (!target) {
                EngineLog::warning(what + " names an object without one; it is left out");
                continue;
            }
            list.emplace_back(target);
        }
    });
}

// The output is written only when numbers accepts the value, so the caller's own default survives
// a missing or rejected property, and v[0] and v[1] are read only after that check.
void vec2(const char* type, const PropertyBag& bag, const char* name, Vector2& out) {
    std::vector<float> v;
    if (numbers(type, bag, name, 2, v)) out = Vector2{v[0], v[1]};
}

// Works as vec2 does, with three numbers.
void vec3(const char* type, const PropertyBag& bag, const char* name, Vector3& out) {
    std::vector<float> v;
    if (numbers(type, bag, name, 3, v)) out = Vector3{v[0], v[1], v[2]};
}

// Three numbers give an opaque colour and four set the alpha too: 1, 0.5, 0 becomes 1, 0.5, 0, 1.
// With any other length the output is not touched, so the component's own colour stays.
void color(const char* type, const PropertyBag& bag, const char* name, Color& out) {
    if (!bag.find(name)) return;
    const std::vector<float> v = bag.getVector(name);
    if (v.size() == 3 || v.size() == 4)
        out = Color{v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
    else
        EngineLog::warning(std::string(type) + " " + name + " needs 3 or 4 numbers; the default is kept");
}

// A count that must not be negative (a negative window or row count lays out nothing).
int count(const char* type, const PropertyBag& bag, const char* name, int def) {
    if (!bag.find(name)) return def;
    const int v = bag.getInt(name, def);
    // Zero passes as a valid count. With a default of 0, a value of -4 gives a warning and 0. The
    // default itself is not checked, so callers must pass one that is not negative.
    if (v >= 0) return v;
    EngineLog::warning(std::string(type) + " " + name + " must not be negative; " + std::to_string(def) +
                       " is kept");
    return def;
}

// The properties shared by the scroll list types. The names and types here must stay in step with
// what applyListProps reads.
constexpr ComponentTypes::KnownProperty kListProps[] = {{"enabled", Type::Bool},
                                                        {"interval", Type::Vector},
                                                        {"excursion", Type::Vector},
                                                        {"createLength", Type::Int},
                                                        {"isStopUpdateMove", Type::Bool}};

// A template, so that it works on each list type through the member names alone. The interval and
// excursion keep the component's defaults when absent, whereas createLength and isStopUpdateMove
// are always assigned, as 0 and false when the template is silent.
template <class L>
void applyListProps(const char* type, L& l, const PropertyBag& bag) {
    applyEnabled(l, bag);
    vec2(type, bag, "interval", l.interval);
    vec2(type, bag, "excursion", l.excursion);
    l.createLength = count(type, bag, "createLength", 0);
    l.isStopUpdateMove = bag.getBool("isStopUpdateMove", false);
}

// Joins the shared list properties with the type's own ones, so that a single check covers the
// whole bag. Checking the two groups apart would make the properties of one group unknown to the
// check of the other.
PropertyBag listBag(const char* type, const PropertyBag& raw,
                    std::initializer_list<ComponentTypes::KnownProperty> own) {
    std::vector<ComponentTypes::KnownProperty> all(std::begin(kListProps), std::end(kListProps));
    all.insert(all.end(), own.begin(), own.end());
    return ComponentTypes::checkedProperties(type, raw, all);
}

// The makers share one signature because the registry stores them as the same factory type. The
// context is left unnamed where a widget refers to no other objects.
std::unique_ptr<Component> makeWarpContent(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = listBag("UIScrollWarpContent", raw, {});
    auto l = std::make_unique<UIScrollWarpContent>();
    applyListProps("UIScrollWarpContent", *l, bag);
    return l;
}

std::unique_ptr<Component> makeWarpCustom(const PropertyBag& raw, const TemplateContext&) {
    const char* type = "UIScrollWarpContent_Custom";
    const PropertyBag bag = listBag(type, raw, {{"rowCount", Type::Int}});
    auto l = std::make_unique<UIScrollWarpContent_Custom>();
    applyListProps(type, *l, bag);
    // At least one row is kept. The count helper already turns a negative value into 1 with a
    // warning, but it lets 0 through, and the maximum raises that to 1 silently.
    l->rowCount = std::max(1, count(type, bag, "rowCount", 1));
    return l;
}

std::unique_ptr<Component> makeWarpFixed(const PropertyBag& raw, const TemplateContext&) {
    const char* type = "UIScrollWarpContent_FixedSize";
    const PropertyBag bag = listBag(
        type, raw,
        {{"alightment", Type::String}, {"fixedBoundCenter", Type::Vector}, {"fixedBoundSize", Type::Vector}});
    auto l = std::make_unique<UIScrollWarpContent_FixedSize>();
    applyListProps(type, *l, bag);
    if (bag.find("alightment")) {
        const std::string a = bag.getString("alightment");
        using A = UIScrollWarpContent_FixedSize::Alightment;
        // The match is exact, so "left" in lower case counts as unknown and leaves the component's
        // setting alone.
        if (a == "Left")
            l->alightment = A::Left;
        else if (a == "Center")
            l->alightment = A::Center;
        else if (a == "Right")
            l->alightment = A::Right;
        else
            EngineLog::warning(std::string(type) + " alightment \"" + a +
                               "\" is unknown; the default is kept");
    }
    // The bounds are assigned whether or not the template gives them. A vector that is missing or
    // rejected goes in as a default-constructed Vector3, and the centre must come before the size.
    Vector3 c, s;
    vec3(type, bag, "fixedBoundCenter", c);
    vec3(type, bag, "fixedBoundSize", s);
    l->fixedBound = Bounds{c, s};
    return l;
}

// The maker for components whose only template property is the enabled flag. Each T must supply
// kTypeName and a default constructor.
template <class T>
std::unique_ptr<Component> makePlain(const PropertyBag& raw, const TemplateContext&) {
    // The temporary string lives until the end of this full expression, so the pointer from c_str
    // is valid throughout the call. Storing that pointer in a variable first would leave it
    // dangling.
    const PropertyBag bag =
        ComponentTypes::checkedProperties(std::string(T::kTypeName).c_str(), raw, {{"enabled", Type::Bool}});
    auto c = std::make_unique<T>();
    applyEnabled(*c, bag);
    return c;
}

// Fills a container with typed lists of references. The script type is set at once, while the
// lists stay as constructed until the context runs its deferred work, so they must not be read in
// here.
std::unique_ptr<Component> makeContainer(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIElementContainer";
    using C = Saroq::UIElementContainer;
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"scriptType", Type::String},
                                                               {"gameObjects", Type::ObjectRefList},
                                                               {"rectTransforms", Type::ObjectRefList},
                                                               {"canvases", Type::ObjectRefList},
                                                               {"texts", Type::ObjectRefList},
                                                               {"images", Type::ObjectRefList},
                                                               {"rawImages", Type::ObjectRefList},
                                                               {"masks", Type::ObjectRefList},
                                                               {"buttons", Type::ObjectRefList},
                                                               {"toggles", Type::ObjectRefList},
                                                               {"sliders", Type::ObjectRefList},
                                                               {"scrollbars", Type::ObjectRefList},
                                                               {"inputFields", Type::ObjectRefList},
                                                               {"scrollRects", Type::ObjectRefList},
                                                               {"animations", Type::ObjectRefList},
                                                               {"interactionSceneObjs", Type::ObjectRefList},
                                                               {"eventListeners", Type::ObjectRefList},
                                                               {"tweeners", Type::ObjectRefList}});
    auto c = std::make_unique<C>();
    applyEnabled(*c, bag);
    if (bag.find("scriptType")) {
        const std::string s = bag.getString("scriptType");
        // "Native" is accepted without an assignment, since it is the setting the component
        // already has. Only other unknown names reach the warning.
        if (s == "Lua")
            c->_scriptType = Saroq::UIScriptType::Lua;
        else if (s != "Native")
            EngineLog::warning(std::string(type) + " scriptType \"" + s + "\" is unknown; Native is kept");
    }
    // T is deduced from the member pointer, so the element type of each list decides which
    // component is looked up. A new list needs its property name in the table above and a matching
    // call here.
    referList(type, bag, ctx, "gameObjects", c.get(), &C::_gameObjectList);
    referList(type, bag, ctx, "rectTransforms", c.get(), &C::_rectTransformList);
    referList(type, bag, ctx, "canvases", c.get(), &C::_canvasList);
    referList(type, bag, ctx, "texts", c.get(), &C::_textList);
    referList(type, bag, ctx, "images", c.get(), &C::_imageList);
    referList(type, bag, ctx, "rawImages", c.get(), &C::_rawImageList);
    referList(type, bag, ctx, "masks", c.get(), &C::_maskList);
    referList(type, bag, ctx, "buttons", c.get(), &C::_buttonList);
    referList(type, bag, ctx, "toggles", c.get(), &C::_toggleList);
    referList(type, bag, ctx, "sliders", c.get(), &C::_sliderList);
    referList(type, bag, ctx, "scrollbars", c.get(), &C::_scrollbarList);
    referList(type, bag, ctx, "inputFields", c.get(), &C::_inputFieldList);
    referList(type, bag, ctx, "scrollRects", c.get(), &C::_scrollRectList);
    referList(type, bag, ctx, "animations", c.get(), &C::_animationList);
    referList(type, bag, ctx, "interactionSceneObjs", c.get(), &C::_interactionSceneObjList);
    referList(type, bag, ctx, "tweeners", c.get(), &C::_tweenerList);
    // The pointer-event relay is a component of its own type; the list holds whichever is named.
    if (bag.find("eventListeners")) {
        // Repeats the deferral of referList by hand, because the lookup here goes by the
        // registered type name and not by a C++ type.
        std::vector<WeakRef<SceneObject>> objects;
        for (SceneObject* o : ctx.objectRefs(bag, "eventListeners")) objects.emplace_back(o);
        WeakRef<C> me(c.get());
        ctx.defer([objects, me] {
            C* self = me.get();
            if (!self) return;
            // An object that is gone or has no such component is skipped without a warning, and
            // the entries after it move up.
            for (const auto& o : objects)
                if (SceneObject* so = o.get())
                    if (Component* l = so->getByTypeName("EventListener"))
                        self->_eventListenerList.emplace_back(l);
        });
    }
    return c;
}

std::unique_ptr<Component> makeToggleParent(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIToggleParent";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"toggleNum", Type::Int},
                                                               {"toggleTemplate", Type::ObjectRef},
                                                               {"isPlayTween", Type::Bool},
                                                               {"tweenStart", Type::Float},
                                                               {"tweenDuration", Type::Float},
                                                               {"isInitInAwake", Type::Bool},
                                                               {"eventName", Type::String}});
    auto p = std::make_unique<UIToggleParent>();
    applyEnabled(*p, bag);
    // A negative number of toggles becomes 0 with a warning.
    p->toggleNum = count(type, bag, "toggleNum", 0);
    p->isPlayTween = bag.getBool("isPlayTween", false);
    p->tweenStart = bag.getFloat("tweenStart", 0.0f);
    p->tweenDuration = bag.getFloat("tweenDuration", 0.0f);
    // Initialising in awake is the default, so a template has to say false to turn it off.
    p->isInitInAwake = bag.getBool("isInitInAwake", true);
    // Assigned only when present, so that a missing property does not replace the component's own
    // event name with an empty one.
    if (bag.find("eventName")) p->_eventname = bag.getString("eventName");
    // The template names an object, but the component keeps that object's Transform.
    refer<Transform>(type, bag, ctx, "toggleTemplate", p.get(),
                     [](UIToggleParent& c, Transform* t) { c.toggleTemplate = WeakRef<Transform>(t); });
    return p;
}

std::unique_ptr<Component> makeToggleSwap(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIToggleSwap";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"toggle", Type::ObjectRef},
                                                               {"graphList", Type::ObjectRefList},
                                                               {"onColor", Type::Vector},
                                                               {"offColor", Type::Vector},
                                                               {"toggleImages", Type::ObjectRefList},
                                                               {"onSprites", Type::StringList},
                                                               {"offSprites", Type::StringList},
                                                               {"toggleTweener", Type::ObjectRefList}});
    auto s = std::make_unique<UIToggleSwap>();
    applyEnabled(*s, bag);
    // Both colours keep the component's own values when absent or of the wrong length.
    color(type, bag, "onColor", s->onColor);
    color(type, bag, "offColor", s->offColor);
    refer<Toggle>(type, bag, ctx, "toggle", s.get(),
                  [](UIToggleSwap& c, Toggle* t) { c.toggle = WeakRef<Toggle>(t); });
    referList(type, bag, ctx, "graphList", s.get(), &UIToggleSwap::graphList);
    referList(type, bag, ctx, "toggleTweener", s.get(), &UIToggleSwap::toggleTweener);
    // Entry i: the image of toggleImages[i] with the sprites named at i (empty: none).
    if (bag.find("toggleImages")) {
        // These point into bag, which lives until the maker returns. Either may be null when its
        // property is absent, and the lambda below allows for that.
        const TemplateProperty* on = bag.find("onSprites");
        const TemplateProperty* off = bag.find("offSprites");
        const std::vector<SceneObject*> objects = ctx.objectRefs(bag, "toggleImages");
        // Gives no sprite, and no warning, when the list is absent, shorter than the images, holds
        // an empty name at i, or when the context cannot resolve assets. With three images and two
        // onSprites, the third image simply has no on sprite.
        auto sprite = [&ctx](const TemplateProperty* list, size_t i) -> Sprite* {
            if (!list || i >= list->strings.size() || list->strings[i].empty() || !ctx.resolveAsset)
                return nullptr;
            // The cast makes an asset of another kind count the same as one that was not found:
            // both are reported and give no sprite.
            Sprite* s = dynamic_cast<Sprite*>(ctx.resolveAsset(list->strings[i]));
            if (!s)
                EngineLog::warning("UIToggleSwap names no loaded sprite \"" + list->strings[i] +
                                   "\"; none is used");
            return s;
        };
        for (size_t i = 0; i < objects.size(); ++i) {
            // The loop index counts the named objects and not the entries made, so skipping an
            // object skips its sprites too. With objects A, B, C and sprites a, b, c, where B has
            // no image, C still gets c although it becomes entry 1.
            Image* img = objects[i] ? objects[i]->get<Image>() : nullptr;
            if (!img) {
                EngineLog::warning(
                    "UIToggleSwap toggleImages names an object without an image; it is left out");
                continue;
            }
            s->toggleImageList.push_back(
                {WeakRef<Image>(img), WeakRef<Sprite>(sprite(on, i)), WeakRef<Sprite>(sprite(off, i))});
        }
    }
    return s;
}

std::unique_ptr<Component> makeToggleTextColor(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIToggleTextColor";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"onColor", Type::Vector},
                                                               {"offColor", Type::Vector},
                                                               {"toggleText", Type::ObjectRef},
                                                               {"colorGraphic", Type::ObjectRefList}});
    // The properties onColor and offColor fill members whose names begin with a capital letter.
    auto t = std::make_unique<UIToggleTextColor>();
    applyEnabled(*t, bag);
    color(type, bag, "onColor", t->OnColor);
    color(type, bag, "offColor", t->OffColor);
    refer<Text>(type, bag, ctx, "toggleText", t.get(),
                [](UIToggleTextColor& c, Text* x) { c.toggleText = WeakRef<Text>(x); });
    referList(type, bag, ctx, "colorGraphic", t.get(), &UIToggleTextColor::colorGraphic);
    return t;
}

std::unique_ptr<Component> makeToggleVisible(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIToggleVisible";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"toggle", Type::ObjectRef},
                                                               {"graphListShow", Type::ObjectRefList},
                                                               {"graphListHide", Type::ObjectRefList}});
    // The show and hide lists are independent: either may be absent, and nothing here stops an
    // object from being in both.
    auto v = std::make_unique<UIToggleVisible>();
    applyEnabled(*v, bag);
    refer<Toggle>(type, bag, ctx, "toggle", v.get(),
                  [](UIToggleVisible& c, Toggle* t) { c.toggle = WeakRef<Toggle>(t); });
    referList(type, bag, ctx, "graphListShow", v.get(), &UIToggleVisible::graphListShow);
    referList(type, bag, ctx, "graphListHide", v.get(), &UIToggleVisible::graphListHide);
    return v;
}

std::unique_ptr<Component> makeColliderListener(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "ColliderEventListener";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw, {{"enabled", Type::Bool}, {"eventCamera", Type::ObjectRef}});
    auto l = std::make_unique<ColliderEventListener>();
    applyEnabled(*l, bag);
    // The camera is optional, and the setter is the only place here that assigns it.
    refer<Camera>(type, bag, ctx, "eventCamera", l.get(),
                  [](ColliderEventListener& c, Camera* cam) { c.eventCamera = WeakRef<Camera>(cam); });
    return l;
}

std::unique_ptr<Component> makeScrollMove(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIScrollMove";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"middle", Type::Vector},
                                                               {"bound1", Type::Vector},
                                                               {"bound2", Type::Vector},
                                                               {"scrollRect", Type::ObjectRef},
                                                               {"moveSize", Type::Int},
                                                               {"moveSpeed", Type::Float},
                                                               {"isVertical", Type::Bool},
                                                               {"itemTemplate", Type::ObjectRef},
                                                               {"parent", Type::ObjectRef}});
    auto m = std::make_unique<UIScrollMove>();
    applyEnabled(*m, bag);
    // Only the position of each of the three attributes comes from the template; whatever else
    // they hold keeps its default.
    vec3(type, bag, "middle", m->middleAttribute.position);
    vec3(type, bag, "bound1", m->boundAttribute1.position);
    vec3(type, bag, "bound2", m->boundAttribute2.position);
    // The size is a whole number that cannot go below 0, while the speed below is taken as given,
    // with 1 when absent.
    m->moveSize = count(type, bag, "moveSize", 0);
    m->moveSpeed = bag.getFloat("moveSpeed", 1.0f);
    m->isVertical = bag.getBool("isVertical", false);
    // Object references: every object of the template exists now (components may not).
    if (SceneObject* o = ctx.objectRef(bag, "itemTemplate")) m->itemTemplate = WeakRef<SceneObject>(o);
    if (SceneObject* o = ctx.objectRef(bag, "parent")) m->parent = WeakRef<Transform>(o->transform());
    // Unlike the two object references above, this one needs a component of the named object, so
    // it goes through refer and is not read directly.
    refer<ScrollView>(type, bag, ctx, "scrollRect", m.get(),
                      [](UIScrollMove& c, ScrollView* s) { c.scrollRect = WeakRef<ScrollView>(s); });
    return m;
}

std::unique_ptr<Component> makeGridGroup(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIGridLayoutGroup";
    // The grid's own settings are read by the grid layout's reader.
    PropertyBag gridPart;
    // Splits the bag by name: sorting and hideInactive go to own, everything else to gridPart,
    // including enabled and names nobody knows. Those unknown names therefore reach the grid
    // layout's reader and not the check below.
    PropertyBag own;
    for (const TemplateProperty& p : raw.items)
        (p.name == "sorting" || p.name == "hideInactive" ? own : gridPart).items.push_back(p);
    // Looked up each time a widget is built and not at registration, so it does not matter which
    // of the two types is registered first.
    const ComponentTypes::Factory* gridFactory = ComponentTypes::find("GridLayout");
    std::unique_ptr<Component> base = gridFactory ? (*gridFactory)(gridPart, ctx) : nullptr;
    auto g = std::make_unique<UIGridLayoutGroup>();
    // The base is a temporary grid that only carries the parsed settings and is destroyed on
    // return. Without a factory, or with a result of another type, the cast gives null and the new
    // group keeps its defaults.
    if (auto* b = dynamic_cast<GridLayout*>(base.get())) {
        // The settings are copied one by one, so a new setting in the grid layout's reader has no
        // effect on this type until it gets a line here.
        g->setEnabled(b->enabled());
        g->setCellSize(b->cellSize());
        g->setSpacing(b->spacing());
        g->setPadding(b->padding());
        g->setStartCorner(b->startCorner());
        g->setStartAxis(b->startAxis());
        g->setChildAlignment(b->childAlignment());
        g->setConstraint(b->constraint());
        g->setConstraintCount(b->constraintCount());
    }
    // Only the two properties of this type are checked here. Adding another means extending both
    // this table and the name test in the split above, or it would go to the grid's reader.
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, own, {{"sorting", Type::String}, {"hideInactive", Type::Bool}});
    g->hideInactive = bag.getBool("hideInactive", false);
    if (bag.find("sorting")) {
        using S = UIGridLayoutGroup::Sorting;
        const std::string s = bag.getString("sorting");
        const std::array<std::pair<const char*, S>, 5> names{{{"None", S::None},
                                                              {"Alphabetic", S::Alphabetic},
                                                              {"Horizontal", S::Horizontal},
                                                              {"Vertical", S::Vertical},
                                                              {"Custom", S::Custom}}};
        bool known = false;
        // The names differ from each other, so at most one matches and the loop needs no early
        // exit. The match is exact: "vertical" is reported as unknown and changes nothing.
        for (const auto& [n, v] : names)
            if (s == n) {
                g->sorting = v;
                known = true;
            }
        if (!known) EngineLog::warning(std::string(type) + " sorting \"" + s + "\" is unknown; None is kept");
    }
    return g;
}

std::unique_ptr<Component> makeCircleScroll(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "CircleScrollRect";
    const PropertyBag bag = ComponentTypes::checkedProperties(type, raw,
                                                              {{"enabled", Type::Bool},
                                                               {"listItems", Type::ObjectRefList},
                                                               {"oneShiftThreshold", Type::Float},
                                                               {"horizontal", Type::Bool}});
    auto c = std::make_unique<CircleScrollRect>();
    applyEnabled(*c, bag);
    // The component's own threshold is always overwritten, with 90 when the template gives none.
    c->oneShiftThreshold = bag.getFloat("oneShiftThreshold", 90.0f);
    c->horizontal = bag.getBool("horizontal", false);
    referList(type, bag, ctx, "listItems", c.get(), &CircleScrollRect::listItems);
    return c;
}

std::unique_ptr<Component> makeFormationItem(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "FormationLeftItem";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw,
        {{"enabled", Type::Bool}, {"circleScrollRect", Type::ObjectRef}, {"contentListLength", Type::Int}});
    auto f = std::make_unique<FormationLeftItem>();
    applyEnabled(*f, bag);
    // A negative length is reported and becomes 0.
    f->contentListLength = count(type, bag, "contentListLength", 0);
    refer<CircleScrollRect>(
        type, bag, ctx, "circleScrollRect", f.get(),
        [](FormationLeftItem& c, CircleScrollRect* r) { c.circleScrollRect = WeakRef<CircleScrollRect>(r); });
    return f;
}

std::unique_ptr<Component> makeSuperMask(const PropertyBag& raw, const TemplateContext&) {
    const PropertyBag bag = ComponentTypes::checkedProperties(
        "UISuperMask", raw, {{"enabled", Type::Bool}, {"showMaskGraphic", Type::Bool}});
    auto m = std::make_unique<UISuperMask>();
    applyEnabled(*m, bag);
    // The setter is called in either case, and the graphic is shown unless the template says
    // false.
    m->setShowMaskGraphic(bag.getBool("showMaskGraphic", true));
    return m;
}

// The page opener of a screen: its web-view template is an object of the template (or of the scene)
// holding a WebView; without one, pages go to the system browser.
std::unique_ptr<Component> makeWebBrowse(const PropertyBag& raw, const TemplateContext& ctx) {
    const char* type = "UIWebBrowseObj";
    const PropertyBag bag = ComponentTypes::checkedProperties(
        type, raw, {{"enabled", Type::Bool}, {"webObjRoot", Type::ObjectRef}});
    auto w = std::make_unique<UIWebBrowseObj>();
    applyEnabled(*w, bag);
    // The property names an object, and the setter receives the WebView that refer finds for it.
    refer<WebView>(type, bag, ctx, "webObjRoot", w.get(),
                   [](UIWebBrowseObj& c, WebView* v) { c.webObjRoot = WeakRef<WebView>(v); });
    return w;
}

}  // namespace

// Must run before a template that uses these types is built, since makers are found by name. Each
// string must equal the type name written in the templates, so renaming a class does not by itself
// call for a change of its string.
void UIComponentTypes::Register() {
    ComponentTypes::add("UIScrollWarpContent", makeWarpContent);
    // Each use of makePlain is a separate function made for that type. It takes the name for its
    // property check from kTypeName and not from the string given here, so the two should agree.
    ComponentTypes::add("UIScrollWarpContentItem", makePlain<UIScrollWarpContentItem>);
    ComponentTypes::add("UIScrollWarpContent_Custom", makeWarpCustom);
    ComponentTypes::add("UIScrollWarpContent_FixedSize", makeWarpFixed);
    ComponentTypes::add("UIScrollWarpItem", makePlain<UIScrollWarpItem>);
    ComponentTypes::add("UIElementContainer", makeContainer);
    ComponentTypes::add("UIToggleParent", makeToggleParent);
    ComponentTypes::add("UIToggleSwap", makeToggleSwap);
    ComponentTypes::add("UIToggleTextColor", makeToggleTextColor);
    ComponentTypes::add("UIToggleVisible", makeToggleVisible);
    ComponentTypes::add("SceneModelEvent", makePlain<SceneModelEvent>);
    ComponentTypes::add("ColliderEventListener", makeColliderListener);
    ComponentTypes::add("UIScrollMove", makeScrollMove);
    ComponentTypes::add("UIGridLayoutGroup", makeGridGroup);
    ComponentTypes::add("CircleScrollRect", makeCircleScroll);
    ComponentTypes::add("FormationLeftItem", makeFormationItem);
    ComponentTypes::add("UISuperMask", makeSuperMask);
    ComponentTypes::add("WebView", makePlain<WebView>);
    ComponentTypes::add("UIWebBrowseObj", makeWebBrowse);
}
