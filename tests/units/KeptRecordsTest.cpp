// Records a script keeps: a status record or a unit read as nil once the use they were taken in
// ended, also when the record serves another use, and after the pools freed it.
#include <gtest/gtest.h>

#include "battle/MoveBindings.h"
#include "battle/MoveHandlerBindings.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/SPlayerStatusDataOfClient.h"
#include "units/StatusActionBindings.h"

namespace {

class KeptRecords : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        StatusActionBindings::Bind(env);
        MoveBindings::Bind(env);
        MoveHandlerBindings::Bind(env);
    }
    void TearDown() override {
        SPlayerStatusDataOfClient::ClearAllData();
        ClientCharacterFixture::TearDown();
    }
    std::string Eval(const std::string& expr) {
        return env.DoStringResult<std::string>("return tostring(" + expr + ")");
    }
};

TEST_F(KeptRecords, AStatusRecordReadsNilOnceDestroyedAndReused) {
    env.DoString(R"(
        kept = SPlayerStatusDataOfClient.CreatePlayerStatusData()
        kept.nStatusID = 7
        SPlayerStatusDataOfClient.DestoryPlayerStatusData(kept)
        again = SPlayerStatusDataOfClient.CreatePlayerStatusData()
        again.nStatusID = 9
    )");
    EXPECT_EQ(Eval("again.nStatusID"), "9");
    EXPECT_EQ(Eval("kept.nStatusID"), "nil");
    EXPECT_EQ(Eval("kept == again"), "false");
    EXPECT_THROW(env.DoString("kept:Destory()"), LuaException);
    EXPECT_EQ(Eval("again.nStatusID"), "9");  // the new use is untouched
    SPlayerStatusDataOfClient::ClearAllData();
    ClassObjPoolBase::Dispose();  // the records are freed now
    EXPECT_EQ(Eval("kept.nStatusID"), "nil");
    EXPECT_EQ(Eval("again.nStatusID"), "nil");
}

TEST_F(KeptRecords, AUnitHandedToAReplacementReadsNilAfterItsRelease) {
    // A replacement keeps the unit it was handed (its `self`).
    env.DoString(R"(
        require('patch').replace('ClientCharacter', 'SetName', function(self, name) keptUnit = self end)
    )");
    ClientCharacter* u = Take();
    u->SetID(31);
    u->SetName("a");
    env.DoString("require('patch').restore('ClientCharacter', 'SetName')");
    EXPECT_EQ(Eval("keptUnit.ID"), "31");
    u->Release();
    ClientCharacter* v = Take();
    ASSERT_EQ(v, u);  // the same record, another unit
    v->SetID(32);
    EXPECT_EQ(Eval("keptUnit.ID"), "nil");
    v->Release();
    taken.clear();  // freed next, with its pool
    ClassObjPoolBase::Dispose();
    EXPECT_EQ(Eval("keptUnit.ID"), "nil");
}

TEST_F(KeptRecords, TheUnitsOwnPartsReadNilWithTheUseTheyWereTakenIn) {
    // Parts a unit owns for its whole life serve the next unit of the same record: a script that
    // kept them must not reach the next unit's statuses, queues or movement through them.
    env.DoString(R"lua(
        parts = {":GetStatusMgr()", ":GetActionQueue()", ":GetSimulateActionQueue()", ":GetMoveMgr()",
                 ":GetMoveCtrl()", ":GetMoveCtrl():GetSkipMgr()", ":GetMoveCtrl():GetAssaultMgr()"}
        function keep(unit)
            kept = {}
            for i, get in ipairs(parts) do kept[i] = load("local u = ...; return u" .. get)(unit) end
        end
        function alive()
            local n = 0
            for i = 1, #parts do
                if kept[i] ~= nil and not tostring(kept[i]):find("destroyed") then n = n + 1 end
            end
            return n
        end
    )lua");
    ClientCharacter* u = Take();
    u->SetID(41);
    env.GetGlobalFunction("keep").Call(u);
    EXPECT_EQ(env.DoStringResult<int>("return alive()"), 7);
    u->Release();
    ClientCharacter* v = Take();
    ASSERT_EQ(v, u);  // the same record, and the same parts, now another unit's
    v->SetID(42);
    EXPECT_EQ(env.DoStringResult<int>("return alive()"), 0);
    EXPECT_EQ(Eval("kept[1]"), "PlayerStatusMgr: destroyed");
    EXPECT_THROW(env.DoString("kept[2]:Clear()"), LuaException);
    v->Release();
    taken.clear();  // freed next, with its pool
    ClassObjPoolBase::Dispose();
    EXPECT_EQ(env.DoStringResult<int>("return alive()"), 0);
}

}  // namespace
