// Records a script keeps: a status record or a unit read as nil once the use they were taken in
// ended, also when the record serves another use, and after the pools freed it.
#include <gtest/gtest.h>

#include "tests/units/ClientCharacterFixture.h"
#include "units/SPlayerStatusDataOfClient.h"
#include "units/StatusActionBindings.h"

namespace {

class KeptRecords : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        StatusActionBindings::Bind(env);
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

}  // namespace
