// Who moves the steered main role: client control told to the battle server on each change, the
// server's grant and its ends, and the pre-stop before a skill.
#include "tests/battle/MoveHandlersFixture.h"

namespace {

using Saroq::PreMoveMgr;

class PreMove : public MoveHandlersFixture {
protected:
    void SetUp() override {
        MoveHandlersFixture::SetUp();
        Steering(true);
        Clock(10000);
    }
    // The move stick's axis values as a script replacement answers them.
    void Stick(float x, float y) {
        env.DoString("stickX, stickY = " + std::to_string(x) + ", " + std::to_string(y));
        env.DoString(R"(require('patch').replace('Saroq.PreMoveMgr', 'GetLeftStickDir',
            function(self, x, y) return stickX, stickY end))");
    }
    std::vector<std::vector<uint8_t>> ControlBodies() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Sent())
            if (f.type == MSG_C2S_CPM_SET_MOVE_CLIENTCONTROLSTATE) out.push_back(f.body);
        return out;
    }
    using Bodies = std::vector<std::vector<uint8_t>>;
};

TEST_F(PreMove, ClientControlIsSentOnlyWhenItChanges) {
    ConnectBattle();
    pre->Update(0.016f);
    EXPECT_TRUE(ControlBodies().empty());
    AddStatus(*role, PreMoveMgr::kKeyboardMoveStatus);  // input starts
    pre->Update(0.016f);
    pre->Update(0.016f);
    pre->SetMoveControlStart();
    EXPECT_EQ(ControlBodies(), (Bodies{{1, 0}}));
    EXPECT_TRUE(pre->m_bClientMoveControl);
    RemoveStatus(*role, PreMoveMgr::kKeyboardMoveStatus);  // released
    pre->Update(0.016f);
    pre->Update(0.016f);
    EXPECT_EQ(ControlBodies(), (Bodies{{0, 0}}));
    EXPECT_FALSE(pre->m_bClientMoveControl);

    // A move about to start takes control at once; a grant takes it back.
    AddStatus(*role, PreMoveMgr::kKeyboardMoveStatus);
    pre->SetMoveControlStart();
    pre->GiveServerMoveControlRight(kMonster, 500);
    EXPECT_EQ(ControlBodies(), (Bodies{{1, 0}, {0, 0}}));
    EXPECT_TRUE(pre->IsInServerMoveControl());
    EXPECT_FALSE(pre->IsMoveInClientControl());
    pre->ClearServerMoveControlRight();  // the input is still there: control returns
    EXPECT_EQ(ControlBodies(), (Bodies{{1, 0}}));
}

TEST_F(PreMove, GrantEndsWhenTheStickMovesPastTheTolerance) {
    struct Case {
        float x, y;
        bool kept;
    } cases[] = {{0.06f, 0.05f, false}, {0.04f, 0.05f, true}, {-0.05f, 0.04f, true}, {0.0f, -0.2f, false}};
    for (const Case& c : cases) {
        Stick(0, 0);
        pre->GiveServerMoveControlRight(kMonster, 500);
        EXPECT_FLOAT_EQ(pre->m_serverControlRightOverTime, 10500.0f);
        Stick(c.x, c.y);
        EXPECT_EQ(pre->IsInServerMoveControl(), c.kept) << c.x << "," << c.y;
        EXPECT_EQ(pre->m_serverControlRightOverTime != 0, c.kept) << c.x << "," << c.y;
        pre->ClearServerMoveControlRight();
    }
}

TEST_F(PreMove, GrantEndsWithItsTargetOrItsTime) {
    pre->GiveServerMoveControlRight(kMonster, 500);
    EXPECT_TRUE(pre->IsInServerMoveControl());
    monster->SetPlayerDead(true);
    EXPECT_FALSE(pre->IsInServerMoveControl());
    EXPECT_EQ(pre->m_serverControlRightOverTime, 0.0f);
    monster->SetPlayerDead(false);
    pre->GiveServerMoveControlRight(4242, 500);  // not registered
    EXPECT_FALSE(pre->IsInServerMoveControl());

    // Past its end, only a feared, confused or forced role stays in server control.
    struct Case {
        int32_t status;
        bool server;
    } cases[] = {{0, false}, {301, true}, {302, true}, {303, true}, {18569, false}};
    for (const Case& c : cases) {
        pre->GiveServerMoveControlRight(kMonster, 500);
        Clock(10500);
        if (c.status) AddStatus(*role, c.status);
        EXPECT_EQ(pre->IsInServerMoveControl(), c.server) << c.status;
        if (c.status) RemoveStatus(*role, c.status);
        Clock(10000);
    }
}

TEST_F(PreMove, SkillPreStopHoldsTheSteeredRoleForItsShakeTime) {
    Saroq::DataConfigManager::Instance()->AddConfigs("dicSkillBaseData", R"([
        {"nSkillID": 11, "nCommonAttack": 0}, {"nSkillID": 12, "nCommonAttack": 0},
        {"nSkillID": 13, "nCommonAttack": 1}, {"nSkillID": 14, "nCommonAttack": 0},
        {"nSkillID": 40000, "nCommonAttack": 0}
    ])");
    Saroq::DataConfigManager::Instance()->AddConfigs("dicSkill_SkillLevelData", R"([
        {"nSkillID": 11, "nLevel": 1, "nSkillShakeTime": 20},
        {"nSkillID": 12, "nLevel": 1, "nSkillShakeTime": 250.5},
        {"nSkillID": 13, "nLevel": 1, "nSkillShakeTime": 300},
        {"nSkillID": 14, "nLevel": 2, "nSkillShakeTime": 300},
        {"nSkillID": 40000, "nLevel": 1, "nSkillShakeTime": 100}
    ])");
    struct Case {
        uint16_t skill;
        double hold;  // 0: no pre-stop
    } cases[] = {{11, 50}, {12, 250.5}, {13, 0}, {14, 0}, {40000, 100}};
    for (const Case& c : cases) {
        pre->m_skillCastPreStopTimeout = 0;
        Deliver(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, kRole,
                Body().Pos(0, 0).Put<uint8_t>(1).Put<uint8_t>(0).Put<uint64_t>(0).Pos(500, 0));
        pre->PreCastSkill(role, c.skill);
        EXPECT_EQ(pre->m_skillCastPreStopTimeout, c.hold ? 10000 + c.hold : 0) << c.skill;
        EXPECT_EQ(role->GetMoveCtrl()->IsMoving(), c.hold == 0) << c.skill;  // stopped for the cast
        if (c.hold == 0) continue;
        EXPECT_FALSE(pre->PreMove_CanMove(role)) << c.skill;
        EXPECT_TRUE(pre->PreMove_CanMove(player)) << c.skill;  // other units are never held
        TimeManager::Instance()->m_fAccTime = 10000 + c.hold - 0.25;
        EXPECT_FALSE(pre->PreMove_CanMove(role)) << c.skill;
        TimeManager::Instance()->m_fAccTime = 10000 + c.hold;
        EXPECT_TRUE(pre->PreMove_CanMove(role)) << c.skill;
        Clock(10000);
        // The skill's own action lifts the hold at once; another skill's does not.
        pre->OnDoSkill(c.skill + 1u);
        EXPECT_FALSE(pre->CanMove()) << c.skill;
        pre->OnDoSkill(c.skill);
        EXPECT_TRUE(pre->CanMove()) << c.skill;
    }
    // Outside client steering the hold does not apply to the role either.
    pre->PreCastSkill(role, 12);
    Steering(false);
    EXPECT_TRUE(pre->PreMove_CanMove(role));
}

}  // namespace
