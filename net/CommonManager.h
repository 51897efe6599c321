#pragma once
// Heartbeat state written by the battle receive thread: the live clock (epoch ms, low 32 bits)
// at which the last ping answer was cut.
#include <atomic>
#include <cstdint>

class CommonManager {
public:
    static inline std::atomic<uint32_t> receivPingTime{0};
};
