// The status manager against real game-data tables, a real script environment for the numbered
// callbacks and a real unit as its owner.
#include <gtest/gtest.h>

#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "lua/LuaEnv.h"
#include "net/CSnapShotRecords.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"
#include "units/StatusActionBindings.h"

namespace {

using Saroq::DataConfigManager;
using Rec = SPlayerStatusDataOfClient;

constexpr uint32_t kUnit = 42;

// 100: fixes the unit (flag 1); 101: fixes it too; 200: fixes and disarms (1, 4) and swaps skills
// when it runs out; 300: shows an icon, with client effects 9 and 14; 400: keeps its timing on a
// timeless refresh and always tells the scripts; 500: harmful control (12, 1); 600: forces attacks;
// 700: speeds its holder up by half.
const char* kStatusTable = R"([
    {"nStatusID": 100, "nLevel": 1, "strEffectType": [1], "dwStatusKeepTime": 500, "nCounts": 2},
    {"nStatusID": 100, "nLevel": 2, "strEffectType": [1]},
    {"nStatusID": 101, "nLevel": 1, "strEffectType": [1]},
    {"nStatusID": 200, "nLevel": 1, "strEffectType": [1, 4],
     "strSkillChangeCut": {"sPArrs": [{"a": 11, "b": 12}, {"a": 0, "b": 5}]}},
    {"nStatusID": 300, "nLevel": 1, "bShowIcon": 1, "nClientEffect": [9, 14], "dwStatusKeepTime": 1000,
     "nCounts": 3},
    {"nStatusID": 400, "nLevel": 1, "nIsHoldOn": 1, "bForceRefrash": true},
    {"nStatusID": 500, "nLevel": 1, "strEffectType": [12, 1]},
    {"nStatusID": 600, "nLevel": 1, "strEffectType": [7]},
    {"nStatusID": 700, "nLevel": 1, "nIndex2": 17, "nPercent2": 50}
])";

const char* kCallbacks = R"(
    calls = {}
    local function log(name, ...)
      local a = table.pack(...)
      for i = 1, a.n do a[i] = tostring(a[i]) end
      calls[#calls + 1] = name .. '(' .. table.concat(a, ',', 1, a.n) .. ')'
    end
    StatusManager_AddStatus = function(...) log('add', ...) return 77 end
    StatusManager_RemoveStatus = function(...) log('remove', ...) end
    StatusManager_RefreshBuffState = function(...) log('refresh', ...) end
)";

class PlayerStatusMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        ClassObjPoolBase::Dispose();  // fresh pools: a released unit is the next one taken
        DataConfigManager::Instance()->AddConfigs("dicStatusListData", kStatusTable);
        StatusActionBindings::Bind(env);
        env.DoString(kCallbacks, "callbacks.lua");
        CSharpCallLuaUtil::Init(env);
        SetClock(1000);
        unit = ClientCharacter::Get();
        unit->SetID(kUnit);
        mgr = std::make_unique<PlayerStatusMgr>(unit);
    }
    void TearDown() override {
        mgr.reset();
        unit->Release();
        Rec::ClearAllData();
        CSharpCallLuaUtil::ClearFuncation();
        DataConfigManager::Instance()->ClearCache();
        SetClock(0);
        Engine::reset();
    }

    static void SetClock(uint32_t ms) { TimeManager::Instance()->m_uAccTime = ms; }

    // A record as a status notice would fill it.
    static Rec* Make(int32_t id, int16_t level, uint32_t source, uint64_t duration = 0, uint64_t start = 1000,
                     uint8_t overlap = 1) {
        Rec* r = Rec::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = level;
        r->uiSourcePlayerID = source;
        r->uiTagetPlayerID = kUnit;
        r->nDurationTime = duration;
        r->dwStartTime = start;
        r->uiOverlap = overlap;
        return r;
    }

    std::string Calls() {
        return env.DoStringResult<std::string>("local s = table.concat(calls, ' ') calls = {} return s");
    }

    LuaEnv env;
    ClientCharacter* unit = nullptr;
    std::unique_ptr<PlayerStatusMgr> mgr;
};

TEST_F(PlayerStatusMgrTest, NewStatusIsKeptAndTheScriptsAreAsked) {
    Rec* r = Make(100, 1, 7, 1000, 600, 2);
    SetClock(1000);
    ASSERT_TRUE(mgr->AddStatus(r));
    ASSERT_EQ(mgr->Statuses().size(), 1u);
    EXPECT_EQ(mgr->Statuses()[0], r);
    EXPECT_TRUE(r->isExist);
    EXPECT_EQ(r->pBindSoundEvent, 77);  // what the scripts answered
    // (record id, status id, level, source, holder, passed time, start, duration, stack count)
    EXPECT_EQ(Calls(), "add(" + std::to_string(r->ID) + ",100,1,7,42,400,600,1000,2)");
    EXPECT_TRUE(mgr->HaveStatus(100));
    EXPECT_TRUE(mgr->HasStatus(100));
    EXPECT_TRUE(mgr->HaveStatus(100, 1));
    EXPECT_FALSE(mgr->HaveStatus(100, 2));
    EXPECT_EQ(mgr->GetStatusLevel(100), 1);
    EXPECT_EQ(mgr->GetStatusLevel(999), 0);
    EXPECT_EQ(mgr->GetStatusOverLap(100, 1), 2);
    EXPECT_EQ(mgr->GetStatusOverLap(100, 2), 0);
    EXPECT_TRUE(mgr->HaveSpecialEffect(uint32_t{eStatus_Fixed}));
    EXPECT_TRUE(mgr->HaveSpecialEffect(uint64_t{eStatus_Fixed | eStatus_Slow}));
    EXPECT_FALSE(mgr->HaveSpecialEffect(uint32_t{eStatus_Silence}));
}

TEST_F(PlayerStatusMgrTest, StatusWithoutRowOrOwnerIsDroppedAndDestroyed) {
    Rec* r = Make(999, 1, 7);
    const uint32_t id = r->ID;
    EXPECT_FALSE(mgr->AddStatus(r));
    EXPECT_EQ(Rec::GetPlayerStatusData(id), nullptr);
    EXPECT_TRUE(mgr->Statuses().empty());

    // A record another manager keeps stays with it.
    Rec* kept = Make(100, 1, 7);
    ASSERT_TRUE(mgr->AddStatus(kept));
    PlayerStatusMgr second(unit);
    {
        LogCapture cap;
        EXPECT_FALSE(second.AddStatus(kept));
        EXPECT_EQ(cap.count(LogType::Error), 1u);
    }
    EXPECT_TRUE(second.Statuses().empty());
    EXPECT_EQ(mgr->Statuses().size(), 1u);
    mgr->Clear();
    Calls();

    PlayerStatusMgr orphan(nullptr);
    Rec* q = Make(100, 1, 7);
    const uint32_t qid = q->ID;
    EXPECT_FALSE(orphan.AddStatus(q));
    EXPECT_EQ(Rec::GetPlayerStatusData(qid), nullptr);
    EXPECT_FALSE(mgr->AddStatus(nullptr));
    EXPECT_FALSE(mgr->RemoveStatus(nullptr));
    EXPECT_EQ(Calls(), "");
}

TEST_F(PlayerStatusMgrTest, SameSourceRefreshesOtherSourceAddsASecondRecord) {
    Rec* first = Make(100, 1, 7, 1000, 1000);
    ASSERT_TRUE(mgr->AddStatus(first));
    Rec* other = Make(100, 1, 8, 1000, 1000);
    ASSERT_TRUE(mgr->AddStatus(other));
    EXPECT_EQ(mgr->Statuses().size(), 2u);
    Calls();

    SetClock(1500);
    Rec* again = Make(100, 1, 7, 2000, 1400, 3);
    const uint32_t againID = again->ID;
    EXPECT_TRUE(mgr->AddStatus(again));
    ASSERT_EQ(mgr->Statuses().size(), 2u);
    EXPECT_EQ(mgr->Statuses()[0], first);
    EXPECT_EQ(first->dwStartTime, 1400u);
    EXPECT_EQ(first->nDurationTime, 2000u);
    EXPECT_EQ(first->uiOverlap, 3);
    EXPECT_TRUE(mgr->IsStatusDataDirt());
    EXPECT_EQ(Rec::GetPlayerStatusData(againID), nullptr);  // the notice's record is gone
    // Stack count above 1: (status id, true, holder, present record id, elapsed since its start)
    EXPECT_EQ(Calls(), "refresh(100,true,42," + std::to_string(first->ID) + ",100)");

    // Stack count 1 and no forced refresh: retimed quietly.
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 7, 3000, 1500, 1)));
    EXPECT_EQ(first->nDurationTime, 3000u);
    EXPECT_EQ(Calls(), "");
}

TEST_F(PlayerStatusMgrTest, TimelessRefreshOfANonHoldingStatusKeepsTheOldTiming) {
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 7, 1000, 900)));
    Rec* present = mgr->Statuses()[0];
    Calls();
    mgr->SetStatusDataDirt(false);
    SetClock(1200);
    EXPECT_FALSE(mgr->AddStatus(Make(100, 1, 7, 0, 1200, 1)));
    EXPECT_EQ(present->dwStartTime, 900u);
    EXPECT_EQ(present->nDurationTime, 1000u);
    EXPECT_TRUE(mgr->IsStatusDataDirt());
    EXPECT_EQ(Calls(), "refresh(100,true,42," + std::to_string(present->ID) + ",300)");

    // A holding status takes the timeless timing, and its forced refresh always tells the scripts.
    ASSERT_TRUE(mgr->AddStatus(Make(400, 1, 7, 500, 1000)));
    Rec* hold = mgr->Statuses()[1];
    Calls();
    EXPECT_TRUE(mgr->AddStatus(Make(400, 1, 7, 0, 1200, 1)));
    EXPECT_EQ(hold->nDurationTime, 0u);
    EXPECT_EQ(hold->dwStartTime, 1200u);
    EXPECT_EQ(Calls(), "refresh(400,true,42," + std::to_string(hold->ID) + ",0)");
}

TEST_F(PlayerStatusMgrTest, ExpiryFollowsTheClockDifferenceAcrossAWrap) {
    struct Case {
        uint64_t duration;
        uint32_t start;
        uint32_t now;
        bool expired;
    } cases[] = {
        {0, 5000, 5000 + 100000, false},  // no duration: never
        {1000, 5000, 6000, false},        // exactly the duration has passed
        {1000, 5000, 6001, true},         // the first frame after it
        // A start still ahead of the clock (a notice with more time left than the full
        // duration) has not begun to run: kept, not expired at once.
        {1000, 5000, 4999, false},
        {1000, 5000, 4000, false},
        {1000, 5000, 5000 - 0x7FFFFFFFu, false},
        // Just under half the 32-bit clock after the start: long past.
        {1000, 5000, 5000 + 0x7FFFFFFFu, true},
        // The 32-bit clock wrapped since the start: 512 ms have passed.
        {1000, 0xFFFFFF00u, 0x100u, false},
    };
    for (const Case& c : cases) {
        SetClock(c.start);
        ASSERT_TRUE(mgr->AddStatus(Make(101, 1, 7, c.duration, c.start)));
        SetClock(c.now);
        mgr->OnUpdate();
        EXPECT_EQ(mgr->HaveStatus(101), !c.expired) << c.duration << " from " << c.start << " at " << c.now;
        mgr->Clear();
        SetClock(1000);
    }
}

TEST_F(PlayerStatusMgrTest, ExpiryLowersTheCountsOfARowWithSkillChanges) {
    ASSERT_TRUE(mgr->AddStatus(Make(200, 1, 7, 100, 1000)));
    ASSERT_TRUE(mgr->AddStatus(Make(101, 1, 7)));
    EXPECT_EQ(mgr->SpecialFlagCounts().at(eStatus_Fixed), 2);
    EXPECT_EQ(mgr->SpecialFlagCounts().at(eStatus_NoAttack), 1);
    Calls();
    SetClock(1101);
    mgr->OnUpdate();
    EXPECT_FALSE(mgr->HaveStatus(200));
    EXPECT_EQ(mgr->SpecialFlagCounts().at(eStatus_Fixed), 1);
    EXPECT_EQ(mgr->SpecialFlagCounts().at(eStatus_NoAttack), 0);
    EXPECT_EQ(mgr->SpecialFlag(), uint32_t{eStatus_Fixed});  // 101 still fixes the unit
    EXPECT_NE(Calls().find("remove(42,"), std::string::npos);
}

TEST_F(PlayerStatusMgrTest, RemovalTakesTheFirstRecordOfTheIdWhateverLevelOrSource) {
    Rec* a = Make(100, 2, 7);
    ASSERT_TRUE(mgr->AddStatus(a));
    ASSERT_TRUE(mgr->AddStatus(Make(500, 1, 7)));
    const uint32_t aID = a->ID;
    Calls();
    mgr->SetStatusDataDirt(false);
    // A notice record with another level and source still removes the first record of id 100.
    EXPECT_TRUE(mgr->RemoveStatus(Make(100, 1, 9)));
    EXPECT_FALSE(mgr->HaveStatus(100));
    EXPECT_EQ(Rec::GetPlayerStatusData(aID), nullptr);
    EXPECT_TRUE(mgr->IsStatusDataDirt());
    // (holder, record id, status id, level, source, effect id, sound)
    EXPECT_EQ(Calls(), "remove(42," + std::to_string(aID) + ",100,2,7,0,77)");
    // 500 keeps its own bits, Fixed included.
    EXPECT_EQ(mgr->SpecialFlag(), uint32_t{eStatus_Fixed | eStatus_Harm});
    EXPECT_EQ(mgr->SpecialFlagsByStatusID().at(100), 0u);

    // Nothing present: true, and the record handed in is destroyed.
    Rec* none = Make(101, 1, 7);
    const uint32_t noneID = none->ID;
    EXPECT_TRUE(mgr->RemoveStatus(none));
    EXPECT_EQ(Rec::GetPlayerStatusData(noneID), nullptr);
    EXPECT_EQ(Calls(), "");
}

TEST_F(PlayerStatusMgrTest, FlagMasksArePerStatusIdAndTheWordIsTheirUnion) {
    // Two ids fixing the unit: removing one clears its own mask only.
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 7)));
    ASSERT_TRUE(mgr->AddStatus(Make(101, 1, 7)));
    ASSERT_TRUE(mgr->RemoveStatus(Make(100, 1, 7)));
    EXPECT_EQ(mgr->SpecialFlagsByStatusID().at(100), 0u);
    EXPECT_TRUE(mgr->HaveSpecialEffect(uint32_t{eStatus_Fixed}));
    mgr->Clear();

    // Two records of one id from two sources share the mask: removing the first clears the bit
    // for both, and the word loses it unless another id sets it.
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 7)));
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 8)));
    ASSERT_TRUE(mgr->RemoveStatus(Make(100, 1, 7)));
    EXPECT_TRUE(mgr->HaveStatus(100));
    EXPECT_FALSE(mgr->HaveSpecialEffect(uint32_t{eStatus_Fixed}));
    ASSERT_TRUE(mgr->AddStatus(Make(101, 1, 7)));
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 9)));
    ASSERT_TRUE(mgr->RemoveStatus(Make(100, 1, 8)));
    EXPECT_TRUE(mgr->HaveSpecialEffect(uint32_t{eStatus_Fixed}));  // 101 still sets it
}

TEST_F(PlayerStatusMgrTest, ClearTellsTheScriptsLastFirstAndEmptiesEverything) {
    Rec* a = Make(100, 1, 7);
    Rec* b = Make(300, 1, 8);
    ASSERT_TRUE(mgr->AddStatus(a));
    ASSERT_TRUE(mgr->AddStatus(b));
    const uint32_t aID = a->ID, bID = b->ID;
    Calls();
    mgr->Clear();
    EXPECT_TRUE(mgr->Statuses().empty());
    EXPECT_EQ(mgr->SpecialFlag(), 0u);
    EXPECT_TRUE(mgr->SpecialFlagCounts().empty());
    EXPECT_TRUE(mgr->SpecialFlagsByStatusID().empty());
    EXPECT_EQ(Rec::RegisteredCount(), 0u);
    EXPECT_EQ(Calls(), "remove(42," + std::to_string(bID) + ",300,1,8,0,77) remove(42," +
                           std::to_string(aID) + ",100,1,7,0,77)");
}

TEST_F(PlayerStatusMgrTest, QueriesOverClientEffectsIconsAndTime) {
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 7)));
    Rec* icon = Make(300, 1, 8, 3000, 1000, 4);
    ASSERT_TRUE(mgr->AddStatus(icon));
    EXPECT_EQ(icon->nClientEffect, (1 << 9) | (1 << 14));
    EXPECT_EQ(mgr->HaveStatusClientEffect(PlayerStatusMgr::Status_Effect_Alpha), 300);
    EXPECT_EQ(mgr->GetStatusByClientEffect(PlayerStatusMgr::Status_Effect_NoRunAnimate), icon);
    EXPECT_EQ(mgr->HaveStatusClientEffect(PlayerStatusMgr::Status_Effect_Scale), 0);
    EXPECT_EQ(mgr->GetStatusByClientEffect(41), icon);  // ids modulo 32, as the set was made

    auto buffs = mgr->GetPlayerVisibleBuff();
    ASSERT_EQ(buffs.size(), 1u);
    EXPECT_EQ(buffs[0].ID, icon->ID);
    EXPECT_EQ(buffs[0].nStatusID, 300);
    EXPECT_EQ(buffs[0].uiOverlap, 4);
    EXPECT_EQ(buffs[0].nDurationTime, 3000u);

    SetClock(1750);
    EXPECT_FLOAT_EQ(mgr->GetStatusLeftTimePercent(300), 0.25f);
    EXPECT_EQ(mgr->GetStatusLeftTimePercent(100), 0.0f);  // no duration
    EXPECT_EQ(mgr->GetStatusLeftTimePercent(999), -1e9f);

    LogCapture cap;
    mgr->DebugStatusInfo();
    EXPECT_TRUE(cap.contains(LogType::Error, "当前角色id:42,buffs:,100,300"));

    EXPECT_EQ(mgr->getParentPlayer(), unit);
    EXPECT_EQ(mgr->GetMasterProfessionByID(0), 0u);
    EXPECT_EQ(mgr->GetMasterProfessionByID(123456), 0u);
    ClientCharacterManager* units = ClientCharacterManager::Instance();
    ClientCharacter* master = units->GetOrCreateClientCharacter(77, 0);
    ASSERT_NE(master, nullptr);
    master->m_uProfession = 5;
    EXPECT_EQ(mgr->GetMasterProfessionByID(77), 5u);
    units->ClearCharacter();
    EXPECT_EQ(mgr->GetMasterProfessionByID(77), 0u);
    EXPECT_EQ(PlayerStatusMgr::GetClientEffect({}), 0);
    EXPECT_EQ(PlayerStatusMgr::GetClientEffect({2, 17}), (1 << 2) | (1 << 17));
    EXPECT_TRUE(PlayerStatusMgr::HasClientEffect(1 << 17, PlayerStatusMgr::Status_Effect_StopAnimate));
    EXPECT_EQ(PlayerStatusMgr::GetClientEffect({40}), 1 << 8);
    EXPECT_TRUE(PlayerStatusMgr::HasClientEffect(1 << 8, 40));
    EXPECT_FALSE(PlayerStatusMgr::HasClientEffect(1 << 8, 9));
}

TEST(PlayerStatusResistance, HarmfulControlsNeedEveryOneResisted) {
    PlayerStatusMgr m(nullptr);
    using M = PlayerStatusMgr;
    const uint32_t harm = eStatus_Harm;
    struct Case {
        uint32_t effect;
        uint32_t resist;
        bool remove;
    } cases[] = {
        {eStatus_Fixed, M::eResistance_CannotMove, false},  // not harmful
        {harm, 0xFF, false},                                // harmful, no control
        {harm | eStatus_Fixed, M::eResistance_CannotMove, true},
        {harm | eStatus_Fixed | eStatus_Silence, M::eResistance_CannotMove, false},
        {harm | eStatus_Fixed | eStatus_Silence, M::eResistance_CannotMove | M::eResistance_CannotCast, true},
        {harm | eStatus_NoAttack, M::eResistance_CannotAttack, true},
        {harm | eStatus_Slow, M::eResistance_SpeedDown, true},
        {harm | eStatus_Slow, M::eResistance_CannotMove, false},
        {harm | eStatus_BeFear, M::eResistance_Taunt, true},
        {harm | eStatus_ForceAttack,
         M::eResistance_CannotAttack | M::eResistance_CannotCast | M::eResistance_CannotMove, true},
        {harm | eStatus_ForceAttack, M::eResistance_CannotAttack | M::eResistance_CannotCast, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.NeedRemoveResistanceType(c.effect, c.resist), c.remove)
            << std::hex << c.effect << " " << c.resist;
}

// The class-wide registry and its pooled records.
TEST_F(PlayerStatusMgrTest, RegistryHandsOutIdsAndForgetsDestroyedRecords) {
    Rec* a = Rec::CreatePlayerStatusData();
    Rec* b = Rec::CreatePlayerStatusData();
    EXPECT_NE(a->ID, 0u);
    EXPECT_NE(a->ID, b->ID);
    EXPECT_EQ(Rec::GetPlayerStatusData(a->ID), a);
    EXPECT_EQ(a->nStatusID, -1);
    EXPECT_EQ(a->sLevel, -1);
    EXPECT_EQ(a->pBindSoundEvent, -1);
    const uint32_t aID = a->ID;
    Rec::DestoryPlayerStatusData(aID);
    EXPECT_EQ(Rec::GetPlayerStatusData(aID), nullptr);
    Rec::DestoryPlayerStatusData(aID);  // nothing registered: nothing happens
    Rec::DestoryPlayerStatusData(nullptr);

    // A record destroyed while a manager keeps it leaves that manager's list too.
    Rec* kept = Make(100, 1, 7);
    ASSERT_TRUE(mgr->AddStatus(kept));
    ASSERT_TRUE(mgr->AddStatus(Make(101, 1, 7)));
    Rec::ClearAllData();
    EXPECT_EQ(Rec::RegisteredCount(), 0u);
    EXPECT_TRUE(mgr->Statuses().empty());
    mgr->OnUpdate();
    mgr->Clear();
    Rec* fresh = Rec::CreatePlayerStatusData();
    EXPECT_EQ(fresh->ID, 1u);  // the id source started again
    EXPECT_FALSE(fresh->isExist);
    (void)b;
}

TEST_F(PlayerStatusMgrTest, SnapshotEntriesBecomeStatusesWithTheirTimeLeft) {
    struct Case {
        uint32_t left;
        uint64_t start;  // keep 500 x count 2 = duration 1000, clock 5000
    } cases[] = {{400, 4400}, {1000, 5000}, {1500, 5000}, {0, 4000}};
    SetClock(5000);
    for (const Case& c : cases) {
        CSnapShotSingleBuf e;
        e.ucLevel = 1, e.uSrcID = 9, e.uLastTime = c.left, e.uUiOverlap = 3;
        Rec* r = Rec::CreateFromSnapshot(100, e, kUnit);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->nStatusID, 100);
        EXPECT_EQ(r->sLevel, 1);
        EXPECT_EQ(r->nDurationTime, 1000u);
        EXPECT_EQ(r->dwStartTime, c.start) << "left " << c.left;
        EXPECT_EQ(r->uiOverlap, 3);
        EXPECT_EQ(r->uiSourcePlayerID, 9u);
        EXPECT_EQ(r->uiTagetPlayerID, kUnit);
        r->Destory();
    }
    // A snapshot with three statuses, one missing from the table, restores exactly two.
    CSnapShotBufferData buffers;
    buffers.m_mapBuffer[100].ucLevel = 1;
    buffers.m_mapBuffer[300].ucLevel = 1;
    buffers.m_mapBuffer[777].ucLevel = 1;
    mgr->AddSnapshotStatuses(buffers);
    ASSERT_EQ(mgr->Statuses().size(), 2u);
    EXPECT_TRUE(mgr->HaveStatus(100));
    EXPECT_TRUE(mgr->HaveStatus(300));
    EXPECT_EQ(Rec::RegisteredCount(), 2u);
}

TEST_F(PlayerStatusMgrTest, ExpiryOfASecondRecordAlsoTakesTheFirstOfItsId) {
    // Removal works by status id, so a second record running out takes the first one with it.
    Rec* first = Make(100, 1, 7, 0);
    Rec* second = Make(100, 1, 8, 100, 1000);
    ASSERT_TRUE(mgr->AddStatus(first));
    ASSERT_TRUE(mgr->AddStatus(second));
    const uint32_t firstID = first->ID;
    Calls();
    SetClock(1200);
    mgr->OnUpdate();
    EXPECT_TRUE(mgr->Statuses().empty());
    EXPECT_EQ(Rec::RegisteredCount(), 0u);
    EXPECT_EQ(Calls(), "remove(42," + std::to_string(firstID) + ",100,1,7,0,77)");
}

TEST_F(PlayerStatusMgrTest, ReplacementSlotAnswersForTheFlagTest) {
    ASSERT_TRUE(mgr->AddStatus(Make(100, 1, 7)));
    env.DoString(
        "require('patch').replace('PlayerStatusMgr', 'HaveSpecialEffect', "
        "function(self, flag) return flag == 4 end)");
    EXPECT_TRUE(mgr->HaveSpecialEffect(uint32_t{eStatus_Silence}));
    EXPECT_FALSE(mgr->HaveSpecialEffect(uint32_t{eStatus_Fixed}));
    env.DoString("require('patch').restore('PlayerStatusMgr', 'HaveSpecialEffect')");
    EXPECT_TRUE(mgr->HaveSpecialEffect(uint32_t{eStatus_Fixed}));
}

TEST_F(PlayerStatusMgrTest, ScriptsReachRecordsByIdAndTheManager) {
    Rec* r = Make(300, 1, 7, 3000);
    ASSERT_TRUE(mgr->AddStatus(r));
    env.DoString(R"(
        function Probe(id, m)
          local rec = SPlayerStatusDataOfClient.GetPlayerStatusData(id)
          local buffs = m:GetPlayerVisibleBuff()
          return rec.nStatusID * 1000 + #buffs * 100 + (m:HaveStatus(300, 1) and 1 or 0)
        end)");
    EXPECT_EQ(env.GetGlobalFunction("Probe").Invoke<int>(r->ID, mgr.get()), 300101);

    // The unit's own manager and queues from its script object.
    ASSERT_TRUE(unit->GetStatusMgr()->AddStatus(Make(600, 1, 7)));
    env.DoString(R"(
        function UnitProbe(u)
          local controled = u:IsControled() and 1 or 0
          local same = (u:GetStatusMgr() == u.statusMgr) and 10 or 0
          return controled + same + u:GetActionQueue():Count() * 100
        end)");
    EXPECT_EQ(env.GetGlobalFunction("UnitProbe").Invoke<int>(unit), 11);
}

TEST_F(PlayerStatusMgrTest, MoveSpeedStatusSpeedsTheRegisteredHolderUp) {
    ClientCharacterManager* units = ClientCharacterManager::Instance();
    ClientCharacter* holder = units->GetOrCreateClientCharacter(43, 0x10);  // a monster
    ASSERT_NE(holder, nullptr);
    holder->SetAttribute(CharAttr_BaseMoveSpeed, 4);
    holder->SetAttribute(CharAttr_MoveSpeed, 1);
    holder->SetAttribute(CharAttr_Constitution, 1);
    Rec* r = Make(700, 1, 7);
    r->uiTagetPlayerID = 43;
    ASSERT_TRUE(mgr->AddStatus(r));
    // 4 x (1 + 0.5) = 6 through the final-speed curve: (6 - 4.9) x 0.5 + 4.75.
    EXPECT_FLOAT_EQ(holder->GetFinalMoveSpeed(), 5.3f);
    units->ClearCharacter();
}

// The unit's own manager and queues: made with the unit object, emptied by its pooled life.
TEST_F(PlayerStatusMgrTest, UnitKeepsItsManagerAndQueuesAcrossPoolCycles) {
    PlayerStatusMgr* own = unit->GetStatusMgr();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getParentPlayer(), unit);
    ASSERT_NE(unit->GetActionQueue(), nullptr);
    ASSERT_NE(unit->GetSimulateActionQueue(), nullptr);
    EXPECT_NE(unit->GetActionQueue(), unit->GetSimulateActionQueue());

    ASSERT_TRUE(own->AddStatus(Make(600, 1, 7)));
    EXPECT_TRUE(unit->IsControled());
    ASSERT_TRUE(unit->GetActionQueue()->Push_BeAttacked(SBeAttacked::Get(), 1, "", 0, false));
    ASSERT_TRUE(unit->GetSimulateActionQueue()->Push_SkillAction(SSkillAction::Get(), 2, "", "", "", "", ""));
    Calls();

    unit->Release();
    EXPECT_TRUE(own->Statuses().empty());
    EXPECT_EQ(own->SpecialFlag(), 0u);
    EXPECT_EQ(Rec::RegisteredCount(), 0u);
    EXPECT_EQ(unit->GetActionQueue()->Count(), 0u);
    EXPECT_EQ(unit->GetSimulateActionQueue()->Count(), 0u);
    EXPECT_NE(Calls().find("remove(42,"), std::string::npos);  // the scripts hear of the dropped status

    ClientCharacter* again = ClientCharacter::Get();  // the same record, back from its pool
    ASSERT_EQ(again, unit);
    EXPECT_EQ(again->GetStatusMgr(), own);
    EXPECT_FALSE(again->IsControled());
    again->SetID(kUnit);
}

TEST_F(PlayerStatusMgrTest, UnitFrameStepExpiresStatusesAndRemovalClearsThem) {
    PlayerStatusMgr* own = unit->GetStatusMgr();
    ASSERT_TRUE(own->AddStatus(Make(100, 1, 7, 100, 1000)));
    ASSERT_TRUE(own->AddStatus(Make(101, 1, 7)));
    SetClock(1101);
    unit->UpdatePre(0);
    unit->Update(0);
    EXPECT_FALSE(own->HaveStatus(100));
    EXPECT_TRUE(own->HaveStatus(101));

    unit->DestoryR(0);  // the look goes and the unit back to its pool
    EXPECT_TRUE(own->Statuses().empty());
    EXPECT_EQ(Rec::RegisteredCount(), 0u);
    unit = ClientCharacter::Get();
    unit->SetID(kUnit);
}

}  // namespace

namespace {

// The removal notice may destroy the records it names by id: neither is destroyed a second time
// (a record back in its pool would be handed out twice), and a clear goes on with the others.
TEST_F(PlayerStatusMgrTest, RecordsTheScriptsDestroyOnTheRemovalNoticeAreNotDestroyedAgain) {
    env.DoString(R"(
        StatusManager_RemoveStatus = function(holder, id) SPlayerStatusDataOfClient.DestoryPlayerStatusData(id) end
    )");
    CSharpCallLuaUtil::Init(env);
    Rec* kept = Make(100, 1, 7);
    ASSERT_TRUE(mgr->AddStatus(kept));
    Rec* notice = Make(100, 1, 8);  // a removal notice of another record of the id
    EXPECT_TRUE(mgr->RemoveStatus(notice));
    EXPECT_FALSE(mgr->HaveStatus(100));
    EXPECT_EQ(Rec::RegisteredCount(), 0u);
    // Two fresh records come from two different pooled objects.
    Rec* a = Rec::CreatePlayerStatusData();
    Rec* b = Rec::CreatePlayerStatusData();
    EXPECT_NE(a, b);

    ASSERT_TRUE(mgr->AddStatus(Make(101, 1, 7)));
    ASSERT_TRUE(mgr->AddStatus(Make(200, 1, 7)));
    mgr->Clear();
    EXPECT_TRUE(mgr->Statuses().empty());
    Rec* c = Rec::CreatePlayerStatusData();
    Rec* d = Rec::CreatePlayerStatusData();
    EXPECT_NE(c, d);
    for (Rec* r : {a, b, c, d}) Rec::DestoryPlayerStatusData(r);
}

}  // namespace
