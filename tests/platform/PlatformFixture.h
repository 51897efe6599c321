#pragma once
// What the platform tests start from: a fresh engine and device, a script that records every SDK
// reply it is handed (callback 56), and helpers that let the device's interface thread finish and
// deliver its replies in a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "lua/LuaEnv.h"
#include "platform/PlatformManager.h"
#include "sdk/SimulatedDevice.h"

namespace platformtest {

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        env.DoString(R"(
            sdkReplies = {}
            function PlatformManager_SDKCallBack(text) sdkReplies[#sdkReplies + 1] = text end)",
                     "sdk_callbacks.lua");
        CSharpCallLuaUtil::Init(env);
    }
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        Engine::reset();
    }

    SimulatedDevice& device() { return SimulatedDevice::instance(); }
    // The interface thread runs what was posted; its replies arrive in the next frame.
    void Pump() {
        device().waitIdle();
        FrameLoop::step(0.02f);
    }
    // The replies the scripts were handed, oldest first; forgets them.
    std::vector<std::string> ScriptReplies() {
        std::vector<std::string> out;
        int n = env.DoStringResult<int>("return #sdkReplies");
        for (int i = 1; i <= n; ++i)
            out.push_back(env.DoStringResult<std::string>("return sdkReplies[" + std::to_string(i) + "]"));
        env.DoString("sdkReplies = {}");
        return out;
    }
    // The methods the device ran, in order (posted ones after waitIdle).
    std::vector<std::string> Methods() {
        device().waitIdle();
        std::vector<std::string> out;
        for (const auto& c : device().calls()) out.push_back(c.method);
        return out;
    }
    BaseSDK& sdk() { return *PlatformManager::Instance()->CurrentSDK(); }

    LuaEnv env;
};

}  // namespace platformtest
