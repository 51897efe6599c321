// The main role and the movement operations of the script API on registry units with their real
// path followers, leap managers and client steering; the battle map is painted for the walk test.
#include "battle/AssaultMgr.h"
#include "battle/BattleBindings.h"
#include "battle/GameSceneManager.h"
#include "battle/MoveManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/SkipMgr.h"
#include "battle/VGameMoveCtrl.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "effects/EffectsBindings.h"
#include "engine/SceneObject.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "net/CharacterManager.h"
#include "net/proto/SkillMsg.pb.h"
#include "resources/AssetsManagerBindings.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"
#include "units/SAction.h"
#include "units/SkillSerializer.h"
#include "units/StatusActionBindings.h"

namespace scriptapi {
namespace {

using Saroq::VGamePlayerMoveCtrl;

// Calls the movement functions of the script API on three registered units and then reads the C++
// objects behind them to see what changed. SetUp binds the classes the scripts use, loads the case
// runner into the fixture's own Lua environment and puts all units at the origin with client
// steering off. Where a test has to observe or control an inner call, it replaces that method with
// a Lua function through the patch module and restores it at its end. Static settings outlive a
// test, so TearDown puts them back.
class MoveApi : public ClientCharacterFixture {
protected:
    static constexpr uint32_t kRole = 500, kPlayer = 600, kMonster = 700;

    void SetUp() override {
        ClientCharacterFixture::SetUp();
        AssetsManagerBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
        StatusActionBindings::Bind(env);
        BattleBindings::Bind(env);
        EffectsBindings::Bind(env);
        LuaCallCoreUtilBindings::Bind(env);
        // This class uses an environment it inherits instead of one from MakeCaseEnv, so the Lua
        // side of RunCases has to be loaded here before Cases can work.
        env.DoString(kCaseRunner, "cases");
        registry = ClientCharacterManager::Instance();
        role = registry->GetMainRole();
        // The role has its id before InitMainRole runs, and CharacterManager is given the same
        // one, so both agree that 500 is the main role.
        role->SetID(kRole);
        registry->InitMainRole();
        CharacterManager::SetRoleID(kRole);
        player = registry->GetOrCreateClientCharacter(kPlayer, 0x41);
        monster = registry->GetOrCreateClientCharacter(kMonster, 0x10);
        // The cast gives the braced list a single element type. Without it the list would mix
        // ClientRole and ClientCharacter pointers and its type could not be deduced.
        for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player, monster})
            u->SetPosition(0.0f, 0.0f, 0.0f);
        // Tests start without client steering; the one that needs it switches it on, and TearDown
        // switches it off again.
        CharacterManager::Instance()->SetGoSwitch(false);
    }
    void TearDown() override {
        CharacterManager::Instance()->SetGoSwitch(false);
        // Static values that PathFollowerOperations changes to 7.5 and true; left as they were,
        // they would alter the movement in later tests.
        Saroq::VGameMoveCtrl::fForceInstantDis = 4.0f;
        Saroq::AssaultMgr::bPlanB = false;
        // The walk test paints its map into this singleton, so it is removed before the next test.
        // HasInstance is asked first because a test need not have made one.
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        ClientCharacterFixture::TearDown();
    }
    std::string Cases(const std::string& table) { return RunCases(env, table); }
    void Run(const std::string& chunk) { env.DoString(chunk); }
    // Evaluates a single Lua expression. "return " is put in front of the text, so a statement
    // does not work here; use Run for those.
    template <class T>
    T Get(const std::string& expr) {
        return env.DoStringResult<T>("return " + expr);
    }
    // Dereferences the controller without a check, so the unit must already have one.
    static VGamePlayerMoveCtrl& Ctrl(ClientCharacter* u) { return *u->GetMoveCtrl(); }

    // These four pointers are borrowed: the fixture fetches them again in each SetUp and does not
    // delete them.
    ClientCharacterManager* registry = nullptr;
    ClientRole* role = nullptr;
    ClientCharacter* player = nullptr;
    ClientCharacter* monster = nullptr;
};

TEST_F(MoveApi, MainRoleAndItsObject) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GetMainRole().ID", 500},
        {"U.GetMainRole() == ClientCharacterManager.Instance():GetMainRole()", true},
        {"U.GetPlayerRoleObj() == nil", false},
    })lua"),
              "");
    // A destroyed root: the registry gives the main role a new one on the way.
    SceneObject* first = role->GetGameObject();
    ASSERT_NE(first, nullptr);
    Object::destroyImmediate(first);
    EXPECT_EQ(Cases(R"lua({ {"U.GetPlayerRoleObj() ~= nil", true} })lua"), "");
    EXPECT_NE(role->GetGameObject(), nullptr);
}

TEST_F(MoveApi, WalkTestTakesWorldXThenWorldZ) {
    GameSceneManager* map = GameSceneManager::Instance();
    // Just one cell is blocked, and its x and z differ, so swapped axes would show: (10, 20) has
    // to give 0 while (20, 10) gives 1.
    const MapMasks::Cell blocked = MapMasks::CellOf(10, 20);
    // The painter function is asked about a pixel by its coordinates and answers true for the
    // blocked one alone.
    Texture2D* walk = MapMasks::Image(
        "walk", 512, 512, [blocked](int x, int y) { return x == blocked.PixelX() && y == blocked.PixelY(); });
    map->OnBlockLoaded("walk", walk);
    // The image is destroyed as soon as it has been handed over, so the walk checks below must
    // work from what the map took out of it.
    Object::destroyImmediate(walk);
    Texture2D* edge = MapMasks::Image("edge", 512, 512, MapMasks::None);
    map->OnEdgeLoaded("edge", edge);
    Object::destroyImmediate(edge);
    // Settles that the map itself blocks the point, so a wrong answer in the table below points to
    // the script call.
    ASSERT_FALSE(map->IsCanWalk(10.0f, 20.0f, false, false, false));
    EXPECT_EQ(Cases(R"lua({
        {"U.IsCanMove(10, 20, false, false, false)", 0},
        {"U.IsCanMove(20, 10, false, false, false)", 1},
        {"U.IsCanMove(10.5, 30, false, false, false)", 1},
    })lua"),
              "");
}

TEST_F(MoveApi, PathFollowerOperations) {
    // In ChangeMoveTar the first id is the unit that is to move and the second is the target unit.
    // Both have to exist, or the request is dropped without an error.
    EXPECT_EQ(Cases(R"lua({
        {"U.OnSimulatePushMovePoint(600, 3, 4)"},
        {"U.Character_MoveCtrl_ChangeMoveTar(700, 600, 5, 6, 7, true)"},
        {"U.Character_MoveCtrl_ChangeMoveTar(700, 12345, 9, 9, 9, true)"},  -- no target unit
        {"U.Character_MoveCtrl_ChangeMoveTar(12345, 600, 9, 9, 9, true)"},  -- no unit
        {"U.GetClientCharacter_SetForceInstantDistance(7.5)"},
        {"U.OpenPlanB(true)"},
    })lua"),
              "");
    // The pushed point is always at height 0.
    ASSERT_EQ(Ctrl(player).m_listMove.size(), 1u);
    EXPECT_EQ(Ctrl(player).m_listMove.front().vTar, Vector3(3, 0, 4));
    // Three requests were made but one is queued: the two that name unit 12345 added nothing.
    ASSERT_EQ(Ctrl(monster).m_listMove.size(), 1u);
    EXPECT_EQ(Ctrl(monster).m_listMove.front().vTar, Vector3(5, 6, 7));
    EXPECT_EQ(Saroq::VGameMoveCtrl::fForceInstantDis, 7.5f);
    EXPECT_TRUE(Saroq::AssaultMgr::bPlanB);

    Run("U.ClientCharacter_OnResetMove(600) U.ClientCharacter_OnResetMove(12345)");
    EXPECT_TRUE(Ctrl(player).m_listMove.empty());
    // The main role's reset takes no id. A point is pushed first so that the list has something to
    // lose.
    Run("U.OnSimulatePushMovePoint(500, 1, 1) U.MainRole_MoveControl_OnResetMove()");
    EXPECT_TRUE(Ctrl(role).m_listMove.empty());
}

TEST_F(MoveApi, LeapsAndHovers) {
    // A start away from the origin lets the startPoint check tell the unit's real position from a
    // zero vector.
    player->SetPosition(2.0f, 0.5f, 8.0f);
    // After the unit id come x, y, the height, the time, the type and the buffer scale. The height
    // is third, so 1, 2, 3 becomes the world point (1, 3, 2).
    Run("U.HoverTo(600, 1, 2, 3, 1000, 1, 0.5)");  // milliseconds
    Saroq::SkipNode* hover = Ctrl(player).m_skipMgr.GetHoverFrontNode();
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->startPoint, player->GetPosition());
    EXPECT_EQ(hover->endPoint, Vector3(1, 3, 2));  // world x = x, height = height, world z = y
    EXPECT_EQ(hover->type, 1u);
    EXPECT_FLOAT_EQ(hover->fTriBufferScale, 0.5f);

    // The end point is given here as x, height, z, so 4, 1, 6 is used unchanged, unlike the order
    // in HoverTo. The last two arguments are the height of the leap, 2, and its speed, 1.5.
    Run("U.JumpTo(700, 0, 0, 0, 4, 1, 6, 500, 2, 1.5)");
    Saroq::SkipNode* leap = Ctrl(monster).m_skipMgr.GetSkipFrontNode();
    ASSERT_NE(leap, nullptr);
    EXPECT_EQ(leap->endPoint, Vector3(4, 1, 6));
    EXPECT_FLOAT_EQ(leap->fHeight, 2.0f);
    EXPECT_FLOAT_EQ(leap->fSpeed, 1.5f);
    // Finishing at once puts the unit on the end point and takes the node out, for a hover as well
    // as a leap. The hover and leap pointers taken above must not be read after this.
    Run("U.ImmediateFinishSkip(700) U.ImmediateFinishSkip(600)");
    EXPECT_EQ(Ctrl(monster).m_skipMgr.GetSkipFrontNode(), nullptr);
    EXPECT_EQ(monster->GetPosition(), Vector3(4, 1, 6));
    EXPECT_EQ(Ctrl(player).m_skipMgr.GetHoverFrontNode(), nullptr);
    EXPECT_EQ(player->GetPosition(), Vector3(1, 3, 2));

    // Unknown units: nothing happens and nothing is raised.
    EXPECT_EQ(Cases(R"lua({
        {"U.HoverTo(12345, 1, 2, 3, 1, 1, 1)"}, {"U.JumpTo(12345, 0, 0, 0, 1, 1, 1, 1, 1, 1)"},
        {"U.ImmediateFinishSkip(12345)"}, {"U.OnSimulatePushMovePoint(12345, 1, 1)"},
        {"U.SetAssaultDelayTime(12345, 1)"}, {"U.SetAssaultDelayTime(600, 0.25)"},
        {"U.HoverTo('x', 1, 2, 3, 1, 1, 1)", err = "bad argument #1 to 'Saroq.LuaCallCoreUtil.HoverTo'"},
    })lua"),
              "");
}

TEST_F(MoveApi, SkillRequestsThroughTheSteering) {
    // The replacement for PreCastSkill only notes "unit:skill", so #precast counts how often a
    // stop before casting was asked for.
    Run(R"lua(
        precast = {}
        local patch = require('patch')
        patch.replace('Saroq.PreMoveMgr', 'PreCastSkill', function(self, unit, skill)
            precast[#precast + 1] = unit.ID .. ':' .. skill
        end)
    )lua");
    // Not steered by the client: accepted, and no pre-cast stop.
    EXPECT_EQ(Cases(R"lua({
        {"U.Script_CastSkill(U.GetMainRole(), 12, 700)", 1},
        {"#precast", 0},
    })lua"),
              "");
    // The switch is global, yet it does not make every unit client-steered: the monster's cast
    // below is accepted without adding to precast.
    CharacterManager::Instance()->SetGoSwitch(true);
    role->SetCharType(0x40);  // a player unit, which client steering needs
    ASSERT_TRUE(role->IsGoSwitch());
    EXPECT_EQ(Cases(R"lua({
        {"U.Script_CastSkill(U.GetMainRole(), 13, 700)", 1},
        {"precast[1]", "500:13"},
        {"U.Script_CastSkill(ClientCharacterManager.Instance():GetClientCharacter(700), 14, 0)", 1},
        {"#precast", 1},  -- only the client-steered role stops before casting
        {"U.Script_CastSkill(nil, 1, 2)", err = "ClientCharacter expected, got nil or a destroyed object"},
    })lua"),
              "");
    // A steering that refuses the skill: 0, and no pre-cast.
    Run(R"lua(require('patch').replace('Saroq.MoveManager', 'SetSkillTime', function() return false end))lua");
    // The count is still 1 from the cast of skill 13, which shows that the refused skill 15 did
    // not reach the pre-cast step.
    EXPECT_EQ(Cases(R"lua({ {"U.Script_CastSkill(U.GetMainRole(), 15, 700)", 0}, {"#precast", 1} })lua"), "");
    Run("require('patch').restore('Saroq.MoveManager', 'SetSkillTime')");
    Run("require('patch').restore('Saroq.PreMoveMgr', 'PreCastSkill')");
    // The call names no unit; it acts on the move manager of the main role.
    Run("U.SetMoveNoMaskState(true)");
    EXPECT_TRUE(role->GetMoveMgr()->isNoMask);
}

// The main role's move order: refused while fixed, the attack target dropped only when the role
// can move, the steering answers moves and no control status holds it.
TEST_F(MoveApi, MainRoleMoveOrder) {
    // The globals fixed, controlled and canMove steer the replaced methods, so a case can switch
    // one condition by running a short assignment. TryMoveTo gives back 7, a value that shows in
    // the answer when the order really went through. HaveSpecialEffect reports the fixed state for
    // flag 2 alone.
    Run(R"lua(
        orders, fixed, controlled, canMove = {}, false, false, true
        local patch = require('patch')
        patch.replace('Saroq.MoveManager', 'TryMoveTo', function(self, unit, x, y)
            orders[#orders + 1] = unit.ID .. ':' .. x .. ',' .. y
            return 7
        end)
        patch.replace('Saroq.MoveManager', 'IsCanMove', function() return canMove end)
        patch.replace('Saroq.MoveManager', 'IsResponseMove', function() return true end)
        patch.replace('ClientCharacter', 'IsControled', function() return controlled end)
        patch.replace('PlayerStatusMgr', 'HaveSpecialEffect', function(self, flag)
            return fixed and flag == 2
        end)
    )lua");
    Saroq::MoveManager* mgr = role->GetMoveMgr();
    ASSERT_NE(mgr, nullptr);
    // The cases build on one another: the second has to undo fixed, and the fourth has to undo
    // controlled. The orders field is a running total, 0, 1, 2, 3, because only the first case is
    // refused.
    struct Case {
        const char* setup;
        int answer;
        uint32_t attackAfter;
        size_t orders;
    } cases[] = {
        {"fixed = true", 0, 55, 0},
        {"fixed = false", 7, 4294967295u, 1},
        {"controlled = true", 7, 55, 2},
        {"controlled = false canMove = false", 7, 55, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // Set anew for each case, since the second one drops the target and leaves 4294967295, the
        // largest 32-bit value, in its place.
        mgr->SetAttackID(55);
        Run(c.setup);
        // The table text is put together from the case. The second one becomes { {"U.C_MoveTo(3.5,
        // 4)", 7}, {"#orders", 1} }.
        EXPECT_EQ(Cases("{ {\"U.C_MoveTo(3.5, 4)\", " + std::to_string(c.answer) + "}, {\"#orders\", " +
                        std::to_string(c.orders) + "} }"),
                  "");
        EXPECT_EQ(mgr->m_uAttackID, c.attackAfter);
    }
    // The whole number 4 shows up as 4.0 because the coordinates travel as floats, which Lua
    // prints with a decimal part.
    EXPECT_EQ(Cases(R"lua({ {"orders[1]", "500:3.5,4.0"} })lua"), "");
    for (const char* op : {"TryMoveTo", "IsCanMove", "IsResponseMove"})
        Run(std::string("require('patch').restore('Saroq.MoveManager', '") + op + "')");
    Run("require('patch').restore('ClientCharacter', 'IsControled')");
    Run("require('patch').restore('PlayerStatusMgr', 'HaveSpecialEffect')");
}

// The click move: a mark effect at the point (its id dropped), then the path follower's move-to from
// the role's ground position; refused, without a mark, while the role is fixed.
TEST_F(MoveApi, ClickMoveOrderMarksThePointAndAsksThePathFollower) {
    // table.pack keeps the argument count in a.n, so nil arguments are not cut off, and tostring
    // makes nil and booleans acceptable to table.concat. The effect id 9 that CreateEffect gives
    // back must not show up in the answer of C_TryMoveTo.
    Run(R"lua(
        marks, moves, fixed = {}, {}, false
        local patch = require('patch')
        patch.replace('CEffectManager', 'CreateEffect', function(self, ...)
            local a = table.pack(...)
            for i = 1, a.n do a[i] = tostring(a[i]) end
            marks[#marks + 1] = table.concat(a, ',', 1, a.n)
            return 9
        end)
        patch.replace('Saroq.VGamePlayerMoveCtrl', 'TryMoveTo', function(self, x, y, fromX, fromY)
            moves[#moves + 1] = table.concat({x, y, fromX, fromY}, ',')
        end)
        patch.replace('PlayerStatusMgr', 'HaveSpecialEffect', function(self, flag) return fixed and flag == 2 end)
    )lua");
    // Ground coordinates are world x and z, so this position has to arrive in the path follower as
    // 1.5 and 2.5.
    role->SetPosition(1.5f, 0.0f, 2.5f);
    // An accepted and a refused click both answer 0, so the answer alone does not tell them apart.
    // The final row does: after the refused click there is still one mark and one move.
    EXPECT_EQ(Cases(R"lua({
        {"U.C_TryMoveTo(4, 5.5)", 0},
        {"marks[1]", "common/vorn_biaoji/dianjidimian/tx_c_biaoshi_dianji_01.ini,1.0,nil,nil,4.0,5.5,4.0,5.5,false,1.0,0,0,false,false,1.0"},
        {"moves[1]", "4.0,5.5,1.5,2.5"},
        {"fixed = true return U.C_TryMoveTo(6, 7)", 0},
        {"#marks, #moves", 1, 1},
    })lua"),
              "");
    Run("require('patch').restore('CEffectManager', 'CreateEffect')");
    Run("require('patch').restore('Saroq.VGamePlayerMoveCtrl', 'TryMoveTo')");
    Run("require('patch').restore('PlayerStatusMgr', 'HaveSpecialEffect')");
}

TEST_F(MoveApi, RenumberingAUnit) {
    // The registry entry moves with the unit: the same object is found under 601, and the key 600
    // is gone.
    Run("U.ChangePlayerID(600, 601)");
    EXPECT_EQ(player->ID(), 601u);
    EXPECT_EQ(registry->GetClientCharacter(601), player);
    EXPECT_EQ(registry->clientcharacters().count(600), 0u);
    SceneObject* obj = player->GetGameObject();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->name().ends_with("_601")) << obj->name();  // named after its new id
    // An id no unit has, the same id, an id another unit holds, and the placeholder unit: nothing
    // changes.
    Run("U.ChangePlayerID(12345, 9) U.ChangePlayerID(601, 601) U.ChangePlayerID(601, 700)");
    Run("U.ChangePlayerID(4294967295, 42)");
    EXPECT_EQ(player->ID(), 601u);
    EXPECT_EQ(registry->GetClientCharacter(700), monster);
    EXPECT_EQ(registry->clientcharacters().count(42), 0u);
    // Main role, player and monster remain, so none of the refused calls added, lost or overwrote
    // an entry.
    EXPECT_EQ(registry->clientcharacters().size(), 3u);
}

TEST_F(MoveApi, ASimulatedWindUpQueuesTheFireAndTellsTheScripts) {
    // The simulation needs skill 20 in two tables, its base data and its data for level 1. Skill
    // 99 is in neither, which makes it the unknown skill below.
    Saroq::DataConfigManager::Instance()->AddConfigs("dicSkillBaseData",
                                                     R"([{"nSkillID": 20, "nSkillType": 2}])");
    Saroq::DataConfigManager::Instance()->AddConfigs(
        "dicSkill_SkillLevelData", R"([{"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"]}])");
    // The function is defined before CSharpCallLuaUtil::Init receives the environment, so it is
    // there when the C++ side is connected to the scripts.
    Run(R"lua(
        simulated = {}
        SkillActionManager_AC_OnSkillPreFireSimulate = function(...)
            simulated[#simulated + 1] = table.concat({...}, ',')
        end
    )lua");
    CSharpCallLuaUtil::Init(env);
    // Allows the unit to turn, which the direction check at the end depends on.
    player->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    // Level 0 counts as 1; a unit or skill nobody knows does nothing.
    Run("U.SkillPreFireSimulate(600, 20, 0, true, 0, 5, 700, 120)");
    Run("U.SkillPreFireSimulate(12345, 20, 1, true, 0, 5, 700, 1) U.SkillPreFireSimulate(600, 99, 1, true, "
        "0, 5, 700, 1)");
    // One entry for three requests, and its last field is 1 although level 0 was passed.
    EXPECT_EQ(Cases(R"lua({ {"#simulated", 1}, {"simulated[1]", "600,700,20,1"} })lua"), "");
    ASSERT_EQ(player->GetActionQueue()->Count(), 1u);
    // The action belongs to the player's queue, so this pointer is good only while the entry stays
    // queued.
    const SSkillAction* s = player->GetActionQueue()->At(0)->skillactioninfo;
    EXPECT_EQ(s->eActionType, eSkillActionType_Fire);
    EXPECT_EQ(s->unTargetID, 700u);
    EXPECT_EQ(s->stSkillReply->vtargetpeople(0).nhurt(), 120);
    EXPECT_FLOAT_EQ(player->GetDir().z, 5);
    // The serializer is a singleton that may exist by now, so it is removed before it can carry
    // state into another test.
    if (SkillSerializer::HasInstance()) SkillSerializer::Instance()->Destory();
}

}  // namespace
}  // namespace scriptapi
