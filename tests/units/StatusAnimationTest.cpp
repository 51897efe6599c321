// The animations statuses ask of units with real imported models: the status animation and its
// speed, resisted stuns, run and idle substitutions, the status run step, and what their removal
// gives back.
#include <gtest/gtest.h>

#include "UnitModelFixture.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

// Passed to Make as the unit's character type; the monster table row is then found through the
// profession set in SetUp.
constexpr uint16_t kMonster = 0x10;
const std::string kPath = "GameResources/prefabs/monster/status.prefab";

// Builds one monster with a really imported model and lets it idle, so that each test can add
// statuses and read which clip plays and how fast. The status rows cover one behaviour each, and
// the returned records let a test end one status while another stays.
class StatusAnimation : public UnitModelFixture {
protected:
    void SetUp() override {
        UnitModelFixture::SetUp();
        Tables().AddConfigs("dicStatusListData", R"([
            {"nStatusID": 900, "nLevel": 1, "strStatusAnim": "stun", "strEffectType": [12, 1]},
            {"nStatusID": 10901, "nLevel": 1, "strStatusAnim": "freeze", "nStatusAnimOneShot": 1},
            {"nStatusID": 903, "nLevel": 1, "strStatusAnim": "weakrun", "nClientEffect": [15]},
            {"nStatusID": 904, "nLevel": 1, "strStatusAnim": "weakidle", "nClientEffect": [16]},
            {"nStatusID": 905, "nLevel": 1, "strAnimChange": "idle;weakidle|run;weakrun|idle;flyidle"},
            {"nStatusID": 906, "nLevel": 1, "nChangeRunStep": 2},
            {"nStatusID": 907, "nLevel": 1, "nClientEffect": [9]},
            {"nStatusID": 908, "nLevel": 1, "nClientEffect": [8], "strEffectType": [1]}])");
        // The only 500 in these tables, and the divisor that the speed test of status 10901
        // expects.
        Tables().AddConfigs("dicSkill_SkillLevelData",
                            R"([{"nSkillID": 901, "nLevel": 1, "nSkillActPlaySpd_Male": 500}])");
        // Frame ranges include both ends and do not overlap. There is no flyidle clip, though
        // status 905 names one.
        Offer(kPath, ImportModel("status", {{"idle", 0, 29},
                                            {"run", 30, 59},
                                            {"stun", 60, 89},
                                            {"weakidle", 90, 119},
                                            {"weakrun", 120, 149},
                                            {"dead", 150, 164},
                                            {"freeze", 165, 194}}));
        // The path repeats kPath because a raw string cannot use the constant; change both
        // together or the unit finds no model. The run step of 1.25 is the value that removing
        // status 906 must bring back.
        Tables().AddConfigs("dicMonsterData", R"([{"nMonsterID": 2002, "fRunStep": 1.25,
            "strModelPrefabPath": "GameResources/prefabs/monster/status.prefab"}])");
        unit = Make(3, kMonster);
        // Has to match nMonsterID and come before InitModel, which needs the row to know its
        // model.
        unit->SetPlayerProfession(2002);
        unit->InitModel();
        Frame();
        EXPECT_TRUE(unit->GetVornManager() && unit->GetVornManager()->beReadyToUse());
        EXPECT_EQ(Current(unit), "idle");
        mgr = unit->GetStatusMgr();
    }
    // Starts the status now, at level 1 to match the table rows. The manager must accept the
    // record even when its control is resisted: resistance affects the animation, not the adding.
    SPlayerStatusDataOfClient* Add(int32_t id, uint32_t resistance = 0) {
        auto* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = unit->ID();
        r->dwStartTime = Clock();
        r->uResistanceType = resistance;
        EXPECT_TRUE(mgr->AddStatus(r));
        return r;
    }
    float Speed() { return unit->GetVornManager()->getCurrentAnimSpeed(); }
    ClientCharacter* unit = nullptr;
    PlayerStatusMgr* mgr = nullptr;
};

TEST_F(StatusAnimation, StatusAnimationPlaysUnlessAHarmfulStunIsResisted) {
    SPlayerStatusDataOfClient* stun = Add(900, PlayerStatusMgr::eResistance_CannotMove);
    EXPECT_EQ(Current(unit), "idle");  // its every control resisted
    // The resisted record goes first, so that the next one alone decides the animation.
    mgr->RemoveStatus(stun);
    Add(900, PlayerStatusMgr::eResistance_CannotAttack);  // the wrong resistance
    EXPECT_EQ(Current(unit), "stun");
}

TEST_F(StatusAnimation, SpeedIsTheAnimationLengthOverTheStatusSkillsPlaySpeed) {
    Add(10901);
    ASSERT_EQ(Current(unit), "freeze");
    // The clip spans 29 frame steps, which at 30 per second is 966.67 ms, cut to 966; divided by
    // 500 that gives a speed of 1.932.
    EXPECT_FLOAT_EQ(Speed(), 966.0f / 500.0f);  // frames 165 to 194 against 500 ms
}

TEST_F(StatusAnimation, RunAndIdleAnimationsAreReplacedWhileTheStatusLasts) {
    SPlayerStatusDataOfClient* run = Add(903);
    EXPECT_EQ(Current(unit), "idle");  // a run replacement is not played at once
    EXPECT_EQ(unit->GetRunActionName(), "weakrun");
    SPlayerStatusDataOfClient* idle = Add(904);
    EXPECT_EQ(Current(unit), "weakidle");
    EXPECT_EQ(unit->GetIdleActionName(), "weakidle");

    // Asks for a run without naming a clip, so the unit uses the name status 903 put in place.
    unit->playRunAction(1);
    EXPECT_EQ(Current(unit), "weakrun");
    mgr->RemoveStatus(run);
    EXPECT_EQ(unit->GetRunActionName(), "run");
    EXPECT_EQ(Current(unit), "weakidle");  // not moving: back to the idle of the moment
    mgr->RemoveStatus(idle);
    EXPECT_EQ(unit->GetIdleActionName(), "idle");
    EXPECT_FLOAT_EQ(unit->GetIdleActionSpeed(), 1);
    EXPECT_EQ(Current(unit), "idle");
}

// The row holds "from;to" pairs split by "|". It lists idle twice, and the first pair wins: idle
// becomes weakidle, not flyidle.
TEST_F(StatusAnimation, SubstitutionsSwitchTheIdleAndRunNamesAndEveryRequest) {
    SPlayerStatusDataOfClient* weak = Add(905);
    EXPECT_EQ(Current(unit), "weakidle");  // it was idling
    EXPECT_EQ(unit->GetIdleActionName(), "weakidle");
    EXPECT_EQ(unit->GetRunActionName(), "weakrun");
    unit->PlayAnimate("run", true, false, 1, 0, 3, 0, false, 0);
    EXPECT_EQ(Current(unit), "weakrun");  // requests by the plain name are substituted
    EXPECT_EQ(mgr->GetStatusSwitchAction(unit, "idle"), "weakidle");
    // A name that is already a replacement, or that has no pair, comes back unchanged.
    EXPECT_EQ(mgr->GetStatusSwitchAction(unit, "weakidle"), "weakidle");
    EXPECT_EQ(mgr->GetStatusSwitchAction(unit, "stun"), "stun");

    mgr->RemoveStatus(weak);
    EXPECT_EQ(unit->GetIdleActionName(), "idle");
    EXPECT_EQ(unit->GetRunActionName(), "run");
    EXPECT_EQ(Current(unit), "run");  // it was running the replacement: back to its own run
}

TEST_F(StatusAnimation, RunStepChangesTheRunSpeedAndReplaysARunningUnit) {
    // Run speed is the move speed over the run step: 5 / 1.25 = 4 with the monster's own step, 5 /
    // 2 = 2.5 under status 906.
    unit->SetFinalMoveSpeed(5.0f);
    unit->playRunAction(1);
    ASSERT_FLOAT_EQ(unit->GetRunStep(), 1.25f);  // the monster's own
    ASSERT_EQ(Current(unit), "run");
    SPlayerStatusDataOfClient* step = Add(906);
    EXPECT_FLOAT_EQ(unit->GetRunStep(), 2.0f);
    EXPECT_TRUE(unit->GetUpdateRunSpeed());
    EXPECT_FLOAT_EQ(unit->GetRunActionSpeed(), 2.5f);
    // The clip already playing must take the new speed too, not just the next run request.
    EXPECT_FLOAT_EQ(Speed(), 2.5f);
    mgr->RemoveStatus(step);
    EXPECT_FLOAT_EQ(unit->GetRunStep(), 1.25f);
    EXPECT_FALSE(unit->GetUpdateRunSpeed());
    EXPECT_FLOAT_EQ(Speed(), 4.0f);
}

TEST_F(StatusAnimation, NoRunStatusAndFixedIdleStatusReturnTheUnitToItsOwnActions) {
    // Starts from a clip that is neither idle nor run, so both a refused run and a return to idle
    // can be seen.
    unit->PlayAnimate("stun", true, false, 1, 0, 3, 0, false, 0);
    SPlayerStatusDataOfClient* still = Add(907);
    unit->PlayAnimate("run", true, false, 1, 0, 3, 0, false, 0);
    EXPECT_EQ(Current(unit), "stun");  // only "dead" plays under it
    // The run refused earlier is not made up for; the unit goes to idle.
    mgr->RemoveStatus(still);
    EXPECT_EQ(Current(unit), "idle");

    unit->PlayAnimate("stun", true, false, 1, 0, 3, 0, false, 0);
    // Here adding the status is what brings the idle back, whereas 907 left the stun playing until
    // its removal.
    Add(908);  // fixed, with the idle client effect
    EXPECT_EQ(Current(unit), "idle");
}

}  // namespace
