// The skill and status handlers over real units, status tables and a Lua environment that records
// the callbacks they raise.
#include <gtest/gtest.h>

#include <memory>

#include "battle/AssaultMgr.h"
#include "battle/BattleCommonSkillManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "net/MsgSkillRecords.h"
#include "net/proto/SkillMsg.pb.h"
#include "tests/battle/BattleManagerTestKit.h"
#include "units/CActionQueue.h"
#include "units/PlayerStatusMgr.h"

namespace {

using Saroq::BattleCommonSkillManager;

class SkillHandlers : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        env.DoString(R"(
            local function rec(name)
              return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end
            end
            SkillActionManager_PlayerOnCutSkill = rec('cut')
            SkillManager_OnStatusChangeSkillID = rec('change')
            EventManager_ShowHurt = rec('hurt')
            SkillManager_PlayerSkillReply = rec('reply')
        )",
                     "skills.lua");
        CSharpCallLuaUtil::Init(env);
        sm = BattleCommonSkillManager::Instance();
        Tables().AddConfigs("dicStatusListData", R"([
            {"nStatusID": 400, "nLevel": 1, "dwStatusKeepTime": 1000, "nCounts": 3,
             "strSkillChangeStart": {"sPArrs": [{"a": 1001, "b": 1002}, {"a": 0, "b": 5}]},
             "strSkillChangeEnd": {"sPArrs": [{"a": 7, "b": 8}]}},
            {"nStatusID": 410, "nLevel": 1, "dwStatusKeepTime": 2000, "nCounts": 1, "strEffectType": [1, 12]},
            {"nStatusID": 420, "nLevel": 1, "dwStatusKeepTime": 2000, "nCounts": 1, "nNeedtoSave": 1},
            {"nStatusID": 430, "nLevel": 1, "dwStatusKeepTime": 0, "nCounts": 1}
        ])");
        MonsterEnters(kMonster, 3001);
        Calls();
    }
    void TearDown() override {
        if (BattleCommonSkillManager::HasInstance()) BattleCommonSkillManager::Instance()->Destroy();
        BattleFixture::TearDown();
    }
    static SkillMsg::SStatusNotice Notice(uint32_t status, uint32_t state, uint32_t lastTime,
                                          uint32_t resistance = 0) {
        SkillMsg::SStatusNotice n;
        n.set_ustatus(status);
        n.set_ustatuslevel(1);
        n.set_ustatetype(state);
        n.set_ulasttime(lastTime);
        n.set_uresistancetype(resistance);
        n.set_uoverlap(1);
        return n;
    }
    // A status notice as the hub hands it over: the decoded record attached to the buffer.
    void SendStatus(uint32_t unit, const SkillMsg::SStatusNotice& n) {
        Message msg;
        auto r = msg.To(unit);
        r->protodata = std::make_shared<SkillMsg::SStatusNotice>(n);
        sm->CallBack_NotifyStatus(r.get());
    }
    const SPlayerStatusDataOfClient* StatusOn(uint32_t unit, int32_t status) {
        ClientCharacter* u = m->GetClientCharacter(unit);
        if (u == nullptr) return nullptr;
        for (const SPlayerStatusDataOfClient* s : u->GetStatusMgr()->Statuses())
            if (s->nStatusID == status) return s;
        return nullptr;
    }

    static constexpr uint32_t kMonster = 70;
    BattleCommonSkillManager* sm = nullptr;
};

TEST_F(SkillHandlers, StartNoticeAddsTheStatusAndTellsOnlyTheMainRolesSkillChanges) {
    SendStatus(kRole, Notice(400, 0, 1200));
    const SPlayerStatusDataOfClient* s = StatusOn(kRole, 400);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nDurationTime, 3000u);
    EXPECT_EQ(s->dwStartTime, 50000u - 1800u);
    EXPECT_EQ(s->uiSourcePlayerID, kRole);  // no source: the target itself
    EXPECT_EQ(CallsOf("change"), "change(1001,1002,3000,0,400)");

    SendStatus(kMonster, Notice(400, 0, 1200));
    EXPECT_NE(StatusOn(kMonster, 400), nullptr);
    EXPECT_EQ(CallsOf("change"), "");

    // The finish removes it and reports the end list.
    SendStatus(kRole, Notice(400, 2, 0));
    EXPECT_EQ(StatusOn(kRole, 400), nullptr);
    EXPECT_EQ(CallsOf("change"), "change(7,8,3000,2,400)");
}

TEST_F(SkillHandlers, StartTimesFollowTheTimeLeft) {
    // More time left than the full duration: the start lies after now; an update starts now.
    SendStatus(kMonster, Notice(410, 0, 2500));
    ASSERT_NE(StatusOn(kMonster, 410), nullptr);
    EXPECT_EQ(StatusOn(kMonster, 410)->dwStartTime, 50500u);
    SendStatus(kRole, Notice(410, 1, 2500));
    ASSERT_NE(StatusOn(kRole, 410), nullptr);
    EXPECT_EQ(StatusOn(kRole, 410)->dwStartTime, 50000u);
    // An update of a saved status keeps ten times the duration.
    SendStatus(kMonster, Notice(420, 1, 500));
    ASSERT_NE(StatusOn(kMonster, 420), nullptr);
    EXPECT_EQ(StatusOn(kMonster, 420)->nDurationTime, 20000u);
    // A row without a keep time lasts until removed; a huge time left wraps as the server counts it.
    SendStatus(kMonster, Notice(430, 0, 0xFFFFFFFFu));
    ASSERT_NE(StatusOn(kMonster, 430), nullptr);
    EXPECT_EQ(StatusOn(kMonster, 430)->nDurationTime, 0u);
    EXPECT_EQ(StatusOn(kMonster, 430)->dwStartTime, 50000u - 1u);
}

TEST_F(SkillHandlers, FullyResistedHarmfulStatusIsRemovedAtOnce) {
    SendStatus(kMonster, Notice(410, 0, 1000, 0x8));  // cannot-move resisted: gone
    EXPECT_EQ(StatusOn(kMonster, 410), nullptr);
    SendStatus(kMonster, Notice(410, 0, 1000, 0x4));  // only cannot-cast resisted: stays
    EXPECT_NE(StatusOn(kMonster, 410), nullptr);
}

TEST_F(SkillHandlers, NoticesThatChangeNothing) {
    SendStatus(kMonster, Notice(400, 7, 100));  // unknown state type
    SendStatus(kMonster, Notice(999, 0, 100));  // no table row
    SendStatus(9999, Notice(400, 0, 100));      // unit not in sight
    Message msg;
    auto wrong = msg.To(kMonster);
    wrong->protodata = std::make_shared<SkillMsg::SSkillReply>();  // another record attached
    sm->CallBack_NotifyStatus(wrong.get());
    EXPECT_TRUE(m->GetClientCharacter(kMonster)->GetStatusMgr()->Statuses().empty());
    EXPECT_EQ(m->GetClientCharacter(9999), nullptr);
    EXPECT_EQ(Calls(), "");
}

TEST_F(SkillHandlers, FakeStatusAppliesAStartNoticeThroughTheManager) {
    m->GetClientCharacter(kMonster)->FakeStatus(kRole, kMonster, 400, 1);
    const SPlayerStatusDataOfClient* s = StatusOn(kMonster, 400);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->uiSourcePlayerID, kRole);
    EXPECT_EQ(s->uiTagetPlayerID, kMonster);
    // A fresh status: it starts now and lasts its whole duration.
    EXPECT_EQ(s->dwStartTime, 50000u);
    PlayerStatusMgr* statuses = m->GetClientCharacter(kMonster)->GetStatusMgr();
    for (uint32_t at : {50001u, 53000u}) {
        TimeManager::Instance()->m_uAccTime = at;
        statuses->OnUpdate();
        EXPECT_NE(StatusOn(kMonster, 400), nullptr) << at;
    }
    TimeManager::Instance()->m_uAccTime = 53001;
    statuses->OnUpdate();
    EXPECT_EQ(StatusOn(kMonster, 400), nullptr);
    // A status without a row is not faked.
    m->GetClientCharacter(kMonster)->FakeStatus(kRole, kMonster, 999, 1);
    EXPECT_TRUE(statuses->Statuses().empty());
}

TEST_F(SkillHandlers, AStatusLastsTheTimeItsNoticeLeaves) {
    struct Case {
        const char* what;
        uint32_t left;
        uint32_t lasts;  // ms from now until it expires
    } cases[] = {
        {"none left", 0, 0},
        {"part left", 500, 500},
        // More than the full 2000: it starts later and still lasts what the server says.
        {"more than the duration left", 2500, 2500},
        // A time left past half the 32-bit range reads as already over.
        {"huge", 0xFFFFFFFFu, 0},
    };
    PlayerStatusMgr* statuses = m->GetClientCharacter(kMonster)->GetStatusMgr();
    for (const Case& c : cases) {
        TimeManager::Instance()->m_uAccTime = 50000;
        SendStatus(kMonster, Notice(410, 0, c.left));
        ASSERT_NE(StatusOn(kMonster, 410), nullptr) << c.what;
        if (c.lasts > 0) {
            TimeManager::Instance()->m_uAccTime = 50000 + c.lasts;
            statuses->OnUpdate();
            EXPECT_NE(StatusOn(kMonster, 410), nullptr) << c.what;
        }
        TimeManager::Instance()->m_uAccTime = 50000 + c.lasts + 1;
        statuses->OnUpdate();
        EXPECT_EQ(StatusOn(kMonster, 410), nullptr) << c.what;
        statuses->Clear();
    }
}

TEST_F(SkillHandlers, ResistanceRule) {
    struct Case {
        int32_t mask;
        uint32_t flags;
        bool removed;
    };
    const Case cases[] = {
        {(1 << 12) | (1 << 1), 0x8, true},   // cannot move, resisted
        {(1 << 12) | (1 << 1), 0x4, false},  // cannot move, not resisted
        {1 << 1, 0x8, false},                // no type 12
        {1 << 12, 0xFF, false},              // no controlling type
        {(1 << 12) | (1 << 4), 0x2, true},   // cannot attack
        {(1 << 12) | (1 << 2) | (1 << 4), 0x2, false},
        {(1 << 12) | (1 << 29), 0x10, true},  // slowed
        {(1 << 12) | (1 << 7), 0xE, true},    // taunt-like: all three
        {(1 << 12) | (1 << 19), 0x80, true},  // or the taunt flag
        {(1 << 12) | (1 << 7), 0x6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sm->NeedRemoveResistanceType(c.mask, c.flags), c.removed) << c.mask << " " << c.flags;
}

TEST_F(SkillHandlers, RefusedRepliesAndWrongUnitsChangeNothing) {
    PlayerEnters(80);
    Calls();
    Message a;
    auto refused = a.To(kRole);
    auto reply = std::make_shared<SkillMsg::SSkillReply>();
    reply->set_uskillid(12);
    reply->set_uerrorinf(5);
    refused->protodata = reply;
    sm->CallBack_SkillReply(refused.get());
    EXPECT_EQ(reply->uattackerid(), kRole);
    EXPECT_TRUE(m->GetClientCharacter(kRole)->GetActionQueue()->Count() == 0u);
    // A monster reply for a player unit.
    Message b;
    auto player = b.To(80);
    auto monsterReply = std::make_shared<SkillMsg::SSkillReply>();
    player->protodata = monsterReply;
    sm->CallBack_MonsterSkillReply(player.get());
    EXPECT_EQ(monsterReply->uattackerid(), 0u);
    EXPECT_EQ(Calls(), "");
}

TEST_F(SkillHandlers, DamageNumbersAndCutShortRecords) {
    MsgShowDamage d;
    d.uiTargetID = kMonster;
    d.uiDamangeType = 2;
    d.iDamange = -35;
    d.uiSkillID = 12;
    d.uiSkillLevel = 3;
    d.uiEffectFlag = 16;
    d.ID = 9;
    Message full;
    sm->CallBack_ShowDamage(full.Rec(d).To(0).get());
    EXPECT_EQ(Calls(), "hurt(9,70,12,3,-35,16,2)");

    Message cut;
    cut.w.Write_uInt(kMonster);
    cut.w.Write_Byte(2);
    sm->CallBack_ShowDamage(cut.To(0).get());
    Message cutOff;
    cutOff.w.Write_uShort(12);
    sm->CallBack_SkillCut(cutOff.To(kMonster).get());
    EXPECT_EQ(Calls(), "");
}

TEST_F(SkillHandlers, SkillCutTellsTheScriptsAndEmptiesThatSkill) {
    MsgSkillCutOff c;
    c.usSkillID = 12;
    c.ucReason = BattleCommonSkillManager::eCut_Attack;
    Message msg;
    sm->CallBack_SkillCut(msg.Rec(c).To(kMonster).get());
    EXPECT_EQ(Calls(), "cut(70)");
    // A unit that is not a fighter is not told about.
    Message other;
    sm->CallBack_SkillCut(other.Rec(c).To(4242).get());
    EXPECT_EQ(Calls(), "");
}

}  // namespace

namespace {

TEST_F(SkillHandlers, SkillCutEndsADashOfThatSkill) {
    struct Case {
        uint16_t cutSkill;
        uint8_t reason;
        bool stillDashing;
    };
    const Case cases[] = {
        {12, BattleCommonSkillManager::eCut_BeKilled, true},  // the dash is cut, its flag stays
        {12, BattleCommonSkillManager::eCut_Move, false},
        {13, BattleCommonSkillManager::eCut_Move, true},  // another skill's dash runs on
    };
    Tables().AddConfigs("dicSkill_SkillLevelData", R"([{"nSkillID": 12, "nLevel": 1, "nAssaultSpeed": 8}])");
    for (const Case& c : cases) {
        ClientCharacter* u = m->GetClientCharacter(kMonster);
        auto* ctrl = u->GetMoveCtrl();
        ASSERT_NE(ctrl, nullptr);
        ctrl->SetIsAssaultMoving(true);
        ctrl->GetAssaultMgr()->setSkillLevelInfo(12, 1);
        ctrl->GetAssaultMgr()->setAssaultDest(Vector3(0, 0, 40));
        MsgSkillCutOff cut;
        cut.usSkillID = c.cutSkill;
        cut.ucReason = c.reason;
        Message msg;
        sm->CallBack_SkillCut(msg.Rec(cut).To(kMonster).get());
        EXPECT_EQ(ctrl->IsAssaultMoving(), c.stillDashing) << c.cutSkill << " " << int(c.reason);
        // A cut dash stops where the unit stands; a dash of another skill keeps its speed.
        EXPECT_EQ(ctrl->GetAssaultMgr()->m_fSpeed == 0.01f, c.cutSkill == 12);
        ctrl->SetIsAssaultMoving(false);
        Calls();
    }
}

}  // namespace
