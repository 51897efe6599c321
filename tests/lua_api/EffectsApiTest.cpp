// Effect creation, removal and manager settings through the script API, on a started effect
// manager with a listed effect file.
#include "effects/EffectsBindings.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "tests/effects/EffectManagerFixture.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "units/SkillSerializer.h"

namespace scriptapi {
namespace {

class EffectsApi : public EffectManagerFixture {
protected:
    void SetUp() override {
        EffectManagerFixture::SetUp();
        Config("solo.txt", "[main]\nMode=life\nModel=fx/solo.x2\n");
        List("solo.txt\n");
        Start();
        Tick();
        BindCallbacks();
        api = MakeCaseEnv();
        EffectsBindings::Bind(*api);
    }
    void TearDown() override {
        api.reset();
        EffectManagerFixture::TearDown();
    }
    std::string Cases(const std::string& table) { return RunCases(*api, table); }

    std::unique_ptr<LuaEnv> api;
};

TEST_F(EffectsApi, CreateFindAndDeleteByEffectId) {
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
    EXPECT_TRUE(mgr().GetRotateCamView());
    EXPECT_EQ(mgr().EffectCount(), 0u);
    EXPECT_EQ(SkillSerializer::Instance()->GetTargetEffect(), 7u);
}

}  // namespace
}  // namespace scriptapi
