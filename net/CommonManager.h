#pragma once
// Heartbeat and common notices. So far: the heartbeat state written by the battle receive thread
// (the live clock, epoch ms low 32 bits, at which the last ping answer was cut) and the frame
// hub's calls (per-frame update, the masked-word load of the normal start, the ping switch); the
// heartbeat, the notices and the word list itself come with their own work.
#include <atomic>
#include <cstdint>
#include <string>

#include "core/SignleBase.h"

class CommonManager : public SignleBase<CommonManager> {
public:
    static inline std::atomic<uint32_t> receivPingTime{0};

    void OnUpdate(float deltatime) override {}
    // Loads the masked-word list of that name (with the heartbeat work: into the word filter).
    void LoadUndueString(const std::string& name) { lastUndueList = name, ++undueLoads; }
    // Switches the heartbeat's answer watchdog.
    void SetIsPingConnect(bool value) { isPingConnect = value; }

    std::string lastUndueList;
    int undueLoads = 0;
    bool isPingConnect = true;

private:
    friend class SignleBase<CommonManager>;
    CommonManager() = default;
};
