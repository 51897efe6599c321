// Unit statuses, status records and pets through the script API: the records a unit's status
// manager keeps are read back by unit id and by record id; unknown ids answer the defaults.
#include "core/DataConfigManager.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "net/CharacterManager.h"
#include "resources/AssetsManagerBindings.h"
#include "tests/lua_api/ScriptApiFixture.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"
#include "units/StatusActionBindings.h"

namespace scriptapi {
namespace {

using Rec = SPlayerStatusDataOfClient;

// 100 fixes its holder (special flag 1); 300 shows an icon.
const char* kStatusTable = R"([
    {"nStatusID": 100, "nLevel": 1, "strEffectType": [1]},
    {"nStatusID": 300, "nLevel": 1, "bShowIcon": 1, "nClientEffect": [9, 14], "dwStatusKeepTime": 1000,
     "nCounts": 3}
])";

// Sets up one player unit whose status manager is filled by Add, with the status table loaded as
// configuration. Records and configuration live in shared static state, so TearDown has to empty
// both or the next test would start with them.
class UnitStatusesApi : public ClientCharacterFixture {
protected:
    static constexpr uint32_t kRole = 500, kPlayer = 600;

    void SetUp() override {
        ClientCharacterFixture::SetUp();
        // The rows are found by status id and level, so the ids and levels passed to Add must
        // match a row of this table.
        Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", kStatusTable);
        AssetsManagerBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
        StatusActionBindings::Bind(env);
        LuaCallCoreUtilBindings::Bind(env);
        env.DoString(kCaseRunner, "cases");
        // Empty versions of the status scripts, so that a call into them finds a function and
        // changes nothing. Only the add function returns a value.
        env.DoString(
            "StatusManager_AddStatus = function() return 0 end "
            "StatusManager_RemoveStatus = function() end "
            "StatusManager_RefreshBuffState = function() end",
            "status.lua");
        registry = ClientCharacterManager::Instance();
        ClientRole* role = registry->GetMainRole();
        role->SetID(kRole);
        registry->InitMainRole();
        CharacterManager::SetRoleID(kRole);
        player = registry->GetOrCreateClientCharacter(kPlayer, 0x40);
    }
    // Clears the records and the configuration first, while the base fixture is still up.
    void TearDown() override {
        Rec::ClearAllData();
        Saroq::DataConfigManager::Instance()->ClearCache();
        ClientCharacterFixture::TearDown();
    }
    // Creates a record, fills it and hands it to the player's manager, then returns it so that the
    // caller can read the ID it was given. Source 7 and profession 31 are fixed, and the record
    // tests expect them back. The fields are filled before AddStatus, which gets a complete
    // record.
    Rec* Add(int32_t id, int16_t level, uint64_t duration, uint64_t start, uint8_t overlap) {
        Rec* r = Rec::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = level;
        r->uiSourcePlayerID = 7;
        r->uiSrcPlayerProfession = 31;
        r->uiTagetPlayerID = kPlayer;
        r->nDurationTime = duration;
        r->dwStartTime = start;
        r->uiOverlap = overlap;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(player->GetStatusMgr()->AddStatus(r));
        r->_effect = 55;  // as if its status effect were made
        return r;
    }
    std::string Cases(const std::string& table) { return RunCases(env, table); }

    ClientCharacterManager* registry = nullptr;
    ClientCharacter* player = nullptr;
};

// Status 100 has overlap 2 and no duration; status 300 has an icon and lasts 1000. The third
// argument of GetStatusOverLap is the level, so level 2 of status 100 answers 0 although level 1
// is there. An unknown unit answers nil for the visible list, not an empty table. The row that
// clears unit 600 stands last, since the rows above still need its statuses.
TEST_F(UnitStatusesApi, StatusesOfAUnit) {
    // Fatal, because Add goes through this pointer without checking it.
    ASSERT_NE(player->GetStatusMgr(), nullptr);
    Add(100, 1, 0, 900, 2);
    Add(300, 1, 1000, 950, 1);
    EXPECT_EQ(Cases(R"lua({
        {"U.GetClientCharacter_HasStatus(600, 100)", true},
        {"U.GetClientCharacter_HasStatus(600, 101)", false},
        {"U.GetClientCharacter_HaveSpecialEffect(600, 0xFFFFFFFF)", true},
        {"U.GetClientCharacter_HaveSpecialEffect(600, 0)", false},
        -- a 64-bit mask: bits above the flag word match nothing
        {"U.GetClientCharacter_HaveSpecialEffect(600, 1 << 40)", false},
        {"U.GetClientCharacter_GetStatusOverLap(600, 100, 1)", 2},
        {"U.GetClientCharacter_GetStatusOverLap(600, 100, 2)", 0},
        {"U.GetClientCharacter_RefreshStatusEffect(600, 100)"},
        -- only the status with an icon is shown
        {"local l = U.GetClientCharacter_GetPlayerVisibleBuff(600) return #l, l[1].nStatusID, l[1].nDurationTime", 1, 300, 1000},
        {"U.DebugStatusInfo(600)"},
        -- unknown ids
        {"U.GetClientCharacter_HasStatus(12345, 100)", false},
        {"U.GetClientCharacter_HaveSpecialEffect(12345, 1)", false},
        {"U.GetClientCharacter_GetStatusOverLap(12345, 100, 1)", 0},
        {"U.GetClientCharacter_RefreshStatusEffect(12345, 100)"},
        {"U.GetClientCharacter_GetPlayerVisibleBuff(12345)", NIL},
        {"U.GetClientCharacter_ClearStatusEffect(12345)"},
        {"U.DebugStatusInfo(12345)"},
        {"U.GetClientCharacter_HasStatus(600, 'x')", err = "bad argument #2"},
        {"U.GetClientCharacter_ClearStatusEffect(600)"},
    })lua"),
              "");
}

// Reads one record by its own ID, not by unit. The client effects 9 and 14 become 1 << 9 = 512
// plus 1 << 14 = 16384, which makes 16896. For an unknown record the two struct queries still
// answer an object, with its fields at 0.
TEST_F(UnitStatusesApi, StatusRecordsByRecordId) {
    Rec* r = Add(300, 1, 1000, 950, 3);
    // The ID is given out at creation, so it has to be written into the script text at run time.
    // Copying it to a string also keeps it usable after the record is released below.
    const std::string id = std::to_string(r->ID);
    std::string table = R"lua({
        {"U.GetStateData_Data(ID).nStatusID", 300},
        {"U.GetStateData_GetStatusID(ID)", 300},
        -- the status row's client effects 9 and 14, as bits
        {"U.GetStateData_GetClientEffect(ID)", 16896},
        {"U.GetStateData_GetEffectID(ID)", 55},
        {"U.GetStateData_GetStartTime(ID)", 950},
        {"local d = U.GetStateData_UIStatusData(ID) return d.ID, d.nStatusID, d.sLevel, d.uiOverlap, d.dwStartTime, d.nDurationTime", ID, 300, 1, 3, 950, 1000},
        -- the main values carry no duration
        {"local d = U.GetStateData_StatusMainData(ID) return d.ID, d.nClientEffect, d.uiSourcePlayerID, d.uiSrcPlayerProfession, d.uiTagetPlayerID, d.nDurationTime", ID, 16896, 7, 31, 600, 0},
        -- unknown record ids
        {"U.GetStateData_Data(65000)", NIL},
        {"U.GetStateData_GetStatusID(65000)", 0},
        {"U.GetStateData_GetClientEffect(65000)", 0},
        {"U.GetStateData_GetEffectID(65000)", 0},
        {"U.GetStateData_GetStartTime(65000)", 0},
        {"local d = U.GetStateData_UIStatusData(65000) return d.ID, d.nStatusID, d.nDurationTime", 0, 0, 0},
        {"local d = U.GetStateData_StatusMainData(65000) return d.ID, d.nStatusID, d.uiTagetPlayerID", 0, 0, 0},
    })lua";
    // Replaces the two letters and keeps the bracket. The loop ends because the digits put in
    // never form the pattern again.
    for (size_t at; (at = table.find("ID)")) != std::string::npos;) table.replace(at, 2, id);
    // The comma in front is part of the pattern so that the field name d.ID is left alone; just
    // the expected values are replaced.
    for (size_t at; (at = table.find(", ID,")) != std::string::npos;) table.replace(at, 5, ", " + id + ",");
    EXPECT_EQ(Cases(table), "");
    // A released record answers the defaults.
    Rec::DestoryPlayerStatusData(r->ID);
    // With record 12, for example, the text becomes a table with one row that calls
    // GetStateData_GetStatusID(12) and expects 0.
    EXPECT_EQ(Cases("{{\"U.GetStateData_GetStatusID(" + id + ")\", 0}}"), "");
}

// A unit without extra pets and an unknown unit both answer nil, and making or removing a pet for
// an unknown unit passes without an error. The last row empties calls in the same chunk, so an
// entry left by earlier work cannot satisfy it; if nothing was recorded it yields false instead of
// indexing nil.
TEST_F(UnitStatusesApi, PetsAndTheMainRolesCreationValues) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GetExtraPets(600, 0)", NIL},
        {"U.GetExtraPets(12345, 0)", NIL},
        {"U.CreateOnePet(12345, 'pet/a.model', 3)"},
        {"U.DestoryOnePet(12345, 'pet/a.model')"},
        {"calls = {} U.LuaRequireInitRole() return #calls > 0 and calls[#calls].name", "create"},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
