// The skill manager on the battle link: its registered handlers, the main role's skill-apply
// request and the script entry points.
#include <gtest/gtest.h>

#include "battle/BattleCommonSkillManager.h"
#include "core/TimeManager.h"
#include "tests/battle/MoveHandlersFixture.h"

namespace {

// Runs the skill manager on top of the move-handler fixture's units and link. SetUp starts the
// manager so that its handlers are registered. The tests then either push a raw body into a
// handler through DeliverSkill, or call the manager from Lua and check the frame sent or the unit
// state left behind.
class SkillLink : public MoveHandlersFixture {
protected:
    void SetUp() override {
        MoveHandlersFixture::SetUp();
        skills = Saroq::BattleCommonSkillManager::Instance();
        skills->StartUp();
    }
    void TearDown() override {
        // The manager goes down before the base fixture, the reverse of SetUp, and is fetched only
        // if it still exists.
        if (Saroq::BattleCommonSkillManager::HasInstance())
            Saroq::BattleCommonSkillManager::Instance()->Destroy();
        MoveHandlersFixture::TearDown();
    }
    // Calls the registered handler synchronously with a buffer that dies on return. No protodata
    // is attached, so this suits messages read straight from the body bytes.
    void DeliverSkill(int type, uint32_t id, std::vector<uint8_t> body) {
        const MsgOperator::ProcesserHandle* h = skills->msgOperator.Find(type);
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on.
        ASSERT_NE(h, nullptr) << type;
        auto b = std::make_unique<ReadSteamBuff>(MakeBytes(std::move(body)));
        b->SetID(id);
        b->SetType(type);
        h->_handle(b.get());
    }
    Saroq::BattleCommonSkillManager* skills = nullptr;
};

TEST_F(SkillLink, EveryServerSkillMessageHasAHandler) {
    for (int type : {11004, 11005, 11006, 11007, 11017, 11033, 11034, 11035, 11036, 11037, 11038, 11041,
                     11042, 11044, 11048, 23444, 23443, 1332})
        EXPECT_NE(skills->msgOperator.Find(type), nullptr) << type;
}

TEST_F(SkillLink, SkillApplySendsTheMainRolesRequest) {
    ConnectBattle();
    // Different x and z values make a swapped pair show up in the reads below.
    role->SetPosition(3.0f, 0.0f, 4.0f);
    env.DoString("Saroq.BattleCommonSkillManager.Instance():SkillApply(77, 1203, 1.5, 2.5, 0.5, -0.5)",
                 "apply.lua");
    // Taken after the call, so the sent stamp may be slightly older; the check allows 1000 ms
    // either way.
    const uint32_t sentAt = TimeManager::Instance()->GetServerTimeMillisU32();
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, MSG_SKILL_APPLY);
    // Each Get moves the reader on, so the order of these reads is the wire order being tested.
    BodyReader r{frames[0].body};
    EXPECT_EQ(r.Get<uint32_t>(), kRole);
    EXPECT_EQ(r.Get<uint32_t>(), 0xFFFFFFFFu);  // the target argument is not sent
    EXPECT_EQ(r.Get<uint16_t>(), 1203);
    EXPECT_FLOAT_EQ(r.Get<float>(), 2.5f);   // target y
    EXPECT_FLOAT_EQ(r.Get<float>(), 1.5f);   // target x
    EXPECT_FLOAT_EQ(r.Get<float>(), -0.5f);  // dir y
    EXPECT_FLOAT_EQ(r.Get<float>(), 0.5f);   // dir x
    EXPECT_FLOAT_EQ(r.Get<float>(), 4.0f);   // world z
    EXPECT_FLOAT_EQ(r.Get<float>(), 3.0f);   // world x
    EXPECT_NEAR(static_cast<double>(r.Get<uint32_t>()), static_cast<double>(sentAt), 1000.0);
    // No bytes may follow the last field.
    EXPECT_EQ(r.at, frames[0].body.size());
}

TEST_F(SkillLink, ScriptsApplyStatusNoticesAndSummonerChoices) {
    env.DoString(R"(
        local n = SkillMsg.SStatusNotice.New()
        n.uStatus = 304
        n.uStatusLevel = 1
        n.uStateType = 0
        n.uLastTime = 500
        Saroq.BattleCommonSkillManager.Instance():NotifyStatus(n, 700)
    )",
                 "status.lua");
    bool found = false;
    // Searches the whole list, so other statuses on the monster do not matter.
    for (const SPlayerStatusDataOfClient* s : monster->GetStatusMgr()->Statuses())
        found = found || (s->nStatusID == 304 && s->uiSourcePlayerID == kMonster);
    EXPECT_TRUE(found);

    // A summoner choice for another unit leaves the main role's slots alone.
    DeliverSkill(23443, 0, Body().Put<uint32_t>(kPlayer).Put<uint16_t>(31).Put<uint16_t>(32).bytes);
    EXPECT_NE(role->GetSkills()[6], 31);
    // The two ids fill slots 6 and 7 in body order.
    DeliverSkill(23443, 0, Body().Put<uint32_t>(kRole).Put<uint16_t>(41).Put<uint16_t>(42).bytes);
    EXPECT_EQ(role->GetSkills()[6], 41);
    EXPECT_EQ(role->GetSkills()[7], 42);
    // Six bytes instead of eight, so slot 6 keeps 41 rather than taking 51.
    DeliverSkill(23443, 0, Body().Put<uint32_t>(kRole).Put<uint16_t>(51).bytes);  // cut short: ignored
    EXPECT_EQ(role->GetSkills()[6], 41);
}

}  // namespace
