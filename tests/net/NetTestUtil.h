#pragma once
// Shared helpers of the network tests: pumping the hub on this (main) thread, recording the
// script notices, counting the process's threads.
#include <dirent.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaEnv.h"
#include "net/ByteStreamBuff_Extension.h"
#include "net/MessageCenter.h"

namespace nettest {

inline int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Runs hub passes until the condition holds or the time runs out.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        MessageCenter::Instance()->OnUpdate(0.0f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MessageCenter::Instance()->OnUpdate(0.0f);
    return done();
}

inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A real script environment that records every notice the connections and the hub raise
// (tests/fixtures/lua/net_callbacks.lua) and can read buffers through ByteStreamBuff_Extension.
class Scripts {
public:
    Scripts() {
        std::ifstream in(std::string(GC_FIXTURES_DIR) + "/lua/net_callbacks.lua");
        std::stringstream ss;
        ss << in.rdbuf();
        env.DoString(ss.str(), "net_callbacks.lua");
        ByteStreamBuff_Extension::Init(env);
        CSharpCallLuaUtil::Init(env);
    }
    ~Scripts() { CSharpCallLuaUtil::ClearFuncation(); }
    Scripts(const Scripts&) = delete;
    Scripts& operator=(const Scripts&) = delete;

    // The calls since the last Take, space-separated.
    std::string Take() { return env.DoStringResult<std::string>("return TakeCalls()"); }
    void Run(const std::string& chunk) { env.DoString(chunk); }
    void SetStage(int stage) { env.DoString("stage = " + std::to_string(stage)); }
    // Rebinds the callbacks without the stage query, so it fails.
    void UnbindStage() {
        env.DoString("GameStageManager_GetCurrentStageType = nil");
        CSharpCallLuaUtil::Init(env);
    }

    LuaEnv env;
};

}  // namespace nettest
