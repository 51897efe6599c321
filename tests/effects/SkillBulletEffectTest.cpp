// The bullet effect: flight with its gravity arc, the hit and its dead effect, the trace carried
// along and deleted with the bullet, the life limit, the pool reuse.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/SkillBulletEffect.h"
#include "tests/effects/LiveEffectFixture.h"

namespace {

class SkillBulletEffectTest : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        Model("fx/ball.prefab");
        Config("trace.txt",
               "[main]\nMode=waitparent\nModel=fx/ball.prefab\nAlwayDisplay=1\n[Instance]\nbind=body\n");
        Config("born.txt", "[main]\nMode=life\nModel=fx/ball.prefab\nLife=300\nAlwayDisplay=1\n[Instance]\n");
        Config("dead.txt", "[main]\nMode=life\nModel=fx/ball.prefab\nLife=300\nAlwayDisplay=1\n[Instance]\n");
        List("trace.txt\nborn.txt\ndead.txt\n");
        Start();
        Tick();
        Clock(1000);
    }
    // A bullet from (0, 0) to (tx, tz) at `speed` units per ms, gravity 9.8.
    SkillBulletEffect* Fire(float tx, float tz, float speed, uint32_t delay, uint32_t deadDelay,
                            uint32_t life, const std::string& dead = "dead.ini") {
        const uint32_t id = mgr().CreateBulletEffect(0, 0, 0, 77, speed, 9.8f, 1, delay, deadDelay, life, 0,
                                                     0, tx, tz, "trace.ini", "born.txt", dead);
        EXPECT_NE(id, 0u);
        auto* b = dynamic_cast<SkillBulletEffect*>(mgr().GetEffectBase(id));
        EXPECT_NE(b, nullptr);
        return b;
    }
    void At(uint32_t ms) {
        Clock(ms);
        Tick();
    }
};

TEST_F(SkillBulletEffectTest, ItFliesAnArcHitsMakesItsDeadEffectAndGoesAfterTheDeadDelay) {
    SkillBulletEffect* b = Fire(10, 0, 0.01f, 100, 200, 5000);
    const uint32_t id = b->ID();
    EXPECT_EQ(b->GetReplayID(), 77u);
    EXPECT_EQ(b->GetSpeed(), 10);  // units per second
    EXPECT_EQ(b->GetG(), -9.8f);
    At(1050);  // before the trace delay: nothing yet
    EXPECT_EQ(b->GetEffectID(), 0u);
    At(1100);  // the sub-effects appear at the start
    ASSERT_NE(b->GetEffectID(), 0u);
    ASSERT_NE(b->GetBornEffectID(), 0u);
    const uint32_t trace = b->GetEffectID();
    At(1600);  // half way: the apex of a level flight, 1/2 g (T/2)^2 = 1.225 up
    EXPECT_NEAR(b->GetCurPos().x, 5, 1e-3f);
    EXPECT_NEAR(b->GetCurPos().y, 1.225f, 1e-3f);
    EffectInstance* ti = mgr().GetEffectBase(trace)->Instance(0);
    EXPECT_NEAR(ti->GetPos().y, 1.225f, 1e-3f);  // the trace is carried along
    EXPECT_FALSE(b->IsHit());
    At(2120);
    EXPECT_TRUE(b->IsHit());
    EXPECT_NE(b->GetDeadEffectID(), 0u);
    EXPECT_TRUE(Alive(b->GetDeadEffectID()));
    At(2320);
    EXPECT_TRUE(Alive(id));
    At(2321);
    EXPECT_FALSE(Alive(id));
    EXPECT_FALSE(Alive(trace));  // the trace goes with the bullet
}

TEST_F(SkillBulletEffectTest, ABulletOnTheSpotHitsAtOnceAndHitsOnlyOnce) {
    SkillBulletEffect* b = Fire(0, 0, 0.01f, 0, 1000, 5000);
    At(1000);
    EXPECT_TRUE(b->IsHit());
    const uint32_t dead = b->GetDeadEffectID();
    EXPECT_NE(dead, 0u);
    b->SetHit();
    EXPECT_EQ(b->GetDeadEffectID(), dead);
    EXPECT_EQ(mgr().EffectCount(), 4u);  // bullet, trace, born, one dead effect
}

TEST_F(SkillBulletEffectTest, ALifeShorterThanTheTraceDelayEndsOnTheFirstStepPastIt) {
    SkillBulletEffect* b = Fire(10, 0, 0.01f, 300, 0, 100, "");
    const uint32_t id = b->ID();
    At(1200);
    EXPECT_TRUE(Alive(id));
    At(1300);  // sub-effects made, then the life test ends the bullet and its trace
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(mgr().EffectCount(), 1u);  // the born effect lives its own life
}

TEST_F(SkillBulletEffectTest, NoSpeedNeverArrivesAndTheLifeEndsIt) {
    SkillBulletEffect* b = Fire(10, 0, 0, 0, 0, 400, "");
    const uint32_t id = b->ID();
    At(1200);
    EXPECT_FALSE(b->IsHit());
    EXPECT_TRUE(std::isfinite(b->GetCurPos().y));
    At(1401);
    EXPECT_FALSE(Alive(id));
}

TEST_F(SkillBulletEffectTest, AReusedBulletMakesItsSubEffectsAnew) {
    SkillBulletEffect* b = Fire(10, 0, 0.01f, 0, 0, 50, "");
    At(1000);
    ASSERT_NE(b->GetEffectID(), 0u);
    At(1100);
    ASSERT_EQ(b->usingSeq, 0u);
    EXPECT_EQ(b->GetEffectID(), 0u);
    EXPECT_EQ(b->GetBornEffectID(), 0u);
    EXPECT_FALSE(b->CanRelease());  // a resting record carries no flag of its last use
    SkillBulletEffect* again = Fire(10, 0, 0.01f, 0, 0, 5000, "");
    EXPECT_EQ(again, b);
    At(1200);
    EXPECT_NE(again->GetEffectID(), 0u);
    EXPECT_NE(again->GetBornEffectID(), 0u);
    EXPECT_EQ(mgr().CreateBulletEffect(0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, "", "", ""), 0u);
}

}  // namespace
