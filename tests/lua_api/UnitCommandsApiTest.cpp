// The unit commands of the script API on registry units: each command changes the unit's real
// state, and an id no unit has changes nothing.
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "net/CharacterManager.h"
#include "resources/AssetsManagerBindings.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"

namespace scriptapi {
namespace {

// Runs unit commands by id from Lua on units of the client character registry, and checks them by
// reading back through the API, through C++ pointers or through a replaced Tint hook. SetUp binds
// the API to the base fixture's script environment, loads the case runner and prepares a main
// role, a player and a monster. The case strings spell ids as plain numbers, so 500, 600 and 700
// must match the constants and 12345 must stay unused. Rows run in order on the same units, so
// later rows see what earlier ones set.
class UnitCommandsApi : public ClientCharacterFixture {
protected:
    static constexpr uint32_t kRole = 500, kPlayer = 600, kMonster = 700;

    // The base fixture comes first because the bindings need its script environment. The case
    // runner is loaded into that same environment, and Cases depends on it.
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        AssetsManagerBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
        LuaCallCoreUtilBindings::Bind(env);
        env.DoString(kCaseRunner, "cases");
        registry = ClientCharacterManager::Instance();
        ClientRole* role = registry->GetMainRole();
        // The main role already exists in the registry, so it is given its id before InitMainRole
        // runs; the character manager is then told the same id.
        role->SetID(kRole);
        registry->InitMainRole();
        CharacterManager::SetRoleID(kRole);
        // Both units are made by the registry itself, so a script's lookup by id reaches the same
        // objects as these pointers.
        player = registry->GetOrCreateClientCharacter(kPlayer, 0x40);
        monster = registry->GetOrCreateClientCharacter(kMonster, 0x10);
        player->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    }
    // The second skin index is static and shared by all units. Tests here change it, so it is set
    // to 32 again for whatever runs next, even after a failed check.
    void TearDown() override {
        ClientCharacter::SetSecondSkinIndex(32);
        ClientCharacterFixture::TearDown();
    }
    std::string Cases(const std::string& table) { return RunCases(env, table); }

    // Borrowed pointers: the fixture never deletes them.
    ClientCharacterManager* registry = nullptr;
    ClientCharacter* player = nullptr;
    ClientCharacter* monster = nullptr;
};

TEST_F(UnitCommandsApi, PlacementFacingSideAndIdentityReadBack) {
    // Each setting is written and then read back through its own getter. SetPosition takes x and z
    // without a height, so only those two are compared. With skin index 1000 the appearance 2005
    // reads as its remainder, 5; with index 0 no division takes place and the whole 2005 comes
    // back.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_SetPositionXYZ(600, 3.0, 1.5, 7.0)"},
        {"U.GetClientCharacter_GetPosition_xyz(600)", 3.0, 1.5, 7.0},
        {"U.GetClientCharacter_SetPosition(600, 9.0, 4.0, true)"},
        {"local x, y, z = U.GetClientCharacter_GetPosition_xyz(600) return x, z", 9.0, 4.0},
        {"U.GetClientCharacter_SetDir(600, 0.0, 1.0, true, false)"},
        {"U.GetClientCharacter_GetDir_xy(600)", 0.0, 1.0},
        {"U.ClientCharacter_SetPlayerSide(600, 3)"},
        {"U.GetClientCharacter_GetSide(600)", 3},
        {"U.GetClientCharacter_SetModelPath(600, 'hero/b.model')"},
        {"U.GetClientCharacter_GetModelPath(600)", "hero/b.model"},
        {"U.GetClientCharacter_TogglePlayerProperty(600, 0x08, true)"},
        {"U.GetClientCharacter_HasPlayerProperty(600, 0x08)", true},
        {"U.GetClientCharacter_TogglePlayerProperty(600, 0x08, false)"},
        {"U.GetClientCharacter_HasPlayerProperty(600, 0x08)", false},
        {"U.GetClientCharacter_SetStrLastAction(600, 'skill03')"},
        {"U.GetClientCharacter_GetStrLastAction(600)", "skill03"},
        {"U.SetIdleActionName(600, 'idle05')"},
        {"U.GetClientCharacter_GetIdleActionName(600)", "idle05"},
        {"U.GetClientCharacter_SetPrefireID(600, 77)"},
        {"U.GetClientCharacter_GetPrefireID(600)", 77},
        -- the skin index divides the appearance word of every unit
        {"U.GetClientCharacter_SetAppearance(600, 2005)"},
        {"U.SetSecondSkinIndex(1000)"},
        {"U.GetClientCharacter_GetAppearance(600)", 5},
        {"U.SetSecondSkinIndex(0)"},
        {"U.GetClientCharacter_GetAppearance(600)", 2005},
    })lua"),
              "");
}

TEST_F(UnitCommandsApi, SettingsWithoutAScriptReadingAreWrittenOnTheUnit) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_SetTransparent(600, 0.25)"},
        {"U.ClientCharacter_SetNextSkillActionPlay(600, true)"},
        {"U.ClientCharacter_SetRunStep(600, 1.75)"},
        {"U.GetClientCharacter_SetControlDir(600, true)"},
        {"U.GetClientCharacter_SetActionHitPoint(600, 'attack01', 12, 'sfx/hit')"},
        {"U.GetClientCharacter_SetDirTarget(500, 600)"},
        -- only the main role kind takes a facing target
        {"U.GetClientCharacter_SetDirTarget(700, 600)"},
    })lua"),
              "");
    // These values are read from the unit in C++ because the rows above only write them. The
    // fractions are exact in binary, so they survive the trip from Lua's number to float
    // unchanged.
    EXPECT_FLOAT_EQ(player->GetTransparent(), 0.25f);
    EXPECT_TRUE(player->GetNextSkillActionPlay());
    EXPECT_FLOAT_EQ(player->GetRunStep(), 1.75f);
    EXPECT_TRUE(player->GetIsMoveDirControlModelDir());
    // One call fills all three fields of the hit point record.
    EXPECT_EQ(player->m_ActionHitPoint.strActionName, "attack01");
    EXPECT_EQ(player->m_ActionHitPoint.nHitPointFrame, 12);
    EXPECT_EQ(player->m_ActionHitPoint.strHitPointSound, "sfx/hit");
    // The main role's target is the player's own object, looked up from id 600, and the later call
    // on the monster did not disturb it.
    EXPECT_EQ(registry->GetMainRole()->GetDirTarget(), player);
}

TEST_F(UnitCommandsApi, UnknownIdsChangeNothingAndBadArgumentsRaise) {
    // Gives the player a known position, so that the reading after the unknown ids can show that
    // no other unit was moved in their place.
    player->SetPosition(1.0f, 2.0f, 3.0f);
    // An unknown id is ignored, but an argument of the wrong type raises. StatusSetModelHeight
    // also accepts a nil id and does nothing; with a string id no overload matches, so its message
    // differs from the "bad argument" ones. Side 0 is what the player has when no call has set it.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_SetPositionXYZ(12345, 9.0, 9.0, 9.0)"},
        {"U.GetClientCharacter_SetPosition(12345, 9.0, 9.0, true)"},
        {"U.ClientCharacter_SetPlayerSide(12345, 3)"},
        {"U.GetClientCharacter_SetStrLastAction(12345, 'x')"},
        {"U.GetClientCharacter_SetOutLineWith(12345, 2.0)"},
        {"U.GetClientCharacter_SetPlayerShadow(12345, 1)"},
        {"U.GetClientCharacter_StatusSetModelHeight(nil, 1.0, 0.5)"},
        {"U.GetClientCharacter_StatusSetModelHeight(12345, 1.0, 0.5)"},
        {"U.Character_ChangeBulletInfo(600, 4, 2.0, 0.5)"},  -- not a bullet: left alone
        {"U.Character_UpdateMoveSpeed(12345)"},
        {"U.GetClientCharacter_PlayVoice(12345, 'ev', 1, 0, 0, 0.0, 1.0, 1.0)"},
        {"U.GetClientCharacter_GetPosition_xyz(600)", 1.0, 2.0, 3.0},
        {"U.GetClientCharacter_GetSide(600)", 0},
        {"U.GetClientCharacter_SetPositionXYZ(600, 'x', 1, 2)", err = "bad argument #2 to 'Saroq.LuaCallCoreUtil.GetClientCharacter_SetPositionXYZ'"},
        {"U.SetIdleActionName(600, {})", err = "bad argument #2"},
        {"U.GetClientCharacter_StatusSetModelHeight('x', 1.0, 0.5)", err = "no overload"},
    })lua"),
              "");
}

TEST_F(UnitCommandsApi, SharedSettingsReachEveryUnit) {
    // No row here expects a value or an error. The settings without an id come first, then unit
    // 600 gets its own outline and shadow values.
    EXPECT_EQ(Cases(R"lua({
        {"U.ClientCharacterManager_SetOutLineWith(1.5)"},
        {"U.ClientCharacterManager_SetPlayerShadow(1)"},
        {"U.SetRimColor(0.1, 0.2, 0.3, 0.4)"},
        {"U.GetClientCharacter_SetOutLineWith(600, 0.0)"},
        {"U.GetClientCharacter_SetPlayerShadow(600, 0)"},
        {"U.CC_DeleteSomeClientCharacter()"},
    })lua"),
              "");
}

// The packed tint colour is 0xAABBGGRR: red in the lowest byte, alpha in the highest. The unit's
// tint hook is watched through its replacement slot, which is handed the unpacked colour.
TEST_F(UnitCommandsApi, TintUnpacksThePackedColourWithItsAlpha) {
    // The replacement runs in place of the unit's Tint and appends one record per call to the
    // global `tints`. The components are copied into a new table together with the unit's id, so a
    // row can check both the colour and which unit was reached.
    env.DoString(R"lua(
        tints = {}
        require('patch').replace('ClientCharacter', 'Tint', function(self, c)
            tints[#tints + 1] = {id = self.ID, r = c.r, g = c.g, b = c.b, a = c.a}
        end)
    )lua");
    // Each row reads the newest record. 0x80FF0000 splits into alpha 0x80, blue 0xFF, green 0 and
    // red 0, which gives 128 / 255 for alpha and 1 for blue. Four rows reach the hook before the
    // unknown id is tried, so the count must still be 4 there; a tint row added above it changes
    // that number.
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_Tint(600, 0x80FF0000) local t = tints[#tints] return t.id, t.r, t.g, t.b, t.a", 600, 0.0, 0.0, 1.0, 128 / 255},
        {"U.GetClientCharacter_Tint(700, 0x000000FF) local t = tints[#tints] return t.id, t.r, t.g, t.b, t.a", 700, 1.0, 0.0, 0.0, 0.0},
        -- a negative integer is the same 32 bits: all set is opaque white
        {"U.GetClientCharacter_Tint(600, -1) local t = tints[#tints] return t.r, t.g, t.b, t.a", 1.0, 1.0, 1.0, 1.0},
        {"U.GetClientCharacter_Tint(600, 0x00336699) local t = tints[#tints] return t.r, t.g, t.b", 0x99 / 255, 0x66 / 255, 0x33 / 255},
        -- no unit: the hook is not reached
        {"U.GetClientCharacter_Tint(12345, -1) return #tints", 4},
        {"U.GetClientCharacter_TintRecover(12345)"},
        {"U.GetClientCharacter_Tint(600, 'red')", err = "bad argument #2 to 'Saroq.LuaCallCoreUtil.GetClientCharacter_Tint'"},
    })lua"),
              "");
    // Puts the unit's own Tint back, so the replacement does not outlast this test.
    env.DoString("require('patch').restore('ClientCharacter', 'Tint')");
}

}  // namespace
}  // namespace scriptapi
