#pragma once
// The animation request a unit holds back until its current skill animation lets it play.
#include <cstdint>
#include <string>

struct NextAniData {
    std::string strName;
    float speed = 1;
    uint32_t flag = 3;
    float fStartPercent = 0;
    bool bToggleIdle = true;
    bool IsLoop = false;

    bool operator==(const NextAniData&) const = default;
    void Clear() {
        strName.clear();
        speed = 1;
        flag = 3;
        fStartPercent = 0;
        bToggleIdle = true;
        IsLoop = false;
    }
};
