// Interface controls: colours, fills, texts, atlas sprites, the listeners of buttons, toggles and
// sliders, the pointer-event relay's callbacks, legacy animations, the colour ramp of bars,
// textures, materials and canvases, the minimap copy of the interface camera, hyperlink clicks and
// the super mask. A missing control does nothing and answers the default, unlogged; the colour-ramp
// operations log; the texture, material and canvas operations need their objects.
#include <stdexcept>
#include <string>

#include "core/Logger.h"
#include "effects/SceneModelChangeTexture.h"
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
#include "engine/Shader.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "lua_api/ScriptListeners.h"
#include "net/MessageCenter.h"
#include "resources/AtlasManager.h"
#include "ui/AtlasImage.h"
#include "ui/EventListener.h"
#include "ui/ImageColorExt.h"
#include "ui/UICameraSplite.h"
#include "ui/UIHyperlinkText.h"
#include "ui/UISuperMask.h"

namespace Saroq {

namespace {

// The colour ramp of obj, or null after logging which of the two is missing.
ImageColorExt* Ramp(SceneObject* obj, const char* name) {
    // The null test comes before the component lookup because get is called through obj. The name
    // passed in goes into the message, so the log shows the operation name the caller supplied.
    if (obj == nullptr) {
        Logger::LogError(std::string("function ") + name + " params is nil ");
        return nullptr;
    }
    ImageColorExt* ramp = obj->get<ImageColorExt>();
    // A missing component is logged here and then returned as null like any other result, so
    // callers only test the pointer and must not log a second time.
    if (ramp == nullptr) Logger::LogError(std::string("function ") + name + " component is nil ");
    return ramp;
}

// The copy component on the interface camera, which these operations need.
UICameraSplite* MiniMapCopy(const char* name) {
    // The two absences are handled differently: no camera throws with the operation's name in
    // front, while a camera without the component gives null. Each caller must test that null and
    // turn it into its own result code.
    Camera* camera = AtlasManager::Instance()->uiCamera.get();
    if (camera == nullptr) throw std::runtime_error(std::string(name) + ": there is no interface camera");
    return camera->sceneObject()->get<UICameraSplite>();
}

// Turns a null argument into an exception and otherwise gives a reference, so a caller can chain
// the real call onto it. A null material in Material_SetTexture, for example, throws
// "Material_SetTexture: material is nil" before anything is changed.
template <class T>
T& Need(T* object, const char* name, const char* what) {
    if (object == nullptr) throw std::runtime_error(std::string(name) + ": " + what + " is nil");
    return *object;
}

}  // namespace

void LuaCallCoreUtil::Image_SetColor(Graphic* obj, const Color& color) {
    if (obj != nullptr) obj->setColor(color);
}
void LuaCallCoreUtil::Text_SetColor(Text* obj, const Color& color) {
    if (obj != nullptr) obj->setColor(color);
}
void LuaCallCoreUtil::Image_SetFillAmount(Image* obj, float number) {
    if (obj != nullptr) obj->setFillAmount(number);
}
void LuaCallCoreUtil::Image_SetAtlasImage(AtlasImage* image, const std::optional<std::string>& name) {
    // An absent name leaves the current sprite alone, but a name that is present and empty is
    // still handed to SetSprite. The optional may only be dereferenced after this test.
    if (image != nullptr && name) image->SetSprite(*name);
}
void LuaCallCoreUtil::Text_SetSize(Text* txt, int32_t size) {
    // A size of 0 means "leave the font size as it is". Other values, negative ones included, are
    // passed on unchanged.
    if (txt != nullptr && size != 0) txt->setFontSize(size);
}
void LuaCallCoreUtil::Text_SetText(Text* txt, const std::string& content) {
    if (txt != nullptr) txt->setText(content);
}
void LuaCallCoreUtil::Text_SetAlignment(Text* text, int32_t alignment) {
    if (text != nullptr) text->setAlignment(alignment);
}

void LuaCallCoreUtil::Button_AddListener(Button* btn, const LuaFunction& action) {
    // Buttons, toggles and sliders all register script functions through ScriptListeners, which
    // receives both the control and its event. The add and remove operations of a control pass the
    // same pair, so a change to the event used in one must be made in the others too.
    if (btn != nullptr) ScriptListeners::Add(*btn, btn->onClick(), action);
}
void LuaCallCoreUtil::Button_RemoveListener(Button* btn, const LuaFunction& action) {
    if (btn != nullptr) ScriptListeners::Remove(*btn, btn->onClick(), action);
}
void LuaCallCoreUtil::Button_RemoveAllListener(Button* btn) {
    // Removal goes through ScriptListeners, as adding does, instead of emptying the event
    // directly. That keeps the helper involved in each change to script listeners made here.
    if (btn != nullptr) ScriptListeners::RemoveAll(*btn, btn->onClick());
}
void LuaCallCoreUtil::Selectable_SetInteractable(Selectable* btn, bool param) {
    if (btn != nullptr) btn->setInteractable(param);
}
void LuaCallCoreUtil::Toggle_AddListener(Toggle* btn, const LuaFunction& action) {
    // A toggle reports through onValueChanged, where a button reports through onClick. The three
    // toggle listener operations must stay on this same event.
    if (btn != nullptr) ScriptListeners::Add(*btn, btn->onValueChanged(), action);
}
void LuaCallCoreUtil::Toggle_RemoveListener(Toggle* btn, const LuaFunction& action) {
    if (btn != nullptr) ScriptListeners::Remove(*btn, btn->onValueChanged(), action);
}
void LuaCallCoreUtil::Toggle_RemoveAllListeners(Toggle* btn) {
    if (btn != nullptr) ScriptListeners::RemoveAll(*btn, btn->onValueChanged());
}
void LuaCallCoreUtil::Toggle_SetToggle(Toggle* btn, bool isOn) {
    if (btn != nullptr) btn->setIsOn(isOn);
}
void LuaCallCoreUtil::Toggle_SetToggleGroup(Toggle* btn, ToggleGroup* group) {
    // Only the toggle is tested. A null group is forwarded to setGroup as it is.
    if (btn != nullptr) btn->setGroup(group);
}
void LuaCallCoreUtil::Slider_AddListener(Slider* btn, const LuaFunction& action) {
    if (btn != nullptr) ScriptListeners::Add(*btn, btn->onValueChanged(), action);
}
void LuaCallCoreUtil::Slider_RemoveListener(Slider* btn, const LuaFunction& action) {
    if (btn != nullptr) ScriptListeners::Remove(*btn, btn->onValueChanged(), action);
}
void LuaCallCoreUtil::Slider_SetValue(Slider* btn, float value) {
    if (btn != nullptr) btn->setValue(value);
}

void LuaCallCoreUtil::EventListener_SetOnClick(EventListener* eventListener,
                                               std::function<void(SceneObject*)> action) {
    // The relay holds one function per event, so this replaces the earlier one instead of adding
    // to it. An empty function is ignored, which means the callback already set stays in place.
    // The parameter is taken by value, so it can be moved into the field without another copy.
    if (eventListener != nullptr && action) eventListener->onClick = std::move(action);
}
void LuaCallCoreUtil::EventListener_SetOnPress(EventListener* eventListener,
                                               std::function<void(SceneObject*, bool)> action) {
    if (eventListener != nullptr && action) eventListener->onPress = std::move(action);
}
void LuaCallCoreUtil::EventListener_SetOnDrag(EventListener* eventListener,
                                              std::function<void(SceneObject*)> action) {
    // Same rule as for click and press: a new function replaces the old one, and an empty one
    // changes nothing. The field for drags is onDragDelegate.
    if (eventListener != nullptr && action) eventListener->onDragDelegate = std::move(action);
}

void LuaCallCoreUtil::Animation_Play(LegacyAnimation* anima) {
    if (anima != nullptr) anima->play();
}
void LuaCallCoreUtil::Animation_Play(LegacyAnimation* anima, const std::string& clipName) {
    // An empty name plays nothing; it does not fall back to the overload that takes no name.
    if (anima != nullptr && !clipName.empty()) anima->play(clipName);
}
void LuaCallCoreUtil::Animation_PlayQueued(LegacyAnimation* anima, const std::string& clipName) {
    if (anima != nullptr && !clipName.empty()) anima->playQueued(clipName);
}
bool LuaCallCoreUtil::Animation_isPlaying(LegacyAnimation* anima) {
    return anima != nullptr && anima->isPlaying();
}
void LuaCallCoreUtil::Animation_Stop(LegacyAnimation* anima, const std::string& clipName) {
    if (anima == nullptr) return;
    // Here an empty name has a meaning of its own: it selects the stop call without a clip name.
    // In Animation_Play and Animation_PlayQueued an empty name does nothing, so the tests are not
    // interchangeable.
    if (clipName.empty())
        anima->stop();
    else
        anima->stop(clipName);
}
ClipState* LuaCallCoreUtil::Animation_GetAnimationState(LegacyAnimation* anima,
                                                        const std::string& stateName) {
    // An empty name is answered with null without asking the animation, so the script sees the
    // same result as for a missing animation and must test it before use.
    if (anima == nullptr || stateName.empty()) return nullptr;
    return anima->state(stateName);
}

void LuaCallCoreUtil::ImageColorExt_SetExtData(SceneObject* obj, const Color& start, const Color& end,
                                               float start1, float end1, bool isenable) {
    if (ImageColorExt* ramp = Ramp(obj, "ImageColorExt_SetStartEndColor")) {
        // One lookup serves the flag, the colours and the scales, so either all three are applied
        // or, when the object or its component is missing, none is.
        ramp->isEnable = isenable;
        ramp->SetStartEndColor(start, end);
        ramp->SetStartEndScale(start1, end1);
    }
}
void LuaCallCoreUtil::ImageColorExt_SetStartEndColor(SceneObject* obj, const Color& start, const Color& end) {
    if (ImageColorExt* ramp = Ramp(obj, "ImageColorExt_SetStartEndColor")) ramp->SetStartEndColor(start, end);
}
void LuaCallCoreUtil::ImageColorExt_SetStartEndScale(SceneObject* obj, float start, float end) {
    if (ImageColorExt* ramp = Ramp(obj, "ImageColorExt_SetStartEndScale")) ramp->SetStartEndScale(start, end);
}
void LuaCallCoreUtil::ImageColorExt_SetComEnable(SceneObject* obj, bool ise) {
    // Only the ramp's own isEnable flag is written; its colours and scales keep their values.
    if (ImageColorExt* ramp = Ramp(obj, "ImageColorExt_SetComEnable")) ramp->isEnable = ise;
}

void LuaCallCoreUtil::GetEventListenerPointEventPos(float& x, float& y) {
    // The position comes from one static record shared by all listeners, not from a particular
    // control. It therefore describes whichever event that record holds at the moment of the call.
    x = EventListener::curEventData.position.x;
    y = EventListener::curEventData.position.y;
}
void LuaCallCoreUtil::RegisterHyperLinkCallback(std::function<void(std::string, std::string)> callback,
                                                const std::optional<std::string>& innerColor) {
    // An empty callback must stay empty. Wrapping it anyway would give a function that looks set
    // but throws std::bad_function_call when a link is clicked. Registration still takes place in
    // that case, with the empty function and the given colour.
    UIHyperlinkText::ClickCallback click;
    if (callback)
        click = [callback](const std::string& refValue, const std::string& innerValue) {
            callback(refValue, innerValue);
        };
    UIHyperlinkText::RegisterClickCallback(std::move(click), innerColor);
}
void LuaCallCoreUtil::UISupperMask_ForceRefresh(Transform* transform) {
    // The transform is only a way to reach its scene object; the overload below does the work and
    // handles an object without a mask.
    if (transform != nullptr) UISupperMask_ForceRefresh(transform->sceneObject());
}
void LuaCallCoreUtil::UISupperMask_ForceRefresh(SceneObject* gameObject) {
    if (gameObject == nullptr) return;
    if (UISuperMask* mask = gameObject->get<UISuperMask>()) mask->ForceRefresh();
}
void LuaCallCoreUtil::Animation_SampleAnimation(LegacyAnimation* animation, const std::string& clipname,
                                                float normaltime) {
    if (animation == nullptr) return;
    // Both the named state and the default clip must exist, or no pose is applied. With a named
    // state of length 2 and a normaltime of 0.25, the sample time is 0.5. The factor is not
    // clamped here, so 1.5 would ask for time 3.
    ClipState* named = animation->state(clipname);
    AnimationClip* clip = animation->defaultClip();
    if (named == nullptr || clip == nullptr) return;
    // The default clip is posed, at the named state's length x normaltime.
    clip->sampleOnto(animation->sceneObject(), named->length() * normaltime);
}
Vector4 LuaCallCoreUtil::GetSpriteOuterUV(const Sprite* sprite) {
    return sprite != nullptr ? sprite->outerUV() : Vector4{};
}
Texture2D* LuaCallCoreUtil::CreateTexture(int32_t width, int32_t height) {
    // The new object is returned as a raw pointer and no reference to it is kept here, so its
    // further life is up to the receiver. CreateRenderTexture works the same way.
    return new Texture2D("", width, height, TextureFormat::RGBA32);
}
RenderTexture* LuaCallCoreUtil::CreateRenderTexture(int32_t width, int32_t height) {
    return new RenderTexture("", width, height, 24, RenderTextureFormat::RGBA32);
}
int32_t LuaCallCoreUtil::Shader_PropertyToID(const std::optional<std::string>& property) {
    // No name and an empty name both answer 0 without asking the shader system.
    if (!property || property->empty()) return 0;
    return Shader::propertyToId(*property);
}
void LuaCallCoreUtil::Material_SetTexture(Material* material, int32_t nameId, Texture2D* texture) {
    // Only the material is required. The texture is passed on even when it is null.
    Need(material, "Material_SetTexture", "material").setTexture(nameId, texture);
}
void LuaCallCoreUtil::Material_SetTextureScale(Material* material, int32_t nameId, float x, float y) {
    Need(material, "Material_SetTextureScale", "material").setTextureScale(nameId, Vector2(x, y));
}
void LuaCallCoreUtil::Material_SetTextureOffset(Material* material, int32_t nameId, float x, float y) {
    Need(material, "Material_SetTextureOffset", "material").setTextureOffset(nameId, Vector2(x, y));
}
void LuaCallCoreUtil::SetCanvasRenderMode(Canvas* canvas, int32_t mode) {
    // The canvas is checked before the mode, so a null canvas is the error reported even if the
    // mode is wrong as well. Both checks throw before the canvas is touched.
    Canvas& c = Need(canvas, "SetCanvasRenderMode", "canvas");
    // Only the three modes exist; another code would leave the canvas in no mode at all.
    if (mode < 0 || mode > 2)
        throw std::runtime_error("SetCanvasRenderMode: no render mode " + std::to_string(mode));
    // The cast relies on the range test above: only 0, 1 and 2 get here.
    c.setRenderMode(static_cast<CanvasRenderMode>(mode));
}
int32_t LuaCallCoreUtil::SetRtAndMt(RenderTexture* img, Material* mate) {
    UICameraSplite* copy = MiniMapCopy("SetRtAndMt");
    // The result is 0 when the camera has no copy component and 1 once the texture and material
    // are handed over. A missing camera does not give 0 but throws in MiniMapCopy.
    if (copy == nullptr) return 0;
    copy->SetRtAndMt(img, mate);
    return 1;
}
int32_t LuaCallCoreUtil::SetMiniMapRawImageRt(RawImage* img, float w, float h, float xy) {
    UICameraSplite* copy = MiniMapCopy("SetMiniMapRawImageRt");
    if (copy == nullptr) return 0;
    // The image and its measures are set before the component is switched on, so it is not enabled
    // with the previous settings. The result of SetRwImage is kept for the return, and the
    // component is enabled whatever that result is.
    const int32_t done = copy->SetRwImage(img, w, h, xy);
    copy->setEnabled(true);
    return done;
}
int32_t LuaCallCoreUtil::SetMiniMapRawImageRtDisable() {
    UICameraSplite* copy = MiniMapCopy("SetMiniMapRawImageRtDisable");
    // The codes run the other way round from SetRtAndMt: 1 means there was no component to switch
    // off, 0 means it was switched off.
    if (copy == nullptr) return 1;
    copy->setEnabled(false);
    return 0;
}
void LuaCallCoreUtil::ChangeModelTexture(int32_t type, const std::string& url) {
    // No texture is touched here. The type and the address are packed into one ChangeTextureData
    // and sent as an event, so the effect depends on whoever handles ChangeModeTexture.
    MessageCenter::Instance()->SendGameLogicEvent(eGameLogicEventType::ChangeModeTexture,
                                                  ChangeTextureData{type, url});
}

}  // namespace Saroq
