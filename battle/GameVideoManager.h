#pragma once
// Replay state the connections consult: while a recorded replay drives the game the battle
// socket counts as open in the hub.
#include <atomic>

class GameVideoManager {
public:
    static inline std::atomic<bool> bDrive{false};
};
