#pragma once
// A sound to play when an animation reaches a given frame; one armed at a time per unit.
#include <cstdint>
#include <string>

struct ActionHitPoint {
    std::string strActionName;
    int32_t nHitPointFrame = -1;  // -1: nothing armed
    std::string strHitPointSound;
};
