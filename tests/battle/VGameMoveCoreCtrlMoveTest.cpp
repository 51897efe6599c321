/*
 * Drives the path-walking core directly, with no unit attached: points are pushed into its queue,
 * the frame time is put into the shared GlobalUpdateManager, and ApplyMove then spends speed times
 * that time along the queue. The checks read back the position, the points left, the running
 * length and the output arguments. The frame time is global state rather than an argument, so a
 * test has to set it before calling ApplyMove.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/VGameMoveCoreCtrl.h"
#include "core/GlobalUpdateManager.h"
#include "engine/Engine.h"

using Saroq::VGameMoveCoreCtrl;

namespace {

class PathCoreTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    // ApplyMove has no time parameter; it takes the frame time, in seconds, from this singleton.
    static void Delta(float seconds) { Saroq::GlobalUpdateManager::Instance()->deltatime = seconds; }
};

// expectLenDrop is compared only when points remain, so its value in a row that empties the path
// has no effect.
struct WalkCase {
    const char* name;
    Vector2 start;
    std::vector<Vector2> points;
    float speed;
    float delta;
    Vector2 expectPos;
    int expectLeft;
    bool expectReach;
    float expectLenDrop;
};

TEST_F(PathCoreTest, OneFrameWalksAndConsumesPoints) {
    // The distance for a frame is speed times delta. In the leftover row it is 1.5: 1 reaches (1,
    // 0) and uses up that point, and the other 0.5 goes towards (1, 1). With no distance to spend,
    // even a point at zero range stays queued.
    const std::vector<WalkCase> cases = {
        {"speed 0 keeps a coinciding point", {0, 0}, {{0, 0}}, 0.0f, 0.1f, {0, 0}, 1, false, 0.0f},
        {"delta 0 keeps a coinciding point", {0, 0}, {{0, 0}}, 5.0f, 0.0f, {0, 0}, 1, false, 0.0f},
        {"point on the position is consumed", {2, 2}, {{2, 2}, {2, 4}}, 1.0f, 0.5f, {2, 2.5f}, 1, true, 0.5f},
        {"leftover spent on the next segment",
         {0, 0},
         {{1, 0}, {1, 1}},
         1.5f,
         1.0f,
         {1, 0.5f},
         1,
         true,
         1.5f},
        {"part of a segment", {0, 0}, {{4, 0}}, 2.0f, 0.5f, {1, 0}, 1, false, 1.0f},
        {"never overshoots the last point", {0, 0}, {{1, 0}, {1, 1}}, 10.0f, 1.0f, {1, 1}, 0, true, 1.0f},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        VGameMoveCoreCtrl core(nullptr);
        core.SetPos(c.start.x, c.start.y);
        for (Vector2 p : c.points) core.PushStep(p.x, p.y);
        const float lenBefore = core.GetResidueLength();
        Delta(c.delta);
        bool reach = false;
        double moved = -1, past = -1;
        Vector2 got = core.ApplyMove(c.speed, reach, moved, past);
        EXPECT_NEAR(got.x, c.expectPos.x, 1e-5f);
        EXPECT_NEAR(got.y, c.expectPos.y, 1e-5f);
        EXPECT_TRUE(got.exactlyEquals(core.GetPos()));
        EXPECT_EQ(core.GetSize(), c.expectLeft);
        EXPECT_EQ(core.IsReached(), c.expectLeft == 0);
        EXPECT_EQ(reach, c.expectReach);
        // Both outputs describe the frame, not the ground covered: in the overshoot row moved is
        // 10 although the path is only 2 long. past is in milliseconds.
        EXPECT_NEAR(moved, c.speed * c.delta, 1e-5);
        EXPECT_NEAR(past, c.delta * 1000.0, 1e-3);
        // The last segment reached is not subtracted from the running length.
        if (c.expectLeft > 0) EXPECT_NEAR(lenBefore - core.GetResidueLength(), c.expectLenDrop, 1e-5f);
    }
}

TEST_F(PathCoreTest, EmptyPathLeavesEverythingAsItWas) {
    VGameMoveCoreCtrl core(nullptr);
    core.SetPos(3, 4);
    Delta(0.1f);
    bool reach = false;
    // The -1 values are markers: an empty queue must leave the output arguments unwritten, and
    // GetCurTar must answer the position itself.
    double moved = -1, past = -1;
    Vector2 got = core.ApplyMove(5.0f, reach, moved, past);
    EXPECT_TRUE(got.exactlyEquals(Vector2(3, 4)));
    EXPECT_FALSE(reach);
    EXPECT_EQ(moved, -1);
    EXPECT_EQ(past, -1);
    EXPECT_TRUE(core.GetCurTar().exactlyEquals(Vector2(3, 4)));
}

TEST_F(PathCoreTest, PushesKeepTheRunningLength) {
    VGameMoveCoreCtrl core(nullptr);
    core.SetPos(0, 0);
    core.PushStep(3, 4);  // 5 from the position
    core.PushStep(3, 0);  // 4 from the last point
    EXPECT_FLOAT_EQ(core.GetResidueLength(), 9.0f);
    EXPECT_TRUE(core.GetCurTar().exactlyEquals(Vector2(3, 4)));
    // Moving the position does not change the length until it is recomputed.
    core.SetPos(3, 8);
    EXPECT_FLOAT_EQ(core.GetResidueLength(), 9.0f);
    // Measured again from (3, 8): 4 to the first point and 4 to the second make 8.
    core.CaluLength();
    EXPECT_FLOAT_EQ(core.GetResidueLength(), 8.0f);
    // This push adds a point without its length; counting the 3 units from (3, 0) to (0, 0) would
    // give 11.
    core.PushMonsterStep(0, 0);
    EXPECT_EQ(core.GetSize(), 3);
    EXPECT_FLOAT_EQ(core.GetResidueLength(), 8.0f);
    core.Clear();
    EXPECT_EQ(core.GetSize(), 0);
    EXPECT_FLOAT_EQ(core.GetResidueLength(), 0.0f);
}

TEST_F(PathCoreTest, ControlledMonsterPathHoldsOnlyTheNewestPoint) {
    VGameMoveCoreCtrl core(nullptr);
    core.SetPos(0, 0);
    // Each push replaces the point before it and adds no length, so a residue length of 0 does not
    // mean that such a path is finished.
    for (int i = 1; i <= 5; ++i) core.PushPlayerControlMonsterStep(static_cast<float>(i), 0);
    EXPECT_EQ(core.GetSize(), 1);
    EXPECT_TRUE(core.GetCurTar().exactlyEquals(Vector2(5, 0)));
    EXPECT_FLOAT_EQ(core.GetResidueLength(), 0.0f);
}

TEST_F(PathCoreTest, LongPathsReuseTheQueue) {
    // Many paths of many points in a row: the queue drains and refills without losing order.
    VGameMoveCoreCtrl core(nullptr);
    Delta(1.0f);
    for (int round = 0; round < 50; ++round) {
        core.SetPos(0, 0);
        for (int i = 1; i <= 40; ++i) core.PushStep(static_cast<float>(i), 0);
        bool reach = false;
        double moved = 0, past = 0;
        // 10.5 units use up ten of the forty points and end halfway to (11, 0). The second call
        // has more distance than the 29.5 left, so the queue is empty before the next round
        // refills it.
        Vector2 got = core.ApplyMove(10.5f, reach, moved, past);
        EXPECT_NEAR(got.x, 10.5f, 1e-4f);
        EXPECT_TRUE(core.GetCurTar().exactlyEquals(Vector2(11, 0)));
        EXPECT_EQ(core.GetSize(), 30);
        got = core.ApplyMove(100.0f, reach, moved, past);
        EXPECT_TRUE(got.exactlyEquals(Vector2(40, 0)));
        EXPECT_TRUE(core.IsReached());
    }
}

TEST_F(PathCoreTest, PingDelayMovesTheLastMoveTimeBack) {
    VGameMoveCoreCtrl core(nullptr);
    core.InitLastMove();  // no unit: stamp 0
    EXPECT_EQ(core.GetLastMoveTime(), 0.0);
    // The delay is subtracted from the stamp, 0 - 35 = -35, which is why the stamp is first
    // brought to a known value.
    core.SetPingDelay(35.0f);
    EXPECT_EQ(core.GetLastMoveTime(), -35.0);
    EXPECT_EQ(core.m_dwPingDelay, 35.0f);
}

}  // namespace
