/*
 * Drives a unit's dash frame by frame on a hand-set clock and checks its timing, path, height and
 * end. A test places the unit, sets the dash up through Start and then calls DashFrame until it
 * returns true; the derived time, length and speed are read after the first frame. Other tests set
 * the dash's fields directly and call a single step, such as the height update or the rate factor.
 * The last fixture adds a walk grid with a wall, which the plain tests avoid by passing through
 * the mask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/MoveManager.h"
#include "core/DataConfigManager.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/battle/MoveTestSupport.h"
#include "units/CSkillPreFireCtrl.h"

using namespace Saroq;
using Id = eGameLUAInteractionType;

namespace {

class DashTest : public MoveTest {
protected:
    AssaultMgr& dash() { return *ctrl.GetAssaultMgr(); }
    void TearDown() override {
        // The flag is static, so a value left by one test would change how dashes finish in the
        // next.
        AssaultMgr::bPlanB = false;
        MoveTest::TearDown();
    }
    // One frame as the unit's movement step drives a dash: leaps, height, then the dash.
    bool DashFrame(float seconds) {
        // The clock moves first, because the steps below work from the time passed since the
        // unit's last update.
        Clock(seconds, seconds * 1000.0);
        ctrl.GetSkipMgr()->Update();
        ctrl.UpdateHeight(&unit);
        bool done = false;
        if (ctrl.IsAssaultMoving()) {
            done = dash().updateAssault();
            // Once the flag is cleared, later calls skip the dash and return false. Loops that
            // wait for the end must therefore stop at the first true.
            if (done) ctrl.SetIsAssaultMoving(false);
        }
        // Stamped last, so that both the height and the dash see this frame's time. Afterwards a
        // second update at the same clock time does nothing.
        unit.m_fLastUpdateTime = TimeManager::Instance()->m_fAccTime;
        return done;
    }
    // A height of 0 gives a flat dash timed by its speed; with a height, the arc sets the time
    // instead. The mask is passed through by default, so a test that needs walls to count must
    // turn that off after this call.
    void Start(Vector3 dest, float speed, float height, float startPercent = 0) {
        ctrl.SetIsAssaultMoving(true);
        dash().setAssaultSpeed(speed);
        dash().setAssaultDest(dest);
        dash().setAssaultHeight(height);
        dash().setStartPercent(startPercent);
        dash().setThroughMask(true);
    }
    CallbackRecorder cb{Id::eResetJoystickPanelLastTime};
};

TEST_F(DashTest, FlatDashRunsAtItsSpeedAndFinishesAtTheDestination) {
    Place(0, 0);
    // A queued target gives the finish something to clear; the count is checked to be 0 at the
    // end.
    unit.PushTargetPosition(9, 9);
    Start(Vector3(0, 0, 4), 8.0f, 0.0f);
    unit.GetMoveMgr()->SetMoveType(eMoveType_Assault);
    EXPECT_FALSE(DashFrame(0.1f));
    // 4 units at 8 per second take 0.5 s, so each 0.1 s frame covers 0.8. Four frames stay short
    // of the end and the fifth reaches it.
    EXPECT_FLOAT_EQ(dash().m_fAssaultTime, 0.5f);
    EXPECT_GROUND(Ground(), 0, 0.8f);
    EXPECT_NEAR(unit.GetAssaultDist(), 0.8f, 1e-5f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(DashFrame(0.1f));
    EXPECT_TRUE(DashFrame(0.1f));
    EXPECT_GROUND(Ground(), 0, 4);
    EXPECT_FALSE(ctrl.IsAssaultMoving());
    EXPECT_EQ(unit.GetMoveMgr()->GetMoveType(), eMoveType_Stop);  // steering leaves its dash state
    EXPECT_EQ(unit.GetAssaultDist(), 0.0f);
    EXPECT_EQ(cb.Calls(), "42(0)");
    EXPECT_EQ(unit.GetTargetPositionCount(), 0);  // the unit's own stop ran
    EXPECT_TRUE(dash().m_bDirty);
}

TEST_F(DashTest, ArcTimeDependsOnHeightAndGravityOnly) {
    for (float length : {1.0f, 6.0f}) {
        SCOPED_TRACE(length);
        // Both lengths share one unit and controller, so what the previous dash left behind is
        // reset first.
        ctrl.InitMoveCtrl();
        Place(0, 0);
        Start(Vector3(length, 0, 0), 3.0f, 2.0f);
        DashFrame(0.02f);
        // Rise and fall each take sqrt(2h/g). With height 2 and gravity 15.8 that is 0.503 s, or
        // 1.006 s together. The speed of 3 passed to Start is replaced by length over time, about
        // 0.99 for length 1 and 5.96 for length 6.
        const float expectTime = 2.0f * std::sqrt(4.0f / 15.8f);
        EXPECT_NEAR(dash().m_fAssaultTime, expectTime, 1e-5f);
        EXPECT_NEAR(dash().m_fAssaultTime, 1.006f, 1e-3f);
        EXPECT_NEAR(dash().m_fSpeed, length / expectTime, 1e-4f);
        // The arc lifts the unit through the height offset.
        for (int i = 0; i < 20; ++i) DashFrame(0.02f);
        EXPECT_GT(unit.GetPosition().y, 1.0f);
        EXPECT_LE(dash().m_fHeightOffset, 8.0f);
    }
}

TEST_F(DashTest, StartShareStretchesTheLengthAndSkipsTime) {
    Place(0, 0);
    Start(Vector3(2, 0, 0), 3.0f, 2.0f, 0.5f);
    DashFrame(0.02f);
    // The given 2 units are only the remaining half of the dash, so the full length is 2 / (1 -
    // 0.5) = 4.
    EXPECT_NEAR(dash().m_fDist, 4.0f, 1e-5f);
    // Half the time had passed at the start, then one frame.
    EXPECT_NEAR(dash().m_fTimePassed, dash().m_fAssaultTime * 0.5f + 0.02f, 1e-5f);
}

TEST_F(DashTest, DegenerateSettingsStillGiveAFiniteDash) {
    struct Case {
        const char* name;
        float startPercent;
        float gravity;
        float height;
    };
    // Put into the plain formulas, a start share of 1 divides the length by zero, upward gravity
    // takes the root of a negative number, and zero gravity divides by zero. Each must still end
    // at the destination with finite values on the way.
    const std::vector<Case> cases = {
        {"start share 1", 1.0f, -15.8f, 0.0f},
        {"upward gravity with a height", 0.0f, 5.0f, 2.0f},
        {"no gravity with a height", 0.0f, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.InitMoveCtrl();
        dash().m_fGravity = c.gravity;
        Place(0, 0);
        Start(Vector3(3, 0, 0), 6.0f, c.height, c.startPercent);
        bool done = false;
        for (int i = 0; i < 20 && !done; ++i) {
            done = DashFrame(0.1f);
            EXPECT_TRUE(std::isfinite(unit.GetPosition().x));
            EXPECT_TRUE(std::isfinite(dash().m_fAssaultTime));
        }
        EXPECT_TRUE(done);
        EXPECT_GROUND(Ground(), 3, 0);
    }
}

TEST_F(DashTest, ShortDashHasNoDirectionAndEndsAtItsDestination) {
    Place(1, 1);
    // The distance is about 0.42, too short for the dash to take a direction. The unit stands
    // still while the time, about 0.21 s at speed 2, runs out, and the finish then places it.
    Start(Vector3(1.3f, 0, 1.3f), 2.0f, 0.0f);
    DashFrame(0.05f);
    EXPECT_EQ(dash().m_v2Dir.x, 0.0f);
    EXPECT_EQ(dash().m_v2Dir.y, 0.0f);
    EXPECT_GROUND(Ground(), 1, 1);
    bool done = false;
    for (int i = 0; i < 10 && !done; ++i) done = DashFrame(0.05f);
    EXPECT_TRUE(done);
    EXPECT_GROUND(Ground(), 1.3f, 1.3f);
}

TEST_F(DashTest, DirectDashFinishesInItsFirstFrame) {
    Place(0, 0);
    // With neither speed nor height there is nothing to derive a duration from, so the unit is
    // placed at once.
    Start(Vector3(5, 0, 5), 0.0f, 0.0f);
    EXPECT_TRUE(DashFrame(0.01f));
    EXPECT_GROUND(Ground(), 5, 5);
}

TEST_F(DashTest, NothingMovesWhileTheGameClockStands) {
    Place(0, 0);
    Start(Vector3(4, 0, 0), 4.0f, 1.0f);
    DashFrame(0.1f);
    const Vector3 before = unit.GetPosition();
    const float height = dash().m_fHeightOffset;
    // The unit was already updated at this game time.
    EXPECT_FALSE(dash().updateAssault());
    dash().updateHeight(&unit);
    EXPECT_TRUE(unit.GetPosition() == before);
    EXPECT_EQ(dash().m_fHeightOffset, height);
}

TEST_F(DashTest, HeightOffsetStaysWithinZeroAndEight) {
    struct Case {
        float speed;
        float height;
        float expectHeight;
        float expectSpeed;
    };
    // One frame of 0.1 s at gravity -15.8.
    const std::vector<Case> cases = {
        {100.0f, 7.5f, 8.0f, 98.42f},  // capped on top, the speed kept
        {-20.0f, 1.0f, 0.0f, 0.0f},    // hits the ground: both zero
        {0.0f, 0.0f, 0.0f, 0.0f},      // at rest stays at rest
        {5.0f, 0.0f, 0.342f, 3.42f},   // a launch from the ground
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.height);
        dash().m_fJumpSpeed = c.speed;
        dash().m_fHeightOffset = c.height;
        Clock(0.1f, 100);
        dash().updateHeight(&unit);
        EXPECT_NEAR(dash().m_fHeightOffset, c.expectHeight, 1e-3f);
        EXPECT_NEAR(dash().m_fJumpSpeed, c.expectSpeed, 1e-3f);
    }
}

TEST_F(DashTest, AFloatingUnitStopsFallingButCanRise) {
    StatusTable table;
    ASSERT_TRUE(StatusTable::Add(unit, 200));
    dash().m_fJumpSpeed = -3.0f;
    dash().m_fHeightOffset = 2.0f;
    Clock(0.1f, 100);
    dash().updateHeight(&unit);
    // Only the downward speed is dropped and the height is kept. The rise below still feels
    // gravity: 5 becomes 3.42, which adds 0.342 to the height of 2.
    EXPECT_EQ(dash().m_fJumpSpeed, 0.0f);
    EXPECT_EQ(dash().m_fHeightOffset, 2.0f);
    dash().m_fJumpSpeed = 5.0f;
    Clock(0.1f, 100);
    dash().updateHeight(&unit);
    EXPECT_NEAR(dash().m_fHeightOffset, 2.342f, 1e-4f);
    // The status is removed while the local table still exists, since the unit belongs to the
    // fixture and outlives it.
    unit.GetStatusMgr()->Clear();
}

TEST_F(DashTest, ServerReportsPullWithABoundedFactor) {
    struct Case {
        float start;
        float offset;
        float expect;
    };
    // A call moves the factor by 0.05 within limits that depend on the offset: up to 2.0 at 2.5,
    // up to 1.3 at 1.0, and down to 0.7 at -0.5. A factor already above its limit drops straight
    // onto it, as 1.5 does to 1.3, and an offset as small as 0.05 returns it to 1.
    const std::vector<Case> cases = {
        {1.0f, 2.5f, 1.05f},  {1.98f, 2.5f, 2.0f},  {1.28f, 1.0f, 1.3f}, {1.5f, 1.0f, 1.3f},
        {1.0f, -0.5f, 0.95f}, {0.72f, -0.5f, 0.7f}, {1.6f, 0.05f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset);
        dash().m_fMoveRateFactor = c.start;
        EXPECT_NEAR(dash().UpdateRateFactor(c.offset, 1.0f), c.expect, 1e-5f);
    }
}

TEST_F(DashTest, EndReportPlacesAtOnceOnlyBeyondFourUnits) {
    // The limit is strict: exactly 4 leaves the unit where it is, 4.5 moves it. The dash runs
    // along z, so x stays 0 and the distance of 4 is free of rounding.
    for (float away : {4.0f, 4.5f}) {
        SCOPED_TRACE(away);
        ctrl.InitMoveCtrl();
        Place(0, 0);
        Start(Vector3(0, 0, 10), 1.0f, 0.0f);
        DashFrame(0.1f);
        // Copied before the report, because the report itself may move the unit.
        const Vector2 at = Ground();
        dash().OnGetAssaultServerSyncPos(Vector2(at.x + away, at.y), true);
        EXPECT_FALSE(dash().m_bNeedTransition);
        EXPECT_GROUND(Ground(), away > 4.0f ? at.x + away : at.x, at.y);
        // The handler then finishes at the reported position.
        dash().finishAssault(Vector3(at.x + away, 0, at.y));
        EXPECT_GROUND(Ground(), at.x + away, at.y);
    }
}

TEST_F(DashTest, AFollowedReportSpeedsTheDashUp) {
    Place(0, 0);
    Start(Vector3(0, 0, 10), 1.0f, 0.0f);
    DashFrame(0.1f);
    dash().OnGetAssaultServerSyncPos(Vector2(0, 3), false);
    EXPECT_TRUE(dash().m_bNeedTransition);
    DashFrame(0.1f);
    EXPECT_NEAR(dash().m_fMoveRateFactor, 1.05f, 1e-5f);
    // The first frame covers 0.1 at the plain speed; the second covers 1 * 1.05 * 0.1 = 0.105.
    EXPECT_NEAR(Ground().y, 0.1f + 0.105f, 1e-5f);
    // The server position advances at the nominal speed.
    EXPECT_NEAR(dash().serverPos.y, 3.1f, 1e-5f);
}

TEST_F(DashTest, CutDashEndsAtTheUnitsOwnPosition) {
    unit.SetCharType(0x40);
    Place(0, 0);
    Start(Vector3(0, 0, 10), 2.0f, 0.0f);
    DashFrame(0.1f);
    unit.PushTargetPosition(9, 9);
    unit.GetMoveMgr()->SetMoveType(eMoveType_Assault);
    unit.GetPreFire()->setIsAttacking(true);
    // The cut clears the direction but leaves the dash running, so the frames below still have to
    // carry it to its finish. That finish must use the unit's own position and not the old
    // destination 10 units away.
    dash().cut();
    // The cut ends the steering's dash state and the wind-up the dash belonged to.
    EXPECT_EQ(unit.GetMoveMgr()->GetMoveType(), eMoveType_Stop);
    EXPECT_FALSE(unit.GetPreFire()->getIsAttacking());
    EXPECT_EQ(unit.GetTargetPositionCount(), 0);
    EXPECT_EQ(dash().m_v2Dir.x, 0.0f);
    const Vector2 at = Ground();
    bool done = false;
    for (int i = 0; i < 5 && !done; ++i) done = DashFrame(0.05f);
    EXPECT_TRUE(done);
    EXPECT_GROUND(Ground(), at.x, at.y);
}

TEST_F(DashTest, PlanBKeepsTheVerticalSpeedAfterAFinish) {
    for (bool planB : {false, true}) {
        SCOPED_TRACE(planB);
        // A finish clears the vertical speed unless this flag is set; the full reset further down
        // ignores the flag.
        AssaultMgr::bPlanB = planB;
        dash().m_fJumpSpeed = 4.0f;
        dash().finishAssault(Vector3());
        EXPECT_EQ(dash().m_fJumpSpeed, planB ? 4.0f : 0.0f);
        // A reset by construction, pool or cut always clears it.
        dash().resetAssaultData(true);
        EXPECT_EQ(dash().m_fJumpSpeed, 0.0f);
    }
}

TEST_F(DashTest, SkillLevelRowGivesSpeedAndGravity) {
    DataConfigManager::Instance()->AddConfigs(
        "dicSkill_SkillLevelData",
        R"([{"nSkillID": 301, "nLevel": 2, "nAssaultSpeed": 12, "nJumpAccer": 200, "fRange": 7.5},
            {"nSkillID": 302, "nLevel": 1, "nAssaultSpeed": 6, "nJumpAccer": 0, "fRange": 3}])");
    dash().setSkillLevelInfo(301, 2);
    EXPECT_EQ(dash().getSkillID(), 301);
    EXPECT_EQ(dash().getSkillLevel(), 2);
    EXPECT_FLOAT_EQ(dash().m_fSpeed, 12.0f);
    // The row's 200 is stored as -20: a tenth of it, turned downwards. A 0 in the row counts as no
    // value of its own.
    EXPECT_FLOAT_EQ(dash().m_fGravity, -20.0f);
    // A skill without its own value inherits the gravity of the last one that set it.
    dash().setSkillLevelInfo(302, 1);
    EXPECT_FLOAT_EQ(dash().m_fSpeed, 6.0f);
    EXPECT_FLOAT_EQ(dash().m_fGravity, -20.0f);
    // A missing row changes nothing.
    dash().setSkillLevelInfo(999, 1);
    EXPECT_EQ(dash().getSkillID(), 302);
    // Keeping the full range on a wall takes the row's range as the length.
    Place(0, 0);
    // The destination is only 1 away, but row 302 is still the current one after the failed
    // lookup, and its range of 3 wins.
    dash().setAssaultDest(Vector3(1, 0, 0));
    dash().setHitMaskKeepStatus(true);
    EXPECT_FLOAT_EQ(dash().getAssaultDist(), 3.0f);
}

class DashOnMapTest : public DashTest {
protected:
    void SetUp() override {
        DashTest::SetUp();
        // A manager left by an earlier test is dropped, so its grids cannot mix with the wall
        // built here. Asking first avoids creating one just to destroy it.
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        // A wall across the map at world x 5 to 6, on an otherwise open walk grid.
        const int r0 = GameSceneManager::CHANGEPOSTOBLOCKGRID(5.0f),
                  r1 = GameSceneManager::CHANGEPOSTOBLOCKGRID(6.0f);
        // World x runs along the image's rows, counted from the opposite end, hence 511 - y. The
        // column is ignored, so the wall spans the whole map along z.
        Texture2D* walk = MapMasks::Image("walk", 512, 512,
                                          [r0, r1](int, int y) { return 511 - y >= r0 && 511 - y <= r1; });
        Texture2D* edge = MapMasks::Image("edge", 512, 512, MapMasks::None);
        GameSceneManager::Instance()->OnBlockLoaded("walk", walk);
        GameSceneManager::Instance()->OnEdgeLoaded("edge", edge);
        Object::destroyImmediate(walk);
        Object::destroyImmediate(edge);
    }
    void TearDown() override {
        GameSceneManager::Instance()->Destory();
        DashTest::TearDown();
    }
};

TEST_F(DashOnMapTest, WallStopsADashThatRespectsTheGridUntilItsTimeIsUp) {
    struct Case {
        const char* name;
        uint16_t kind;
        bool throughMask;
        bool crosses;
    };
    const std::vector<Case> cases = {
        {"respects the grid", 0x40, false, false},
        {"passes through", 0x40, true, true},
        {"bullets ignore the grid", 0x08, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl.InitMoveCtrl();
        unit.SetCharType(c.kind);
        Place(2, 100);
        // 8 units at 10 per second take 0.8 s, so the seven frames below cannot finish the dash.
        Start(Vector3(10, 0, 100), 10.0f, 0.0f);
        dash().setThroughMask(c.throughMask);
        float furthest = 0;
        bool done = false;
        for (int i = 0; i < 7 && !done; ++i) {
            done = DashFrame(0.1f);
            // The finishing frame is left out, because it places the unit at the destination and
            // would hide a stop at the wall.
            if (!done) furthest = std::max(furthest, Ground().x);
        }
        EXPECT_FALSE(done);
        if (c.crosses)
            EXPECT_GT(furthest, 6.0f);
        else
            EXPECT_LT(furthest, 5.0f);
        // The time runs on; the finish places the unit at the destination.
        EXPECT_TRUE(DashFrame(0.1f) || DashFrame(0.1f));
        EXPECT_GROUND(Ground(), 10, 100);
    }
}

}  // namespace
