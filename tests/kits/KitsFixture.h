// Kit tests start from an empty engine, step real frames through the frame loop and leave an
// empty engine behind.
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"

class KitsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    // Runs n frames of dt seconds each.
    static void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) FrameLoop::step(dt);
    }
    LogCapture log;
};
