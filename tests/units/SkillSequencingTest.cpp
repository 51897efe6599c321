// The skill sequencer: skill results and pre-fire notices turned into entries of the units' queues.
#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigBindings.h"
#include "tests/units/SkillActionFixture.h"
#include "units/ClientCharacterBindings.h"
#include "units/SkillActionBindings.h"
#include "units/StatusActionBindings.h"

namespace {

using Sequencing = SkillActionFixture;

TEST_F(Sequencing, AReplyUpdatesTargetsReportsTheLocalPlayersDamageAndQueuesTheCasterAction) {
    struct Case {
        const char* what;
        uint32_t attacker;
        std::initializer_list<Hit> targets;
        const char* reports;
    } cases[] = {
        // The main role attacks: every non-zero hurt of a hit target is reported.
        {"role attacks", 1, {{3, 50}, {4, 0}, {2, 9, 0x80}}, "hurt(1,3,20,1,50,0)"},
        // Two other units: nothing, unless the target is the main role.
        {"others", 2, {{3, 50}}, ""},
        {"role is hit", 2, {{3, 50}, {1, 7, 4}}, "hurt(2,1,20,1,7,4)"},
    };
    for (const Case& c : cases) {
        auto r = Reply(c.attacker, 20, 1, c.targets);
        for (int i = 0; i < r->vtargetpeople_size(); ++i) r->mutable_vtargetpeople(i)->set_ncurhp(60 + i);
        r->set_nattackercurmp(33);
        ClientCharacter* caster = m->GetClientCharacter(c.attacker);
        ASSERT_TRUE(Seq().SerializerSkillMsg(r)) << c.what;
        EXPECT_EQ(CallsOf("hurt"), c.reports) << c.what;
        EXPECT_FLOAT_EQ(caster->GetAttribute(CharAttr_MP), 33) << c.what;
        // A target entry marked as no hit keeps its values but still names the action's target.
        for (int i = 0; i < r->vtargetpeople_size(); ++i) {
            const auto& t = r->vtargetpeople(i);
            ClientCharacter* u = m->GetClientCharacter(t.uplayerid());
            if ((t.ueffectflag() & 0x80) == 0)
                EXPECT_FLOAT_EQ(u->GetAttribute(CharAttr_HP), 60 + i) << c.what;
        }
        ASSERT_EQ(Q(caster).Count(), 1u) << c.what;
        EXPECT_EQ(SkillAt(caster, 0)->unTargetID, r->vtargetpeople(0).uplayerid()) << c.what;
        Q(caster).Clear();
        a->SetAttribute(CharAttr_HP, 0);
    }
}

TEST_F(Sequencing, TheSkillActionCarriesTheReplyInWorldOrder) {
    auto r = Reply(2, 10, 1, {{3}});
    r->set_nskillposx(2000);  // world z
    r->set_nskillposy(1000);  // world x
    r->set_nsrcposx(-500);
    r->set_nsrcposy(250);
    a->GetMoveMgr()->SetAttackID(5);
    ASSERT_TRUE(Seq().SerializerSkillMsg(r));
    EXPECT_EQ(a->GetMoveMgr()->m_uAttackID, 0xFFFFFFFFu);  // a common attack drops the attack target
    ASSERT_EQ(Q(a).Count(), 1u);
    SAction* e = Q(a).At(0);
    EXPECT_EQ(e->stType, Act_SkillAction);
    EXPECT_EQ(e->uiSkillReplyId, 77u);
    EXPECT_EQ(e->dwBeginRunTime, 1000u);
    EXPECT_EQ(e->strActionName, "attack");
    EXPECT_EQ(e->strEffectPath, "cast");
    EXPECT_EQ(e->strTraceEffectPath, "trace");
    EXPECT_EQ(e->strTargetEffectPath, "hit");
    EXPECT_EQ(e->strSelectPointEffect, "point");
    const SSkillAction& s = *e->skillactioninfo;
    EXPECT_EQ(s.stSkillReply, r);  // shared, not copied
    EXPECT_EQ(s.eActionType, eSkillActionType_Fire);
    EXPECT_FALSE(s.bHasPreFire);
    EXPECT_EQ(s.usSkillActionSpeed, 600);
    EXPECT_EQ(s.dwSpeicalActionFlag, 7u);
    EXPECT_FLOAT_EQ(s.x, 3);
    EXPECT_FLOAT_EQ(s.y, 4);
    EXPECT_FLOAT_EQ(s.vSkillPos.x, 1);
    EXPECT_FLOAT_EQ(s.vSkillPos.y, 2);
    EXPECT_FLOAT_EQ(s.vSkillPos.z, 0);
    EXPECT_FLOAT_EQ(s.vSkillDir.x, 0.25f);
    EXPECT_FLOAT_EQ(s.vSkillDir.y, -0.5f);
    EXPECT_FLOAT_EQ(s.fFlySpeed, 8);
    EXPECT_EQ(s.uiFlyTime, 400u);
    EXPECT_FLOAT_EQ(s.fDownAcceleration, 0.5f);
    EXPECT_EQ(s.dwTraceDelayTime, 30u);
    EXPECT_EQ(s.dwTraceDeadDelayTime, 40u);

    // No target: the action names none.
    ASSERT_TRUE(Seq().SerializerSkillMsg(Reply(2, 20, 1, {})));
    EXPECT_EQ(SkillAt(a, 1)->unTargetID, 0xFFFFFFFFu);
}

TEST_F(Sequencing, RepliesThatQueueNothingOnTheCaster) {
    // Missing rows and an unregistered attacker answer false.
    EXPECT_FALSE(Seq().SerializerSkillMsg(Reply(2, 99, 1, {{3}})));
    EXPECT_FALSE(Seq().SerializerSkillMsg(Reply(2, 20, 3, {{3}})));
    EXPECT_FALSE(Seq().SerializerSkillMsg(Reply(0, 0, 1, {{3}})));
    EXPECT_FALSE(Seq().SerializerSkillMsg(Reply(999, 20, 1, {{3, 10}})));
    EXPECT_FALSE(Seq().SerializerSkillMsg(nullptr));
    // The placeholder attacker answers whether there are targets.
    m->GetErrorPlayer();
    EXPECT_TRUE(Seq().SerializerSkillMsg(Reply(0xFFFFFFFF, 20, 1, {{3}})));
    EXPECT_FALSE(Seq().SerializerSkillMsg(Reply(0xFFFFFFFF, 20, 1, {})));
    // Start point 1 with the first target blocked.
    auto blocked = Reply(2, 20, 1, {{3, 0, 0x100}});
    blocked->set_ustartpoint(1);
    EXPECT_TRUE(Seq().SerializerSkillMsg(blocked));
    EXPECT_FALSE(Seq().PushAction(Tables().GetConfigJsonData_dicSkillBaseData(20),
                                  Tables().GetConfigJsonData_dicSkill_SkillLevelData(20, 1), blocked, false));
    for (ClientCharacter* u : {a, b, c}) EXPECT_EQ(Q(u).Count(), 0u) << u->ID();
}

TEST_F(Sequencing, HitsOnlyAndPairedSkillsQueueOnTheTargets) {
    // Skill type 22, action type 1: hit entries due at once on each registered target, none on the
    // caster; the hit feed's X field is world z.
    auto r = Reply(2, 22, 1, {{3, 40, 0, 2000, 500}, {999, 5}, {4, 6}}, 1);
    // The reply is handled; nothing goes onto the caster's queue.
    EXPECT_TRUE(Seq().SerializerSkillMsg(r));
    EXPECT_EQ(Q(a).Count(), 0u);
    ASSERT_EQ(Q(b).Count(), 1u);
    ASSERT_EQ(Q(c).Count(), 1u);
    SAction* e = Q(b).At(0);
    EXPECT_EQ(e->stType, Act_BeAttacked);
    EXPECT_EQ(e->dwBeginRunTime, 1000u);
    EXPECT_EQ(e->strEffectPath, "trace22");
    EXPECT_FALSE(e->bFromClient);
    const SBeAttacked& h = *e->beattackedinfo;
    EXPECT_EQ(h.TargetPlayerID, 3u);
    EXPECT_EQ(h.AttackPlayerID, 2u);
    EXPECT_EQ(h.nDamage, 40);
    EXPECT_EQ(h.SkillID, 22u);
    EXPECT_FLOAT_EQ(h.fHitFeedPosX, 0.5f);
    EXPECT_FLOAT_EQ(h.fHitFeedPosY, 2.0f);
    EXPECT_FLOAT_EQ(h.fFactor, 1);
    EXPECT_FALSE(h.bShowNum);
    // The target with a hit feed starts its knock-back at once.
    EXPECT_TRUE(b->GetMoveCtrl()->IsAssaultMoving());
    EXPECT_FALSE(c->GetMoveCtrl()->IsAssaultMoving());

    // Skill type 28: the first target acts on the second (marked 0x80), which takes the hit.
    auto paired = Reply(2, 28, 1, {{3}, {4, 12, 0x80}}, 1);
    paired->set_uformulabalancecounts(1);
    Q(b).Clear();
    Q(c).Clear();
    EXPECT_FALSE(Seq().PushAction(Tables().GetConfigJsonData_dicSkillBaseData(28),
                                  Tables().GetConfigJsonData_dicSkill_SkillLevelData(28, 1), paired, false));
    ASSERT_EQ(Q(b).Count(), 1u);
    SAction* act = Q(b).At(0);
    EXPECT_EQ(act->stType, Act_SkillAction);
    EXPECT_EQ(act->strActionName, "");
    EXPECT_EQ(act->strTraceEffectPath, "trace28");
    EXPECT_EQ(act->skillactioninfo->unTargetID, 4u);
    EXPECT_TRUE(act->skillactioninfo->bSkipPlayAction);
    EXPECT_EQ(act->skillactioninfo->dwTraceDeadDelayTime, 9u);
    EXPECT_FLOAT_EQ(act->skillactioninfo->x, 5);  // the acting target's own position
    ASSERT_EQ(Q(c).Count(), 1u);
    EXPECT_EQ(HitAt(c, 0)->nDamage, 12);
    // Without balance counts, or without the mark, nothing.
    Q(b).Clear();
    Q(c).Clear();
    paired->set_uformulabalancecounts(0);
    Seq().SerializerSkillMsg(paired);
    paired->set_uformulabalancecounts(1);
    paired->mutable_vtargetpeople(1)->set_ueffectflag(0);
    Seq().SerializerSkillMsg(paired);
    EXPECT_EQ(Q(b).Count() + Q(c).Count(), 0u);
}

TEST_F(Sequencing, APreFireWindsUpTurnsTheUnitAndTellsTheScripts) {
    // Level 0 counts as 1; the direction comes in as given (the handler swaps the axes).
    ASSERT_TRUE(Seq().SkillPreFire(2, 20, 0, false, 3, 4, 3));
    EXPECT_EQ(Calls(), "prefire(2,3,20,1)");
    ASSERT_EQ(Q(a).Count(), 1u);
    EXPECT_EQ(SkillAt(a, 0)->eActionType, eSkillActionType_PreFire);
    EXPECT_EQ(SkillAt(a, 0)->unTargetID, 3u);
    EXPECT_EQ(SkillAt(a, 0)->unSkillLevel, 1u);
    CSkillPreFireCtrl& p = *a->GetPreFire();
    EXPECT_TRUE(p.getIsAttacking());
    EXPECT_EQ(p.GetTargetID(), 3u);
    EXPECT_FLOAT_EQ(a->GetDir().x, 3);
    EXPECT_FLOAT_EQ(a->GetDir().z, 4);

    // The fire of the wound-up skill is marked as its continuation.
    Seq().SerializerSkillMsg(Reply(2, 20, 1, {{3}}));
    EXPECT_TRUE(SkillAt(a, 1)->bHasPreFire);
    // A fire of another skill first checks the wind-up's timeout.
    Clock(3001);
    Seq().SerializerSkillMsg(Reply(2, 10, 1, {{3}}));
    EXPECT_FALSE(SkillAt(a, 2)->bHasPreFire);
    EXPECT_FALSE(p.getIsAttacking());

    // No direction: no turn; a tower never turns; missing rows or unit answer false.
    ClientCharacter* tower = Unit(6, 0x2000, 1, 1);
    for (ClientCharacter* u : {b, tower}) {
        const Vector3 before = u->GetDir();
        ASSERT_TRUE(Seq().SkillPreFire(u->ID(), 20, 1, true, u == b ? 0 : 5, 0, 0));
        EXPECT_TRUE(u->GetDir().exactlyEquals(before)) << u->ID();
    }
    EXPECT_FALSE(Seq().SkillPreFire(2, 20, 3, true, 1, 1, 3));
    EXPECT_FALSE(Seq().SkillPreFire(2, 99, 1, true, 1, 1, 3));
    EXPECT_FALSE(Seq().SkillPreFire(999, 20, 1, true, 1, 1, 3));

    // The server's break ends the wind-up.
    Seq().SkillPreFire(2, 20, 1, false, 0, 0, 3);
    EXPECT_TRUE(Seq().BreakSkillPreFire(2, 0));
    EXPECT_FALSE(p.getIsAttacking());
    EXPECT_FALSE(Seq().BreakSkillPreFire(999, 20));
}

TEST_F(Sequencing, ASimulatedPreFirePlaysAsTheFireWithItsDamage) {
    ASSERT_TRUE(Seq().SkillPreFireSimulate(2, 20, 2, true, 0, 1, 3, 250));
    EXPECT_EQ(CallsOf("simulate"), "simulate(2,3,20,2)");
    ASSERT_EQ(Q(a).Count(), 1u);
    const SSkillAction& s = *SkillAt(a, 0);
    EXPECT_EQ(s.eActionType, eSkillActionType_Fire);
    EXPECT_EQ(s.stSkillReply->vtargetpeople(0).nhurt(), 250);
    EXPECT_FALSE(a->GetPreFire()->getIsAttacking());
}

TEST_F(Sequencing, SimulatedRepliesGoToTheSimulationQueues) {
    const SkillBaseData* base = Tables().GetConfigJsonData_dicSkillBaseData(22);
    const SkillLevelData* level = Tables().GetConfigJsonData_dicSkill_SkillLevelData(22, 1);
    EXPECT_FALSE(Seq().PushSimulationAction(base, level, Reply(2, 22, 1, {{3}}, 1), false, 0));
    EXPECT_EQ(Q(b).Count(), 0u);
    EXPECT_EQ(b->GetSimulateActionQueue()->Count(), 1u);
    EXPECT_TRUE(Seq().PushSimulationAction(Tables().GetConfigJsonData_dicSkillBaseData(20),
                                           Tables().GetConfigJsonData_dicSkill_SkillLevelData(20, 1),
                                           Reply(2, 20, 1, {{3}}), false, 0));
    EXPECT_EQ(a->GetSimulateActionQueue()->Count(), 1u);
    EXPECT_EQ(Q(a).Count(), 0u);
}

TEST_F(Sequencing, RemovingTheFireOfAWindUpEndsTheCastersAttack) {
    Seq().SkillPreFire(2, 20, 1, false, 0, 0, 3);
    Seq().SerializerSkillMsg(Reply(2, 20, 1, {{3}}));
    Q(a).PopAction();  // the wind-up's own action ran
    ASSERT_TRUE(a->GetPreFire()->getIsAttacking());
    // A skill cut on a unit's queue removes the fire of that skill.
    Q(a).RemoveAction(20u);
    EXPECT_FALSE(a->GetPreFire()->getIsAttacking());
    EXPECT_EQ(Q(a).Count(), 0u);
}

TEST_F(Sequencing, ScriptsReplaceTheSequencersStepsAndReadTheReplies) {
    ClientCharacterBindings::Bind(env);
    StatusActionBindings::Bind(env);
    DataConfigBindings::Bind(env);
    SkillActionBindings::Bind(env);
    env.DoString(R"(
        require('patch').replace('SkillSerializer', 'PushAction', function(self, base, level, reply, pre)
          calls[#calls + 1] = {name = 'push', args = table.pack(base.nSkillType, reply.uSkillID,
                                                                reply:TargetCount(), pre)}
          return false
        end)
        function FirstTarget(unit)
          local q = unit:GetActionQueue()
          local ok, e = q:PopNextAction()
          local s = e.skillactioninfo
          local text = s:GetTarget(0).uPlayerID .. ' ' .. s.stSkillReply.uAttackerID .. ' ' .. tostring(s:GetTarget(5))
          q:Push_Action(e)
          return text
        end)");
    ASSERT_TRUE(Seq().SerializerSkillMsg(Reply(2, 20, 1, {{3}, {4}})));
    EXPECT_EQ(CallsOf("push"), "push(2,20,2,false)");
    EXPECT_EQ(Q(a).Count(), 0u);
    env.DoString("require('patch').restore('SkillSerializer', 'PushAction')");
    Seq().SerializerSkillMsg(Reply(2, 20, 1, {{3}, {4}}));
    EXPECT_EQ(env.GetGlobalFunction("FirstTarget").Invoke<std::string>(a), "3 2 nil");
}

}  // namespace
