// Animation requests of units on real imported models: the restart and speed rules, the skill cut
// rules and the deferred skill action, the scripts' forms, idle and run (the heroes' deferred
// idle), the queue of requests before the model is ready, mirroring on pets, death and relive.
#include <gtest/gtest.h>

#include "UnitModelFixture.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientFighter.h"
#include "units/ClientPet.h"

namespace {

constexpr uint16_t kPlayer = 0x40;
constexpr uint16_t kMonster = 0x10;
const std::string kPath = "GameResources/prefabs/monster/unit.prefab";

class UnitAnimation : public UnitModelFixture {
protected:
    void SetUp() override {
        UnitModelFixture::SetUp();
        Offer(kPath, UnitModel());
    }
    // A registered unit in view with its model attached and ready.
    ClientCharacter* Ready(uint32_t id, uint16_t type) {
        ClientCharacter* u = Make(id, type);
        u->SetModelPath(kPath);
        u->InitModel();
        EXPECT_TRUE(u->HasInitModel());
        Frame();
        EXPECT_TRUE(u->GetVornManager() && u->GetVornManager()->beReadyToUse());
        return u;
    }
    // The skill in use, as the skill action sets it, with its level row's cut ways.
    void UseSkill(ClientCharacter* u, const std::string& cutWays, int duration = 0) {
        Tables().AddConfigs("dicSkill_SkillLevelData",
                            R"([{"nSkillID": 501, "nLevel": 1, "nSkillDuration": )" +
                                std::to_string(duration) + R"(, "nSkillActCutWays": )" + cutWays + "}]");
        u->m_uUseSkillID = 501;
        u->m_uUseSkillLevel = 1;
    }
    static void Request(ClientCharacter* u, const std::string& name, bool loop = true, float speed = 1) {
        u->PlayAnimate(name, loop, false, speed, 0.0f, 3u, 0.0f, false, 0);
    }
};

TEST_F(UnitAnimation, TheSameRequestStartsOnceAndAnotherSpeedOnlyChangesIt) {
    ClientCharacter* u = Ready(1, kMonster);
    Request(u, "attack_01");
    Frames(5);
    ASSERT_EQ(Current(u), "attack_01");
    CVornManager* vm = u->GetVornManager();
    const float t = vm->GetCurrentAnimTime();
    EXPECT_GT(t, 0.0f);
    Request(u, "attack_01");  // dropped: same action, same speed
    EXPECT_FLOAT_EQ(vm->GetCurrentAnimTime(), t);
    Request(u, "attack_01", true, 2.0f);  // the playing action only changes its speed
    EXPECT_FLOAT_EQ(vm->GetCurrentAnimTime(), t);
    EXPECT_FLOAT_EQ(vm->getCurrentAnimSpeed(), 2.0f);
    EXPECT_EQ(u->lastSpeed, 2000);

    // Names that are no action, or that the model lacks, change nothing but the idle start time.
    for (const char* bad : {"", "null", "NULL", "fly"}) {
        Request(u, bad);
        EXPECT_EQ(u->lastActionName, "attack_01") << bad;
    }
    EXPECT_FALSE(ClientCharacter::IsAnimateName("NULL"));
    EXPECT_EQ(u->GetAnimateTimes("idle"), 966);  // frames 0 to 29
    EXPECT_EQ(u->GetAnimateTimes("fly"), 0);
}

TEST_F(UnitAnimation, ActionLengthsInMilliseconds) {
    Offer("GameResources/prefabs/monster/short.prefab",
          ImportModel("short", {{"idle", 0, 9}, {"cast", 10, 40}}));
    ClientCharacter* u = Make(1, kMonster);
    u->SetModelPath("GameResources/prefabs/monster/short.prefab");
    u->InitModel();
    EXPECT_EQ(u->GetAnimateTimes("cast"), 1000);
    EXPECT_EQ(u->GetAniSquene("cast")->startFrame, 10);
    EXPECT_EQ(u->GetAniSquene("none"), nullptr);
}

TEST_F(UnitAnimation, SkillCutWaysDecideWhatInterruptsTheSkillAction) {
    struct Case {
        const char* cutWays;
        const char* request;
        bool cuts;
    };
    const Case cases[] = {
        {"[2]", "run", true},       {"[2]", "idle", false},      {"[2]", "attack_01", false},
        {"[1]", "attack_01", true}, {"[1]", "run", false},       {"[3]", "idle", true},
        {"[4]", "run", false},      {"[4]", "attack_01", false}, {"[]", "idle", true},
        {"[]", "attack_01", true},  {"[2, 3]", "idle", true},    {"[34]", "run", true},  // 34 is 2 modulo 32
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cutWays) + " " + c.request);
        ClientCharacter* u = Ready(id++, kMonster);
        UseSkill(u, c.cutWays);
        u->PlayAnimate("skill1", false, 0, 1.0f, 0.0f, 3u, 0.0f);  // the scripts' skill form
        EXPECT_TRUE(u->getDoSkillAfterShankingAction());
        Frame();
        ASSERT_EQ(Current(u), "skill1");
        Request(u, c.request);
        EXPECT_EQ(Current(u), c.cuts ? c.request : "skill1");
        // Once another action plays, the guard is gone.
        EXPECT_EQ(u->getDoSkillAfterShankingAction(), !c.cuts);
    }
}

TEST_F(UnitAnimation, TimesEndTheGuardAndTheSkillEndPlaysTheDeferredAction) {
    ClientCharacter* u = Ready(1, kMonster);
    UseSkill(u, "[4]");
    u->PlayAnimate("skill1", false, 0, 1.0f, 0.0f, 3u, 0.0f);
    Frame();
    // Skill actions asked meanwhile wait; a later one replaces the first; idle is dropped.
    Request(u, "attack_01", false);
    Request(u, "attack_02", false, 1.5f);
    Request(u, "idle");
    EXPECT_TRUE(u->GetNextSkillActionPlay());
    EXPECT_EQ(u->GetNextAniData().strName, "attack_02");
    EXPECT_EQ(Current(u), "skill1");
    ASSERT_TRUE(FramesUntil([&] { return Current(u) != "skill1"; }));
    EXPECT_EQ(Current(u), "attack_02");
    EXPECT_FALSE(u->GetNextSkillActionPlay());
    EXPECT_FLOAT_EQ(u->GetVornManager()->getCurrentAnimSpeed(), 1.5f);

    // Without 0x10, passed cut and after-shaking times let anything through.
    ClientCharacter* w = Ready(2, kMonster);
    UseSkill(w, "[2]", 500);
    w->PlayAnimate("skill1", false, 0, 1.0f, 0.0f, 3u, 0.0f);
    const uint32_t now = TimeManager::Instance()->m_uAccTime;
    w->m_uNormalActCutTime = now + 100;
    w->m_uSkillActAfterShankingTime = now + 100;
    EXPECT_FALSE(w->CanPlayAction("idle"));
    w->m_uNormalActCutTime = now - 1;  // passed: enough on its own
    EXPECT_TRUE(w->CanPlayAction("idle"));
    w->m_uNormalActCutTime = now + 100;
    w->m_uSkillActAfterShankingTime = now - 1;
    EXPECT_TRUE(w->CanPlayAction("idle"));
    w->m_uNormalActCutTime = 0;  // no cut time: held while the after-shaking time lasts
    w->m_uSkillActAfterShankingTime = now + 100;
    EXPECT_FALSE(w->CanPlayAction("idle"));
    // "born", "stun" and "dead" are never judged, whatever the case.
    w->m_uSkillActAfterShankingTime = now + 100;
    EXPECT_TRUE(w->CanPlayAction("Dead"));
}

TEST_F(UnitAnimation, ScriptFormsAndBornSpeed) {
    ClientCharacter* u = Ready(1, kMonster);
    u->PlayAnimate("born", false, 1, 3.0f, 0.0f, 3u, 0.0f);
    EXPECT_EQ(u->lastSpeed, 1000);
    Frame();
    EXPECT_EQ(Current(u), "born");
    EXPECT_FLOAT_EQ(u->GetVornManager()->getCurrentAnimSpeed(), 1.0f);

    u->PlayAnimate("run", 2.5f, 3u);  // the looping form
    EXPECT_EQ(Current(u), "run");
    EXPECT_FLOAT_EQ(u->GetVornManager()->getCurrentAnimSpeed(), 2.5f);
    u->SetDead(true);
    u->PlayAnimate("idle", 1.0f, 3u);
    EXPECT_EQ(Current(u), "run");  // nothing while dead
}

TEST_F(UnitAnimation, HeroesGoIdleLaterMonstersAtOnce) {
    ClientCharacter* monster = Ready(1, kMonster);
    Request(monster, "attack_01");
    monster->playIdleAction(1);
    EXPECT_EQ(Current(monster), "idle");

    ClientCharacter* hero = Ready(2, kPlayer);
    Request(hero, "attack_01");
    hero->playIdleAction(1);
    EXPECT_TRUE(hero->getSwitchIdle());
    Frame();
    EXPECT_EQ(Current(hero), "attack_01");
    // Not before 120 ms after the last request, and not while dashing.
    SetClock(hero->getIdleStartTime() + 120);
    hero->UpdateSwitchIdle();
    EXPECT_EQ(Current(hero), "attack_01");
    hero->GetMoveCtrl()->SetIsAssaultMoving(true);
    SetClock(Clock() + 50);
    hero->UpdateSwitchIdle();
    EXPECT_TRUE(hero->getSwitchIdle());
    EXPECT_EQ(Current(hero), "attack_01");
    hero->GetMoveCtrl()->SetIsAssaultMoving(false);
    hero->GetPreFire()->setIsAttacking(true);  // nor during a skill's wind-up
    hero->UpdateSwitchIdle();
    EXPECT_EQ(Current(hero), "attack_01");
    hero->GetPreFire()->setIsAttacking(false);
    hero->UpdateSwitchIdle();
    EXPECT_EQ(Current(hero), "idle");
    EXPECT_FALSE(hero->getSwitchIdle());

    // The frame step runs the switch.
    Request(hero, "attack_02");
    hero->playIdleAction(1);
    EXPECT_TRUE(FramesUntil([&] { return Current(hero) == "idle"; }, 10));
    // A run request clears a pending idle.
    hero->playIdleAction(1);
    hero->playRunAction(1);
    EXPECT_FALSE(hero->getSwitchIdle());
}

TEST_F(UnitAnimation, ResetStateReturnsTheMainRoleToIdle) {
    ClientCharacter* hero = Ready(2, kPlayer);
    Request(hero, "attack_01");
    hero->playIdleAction(1);
    SetClock(Clock() + 200);
    hero->ResetState();
    EXPECT_TRUE(hero->isReconnect);
    EXPECT_EQ(Current(hero), "idle");
}

TEST_F(UnitAnimation, RunSpeedFollowsTheMoveSpeed) {
    ClientCharacter* u = Ready(1, kMonster);
    u->SetRunStep(2.0f);
    u->SetFinalMoveSpeed(5.0f);
    EXPECT_FLOAT_EQ(u->GetRunActionSpeed(), 2.5f);
    u->playRunAction(1);
    EXPECT_EQ(Current(u), "run");
    EXPECT_FLOAT_EQ(u->GetVornManager()->getCurrentAnimSpeed(), 2.5f);
    // Another run name keeps its own speed unless it follows the move speed too.
    u->SetRunActionName("skill2");
    u->playRunAction(0.5f);
    EXPECT_FLOAT_EQ(u->GetRunActionSpeed(), 0.5f);
    u->SetUpdateRunSpeed(true);
    u->playRunAction(0.5f);
    EXPECT_FLOAT_EQ(u->GetRunActionSpeed(), 2.5f);
    u->ResetRunAction();
    EXPECT_EQ(u->GetRunActionName(), "run");
    // A run step of 0 leaves the speed finite.
    u->SetRunStep(0.0f);
    u->UpdateRunActionSpeed();
    EXPECT_TRUE(std::isfinite(u->GetRunActionSpeed()));
    EXPECT_TRUE(u->CheckStatusRunStep(0.005f));
    u->SetStatusRunStep(1.5f);
    EXPECT_FLOAT_EQ(u->GetRunStep(), 1.5f);
}

TEST_F(UnitAnimation, MovementSwitchesBetweenRunAndIdle) {
    ClientCharacter* u = Ready(1, kPlayer);
    u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
    u->_finalmovespeed = 3.0f;
    u->GetMoveCtrl()->PushMoveTo(u, Vector3(2, 0, 0), true, Vector2());
    Frame();
    EXPECT_EQ(Current(u), "run");
    // The path ends: idle (for a hero, on its deferred switch).
    ASSERT_TRUE(FramesUntil([&] { return !u->IsMoving(); }));
    EXPECT_TRUE(FramesUntil([&] { return Current(u) == "idle"; }, 10));

    // A move started during a skill's wind-up does not start the run.
    u->GetPreFire()->setIsAttacking(true);
    u->GetMoveCtrl()->PushMoveTo(u, Vector3(0, 0, 0), true, Vector2());
    u->UpdateMoving();
    EXPECT_TRUE(u->IsMoving());
    EXPECT_EQ(Current(u), "idle");
    u->GetPreFire()->setIsAttacking(false);

    // Dead by property: no switching at all.
    ClientCharacter* d = Ready(2, kMonster);
    d->EnablePlayerProperty(PROPERTY_DEAD | PROPERTY_ENABLE_CHANGDIR);
    d->_finalmovespeed = 3.0f;
    d->GetMoveCtrl()->PushMoveTo(d, Vector3(2, 0, 0), true, Vector2());
    Frames(3);
    EXPECT_TRUE(d->IsMoving());
    EXPECT_EQ(Current(d), "idle");
}

TEST_F(UnitAnimation, MonstersKeepRunningBrieflyAfterTheirRunEnded) {
    ClientCharacter* u = Ready(1, kMonster);
    u->setRunOverTime(Tool::m_startTimeMills);
    u->setOverTime(true);
    Request(u, "run");
    u->UpdateMoving();
    EXPECT_EQ(Current(u), "run");
    Tool::m_startTimeMills += 501;
    u->UpdateMoving();
    EXPECT_EQ(Current(u), "idle");
    EXPECT_FALSE(u->getOverTime());
}

TEST_F(UnitAnimation, RequestsBeforeTheModelIsReadyWaitAndReplay) {
    // Nothing queued: the ready model starts idle.
    ClientCharacter* plain = Make(1, kMonster);
    plain->SetModelPath(kPath);
    plain->InitModel();
    EXPECT_FALSE(plain->GetVornManager()->beReadyToUse());
    Frame();
    Frame();
    EXPECT_EQ(Current(plain), "idle");

    // Asked before: replayed instead.
    const std::string later = "GameResources/prefabs/monster/later.prefab";
    ClientCharacter* u = Make(2, kMonster);
    u->SetModelPath(later);
    Loading(later);
    u->InitModel();
    EXPECT_EQ(u->GetVornManager(), nullptr);
    Request(u, "attack_01", false);
    EXPECT_TRUE(CVornManagerHelper::Instance()->HasAnimationQueue(u->m_nVornManagerID));
    Offer(later, UnitModel("later"));
    ASSERT_NE(u->GetVornManager(), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(Current(u), "attack_01");
    EXPECT_FALSE(CVornManagerHelper::Instance()->HasAnimationQueue(u->m_nVornManagerID));
    // The common-attack rule from the model's attacks.
    EXPECT_EQ(u->GetAttComAnimRule(), int32_t(AttComAnimRule::AttComAnimRule_Random123));
}

TEST_F(UnitAnimation, PetsAndExtraPetsMirrorTheirOwner) {
    ClientCharacter* hero = Ready(1, kPlayer);
    ClientCharacter* pet = ClientPet::Get();
    ClientCharacter* extra = ClientPet::Get();
    hero->pets.push_back(pet);
    hero->extraPets.push_back(extra);
    pet->SetModelPath(kPath);
    pet->InitModel();
    Frame();
    Request(hero, "attack_01", false, 1.25f);
    EXPECT_EQ(pet->lastActionName, "attack_01");
    EXPECT_EQ(extra->lastActionName, "attack_01");
    EXPECT_EQ(extra->lastSpeed, 1250);
    Frame();
    EXPECT_EQ(Current(pet), "attack_01");
    hero->DestoryPets();
    hero->DestoryExtraPets();
}

TEST_F(UnitAnimation, DeathPlaysDeadOnceThenFades) {
    ClientCharacter* u = Ready(1, kMonster);
    u->SetTransparent(1);
    u->GetPreFire()->setIsAttacking(true);
    u->DoDead();
    EXPECT_FALSE(u->GetPreFire()->getIsAttacking());
    Frame();
    EXPECT_EQ(Current(u), "dead");
    EXPECT_TRUE(u->IsDead());
    Request(u, "idle");  // refused while dead
    EXPECT_EQ(u->lastActionName, "dead");
    // The end of "dead" starts the fade, which hides the unit after about 0.9 s.
    ASSERT_TRUE(FramesUntil([&] { return u->m_uDeadTime != 0; }));
    const uint32_t fadeStart = Clock();
    ASSERT_TRUE(FramesUntil([&] { return u->m_uDeadTime == 0; }));
    EXPECT_NEAR(double(Clock() - fadeStart), 900.0, 100.0);
    EXPECT_LE(u->GetTransparent(), 0.1f);
    EXPECT_EQ(u->GetGameObject()->layer(), ClientCharacterManager::GetIgnoreRenderLayer());

    // Relive by the scripts: "born" once.
    u->DoRelive();
    Frame();
    EXPECT_EQ(Current(u), "born");
}

TEST_F(UnitAnimation, FighterRelivePlaysRelive) {
    auto* u = static_cast<ClientFighter*>(Ready(1, kMonster));
    u->SetPlayerDead(true);
    Frame();
    u->OnRelive();
    EXPECT_FALSE(u->IsDead());
    EXPECT_EQ(u->lastActionName, "relive");
    Frame();
    EXPECT_EQ(Current(u), "relive");
}

TEST_F(UnitAnimation, AttackSpeedForCommonAttacksAndDuplicates) {
    ClientCharacter* hero = Make(1, kPlayer);
    hero->m_uCommonAttackSkillID = 10501;
    hero->SetAttribute(CharAttr_AttackSpeed, 150);
    hero->SetAttribute(CharAttr_BaseAttackSpeed, 80);
    EXPECT_FLOAT_EQ(hero->Player_CaluAttackSpeed(10501), 1.2f);
    EXPECT_FLOAT_EQ(hero->Player_CaluAttackSpeed(2851), 1.2f);
    EXPECT_FLOAT_EQ(hero->Player_CaluAttackSpeed(10502), 1.0f);
    ClientCharacter* copy = Make(2, kMonster);
    copy->SetAttribute(CharAttr_AttackSpeed, 150);
    copy->SetAttribute(CharAttr_BaseAttackSpeed, 80);
    EXPECT_FLOAT_EQ(copy->Player_CaluAttackSpeed(7), 1.0f);
    copy->EnablePlayerProperty(PROPERTY_DUPLICATE);
    EXPECT_FLOAT_EQ(copy->Player_CaluAttackSpeed(7), 1.2f);
}

}  // namespace

namespace {

TEST_F(UnitAnimation, ScriptsReachTheRequestForms) {
    ClientCharacterBindings::Bind(env);
    ClientCharacter* u = Ready(1, kMonster);
    env.DoString(R"(
        function skill(u) u:PlayAnimate('skill1', false, 0, 2.0, 0, 3, 0) end
        function loop(u) u:PlayAnimate('attack_02', 1.5, 3) end
        function main(u) u:PlayAnimate('attack_01', true, false, 1.0, 0, 3, 0, false, 0) end
        function ask(u) return u:GetCurrentAnimate() .. ',' .. tostring(u:IsValidAnimate('born')) end
    )");
    env.GetGlobalFunction("skill").Call(u);
    EXPECT_EQ(Current(u), "skill1");
    EXPECT_TRUE(u->getDoSkillAfterShankingAction());
    env.GetGlobalFunction("main").Call(u);
    EXPECT_EQ(Current(u), "attack_01");
    env.GetGlobalFunction("loop").Call(u);
    EXPECT_EQ(Current(u), "attack_02");
    EXPECT_EQ(env.GetGlobalFunction("ask").Invoke<std::string>(u), "attack_02,true");
}

}  // namespace
