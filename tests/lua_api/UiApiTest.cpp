// The interface-control operations of the script API on real widgets: colours, texts, listeners
// added and removed by function, the pointer-event relay's callbacks, legacy animations, the colour
// ramp's error lines, textures, materials, canvases, the minimap copy and the texture-change event.
#include "effects/SceneModelChangeTexture.h"
#include "engine/AnimationClip.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ClipState.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/LegacyAnimation.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/SceneObject.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "lua/LuaCallable.h"
#include "lua_api/ScriptListeners.h"
#include "net/MessageCenter.h"
#include "resources/AtlasManager.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "ui/EventListener.h"
#include "ui/ImageColorExt.h"
#include "ui/UICameraSplite.h"

namespace scriptapi {
namespace {

// Drives the script API from Lua against real engine objects, then reads the outcome back in C++.
// A typical test builds widgets, publishes them as Lua globals through Global, makes its calls
// through Run or Cases, and checks the objects, the values Lua collected and the error log. Lua
// globals such as `got`, `tex` and `rt` live on between the calls of a test, so the order of rows
// and steps matters. A missing object is ignored silently, logged as an error or raised to the
// script, depending on the call, and the tests keep these outcomes apart.
class UiApi : public ScriptApiTest {
protected:
    // The clips are released here because members would otherwise outlive the base TearDown and
    // die only with the fixture object.
    void TearDown() override {
        clips.clear();
        ScriptApiTest::TearDown();
    }
    // Hands a native object to the scripts as the global `name`.
    template <class T>
    void Global(const char* name, T* object) {
        // Compiles a chunk that returns a setter and calls it with the pointer, so the object
        // crosses into Lua as an ordinary argument. The name is pasted into the source, so it has
        // to be a valid Lua identifier: "bar" gives `return function(v) bar = v end`.
        env->DoStringResult<LuaFunction>(std::string("return function(v) ") + name + " = v end").Call(object);
    }
    // Created through RectTransform, unlike the model and the camera below, which are plain scene
    // objects.
    static SceneObject* Widget(const char* name) { return RectTransform::createObject(name); }
    // Keeps only entries of type Error, in logging order. The texts are copied, so the result
    // stays valid after the log is cleared.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const LogCapture::Entry& e : log->entries())
            if (e.type == LogType::Error) out.push_back(e.text);
        return out;
    }
    // Owns the clips whose raw pointers are handed to an animation. Growing the vector moves the
    // owners and not the clips, so those pointers stay valid.
    std::vector<std::unique_ptr<AnimationClip>> clips;
};

TEST_F(UiApi, ControlsTakeColoursFillsAndTextsAndMissingControlsDoNothing) {
    Text* text = Widget("label")->add<Text>();
    Image* image = Widget("bar")->add<Image>();
    Global("text", text);
    Global("image", image);
    // Cases returns an empty string when all rows hold. A row is a call followed by the values it
    // should return, or by `err` with a part of the message it should raise.
    EXPECT_EQ(Cases(R"lua({
        {"U.Text_SetText(text, 'Victory')"},
        {"U.Text_SetSize(text, 32)"},
        {"U.Text_SetSize(text, 0)"},  -- 0 leaves the size
        {"U.Text_SetAlignment(text, 4)"},
        {"U.Text_SetColor(text, {r = 1, g = 0, b = 0, a = 1})"},
        {"U.Image_SetColor(image, {r = 0, g = 1, b = 0, a = 0.5})"},
        {"U.Image_SetFillAmount(image, 0.25)"},
        {"U.Image_SetColor(text, {r = 0, g = 0, b = 1, a = 1})"},  -- a text is a graphic too
        -- missing controls and names
        {"U.Text_SetText(nil, 'x')"}, {"U.Text_SetSize(nil, 3)"}, {"U.Image_SetFillAmount(nil, 1)"},
        {"U.Image_SetColor(nil, {r = 1})"}, {"U.Image_SetAtlasImage(nil, 'icon')"},
        {"U.Text_SetText(image, 'x')", err = "bad argument #1"},  -- an image is no text
        {"U.Image_SetFillAmount(image, 'full')", err = "bad argument #2"},
    })lua"),
              "");
    EXPECT_EQ(text->text(), "Victory");
    EXPECT_EQ(text->fontSize(), 32);
    EXPECT_EQ(static_cast<int>(text->alignment()), 4);
    // The text was made red first and blue later through Image_SetColor, so blue proves that the
    // second call reached it.
    EXPECT_EQ(text->color(), Color(0, 0, 1, 1));
    EXPECT_EQ(image->color(), Color(0, 1, 0, 0.5f));
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    // The calls on nil controls log no error, and the argument errors raised above went to the
    // case runner without reaching the log either.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UiApi, ListenersAreAddedAndRemovedByTheirFunction) {
    Button* button = Widget("ok")->add<Button>();
    Toggle* toggle = Widget("sound")->add<Toggle>();
    Slider* slider = Widget("volume")->add<Slider>();
    Global("button", button);
    Global("toggle", toggle);
    Global("slider", slider);
    // The listeners are kept in globals because removal needs the very same function value; an
    // equal function written again would be a different one. They look up `got` when called, so
    // replacing that table later redirects them.
    Run(R"(
        got = {}
        f = function() got[#got + 1] = 'f' end
        g = function() got[#got + 1] = 'g' end
        onToggle = function(on) got[#got + 1] = 'toggle ' .. tostring(on) end
        onSlide = function(v) got[#got + 1] = 'slide ' .. v end
        U.Button_AddListener(button, f)
        U.Button_AddListener(button, g)
        U.Button_AddListener(button, nil)
        U.Button_AddListener(nil, f))");
    // The nil function and the nil button added nothing, so two listeners remain out of four
    // calls.
    EXPECT_EQ(button->onClick().listenerCount(), 2u);
    button->onClick().invoke();
    // Removing nil must not take anything else away: g still answers the next click.
    Run("U.Button_RemoveListener(button, f) U.Button_RemoveListener(button, nil)");
    button->onClick().invoke();
    Run("U.Button_RemoveAllListener(button)");
    button->onClick().invoke();
    EXPECT_EQ(button->onClick().listenerCount(), 0u);
    // The first click gives "f g", the second only "g", and the third, after all listeners are
    // gone, nothing.
    EXPECT_EQ(Get<std::string>("table.concat(got, ' ')"), "f g g");

    // After the first one, each set changes the control's value, so silence comes from the removed
    // listener and not from an unchanged value. 0.5 is exact in binary, which keeps the text built
    // from it short.
    Run(R"(
        got = {}
        U.Toggle_AddListener(toggle, onToggle)
        U.Toggle_SetToggle(toggle, true)
        U.Toggle_RemoveListener(toggle, onToggle)
        U.Toggle_SetToggle(toggle, false)
        U.Toggle_AddListener(toggle, onToggle)
        U.Toggle_RemoveAllListeners(toggle)
        U.Toggle_SetToggle(toggle, true)
        U.Slider_AddListener(slider, onSlide)
        U.Slider_SetValue(slider, 0.5)
        U.Slider_RemoveListener(slider, onSlide)
        U.Slider_SetValue(slider, 0.75)
        U.Selectable_SetInteractable(slider, false)
        U.Selectable_SetInteractable(button, false))");
    EXPECT_EQ(Get<std::string>("table.concat(got, ' ')"), "toggle true slide 0.5");
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    EXPECT_FALSE(slider->interactable());
    EXPECT_FALSE(button->interactable());
    // Nil is accepted as no listener, but a value of another type is an error.
    EXPECT_EQ(Cases(R"lua({ {"U.Button_AddListener(button, 5)", err = "bad argument #2"} })lua"), "");

    // A destroyed widget's entries go as new ones come.
    const size_t held = ScriptListeners::Size();
    Object::destroyImmediate(toggle->sceneObject());
    Run("U.Button_AddListener(button, f)");
    // An upper limit and not an exact count: the new listener adds at most one entry, while
    // dropped entries can only lower the number.
    EXPECT_LE(ScriptListeners::Size(), held + 1);
}

TEST_F(UiApi, ToggleGroupsAndTheRelaysCallbacksAreReplaced) {
    Toggle* a = Widget("a")->add<Toggle>();
    ToggleGroup* group = Widget("group")->add<ToggleGroup>();
    EventListener* relay = Widget("relay")->add<EventListener>();
    Global("a", a);
    Global("group", group);
    Global("relay", relay);
    // A relay callback is a single slot, unlike a button's listener list: the second click
    // function replaces 'first'. Setting nil afterwards leaves the second one in place and does
    // not clear it.
    Run(R"(
        got = {}
        U.Toggle_SetToggleGroup(a, group)
        U.EventListener_SetOnClick(relay, function(go) got[#got + 1] = 'first' end)
        U.EventListener_SetOnClick(relay, function(go) got[#got + 1] = 'click ' .. go.name end)
        U.EventListener_SetOnClick(relay, nil)
        U.EventListener_SetOnPress(relay, function(go, down) got[#got + 1] = 'press ' .. tostring(down) end)
        U.EventListener_SetOnDrag(relay, function(go) got[#got + 1] = 'drag' end))");
    EXPECT_EQ(a->group(), group);
    // The callbacks are invoked directly, with no pointer input involved. The relay's own object
    // is passed, so `go.name` reads "relay".
    relay->onClick(relay->sceneObject());
    relay->onPress(relay->sceneObject(), true);
    relay->onDragDelegate(relay->sceneObject());
    EXPECT_EQ(Get<std::string>("table.concat(got, ' ')"), "click relay press true drag");
    // Here nil does have an effect: it takes the toggle out of its group.
    Run("U.Toggle_SetToggleGroup(a, nil)");
    EXPECT_EQ(a->group(), nullptr);

    // The current event data is static, so the script call needs no relay argument and returns the
    // position as two numbers.
    EventListener::curEventData.position = Vector2(120, 48);
    EXPECT_EQ(Cases(R"lua({ {"U.GetEventListenerPointEventPos()", 120.0, 48.0} })lua"), "");
    // Resets the shared event data so that the position does not leak into later tests.
    EventListener::curEventData = PointerEventData(nullptr);
}

TEST_F(UiApi, LegacyAnimationsPlayStopAndSampleTheDefaultClip) {
    SceneObject* model = SceneObject::create("model");
    Transform* hip = SceneObject::create("hip", model->transform())->transform();
    // Makes a clip that moves "hip" along x with its value equal to the time: a clip of length 4
    // has x = 2 at 2 s. The fixture keeps ownership and the caller gets a raw pointer.
    auto ramp = [&](const std::string& name, float length) {
        clips.push_back(std::make_unique<AnimationClip>(name));
        clips.back()->setCurve("hip", TransformProperty::PositionX,
                               AnimationCurve::linear(0, 0, length, length));
        return clips.back().get();
    };
    LegacyAnimation* anim = model->add<LegacyAnimation>();
    // Without this the first row could find the animation already playing.
    anim->setPlayAutomatically(false);
    anim->addClip(ramp("idle", 1));
    anim->addClip(ramp("long", 4));
    anim->setDefaultClip(anim->state("idle")->clip());
    Global("anim", anim);
    // The rows form one sequence. Stopping with an empty name stops playback, whereas playing or
    // looking up with an empty name finds nothing. Playing 'long' enables only its own state,
    // which is why 'idle' reads as disabled.
    EXPECT_EQ(Cases(R"lua({
        {"U.Animation_isPlaying(anim)", false},
        {"U.Animation_Play(anim)"},
        {"U.Animation_isPlaying(anim)", true},
        {"U.Animation_Stop(anim, '')"},
        {"U.Animation_isPlaying(anim)", false},
        {"U.Animation_Play(anim, 'long')"},
        {"U.Animation_GetAnimationState(anim, 'idle').enabled", false},
        {"U.Animation_GetAnimationState(anim, 'long').enabled", true},
        {"U.Animation_PlayQueued(anim, 'idle')"},
        {"U.Animation_Stop(anim, 'long')"},
        {"U.Animation_GetAnimationState(anim, 'long').length", 4.0},
        {"U.Animation_GetAnimationState(anim, '')", NIL},
        {"U.Animation_GetAnimationState(anim, 'none')", NIL},
        {"U.Animation_Play(anim, '')"},  -- an empty name plays nothing
        {"U.Animation_Play(nil)"}, {"U.Animation_isPlaying(nil)", false}, {"U.Animation_Stop(nil, '')"},
        {"U.Animation_Play(anim, 'idle', 3)", err = "no overload of 'Saroq.LuaCallCoreUtil.Animation_Play' takes these 3 argument(s)"},
    })lua"),
              "");
    // The rows queued 'idle' behind 'long', so playback is stopped before the pose is sampled by
    // hand.
    Run("U.Animation_Stop(anim, '')");
    // The default clip ("idle", 1 s long) posed at the named clip's length (4 s) x 0.5: its x
    // runs one unit a second, clamped at its end.
    Run("U.Animation_SampleAnimation(anim, 'long', 0.5)");
    // 4 s x 0.5 is 2 s, past the end of "idle", so x stays at 1. Using the length of "idle" itself
    // would have given 0.5.
    EXPECT_FLOAT_EQ(hip->localPosition().x, 1.0f);
    // 4 s x 0.125 is 0.5 s, which lies inside "idle", so x is 0.5 without clamping.
    Run("U.Animation_SampleAnimation(anim, 'long', 0.125)");
    EXPECT_FLOAT_EQ(hip->localPosition().x, 0.5f);
    // An unknown clip or a nil animation must leave the pose alone; a sample at 0.9 of either clip
    // would have moved x away from 0.5.
    Run("U.Animation_SampleAnimation(anim, 'none', 0.9) U.Animation_SampleAnimation(nil, 'long', 0.9)");
    EXPECT_FLOAT_EQ(hip->localPosition().x, 0.5f);
}

TEST_F(UiApi, ColourRampLogsWhatIsMissing) {
    SceneObject* bar = Widget("bar");
    bar->add<Image>();
    ImageColorExt* ramp = bar->add<ImageColorExt>();
    SceneObject* plain = Widget("plain");
    Global("bar", bar);
    Global("plain", plain);
    // The calls take the scene object and find the ramp component on it. The first colour goes to
    // `startColor` and the second to `color`; the last argument switches the ramp on.
    Run("U.ImageColorExt_SetExtData(bar, {r = 1, g = 0, b = 0, a = 1}, {r = 0, g = 0, b = 1, a = 1}, 0.1, "
        "0.9, true)");
    EXPECT_TRUE(ramp->isEnable);
    EXPECT_EQ(ramp->startColor, Color(1, 0, 0, 1));
    EXPECT_EQ(ramp->color, Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(ramp->startScale, 0.1f);
    Run("U.ImageColorExt_SetComEnable(bar, false)");
    EXPECT_FALSE(ramp->isEnable);
    EXPECT_TRUE(Errors().empty());

    struct Case {
        const char* call;
        const char* line;
    };
    // Both SetExtData rows expect a line that names ImageColorExt_SetStartEndColor. The trailing
    // space belongs to each line, since the texts are compared whole.
    const Case cases[] = {
        {"U.ImageColorExt_SetExtData(plain, {}, {}, 0, 1, true)",
         "function ImageColorExt_SetStartEndColor component is nil "},
        {"U.ImageColorExt_SetExtData(nil, {}, {}, 0, 1, true)",
         "function ImageColorExt_SetStartEndColor params is nil "},
        {"U.ImageColorExt_SetStartEndColor(plain, {}, {})",
         "function ImageColorExt_SetStartEndColor component is nil "},
        {"U.ImageColorExt_SetStartEndScale(nil, 0, 1)",
         "function ImageColorExt_SetStartEndScale params is nil "},
        {"U.ImageColorExt_SetStartEndScale(plain, 0, 1)",
         "function ImageColorExt_SetStartEndScale component is nil "},
        {"U.ImageColorExt_SetComEnable(nil, true)", "function ImageColorExt_SetComEnable params is nil "},
        {"U.ImageColorExt_SetComEnable(plain, true)",
         "function ImageColorExt_SetComEnable component is nil "},
    };
    for (const Case& c : cases) {
        // Clearing first means that each case sees only its own errors.
        log->clear();
        Run(c.call);
        // Comparing the whole list also proves that a call logs exactly one error, so SetExtData
        // reports once and not again for the scales or the switch.
        EXPECT_EQ(Errors(), std::vector<std::string>{c.line}) << c.call;
    }
}

TEST_F(UiApi, TexturesMaterialsCanvasesAndSprites) {
    Canvas* canvas = Widget("canvas")->add<Canvas>();
    auto* material = new Material("mat");
    auto* sheet = new Texture2D("sheet", 200, 100);
    // The sprite covers x 50 to 150 of 200 and y 25 to 75 of 100, which gives the outer UV 0.25,
    // 0.25, 0.75, 0.75 expected below.
    Sprite* icon = new Sprite("icon", sheet, Rect(50, 25, 100, 50), Vector2(0.5f, 0.5f));
    Global("canvas", canvas);
    Global("material", material);
    Global("icon", icon);
    // The first two rows leave `tex` and `rt` as globals, which later rows and the C++ checks use.
    // Property 0 stands for an empty or nil name, so a real name must give another id, and the
    // same one each time.
    EXPECT_EQ(Cases(R"lua({
        {"tex = U.CreateTexture(8, 4) return tex.width, tex.height", 8, 4},
        {"rt = U.CreateRenderTexture(64, 32) return rt.width, rt.height", 64, 32},
        {"U.Shader_PropertyToID('')", 0},
        {"U.Shader_PropertyToID(nil)", 0},
        {"U.Shader_PropertyToID('_MainTex') == U.Shader_PropertyToID('_MainTex')", true},
        {"U.Shader_PropertyToID('_MainTex') ~= 0", true},
        {"U.Material_SetTexture(material, U.Shader_PropertyToID('_MainTex'), tex)"},
        {"U.Material_SetTextureScale(material, U.Shader_PropertyToID('_MainTex'), 2, 3)"},
        {"U.Material_SetTextureOffset(material, U.Shader_PropertyToID('_MainTex'), 0.5, 0.25)"},
        {"U.Material_SetTexture(nil, 1, tex)", err = "Material_SetTexture: material is nil"},
        {"U.Material_SetTextureScale(nil, 1, 1, 1)", err = "material is nil"},
        {"U.SetCanvasRenderMode(canvas, 2)"},
        {"U.SetCanvasRenderMode(nil, 1)", err = "SetCanvasRenderMode: canvas is nil"},
        {"U.SetCanvasRenderMode(canvas, 7)", err = "no render mode 7"},
        {"local uv = U.GetSpriteOuterUV(icon) return uv.x, uv.y, uv.z, uv.w", 0.25, 0.25, 0.75, 0.75},
        {"local uv = U.GetSpriteOuterUV(nil) return uv.x, uv.y, uv.z, uv.w", 0.0, 0.0, 0.0, 0.0},
    })lua"),
              "");
    EXPECT_EQ(material->getTexture("_MainTex"), Get<Texture2D*>("tex"));
    // An assertion that ends the test, because the next lines dereference the slot.
    ASSERT_NE(material->textureSlot("_MainTex"), nullptr);
    EXPECT_EQ(material->textureSlot("_MainTex")->scale, Vector2(2, 3));
    EXPECT_EQ(material->textureSlot("_MainTex")->offset, Vector2(0.5f, 0.25f));
    // Mode 2 is still in force, so the rejected mode 7 changed nothing.
    EXPECT_EQ(canvas->renderMode(), CanvasRenderMode::WorldSpace);
    // Textures and materials are not scene objects: whoever made them destroys them.
    for (Object* o :
         {static_cast<Object*>(Get<Texture2D*>("tex")), static_cast<Object*>(Get<RenderTexture*>("rt")),
          static_cast<Object*>(icon), static_cast<Object*>(sheet), static_cast<Object*>(material)})
        Object::destroyImmediate(o);
}

TEST_F(UiApi, MiniMapCopyNeedsTheInterfaceCamera) {
    // Both calls raise while the atlas manager has no interface camera, so this check has to come
    // before one is set.
    EXPECT_EQ(Cases(R"lua({
        {"U.SetMiniMapRawImageRtDisable()", err = "there is no interface camera"},
        {"U.SetRtAndMt(nil, nil)", err = "there is no interface camera"},
    })lua"),
              "");
    SceneObject* camObj = SceneObject::create("UICamera");
    Camera* camera = camObj->add<Camera>();
    Saroq::AtlasManager::Instance()->uiCamera = camera;
    auto* rt = new RenderTexture("minimap", 64, 64);
    Global("rt", rt);
    // The camera exists but carries no copy component yet. The two results run in opposite senses:
    // disabling returns 1 when there is nothing to disable, while setting the texture returns 0
    // when nothing can take it.
    EXPECT_EQ(Cases(R"lua({
        {"U.SetMiniMapRawImageRtDisable()", 1},  -- nothing to disable
        {"U.SetRtAndMt(rt, nil)", 0},
        {"U.SetMiniMapRawImageRt(nil, 1, 1, 0)", 0},
    })lua"),
              "");
    // The component goes on the camera's own object, where the calls find it; the same two calls
    // now return 1 and 0.
    UICameraSplite* copy = camObj->add<UICameraSplite>();
    EXPECT_EQ(Cases(R"lua({
        {"U.SetRtAndMt(rt, nil)", 1},
        {"U.SetMiniMapRawImageRtDisable()", 0},
    })lua"),
              "");
    // Disabling switches the component off but keeps the texture it was given.
    EXPECT_EQ(copy->rt2.get(), rt);
    EXPECT_FALSE(copy->enabled());
    // Destroyed only after the checks, since the copy still refers to it.
    Object::destroyImmediate(rt);
}

TEST_F(UiApi, ChangeModelTextureSendsTheEventForTheNextPass) {
    ChangeTextureData got;
    // Kept in a variable because the same handle is needed to remove the listener. The pointer
    // form of any_cast yields null for another payload type, so a foreign event is ignored and
    // does not throw.
    Callback_GameLogic_Handle listener =
        Callback_GameLogic_Handle::FromOwner(this, [&got](const std::any& d) {
            if (auto* c = std::any_cast<ChangeTextureData>(&d)) got = *c;
        });
    MessageCenter::Instance()->addListener(eGameLogicEventType::ChangeModeTexture, listener);
    Run("U.ChangeModelTexture(3, 'GameResources/textures/skin.tga')");
    EXPECT_EQ(got.url, "");  // queued, not yet delivered
    MessageCenter::Instance()->OnUpdate(0);
    // The message centre outlives this test and the listener writes to the local `got`, so it must
    // be removed before that variable goes out of scope.
    MessageCenter::Instance()->removeListener(eGameLogicEventType::ChangeModeTexture, listener);
    EXPECT_EQ(got.type, 3);
    EXPECT_EQ(got.url, "GameResources/textures/skin.tga");
}

}  // namespace
}  // namespace scriptapi
