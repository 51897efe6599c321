/*
 * Declares sound events, sprite and slider helpers, material and progress tweens and the pointer
 * event listener to Lua. Bind exposes plain data by member pointer and wraps behaviour in lambdas,
 * so a script works on the C++ object itself. Register puts Bind among the initialisers of LuaEnv
 * and does so once per process. The strings are the names scripts use, and some differ from the
 * C++ members behind them.
 */
#include "ui/UiVisualBindings.h"

#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "ui/Animation_Gray_Image.h"
#include "ui/AtlasImage.h"
#include "ui/EventListener.h"
#include "ui/SlideText.h"
#include "ui/TweenMatValue.h"
#include "ui/UISoundEvent.h"

namespace UiVisualBindings {

void Bind(LuaEnv& env) {
    // _eventname is bound as bare data, so a new name goes in without any C++ setter running;
    // PlayClickSound is a separate call.
    LuaClass<UISoundEvent>(env, "UISoundEvent")
        .Field("_eventname", &UISoundEvent::_eventname)
        .Method("PlayClickSound", [](UISoundEvent& s) { s.PlayClickSound(); });

    using R = UIRankChangeEvent;
    // The two switches can be reached both as fields and through their setters, and the two lists
    // both as fields and through getters. A field access goes past the method, so logic added to a
    // setter or getter would not run for scripts that use the field.
    LuaClass<R>(env, "UIRankChangeEvent")
        .Field("bPlayRankChangeSound", &R::bPlayRankChangeSound)
        .Field("rankChangeSoundList", &R::rankChangeSoundList)
        .Field("bPlayLightReflectSound", &R::bPlayLightReflectSound)
        .Field("lightReflectSoundList", &R::lightReflectSoundList)
        .Method("PlayRankChangeSound", [](R& r, int32_t n) { r.PlayRankChangeSound(n); })
        .Method("PlayLightReflectSound", [](R& r, int32_t n) { r.PlayLightReflectSound(n); })
        .Method("SetIsPlayRankChangeSound", [](R& r, bool on) { r.SetIsPlayRankChangeSound(on); })
        .Method("SetIsPlayLightReflectSound", [](R& r, bool on) { r.SetIsPlayLightReflectSound(on); })
        .Method("GetRankChangeSoundList", [](R& r) { return r.GetRankChangeSoundList(); })
        .Method("GetLightReflectList", [](R& r) { return r.GetLightReflectList(); });

    // The result of SetSprite is passed back, so a script can see the outcome for the name it
    // gave.
    LuaClass<AtlasImage>(env, "AtlasImage").Method("SetSprite", [](AtlasImage& a, const std::string& name) {
        return a.SetSprite(name);
    });

    LuaClass<Animation_Gray_Image>(env, "Animation_Gray_Image")
        .Field("isGary", &Animation_Gray_Image::isGary);

    // Lets a script drive the same handler with a value of its own, without going through a
    // slider.
    LuaClass<SlideText>(env, "SlideText").Method("OnValueChange", [](SlideText& t, float v) {
        t.OnValueChange(v);
    });

    // The end-of-drag event takes a script listener; the answer removes it again.
    LuaClass<ExtendSlider>(env, "ExtendSlider")
        .Property("value", [](ExtendSlider& s) { return s.value(); })
        .Method("AddEndDragListener",
                [](ExtendSlider& s, std::function<void(float)> fn) {
                    // Removal goes by this number and not by the function, so a script must keep
                    // it for as long as it may want to detach the listener.
                    return s.endDrag().addListener(std::move(fn));
                })
        .Method("RemoveEndDragListener", [](ExtendSlider& s, int32_t id) { s.endDrag().removeListener(id); });

    using M = TweenMatValue;
    // Begin is static and takes the scene object, so a script can start a tween without first
    // fetching the component. "value" goes through value and setValue, while "from", "to" and the
    // others are bare members whose change runs no code.
    LuaClass<M>(env, "TweenMatValue")
        .Static("Begin", [](SceneObject* go, float duration, float endValue,
                            float delay) { return M::Begin(go, duration, endValue, delay); })
        .Field("matkey", &M::matkey)
        .Field("from", &M::from)
        .Field("to", &M::to)
        .Field("bCloneMat", &M::bCloneMat)
        .Property(
            "value", [](M& t) { return t.value(); }, [](M& t, float v) { t.setValue(v); })
        .Method("OpenEffect", [](M& t, bool open) { t.OpenEffect(open); })
        .Method("PlayForward", [](M& t) { t.playForward(); })
        .Method("PlayReverse", [](M& t) { t.playReverse(); });

    using P = TweenProgress;
    // The same shape as TweenMatValue, but Begin takes a fill and no delay.
    LuaClass<P>(env, "TweenProgress")
        .Static("Begin",
                [](SceneObject* go, float duration, float fill) { return P::Begin(go, duration, fill); })
        .Field("from", &P::from)
        .Field("to", &P::to)
        .Property(
            "value", [](P& t) { return t.value(); }, [](P& t, float v) { t.setValue(v); })
        .Method("PlayForward", [](P& t) { t.playForward(); })
        .Method("PlayReverse", [](P& t) { t.playReverse(); });

    using L = EventListener;
    // Get takes a scene object and hands the script its listener, whose callbacks are then
    // assigned as fields. Each field holds what was last assigned, so a second script that sets
    // onClick replaces the first one's handler. The four drag and drop callbacks lose the
    // "Delegate" ending of their C++ members: scripts write onDrag for onDragDelegate.
    LuaClass<L>(env, "EventListener")
        .Static("Get", [](SceneObject* go) { return L::Get(go); })
        .Field("onClick", &L::onClick)
        .Field("onRightBtnClick", &L::onRightBtnClick)
        .Field("onMiddleBtnClick", &L::onMiddleBtnClick)
        .Field("onDoubleClick", &L::onDoubleClick)
        .Field("onPress", &L::onPress)
        .Field("onHover", &L::onHover)
        .Field("onDrop", &L::onDropDelegate)
        .Field("onDrag", &L::onDragDelegate)
        .Field("onBeginDrag", &L::onBeginDragDelegate)
        .Field("onEndDrag", &L::onEndDragDelegate)
        .Field("onEnable", &L::onEnable)
        .Field("onDisable", &L::onDisable)
        .Field("onDestroy", &L::onDestroy)
        .Field("sendMessageToChild", &L::sendMessageToChild);
}

void Register() {
    // Set before the initialiser is added and never reset, so a repeated Register cannot queue
    // Bind twice.
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace UiVisualBindings
