// The unit pick by a ray and the model's action records through the script API, on registry units
// with colliders and on a unit whose model was imported from a real model file.
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Screen.h"
#include "lua/LuaCallable.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "resources/AssetsManagerBindings.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/units/UnitModelFixture.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"

namespace scriptapi {
namespace {

const std::string kModelPath = "GameResources/prefabs/monster/unit.prefab";

class UnitPickAndActionsApi : public UnitModelFixture {
protected:
    void SetUp() override {
        UnitModelFixture::SetUp();
        ClientCharacterBindings::Bind(env);
        AssetsManagerBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
        LuaCallCoreUtilBindings::Bind(env);
        env.DoString(kCaseRunner, "cases");
        m->GetMainRole()->SetPlayerSide(1);
    }
    std::string Cases(const std::string& table) { return RunCases(env, table); }

    // A registered unit of `side` with a unit box collider on the pick layer at (0, 0, z).
    ClientCharacter* Target(uint32_t id, uint16_t side, float z) {
        ClientCharacter* u = Make(id, 0x10);
        u->SetPlayerSide(side);
        u->SetName("monster");  // the root's name ends with the id, which the pick reads
        SceneObject* body = SceneObject::create("body", u->GetGameObject()->transform());
        body->transform()->setLocalPosition(Vector3(0, 0, z));
        body->setLayer(8);
        body->add<BoxCollider>();
        return u;
    }
};

TEST_F(UnitPickAndActionsApi, RayPicksTheFirstLivingEnemy) {
    Target(21, 1, 3);  // the main role's own side
    ClientCharacter* enemy = Target(22, 2, 6);
    Screen::setSize(800, 600);
    Camera* eye = SceneObject::create("eye")->add<Camera>();  // at the origin, looking along +z
    env.DoStringResult<LuaFunction>("return function(v) eye = v end").Call(eye);
    EXPECT_EQ(Cases(R"lua({
        {"U.GetRayCastCharacter({origin = {x = 0, y = 0, z = -10}, direction = {x = 0, y = 0, z = 1}}).ID", 22},
        -- the direction need not be of unit length
        {"U.GetRayCastCharacter({origin = {x = 0, y = 0, z = -10}, direction = {x = 0, y = 0, z = 40}}).ID", 22},
        -- from the camera through the middle of the screen
        {"local r = eye:ScreenPointToRay({x = 400, y = 300, z = 0}) return r.direction.z, U.GetRayCastCharacter(r).ID", 1.0, 22},
        {"U.GetRayCastCharacter({origin = {x = 0, y = 0, z = -10}, direction = {x = 0, y = 0, z = -1}})", NIL},
        {"U.GetRayCastCharacter({origin = {x = 5, y = 0, z = -10}, direction = {x = 0, y = 0, z = 1}})", NIL},
        -- no direction (or no ray at all) is a zero direction, which meets nothing
        {"U.GetRayCastCharacter({origin = {x = 0, y = 0, z = -10}})", NIL},
        {"U.GetRayCastCharacter(nil)", NIL},
        {"U.GetRayCastCharacter('ray')", err = "bad argument #1 to 'Saroq.LuaCallCoreUtil.GetRayCastCharacter' (table expected, got string)"},
    })lua"),
              "");
    enemy->SetDead(true);
    EXPECT_EQ(Cases(R"lua({
        {"U.GetRayCastCharacter({origin = {x = 0, y = 0, z = -10}, direction = {x = 0, y = 0, z = 1}})", NIL},
    })lua"),
              "");
}

// The record handed over is a copy: it stays readable after its unit is released, and changing it
// changes nothing on the model.
TEST_F(UnitPickAndActionsApi, ActionRecordsAreCopiesOfTheModelsActions) {
    Offer(kModelPath, UnitModel());
    ClientCharacter* u = Make(30, 0x10);
    u->SetModelPath(kModelPath);
    u->InitModel();
    Frame();
    ASSERT_TRUE(u->GetVornManager() && u->GetVornManager()->beReadyToUse());
    Make(31, 0x10);  // no model
    EXPECT_EQ(Cases(R"lua({
        {"run = U.GetClientCharacter_GetAniSquene(30, 'run') return run._AniName, run.startFrame, run.EndFrame", "run", 30, 59},
        {"run.HitPoint, run.m_npBladeRibbonStartFrameId, run.m_npBladeRibbonEndFrameId", 0, 0, 0},
        {"run._Clip ~= nil", true},
        {"U.GetClientCharacter_GetAniSquene(30, 'skill2').startFrame", 165},
        {"run.EndFrame = 1 return U.GetClientCharacter_GetAniSquene(30, 'run').EndFrame", 59},
        {"U.GetClientCharacter_GetAnimateTimes(30, 'run')", 966},
        -- names are exact
        {"U.GetClientCharacter_GetAniSquene(30, 'Run')", NIL},
        {"U.GetClientCharacter_GetAniSquene(30, '')", NIL},
        {"U.GetClientCharacter_GetAniSquene(31, 'run')", NIL},
        {"U.GetClientCharacter_GetAniSquene(12345, 'run')", NIL},
        {"U.GetClientCharacter_GetAniSquene(30, {})", err = "bad argument #2"},
    })lua"),
              "");
    m->DeleteClientCharacter(30);
    EXPECT_EQ(Cases(R"lua({
        {"run._AniName, run.EndFrame", "run", 1},
        {"U.GetClientCharacter_GetAniSquene(30, 'run')", NIL},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
