#pragma once
// Shared helpers of the network tests: pumping the hub on this (main) thread, recording the
// script notices, counting the process's threads.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A loopback port that is bound and never listens, held for the object's life: a connect to it
// is refused at once, and no other program can take the port meanwhile.
class BoundPort {
public:
    BoundPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~BoundPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    BoundPort(const BoundPort&) = delete;
    BoundPort& operator=(const BoundPort&) = delete;
    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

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
