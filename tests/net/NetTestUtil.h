#pragma once
// Shared helpers of the network tests: pumping the hub on this (main) thread, recording the
// script notices, counting the process's threads.
#include <dirent.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/MessageCenter.h"
#include "net/NetScriptCalls.h"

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
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        MessageCenter::Instance()->OnUpdate(0.0f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MessageCenter::Instance()->OnUpdate(0.0f);
    return done();
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every script notice in order, as "name(args)".
struct ScriptLog {
    std::mutex m;
    std::vector<std::string> calls;
    int stage = 3;
    bool stageQueryFails = false;
    std::function<void(int, uint32_t)> onTranspond;

    void Add(std::string s) {
        std::lock_guard<std::mutex> g(m);
        calls.push_back(std::move(s));
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(m);
        auto out = std::move(calls);
        calls.clear();
        return out;
    }
    void Install() {
        NetScriptCalls::Backend b;
        b.transpond = [this](int type, uint32_t id) {
            Add("transpond(" + std::to_string(type) + ")");
            if (onTranspond) onTranspond(type, id);
        };
        b.generalEvent = [this](int a, int c) { Add("general(" + std::to_string(a) + "," + std::to_string(c) + ")"); };
        b.connectFail = [this](int i) { Add("connectFail(" + std::to_string(i) + ")"); };
        b.netLoading = [this](bool show, const std::string& t) { Add(std::string("loading(") + (show ? "1," : "0,") + t + ")"); };
        b.stageType = [this](int& s) {
            s = stage;
            return !stageQueryFails;
        };
        b.socketDisconnect = [this](int i) { Add("disconnect(" + std::to_string(i) + ")"); };
        b.gameServerPortFail = [this](int i) { Add("portFail(" + std::to_string(i) + ")"); };
        b.reconnectTimeOut = [this](int i) { Add("timeout(" + std::to_string(i) + ")"); };
        b.startReconnect = [this](int i) { Add("startReconnect(" + std::to_string(i) + ")"); };
        NetScriptCalls::SetBackend(std::move(b));
    }
    static void Uninstall() { NetScriptCalls::SetBackend({}); }
};

}  // namespace nettest
