// Script replacements of the movement objects: the slot runs with the object and the arguments,
// and its results (out values included) stand for the built-in body's.
#include <gtest/gtest.h>

#include "battle/MoveBindings.h"
#include "lua/LuaClass.h"
#include "tests/battle/MoveTestSupport.h"

using namespace Saroq;

namespace {

// Gives each test a Lua environment with the movement bindings. ClientCharacter is registered as
// well, because replacements and scripts receive the unit as an argument.
class MovePatchTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        MoveBindings::Bind(env);
        LuaClass<ClientCharacter>(env, "ClientCharacter");
    }
    LuaEnv env;
};

TEST_F(MovePatchTest, ReplacedMoveRateDrivesThePath) {
    env.DoString(R"(
        require('patch').replace('Saroq.VGameMoveCtrl', 'GetMoveRate', function(self, unit)
            seen = (unit ~= nil) and self:IsMoving()
            return 5
        end))");
    // A speed of 1 keeps the built-in rate apart from the replacement's 5: one second moves the
    // unit to x = 5 while replaced, then only to x = 6 once restored.
    unit._finalmovespeed = 1.0f;
    Place(0, 0);
    Push(10, 0);
    Frame(1.0f);
    EXPECT_GROUND(Ground(), 5, 0);
    // True only if the replacement got a unit and its self was the follower that was moving.
    EXPECT_TRUE(env.DoStringResult<bool>("return seen"));
    env.DoString("require('patch').restore('Saroq.VGameMoveCtrl', 'GetMoveRate')");
    Frame(1.0f);
    EXPECT_GROUND(Ground(), 6, 0);
}

TEST_F(MovePatchTest, ReplacedPathWalkReturnsItsOutValues) {
    // The Lua results map in order to the return value and then to the out parameters reach, moved
    // and past. With a speed of 1.5, moved becomes 3.
    env.DoString(R"(
        require('patch').replace('Saroq.VGameMoveCoreCtrl', 'ApplyMove',
            function(self, speed, reach, moved, past) return {x = 1, y = 2}, true, speed * 2, 7 end))");
    VGameMoveCoreCtrl core(&unit);
    core.PushStep(9, 9);
    bool reach = false;
    double moved = 0, past = 0;
    Vector2 p = core.ApplyMove(1.5f, reach, moved, past);
    EXPECT_TRUE(p.exactlyEquals(Vector2(1, 2)));
    EXPECT_TRUE(reach);
    EXPECT_DOUBLE_EQ(moved, 3.0);
    EXPECT_DOUBLE_EQ(past, 7.0);
    // The pushed step is still queued, which shows that the built-in walk did not run beside the
    // replacement.
    EXPECT_EQ(core.GetSize(), 1);
}

TEST_F(MovePatchTest, ScriptErrorInAReplacementReachesTheCaller) {
    env.DoString(R"(
        require('patch').replace('Saroq.SkipMgr', 'Update', function(self) error('leap failed') end))");
    // The Lua error must surface as a C++ exception at the call, not be swallowed by the replaced
    // method.
    EXPECT_THROW(ctrl.GetSkipMgr()->Update(), LuaException);
}

TEST_F(MovePatchTest, ScriptsReachTheFollowerThroughTheBinding) {
    // The lambda runs at once, defining drive and returning it as a function object that is then
    // called with C++ arguments.
    LuaFunction f = [&] {
        env.DoString(R"(
            function drive(ctrl)
                ctrl:JumpTo({x = 0, y = 0, z = 0}, {x = 3, y = 0, z = 0}, 240, 2, 1)
                return ctrl:GetSkipMgr():GetSkipFrontNode().fConsumeTime, ctrl.m_fMoveRateFactor
            end)");
        return env.GetGlobalFunction("drive");
    }();
    float consume = 0, factor = 0;
    // Query writes the two Lua results into the tied variables in order: the queued node's time,
    // 240 as passed to JumpTo, and the follower's rate factor.
    f.Query(std::tie(consume, factor), static_cast<VGameMoveCtrl*>(&ctrl));
    EXPECT_FLOAT_EQ(consume, 240.0f);
    EXPECT_FLOAT_EQ(factor, 1.0f);
}

}  // namespace

namespace {

TEST_F(MovePatchTest, ScriptsDriveAUnitsMovement) {
    env.DoString(R"(
        function go(u)
            u:SetFinalMoveSpeed(4)
            u:GetMoveCtrl():PushMoveTo(u, {x = 8, y = 0, z = 0}, true, {x = 0, y = 0})
            ended = false
            u:SetMoveEndCallBack(function() ended = true end)
            return u:IsMoving(), ClientCharacter.funcCalcFinalMoveSpeed(1)
        end)");
    Place(0, 0);
    bool moving = false;
    float capped = 0;
    // The unit is passed by address, so the script sets the speed, path and end callback on the
    // very object that the frames below move.
    env.GetGlobalFunction("go").Query(std::tie(moving, capped), &unit);
    EXPECT_TRUE(moving);
    EXPECT_FLOAT_EQ(capped, 1.6f);
    // Thirty frames of 0.1 s at speed 4 could cover 12, more than the 8 needed, so the path ends
    // with frames to spare.
    for (int i = 0; i < 30; ++i) {
        Clock(0.1f, 100);
        // The unit's own update drives the follower here, so only the clock is set by hand instead
        // of calling Frame.
        unit.UpdateMoving();
    }
    EXPECT_GROUND(Ground(), 8, 0);
    // The script set ended to false before registering its callback, so true means the callback
    // ran when the path finished.
    EXPECT_TRUE(env.DoStringResult<bool>("return ended"));
}

}  // namespace
