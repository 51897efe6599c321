// What a unit's statuses do to its looks: hiding, transparency, and their undoing on removal,
// expiry and clearing.
#include <gtest/gtest.h>

#include "ClientCharacterFixture.h"
#include "core/DataConfigManager.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

// Checks that looks set by a status are undone by each way it can end: removal, expiry and
// clearing. Statuses go straight into the unit's manager, and only visibility and transparency are
// read back.
class StatusLooks : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        // Client effect 10 hides and 14 sets transparency, with effectParam as a percentage: 40
        // gives 0.4. Row 83 leaves the parameter out.
        Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", R"([
            {"nStatusID": 80, "nLevel": 1, "nClientEffect": [10]},
            {"nStatusID": 81, "nLevel": 1, "nClientEffect": [14], "effectParam": [40]},
            {"nStatusID": 82, "nLevel": 1, "nClientEffect": [10, 14], "effectParam": [25]},
            {"nStatusID": 83, "nLevel": 1, "nClientEffect": [14]}])");
        unit = Take();
        unit->SetID(5);
        unit->SetCharType(0x40);
        mgr = unit->GetStatusMgr();
    }
    // The fixed start of 1000 is what expiry is counted from.
    SPlayerStatusDataOfClient* Add(int32_t id, uint64_t duration = 0) {
        auto* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = 5;
        r->dwStartTime = 1000;
        r->nDurationTime = duration;
        EXPECT_TRUE(mgr->AddStatus(r));
        return r;
    }
    bool Hidden() { return unit->HasPlayerProperty(PROPERTY_HIDE); }
    ClientCharacter* unit = nullptr;
    PlayerStatusMgr* mgr = nullptr;
};

TEST_F(StatusLooks, HidingAndTransparencyLastWhileTheStatusDoes) {
    SPlayerStatusDataOfClient* hide = Add(80);
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(unit->IsVisiable());
    SPlayerStatusDataOfClient* alpha = Add(81);
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.4f);
    mgr->RemoveStatus(hide);
    EXPECT_FALSE(Hidden());
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.4f);  // the other status keeps its look
    mgr->RemoveStatus(alpha);
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 1);
}

TEST_F(StatusLooks, ExpiryAndClearUndoTheLooks) {
    Add(82, 500);
    EXPECT_TRUE(Hidden());
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.25f);
    // The status runs from 1000 for 500, so it is over at 1500; the looks change back only when
    // OnUpdate notices this.
    Clock(1600);
    mgr->OnUpdate();
    EXPECT_FALSE(mgr->HaveStatus(82));
    EXPECT_FALSE(Hidden());
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 1);

    Add(82);
    // Clearing has to undo both looks without a removal call for the record.
    mgr->Clear();
    EXPECT_FALSE(Hidden());
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 1);
}

TEST_F(StatusLooks, TransparencyWithoutItsParameterLeavesTheUnitAsItIs) {
    unit->SetTransparent(0.7f);
    SPlayerStatusDataOfClient* r = Add(83);
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.7f);
    mgr->RemoveStatus(r);
    // Removal sets full opacity; the 0.7 from before the status is not brought back.
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 1);
}

}  // namespace
