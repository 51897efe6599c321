#pragma once
// The battle map. So far only the frame hub's update (the fog-of-war logic's tick in milliseconds
// comes with the battle control subsystem) and the base's quit hook.
#include "core/Singleton.h"

class GameSceneManager : public Singleton<GameSceneManager> {
public:
    void OnUpdate(float deltatime) override {}

private:
    friend class Singleton<GameSceneManager>;
    GameSceneManager() = default;
};
