/*
 * Plays leaps and hovers through the unit's skip manager and checks position, height, queues and
 * the callbacks raised. Tests queue nodes with JumpTo or HoverTo on the follower and step them
 * with Update, which advances a node by a fixed 30 whatever the frame took. Callbacks are compared
 * as text such as 71(77), the callback number and the unit's id, and reading them empties the
 * record. Two tests bind a Lua environment of their own instead, whose functions change the queues
 * while a node is ending.
 */
#include <gtest/gtest.h>

#include "battle/MoveBindings.h"
#include "lua/LuaClass.h"
#include "tests/battle/MoveTestSupport.h"

using namespace Saroq;
using Id = eGameLUAInteractionType;

namespace {

class LeapTest : public MoveTest {
protected:
    SkipMgr& skip() { return *ctrl.GetSkipMgr(); }
    // Only these four callbacks are recorded, so an empty Calls() means that none of them ran
    // since the last read.
    CallbackRecorder cb{Id::eAC_JumpEnd, Id::eAC_TriTakedownBuffer, Id::eAC_TakeupEnd, Id::eAC_TakedownEnd};
};

// The do/while wrapper makes the three checks one statement, so the macro can stand with its
// semicolon wherever a single statement can.
#define EXPECT_AT(p, ex, ey, ez)         \
    do {                                 \
        EXPECT_NEAR((p).x, (ex), 1e-4f); \
        EXPECT_NEAR((p).y, (ey), 1e-4f); \
        EXPECT_NEAR((p).z, (ez), 1e-4f); \
    } while (0)

TEST_F(LeapTest, LeapRunsOnFixedStepsAlongItsArc) {
    // A time of 240 is eight updates of 30. After four the unit is half way, at x = 1.5, and at
    // the peak height of 2.
    EXPECT_TRUE(ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 240, 2, 1));
    for (int i = 0; i < 4; ++i) skip().Update();
    EXPECT_AT(unit.GetPosition(), 1.5f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 2.0f);
    for (int i = 0; i < 3; ++i) skip().Update();
    // Seven updates make 210 of 240, so the end callback must not have run yet; the eighth raises
    // it and empties the queue.
    EXPECT_EQ(cb.Calls(), "");
    skip().Update();
    EXPECT_AT(unit.GetPosition(), 3.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 0.0f);
    EXPECT_EQ(cb.Calls(), "71(77)");
    EXPECT_EQ(skip().GetSkipFrontNode(), nullptr);
    // The frame's real time plays no part: nothing more happens.
    EXPECT_FALSE(skip().UpdateJumpNode(1000.0f));
}

TEST_F(LeapTest, ShortLeapEndsOnItsFirstUpdate) {
    // Both times are below one step of 30. The 0 case also covers a node with no duration to
    // divide the progress by.
    for (float time : {20.0f, 0.0f}) {
        SCOPED_TRACE(time);
        ctrl.JumpTo(Vector3(0, 0, 0), Vector3(2, 0, 1), time, 3, 1);
        skip().Update();
        EXPECT_AT(unit.GetPosition(), 2.0f, 0.0f, 1.0f);
        EXPECT_EQ(cb.Calls(), "71(77)");
        EXPECT_EQ(skip().GetSkipFrontNode(), nullptr);
    }
}

TEST_F(LeapTest, QueuedLeapStartsWhereThePreviousEnded) {
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 60, 0, 1);
    // The start given here, (100, 0, 100), is deliberately far off: it must be replaced by the
    // first leap's end once that leap finishes.
    ctrl.JumpTo(Vector3(100, 0, 100), Vector3(3, 0, 4), 60, 0, 1);
    skip().Update();
    skip().Update();
    ASSERT_NE(skip().GetSkipFrontNode(), nullptr);
    EXPECT_AT(skip().GetSkipFrontNode()->startPoint, 3.0f, 0.0f, 0.0f);
    // One update is half of 60, so the unit is midway between (3, 0, 0) and (3, 0, 4).
    skip().Update();
    EXPECT_AT(unit.GetPosition(), 3.0f, 0.0f, 2.0f);
}

TEST_F(LeapTest, SpeedScalesTheCurveNotTheNodeTime) {
    struct Case {
        float speed;
        float xAfterAll;
    };
    // Four updates of 30 on a node of 120: at speed 2 the curve holds its end from the 2nd,
    // at speed 0.5 the node ends half way along.
    for (Case c : {Case{2.0f, 4.0f}, Case{0.5f, 2.0f}}) {
        SCOPED_TRACE(c.speed);
        ctrl.JumpTo(Vector3(0, 0, 0), Vector3(4, 0, 0), 120, 0, c.speed);
        skip().Update();
        skip().Update();
        // After 60 of 120 the curve stands at 0.5 times the speed: 1 at speed 2, giving x = 4, and
        // 0.25 at speed 0.5, giving x = 1.
        EXPECT_NEAR(unit.GetPosition().x, c.speed == 2.0f ? 4.0f : 1.0f, 1e-4f);
        skip().Update();
        skip().Update();
        EXPECT_NEAR(unit.GetPosition().x, c.xAfterAll, 1e-4f);
        // The end is reported once per node, even at speed 2, where the unit reached its end point
        // two updates earlier.
        EXPECT_EQ(cb.Calls(), "71(77)");
    }
}

TEST_F(LeapTest, TakeDownFiresItsBufferEventThenEnds) {
    Place(1, 1);
    // The last argument is the share of the node's time at which the buffer event is raised: 0.5
    // of 240 is 120, the fourth update.
    ctrl.HoverTo(Vector3(1, 3, 1), Vector3(2.5f, 0, -1.25f), 240, SkipNode::eTakedown, 0.5f);
    for (int i = 0; i < 3; ++i) skip().Update();
    EXPECT_EQ(cb.Calls(), "");
    skip().Update();
    // The event carries the landing point's x and z in hundredths: 2.5 becomes 250 and -1.25
    // becomes -125.
    EXPECT_EQ(cb.Calls(), "72(77,250,-125)");
    for (int i = 0; i < 3; ++i) skip().Update();
    EXPECT_EQ(cb.Calls(), "");
    skip().Update();
    EXPECT_EQ(cb.Calls(), "74(77)");
    EXPECT_AT(unit.GetPosition(), 2.5f, 0.0f, -1.25f);
}

TEST_F(LeapTest, TakeUpOnlyRaisesAndHoldsTheHeight) {
    Place(5, 5);
    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 60, SkipNode::eTakeup, 0.1f);
    skip().Update();
    EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 1.0f);
    // A take-up changes the height alone: the ground position stays at (5, 5) although the node's
    // points are at the origin.
    EXPECT_GROUND(Ground(), 5, 5);
    skip().Update();
    // The take-up raises only its end callback; no buffer event is recorded, although a buffer
    // share of 0.1 was passed.
    EXPECT_EQ(cb.Calls(), "73(77)");
    // The queue is already empty here, so this update shows that the height outlasts the node that
    // set it.
    skip().Update();
    EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 2.0f);
    // The follower adds it into the unit's height every frame.
    Frame(0.1f);
    EXPECT_FLOAT_EQ(unit.GetPosition().y, 2.0f);
    // Reset clears the held height, and the next frame brings the unit back to the ground.
    skip().Reset();
    Frame(0.1f);
    EXPECT_FLOAT_EQ(unit.GetPosition().y, 0.0f);
}

TEST_F(LeapTest, ShortHoverIsStretchedAndCompletesAtOnce) {
    Place(0, 0);
    // A time of 10 is less than one step, so the hover finishes inside HoverTo without any Update.
    // The buffer event still comes before the end event, and the final height is the end point's
    // y, 0.5.
    ctrl.HoverTo(Vector3(0, 1, 0), Vector3(4, 0.5f, 4), 10, SkipNode::eTakedown, 1.0f);
    EXPECT_EQ(skip().GetHoverFrontNode(), nullptr);
    EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 0.5f);
    EXPECT_AT(unit.GetPosition(), 4.0f, 0.5f, 4.0f);
    EXPECT_EQ(cb.Calls(), "72(77,400,400) 74(77)");
}

TEST_F(LeapTest, ImmediateFinishEndsEverythingWithoutCallbacks) {
    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(9, 3, 9), 300, SkipNode::eTakeup, 0.1f);
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(2, 0, 3), 300, 2, 1);
    // One step of 300 leaves both nodes in progress, so the finish has to cut short a hover and a
    // leap together.
    skip().Update();
    ctrl.ImmediateFinishSkip();
    // The leap's end point wins over the hover's (9, 3, 9), and the height drops to 0 instead of
    // staying at 3.
    EXPECT_AT(unit.GetPosition(), 2.0f, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 0.0f);
    EXPECT_EQ(skip().GetSkipFrontNode(), nullptr);
    EXPECT_EQ(skip().GetHoverFrontNode(), nullptr);
    EXPECT_EQ(cb.Calls(), "");
}

TEST_F(LeapTest, ACallbackThatEndsEveryNodeIsSafe) {
    // The end of the first leap empties both queues from the script.
    LuaEnv env;
    MoveBindings::Bind(env);
    LuaClass<ClientCharacter>(env, "ClientCharacter");
    env.DoString(std::string("function ") + CSharpCallLuaUtil::ScriptFunctionName(Id::eAC_JumpEnd) +
                 "(id) ends = (ends or 0) + 1 ctrl:ImmediateFinishSkip() end");
    env.DoString(std::string("function ") + CSharpCallLuaUtil::ScriptFunctionName(Id::eAC_TakeupEnd) +
                 "(id) ctrl:GetSkipMgr():Reset() end");
    // Init points the callbacks at this environment in place of the recorder's, so cb sees nothing
    // from here on.
    CSharpCallLuaUtil::Init(env);
    LuaPush(env.L(), static_cast<VGameMoveCtrl*>(&ctrl));
    lua_setglobal(env.L(), "ctrl");
    // At 30 this leap ends on the first update, and its callback clears the second leap and the
    // take-up while that update is still running.
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(1, 0, 0), 30, 0, 1);
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(5, 0, 5), 300, 1, 1);
    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 300, SkipNode::eTakeup, 0.1f);
    skip().Update();
    // One call only: the second leap was dropped without raising its own end callback.
    EXPECT_EQ(env.DoStringResult<int>("return ends"), 1);
    EXPECT_EQ(skip().GetSkipFrontNode(), nullptr);
    EXPECT_EQ(skip().GetHoverFrontNode(), nullptr);
    // A take-up that resets its own manager when it ends.
    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 10, SkipNode::eTakeup, 0.1f);
    EXPECT_EQ(skip().GetHoverFrontNode(), nullptr);
    skip().Update();
    // The bound functions belong to the local environment, so they are released before it goes out
    // of scope.
    CSharpCallLuaUtil::ClearFuncation();
}

TEST_F(LeapTest, ShortLeapAtAnySpeedEndsAtItsEndPoint) {
    // Shorter than one step, the node is played whole in its first update, slow curve or not.
    for (float speed : {0.5f, 0.01f, 3.0f}) {
        SCOPED_TRACE(speed);
        ctrl.JumpTo(Vector3(0, 0, 0), Vector3(2, 0, 1), 20, 3, speed);
        skip().Update();
        EXPECT_AT(unit.GetPosition(), 2.0f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(skip().getCurJumpHeight(), 0.0f);
        EXPECT_EQ(cb.Calls(), "71(77)");
    }
    // A speed of 0 keeps the curve at its start.
    ctrl.JumpTo(Vector3(1, 0, 1), Vector3(2, 0, 1), 20, 3, 0);
    skip().Update();
    EXPECT_AT(unit.GetPosition(), 1.0f, 0.0f, 1.0f);
}

TEST_F(LeapTest, EndCallbacksRunBeforeTheNodeLeavesSoANodeTheyQueueStartsAtTheEnd) {
    // Each end callback notes whether the ended node is still queued, then queues a follow-up
    // from far away; the follow-up is re-anchored where the ended node left the unit.
    LuaEnv env;
    MoveBindings::Bind(env);
    LuaClass<ClientCharacter>(env, "ClientCharacter");
    const std::string onJump = CSharpCallLuaUtil::ScriptFunctionName(Id::eAC_JumpEnd);
    const std::string onDown = CSharpCallLuaUtil::ScriptFunctionName(Id::eAC_TakedownEnd);
    const std::string onUp = CSharpCallLuaUtil::ScriptFunctionName(Id::eAC_TakeupEnd);
    // The flags again and down let each follow-up be queued once; without them every end would
    // queue another node. The hover type 2 passed by the script is a take-down.
    env.DoString(
        "seen = '' function " + onJump +
        "(id) local s = ctrl:GetSkipMgr() seen = seen .. 'j' .. tostring(s:GetSkipFrontNode() ~= nil) "
        "if not again then again = true ctrl:JumpTo({x = 100, y = 0, z = 100}, {x = 3, y = 0, z = 4}, 60, "
        "0, 1) end end "
        "function " +
        onDown +
        "(id) local s = ctrl:GetSkipMgr() seen = seen .. 'd' .. tostring(s:GetHoverFrontNode() ~= nil) "
        "if not down then down = true ctrl:HoverTo({x = 100, y = 5, z = 100}, {x = 7, y = 0, z = 0}, 60, "
        "2, 1) end end "
        "function " +
        onUp + "(id) seen = seen .. 'u' .. tostring(ctrl:GetSkipMgr():GetHoverFrontNode() ~= nil) end");
    CSharpCallLuaUtil::Init(env);
    LuaPush(env.L(), static_cast<VGameMoveCtrl*>(&ctrl));
    lua_setglobal(env.L(), "ctrl");

    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 60, 0, 1);
    skip().Update();
    skip().Update();
    // The value true means the ended leap was still at the front of the queue while its callback
    // ran.
    EXPECT_EQ(env.DoStringResult<std::string>("return seen"), "jtrue");
    ASSERT_NE(skip().GetSkipFrontNode(), nullptr);
    // The follow-up was queued from (100, 0, 100) but starts at (3, 0, 0), where the ended leap
    // left the unit.
    EXPECT_AT(skip().GetSkipFrontNode()->startPoint, 3.0f, 0.0f, 0.0f);
    skip().Update();
    EXPECT_AT(unit.GetPosition(), 3.0f, 0.0f, 2.0f);
    // Ends the follow-up leap, which adds the second jtrue to seen.
    skip().Update();

    ctrl.HoverTo(Vector3(3, 2, 4), Vector3(5, 0, 0), 60, SkipNode::eTakedown, 1.0f);
    skip().Update();
    skip().Update();
    ASSERT_NE(skip().GetHoverFrontNode(), nullptr);
    EXPECT_AT(skip().GetHoverFrontNode()->startPoint, 5.0f, 0.0f, 0.0f);
    skip().Update();
    // Half way from the re-anchored start at x = 5 to x = 7; the start height of 5 that the script
    // gave is gone too.
    EXPECT_AT(unit.GetPosition(), 6.0f, 0.0f, 0.0f);
    skip().Update();
    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 30, SkipNode::eTakeup, 0.1f);
    skip().Update();
    // Five ends in order: two leaps, two take-downs and one take-up, each with its node still
    // queued.
    EXPECT_EQ(env.DoStringResult<std::string>("return seen"), "jtruejtruedtruedtrueutrue");
    CSharpCallLuaUtil::ClearFuncation();
}

}  // namespace
