#pragma once
// What the chat and voice tests start from: a fresh engine, service and temporary folder, and a
// script that records what the managers tell it (callbacks 57 to 60).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "engine/DevicePaths.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "lua/LuaEnv.h"
#include "tests/resources/TempDir.h"

namespace platformtest {

class ChatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        DevicePaths::setTemporaryCache(tmp / "cache");
        env.DoString(R"(
            heard = {}
            local function rec(tag) return function(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
                heard[#heard + 1] = tag .. ' ' .. table.concat(parts, ',')
            end end
            ChatManager_OnEventMsg = rec('msg')
            ChatManager_OnErrorCodeMsg = rec('code')
            VoiceTalkManager_OnEvent = rec('event')
            VoiceTalkManager_OnMemberChange = rec('member'))",
                     "chat_callbacks.lua");
        CSharpCallLuaUtil::Init(env);
    }
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        Engine::reset();
    }
    void Frame() { FrameLoop::step(0.02f); }
    // What the scripts were told since the last call, oldest first ("msg OnLogin|Success|u1",
    // "code 0", "event 0,0,ch,p", "member ...").
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        int n = env.DoStringResult<int>("return #heard");
        for (int i = 1; i <= n; ++i)
            out.push_back(env.DoStringResult<std::string>("return heard[" + std::to_string(i) + "]"));
        env.DoString("heard = {}");
        return out;
    }

    TempDir tmp;
    LuaEnv env;
};

using Lines = std::vector<std::string>;

}  // namespace platformtest
