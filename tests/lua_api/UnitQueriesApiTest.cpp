// The unit lookups and queries of the script API on registry units: each query reads the unit's
// real state, and an id no unit has answers the query's default.
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "net/CharacterManager.h"
#include "resources/AssetsManagerBindings.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"

namespace scriptapi {
namespace {

// Binds the script API into env and keeps pointers to the registry and three of its units. SetUp
// makes none of the units, so a test that starts without MakeUnits sees how the API answers before
// the role and units are set up.
class UnitQueriesApi : public ClientCharacterFixture {
protected:
    // These must differ from each other, from 0 and from 12345, because the cases use 0 for nil or
    // no role and 12345 as the id no unit has.
    static constexpr uint32_t kRole = 500, kPlayer = 600, kMonster = 700, kPet = 800;

    void SetUp() override {
        ClientCharacterFixture::SetUp();
        AssetsManagerBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
        LuaCallCoreUtilBindings::Bind(env);
        env.DoString(kCaseRunner, "cases");
        registry = ClientCharacterManager::Instance();
    }
    // Gives each unit values the cases can tell from a default, so that a query answering its
    // default fails the test. The kind codes 0x40, 0x10 and 0x80 are the 64, 16 and 128 that the
    // script cases ask for. It must run before a test touches player, monster or pet.
    void MakeUnits() {
        ClientRole* role = registry->GetMainRole();
        role->SetID(kRole);
        registry->InitMainRole();
        CharacterManager::SetRoleID(kRole);
        player = registry->GetOrCreateClientCharacter(kPlayer, 0x40);
        monster = registry->GetOrCreateClientCharacter(kMonster, 0x10);
        pet = registry->GetOrCreateClientCharacter(kPet, 0x80);
        player->SetName("Arden");
        player->SetPlayerSide(2);
        player->SetPlayerProfession(31);
        player->SetModelPath("hero/arden.model");  // after the profession, which sets its own
        // The script reads this back as attribute 8. Like 2.25, 0.75 and 4.5 below, 1250.5 is
        // exact in a float, so it comes back without rounding.
        player->SetAttribute(CharAttr_MaxHP, 1250.5f);
        player->EnablePlayerProperty(PROPERTY_DUPLICATE);
        player->SetPosition(3.0f, 1.5f, 7.0f);
        player->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
        // The facing has length 1 (0.36 + 0.64), so normalising it changes nothing. Its angle is
        // measured from z towards x: atan2(0.6, 0.8) is the 36.87 degrees that GetDirAngle is
        // expected to answer.
        player->SetDir(0.6f, 0.8f, true);
        player->SetModelHight(2.25f);
        player->SetModelWight(0.75f);
        player->fAttackRange(4.5f);
        player->strLastAction = "attack01";
        // Makes the lookup by master id 600 find unit 800, and GetMasterID(800) answer 600.
        pet->SetMasterID(kPlayer);
        // The monster is the counterpart to the player for the state queries: dead and out of
        // view, while the player is alive and in view without any setting here.
        monster->SetDead(true);
        monster->SetIsInView(false);
    }
    // Runs a Lua table of cases and returns the failures as text, so an empty string means that
    // all passed. A row holds a piece of script and then the values it must return, or err with
    // the expected error text; a row with neither lists no result. NIL marks an expected nil,
    // since a plain nil in a Lua table constructor leaves no entry to compare.
    std::string Cases(const std::string& table) { return RunCases(env, table); }

    // The units come from the registry and are released through it, so the fixture never deletes
    // them. The three unit pointers stay null until MakeUnits runs.
    ClientCharacterManager* registry = nullptr;
    ClientCharacter* player = nullptr;
    ClientCharacter* monster = nullptr;
    ClientCharacter* pet = nullptr;
};

// Asks the same question on both sides of MakeUnits. Before it the role's id reads as 0, so 0
// matches and 500 does not; afterwards the answers swap.
TEST_F(UnitQueriesApi, IsRoleComparesWithThePlaceholderUntilARoleIsAnnounced) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_IsRole(0)", true},
        {"U.GetClientCharacter_IsRole(500)", false},
    })lua"),
              "");
    // From here 0 must stop matching, and 600 shows that being a registered unit is not enough to
    // be the role.
    MakeUnits();
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_IsRole(0)", false},
        {"U.GetClientCharacter_IsRole(500)", true},
        {"U.GetClientCharacter_IsRole(600)", false},
    })lua"),
              "");
}

// Checks that the direct lookup and the registry's own method give script values that compare
// equal, not just units with the same id. A failed lookup answers nil, while asking the id of nil
// answers 0. For the view list just the type is checked, not what it holds.
TEST_F(UnitQueriesApi, LookupsHandBackTheRegistrysUnits) {
    MakeUnits();
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter(600) == ClientCharacterManager.Instance():GetClientCharacter(600)", true},
        {"U.GetClientCharacter(600).ID", 600},
        {"U.GetClientCharacter(12345)", NIL},
        {"U.GetClientCharacterByMasterId(600).ID", 800},
        {"U.GetClientCharacterByMasterId(12345)", NIL},
        {"U.GetClientCharacter_ID(U.GetClientCharacter(700))", 700},
        {"U.GetClientCharacter_ID(nil)", 0},
        {"type(U.GetInMyViewCharacters())", "table"},
    })lua"),
              "");
}

// The player's kind is 64. A plain bit test would accept 64 | 16 = 80, because 80 & 64 is not
// zero, and 65 for the same reason; both must answer false. So the argument has to be exactly one
// kind code.
TEST_F(UnitQueriesApi, KindTestTakesSingleBitsOnly) {
    MakeUnits();
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_CheckServerCharType(600, 64)", true},
        {"U.GetClientCharacter_CheckServerCharType(600, 16)", false},
        {"U.GetClientCharacter_CheckServerCharType(700, 16)", true},
        {"U.GetClientCharacter_CheckServerCharType(800, 128)", true},
        {"U.GetClientCharacter_CheckServerCharType(600, 64 | 16)", false},  -- a combination is no code
        {"U.GetClientCharacter_CheckServerCharType(600, 65)", false},
        {"U.GetClientCharacter_CheckServerCharType(12345, 64)", false},
        {"U.GetClientCharacter_GetCharType(700)", 16},
    })lua"),
              "");
}

// Each default has the type of the real answer: empty text, 0, 0.0 or false. Note IsInView, where
// an unknown id answers false although a fresh unit answers true. Attribute 1 was not set on the
// player and reads as 0.0. Nil is accepted as an id, but a table or a text in place of a number
// raises an error naming the argument's position.
TEST_F(UnitQueriesApi, QueriesReadTheUnitAndAnswerDefaultsForUnknownIds) {
    MakeUnits();
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_GetName(600)", "Arden"},
        {"U.GetClientCharacter_GetModelPath(600)", "hero/arden.model"},
        {"U.GetClientCharacter_GetSide(600)", 2},
        {"U.GetClientCharacter_GetProfession(600)", 31},
        {"U.GetClientCharacter_GetPlayerProfession(600)", 31},
        {"U.GetClientCharacter_GetMasterID(800)", 600},
        {"U.GetClientCharacter_GetAttribute(600, 8)", 1250.5},
        {"U.GetClientCharacter_GetAttribute(600, 1)", 0.0},
        {"U.GetClientCharacter_HasPlayerProperty(600, 0x20)", true},
        {"U.GetClientCharacter_HasPlayerProperty(600, 0x08)", false},
        {"U.GetClientCharacter_IsDead(700)", true},
        {"U.GetClientCharacter_IsDead(600)", false},
        {"U.GetClientCharacter_IsInView(700)", false},
        {"U.GetClientCharacter_IsInView(600)", true},
        {"U.GetClientCharacter_IsMoving(600)", false},
        {"U.GetClientCharacter_IsAssaultMoving(600)", false},
        {"U.GetClientCharacter_GetAttackRange(600)", 4.5},
        {"U.GetClientCharacter_GetModelHight(600)", 2.25},
        {"U.GetClientCharacter_GetModelWight(600)", 0.75},
        {"U.GetClientCharacter_GetStrLastAction(600)", "attack01"},
        {"U.GetClientCharacter_GetDirAngle(600)", 36.8698959},
        -- unknown ids
        {"U.GetClientCharacter_GetName(12345)", ""},
        {"U.GetClientCharacter_GetModelPath(12345)", ""},
        {"U.GetClientCharacter_GetSide(12345)", 0},
        {"U.GetClientCharacter_GetMasterID(12345)", 0},
        {"U.GetClientCharacter_GetProfession(12345)", 0},
        {"U.GetClientCharacter_GetPlayerProfession(12345)", 0},
        {"U.GetClientCharacter_GetAppearance(12345)", 0},
        {"U.GetClientCharacter_GetMonsterType(12345)", 0},
        {"U.GetClientCharacter_GetCharType(12345)", 0},
        {"U.GetClientCharacter_GetHeroLevel(12345)", 0},
        {"U.GetClientCharacter_GetAttribute(12345, 8)", 0.0},
        {"U.GetClientCharacter_HasPlayerProperty(12345, 0x20)", false},
        {"U.GetClientCharacter_IsDead(12345)", false},
        {"U.GetClientCharacter_IsInView(12345)", false},
        {"U.GetClientCharacter_IsMoving(12345)", false},
        {"U.GetClientCharacter_IsAssaultMoving(12345)", false},
        {"U.GetClientCharacter_GetAssaultDist(12345)", 0.0},
        {"U.GetClientCharacter_GetAttackRange(12345)", 0.0},
        {"U.GetClientCharacter_GetAttComAnimRule(12345)", 0},
        {"U.GetClientCharacter_GetDirAngle(12345)", 0.0},
        {"U.GetClientCharacter_GetModelHight(12345)", 0.0},
        {"U.GetClientCharacter_GetModelWight(12345)", 0.0},
        {"U.GetClientCharacter_GetStrLastAction(12345)", ""},
        -- nil reads as id 0, which no registered unit has
        {"U.GetClientCharacter_GetName(nil)", ""},
        {"U.GetClientCharacter_GetName({})", err = "bad argument #1 to 'Saroq.LuaCallCoreUtil.GetClientCharacter_GetName'"},
        {"U.GetClientCharacter_GetAttribute(600, 'hp')", err = "bad argument #2"},
    })lua"),
              "");
}

// GetPosition takes an id, a unit or nil and answers one object with x, y and z; the _xyz form
// returns three separate values instead. Unknown units give zeros, not nil, so a script can read
// the fields without checking. Arguments that fit no overload raise an error that states how many
// were passed.
TEST_F(UnitQueriesApi, PositionsAndGroundDirection) {
    MakeUnits();
    EXPECT_EQ(Cases(R"lua({
        {"local p = U.GetClientCharacter_GetPosition(600) return p.x, p.y, p.z", 3.0, 1.5, 7.0},
        {"local p = U.GetClientCharacter_GetPosition(U.GetClientCharacter(600)) return p.x, p.y, p.z", 3.0, 1.5, 7.0},
        {"local p = U.GetClientCharacter_GetPosition(nil) return p.x, p.y, p.z", 0.0, 0.0, 0.0},
        {"local p = U.GetClientCharacter_GetPosition(12345) return p.x, p.y, p.z", 0.0, 0.0, 0.0},
        {"U.GetClientCharacter_GetPosition_xyz(600)", 3.0, 1.5, 7.0},
        {"U.GetClientCharacter_GetPosition_xyz(12345)", 0.0, 0.0, 0.0},
        -- y is the world z of the facing
        {"U.GetClientCharacter_GetDir_xy(600)", 0.6, 0.8},
        {"U.GetClientCharacter_GetDir_xy(12345)", 0.0, 0.0},
        {"local p = U.GetClientCharacter_GetHeadPos(12345) return p.x, p.y, p.z", 0.0, 0.0, 0.0},
        {"U.GetClientCharacter_GetPosition('x', 1)", err = "no overload of 'Saroq.LuaCallCoreUtil.GetClientCharacter_GetPosition' takes these 2 argument(s)"},
    })lua"),
              "");
}

// Sets the player's action and attack state from C++ and reads it back through the script. The
// monster is left alone, so its attacking flag must stay false.
TEST_F(UnitQueriesApi, ActionsPreFireAndAttackSpeed) {
    MakeUnits();
    player->SetIdleActionName("idle02");
    // Both speeds are set to values other than 1, so that skill 700 answering 1.0 shows that they
    // are ignored for it, while skill 2851 answers 1.2.
    player->SetAttribute(CharAttr_AttackSpeed, 150.0f);
    player->SetAttribute(CharAttr_BaseAttackSpeed, 80.0f);
    player->GetPreFire()->setIsAttacking(true);
    player->SetPrefireID(42);
    // The order of the rows matters: the PlayAnimate row has to run before the one that reads
    // run01 as the last action name.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_GetIdleActionName(600)", "idle02"},
        {"U.ClientCharacter_getIsAttacking(600)", true},
        {"U.ClientCharacter_getIsAttacking(700)", false},
        {"U.GetClientCharacter_GetPrefireID(600)", 42},
        -- the second argument is a skill id: the hero attack-speed skill scales, others answer 1
        {"U.GetClientCharacter_Player_CaluAttackSpeed(600, 2851)", 1.2},
        {"U.GetClientCharacter_Player_CaluAttackSpeed(600, 700)", 1.0},
        -- no model: the action has no length
        {"U.GetClientCharacter_GetAnimateTimes(600, 'attack01')", 0},
        {"U.GetClientCharacter_PlayAnimate(600, 'run01', true, 0, 1.0, 0.0, 0, 0.0)"},
        {"U.GetClientCharacter_GetstrLastActionName(600)", "run01"},
        -- unknown ids
        {"U.GetClientCharacter_GetIdleActionName(12345)", ""},
        {"U.GetClientCharacter_GetstrLastActionName(12345)", ""},
        {"U.GetClientCharacter_GetAnimateTimes(12345, 'attack01')", 0},
        {"U.GetClientCharacter_Player_CaluAttackSpeed(12345, 2851)", 0.0},
        {"U.ClientCharacter_getIsAttacking(12345)", false},
        {"U.GetClientCharacter_GetPrefireID(12345)", 0},
        {"U.GetClientCharacter_GetAnimateTimes(600, {})", err = "bad argument #2"},
    })lua"),
              "");
}

// A released unit is gone from the registry: the queries answer their defaults.
TEST_F(UnitQueriesApi, ReleasedUnitAnswersDefaults) {
    MakeUnits();
    // Held in a global, because a local would end with this chunk and the cases below run in
    // another one.
    env.DoString("held = U.GetClientCharacter(600)");
    // The player pointer must not be used after this. The script still holds its handle, and
    // asking that handle for its id must answer 0 instead of reading the released unit.
    registry->DeleteClientCharacter(kPlayer);
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter(600)", NIL},
        {"U.GetClientCharacter_GetName(600)", ""},
        {"U.GetClientCharacter_ID(held)", 0},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
