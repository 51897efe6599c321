// The unit's attribute map, hit flash, transparency, bone dye, scale and size.
#include <gtest/gtest.h>

#include "ClientCharacterFixture.h"
#include "core/DataConfigManager.h"
#include "core/XConfig.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

using Combat = ClientCharacterFixture;

// Drives a unit's combat-facing state by hand and checks each result: attributes, the hit flash,
// alpha, dye, scale, head point and facing. Time moves only when a test sets Clock or steps a
// frame, so thresholds can be tested to the millisecond. Calls() returns the script calls logged
// since it was last read and empties the log. Scale work hangs on PROPERTY_NEEDUPDATESCALE:
// UpdateScale runs while the bit is set and clears it once the scale has settled. The first scale
// tests raise the bit themselves, while the StatusScale tests let real statuses raise it.
TEST_F(Combat, AttributesStoreNonNegativeValues) {
    ClientCharacter* u = Take();
    u->SetAttribute(CharAttr_HP, -5);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_HP), 0);
    // The negative value is stored as 0 and not dropped, so the key exists; a missing key also
    // reads as 0, and only the count tells the two apart.
    EXPECT_EQ(u->playerAttribute().count(CharAttr_HP), 1u);
    u->SetAttribute(CharAttr_MoveSpeed, NAN);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_MoveSpeed), 0);
    u->SetAttribute(int32_t(999), 2.5f);  // any id the server sends
    EXPECT_FLOAT_EQ(u->GetAttribute(int32_t(999)), 2.5f);
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_MaxHP), 0);  // absent
}

TEST_F(Combat, DecorationAttributeSetsTheFlags) {
    ClientCharacter* u = Take();
    // All sixteen flags start on, so the attribute has to clear bits as well as set them: 3 is
    // binary 11, which leaves flags 0 and 1 on and turns 2 to 15 off.
    u->CharacterSetDecorationShow(uint16_t(0xFFFF));
    u->SetAttribute(CharAttr_PlayerDecorationView, 3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(u->GetDecorationShows()[i], i < 2) << i;
    EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_PlayerDecorationView), 3);
}

// The last pair shows the default: a type that is none of the listed powers, here 0, gets the MP
// maximum.
TEST_F(Combat, PowerTypesHaveTheirMaximum) {
    const std::pair<int32_t, int32_t> cases[] = {{CharAttr_SkillEnergy, CharAttr_SkillEnergyMax},
                                                 {CharAttr_SkillDander, CharAttr_SkillDanderMax},
                                                 {CharAttr_SkillDanderEx, CharAttr_SkillDanderExMax},
                                                 {CharAttr_MP, CharAttr_MaxMP},
                                                 {0, CharAttr_MaxMP}};
    for (auto [type, max] : cases) EXPECT_EQ(ClientCharacter::GetPowerTypeMax(type), max) << type;
}

// GetHitType runs 0 idle, 1 hit but not yet drawn, 2 red, 3 white, then 0 again. Red ends 50 ms
// after the latest hit and white 120 ms after it. With the second hit at 10030, that puts the
// changes at 10080 and 10150.
TEST_F(Combat, TwoHitsMakeOneFlashTimedFromTheSecond) {
    ClientCharacter* u = Take();
    Clock(10000);
    u->SetBeAttacking(false);
    EXPECT_EQ(u->GetHitType(), 0);
    u->SetBeAttacking(true);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_BEATTACKING));
    EXPECT_EQ(u->GetHitType(), 1);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 2);  // red from the first frame
    Clock(10030);
    u->SetBeAttacking(true);  // restarts the clock only
    EXPECT_EQ(u->GetHitType(), 2);
    // 79 ms after the first hit but only 49 after the second: red here proves that the second hit
    // moved the start time.
    Clock(10079);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 2);
    Clock(10080);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 3);  // white 50 ms after the second hit
    Clock(10149);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 3);
    Clock(10150);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 0);
    EXPECT_EQ(u->uAttackedTime, 0u);
    EXPECT_TRUE(u->HasPlayerProperty(PROPERTY_BEATTACKING));  // stays after the flash
}

TEST_F(Combat, LeavingTheViewStopsTheFlash) {
    ClientCharacter* u = Take();
    u->SetBeAttacking(true);
    u->UpdateStopCallBack();
    EXPECT_EQ(u->GetHitType(), 0);
    EXPECT_EQ(u->uAttackedTime, 0u);
    // The clock wraps: a flash started just before the wrap still ends.
    Clock(0xFFFFFFF0u);
    u->SetBeAttacking(true);
    Clock(200);
    u->UpdateAttackingStatus();
    EXPECT_EQ(u->GetHitType(), 0);
}

TEST_F(Combat, TransparencyFollowsGrassAndTheAlphaMaximum) {
    ClientCharacter* u = Take();
    u->SetCharType(0x40);
    u->SetPlayerAlphaMax(0.3f);
    u->UpdateTransparent();
    EXPECT_FLOAT_EQ(u->GetTransparent(), 0.3f);
    // Grass sets 0.5 even though the maximum is 0.3, so the maximum does not cap the grass value.
    u->EnablePlayerProperty(PROPERTY_INGRASS);
    u->UpdateTransparent();
    EXPECT_FLOAT_EQ(u->GetTransparent(), 0.5f);
    u->DisablePlayerProperty(PROPERTY_INGRASS);
    // The grass bit is already off, so a living unit would go back to 0.3 here; the unchanged 0.5
    // shows that the update skips the dead.
    u->SetDead(true);
    u->UpdateTransparent();  // the dead fade on their own
    EXPECT_FLOAT_EQ(u->GetTransparent(), 0.5f);
    ClientCharacter* bullet = Take();
    bullet->SetCharType(0x08);
    bullet->UpdateTransparent();
    EXPECT_FLOAT_EQ(bullet->GetTransparent(), 0);
}

TEST_F(Combat, RimLightChangesOnlyOnNewStateUnlessForced) {
    ClientCharacter* u = Take();
    u->SetRimLightColor(true, false);
    EXPECT_TRUE(u->GetRimLightState());
    u->SetRimLightColor(false, false);
    EXPECT_FALSE(u->GetRimLightState());
    // The last argument forces the change through although the state is the same; the reported
    // state must still be false afterwards.
    u->SetRimLightColor(false, true);
    EXPECT_FALSE(u->GetRimLightState());
}

// The dye compares the unit's side with that of the main role at the moment of the call. Side 1
// equals the role's side and gets the first colour, side 2 gets the other. A later change of side
// needs a new SetBoneDyeColor call.
TEST_F(Combat, BoneDyeTakesTheSideColourOfTheMainRole) {
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    ClientCharacter* ally = Take();
    ClientCharacter* enemy = Take();
    role->SetPlayerSide(1);
    ally->SetPlayerSide(1);
    enemy->SetPlayerSide(2);
    ally->SetBoneDyeColor();
    enemy->SetBoneDyeColor();
    EXPECT_FLOAT_EQ(ally->GetBoneDyeColor(), float(XConfig::specificColorMine));
    EXPECT_FLOAT_EQ(enemy->GetBoneDyeColor(), float(XConfig::specificColorOthers));
    ally->SetPlayerSide(2);  // not dyed again until asked
    EXPECT_FLOAT_EQ(ally->GetBoneDyeColor(), float(XConfig::specificColorMine));
}

TEST_F(Combat, ScaleReachesTheRootAndReportsOnChange) {
    ClientCharacter* u = Take();
    u->SetID(3);
    Drop(u);
    // Setting the scale it already has must log nothing, or the scripts would get a report without
    // a change.
    u->SetScale(1);
    u->UpdateValueChangeToLua();
    EXPECT_EQ(Calls(), "");
    u->SetScale(1.5f);
    EXPECT_FLOAT_EQ(u->GetGameObject()->transform()->localScale().y, 1.5f);
    u->UpdateValueChangeToLua();
    // The logged call starts with the unit's id and ends with the new scale.
    EXPECT_EQ(Calls(), "value(3,15,1.5)");
    u->SetModelHight(2);
    // Half of the scaled height: 2 x 1.5 / 2 = 1.5. The two effect scales below stay at 1, so they
    // do not follow the unit scale.
    EXPECT_FLOAT_EQ(u->GetHitPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(u->GetEffectScale(), 1);
    EXPECT_FLOAT_EQ(u->GetBindEffectScale(), 1);
}

TEST_F(Combat, ScaleShrinksBackOverTheStatusTime) {
    // In effectParam the first number is the target scale, the second the grow time and the third
    // the shrink time, both in milliseconds.
    Saroq::DataConfigManager::Instance()->AddConfigs(
        "dicStatusListData", R"([{"nStatusID": 40, "nLevel": 1, "effectParam": [1.5, 500, 600]}])");
    ClientCharacter* u = Take();
    u->SetCharType(0x40);
    u->SetScale(1.5f);
    // No status is added to the unit here, only its id and level are recorded. UpdateScale
    // therefore sees a status that is gone and shrinks, taking the 600 ms from the recorded entry.
    u->RecordScaleStatus(40, 1);
    u->EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    int frames = 0;
    // The cap of 100 makes a bit that never clears fail the frame check below and not hang the
    // run. 600 ms at 60 frames a second is 36 steps.
    while (u->HasPlayerProperty(PROPERTY_NEEDUPDATESCALE) && frames < 100) {
        u->UpdateScale();
        ++frames;
    }
    EXPECT_FLOAT_EQ(u->GetScale(), 1);
    EXPECT_NEAR(frames, 36, 1);  // 0.5 / 36 per frame
    u->EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    u->UpdateScale();  // at 1: the record is dropped
    EXPECT_EQ(u->m_pScaleStatusRecoder_nStatusID, 0);

    // Below 1 it goes back at once; bullets never scale through statuses.
    u->SetScale(0.5f);
    u->EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    u->UpdateScale();
    EXPECT_FLOAT_EQ(u->GetScale(), 1);
    ClientCharacter* bullet = Take();
    bullet->SetCharType(0x08);
    bullet->SetScale(0.5f);
    bullet->EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    bullet->UpdateScale();
    // The bullet keeps its 0.5, yet the bit is cleared, so it does not ask for an update again on
    // later frames.
    EXPECT_FLOAT_EQ(bullet->GetScale(), 0.5f);
    EXPECT_FALSE(bullet->HasPlayerProperty(PROPERTY_NEEDUPDATESCALE));
}

}  // namespace

namespace {

TEST_F(Combat, HeadPointAndItsTimedOffset) {
    ClientCharacter* u = Take();
    u->SetModelHight(2);
    u->SetPosition(Vector3(3, 1, 4));
    // Without an offset the head is at 1.3 model heights: 1 + 1.3 x 2 = 3.6.
    EXPECT_NEAR(u->GetHeadPos().y, 1 + 2.6f, 1e-5);
    EXPECT_FLOAT_EQ(u->GetHeadPos().x, 3);

    // Asks for an offset of 1 reached over 0.5 s. It moves linearly from the offset shown before,
    // so after 0.25 s it reads 0.5, and after 0.5 s it reads 1 and timeCount is back at 0.
    u->StatusSetModelHeight(1, 0.5f);
    EXPECT_NEAR(u->addModelHight(), 0, 1e-5);  // from the offset shown before
    FrameLoop::step(0.25f, 0.25f);
    EXPECT_NEAR(u->addModelHight(), 0.5f, 1e-4);
    FrameLoop::step(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(u->addModelHight(), 1);
    EXPECT_FLOAT_EQ(u->timeCount, 0);
    // With an offset the 1.3 factor is not applied: 1 + 2 + 1 = 4, where the factor would give
    // 4.6.
    EXPECT_NEAR(u->GetHeadPos().y, 1 + 2 + 1, 1e-5);  // model height plus the offset
    // A time of 0 skips the blend, so the offset is gone on the very next read.
    u->StatusSetModelHeight(0, 0);
    EXPECT_FLOAT_EQ(u->addModelHight(), 0);
}

TEST_F(Combat, RootFacingForEffects) {
    ClientCharacter* u = Take();
    // The bit is set before the first SetDir so that the unit may turn.
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    u->SetDir(0, 1, true);
    // The angle is measured from the x axis, so direction (0, 1) gives half pi and (1, 0) gives 0.
    // The quaternion counts from z instead: facing x is a 90 degree turn about y, hence y = sin 45
    // degrees = 0.7071.
    EXPECT_NEAR(u->GetTargetDir(), 1.5707964f, 1e-5);
    u->SetDir(1, 0, true);
    EXPECT_NEAR(u->GetTargetDir(), 0, 1e-5);
    Quaternion q = u->GetQuaternion();
    EXPECT_NEAR(q.y, 0.70710677f, 1e-5);
    // Once the unit is torn down, both reads give neutral values, angle 0 and the identity,
    // instead of the last facing.
    u->OnDestory();
    EXPECT_FLOAT_EQ(u->GetTargetDir(), 0);
    EXPECT_FLOAT_EQ(u->GetQuaternion().w, 1);
}

}  // namespace

namespace {

// Runs the scale and alpha rules through the status manager. Entry 41 has both times, 42 has them
// as zero, 43 leaves them out and has a target below 1, and 44 carries an effect type in place of
// a scale.
class StatusScale : public Combat {
protected:
    void SetUp() override {
        Combat::SetUp();
        Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", R"([
            {"nStatusID": 41, "nLevel": 1, "nClientEffect": [6], "effectParam": [1.5, 500, 600]},
            {"nStatusID": 42, "nLevel": 1, "nClientEffect": [6], "effectParam": [1.5, 0, 0]},
            {"nStatusID": 43, "nLevel": 1, "nClientEffect": [6], "effectParam": [0.5]},
            {"nStatusID": 44, "nLevel": 1, "strEffectType": [24]}])");
        unit = Take();
        unit->SetID(5);
        unit->SetCharType(0x40);
    }
    // The target id must match the 5 given to the unit in SetUp. Callers keep the returned record
    // to remove the status or shorten it later.
    SPlayerStatusDataOfClient* Add(int32_t id) {
        auto* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = 5;
        r->dwStartTime = 1000;
        EXPECT_TRUE(unit->GetStatusMgr()->AddStatus(r));
        return r;
    }
    // Frames while the scale bit stays set, at most `limit`; the statuses raise the bit.
    int Run(int limit = 200) {
        int frames = 0;
        while (unit->HasPlayerProperty(PROPERTY_NEEDUPDATESCALE) && frames < limit) {
            unit->UpdateScale();
            ++frames;
        }
        return frames;
    }
    ClientCharacter* unit = nullptr;
};

TEST_F(StatusScale, GrowsOverTheGrowTimeAndShrinksBack) {
    SPlayerStatusDataOfClient* s = Add(41);
    // 500 ms at 60 frames a second is 30 steps; the way back uses the other time, 600 ms, and so
    // takes 36.
    EXPECT_NEAR(Run(), 30, 1);  // 0.5 / 30 per frame
    EXPECT_FLOAT_EQ(unit->GetScale(), 1.5f);
    // The recorded id is what still leads to the shrink time after the status has been removed.
    EXPECT_EQ(unit->m_pScaleStatusRecoder_nStatusID, 41);
    unit->GetStatusMgr()->RemoveStatus(s);
    EXPECT_NEAR(Run(), 36, 2);
    EXPECT_FLOAT_EQ(unit->GetScale(), 1);
}

TEST_F(StatusScale, ZeroTimesTakeTheTargetAtOnce) {
    SPlayerStatusDataOfClient* s = Add(42);
    EXPECT_EQ(Run(), 1);
    EXPECT_FLOAT_EQ(unit->GetScale(), 1.5f);
    EXPECT_EQ(Run(), 0);  // settled: stays while the status lasts
    EXPECT_FLOAT_EQ(unit->GetScale(), 1.5f);
    unit->GetStatusMgr()->RemoveStatus(s);
    Run();
    EXPECT_FLOAT_EQ(unit->GetScale(), 1);
}

TEST_F(StatusScale, ShrinkingStatusIsTakenAtOnceAndLeftAtOnce) {
    SPlayerStatusDataOfClient* s = Add(43);
    // One frame is enough because a target below 1 is not blended, in either direction.
    EXPECT_EQ(Run(), 1);
    EXPECT_FLOAT_EQ(unit->GetScale(), 0.5f);
    unit->GetStatusMgr()->RemoveStatus(s);
    EXPECT_EQ(Run(), 1);
    EXPECT_FLOAT_EQ(unit->GetScale(), 1);
}

TEST_F(StatusScale, StatusAddedAfterTheUnitSettledGrowsItInItsFrames) {
    // Lets the unit settle first, so the bit is known to be clear and only the new status can
    // raise it again.
    for (int i = 0; i < 5; ++i) unit->Update(1.0f / 60);
    ASSERT_FALSE(unit->HasPlayerProperty(PROPERTY_NEEDUPDATESCALE));
    SPlayerStatusDataOfClient* s = Add(41);
    // 15 frames are 0.25 s of the 0.5 s grow time: 1 + 0.5 x 15 / 30 = 1.25. The tolerance of 0.02
    // allows about one step of 0.0167 either way.
    for (int i = 0; i < 15; ++i) unit->Update(1.0f / 60);
    EXPECT_NEAR(unit->GetScale(), 1.25f, 0.02f);  // half way through the grow time
    for (int i = 0; i < 30; ++i) unit->Update(1.0f / 60);
    EXPECT_FLOAT_EQ(unit->GetScale(), 1.5f);
    // Expiry goes the same way back.
    s->nDurationTime = 1;
    // The status started at 1000 and now lasts 1, so at 5000 it has run out. The 60 frames leave
    // room for the removal and the 36 shrinking steps after it.
    Clock(5000);
    for (int i = 0; i < 60; ++i) unit->Update(1.0f / 60);
    EXPECT_FALSE(unit->GetStatusMgr()->HaveStatus(41));
    EXPECT_FLOAT_EQ(unit->GetScale(), 1);
}

TEST_F(StatusScale, HidingStatusesHalveTheAlphaOutsideGrass) {
    unit->SetPlayerAlphaMax(0.8f);
    unit->UpdateTransparent();
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.8f);
    Add(44);
    ASSERT_TRUE(unit->GetStatusMgr()->HaveSpecialEffect(uint32_t{eStatus_Translucent}));
    unit->UpdateTransparent();
    // The status caps the alpha at 0.5 and does not halve the maximum: 0.8 gives 0.5 and not 0.4,
    // and a maximum of 0.3 stays 0.3. In grass the result would be 0.5 even then.
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.5f);
    unit->SetPlayerAlphaMax(0.3f);
    unit->UpdateTransparent();
    EXPECT_FLOAT_EQ(unit->GetTransparent(), 0.3f);
}

}  // namespace
