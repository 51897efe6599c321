// Script binding of the interface-control operations, and the few interface classes they hand over
// or take that no other binding declares.
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ClipState.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/LegacyAnimation.h"
#include "engine/Material.h"
#include "engine/RawImage.h"
#include "engine/RenderTexture.h"
#include "engine/SceneObject.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"
#include "ui/AtlasImage.h"
#include "ui/EventListener.h"
#include "ui/ImageColorExt.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

// Declares the classes themselves on the environment, while BindUi below only adds operations to
// the operation table it is given. ToggleGroup and Material get a base and no members of their own
// here, so in this binding they serve as handles that a script holds and passes on. RenderTexture
// and ClipState also get properties, each given a getter and no setter. ClipState goes by
// AnimationState in scripts, so a search for one name does not find the other.
void BindUiClasses(LuaEnv& env) {
    // The parent named in Base differs by class: a toggle group is a Component, while the other
    // classes bound here sit directly under Object.
    LuaClass<ToggleGroup>(env, "ToggleGroup").Base<Component>();
    LuaClass<Material>(env, "Material").Base<Object>();
    // Both getters ask the live texture for its size, so nothing is cached in the binding. Giving
    // no setter keeps the size something scripts read but do not assign through these properties.
    LuaClass<RenderTexture>(env, "RenderTexture")
        .Base<Object>()
        .Property("width", [](RenderTexture& t) { return t.width(); })
        .Property("height", [](RenderTexture& t) { return t.height(); });
    // A legacy animation's clip state, as Animation_GetAnimationState hands it over.
    LuaClass<ClipState>(env, "AnimationState")
        .Base<Object>()
        .Property("length", [](ClipState& s) { return s.length(); })
        .Property("time", [](ClipState& s) { return s.time(); })
        .Property("normalizedTime", [](ClipState& s) { return s.normalizedTime(); })
        .Property("speed", [](ClipState& s) { return s.speed(); })
        .Property("enabled", [](ClipState& s) { return s.enabled(); });
}

// Adds the interface operations to the table c, which the caller creates and owns. The four
// aliases spell out one exact signature each, because the address of an overloaded function is
// ambiguous until a cast picks the overload. Animation_Play exists with and without a clip name,
// and UISupperMask_ForceRefresh exists for a transform and for an object. If one of these
// signatures changes in the utility class, its cast stops compiling instead of quietly binding
// another form.
void BindUi(LuaClass<U>& c) {
    using PlayDefault = void (*)(LegacyAnimation*);
    using PlayNamed = void (*)(LegacyAnimation*, const std::string&);
    using RefreshOfTransform = void (*)(Transform*);
    using RefreshOfObject = void (*)(SceneObject*);
    // The whole list is one chained statement, so a new entry goes before the closing semicolon.
    // The quoted string is what scripts look up: changing it breaks scripts only when they run,
    // while renaming the C++ function breaks the build here. A plain &U::Name works only while
    // that function has a single form; a second form needs casts and LuaOverloads. For
    // Animation_Play the argument count separates the two forms: an animation alone fits the
    // first, and an animation with the text "open" fits the second.
    c.Static("Image_SetColor", &U::Image_SetColor)
        .Static("Text_SetColor", &U::Text_SetColor)
        .Static("Image_SetFillAmount", &U::Image_SetFillAmount)
        .Static("Image_SetAtlasImage", &U::Image_SetAtlasImage)
        .Static("Text_SetSize", &U::Text_SetSize)
        .Static("Text_SetText", &U::Text_SetText)
        .Static("Text_SetAlignment", &U::Text_SetAlignment)
        .Static("Button_AddListener", &U::Button_AddListener)
        .Static("Button_RemoveListener", &U::Button_RemoveListener)
        .Static("Button_RemoveAllListener", &U::Button_RemoveAllListener)
        .Static("Selectable_SetInteractable", &U::Selectable_SetInteractable)
        .Static("Toggle_AddListener", &U::Toggle_AddListener)
        .Static("Toggle_RemoveListener", &U::Toggle_RemoveListener)
        .Static("Toggle_RemoveAllListeners", &U::Toggle_RemoveAllListeners)
        .Static("Toggle_SetToggle", &U::Toggle_SetToggle)
        .Static("Toggle_SetToggleGroup", &U::Toggle_SetToggleGroup)
        .Static("Slider_AddListener", &U::Slider_AddListener)
        .Static("Slider_RemoveListener", &U::Slider_RemoveListener)
        .Static("Slider_SetValue", &U::Slider_SetValue)
        .Static("EventListener_SetOnClick", &U::EventListener_SetOnClick)
        .Static("EventListener_SetOnPress", &U::EventListener_SetOnPress)
        .Static("EventListener_SetOnDrag", &U::EventListener_SetOnDrag)
        .Static("Animation_Play", LuaOverloads(static_cast<PlayDefault>(&U::Animation_Play),
                                               static_cast<PlayNamed>(&U::Animation_Play)))
        .Static("Animation_PlayQueued", &U::Animation_PlayQueued)
        .Static("Animation_isPlaying", &U::Animation_isPlaying)
        .Static("Animation_Stop", &U::Animation_Stop)
        .Static("Animation_GetAnimationState", &U::Animation_GetAnimationState)
        .Static("ImageColorExt_SetExtData", &U::ImageColorExt_SetExtData)
        .Static("ImageColorExt_SetStartEndColor", &U::ImageColorExt_SetStartEndColor)
        .Static("ImageColorExt_SetStartEndScale", &U::ImageColorExt_SetStartEndScale)
        .Static("ImageColorExt_SetComEnable", &U::ImageColorExt_SetComEnable)
        .Static("GetEventListenerPointEventPos", &U::GetEventListenerPointEventPos)
        .Static("RegisterHyperLinkCallback", &U::RegisterHyperLinkCallback)
        // A transform first: an object is not a transform, so it reaches the second form.
        .Static("UISupperMask_ForceRefresh",
                LuaOverloads(static_cast<RefreshOfTransform>(&U::UISupperMask_ForceRefresh),
                             static_cast<RefreshOfObject>(&U::UISupperMask_ForceRefresh)))
        .Static("Animation_SampleAnimation", &U::Animation_SampleAnimation)
        .Static("GetSpriteOuterUV", &U::GetSpriteOuterUV)
        .Static("CreateTexture", &U::CreateTexture)
        .Static("CreateRenderTexture", &U::CreateRenderTexture)
        .Static("Shader_PropertyToID", &U::Shader_PropertyToID)
        .Static("Material_SetTexture", &U::Material_SetTexture)
        .Static("Material_SetTextureScale", &U::Material_SetTextureScale)
        .Static("Material_SetTextureOffset", &U::Material_SetTextureOffset)
        .Static("SetCanvasRenderMode", &U::SetCanvasRenderMode)
        .Static("SetRtAndMt", &U::SetRtAndMt)
        .Static("SetMiniMapRawImageRt", &U::SetMiniMapRawImageRt)
        .Static("SetMiniMapRawImageRtDisable", &U::SetMiniMapRawImageRtDisable)
        .Static("ChangeModelTexture", &U::ChangeModelTexture);
}

}  // namespace LuaCallCoreUtilBindings
