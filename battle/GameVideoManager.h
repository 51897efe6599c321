#pragma once
// The replay manager. While a recorded replay drives the game the battle socket counts as open
// in the hub, the frame hub skips the connection supervision and a time scale other than 1 may
// apply. So far only the flag and the frame hub's calls (start hook, per-frame update); the
// recorder and player come with the battle control subsystem.
#include <atomic>

#include "core/Singleton.h"

class GameVideoManager : public Singleton<GameVideoManager> {
public:
    static inline std::atomic<bool> bDrive{false};

    void OnUpdate(float deltatime) override {}

private:
    friend class Singleton<GameVideoManager>;
    GameVideoManager() = default;
};
