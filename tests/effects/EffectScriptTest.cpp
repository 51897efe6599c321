// The scripts' view of the compiled effect records and of the compiler, and its replacement slots.
#include <gtest/gtest.h>

#include "effects/BattleTrainSoundPlayAndStop.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "effects/EffectsBindings.h"
#include "effects/SceneModelChangeTexture.h"
#include "effects/SkillBulletEffect.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "lua/LuaEnv.h"
#include "lua/LuaObject.h"
#include "net/MessageCenter.h"

namespace {

// Runs Lua snippets against the bound effect classes and checks the outcome from both sides,
// through values returned by the scripts and through native calls. SetUp resets the engine, binds
// the classes into a fresh Lua state and leaves two globals for the tests: the patch module and a
// sample effect text. A function set with patch.replace answers native calls as well as script
// calls until patch.restore puts the built-in one back, so the tests check the behaviour before
// and after the restore.
class EffectScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        EffectsBindings::Bind(env);
        // The sample fills only [Instance2], so the other instance slots stay inactive and show
        // what the defaults alone give.
        env.DoString(R"(
            patch = require('patch')
            text = "[main]\nMode=waitparent\nModel=Effect/A.x2\nRenderAddonsParameter1=6\nShakeAxisZ=3\n" ..
                   "[Instance2]\nbind=bone\nbone=Spine\nlife=forever\n"
        )");
    }
    // The engine is reset while the Lua state still exists, since env is a member and is destroyed
    // only after TearDown.
    void TearDown() override { Engine::reset(); }
    LuaEnv env;
};

TEST_F(EffectScriptTest, ScriptsCompileAndReadRecords) {
    // Lua counts from 1, so ec.instance[3] is the slot of [Instance2] and index 2 of
    // nRenderAddonsParameter holds RenderAddonsParameter1. Compiling nil instead of a text has to
    // return false rather than raise an error.
    env.DoString(R"(
        ec = EFFECT_COMPLIED.New()
        CEffectManager.SetDefaultEffectCompiled(ec)
        ok = CEffectManager.Compile("a.txt", text, ec)
        bad = CEffectManager.Compile("a.txt", nil, EFFECT_COMPLIED.New())
        slot = ec.instance[3]
        copy = ec:clone()
        special, where = CEffectManager.HasSpecialBindType("x l hand")
    )");
    EXPECT_TRUE(env.DoStringResult<bool>("return ok"));
    EXPECT_FALSE(env.DoStringResult<bool>("return bad"));
    EXPECT_EQ(env.DoStringResult<int>("return ec.nTerminateMode"), 2);
    // The model path is turned to lower case, while the bone name checked below keeps its capital.
    EXPECT_EQ(env.DoStringResult<std::string>("return ec.strModelPath"), "effect/a.x2");
    // The text names no sound, and scripts see that as nil, not as an empty string.
    EXPECT_TRUE(env.DoStringResult<bool>("return ec.szSound == nil"));
    EXPECT_EQ(env.DoStringResult<int>("return ec.nRenderAddonsParameter[2]"), 6);
    EXPECT_EQ(env.DoStringResult<int>("return ec.shakeAxis.cZ"), 3);
    EXPECT_EQ(env.DoStringResult<int>("return #ec.instance"), 4);
    EXPECT_TRUE(env.DoStringResult<bool>("return slot.bActiveInstance and slot.bLoopForever"));
    EXPECT_EQ(env.DoStringResult<int>("return slot.nBindWhere"), 8);
    EXPECT_EQ(env.DoStringResult<std::string>("return slot.szBindBone"), "Spine");
    // The clone carries the nested values too, both the shake axis and the instance slots.
    EXPECT_TRUE(
        env.DoStringResult<bool>("return copy.shakeAxis.cZ == 3 and copy.instance[3].nBindWhere == 8"));
    // The hand is recognised inside a longer name. The native out value reaches Lua as a second
    // result.
    EXPECT_TRUE(env.DoStringResult<bool>("return special and where == 2"));
}

TEST_F(EffectScriptTest, ReplacementSlotsTakeOverTheCompilerSteps) {
    // The replacement must return both results in the order of the built-in function: whether the
    // name is special, then the place to bind.
    env.DoString(R"(
        patch.replace('CEffectManager', 'HasSpecialBindType', function(name) return name == 'Spine', 5 end)
        patch.replace('CEffectManager', 'SetDefaultEffectInstanceCompiled', function(inst) inst.fVolume = 0.25 end)
    )");
    const std::string text = env.DoStringResult<std::string>("return text");
    Cache c = CEffectManager::CompileCache("a.txt", &text);
    ASSERT_TRUE(c.ec);
    EXPECT_EQ(c.ec->Instance(2)->nBindWhere, 5);   // the script's answer for "Spine"
    EXPECT_EQ(c.ec->Instance(0)->fVolume, 0.25f);  // the script's defaults on an inactive slot
    EXPECT_EQ(c.ec->Instance(0)->nMode, 0);        // and nothing else of the built-in defaults

    // This answer is the reverse of the built-in one, which refuses nil bytes, so the two results
    // below can come only from the script.
    env.DoString(
        "patch.replace('CEffectManager', 'Compile', function(name, bytes, ec) return bytes == nil end)");
    EFFECT_COMPLIED ec;
    EXPECT_TRUE(CEffectManager::Compile("x", nullptr, ec));
    const std::string some = "x";
    EXPECT_FALSE(CEffectManager::Compile("x", &some, ec));

    env.DoString(R"(
        patch.restore('CEffectManager', 'Compile')
        patch.restore('CEffectManager', 'HasSpecialBindType')
        patch.restore('CEffectManager', 'SetDefaultEffectInstanceCompiled')
    )");
    // The same text compiled after the restore gives the built-in answers again: place 8 for the
    // bone and a volume of 1.
    c = CEffectManager::CompileCache("a.txt", &text);
    EXPECT_EQ(c.ec->Instance(2)->nBindWhere, 8);
    EXPECT_EQ(c.ec->Instance(0)->fVolume, 1.0f);
}

}  // namespace

namespace {

TEST_F(EffectScriptTest, ScriptsSwitchTheTrainSoundAndAskForTextures) {
    SceneObject* sound = SceneObject::create("sound");
    auto* t = SceneObject::create("train")->add<BattleTrainSoundPlayAndStop>();
    t->gameobj = WeakRef<SceneObject>(sound);
    // LuaPush leaves the component on the Lua stack, and lua_setglobal pops it and names it
    // "train".
    LuaPush(env.L(), t);
    lua_setglobal(env.L(), "train");
    env.DoString("train:PlayTrainSound(0)");
    EXPECT_TRUE(sound->activeSelf());
    env.DoString("train:StopTrainSound(0)");
    EXPECT_FALSE(sound->activeSelf());
    // Another argument, 3 instead of 0, switches the sound on just the same.
    env.DoString("train:PlayTrainSound(3)");
    EXPECT_TRUE(sound->activeSelf());

    ChangeTextureData got;
    Callback_GameLogic_Handle listener =
        Callback_GameLogic_Handle::FromOwner(this, [&got](const std::any& d) {
            // The pointer form of any_cast gives null for a payload of another type, so such a
            // message is ignored instead of throwing.
            if (auto* c = std::any_cast<ChangeTextureData>(&d)) got = *c;
        });
    MessageCenter::Instance()->addListener(eGameLogicEventType::ChangeModeTexture, listener);
    env.DoString("SceneModelChangeTexture.ChangeModelTexture(7, 'GameResources/textures/a.tga')");
    // The message centre gets its update before the listener is removed, so that a message waiting
    // there can still be delivered.
    MessageCenter::Instance()->OnUpdate(0);
    // The listener writes into a local variable through a reference, so it must be gone before
    // this test returns.
    MessageCenter::Instance()->removeListener(eGameLogicEventType::ChangeModeTexture, listener);
    EXPECT_EQ(got.type, 7);
    EXPECT_EQ(got.url, "GameResources/textures/a.tga");
}

}  // namespace

namespace {

// Plain accessors have their slots as well, const readers included.
TEST_F(EffectScriptTest, ReplacementSlotsTakeOverTheAccessorsToo) {
    // The values set here are stored before the slots are replaced. They must be hidden by the
    // scripts' answers, not overwritten, and so come back after the restore.
    SkillBulletEffect* b = SkillBulletEffect::Get();
    b->FlyTime(40);
    b->SetLife(7);
    EffectInstance* i = EffectInstance::Get();
    i->SetProperty(eInstanceProperty_PlayOver, true);
    env.DoString(R"(
        patch.replace('EffectBase', 'get_FlyTime', function(self) return 900 end)
        patch.replace('SkillBulletEffect', 'GetLife', function(self) return 123 end)
        patch.replace('EffectInstance', 'HasProperty', function(self, bits) return bits == 0x200 end)
        patch.replace('CEffectManager', 'EffectConfigName', function(name) return name .. '!' end)
    )");
    // The slot was replaced on EffectBase, yet it answers for a bullet effect, so the derived
    // object goes through its base class's slot.
    EXPECT_EQ(b->FlyTime(), 900);
    EXPECT_EQ(b->GetLife(), 123u);
    // The replacement says yes to the bit 0x200 alone. Arrived therefore reads as set although it
    // never was, and PlayOver reads as clear although it was set above.
    EXPECT_TRUE(i->HasProperty(eInstanceProperty_Arrived));
    EXPECT_FALSE(i->HasProperty(eInstanceProperty_PlayOver));
    EXPECT_EQ(CEffectManager::EffectConfigName("a.ini"), "a.ini!");
    env.DoString(R"(
        patch.restore('EffectBase', 'get_FlyTime')
        patch.restore('SkillBulletEffect', 'GetLife')
        patch.restore('EffectInstance', 'HasProperty')
        patch.restore('CEffectManager', 'EffectConfigName')
    )");
    EXPECT_EQ(b->FlyTime(), 40);
    EXPECT_EQ(b->GetLife(), 7u);
    EXPECT_TRUE(i->HasProperty(eInstanceProperty_PlayOver));
    // The built-in function swaps the extension for .txt.
    EXPECT_EQ(CEffectManager::EffectConfigName("a.ini"), "a.txt");
    i->OnDestroy();
    b->Release();
}

}  // namespace
