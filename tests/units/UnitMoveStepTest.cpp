// The unit's movement step and move speed: the frame's order around the path follower, the
// moving state, the move-end callback, the height fall and the attribute chain to the final speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ClientCharacterFixture.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "core/GlobalUpdateManager.h"
#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

// Tests how a unit moves in one frame and how its final move speed is worked out. The path and
// dash tests build a unit with Walker, give its path follower a target, advance the clocks with
// Frame and then call Update or UpdateMoving themselves, since Frame runs no unit. Distances
// therefore follow from speed times frame time. The speed tests skip the clocks and go through
// attributes or status rates to the soft-capped result. Pool reuse and bullets tied to a master
// are covered at the end.
constexpr uint16_t kPlayer = 0x40;
constexpr uint16_t kMonster = 0x10;
constexpr uint16_t kBullet = 0x08;

class MoveStep : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        Saroq::GlobalUpdateManager::Instance();  // its creation stamps the frame clock: before ours
        Tool::m_startTimeMills = 1'800'000'000'000;
    }
    // Advances every clock the movement step reads by one frame.
    void Frame(float seconds) {
        Saroq::GlobalUpdateManager::Instance()->deltatime = seconds;
        TimeManager* tm = TimeManager::Instance();
        tm->m_fDeltaTime = seconds * 1000.0;
        tm->m_fDeltaSecondTime = seconds;
        tm->m_fAccTime += seconds * 1000.0;
        // The cast truncates, so the product is taken in float, where 0.01f gives a full 10 ms; in
        // double it would come out just under 10 and be cut to 9.
        Tool::m_startTimeMills += static_cast<int64_t>(seconds * 1000.0f);
    }
    // Writes the final speed directly, bypassing the attribute chain, whose soft cap would turn a
    // hero's 1 into 1.6 and upset the distances the tests count on.
    ClientCharacter* Walker(uint16_t kind, float speed) {
        ClientCharacter* u = Take();
        u->SetID(31);
        u->SetCharType(kind);
        u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
        u->SetPosition(0.0f, 0.0f, 0.0f);
        u->_finalmovespeed = speed;
        return u;
    }
    // Hands the point straight to the path follower; the unit's own target list is filled
    // separately, through PushTargetPosition.
    static void Push(ClientCharacter* u, float x, float z) {
        u->GetMoveCtrl()->PushMoveTo(u, Vector3(x, 0, z), true, Vector2());
    }
    static bool Marked(ClientCharacter* u, int code) {
        return std::find(u->changePlayerType.begin(), u->changePlayerType.end(), code) !=
               u->changePlayerType.end();
    }
};

TEST_F(MoveStep, SoftCapOnBothEnds) {
    struct Case {
        float in, out;
    };
    // The pairs trace a line with bends. From 2.2 to 4.15 speed is unchanged; below, half the
    // shortfall is made up (1 gives 2.2 - 0.6 = 1.6), except that 0 stays 0. Above 4.15 the excess
    // counts 0.8 (4.5 gives 4.15 + 0.28 = 4.43), and above 4.9 it counts half (5.9 gives 4.75 +
    // 0.5 = 5.25).
    for (Case c : {Case{0, 0}, Case{1, 1.6f}, Case{2.2f, 2.2f}, Case{3, 3}, Case{4.15f, 4.15f},
                   Case{4.9f, 4.75f}, Case{5.9f, 5.25f}, Case{4.5f, 4.43f}}) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(ClientCharacter::funcCalcFinalMoveSpeed(c.in), c.out, 1e-5f);
    }
}

TEST_F(MoveStep, AttributesGiveTheFinalSpeed) {
    struct Case {
        const char* name;
        uint16_t kind;
        float base, ms, c, g;
        float expect;
    };
    // The slowed hero ends at 3 x 0.4 = 1.2, lifted to 1.7 by the soft cap. The hero without move
    // speed stays at 1, not the 1.6 the cap would give. The last unit shows that other kinds
    // ignore constitution, agility and the cap: 3 x 2.5 = 7.5.
    const std::vector<Case> cases = {
        {"hero", kPlayer, 3, 1, 1, 0, 3.0f},
        {"hero slowed past the limit", kPlayer, 3, 1, 20, 0, 1.7f},
        {"hero without move speed keeps 1", kPlayer, 3, 0, 1, 0, 1.0f},
        {"monster without move speed stands", kMonster, 3, 0, 1, 0, 0.0f},
        {"monster with agility", kMonster, 2, 1, 0.5f, 1.5f, 2.5f},
        {"negative move speed counts as 0", kMonster, 3, -2, 1, 0, 0.0f},
        {"bullet kind among them stands", kMonster | kBullet, 3, 1, 1, 0, 0.0f},
        {"other unit: base times rate", kBullet, 3, 2.5f, 20, 9, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientCharacter* u = Take();
        u->SetCharType(c.kind);
        u->SetAttribute(CharAttr_BaseMoveSpeed, c.base);
        u->SetAttribute(CharAttr_MoveSpeed, c.ms);
        u->SetAttribute(CharAttr_Constitution, c.c);
        u->SetAttribute(CharAttr_Agility, c.g);
        // A value no case expects, so a call that leaves the speed untouched fails even where 0 is
        // expected.
        u->_finalmovespeed = 99;
        u->UpdateMoveSpeed();
        EXPECT_NEAR(u->GetFinalMoveSpeed(), c.expect, 1e-5f);
    }
}

TEST_F(MoveStep, OnlyARealSpeedChangeIsReported) {
    ClientCharacter* u = Take();
    Drop(u);
    u->SetFinalMoveSpeed(3.5f);
    EXPECT_TRUE(Marked(u, 16));
    // Clears the mark left by the first call; otherwise the old 16 would still be found below.
    Drop(u);
    u->SetFinalMoveSpeed(3.5f);
    EXPECT_FALSE(Marked(u, 16));
    EXPECT_FLOAT_EQ(u->GetFinalMoveSpeed(), 3.5f);
}

TEST_F(MoveStep, StatusSpeedAppliesWithTheHeroFloor) {
    ClientCharacter* u = Take();
    u->SetCharType(kPlayer);
    u->SetAttribute(CharAttr_BaseMoveSpeed, 3);
    u->SetAttribute(CharAttr_MoveSpeed, 1);
    u->SetAttribute(CharAttr_Constitution, 1);
    // +20% twice: factor 1.4; 3 x 1.4 = 4.2, softly capped.
    EXPECT_NEAR(u->UpdateStatusMoveSpeed(20, 0, 2), 4.19f, 1e-4f);
    EXPECT_NEAR(u->GetFinalMoveSpeed(), 4.19f, 1e-4f);
    // -80%: the slow factor 0.2 is raised to 0.4: 1.2, capped up to 1.7.
    EXPECT_NEAR(u->UpdateStatusMoveSpeed(-80, 0, 0), 1.7f, 1e-4f);
}

TEST_F(MoveStep, FrameStepWalksTheUnitAndItsRootObject) {
    ClientCharacter* u = Walker(kPlayer, 2.0f);
    Push(u, 0, 3);
    Frame(0.5f);
    // Half a second at speed 2 covers 1 of the 3 units, so the path is still running when the
    // checks are made.
    u->Update(0.5f);
    EXPECT_TRUE(u->m_bMoving);
    EXPECT_NEAR(u->GetPositionZ(), 1.0f, 1e-5f);
    ASSERT_NE(u->GetGameObject(), nullptr);
    EXPECT_NEAR(u->GetGameObject()->transform()->position().z, 1.0f, 1e-5f);
    EXPECT_EQ(u->GetNowUpdateFrameTime(), static_cast<double>(Tool::m_startTimeMills));
    EXPECT_EQ(u->GetLastUpdateTime(), TimeManager::Instance()->m_fAccTime);
    // Facing follows the path.
    EXPECT_NEAR(u->GetDir().z, 1.0f, 1e-5f);
}

TEST_F(MoveStep, PathEndClearsMovingAndRunsTheCallbackOnce) {
    ClientCharacter* u = Walker(kPlayer, 1.0f);
    int first = 0, second = 0;
    u->SetMoveEndCallBack([&] { ++first; });
    u->SetMoveEndCallBack([&] { ++second; });  // replaces the first, which never runs
    u->SetMoveEndCallBack(nullptr);            // ignored
    Push(u, 1, 0);
    Frame(0.5f);
    u->UpdateMoving();
    EXPECT_TRUE(u->m_bMoving);
    EXPECT_EQ(second, 0);
    // At speed 1 the two frames allow 1.1 units for a path of 1, so this one reaches the end.
    Frame(0.6f);
    u->UpdateMoving();
    EXPECT_FALSE(u->m_bMoving);
    EXPECT_FALSE(u->_positionupdated);
    EXPECT_EQ(second, 1);
    // A further frame with no path shows that the callback was dropped after its run.
    Frame(0.1f);
    u->UpdateMoving();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MoveStep, CallbackMaySetTheNextOne) {
    ClientCharacter* u = Walker(kPlayer, 10.0f);
    std::vector<int> order;
    // The stored callback has to be cleared before it runs, not after, or the one set from inside
    // would be wiped and 2 would never be recorded.
    u->SetMoveEndCallBack([&] {
        order.push_back(1);
        u->SetMoveEndCallBack([&] { order.push_back(2); });
        Push(u, 0, 2);
    });
    Push(u, 1, 0);
    // Each frame covers 1 unit: the first path takes about one frame and the second, about 2.24
    // units long, about three more, so ten leave room to spare.
    for (int i = 0; i < 10; ++i) {
        Frame(0.1f);
        u->UpdateMoving();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(MoveStep, DashModeEndsWhenTheDashFinishes) {
    ClientCharacter* u = Walker(kPlayer, 1.0f);
    Saroq::VGamePlayerMoveCtrl* c = u->GetMoveCtrl();
    c->SetIsAssaultMoving(true);
    c->GetAssaultMgr()->setAssaultSpeed(10);
    c->GetAssaultMgr()->setAssaultDest(Vector3(0, 0, 2));
    c->GetAssaultMgr()->setThroughMask(true);
    Push(u, 5, 5);  // a path does not run during a dash
    Frame(0.1f);
    u->UpdateMoving();
    EXPECT_TRUE(c->IsAssaultMoving());
    EXPECT_FALSE(u->m_bMoving);
    EXPECT_NEAR(u->GetPositionZ(), 1.0f, 1e-5f);
    Frame(0.1f);
    u->UpdateMoving();
    // Two frames cover the 2 units at speed 10; the third lets the dash finish even if arrival and
    // finish fall in different frames.
    Frame(0.1f);
    u->UpdateMoving();
    EXPECT_FALSE(c->IsAssaultMoving());
    EXPECT_NEAR(u->GetPositionZ(), 2.0f, 1e-5f);
    EXPECT_FALSE(c->IsMoving());  // the finish dropped the path
}

TEST_F(MoveStep, HeightFallsAtTenPerSecondToTheGround) {
    ClientCharacter* u = Take();
    u->SetPosition(0.0f, 1.0f, 0.0f);
    u->UpdateHeight(0.05f);
    EXPECT_NEAR(u->GetPosition().y, 0.5f, 1e-5f);
    ASSERT_NE(u->GetGameObject(), nullptr);
    EXPECT_NEAR(u->GetGameObject()->transform()->position().y, 0.5f, 1e-5f);
    // A full second would drop the unit by 10, so this checks the stop at exactly 0.
    u->UpdateHeight(1.0f);
    EXPECT_EQ(u->GetPosition().y, 0.0f);
    // A unit already below the ground is neither lifted to 0 nor lowered further.
    u->SetPosition(0.0f, -1.0f, 0.0f);
    u->UpdateHeight(1.0f);
    EXPECT_EQ(u->GetPosition().y, -1.0f);
}

TEST_F(MoveStep, StopClearsTargetsAndThePath) {
    ClientCharacter* u = Walker(kPlayer, 1.0f);
    u->PushTargetPosition(4, 4);
    Push(u, 4, 4);
    Frame(0.1f);
    u->UpdateMoving();
    u->StopMove();
    EXPECT_EQ(u->GetTargetPositionCount(), 0);
    EXPECT_FALSE(u->IsMoving());
}

TEST_F(MoveStep, MonsterRunEndClearsAfterHalfASecond) {
    ClientCharacter* u = Walker(kMonster, 10.0f);
    Push(u, 0, 1);
    // The 2 units allowed exceed the path of 1, so the run ends in this frame and its end is
    // stamped with the current clock.
    Frame(0.2f);
    u->UpdateMoving();
    EXPECT_TRUE(u->getOverTime());
    EXPECT_EQ(u->getRunOverTime(), Tool::m_startTimeMills);
    Frame(0.5f);  // exactly 500 ms later: still kept
    u->UpdateMoving();
    EXPECT_TRUE(u->getOverTime());
    Frame(0.01f);
    u->UpdateMoving();
    EXPECT_FALSE(u->getOverTime());
}

TEST_F(MoveStep, PoolTakeAndReleaseResetTheFollower) {
    ClientCharacter* u = Walker(kPlayer, 1.0f);
    Saroq::VGamePlayerMoveCtrl* c = u->GetMoveCtrl();
    // The calls up to JumpTo leave state in the follower that the next user of the record must not
    // inherit.
    c->OnGetMoveServerSyncPos(u, 1, 0);
    Push(u, 3, 0);
    c->SetIsAssaultMoving(true);
    c->m_fMoveRateFactor = 2.5f;
    c->JumpTo(Vector3(), Vector3(1, 0, 0), 300, 1, 1);
    u->Release();
    EXPECT_FALSE(c->IsMoving());
    EXPECT_FALSE(c->IsAssaultMoving());
    // The rate factor, transition flag and jump node are checked only after this take, so the test
    // does not settle whether release or take resets them.
    ClientCharacter* again = Take();
    ASSERT_EQ(again, u);  // the pool hands the same record back
    EXPECT_EQ(again->GetMoveCtrl(), c);
    EXPECT_FALSE(c->IsMoving());
    EXPECT_FALSE(c->m_bNeedTransition);
    EXPECT_EQ(c->m_fMoveRateFactor, 1.0f);
    EXPECT_EQ(c->GetSkipMgr()->GetSkipFrontNode(), nullptr);
}

TEST_F(MoveStep, BulletOnAMasterPathStaysOnItsMaster) {
    Saroq::DataConfigManager::Instance()->AddConfigs("dicBulletStatuData",
                                                     R"([{"nBulletStatuID": 7, "nPathType": 6},
                                                         {"nBulletStatuID": 8, "nPathType": 2}])");
    ClientCharacterManager* reg = ClientCharacterManager::Instance();
    ClientCharacter* master = reg->GetOrCreateClientCharacter(500, kMonster);
    master->SetPosition(4.0f, 0.5f, 6.0f);
    struct Case {
        uint16_t status;
        uint32_t masterId;
        bool follows;
    };
    // Only status 7, with path type 6, and an existing master make the bullet follow. Status 8 has
    // another path type, status 9 has no config row, and no unit 501 was created.
    for (Case c : {Case{7, 500, true}, Case{8, 500, false}, Case{9, 500, false}, Case{7, 501, false}}) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.masterId);
        ClientCharacter* bullet = Take();
        bullet->SetID(600);
        bullet->SetCharType(kBullet);
        bullet->ActivateTypedProperty();
        bullet->SetPlayerTypedProperty(c.masterId, c.status);
        // Away from the master at (4, 6), so a bullet that stays put reads 1 on both axes.
        bullet->SetPosition(1.0f, 0.0f, 1.0f);
        Frame(0.1f);
        bullet->Update(0.1f);
        EXPECT_NEAR(bullet->GetPositionX(), c.follows ? 4.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(bullet->GetPositionZ(), c.follows ? 6.0f : 1.0f, 1e-5f);
        bullet->Release();
    }
    reg->ClearCharacter();
}

}  // namespace
