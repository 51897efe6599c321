/*
 * Tests the move controller frame by frame. A pushed point queues a step in m_listMove until a
 * frame makes it current, while the path itself lies in m_client, which yields the walked
 * position. Server positions go to a second path, m_evaluate, and its lead over the unit drives
 * the rate factor. Corrections, teleports, stops, death and statuses interrupt the walk, and the
 * tests pin down which of this state each one drops and which it holds. Many looped cases share
 * one controller and call InitMoveCtrl first, so that a case does not inherit the previous path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "net/MsgMoveRecords.h"
#include "tests/battle/MoveTestSupport.h"
#include "units/ClientCharacterManager.h"

using namespace Saroq;

namespace {

constexpr uint16_t kPlayer = 0x40;
constexpr uint16_t kMonster = 0x10;

// ---- walking a path ----

TEST_F(MoveTest, WalksPushedPointsAtItsSpeedAndStopsOnTheLast) {
    // At speed 2 a frame of half a second covers 1 unit. The path is 3 + 4 = 7 long, so six frames
    // report movement and the seventh lands on the last point and returns false.
    unit.SetCharType(kMonster);
    unit._finalmovespeed = 2.0f;
    Place(0, 0);
    Push(3, 0);
    Push(3, 4);
    EXPECT_TRUE(ctrl.IsMoving());
    const std::vector<Vector2> expect = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    for (Vector2 e : expect) {
        EXPECT_TRUE(Frame(0.5f));
        EXPECT_GROUND(Ground(), e.x, e.y);
    }
    EXPECT_FALSE(unit.m_bOverTime);
    // The last frame reaches the end: the step ends, a monster's run-end marks are set.
    EXPECT_FALSE(Frame(0.5f));
    EXPECT_GROUND(Ground(), 3, 4);
    EXPECT_FALSE(ctrl.IsMoving());
    EXPECT_TRUE(unit.m_bOverTime);
    EXPECT_EQ(unit.m_uRunOverTime, Tool::m_startTimeMills);
    // Facing follows the path.
    EXPECT_NEAR(unit.GetDir().z, 1.0f, 1e-5f);
}

// While a normal step is current, a push extends m_client and queues no second step, so m_listMove
// stays empty. The path is 3 units at 0.1 a frame; 40 frames leave room beyond the 30 needed.
TEST_F(MoveTest, PointsPushedWhileWalkingOnlyLengthenThePath) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(1, 0);
    Frame(0.1f);  // the queued step becomes current
    EXPECT_EQ(ctrl.m_curStep.iType, movetype_normal);
    Push(2, 0);
    Push(3, 0);
    EXPECT_EQ(ctrl.m_listMove.size(), 0u);
    EXPECT_EQ(ctrl.m_client.GetSize(), 3);
    for (int i = 0; i < 40; ++i) Frame(0.1f);
    EXPECT_GROUND(Ground(), 3, 0);
    EXPECT_FALSE(ctrl.IsMoving());
}

// The walk starts each frame from the unit's real position, not from the one the path last
// produced. From (5, 1) the way to (0, 10) is (-5, 9), of length sqrt(106), and one unit is walked
// along it.
TEST_F(MoveTest, TheAppliedPathContinuesFromWhereTheUnitActuallyIs) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(0, 10);
    Frame(1.0f);
    EXPECT_GROUND(Ground(), 0, 1);
    Place(5, 1);  // something else moved the unit
    Frame(1.0f);
    const float d = std::sqrt(25.0f + 81.0f);
    EXPECT_GROUND(Ground(), 5 - 5 / d, 1 + 9 / d);
}

// Professions 25599 and 25602 keep one point, so the target is the last push, (4, 0). 25600 keeps
// all four and still aims at the first, (1, 0).
TEST_F(MoveTest, ControlledMonstersKeepOnlyTheNewestPoint) {
    for (uint32_t profession : {25599u, 25602u, 25600u}) {
        SCOPED_TRACE(profession);
        ctrl.InitMoveCtrl();
        unit.m_uProfession = profession;
        Place(0, 0);
        for (int i = 1; i <= 4; ++i) Push(static_cast<float>(i), 0);
        EXPECT_EQ(ctrl.m_client.GetSize(), profession == 25600u ? 4 : 1);
        EXPECT_TRUE(ctrl.m_client.GetCurTar().exactlyEquals(Vector2(profession == 25600u ? 1.0f : 4.0f, 0)));
    }
}

// A zero-speed step is ended only for a unit on the ground. Above it the step survives without
// moving, and once the speed is 10 the same path is walked again: 10 * 0.1 = 1 unit.
TEST_F(MoveTest, ZeroSpeedEndsTheStepOnTheGroundButNotAboveIt) {
    unit._finalmovespeed = 0.0f;
    Place(0, 0);
    Push(5, 0);
    EXPECT_FALSE(Frame(0.1f));
    EXPECT_FALSE(ctrl.IsMoving());

    ctrl.InitMoveCtrl();
    unit.SetDeadZOffset(1.0f);  // keeps the unit above the ground every frame
    Push(5, 0);
    EXPECT_TRUE(Frame(0.1f));
    EXPECT_TRUE(Frame(0.1f));
    EXPECT_EQ(ctrl.m_curStep.iType, movetype_normal);
    EXPECT_GROUND(Ground(), 0, 0);
    unit._finalmovespeed = 10.0f;
    EXPECT_TRUE(Frame(0.1f));
    EXPECT_GROUND(Ground(), 1, 0);
}

// False from Frame does not mean that the path is gone: IsMoving stays true. The last move time
// keeps following the frame time during death, and the revived unit covers only the 0.5 of its own
// frame, not the time it spent dead.
TEST_F(MoveTest, ADeadUnitHoldsItsPathAndResumesWhenAlive) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(2, 0);
    Frame(0.5f);
    unit.SetDead(true);
    EXPECT_FALSE(Frame(0.5f));
    EXPECT_GROUND(Ground(), 0.5f, 0);
    EXPECT_TRUE(ctrl.IsMoving());
    EXPECT_EQ(ctrl.m_client.GetLastMoveTime(), static_cast<double>(unit.m_nowUpdateFrameTime));
    unit.SetDead(false);
    EXPECT_TRUE(Frame(0.5f));
    EXPECT_GROUND(Ground(), 1.0f, 0);
}

// ---- server move lists, sync and rate factor ----

TEST_F(MoveTest, ServerSyncTeleportsOnlyBeyondFourUnits) {
    struct Case {
        float serverX;
        bool teleports;
    };
    // The limit itself does not teleport: at 4.0 the unit stays, at 4.01 it is put on the server's
    // position. In both cases m_evaluate restarts from the server's position with no points, and
    // the transition flag is set.
    for (Case c : {Case{4.0f, false}, Case{4.01f, true}}) {
        SCOPED_TRACE(c.serverX);
        ctrl.InitMoveCtrl();
        Place(0, 0);
        ctrl.OnResetMove(&unit);
        ctrl.OnGetMoveServerSyncPos(&unit, c.serverX, 0);
        EXPECT_GROUND(Ground(), c.teleports ? c.serverX : 0.0f, 0);
        EXPECT_TRUE(ctrl.m_bNeedTransition);
        EXPECT_TRUE(ctrl.m_evaluate.GetPos().exactlyEquals(Vector2(c.serverX, 0)));
        EXPECT_EQ(ctrl.m_evaluate.GetSize(), 0);
    }
}

TEST_F(MoveTest, RateFactorStepsAndBounds) {
    struct Case {
        float start;
        float offset;
        float expect;
    };
    const std::vector<Case> cases = {
        {1.0f, 0.1f, 1.1f},  {1.0f, 0.099f, 1.0f}, {2.0f, 0.099f, 1.0f}, {3.95f, 0.5f, 4.0f},
        {1.0f, -0.1f, 0.9f}, {0.95f, -1.0f, 0.9f}, {1.3f, -0.05f, 1.0f}, {4.0f, 10.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset);
        ctrl.m_fMoveRateFactor = c.start;
        EXPECT_NEAR(ctrl.UpdateRateFactor(c.offset, 3.0f), c.expect, 1e-6f);
        EXPECT_NEAR(ctrl.m_fMoveRateFactor, c.expect, 1e-6f);
    }
}

// The unit starts 2 behind, so each frame raises the factor by 0.1 and covers more than the
// nominal 0.1. After ten frames the server's path is at 2 + 1 = 3 and the unit at 1.55, which
// leaves a gap of 1.45 still to close.
TEST_F(MoveTest, AUnitBehindTheServerCatchesUp) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    ctrl.OnResetMove(&unit);
    ctrl.OnGetMoveServerSyncPos(&unit, 2, 0);  // the server has the unit 2 ahead
    Push(20, 0, {2, 0});
    float last = 0;
    for (int i = 0; i < 10; ++i) {
        Frame(0.1f);
        EXPECT_GT(Ground().x - last, 0.1f - 1e-5f);
        last = Ground().x;
    }
    // Ten frames of rising factor: 1.1 + 1.2 + ... + 2.0 = 15.5 tenths of a unit.
    EXPECT_NEAR(ctrl.m_fMoveRateFactor, 2.0f, 1e-4f);
    EXPECT_NEAR(Ground().x, 1.55f, 1e-3f);
    // The evaluation path walks at the nominal speed from the server's position.
    EXPECT_NEAR(ctrl.m_evaluate.GetPos().x, 3.0f, 1e-4f);
    // Caught up within 0.1: the factor is back to 1 at once.
    for (int i = 0; i < 40 && ctrl.m_fMoveRateFactor != 1.0f; ++i) Frame(0.1f);
    // Exact equality holds because the factor is set back to 1 in one go; lowering it in steps of
    // 0.1 would not meet the check after the loop, which allows 40 frames at most.
    EXPECT_EQ(ctrl.m_fMoveRateFactor, 1.0f);
    EXPECT_LT(std::fabs(ctrl.m_evaluate.GetPos().x - Ground().x), 0.2f);
}

TEST_F(MoveTest, MoveListPushesAtMostThirtyTwoPointsInHundredths) {
    MsgNotifyPlayerMoveList list;
    list.vPos = {0, 0};
    // The stated size of 40 is above the limit, so only the first 32 entries are pushed.
    // Coordinates are whole hundredths: -150 and 250 become (-1.5, 2.5).
    list.stSize = 40;
    for (size_t i = 0; i < list.kTargetPos.size(); ++i)
        list.kTargetPos[i] = {static_cast<int16_t>(-150 - static_cast<int>(i)), 250};
    Place(0, 0);
    ctrl.OnResetMove(&unit);
    EXPECT_TRUE(ctrl.m_bLastReseted);
    ctrl.Push_MoveList(&unit, list);
    EXPECT_FALSE(ctrl.m_bLastReseted);
    EXPECT_EQ(ctrl.m_client.GetSize(), 32);
    EXPECT_TRUE(ctrl.m_client.GetCurTar().exactlyEquals(Vector2(-1.5f, 2.5f)));

    ctrl.InitMoveCtrl();
    // An empty list pushes nothing, yet it still counts as the list that follows the reset and
    // clears m_bLastReseted.
    list.stSize = 0;
    ctrl.OnResetMove(&unit);
    ctrl.Push_MoveList(&unit, list);
    EXPECT_FALSE(ctrl.IsMoving());
    EXPECT_FALSE(ctrl.m_bLastReseted);
}

// A reset only marks the path; the next push does the dropping, and only when m_nowUpdateFrameTime
// is not 0. Without a stamp the new point is appended, so two points remain and the unit still
// heads for (5, 0).
TEST_F(MoveTest, ANewListAfterAResetDropsTheOldPointsOnceTheUnitHasAFrameStamp) {
    for (bool stamped : {true, false}) {
        SCOPED_TRACE(stamped);
        ctrl.InitMoveCtrl();
        unit.m_nowUpdateFrameTime = stamped ? kEpoch : 0;
        Place(0, 0);
        Push(5, 0);
        ctrl.OnResetMove(&unit);
        EXPECT_EQ(ctrl.m_client.GetSize(), 1);  // the reset itself keeps the applied path
        Push(0, 5);
        EXPECT_EQ(ctrl.m_client.GetSize(), stamped ? 1 : 2);
        EXPECT_TRUE(ctrl.m_client.GetCurTar().exactlyEquals(stamped ? Vector2(0, 5) : Vector2(5, 0)));
    }
}

// ---- corrections, teleports and stops ----

TEST_F(MoveTest, VerifyBelowOneDropsTheStepAtOneCorrects) {
    struct Case {
        float distance;
        bool corrects;
    };
    for (Case c : {Case{0.99f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.distance);
        ctrl.InitMoveCtrl();
        unit._finalmovespeed = 1.0f;
        Place(0, 0);
        Push(0, 9);
        // A frame of zero length makes the queued step current without moving the unit, so its
        // distance to the corrected position is exactly the case's value.
        Frame(0.0f);
        ASSERT_EQ(ctrl.m_curStep.iType, movetype_normal);
        ctrl.PushPlayerVerify(&unit, Vector3(c.distance, 0, 0), 0, -1, false);
        EXPECT_EQ(ctrl.m_curStep.iType, c.corrects ? movetype_playerverify : movetype_invalid);
        EXPECT_EQ(ctrl.IsInPlayerVerify(), c.corrects);
        // The walked path is emptied on both sides of the limit; only the kind of current step
        // differs.
        EXPECT_EQ(ctrl.m_client.GetSize(), 0);
    }
    // The correction faces the given direction at once.
    EXPECT_NEAR(unit.GetDir().z, -1.0f, 1e-6f);
}

// The correction covers speed times the real frame time: 2 * 0.1 s = 0.2 a frame. Four frames
// reach 0.8 and return true, and the fifth lands on 1 and returns false. The facing is the one
// passed in, along x, although the unit travels along z.
TEST_F(MoveTest, CorrectionRunsOnRealFrameTimeAndEndsOnTheTarget) {
    unit._finalmovespeed = 2.0f;
    Place(0, 0);
    ctrl.PushPlayerVerify(&unit, Vector3(0, 0, 1), 1, 0, false);
    // A scaled delta of 0 (paused scripts' time) does not stop a correction.
    Clock(0.0f, 100.0);
    EXPECT_TRUE(ctrl.ApplyMoving(&unit));
    EXPECT_GROUND(Ground(), 0, 0.2f);
    EXPECT_NEAR(unit.GetDir().x, 1.0f, 1e-6f);
    // A stop lets the correction finish.
    ctrl.StopMove(&unit);
    EXPECT_TRUE(ctrl.IsInPlayerVerify());
    for (int i = 0; i < 3; ++i) {
        Clock(0.0f, 100.0);
        EXPECT_TRUE(ctrl.ApplyMoving(&unit));
    }
    Clock(0.0f, 100.0);
    EXPECT_FALSE(ctrl.ApplyMoving(&unit));
    EXPECT_GROUND(Ground(), 0, 1);
    EXPECT_FALSE(ctrl.IsMoving());
}

TEST_F(MoveTest, CorrectionAlreadyThereKeepsTheFacing) {
    Place(0, 0);
    ctrl.PushPlayerVerify(&unit, Vector3(1, 0, 0), 0, 1, false);
    unit.SetDir(-1, 0);
    // Something else has put the unit 0.0005 from the target and turned it. The correction still
    // snaps it onto the exact position and ends, but does not apply its stored direction.
    Place(1.0005f, 0);
    Clock(0.1f, 100.0);
    EXPECT_FALSE(ctrl.ApplyMoving(&unit));
    EXPECT_GROUND(Ground(), 1, 0);
    EXPECT_NEAR(unit.GetDir().x, -1.0f, 1e-6f);
}

// Without a correction both calls must have no effect. During one, the prefire direction replaces
// the stored one, and the path search puts the unit on the target at once while the correction
// itself stays current.
TEST_F(MoveTest, PreSearchAndPrefireDirectionActOnlyDuringACorrection) {
    Place(0, 0);
    ctrl.OnPreSearchPath(&unit);
    ctrl.OnSkillPrefireDir(1, 1);
    EXPECT_GROUND(Ground(), 0, 0);
    EXPECT_EQ(ctrl.m_playerVerify.xDir, 0.0f);
    ctrl.PushPlayerVerify(&unit, Vector3(3, 0, 0), 0, 1, false);
    ctrl.OnSkillPrefireDir(1, 0);
    ctrl.OnPreSearchPath(&unit);
    EXPECT_GROUND(Ground(), 3, 0);
    EXPECT_TRUE(ctrl.IsInPlayerVerify());
    EXPECT_EQ(ctrl.m_playerVerify.xDir, 1.0f);
    // The next pushed point drops the correction.
    Push(5, 0);
    EXPECT_FALSE(ctrl.IsInPlayerVerify());
}

// The returned position depends on the current step: a normal step answers where the unit stands,
// a verify step its target. StopMove lets a player correction run on, so StopMoveBySafeRule is the
// call that ends that kind of step.
TEST_F(MoveTest, StopAnswersWhereTheUnitStops) {
    Place(1, 2);
    Push(5, 5);
    Frame(0.0f);
    Vector3 at = ctrl.StopMove(&unit);
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    EXPECT_FALSE(ctrl.IsMoving());
    // A verify step (only script replacements make one) answers its target.
    ctrl.m_curStep = SStep(movetype_verify, Vector3(7, 0, 8), Vector2());
    at = ctrl.StopMove(&unit);
    EXPECT_FLOAT_EQ(at.x, 7.0f);
    EXPECT_FLOAT_EQ(at.z, 8.0f);
    EXPECT_FALSE(ctrl.IsMoving());
    // The safe-rule stop ends any step.
    ctrl.PushPlayerVerify(&unit, Vector3(9, 0, 0), 0, 0, false);
    EXPECT_TRUE(ctrl.StopMoveBySafeRule());
    EXPECT_FALSE(ctrl.IsMoving());
}

// Only x and z of the target are used: the height stays 1.5 although the target says 9. The
// pending server transition is cleared together with the path. The move from (0, 0) to (3, 4)
// gives the facing ratio 3 / 4 = 0.75.
TEST_F(MoveTest, InstantMoveKeepsTheHeightAndDropsEverything) {
    unit._finalmovespeed = 1.0f;
    unit.SetPosition(0.0f, 1.5f, 0.0f);
    Push(0, 5);
    ctrl.OnGetMoveServerSyncPos(&unit, 0, 0);
    ctrl.OnInstantMove(&unit, Vector3(3, 9, 4), false);
    EXPECT_FLOAT_EQ(unit.GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(unit.GetPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(unit.GetPosition().z, 4.0f);
    EXPECT_FALSE(ctrl.IsMoving());
    EXPECT_FALSE(ctrl.m_bNeedTransition);
    EXPECT_EQ(ctrl.m_client.GetSize(), 0);
    // A unit that is not the main role faces the way it was moved, at once.
    EXPECT_GT(unit.GetDir().x, 0.0f);
    EXPECT_NEAR(unit.GetDir().x / unit.GetDir().z, 0.75f, 1e-5f);
}

TEST_F(MoveTest, ChangeMoveTarReplacesThePath) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(5, 0);
    Push(5, 5);
    Frame(0.5f);
    // Neither the rest of the current segment nor the queued (5, 5) survives; one point is left.
    // From (0.5, 0) it is about 3.04 units away, so 50 frames of 0.1 are enough to arrive.
    ctrl.ChangeMoveTar(&unit, Vector3(0, 0, -3), true);
    EXPECT_EQ(ctrl.m_client.GetSize(), 1);
    for (int i = 0; i < 50; ++i) Frame(0.1f);
    EXPECT_GROUND(Ground(), 0, -3);
}

// The step turns the unit towards its target but never moves it. It is timed, not walked: the
// first half second returns true, and the second completes the one second and returns false.
TEST_F(MoveTest, ClientPreStepTurnsAndHoldsForOneSecond) {
    Place(0, 0);
    ctrl.PushClientPre(Vector3(0, 0, -2));
    EXPECT_TRUE(Frame(0.5f));
    EXPECT_NEAR(unit.GetDir().z, -1.0f, 1e-6f);
    EXPECT_GROUND(Ground(), 0, 0);
    EXPECT_FALSE(Frame(0.5f));
    EXPECT_FALSE(ctrl.IsMoving());
    // A pushed point drops queued client-pre steps first.
    ctrl.PushClientPre(Vector3(0, 0, -2));
    ctrl.PushClientPre(Vector3(0, 0, -3));
    Push(1, 0);
    ASSERT_EQ(ctrl.m_listMove.size(), 1u);
    EXPECT_EQ(ctrl.m_listMove.front().iType, movetype_normal);
}

// ---- height, dash bookkeeping and pool life ----

TEST_F(MoveTest, HeightIsDashPlusDeathPlusLeapEveryFrame) {
    // The height is summed anew each frame and not added to the last one, or the constant 1.0 of
    // the dash would pile up over ten frames. The jump starts and ends at the same point, so the
    // walk along x comes from the path alone.
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(4, 0);
    unit.SetDeadZOffset(-0.25f);
    ctrl.GetAssaultMgr()->m_fHeightOffset = 1.0f;
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(0, 0, 0), 240, 2, 1);
    for (int i = 0; i < 10; ++i) {
        Frame(0.1f);
        EXPECT_NEAR(unit.GetPosition().y,
                    ctrl.GetAssaultMgr()->m_fHeightOffset - 0.25f + ctrl.GetSkipMgr()->getCurJumpHeight(),
                    1e-5f);
    }
}

// Only the change from dashing to not dashing writes the end stamps: 5000 + 250 = 5250. A repeated
// false must not move them, since VerifyAssaultPos measures its waiting time from the end of the
// dash. The y of assaultEndPos holds the ground z, here 7.
TEST_F(MoveTest, DashModeStampsServerTimeAndEndPosition) {
    TimeManager::Instance()->SetServerTimeMillis(5000);
    Place(2, 3);
    ctrl.SetIsAssaultMoving(true);
    EXPECT_TRUE(ctrl.IsAssaultMoving());
    EXPECT_EQ(ctrl.assaultStartTime, 5000);
    Clock(0.25f, 250);
    Place(6, 7);
    ctrl.SetIsAssaultMoving(false);
    EXPECT_EQ(ctrl.assaultEndTime, 5250);
    EXPECT_FLOAT_EQ(ctrl.assaultEndPos.x, 6.0f);
    EXPECT_FLOAT_EQ(ctrl.assaultEndPos.y, 7.0f);
    // Leaving again changes nothing.
    Clock(0.25f, 250);
    ctrl.SetIsAssaultMoving(false);
    EXPECT_EQ(ctrl.assaultEndTime, 5250);
}

TEST_F(MoveTest, LateDashSyncIsIgnoredForASecondUnlessItEnds) {
    struct Case {
        double afterMs;
        bool serverEnd;
        float x;
        bool moves;
    };
    // For 1000 ms after the dash a sync is ignored unless it carries the server's end mark: 999 is
    // too early, 1000 is not. After that the distance decides: 0.04 from x = 6 is left alone, 0.05
    // is applied.
    const std::vector<Case> cases = {
        {999, false, 9, false},      {999, true, 9, true},       {1000, false, 9, true},
        {1000, false, 6.04f, false}, {1000, false, 6.05f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.afterMs << " " << c.serverEnd << " " << c.x);
        TimeManager::Instance()->SetServerTimeMillis(5000);
        Place(6, 7);
        ctrl.SetIsAssaultMoving(true);
        ctrl.SetIsAssaultMoving(false);
        Clock(0, c.afterMs);
        ctrl.VerifyAssaultPos(&unit, c.x, 1.0f, 7, c.serverEnd);
        EXPECT_NEAR(Ground().x, c.moves ? c.x : 6.0f, 1e-6f);
    }
}

// Each piece of state is first given a value other than its default, because a controller that is
// used again must not keep a path, rate factor, dash mode, jump, hover or height offset from
// before.
TEST_F(MoveTest, InitMoveCtrlStartsClean) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    ctrl.OnGetMoveServerSyncPos(&unit, 1, 0);
    Push(5, 0);
    Frame(0.1f);
    ctrl.m_fMoveRateFactor = 3.0f;
    ctrl.SetIsAssaultMoving(true);
    ctrl.JumpTo(Vector3(), Vector3(1, 0, 0), 300, 1, 1);
    ctrl.HoverTo(Vector3(), Vector3(0, 2, 0), 300, 1, 0.1f);
    ctrl.GetAssaultMgr()->m_fHeightOffset = 2.0f;
    ctrl.InitMoveCtrl();
    EXPECT_FALSE(ctrl.IsMoving());
    EXPECT_FALSE(ctrl.m_bNeedTransition);
    EXPECT_EQ(ctrl.m_fMoveRateFactor, 1.0f);
    EXPECT_FALSE(ctrl.IsAssaultMoving());
    EXPECT_EQ(ctrl.GetSkipMgr()->GetSkipFrontNode(), nullptr);
    EXPECT_EQ(ctrl.GetSkipMgr()->GetHoverFrontNode(), nullptr);
    EXPECT_EQ(ctrl.GetSkipMgr()->getCurJumpHeight(), 0.0f);
    EXPECT_EQ(ctrl.GetAssaultMgr()->m_fHeightOffset, 0.0f);
    EXPECT_EQ(ctrl.m_client.GetSize(), 0);
    EXPECT_EQ(ctrl.m_dwLastResetTime, 0u);
}

}  // namespace

namespace {

// Adds a status table to the move fixture. The table has to outlive the statuses on the unit, so
// teardown runs opposite to setup: statuses, table, then the base fixture.
class StatusMoveTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        table = std::make_unique<StatusTable>();  // after the engine reset, which drops the tables
    }
    void TearDown() override {
        unit.GetStatusMgr()->Clear();
        table.reset();
        MoveTest::TearDown();
    }
    std::unique_ptr<StatusTable> table;
};

// Status 100 stops movement without ending the path. The controller still reports IsMoving while
// Player_IsMoving reports false, so the two are not interchangeable. After the status is cleared,
// one frame covers 0.5, and the held frames add no distance.
TEST_F(StatusMoveTest, AFixedUnitHoldsItsPath) {
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    ASSERT_TRUE(StatusTable::Add(unit, 100));
    // Client-pre steps are dropped.
    ctrl.PushClientPre(Vector3(0, 0, 1));
    EXPECT_FALSE(Frame(0.5f));
    EXPECT_FALSE(ctrl.IsMoving());
    // A path stays for later.
    Push(2, 0);
    EXPECT_FALSE(Frame(0.5f));
    EXPECT_GROUND(Ground(), 0, 0);
    EXPECT_TRUE(ctrl.IsMoving());
    EXPECT_FALSE(ClientCharacter::Player_IsMoving(&unit));
    unit.GetStatusMgr()->Clear();
    EXPECT_TRUE(Frame(0.5f));
    EXPECT_GROUND(Ground(), 0.5f, 0);
}

// The correction is 0.5 away, below the limit of 1, and would normally drop the step. Status 16667
// keeps it, but only for the main role: with the status still on the unit, changing its ID is
// enough to have the step dropped again.
TEST_F(StatusMoveTest, MainRoleUnderItsStatusKeepsTheStepOnACloseVerify) {
    const uint32_t roleId = ClientCharacterManager::Instance()->GetMainRole()->ID();
    unit.SetID(roleId);  // counts as the main role
    ASSERT_TRUE(unit.IsRole());
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(0, 9);
    Frame(0.0f);
    ctrl.PushPlayerVerify(&unit, Vector3(0.5f, 0, 0), 0, 0, false);
    EXPECT_EQ(ctrl.m_curStep.iType, movetype_invalid);
    Push(0, 9);
    Frame(0.0f);
    ASSERT_TRUE(StatusTable::Add(unit, 16667));
    ctrl.PushPlayerVerify(&unit, Vector3(0.5f, 0, 0), 0, 0, false);
    EXPECT_EQ(ctrl.m_curStep.iType, movetype_normal);
    // Any other unit drops it.
    unit.SetID(roleId + 1);
    ctrl.PushPlayerVerify(&unit, Vector3(0.5f, 0, 0), 0, 0, false);
    EXPECT_EQ(ctrl.m_curStep.iType, movetype_invalid);
}

}  // namespace

namespace {

// Gives the unit the main role's ID, which is what makes IsRole true. A failed assertion in SetUp
// keeps the test body from running, so no test goes on with an ordinary unit.
class RoleMoveTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        unit.SetID(ClientCharacterManager::Instance()->GetMainRole()->ID());
        ASSERT_TRUE(unit.IsRole());
    }
};

TEST_F(RoleMoveTest, InstantMoveAsksForTheCameraAndKeepsTheMainRolesFacing) {
    unit.SetDir(0, -1, true);
    Place(0, 0);
    // The last argument decides whether the camera is asked to follow; the flag stays false for
    // the first move. Unlike other units, the main role keeps its facing, here -z, although both
    // moves go along x.
    ctrl.OnInstantMove(&unit, Vector3(5, 0, 0), false);
    EXPECT_FALSE(ctrl.g_bUpdateCamera);
    ctrl.OnInstantMove(&unit, Vector3(9, 0, 0), true);
    EXPECT_TRUE(ctrl.g_bUpdateCamera);
    EXPECT_GROUND(Ground(), 9, 0);
    EXPECT_NEAR(unit.GetDir().z, -1.0f, 1e-6f);
}

TEST_F(MoveTest, TurnWaitLastsForTheAngleBeyondAQuarterTurn) {
    Place(0, 0);
    Push(0, 1);  // a quarter turn from the unit's direction 0
    EXPECT_TRUE(ctrl.CheckWaitRot(&unit));
    EXPECT_NEAR(ctrl.GetMoveDir(), 1.5707964f, 1e-5f);
    // The wait covers the part of the turn beyond 0.7854 radians: 1.5708 - 0.7854 = 0.7854, which
    // at 50.265 radians a second takes about 15.6 ms. The 20 ms step below therefore outlasts it,
    // and the end stamp goes back to 0.
    const double end = ctrl.m_dwWaitRotEnd;
    EXPECT_NEAR(end - unit.GetNowUpdateFrameTime(), 0.7853982 * 1000.0 / 50.265484, 1e-3);
    EXPECT_FALSE(ctrl.CheckWaitRot(&unit));  // one wait at a time
    EXPECT_TRUE(ctrl.UpdateWaitRot(&unit));
    Clock(0.02f, 20);
    EXPECT_FALSE(ctrl.UpdateWaitRot(&unit));
    EXPECT_EQ(ctrl.m_dwWaitRotEnd, 0.0);
    // Within a quarter turn there is no wait.
    ctrl.m_bNeedWaitRot = true;
    ctrl.ChangeMoveTar(&unit, Vector3(1, 0, 0.5f), true);
    EXPECT_FALSE(ctrl.CheckWaitRot(&unit));
}

}  // namespace
