/*
 * Checks a queue of pending skill and hit entries, which are handed out once the clock reaches
 * their begin time. Entries and their payloads come from object pools: a push takes over the
 * caller's payload, a pop passes the entry to the caller, and Destory or Clear returns it to the
 * pools. The clock is shared by the whole process and is set by hand, so due times are exact.
 * Later tests drive the same queue from Lua and replace its methods there. A last test covers the
 * small records kept beside the queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ClassObjPool.h"
#include "core/TimeManager.h"
#include "engine/EngineLog.h"
#include "lua/LuaEnv.h"
#include "lua/LuaObject.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/CActionQueue.h"
#include "units/SAction.h"
#include "units/StatusActionBindings.h"

namespace {

// Sets the time that the queue reads through GetGameFrameTime. Nothing else in these tests
// advances it.
void SetClock(uint32_t ms) {
    TimeManager::Instance()->m_uAccTime = ms;
}

// Counts the free records of type T. A pool that does not exist yet counts as 0 and is not created
// by asking.
template <class T>
size_t Resting() {
    return ClassObjPool<T>::instance ? ClassObjPool<T>::instance->pool.size() : 0;
}

// The payload comes from the pool, and an accepted push hands it to the queue entry. The caller
// may still read it through its own pointer while the entry lives.
SSkillAction* SkillPayload(uint32_t skillID, uint32_t target = 0) {
    SSkillAction* s = SSkillAction::Get();
    s->unSkillID = skillID;
    s->unTargetID = target;
    return s;
}

SBeAttacked* HitPayload(uint32_t skillID) {
    SBeAttacked* b = SBeAttacked::Get();
    b->SkillID = skillID;
    return b;
}

// Each test starts at time 1000 with an empty queue, so an entry pushed with delay d is due at
// 1000 + d.
class ActionQueueTest : public ::testing::Test {
protected:
    void SetUp() override { SetClock(1000); }
    void TearDown() override {
        // Returns whatever the test left queued to the pools. The clock is reset after it because
        // later tests share the same TimeManager.
        q.Clear();
        SetClock(0);
    }
    CActionQueue q;
};

TEST_F(ActionQueueTest, HeadNotDueGoesToTheBackAndLetsTheNextOneThrough) {
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(7), 1, "", 500, false));            // due at 1500
    ASSERT_TRUE(q.Push_SkillAction(SkillPayload(8), 2, "atk", "", "", "", ""));  // due now
    SAction* a = nullptr;
    // One call looks at the head only. It moves the late entry to the back and answers false,
    // although the entry behind it is already due. The next call finds that one.
    EXPECT_FALSE(q.PopNextAction(a));
    EXPECT_EQ(a, nullptr);
    ASSERT_EQ(q.Count(), 2u);
    EXPECT_EQ(q.At(0)->uiSkillReplyId, 2u);  // the late hit moved behind the skill action
    ASSERT_TRUE(q.PopNextAction(a));
    EXPECT_EQ(a->GetType(), Act_SkillAction);
    EXPECT_EQ(a->GetSkillInfo()->unSkillID, 8u);
    // A popped entry belongs to the caller, who has to return it to the pool.
    a->Destory();
    EXPECT_EQ(q.Count(), 1u);
}

TEST_F(ActionQueueTest, DueFromBeginTimeOnInclusive) {
    // A hit with hit-point time 250 pushed at 1000 is due from 1250 on.
    struct Case {
        uint32_t now;
        bool due;
    } cases[] = {{1000, false}, {1249, false}, {1250, true}, {1251, true}};
    for (const Case& c : cases) {
        SetClock(1000);
        ASSERT_TRUE(q.Push_BeAttacked(HitPayload(3), 9, "hit.txt", 250, true));
        SetClock(c.now);
        SAction* a = nullptr;
        // When the entry is not due it goes back into the queue, so Clear at the end of the loop
        // is what gives the next case an empty queue.
        EXPECT_EQ(q.PopNextAction(a), c.due) << "now " << c.now;
        if (a) {
            // The serial number is the time of the push, and the begin time adds the delay: 1000 +
            // 250 = 1250.
            EXPECT_EQ(a->GetSerialNo(), 1000u);
            EXPECT_EQ(a->GetBeginRunTime(), 1250u);
            EXPECT_TRUE(a->bFromClient);
            EXPECT_EQ(a->GetEffectPath(), "hit.txt");
            a->Destory();
        }
        q.Clear();
    }
}

TEST_F(ActionQueueTest, RequeuedEntryKeepsItsTimesButNotItsPushTime) {
    ASSERT_TRUE(q.Push_SkillAction(SkillPayload(1), 4, "", "", "", "", ""));
    SAction* a = nullptr;
    ASSERT_TRUE(q.PopNextAction(a));
    SetClock(1300);
    // Pushing a popped entry again stamps a new push time of 1300. The serial number and begin
    // time stay at 1000, so the entry is still due and its wait does not start over.
    ASSERT_TRUE(q.Push_Action(a));
    EXPECT_EQ(a->dwSerialNo, 1000u);
    EXPECT_EQ(a->dwBeginRunTime, 1000u);
    EXPECT_EQ(a->dwPushTime, 1300u);
    EXPECT_FALSE(q.Push_Action(nullptr));
    EXPECT_EQ(q.Count(), 1u);
}

TEST_F(ActionQueueTest, AnEntryIsInOneQueueAtMostAndLeavesItWhenDestroyed) {
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(1), 1, "", 0, false));
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(2), 2, "", 0, false));
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(3), 3, "", 0, false));
    SAction* middle = q.At(1);
    LogCapture cap;
    EXPECT_FALSE(q.Push_Action(middle));  // queued twice would be destroyed twice
    CActionQueue other;
    // The refusal depends on the entry being queued anywhere, not only in the queue that is asked.
    // Each refusal logs one error, hence the count of 2 below.
    EXPECT_FALSE(other.Push_Action(middle));
    EXPECT_EQ(cap.count(LogType::Error), 2u);
    EXPECT_EQ(q.Count(), 3u);

    middle->Destory();  // a script destroying a queued entry
    // Destroying the middle entry closes the gap, and the entries around it keep their order.
    ASSERT_EQ(q.Count(), 2u);
    EXPECT_EQ(q.At(0)->uiSkillReplyId, 1u);
    EXPECT_EQ(q.At(1)->uiSkillReplyId, 3u);

    SAction* a = nullptr;
    ASSERT_TRUE(q.PopNextAction(a));
    ASSERT_TRUE(other.Push_Action(a));  // popped: free to go anywhere
    EXPECT_EQ(other.Count(), 1u);
}

TEST_F(ActionQueueTest, SkippedHeadIsDroppedEvenWhenNotDue) {
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(2), 1, "", 10000, false));
    // The skip mark is tested before the due time, so this entry goes although it is not due until
    // 11000.
    q.At(0)->bSkip = true;
    const size_t restingBefore = Resting<SAction>();
    SAction* a = nullptr;
    // False here does not mean that the queue is unchanged: the skipped entry was removed and
    // returned to its pool.
    EXPECT_FALSE(q.PopNextAction(a));
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(Resting<SAction>(), restingBefore + 1);
    EXPECT_FALSE(q.PopNextAction(a));  // empty
    EXPECT_FALSE(q.PopAction());
}

TEST_F(ActionQueueTest, QueueingSwapsInTheCallersPayloadAndResetsTheOther) {
    SSkillAction* mine = SkillPayload(55, 12);
    mine->eActionType = eSkillActionType_PreFire;
    ASSERT_TRUE(q.Push_SkillAction(mine, 77, "cast", "", "trace", "", "point"));
    SAction* a = q.At(0);
    // The queue keeps the very object it was given and does not copy it, so the pointers must be
    // equal.
    EXPECT_EQ(a->GetSkillInfo(), mine);
    EXPECT_EQ(a->uiSkillReplyId, 77u);
    EXPECT_EQ(a->GetActionName(), "cast");
    EXPECT_EQ(a->GetEffectPath(), "");  // empty texts keep the defaults
    EXPECT_EQ(a->strTraceEffectPath, "trace");
    EXPECT_EQ(a->strTargetEffectPath, "");
    EXPECT_EQ(a->strSelectPointEffect, "point");
    ASSERT_NE(a->GetAttackInfo(), nullptr);  // the fresh hit payload stays, in its reset state
    EXPECT_EQ(a->GetAttackInfo()->GetSkillID(), 0u);

    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(66), 78, "", 0, false));
    SAction* b = q.At(1);
    EXPECT_EQ(b->GetAttackInfo()->GetSkillID(), 66u);
    ASSERT_NE(b->GetSkillInfo(), nullptr);
    EXPECT_EQ(b->GetSkillInfo()->unSkillID, 0u);  // a hit entry reads skill id 0
    // The PreFire set on the first payload must not show up here, because this entry has its own
    // skill payload in the reset state.
    EXPECT_EQ(b->GetSkillInfo()->eActionType, eSkillActionType_Fire);
}

TEST_F(ActionQueueTest, MissingPayloadIsRefusedAndNothingIsQueued) {
    LogCapture cap;
    // The payload is checked before anything is queued. Each refused call logs one error.
    EXPECT_FALSE(q.Push_SkillAction(nullptr, 1, "a", "", "", "", ""));
    EXPECT_FALSE(q.Push_BeAttacked(nullptr, 2, "", 0, false));
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(cap.count(LogType::Error), 2u);
}

TEST_F(ActionQueueTest, ClearAndReleaseReturnEntriesAndBothPayloads) {
    for (uint32_t i = 0; i < 20; ++i) {  // more than the ring's first size
        ASSERT_TRUE(q.Push_SkillAction(SkillPayload(i), i, "", "", "", "", ""));
        // The growing delay leaves most hits not yet due, which shows that Clear does not look at
        // the time.
        ASSERT_TRUE(q.Push_BeAttacked(HitPayload(i), i, "", i, false));
    }
    ASSERT_EQ(q.Count(), 40u);
    // Each round pushes two entries with the same reply id, so entries 6 and 7 both carry 3. A
    // wrong order after the ring has grown would show here.
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(q.At(i)->uiSkillReplyId, i / 2) << i;
    // The counts are taken after the pushes, because pushing draws records from these pools.
    const size_t actions = Resting<SAction>(), skills = Resting<SSkillAction>(),
                 hits = Resting<SBeAttacked>();
    q.Clear();
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(Resting<SAction>(), actions + 40);
    // Every entry holds both kinds of payload, so 40 entries return 40 of each, although only 20
    // of each kind were pushed.
    EXPECT_EQ(Resting<SSkillAction>(), skills + 40);
    EXPECT_EQ(Resting<SBeAttacked>(), hits + 40);

    // A record taken again is reset, not left with the old use's values.
    SAction* again = SAction::Get();
    EXPECT_EQ(again->stType, A_INTONATE);
    EXPECT_EQ(again->uiSkillReplyId, 0u);
    EXPECT_EQ(again->GetSkillInfo()->unSkillID, 0u);
    EXPECT_EQ(again->GetAttackInfo()->SkillID, 0u);
    again->Destory();
}

TEST_F(ActionQueueTest, RemovalsTakeOnlyTheFirstMatch) {
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(5), 1, "", 0, false));
    ASSERT_TRUE(q.Push_SkillAction(SkillPayload(5), 2, "", "", "", "", ""));
    ASSERT_TRUE(q.Push_SkillAction(SkillPayload(5), 3, "", "", "", "", ""));
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(5), 4, "", 0, false));

    // Reply 1 stands first and is also of skill 5, but it is a hit entry, so this overload passes
    // over it.
    EXPECT_TRUE(q.RemoveAction(5u));  // first skill entry of skill 5: reply 2
    ASSERT_EQ(q.Count(), 3u);
    EXPECT_EQ(q.At(0)->uiSkillReplyId, 1u);
    EXPECT_EQ(q.At(1)->uiSkillReplyId, 3u);
    EXPECT_EQ(q.At(2)->uiSkillReplyId, 4u);

    EXPECT_TRUE(q.RemoveBeAction(5));  // first hit entry of skill 5: reply 1
    ASSERT_EQ(q.Count(), 2u);
    EXPECT_EQ(q.At(0)->uiSkillReplyId, 3u);

    // The return value does not tell whether anything was removed. The unchanged count below does.
    EXPECT_TRUE(q.RemoveAction(99u));  // no match still answers true
    EXPECT_TRUE(q.RemoveBeAction(99));
    EXPECT_EQ(q.Count(), 2u);

    // By entry: the first entry whose skill or hit payload has the entry's skill id.
    SAction* probe = SAction::Get();
    probe->GetSkillInfo()->unSkillID = 5;
    // The probe was never queued and only lends its skill id. Replies 3 and 4 are left, so the
    // first call takes the skill entry 3 and the second takes the hit entry 4.
    EXPECT_TRUE(q.RemoveAction(probe));
    ASSERT_EQ(q.Count(), 1u);
    EXPECT_EQ(q.At(0)->uiSkillReplyId, 4u);
    EXPECT_TRUE(q.RemoveAction(probe));  // matches the hit entry
    EXPECT_EQ(q.Count(), 0u);
    // The probe is still owned by the test after both removals, so it is returned separately.
    probe->Destory();
}

TEST_F(ActionQueueTest, RemoveSkillTargetMarksEveryMatchInPlace) {
    auto reply = std::make_shared<SkillMsg::SSkillReply>();
    // Player 30 is listed twice, to show that every match is marked and not just the first.
    for (uint32_t id : {30u, 31u, 30u}) reply->add_vtargetpeople()->set_uplayerid(id);
    auto other = std::make_shared<SkillMsg::SSkillReply>();
    other->add_vtargetpeople()->set_uplayerid(30);

    SSkillAction* first = SkillPayload(10, 30);
    first->stSkillReply = reply;
    SSkillAction* second = SkillPayload(10, 31);
    second->stSkillReply = reply;  // both entries share the one reply
    SSkillAction* otherSkill = SkillPayload(11, 30);
    otherSkill->stSkillReply = other;
    // This entry has no reply at all. Its own target must still be marked.
    SSkillAction* noReply = SkillPayload(10, 30);
    for (SSkillAction* s : {first, second, otherSkill, noReply})
        ASSERT_TRUE(q.Push_SkillAction(s, 1, "", "", "", "", ""));

    EXPECT_TRUE(q.RemoveSkillTarget(10, 30));
    EXPECT_EQ(q.Count(), 4u);  // nothing removed
    // A removed target is overwritten with the largest 32-bit value and not erased, so entries and
    // reply lists keep their length and positions.
    EXPECT_EQ(first->unTargetID, 0xFFFFFFFFu);
    EXPECT_EQ(second->unTargetID, 31u);
    EXPECT_EQ(noReply->unTargetID, 0xFFFFFFFFu);
    EXPECT_EQ(reply->vtargetpeople(0).uplayerid(), 0xFFFFFFFFu);
    EXPECT_EQ(reply->vtargetpeople(1).uplayerid(), 31u);
    EXPECT_EQ(reply->vtargetpeople(2).uplayerid(), 0xFFFFFFFFu);
    // Another skill's entry and reply are untouched.
    EXPECT_EQ(otherSkill->unTargetID, 30u);
    EXPECT_EQ(other->vtargetpeople(0).uplayerid(), 30u);

    q.Clear();  // the reply outlives the queue: it was only shared
    // The payloads now rest in the pool. They must have let go of the reply on the way there, or
    // the count would still include them.
    EXPECT_EQ(reply.use_count(), 1);
}

TEST_F(ActionQueueTest, SimulationNamesBehaveTheSame) {
    ASSERT_TRUE(q.Push_SkillSimulationAction(SkillPayload(4), 1, "a", "", "", "", ""));
    ASSERT_TRUE(q.Push_SimulationBeAttacked(HitPayload(4), 2, "", 100, false));
    EXPECT_EQ(q.At(0)->GetType(), Act_SkillAction);
    EXPECT_EQ(q.At(1)->GetType(), Act_BeAttacked);
    EXPECT_EQ(q.At(1)->GetBeginRunTime(), 1100u);
}

TEST_F(ActionQueueTest, ReplacedClockSlotDrivesDueTimes) {
    {
        // The inner scope ends the environment before the last check. The queue lives in the
        // fixture, so it outlasts the script that replaced its clock.
        LuaEnv env;
        StatusActionBindings::Bind(env);
        env.DoString(
            "require('patch').replace('CActionQueue', 'GetGameFrameTime', function(self) return 5000 end)");
        ASSERT_TRUE(q.Push_BeAttacked(HitPayload(1), 1, "", 250, false));
        // The push reads the replaced clock as well: 5000 + 250 = 5250.
        EXPECT_EQ(q.At(0)->GetBeginRunTime(), 5250u);
        SAction* a = nullptr;
        EXPECT_FALSE(q.PopNextAction(a));  // the real clock says 1000, the slot says 5000
    }
    // The environment is gone: the built-in clock answers again.
    EXPECT_EQ(q.GetGameFrameTime(), 1000u);
}

TEST_F(ActionQueueTest, ScriptsPopEntriesAndReadTheirPayloads) {
    LuaEnv env;
    StatusActionBindings::Bind(env);
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(12), 5, "fx", 0, false));
    ASSERT_TRUE(q.Push_BeAttacked(HitPayload(13), 6, "fx", 900, false));
    // The C++ out parameter reaches Lua as a second return value after the bool. The script then
    // owns the entry and destroys it itself, after reading the payload.
    env.DoString(R"(
        function Pop(q)
          local ok, a = q:PopNextAction()
          if not ok then return -1 end
          local id = a:GetAttackInfo():GetSkillID() * 10 + a:GetType()
          a:Destory()
          return id
        end)");
    LuaFunction pop = env.GetGlobalFunction("Pop");
    // 12 * 10 + 1 = 121, where the last digit is the type of a hit entry.
    EXPECT_EQ(pop.Invoke<int>(&q), 121);  // skill 12, a hit entry
    EXPECT_EQ(pop.Invoke<int>(&q), -1);   // not due yet: moved to the back
    EXPECT_EQ(q.Count(), 1u);
}

TEST_F(ActionQueueTest, ReplacedPopHandsOutTheScriptsEntry) {
    LuaEnv env;
    StatusActionBindings::Bind(env);
    env.DoString(R"(
        require('patch').replace('CActionQueue', 'PopNextAction', function(self)
          local a = SAction.Get()
          a.uiSkillReplyId = 99
          return true, a
        end))");
    SAction* a = nullptr;
    // The call from C++ goes through the replacement too, and the script's second return value
    // fills the out parameter.
    ASSERT_TRUE(q.PopNextAction(a));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->uiSkillReplyId, 99u);
    // This entry was created by the script and never queued, so the Clear in TearDown would not
    // return it.
    a->Destory();
}

}  // namespace

// Records and queue together: the small records a unit keeps one of each.
#include "units/ActionHitPoint.h"
#include "units/NextAniData.h"

// Each field is first given a value other than its cleared one, such as flag 0 where Clear sets 3.
// A field that Clear forgot would therefore fail its check.
TEST(ActionRecords, NextAniDataClearAndHitPointDefaults) {
    NextAniData d;
    d.strName = "attack";
    d.speed = 2;
    d.flag = 0;
    d.fStartPercent = 0.5f;
    d.bToggleIdle = false;
    d.IsLoop = true;
    d.Clear();
    EXPECT_EQ(d.strName, "");
    EXPECT_EQ(d.speed, 1);
    EXPECT_EQ(d.flag, 3u);
    EXPECT_EQ(d.fStartPercent, 0);
    EXPECT_TRUE(d.bToggleIdle);
    EXPECT_FALSE(d.IsLoop);
    EXPECT_EQ(ActionHitPoint().nHitPointFrame, -1);
}
