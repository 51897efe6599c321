// A live effect's life without models: start, end modes, the effect that was never started,
// passing settings to instances, pooled records reset on reuse.
#include <gtest/gtest.h>

#include "tests/effects/LiveEffectFixture.h"

namespace {

class LiveEffectTest : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        List("");
        Start();
        Tick();
    }
    void At(uint32_t ms) {
        Clock(ms);
        Tick();
    }
};

TEST_F(LiveEffectTest, LifeModeEndsTheFirstUpdateAfterBornPlusFlyTime) {
    SkillModelEffect* e = Make("[main]\nMode=life\nModel=m.prefab\nLife=500\n");
    e->m_dwBornTime = 1000;
    e->TryStart(false);
    const uint32_t id = e->ID();
    At(1500);
    EXPECT_TRUE(Alive(id));
    EXPECT_TRUE(e->m_bIsActive);
    At(1501);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(e->usingSeq, 0u);  // back in its pool
}

TEST_F(LiveEffectTest, WaitAllDeadEndsOnceEveryInstanceIsDead) {
    SkillModelEffect* e = Make(
        "[main]\nMode=waitalldead\nModel=m.prefab\n[Instance]\nmode=life\nlife=100\n"
        "[Instance2]\nmode=life\nlife=300\n");
    ASSERT_NE(e->instanceObjs[0], nullptr);
    ASSERT_EQ(e->instanceObjs[1], nullptr);
    ASSERT_NE(e->instanceObjs[2], nullptr);
    e->TryStart(false);  // born now (1000)
    const uint32_t id = e->ID();
    At(1101);
    EXPECT_TRUE(e->instanceObjs[0]->m_isDead);
    EXPECT_FALSE(e->instanceObjs[2]->m_isDead);
    EXPECT_TRUE(Alive(id));
    At(1301);
    EXPECT_FALSE(Alive(id));
}

TEST_F(LiveEffectTest, WaitParentNeverEndsByItselfButTheBattleEndDeletesIt) {
    SkillModelEffect* e = Make("[main]\nMode=waitparent\nModel=m.prefab\nLife=10\n");
    e->TryStart(false);
    const uint32_t id = e->ID();
    At(900000);
    EXPECT_TRUE(Alive(id));
    mgr().ClearAllEffect();
    EXPECT_FALSE(Alive(id));
}

TEST_F(LiveEffectTest, AnEffectNeverStartedGoesASecondAfterItsBornTime) {
    // A record that rested in the pool (released, so disabled) is the one taken.
    SkillModelEffect::Get()->Release();
    SkillModelEffect* e = Make("[main]\nMode=waitparent\nModel=m.prefab\n");
    e->m_dwBornTime = 2000;
    const uint32_t id = e->ID();
    At(3000);
    EXPECT_TRUE(Alive(id));
    At(3001);
    EXPECT_FALSE(Alive(id));
}

TEST_F(LiveEffectTest, StartingTwiceKeepsTheFirstTimes) {
    SkillModelEffect* e =
        Make("[main]\nMode=life\nModel=m.prefab\nLife=500\nDelay=100\n[Instance]\nlife=50\n");
    e->TryStart(false);
    EXPECT_EQ(e->m_dwStartTime, 1000u);
    EXPECT_EQ(e->m_dwBornTime, 1100u);
    EXPECT_EQ(e->instanceObjs[0]->dwBornTime, 1100u);
    Clock(1050);
    e->TryStart(false);
    EXPECT_EQ(e->m_dwStartTime, 1000u);
    EXPECT_EQ(e->m_dwBornTime, 1100u);
}

TEST_F(LiveEffectTest, TheFixedDirectionTurnsConfiguredDegreesIntoRadians) {
    SkillModelEffect* e = Make("[main]\nMode=life\nModel=m.prefab\nFixDirAngle=30\n");
    EXPECT_NEAR(e->fFixDirAngle, -30 * 3.14159265f / 180 + 3.14159265f / 2, 1e-5f);
}

TEST_F(LiveEffectTest, InstanceQueriesAndTargetChanges) {
    SkillModelEffect* none = Make("[main]\nMode=life\nModel=m.prefab\n[Instance1]\n");
    EXPECT_TRUE(none->HasInstProperty(eInstanceProperty_PlayOver));  // no instance 0
    EXPECT_EQ(none->GetSoundPosition().x, 0);
    EXPECT_EQ(none->GetReplayID(), 0u);
    EXPECT_TRUE(none->IsHit());

    SkillModelEffect* e =
        Make("[main]\nMode=life\nModel=m.prefab\nNum=2\n[Instance]\naction=trace\n[Instance1]\n");
    EffectInstance* inst = e->instanceObjs[0];
    EXPECT_FALSE(e->HasArrive());
    inst->SetProperty(eInstanceProperty_Arrived, true);
    EXPECT_TRUE(e->HasArrive());
    EXPECT_FALSE(e->HasInstProperty(eInstanceProperty_PlayOver));

    ClientCharacter* a = Unit(7, 3, 4);
    e->ChangeTargetPosition({1, 2, 3}, 7);
    EXPECT_EQ(inst->m_TargetPosition.x, 1);
    EXPECT_EQ(inst->uDstID, 7u);
    EXPECT_EQ(inst->pDst.get(), a);
    e->ChangeTargetPosition({9, 9, 9}, 7);  // the same target: nothing
    EXPECT_EQ(inst->m_TargetPosition.x, 1);
    e->ChangeTargetPosition({5, 0, 5}, 0);  // no unit: every target point moves, the unit is dropped
    EXPECT_EQ(inst->m_TargetPosition.x, 5);
    EXPECT_EQ(inst->pDst.get(), nullptr);
    EXPECT_EQ(e->GetDrtID(), 0u);
    e->ChangeSourcePosition({2, 0, 2}, 7);
    EXPECT_EQ(inst->m_BornPosition.x, 2);
    EXPECT_EQ(inst->pSrc.get(), a);

    e->SetModelEffectLife(700);
    EXPECT_EQ(e->FlyTime(), 700);
    EXPECT_EQ(inst->dwInstLife, 700u);
    EXPECT_EQ(e->instanceObjs[1]->dwInstLife, 700u);
}

TEST_F(LiveEffectTest, APooledEffectComesBackResetInFull) {
    SkillModelEffect* e = Make("[main]\nMode=waitparent\nModel=m.prefab\nLife=300\n[Instance]\n");
    e->SetScale(2);
    e->setSkillID(5);
    e->SetFlySpeed(0.5f);
    e->SetLuaEffect();
    e->SetMySide(false);
    e->TryStart(false);
    EffectInstance* inst = e->instanceObjs[0];
    inst->bUpdateBind = true;
    inst->fXOffset = 3;
    mgr().DeleteEffect(e->ID());
    ASSERT_EQ(e->usingSeq, 0u);
    ASSERT_EQ(inst->usingSeq, 0u);
    // The pools hand out their oldest resting records first: take until the same records come.
    std::vector<SkillModelEffect*> effects;
    SkillModelEffect* again = nullptr;
    while ((again = SkillModelEffect::Get()) != e) effects.push_back(again);
    std::vector<EffectInstance*> insts;
    EffectInstance* inst2 = nullptr;
    while ((inst2 = EffectInstance::Get()) != inst) insts.push_back(inst2);
    EXPECT_EQ(again->ID(), 0u);
    EXPECT_EQ(again->GetScale(), 1);
    EXPECT_EQ(again->getSkillID(), 0u);
    EXPECT_EQ(again->GetFlySpeed(), 0);
    EXPECT_FALSE(again->isLuaEffect);
    EXPECT_TRUE(again->m_bMySide);
    EXPECT_FALSE(again->m_bIsActive);
    EXPECT_EQ(again->effectData, nullptr);
    EXPECT_EQ(again->gameObject(), nullptr);
    for (EffectInstance* s : again->instanceObjs) EXPECT_EQ(s, nullptr);
    EXPECT_FALSE(inst2->bUpdateBind);
    EXPECT_EQ(inst2->fXOffset, 0);
    EXPECT_EQ(inst2->data, nullptr);
    EXPECT_EQ(inst2->_effect, nullptr);
    EXPECT_NE(inst2->m_nVornManagerID, 0u);  // a fresh queue owner
    for (auto* x : effects) x->Release();
    for (auto* x : insts) x->OnDestroy();
    again->Release();
    inst2->OnDestroy();
}

}  // namespace

namespace {

// A restart gives every instance the clock as its born time and plays it again from its first
// clip, a finished instance included; a spray goes back onto its unit's attach point.
TEST_F(LiveEffectTest, RestartPlaysEveryInstanceAgainFromNow) {
    ClientCharacter* src = Unit(3, 2, 2);
    SkillModelEffect* e = Make(
        "[main]\nMode=life\nModel=m.prefab\nNum=2\nLife=5000\n[Instance]\nmode=life\nlife=200\n"
        "[Instance1]\nmode=loop\nloop=forever\naction=spray\nbind=body\n");
    e->m_dwStartTime = Now();
    mgr().CastModelEffect(src, e, nullptr);
    e->TryStart(false);
    EffectInstance* shortLived = e->instanceObjs[0];
    EffectInstance* spray = e->instanceObjs[1];
    const uint32_t id = e->ID();
    At(1250);  // the first instance's life is over: it ends and dies
    ASSERT_TRUE(shortLived->m_isDead);
    ASSERT_TRUE(shortLived->HasProperty(eInstanceProperty_PlayOver));
    spray->SetPosition(40, 0, 40);  // moved off its unit meanwhile
    spray->SetProperty(eInstanceProperty_CameraOffseted, true);

    Clock(3000);
    e->Restart();
    EXPECT_EQ(e->m_dwBornTime, 3000u);
    for (EffectInstance* i : {shortLived, spray}) {
        EXPECT_EQ(i->dwBornTime, 3000u);
        EXPECT_FALSE(i->m_playbron);
        EXPECT_EQ(i->nNumLoop, 1u);
        EXPECT_FLOAT_EQ(i->fActionSpeed, 1);
    }
    EXPECT_FALSE(shortLived->m_isDead);
    EXPECT_FALSE(shortLived->HasProperty(eInstanceProperty_PlayOver));
    const Vector3 bind = src->GetBindPosition(spray->data->nBindWhere, "", false);
    EXPECT_NEAR(spray->GetPos().x, bind.x, 1e-4f);
    EXPECT_NEAR(spray->GetPos().y, bind.y, 1e-4f);
    EXPECT_FALSE(spray->HasProperty(eInstanceProperty_CameraOffseted));

    At(3100);  // plays again: alive and shown within its new life
    EXPECT_FALSE(shortLived->m_isDead);
    EXPECT_TRUE(shortLived->gameObject()->activeSelf());
    At(3201);
    EXPECT_TRUE(shortLived->HasProperty(eInstanceProperty_PlayOver));
    EXPECT_TRUE(Alive(id));  // the effect's own life began again too
}

// The scripts' dead test: instances whose units lost their models die with the given time, then
// the end mode answers.
TEST_F(LiveEffectTest, CheckIsDeadDropsUnitsWithoutModelsThenAsksTheEndMode) {
    ClientCharacter* a = Unit(5, 0, 0);
    ClientCharacter* b = Unit(6, 4, 0);
    for (ClientCharacter* u : {a, b})
        u->_model = SceneObject::create("model", u->GetGameObject()->transform());
    struct Case {
        const char* mode;
        bool whileBothLive, onceOneLost, afterFlyTime;
    } cases[] = {
        {"life", false, false, true},
        {"waitalldead", false, false, false},
        {"waitparent", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SkillModelEffect* e = Make(std::string("[main]\nMode=") + c.mode +
                                   "\nModel=m.prefab\nLife=500\n[Instance]\n[Instance1]\n");
        e->m_dwBornTime = 1000;
        EffectInstance* first = e->instanceObjs[0];
        EffectInstance* second = e->instanceObjs[1];
        first->pSrc = UnitRef(a);
        second->pDst = UnitRef(b);
        EXPECT_FALSE(e->CheckIsDead(1000));  // life mode: not before its born time
        EXPECT_EQ(e->CheckIsDead(1200), c.whileBothLive);
        EXPECT_FALSE(first->m_isDead);
        SceneObject* model = b->_model.get();
        b->_model = nullptr;
        EXPECT_EQ(e->CheckIsDead(1300), c.onceOneLost);
        EXPECT_TRUE(second->m_isDead);
        EXPECT_EQ(second->dwDeadTime, 1300u);
        EXPECT_EQ(second->pDst.get(), nullptr);
        EXPECT_EQ(first->pSrc.get(), a);
        EXPECT_EQ(e->CheckIsDead(1501), c.afterFlyTime);
        b->_model = model;
        // Every instance dead: only the effect that waits for its owner stays.
        first->m_isDead = true;
        EXPECT_EQ(e->CheckIsDead(1400), std::string(c.mode) != "waitparent");
        e->m_isDead = true;
        EXPECT_TRUE(e->CheckIsDead(1400));
        mgr().DeleteEffect(e->ID());
    }
    // Without a record it counts as dead.
    SkillModelEffect* bare = Make("[main]\nMode=waitparent\nModel=m.prefab\n");
    bare->effectData = nullptr;
    EXPECT_TRUE(bare->CheckIsDead(2000));
}

}  // namespace
