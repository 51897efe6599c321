// The armed hit-point sound and the run steps of units on real imported models, with the real
// sound manager: the sound plays once its frame is reached, a running hero reports its steps.
#include <gtest/gtest.h>

#include "UnitModelFixture.h"
#include "kits/audio/AudioSystem.h"
#include "platform/SoundManager.h"
#include "tests/platform/SoundFixture.h"

namespace {

const std::string kPath = "GameResources/prefabs/monster/unit.prefab";

class UnitHitPoint : public UnitModelFixture {
protected:
    void SetUp() override {
        UnitModelFixture::SetUp();
        SoundBankData bank;
        bank.events = {{"event:/hit/sword", 500, {}}};
        AudioHandle h = 0;
        ASSERT_EQ(platformtest::Audio().loadBankMemory(SoundBankFormat::Write(bank), 0, h), AudioResult::Ok);
        env.DoString(R"(
            HeroSkinManager_OnPlayerStepCallBack = function(id)
              calls[#calls + 1] = {name = 'step', args = table.pack(id)}
            end)");
        CSharpCallLuaUtil::Init(env);
        Offer(kPath, UnitModel());
    }
    void TearDown() override {
        platformtest::DestroySound();
        UnitModelFixture::TearDown();
    }
    ClientCharacter* Ready(uint32_t id, uint16_t type) {
        ClientCharacter* u = Make(id, type);
        u->SetModelPath(kPath);
        u->InitModel();
        Frame();
        EXPECT_TRUE(u->GetVornManager() && u->GetVornManager()->beReadyToUse());
        return u;
    }
    // Frames until the model has reached `frame`, checking the hit point after each.
    static int FramesTo(ClientCharacter* u, int32_t frame) {
        int n = 0;
        while (u->GetVornManager()->CurFrame < frame && n < 60) {
            Frame();
            u->CheckActionHitPoint();
            ++n;
        }
        return n;
    }
};

TEST_F(UnitHitPoint, TheArmedSoundPlaysOnceItsFrameIsReached) {
    ClientCharacter* u = Ready(2, 0x10);
    u->CheckActionHitPoint();  // nothing armed: nothing
    u->PlayAnimate("attack_01", false, false, 1.0f, 0.0f, 3u, 0.0f, false, 0);
    Frame();
    ASSERT_EQ(u->GetCurrentAnimate(), "attack_01");
    u->SetActionHitPoint("attack_01", 5, "event:/hit/sword");
    u->CheckActionHitPoint();
    EXPECT_EQ(u->m_ActionHitPoint.nHitPointFrame, 5);  // frame 60 + 5 not reached yet
    FramesTo(u, 64);
    EXPECT_EQ(u->m_ActionHitPoint.nHitPointFrame, 5);
    FramesTo(u, 66);
    EXPECT_EQ(u->m_ActionHitPoint.nHitPointFrame, -1);  // played and disarmed
    EXPECT_EQ(u->m_ActionHitPoint.strHitPointSound, "");

    // A sound armed for another action, or reset, never plays.
    u->SetActionHitPoint("skill1", 1, "event:/hit/sword");
    FramesTo(u, 69);
    EXPECT_EQ(u->m_ActionHitPoint.nHitPointFrame, 1);
    u->ResetActionHitPoint();
    EXPECT_EQ(u->m_ActionHitPoint.nHitPointFrame, -1);
    // A unit without a model does nothing.
    ClientCharacter* bare = Make(3, 0x10);
    bare->SetActionHitPoint("attack_01", 1, "event:/hit/sword");
    bare->CheckActionHitPoint();
    EXPECT_EQ(bare->m_ActionHitPoint.nHitPointFrame, 1);
}

TEST_F(UnitHitPoint, ARunningHeroReportsItsSteps) {
    ClientCharacter* u = Ready(2, 0x40);
    // The hero stands still, so its frame step goes back to idle: here idle is the run action.
    u->SetIdleActionName("run");
    u->playRunAction(1);
    Frame();
    ASSERT_EQ(u->GetCurrentAnimate(), "run");
    u->m_vRunStepHitPoint = {45};
    u->CheckActionHitPoint();
    EXPECT_EQ(CallsOf("step"), "");  // run frames 30..59: frame 45 not reached
    FramesTo(u, 46);
    EXPECT_NE(CallsOf("step").find("step(2)"), std::string::npos);
}

}  // namespace
