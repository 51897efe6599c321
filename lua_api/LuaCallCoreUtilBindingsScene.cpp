// Script binding of the scene-object, transform, coordinate and input operations. A script names a
// component type by its bound class name ("Image", "RectTransform", ...); the component found is
// handed over as that class. Only the component types listed here can be named.
#include <stdexcept>
#include <string>
#include <string_view>

#include "battle/TouchJoystick.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/LegacyAnimation.h"
#include "engine/Mask.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"
#include "ui/AtlasImage.h"
#include "ui/EventListener.h"
#include "ui/UIScrollWarpContent.h"
#include "ui/UISuperMask.h"

namespace LuaCallCoreUtilBindings {

namespace {

using U = Saroq::LuaCallCoreUtil;

// Lets scripts search for components by type name and get them back with the right static type. A
// name is looked up in a constant table whose rows pair a runtime type test with a push function;
// the test goes to the search in U, and the push function travels with the result in a
// TypedComponent until LuaStack puts it on the Lua stack. Operations that need no such typing are
// bound directly, with casts to choose between overloads. The table is the only shared state and
// is never modified.
struct ComponentKind {
    // Views a string literal from the table below, so the row owns no text.
    std::string_view name;
    // Handed to the search functions in U as the test a component must pass.
    U::ComponentMatch match;
    // Pushes the component as the row's own type, which is lost once it is held as a plain
    // Component pointer.
    void (*push)(lua_State* L, Component* c);
};

// Builds the row for T. The test is a dynamic_cast, so it also accepts classes derived from T:
// "Transform" matches a RectTransform, and the script then receives it as a Transform.
template <class T>
constexpr ComponentKind Kind(std::string_view name) {
    // Neither lambda captures anything, so both convert to plain function pointers and the row can
    // be a compile-time constant.
    return {name, [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; },
            [](lua_State* L, Component* c) { LuaStack<T*>::Push(L, dynamic_cast<T*>(c)); }};
}

// To make another type nameable, include its header and add a row; the dynamic_casts in Kind need
// the complete class. Names must be unique, because the lookup stops at the first equal one. The
// order of the rows has no other effect.
constexpr ComponentKind kKinds[] = {
    Kind<Component>("Component"),
    Kind<Transform>("Transform"),
    Kind<RectTransform>("RectTransform"),
    Kind<Camera>("Camera"),
    Kind<Canvas>("Canvas"),
    Kind<Graphic>("Graphic"),
    Kind<Text>("Text"),
    Kind<Image>("Image"),
    Kind<RawImage>("RawImage"),
    Kind<Mask>("Mask"),
    Kind<Selectable>("Selectable"),
    Kind<Button>("Button"),
    Kind<Toggle>("Toggle"),
    Kind<ToggleGroup>("ToggleGroup"),
    Kind<Slider>("Slider"),
    Kind<Scrollbar>("Scrollbar"),
    Kind<InputField>("InputField"),
    Kind<ScrollView>("ScrollView"),
    Kind<LegacyAnimation>("LegacyAnimation"),
    Kind<AtlasImage>("AtlasImage"),
    Kind<EventListener>("EventListener"),
    Kind<UISuperMask>("UISuperMask"),
    Kind<UIScrollWarpContent>("UIScrollWarpContent"),
    Kind<TouchJoystick>("TouchJoystick"),
};

// Compares names exactly, including case: "Image" finds its row, "image" throws. The reference
// points into the constant table, so callers may keep its address.
const ComponentKind& KindNamed(const std::string& name) {
    for (const ComponentKind& k : kKinds)
        if (k.name == name) return k;
    // An unknown name is an error rather than a nil result, which keeps a misspelled type distinct
    // from a component that was not found.
    throw std::runtime_error("unknown component type '" + name + "'");
}

// A component found for a named type, handed to the script as that type (nil for none).
struct TypedComponent {
    // Borrowed, not owned; null means nothing was found.
    Component* component = nullptr;
    // Must be set whenever component is not null, since Push goes through it. It points into
    // kKinds and so does not dangle.
    const ComponentKind* kind = nullptr;
};

}  // namespace
}  // namespace LuaCallCoreUtilBindings

// The specialization has to sit in the global namespace beside its primary template and come
// before the first use that would instantiate it. That is why the surrounding namespace is closed
// here and reopened afterwards.
template <>
struct LuaStack<LuaCallCoreUtilBindings::TypedComponent> {
    // Null is tested first, so kind is not read for an empty result.
    static void Push(lua_State* L, const LuaCallCoreUtilBindings::TypedComponent& v) {
        if (v.component == nullptr)
            lua_pushnil(L);
        else
            v.kind->push(L, v.component);
    }
};

namespace LuaCallCoreUtilBindings {

namespace {

// A transform goes to the script as a rect transform when it is one, so the rect operations take it.
TypedComponent TransformResult(Transform* t) {
    // A null transform fails the cast and is labelled "Transform", but Push then yields nil, so
    // the label does not matter.
    return {t, dynamic_cast<RectTransform*>(t) != nullptr ? &KindNamed("RectTransform")
                                                          : &KindNamed("Transform")};
}

// Holder is deduced from both the search function and the object, so the two must agree. Where U
// has overloads, the caller's static_cast settles which one is meant.
template <class Holder>
TypedComponent Typed(Component* (*find)(Holder*, U::ComponentMatch), Holder* obj, const std::string& type) {
    // Resolved before the search, so an unknown type name throws even when the object is nil or
    // has no components.
    const ComponentKind& kind = KindNamed(type);
    // For "Image", the search gets the Image test and the result carries the Image row, so a hit
    // is pushed as Image* and a miss as nil.
    return {find(obj, kind.match), &kind};
}

}  // namespace

// Each alias spells out one signature, and casting an overloaded U function to it picks that
// overload at compile time. If a signature in U changes, the matching alias must change too, or
// the cast no longer compiles.
void BindScene(LuaClass<U>& c) {
    using ActiveObj = void (*)(SceneObject*, bool);
    using ActiveCom = void (*)(Component*, bool);
    using FindObj = Transform* (*)(SceneObject*, const std::optional<std::string>&);
    using FindTrs = Transform* (*)(Transform*, const std::optional<std::string>&);
    using FindIn = Component* (*)(SceneObject*, U::ComponentMatch);
    using FindInTrs = Component* (*)(Transform*, U::ComponentMatch);
    using VecObj = void (*)(SceneObject*, const Vector3&);
    using VecCom = void (*)(Component*, const Vector3&);
    using XyzObj = void (*)(SceneObject*, float, float, float);
    using XyzCom = void (*)(Component*, float, float, float);
    using SizeVec = void (*)(RectTransform*, const Vector2&);
    using SizeXy = void (*)(RectTransform*, float, float);
    using ParentObj = void (*)(SceneObject*, SceneObject*);
    using ParentCom = void (*)(Component*, Component*);

    // The forms that take an object come first: a component is no object, so it reaches the
    // second form; nil takes the first, which does nothing for it.
    c.Static("SetObjectActive", LuaOverloads(static_cast<ActiveObj>(&U::SetObjectActive),
                                             static_cast<ActiveCom>(&U::SetObjectActive)))
        .Static("Transform_Find",
                LuaOverloads(
                    [](SceneObject* obj, const std::optional<std::string>& name) {
                        // The name stays optional up to the call, so U::Transform_Find itself
                        // decides what a missing name means.
                        return TransformResult(static_cast<FindObj>(&U::Transform_Find)(obj, name));
                    },
                    [](Transform* obj, const std::optional<std::string>& name) {
                        return TransformResult(static_cast<FindTrs>(&U::Transform_Find)(obj, name));
                    }))
        .Static("Transform_GetComponent",
                LuaOverloads(
                    [](Transform* obj, const std::string& type) {
                        // The transform form is listed before the object form here, the reverse of
                        // Transform_Find, so a nil first argument goes to this one.
                        return Typed(static_cast<FindInTrs>(&U::Transform_GetComponent), obj, type);
                    },
                    [](SceneObject* obj, const std::string& type) {
                        return Typed(static_cast<FindIn>(&U::Transform_GetComponent), obj, type);
                    }))
        .Static("Object_GetComponent",
                [](SceneObject* obj, const std::string& type) {
                    // Used without a cast because a single function has this name; Holder becomes
                    // SceneObject.
                    return Typed(&U::Object_GetComponent, obj, type);
                })
        .Static("Transform_GetComponentInChildren",
                LuaOverloads(
                    [](Transform* obj, const std::string& type) {
                        // As in Transform_GetComponent, the transform form comes first and so
                        // receives nil.
                        return Typed(static_cast<FindInTrs>(&U::Transform_GetComponentInChildren), obj, type);
                    },
                    [](SceneObject* obj, const std::string& type) {
                        return Typed(static_cast<FindIn>(&U::Transform_GetComponentInChildren), obj, type);
                    }))
        .Static("Transform_GetComponentsInChildren",
                [](SceneObject* obj, const std::string& type) {
                    // Looked up once, so a bad name throws before the search and every entry
                    // shares the same row.
                    const ComponentKind& kind = KindNamed(type);
                    std::vector<TypedComponent> out;
                    // The entries keep the order in which the search returned them; with no match
                    // the vector is returned empty.
                    for (Component* found : U::Transform_GetComponentsInChildren(obj, kind.match))
                        out.push_back({found, &kind});
                    return out;
                })
        .Static("GetPosition", &U::GetPosition)
        .Static("SetPosition", &U::SetPosition)
        .Static("SetLocalPosition", LuaOverloads(static_cast<VecObj>(&U::SetLocalPosition),
                                                 static_cast<VecCom>(&U::SetLocalPosition)))
        .Static("SetLocalPosition_xyz", LuaOverloads(static_cast<XyzObj>(&U::SetLocalPosition_xyz),
                                                     static_cast<XyzCom>(&U::SetLocalPosition_xyz)))
        .Static("SetEulerAngles", &U::SetEulerAngles)
        .Static("SetEulerAngles_xyz", LuaOverloads(static_cast<XyzObj>(&U::SetEulerAngles_xyz),
                                                   static_cast<XyzCom>(&U::SetEulerAngles_xyz)))
        .Static("SetLocalEulerAngles", &U::SetLocalEulerAngles)
        .Static("SetLocalEulerAngles_xyz", LuaOverloads(static_cast<XyzObj>(&U::SetLocalEulerAngles_xyz),
                                                        static_cast<XyzCom>(&U::SetLocalEulerAngles_xyz)))
        .Static("SetLocalScale",
                LuaOverloads(static_cast<VecObj>(&U::SetLocalScale), static_cast<VecCom>(&U::SetLocalScale)))
        .Static("SetLocalScale_xyz", LuaOverloads(static_cast<XyzObj>(&U::SetLocalScale_xyz),
                                                  static_cast<XyzCom>(&U::SetLocalScale_xyz)))
        .Static("SetSizeDelta",
                LuaOverloads(static_cast<SizeVec>(&U::SetSizeDelta), static_cast<SizeXy>(&U::SetSizeDelta)))
        .Static("SetAnchoredPosition", &U::SetAnchoredPosition)
        .Static("SetParent",
                LuaOverloads(static_cast<ParentObj>(&U::SetParent), static_cast<ParentCom>(&U::SetParent)))
        .Static("GetInstanceID", &U::GetInstanceID)
        .Static("RectUtility_WorldToScreenPoint", &U::RectUtility_WorldToScreenPoint)
        .Static("RectUtility_ScreenPointToLocalPointInRectangle",
                &U::RectUtility_ScreenPointToLocalPointInRectangle)
        .Static("WorldPosToUIPos", &U::WorldPosToUIPos)
        .Static("WorldPosToUIPos2", &U::WorldPosToUIPos2)
        .Static("GetInputTouchState", &U::GetInputTouchState)
        .Static("GetInputTouchInfo", &U::GetInputTouchInfo)
        .Static("GetInputButtonInfo", &U::GetInputButtonInfo);
}

}  // namespace LuaCallCoreUtilBindings
