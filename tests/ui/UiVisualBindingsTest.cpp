// The interface visuals from a real Lua script: delegates set by the script run on injected taps,
// the tweeners' Begin, the click sounds and the atlas image.
#include <gtest/gtest.h>

#include <string>

#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/Slider.h"
#include "engine/SpriteAtlas.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "platform/SoundManager.h"
#include "tests/ui/UiFixture.h"
#include "ui/AtlasImage.h"
#include "ui/EventListener.h"
#include "ui/SlideText.h"
#include "ui/TweenMatValue.h"
#include "ui/UISoundEvent.h"
#include "ui/UiVisualBindings.h"

namespace {

// env is a fixture member, so each test starts with a fresh Lua state and its globals and patches
// do not reach the next test.
class UiVisualBindingsTest : public UiTest {
protected:
    LuaEnv env;
    void SetUp() override {
        UiTest::SetUp();
        LuaClass<SceneObject>(env, "SceneObject").Property("name", [](SceneObject& o) { return o.name(); });
        // The chunks below reach their objects through this lookup, so the names in Find must
        // match the names given to Box.
        LuaBindFunction(env, "Find", [](const std::string& name) { return SceneObject::find(name); });
        UiVisualBindings::Bind(env);
    }
    // The result type defaults to bool, which lets a chunk that returns a comparison go straight
    // into EXPECT_TRUE.
    template <class R = bool>
    R Run(const char* chunk) {
        return env.DoStringResult<R>(chunk);
    }
};

TEST_F(UiVisualBindingsTest, ScriptDelegatesHearTapsAndDrags) {
    Box("ok", canvas, 0, 0, 100, 100);
    Box("bin", canvas, 300, 0, 100, 100);
    env.DoString(R"(
        log = {}
        local l = EventListener.Get(Find('ok'))
        l.onClick = function(go) log[#log + 1] = go.name .. ':click' end
        l.onPress = function(go, on) log[#log + 1] = go.name .. (on and ':down' or ':up') end
        l.onDrag = function(go) log[#log + 1] = go.name .. ':drag' end
        EventListener.Get(Find('bin')).onDrop = function(go, from) log[#log + 1] = go.name .. '<' .. from.name end
        assert(EventListener.Get(Find('ok')) == l)
    )");
    Tap(0, Vector2{50, 50});
    // The press lands on ok and the two moves give two ok:drag entries. The release at x 350 is
    // inside bin, which spans 300 to 400, so bin hears the drop with ok as its source and ok gets
    // no second click.
    Drag(Vector2{50, 50}, {Vector2{70, 50}, Vector2{350, 50}});
    EXPECT_EQ(Run<std::string>("return table.concat(log, ' ')"),
              "ok:down ok:up ok:click ok:down ok:drag ok:drag ok:up bin<ok");
    // A script error in a delegate reaches the event system, which logs it and goes on.
    env.DoString("EventListener.Get(Find('ok')).onClick = function() error('boom') end");
    Frame(0.5f);  // no double click
    Tap(0, Vector2{50, 50});
    EXPECT_TRUE(log.contains(LogType::Exception, "boom"));
}

TEST_F(UiVisualBindingsTest, TweenersBeginFromScripts) {
    SceneObject* bar = Box("bar", canvas, 0, 0, 200, 20);
    auto* s = bar->add<Slider>();
    Shader* sh = Own(new Shader("Test/Glow", 3000, {{"_Glow", ShaderPropertyType::Float}}));
    Material* m = Own(new Material("glow", sh));
    bar->get<Image>()->setMaterial(m);
    // The key is set before the script runs. Begin must therefore reuse this component, since the
    // script reads '_Glow' back from the tweener it is given.
    bar->add<TweenMatValue>()->matkey = "_Glow";
    env.DoString(R"(
        TweenProgress.Begin(Find('bar'), 1, 0.5)
        local t = TweenMatValue.Begin(Find('bar'), 0, 0.25, 0)
        assert(t.matkey == '_Glow' and math.abs(t.value - 0.25) < 1e-6)
    )");
    // A duration of 0 applies the value during Begin, so this holds before any frame has run.
    EXPECT_FLOAT_EQ(m->getFloat("_Glow"), 0.25f);
    // One second covers the whole duration of the progress tween, which ends at half of the
    // slider's range.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.5f);
    // A nil object gives nil back to the script instead of raising an error.
    EXPECT_TRUE(Run("return TweenProgress.Begin(nil, 1, 1) == nil"));
}

TEST_F(UiVisualBindingsTest, ClickSoundsAndAtlasSpritesFromScripts) {
    SceneObject* o = Box("rank", canvas, 0, 0, 10, 10);
    o->add<UIRankChangeEvent>();
    o->add<UISoundEvent>();
    LuaBindFunction(env, "Rank", [o] { return o->get<UIRankChangeEvent>(); });
    LuaBindFunction(env, "Sound", [o] { return o->get<UISoundEvent>(); });
    Texture2D* t = Own(new Texture2D("t", 8, 8));
    auto* atlas = Own(new SpriteAtlas("a", "a"));
    atlas->addSprite("star", t, ::Rect{0, 0, 8, 8}, Vector2{0.5f, 0.5f});
    SceneObject* icon = Rect("icon", canvas, 0, 0, 10, 10);
    icon->add<AtlasImage>()->spriteAtlas = atlas;
    LuaBindFunction(env, "Icon", [icon] { return icon->get<AtlasImage>(); });
    env.DoString(R"(
        local r = Rank()
        r.rankChangeSoundList = {'event:/rank/up'}
        r:PlayRankChangeSound(0)
        r:PlayRankChangeSound(1)
        local s = Sound()
        s._eventname = 'event:/ui/tick'
        s:PlayClickSound()
        assert(Icon():SetSprite('star') and not Icon():SetSprite('moon'))
    )");
    // The sound list has one entry and is indexed from 0, unlike a Lua table. Index 0 plays it,
    // and index 1 is past the end and plays nothing, so one rank sound comes before the tick.
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"event:/rank/up@0.25", "event:/ui/tick@0.25"}));
    // The failed SetSprite('moon') leaves the earlier sprite in place.
    EXPECT_EQ(icon->get<AtlasImage>()->sprite()->name(), "star");
}

}  // namespace
