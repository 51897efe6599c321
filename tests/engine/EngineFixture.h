// Every engine test starts from an empty engine and leaves one behind.
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
    LogCapture log;
};
