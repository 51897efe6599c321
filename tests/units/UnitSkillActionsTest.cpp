// The units' skill and hit actions: the frame step over the action queue, the skill action with
// the hits it queues, the be-attacked action waiting for its projectile, knock-backs and the
// caster's own dash or blink.
#include "battle/AssaultMgr.h"
#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/ClassObjPool.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "tests/units/SkillActionFixture.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManagerBindings.h"

namespace {

// A flying effect whose arrival, hit and reply the test sets.
class FlyingEffect : public EffectBase {
public:
    bool arrived = false;
    uint32_t replay = 0;
    bool HasArrive() override { return arrived; }
    bool IsHit() override { return arrived; }
    uint32_t GetReplayID() override { return replay; }
};

class UnitActions : public SkillActionFixture {
protected:
    void TearDown() override {
        if (CEffectManager::HasInstance()) {
            CEffectManager::Instance()->ClearAllEffect();
            CEffectManager::Instance()->Destroy();
        }
        SkillActionFixture::TearDown();
    }
    // A fire of `skill` on `caster`'s queue, as a reply would give it.
    void Fire(uint32_t caster, uint32_t skill, std::initializer_list<Hit> targets, uint32_t actionType = 0) {
        auto r = Reply(caster, skill, 1, targets, actionType);
        Seq().PushAction(Tables().GetConfigJsonData_dicSkillBaseData(static_cast<int>(skill)),
                         Tables().GetConfigJsonData_dicSkill_SkillLevelData(static_cast<int>(skill), 1), r,
                         false);
    }
    static size_t Count(const std::string& calls, const std::string& name) {
        size_t n = 0;
        for (size_t at = calls.find(name + "("); at != std::string::npos; at = calls.find(name + "(", at + 1))
            ++n;
        return n;
    }
};

TEST_F(UnitActions, AtMostTwoDueEntriesRunPerFrame) {
    for (int i = 0; i < 5; ++i) Fire(2, 20, {});
    size_t ran[3];
    for (size_t& r : ran) {
        a->UpdateActionQueue();
        r = Count(Calls(), "skill");
    }
    EXPECT_EQ(ran[0], 2u);
    EXPECT_EQ(ran[1], 2u);
    EXPECT_EQ(ran[2], 1u);
    EXPECT_EQ(Q(a).Count(), 0u);

    // An entry of skill 3510 is dropped and ends the frame's step.
    Fire(2, 3510, {});
    Fire(2, 20, {});
    a->UpdateActionQueue();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Q(a).Count(), 1u);
    a->UpdateActionQueue();
    EXPECT_EQ(Count(Calls(), "skill"), 1u);
}

TEST_F(UnitActions, TheSkillActionSetsTheTimingTellsTheScriptsAndQueuesTheHits) {
    auto r = Reply(2, 10, 1, {{3, 40, 4, 2000, 1000}, {999, 5}, {1, 6}});
    r->set_nskillposx(2000);
    r->set_nskillposy(1000);
    r->set_fstartpercent(0.25f);
    r->set_uassaultstatus(2);
    r->set_ureplayid(91);
    Seq().SerializerSkillMsg(r);
    Seq().SetTargetEffect(55);
    a->EnablePlayerProperty(PROPERTY_MOVING);
    Calls();
    a->UpdateActionQueue();
    EXPECT_EQ(Calls(), "skill(2,3,10,1,1,0,91,1.0,2.0,0,0.25,2,2,0.0,0.0)");
    EXPECT_FALSE(a->HasPlayerProperty(PROPERTY_MOVING));
    EXPECT_EQ(a->getSkillActAfterShankingTime(), 1800u);
    EXPECT_EQ(a->getNormalActCutTime(), 1300u);
    EXPECT_EQ(a->getUseSkillID(), 10u);
    EXPECT_EQ(Seq().GetTargetEffect(), 0u);  // taken by this action

    // One hit per registered target: the projectile's effect and flight time, the target's
    // knock-back toward world (1, 2), the damage number for the main role.
    ASSERT_EQ(Q(b).Count(), 1u);
    SAction* e = Q(b).At(0);
    EXPECT_EQ(e->strEffectPath, "hit");
    EXPECT_EQ(e->uiSkillReplyId, 91u);
    EXPECT_FALSE(e->bFromClient);
    EXPECT_EQ(e->beattackedinfo->uEffectID, 55u);
    EXPECT_EQ(e->beattackedinfo->uDelayTime, 400u);
    EXPECT_FALSE(e->beattackedinfo->bShowNum);
    EXPECT_TRUE(b->GetMoveCtrl()->IsAssaultMoving());
    EXPECT_EQ(b->GetMoveMgr()->GetMoveType(), Saroq::eMoveType_Assault);
    EXPECT_TRUE(b->GetMoveCtrl()->GetAssaultMgr()->m_v3Dest.exactlyEquals(Vector3(1, 0, 2)));
    ASSERT_EQ(Q(role).Count(), 1u);
    EXPECT_TRUE(HitAt(role, 0)->bShowNum);

    // The hits run when due; nothing is flying, so they report at once.
    b->UpdateActionQueue();
    EXPECT_EQ(Calls(), "hit(2,3,10,1,1,0,4,40,0.0,0.0,0.0,0.0)");
}

TEST_F(UnitActions, HitsOfAPreFireComeFromTheClientAndTheFireEndsTheWindUp) {
    Seq().SkillPreFire(2, 10, 1, false, 0, 0, 3);
    CSkillPreFireCtrl& p = *a->GetPreFire();
    Clock(1500);
    a->UpdateActionQueue();  // the wind-up action: a common attack restarts its timeout
    EXPECT_EQ(p.m_uPreFireStartTime, 1500u);
    EXPECT_EQ(p.uPreFireTimes, 300u);
    ASSERT_EQ(Q(b).Count(), 1u);
    EXPECT_TRUE(Q(b).At(0)->bFromClient);
    EXPECT_TRUE(p.getIsAttacking());
    Seq().SerializerSkillMsg(Reply(2, 10, 1, {{3}}));
    a->UpdateActionQueue();
    EXPECT_FALSE(p.getIsAttacking());
    // A dead caster's action does nothing.
    a->SetDead(true);
    Fire(2, 20, {});
    Calls();
    a->UpdateActionQueue();
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Q(a).Count(), 0u);
}

TEST_F(UnitActions, AHitWaitsForItsProjectileForAtMostFiveFlightTimes) {
    CEffectManager* effects = CEffectManager::Instance();
    effects->OnStartUp();
    FlyingEffect* flying = ClassObjPool<FlyingEffect>::Get();
    flying->setEnabled(true);
    const uint32_t id = effects->RegisterEffect(flying);
    ASSERT_NE(id, 0u);
    struct Case {
        const char* what;
        uint32_t skill, at, replay;
        bool arrived, gone;
        bool reports;
    } cases[] = {
        {"flying", 10, 1200, 0, false, false, false},
        {"arrived", 10, 1300, 0, true, false, true},
        {"effect gone", 10, 1300, 0, false, true, true},
        {"waited too long", 10, 3001, 0, false, false, false},
        {"type 21 flying", 21, 1200, 0, false, false, false},
        // Type 22 waits for the hit of its own reply's effect only.
        {"type 22 not hit", 22, 1200, 91, false, false, false},
        {"type 22 hit", 22, 1200, 91, true, false, true},
        {"type 22 other reply", 22, 1200, 92, false, false, true},
        {"type 2 never waits", 20, 1200, 0, false, false, true},
    };
    for (const Case& c : cases) {
        Clock(1000);
        SBeAttacked* h = SBeAttacked::Get();
        h->SkillID = c.skill;
        h->SkillLevel = 1;
        h->uEffectID = c.gone ? 0xFFFE : id;
        h->uDelayTime = 400;
        Q(b).Push_BeAttacked(h, c.replay, "", 0, false);
        flying->arrived = c.arrived;
        flying->replay = 91;
        Clock(c.at);
        b->UpdateActionQueue();
        EXPECT_EQ(Count(Calls(), "hit"), c.reports ? 1u : 0u) << c.what;
        // Dropped after waiting too long, kept while waiting.
        EXPECT_EQ(Q(b).Count(), c.reports || c.at > 3000 ? 0u : 1u) << c.what;
        Q(b).Clear();
    }
}

TEST_F(UnitActions, KnockBacksSparesBossesAndTowersButTheyStillGetHit) {
    ClientCharacter* boss = Unit(7, 0x10, 0, 0);
    boss->SetMonsterType(eMonsterType_Boss);
    ClientCharacter* tower = Unit(8, 0x2000, 0, 0);
    c->SetMonsterType(eMonsterType_Wild);
    Fire(2, 20, {{7, 1, 0, 2000, 1000}, {8, 1, 0, 2000, 1000}, {4, 1, 0, 2000, 1000}}, 2);
    a->UpdateActionQueue();
    for (ClientCharacter* u : {boss, tower}) {
        EXPECT_FALSE(u->GetMoveCtrl()->IsAssaultMoving()) << u->ID();
        EXPECT_EQ(Q(u).Count(), 1u) << u->ID();
    }
    // Ordinary monsters and heroes are pushed.
    EXPECT_TRUE(c->GetMoveCtrl()->IsAssaultMoving());
}

TEST_F(UnitActions, TheCastersDashOrBlinkFollowsTheSpecialFlag) {
    // Flag 1: a dash toward the point, through walls with status bit 2.
    a->DoSelfPhysics(50, 1, 9, 10, 0.5f, 0x2);
    EXPECT_EQ(a->getAssault_SkillID(), 50u);
    Saroq::AssaultMgr& dash = *a->GetMoveCtrl()->GetAssaultMgr();
    EXPECT_TRUE(a->GetMoveCtrl()->IsAssaultMoving());
    EXPECT_EQ(a->GetMoveMgr()->GetMoveType(), Saroq::eMoveType_Assault);
    EXPECT_TRUE(dash.m_v3Dest.exactlyEquals(Vector3(9, 0, 10)));
    EXPECT_FLOAT_EQ(dash.m_fStartPercent, 0.5f);
    EXPECT_TRUE(dash.getThroughMask());
    EXPECT_FALSE(dash.getHitMaskKeepStatus());

    // Flag 6: at the point at once, facing it; flag 5 and a point at the origin: no move.
    b->DoSelfPhysics(51, 1, 8, 6, 0, 0);
    EXPECT_FLOAT_EQ(b->GetPositionX(), 8);
    EXPECT_FLOAT_EQ(b->GetPositionZ(), 6);
    EXPECT_FALSE(b->GetMoveCtrl()->IsAssaultMoving());
    EXPECT_FLOAT_EQ(b->GetDir().x, 1);  // from (5, 6) toward (8, 6)
    for (auto [skill, x, z] : {std::tuple{52u, 1.0f, 1.0f}, std::tuple{50u, 0.0f, 0.0f}}) {
        c->DoSelfPhysics(skill, 1, x, z, 0, 0);
        EXPECT_FLOAT_EQ(c->GetPositionX(), 7) << skill;
        EXPECT_FALSE(c->GetMoveCtrl()->IsAssaultMoving()) << skill;
    }
}

TEST_F(UnitActions, AUnitRemovedByItsSkillCallbackIsNotTouchedAgain) {
    ClientCharacterBindings::Bind(env);
    ClientCharacterManagerBindings::Bind(env);
    env.DoString(R"(
        SkillActionManager_DoSkillAction = function(id)
          calls[#calls + 1] = {name = 'skill', args = table.pack(id)}
          ClientCharacterManager.Instance():DeleteClientCharacter(id)
        end)");
    CSharpCallLuaUtil::Init(env);
    Fire(2, 20, {{3}});
    Fire(2, 20, {{3}});
    const UnitRef caster(a);
    m->OnUpdate(0.02f);                       // the registry's pass runs the unit's frame
    EXPECT_EQ(CallsOf("skill"), "skill(2)");  // the second entry never ran
    EXPECT_EQ(caster.get(), nullptr);
    EXPECT_EQ(m->GetClientCharacter(2), nullptr);
    EXPECT_EQ(Q(b).Count(), 0u);  // the removed caster queued no hits
    // A new unit on the same record starts with empty queues.
    ClientCharacter* again = Unit(2, 0x40, 0, 0);
    EXPECT_EQ(Q(again).Count(), 0u);
}

}  // namespace
