// A unit's skill wind-up: its start from the game data, its attacking timeout, its break, its
// place in the unit's pooled life and its script binding.
#include "core/DataConfigManager.h"
#include "tests/units/ClientCharacterFixture.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/SkillActionBindings.h"

namespace {

class PreFire : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        auto* data = Saroq::DataConfigManager::Instance();
        data->AddConfigs("dicSkillBaseData", R"([
            {"nSkillID": 10, "nCommonAttack": 1, "nSkillType": 1},
            {"nSkillID": 20, "nCommonAttack": 0, "nSkillType": 2},
            {"nSkillID": 30, "nCommonAttack": 0}])");
        data->AddConfigs("dicSkill_SkillLevelData", R"([
            {"nSkillID": 10, "nLevel": 1, "strSkillAct": ["attack_1"], "nSkillShakeTime": 300.7},
            {"nSkillID": 20, "nLevel": 2, "strSkillAct": ["skill_a", "skill_b"], "nSkillShakeTime": 50},
            {"nSkillID": 0, "nLevel": 1}])");
    }
};

TEST_F(PreFire, BeginsOnlyForASkillWithBothRows) {
    ClientCharacter* u = Take();
    CSkillPreFireCtrl& p = *u->GetPreFire();
    EXPECT_EQ(p.m_pPlayer, u);
    EXPECT_FALSE(p.IsInPreFire());
    p.SetPreFireEffectID(9);
    p.BeginPreFire(u, 20, 2, 0);
    EXPECT_TRUE(p.getIsAttacking());
    EXPECT_TRUE(p.IsInPreFire());
    EXPECT_EQ(p.GetCurSkillID(), 20u);
    EXPECT_EQ(p.GetCurSkillLevel(), 2u);
    EXPECT_EQ(p.GetPreFireEffectID(), 0u);
    EXPECT_TRUE(p.GetActionName() == "skill_a" || p.GetActionName() == "skill_b") << p.GetActionName();
    EXPECT_EQ(p.m_uPreFireStartTime, 1000u);
    EXPECT_EQ(p.uPreFireTimes, 2000u);
    EXPECT_FALSE(p.bCommonAttack);
    EXPECT_FLOAT_EQ(p.fSnakeTime, 250);
    EXPECT_TRUE(p.m_bWaitForPlay);

    // A skill missing either row, and skill 0 even with a level row, change nothing.
    struct Case {
        uint32_t skill, level;
    } missing[] = {{20, 1}, {30, 1}, {99, 1}, {0, 1}};
    for (const Case& c : missing) {
        p.setIsAttacking(false);
        p.BeginPreFire(u, c.skill, c.level, 0);
        EXPECT_FALSE(p.getIsAttacking()) << c.skill;
        EXPECT_EQ(p.GetCurSkillID(), 20u) << c.skill;
    }
}

TEST_F(PreFire, AttackingTimesOutAfterItsTime) {
    ClientCharacter* u = Take();
    CSkillPreFireCtrl& p = *u->GetPreFire();
    // An ordinary wind-up counts 2000 ms from its start; the clock must pass the end.
    p.BeginPreFire(u, 20, 2, 0);
    p.RecodePreFireTime();  // only common attacks restart their time
    EXPECT_EQ(p.uPreFireTimes, 2000u);
    Clock(3000);
    p.CheckPreFireTimeout();
    EXPECT_TRUE(p.getIsAttacking());
    Clock(3001);
    p.CheckPreFireTimeout();
    EXPECT_FALSE(p.getIsAttacking());
    EXPECT_EQ(p.GetCurSkillID(), 20u);  // the skill stays known until the next clear

    // A common attack counts its shake time + 200 ms (toward zero) from its action's start.
    Clock(5000);
    p.BeginPreFire(u, 10, 1, 0);
    EXPECT_TRUE(p.bCommonAttack);
    Clock(5400);
    p.RecodePreFireTime();
    EXPECT_EQ(p.m_uPreFireStartTime, 5400u);
    EXPECT_EQ(p.uPreFireTimes, 500u);
    Clock(5900);
    p.CheckPreFireTimeout();
    EXPECT_TRUE(p.getIsAttacking());
    Clock(5901);
    p.CheckPreFireTimeout();
    EXPECT_FALSE(p.getIsAttacking());

    // The clock is read toward zero; a clock that is not a number reads 0.
    TimeManager::Instance()->m_fAccTime = 1234.9;
    EXPECT_EQ(p.GetGameFrameTime(), 1234u);
    TimeManager::Instance()->m_fAccTime = std::nan("");
    EXPECT_EQ(p.GetGameFrameTime(), 0u);
}

TEST_F(PreFire, BreakEndsTheWindUpAndTellsTheHook) {
    SkillActionBindings::Bind(env);
    env.DoString(R"(
        require('patch').replace('CSkillPreFireCtrl', 'FinishPreFire', function(self)
          calls[#calls + 1] = {name = 'finish', args = table.pack(self:GetCurSkillID())}
        end))");
    ClientCharacter* u = Take();
    CSkillPreFireCtrl& p = *u->GetPreFire();
    p.BeginPreFire(u, 20, 2, 0);
    p.BreakPreFire(nullptr);  // no unit: nothing
    EXPECT_TRUE(p.getIsAttacking());
    EXPECT_EQ(Calls(), "");
    p.BreakPreFire(u);
    EXPECT_FALSE(p.getIsAttacking());
    EXPECT_EQ(p.GetPreFireEffectID(), 0u);
    EXPECT_EQ(Calls(), "finish(20)");
    // A script's hit notice ends the attacking state too.
    p.setIsAttacking(true);
    p.SkillHit(u, 20);
    EXPECT_FALSE(p.getIsAttacking());
}

TEST_F(PreFire, EveryUseOfAUnitStartsWithoutAWindUp) {
    ClientCharacter* u = Take();
    CSkillPreFireCtrl* p = u->GetPreFire();
    p->BeginPreFire(u, 20, 2, 0);
    p->SetPreFireEffectID(4);
    p->m_iTraceEffectID = 5;
    u->Release();
    EXPECT_FALSE(p->getIsAttacking());  // released: cleared
    EXPECT_EQ(p->GetCurSkillID(), 0u);
    p->BeginPreFire(u, 10, 1, 0);  // even a write between two uses does not survive the take
    ClientCharacter* again = Take();
    ASSERT_EQ(again, u);  // the pool hands the same record back
    EXPECT_EQ(again->GetPreFire(), p);
    EXPECT_FALSE(p->getIsAttacking());
    EXPECT_FALSE(p->IsInPreFire());
    EXPECT_FALSE(p->bCommonAttack);
    EXPECT_EQ(p->m_iTraceEffectID, 0u);
}

TEST_F(PreFire, ScriptsReachTheControllerOfTheUnitInUse) {
    SkillActionBindings::Bind(env);
    ClientCharacter* u = Take();
    u->GetPreFire()->BeginPreFire(u, 10, 1, 0);
    env.DoString(R"(
        function Probe(unit)
          local p = unit:GetPreFire()
          local before = tostring(p:getIsAttacking()) .. ' ' .. p.m_uSkillID .. ' ' .. p.m_strActionName
          p:setIsAttacking(false)
          keep = unit.skillPreFireCtrl
          return before .. ' ' .. tostring(p.m_bIsAttacking) .. ' ' .. tostring(p:IsInPreFire())
        end)");
    EXPECT_EQ(env.GetGlobalFunction("Probe").Invoke<std::string>(u), "true 10 attack_1 false true");
    EXPECT_FALSE(u->GetPreFire()->getIsAttacking());
    u->Release();
    // A box taken during the unit's use reads nil once the use has ended.
    EXPECT_EQ(env.DoStringResult<std::string>("return tostring(keep.m_uSkillID)"), "nil");
}

}  // namespace
