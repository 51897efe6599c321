// Effect creation, removal and manager settings through the script API, on a started effect
// manager with a listed effect file.
#include "effects/EffectsBindings.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "tests/effects/EffectManagerFixture.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "units/SkillSerializer.h"

namespace scriptapi {
namespace {

// Runs tables of Lua snippets against a started effect manager and compares their results with
// expected values; the tests expect an empty string from Cases when the whole table matches. SetUp
// writes and lists four effect files, starts the manager, and only then builds the Lua environment
// in which the tests call the script API. Rows of one table share Lua globals, such as the effect
// id fx, so a later row depends on the ones before it and cannot be moved freely. Some results are
// read back in C++ afterwards, from the manager or from the skill serializer.
class EffectsApi : public EffectManagerFixture {
protected:
    void SetUp() override {
        EffectManagerFixture::SetUp();
        // This file has neither Num nor an [Instance] section, so its effect has a model but no
        // instances. The row that moves the first instance relies on that and expects false.
        Config("solo.txt", "[main]\nMode=life\nModel=fx/solo.x2\n");
        // One instance that loops forever gives the tests a first instance to move and to read
        // back.
        Config("one.txt",
               "[main]\nMode=life\nModel=fx/one.x2\nNum=1\n\n[Instance]\nmode=loop\nloop=forever\n");
        // Model paths below the resource root, written in both cases (the compiler lower-cases them).
        Config("rooted.txt",
               "[main]\nMode=life\nModel=GameResources/prefabs/heroes/h.x2\nNum=1\n\n"
               "[Instance]\nmodel=gameresources/fx/b.x2\n");
        // With Num=3 the slots are 0 to 2, and [Instance1] has no model. The preload list
        // therefore has fx/two.x2 at 1, fx/a.x2 at 2, nothing at 3 and fx/c.x2 at 4.
        Config("two.txt",
               "[main]\nMode=life\nModel=fx/two.x2\nNum=3\n\n[Instance]\nmodel=fx/a.x2\n\n"
               "[Instance1]\nmode=loop\n\n[Instance2]\nmodel=fx/c.x2\n");
        // A name left out here, such as unlisted.txt, makes the create calls answer 0, so a new
        // effect file needs an entry in this list as well.
        List("solo.txt\none.txt\ntwo.txt\nrooted.txt\n");
        Start();
        Tick();
        BindCallbacks();
        api = MakeCaseEnv();
        EffectsBindings::Bind(*api);
    }
    void TearDown() override {
        // The Lua environment goes first, while the effect manager its values may refer to is
        // still running.
        api.reset();
        EffectManagerFixture::TearDown();
    }
    // A row holds a chunk followed by the values it should give; err names text expected in a
    // raised error instead, and a row with the chunk alone is run for its effect.
    std::string Cases(const std::string& table) { return RunCases(*api, table); }

    // Made anew by SetUp, so globals set by one test do not reach the next.
    std::unique_ptr<LuaEnv> api;
};

TEST_F(EffectsApi, CreateFindAndDeleteByEffectId) {
    // fx is assigned without local, which keeps it as a global for the later rows. After the
    // deletion the same id has to answer false and nil, like an id that was never given out.
    EXPECT_EQ(Cases(R"lua({
        {"fx = U.CreateSingleEffectModel('solo.txt', true) return fx > 0", true},
        {"U.HasEffect(fx)", true},
        {"U.GetEffectBase(fx) ~= nil", true},
        {"U.RestartEffect(fx)"},
        {"U.SetEffectRenderMaskRange(fx, 0.0, 0.0, 10.0, 10.0)"},
        {"U.DeleteEffect(fx)"},
        {"U.HasEffect(fx)", false},
        {"U.GetEffectBase(fx)", NIL},
        -- names the manager does not list, ids it does not hold, units no one has
        {"U.CreateSingleEffectModel('unlisted.txt', true)", 0},
        {"U.PlayEffect('unlisted.txt', 12345, 1.0, 0, 12345)", 0},
        {"U.CreateEffect('unlisted.txt', 1.0, 12345, 0, 0.0, 0.0, 1.0, 1.0, false, 1.0, 0, 0, false, false, 1.0)", 0},
        {"U.CreateSkillModelEffect('unlisted.txt', 12345, 1.0, 0, 0, 0, 0.0, false, 1.0, 0, false)", 0},
        {"U.HasEffect(0)", false},
        {"U.GetEffectResourceType(9999, 0)", 0},
        {"U.DeleteEffect(9999)"},
        {"U.SetEffectInstancePlayDead(9999)"},
        {"U.CreateSingleEffectModel({}, true)", err = "bad argument #1 to 'Saroq.LuaCallCoreUtil.CreateSingleEffectModel'"},
    })lua"),
              "");
}

TEST_F(EffectsApi, ManagerSettingsAndClearing) {
    EXPECT_EQ(Cases(R"lua({
        {"U.CreateSingleEffectModel('solo.txt', true) > 0", true},
        {"U.CreateSingleEffectModel('solo.txt', true) > 0", true},
        {"U.SetRotateCamView(true)"},
        {"U.SetTraceEffectID(7)"},
        {"U.ClearAllEffect()"},
    })lua"),
              "");
    // The flag was set before ClearAllEffect and still holds afterwards, so clearing removes the
    // effects, both of them here, but leaves this setting alone.
    EXPECT_TRUE(mgr().GetRotateCamView());
    EXPECT_EQ(mgr().EffectCount(), 0u);
    // The traced id is kept by the skill serializer, not by the effect manager, and clearing the
    // effects does not reset it either.
    EXPECT_EQ(SkillSerializer::Instance()->GetTargetEffect(), 7u);
}

TEST_F(EffectsApi, PreLoadPathsOfAnEffectFile) {
    // Index 1 is the effect's own model and instance i sits at index i + 2. NIL marks an expected
    // nil, because a plain nil in a Lua table constructor looks the same as no entry. An unlisted
    // name still gives a table, with nothing at index 1, while an empty or nil name gives nil
    // itself.
    EXPECT_EQ(Cases(R"lua({
        -- the ".ini" name compiles the ".txt" file; paths outside the resource root get the effect folder
        {"local p = U.GetPreLoadEffectPath('solo.ini') return p[1], p[2], p[5]", "GameResources/prefabs/effect/fx/solo.x2", NIL, NIL},
        -- an instance without a model leaves its slot empty between filled ones
        {"local p = U.GetPreLoadEffectPath('two.txt') return p[1], p[2], p[3], p[4], p[5]", "GameResources/prefabs/effect/fx/two.x2", "GameResources/prefabs/effect/fx/a.x2", NIL, "GameResources/prefabs/effect/fx/c.x2", NIL},
        -- a path below the resource root, in whatever case the compiler kept it, stays as it is
        {"local p = U.GetPreLoadEffectPath('rooted.txt') return p[1], p[2], p[3]", "gameresources/prefabs/heroes/h.x2", "gameresources/fx/b.x2", NIL},
        {"local p = U.GetPreLoadEffectPath('unlisted.txt') return p ~= nil, p[1]", true, NIL},
        {"U.GetPreLoadEffectPath('')", NIL},
        {"U.GetPreLoadEffectPath(nil)", NIL},
    })lua"),
              "");
}

// Each operation on a live effect answers true; on an id no live effect has, false or its
// default, and nothing happens.
TEST_F(EffectsApi, LiveEffectOperationsAnswerWhetherTheEffectWasThere) {
    // fx has no instances, yet calls such as Effect_SetInstanceLocalScale answer true, since the
    // effect itself is live. Effect one has an instance, so moving it to (5, 1, 6) succeeds and
    // GetEffectInstancePosition reads the same point back. For the missing id 9999 the position
    // calls give a zero vector, so a script can still index the result.
    EXPECT_EQ(Cases(R"lua({
        {"fx = U.CreateSingleEffectModel('solo.txt', true) return fx > 0", true},
        {"U.SetLuaEffect(fx)"},
        {"U.ShowEffect(fx, false)", true},
        {"U.SetEffectInstancSpecificColor(fx, 0xFF00FF)", true},
        {"U.SetEffectInstanceTransparent(fx, 0.5)", true},
        {"U.ChangeTargetPosition(fx, {x = 1, y = 0, z = 2}, 0)", true},
        {"U.ChangeSourcePosition(fx, {x = 1, y = 0, z = 2}, 0)", true},
        {"U.ChangeTargetPositionTIsPoint(fx, {x = 3, y = 0, z = 4})", true},
        {"U.ChangeSourcePositionSIsPoint1(fx, {x = 3, y = 0, z = 4})", true},
        -- moves the first instance, which an effect without instances lacks
        {"U.ChangeSourcePositionSIsPoint2(fx, {x = 5, y = 1, z = 6})", false},
        {"one = U.CreateSingleEffectModel('one.txt', true) return one > 0", true},
        {"U.ChangeSourcePositionSIsPoint2(one, {x = 5, y = 1, z = 6})", true},
        {"local p = U.GetEffectInstancePosition(one, 0) return p.x, p.y, p.z", 5.0, 1.0, 6.0},
        -- not a bullet effect
        {"U.SetBulletEffectBoneDyeColor(fx, 3)", false},
        {"U.SetEffectFactionSide(fx, true)", true},
        {"U.SetEffectInstanceOffSetXYZ(fx, 0.0, 1.0, 0.0)", true},
        {"U.SetEffectInstanceRotation(fx, 90.0)", true},
        {"U.SetCameraDirOffset(fx, 0.5)", true},
        {"U.Effect_SetSetLocalPosition(fx, {x = 0, y = 0, z = 0})", true},
        {"U.Effect_SetLocalEulerAngles(fx, {x = 0, y = 90, z = 0})", true},
        {"U.Effect_SetLocalScale(fx, {x = 2, y = 2, z = 2})", true},
        {"U.SetInstanceRotation(fx, 0, 0.0, 45.0, 0.0)", true},
        {"U.Effect_SetColor(fx, {r = 1, g = 0, b = 0, a = 1}, true)", true},
        {"U.SetEffectDynamicTillingValue(fx, true, false, 2.0, 1.0)", true},
        {"U.Effect_SetInstanceLocalEulerAngles(fx, 0.0, 30.0, 0.0)", true},
        {"U.Effect_SetInstanceLocalPosition(fx, 0.0, 0.5, 0.0)", true},
        {"U.Effect_SetInstanceLocalScale(fx, 1.0, 1.0, 1.0)", true},
        {"U.Effect_SetInstanceMaterialTiling(fx, 1.0, 2.0)", true},
        {"U.Effect_SetActionSpeed(fx, 2.0, false)"},
        {"U.GetEffectSceneType(fx)", 0},
        -- an id no live effect has
        {"U.ShowEffect(9999, true)", false},
        {"U.ChangeSourcePositionSIsPoint2(9999, {x = 5, y = 1, z = 6})", false},
        {"U.SetBulletEffectBoneDyeColor(9999, 3)", false},
        {"U.Effect_SetColor(9999, {r = 1, g = 0, b = 0, a = 1}, true)", false},
        {"U.Effect_SetInstanceMaterialTiling(9999, 1.0, 2.0)", false},
        {"U.Effect_SetActionSpeed(9999, 2.0, false)"},
        {"U.GetEffectSceneType(9999)", 0},
        {"local p = U.GetEffectPosition(9999) return p.x, p.y, p.z", 0.0, 0.0, 0.0},
        {"local p = U.GetEffectInstancePosition(9999, 0) return p.x, p.y, p.z", 0.0, 0.0, 0.0},
        {"U.Effect_SetLocalScale(fx, 2)", err = "bad argument #2"},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
