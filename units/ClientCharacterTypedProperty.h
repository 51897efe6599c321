#pragma once
// The pooled kind records a unit carries: none for most kinds, the monster record for monsters,
// the bullet record for bullets. Taken when the registry activates a unit, released with it.
#include <cstdint>

#include "core/PooledClassObject.h"

class BaseProperty : public PooledClassObject {
public:
    void OnRelease() override {}
    void OnInit() override {}
};

class sMonsterProperty : public BaseProperty {
public:
    void OnInit() override { uMonsterType = 0; }

    uint8_t uMonsterType = 0;
};

class sBulletProperty : public BaseProperty {
public:
    void OnInit() override {
        uBulletID = 0;
        uDeadTimes = 0;
        uMasterID = 0;
        uStatusID = 0;
        bExploded = false;
    }

    uint32_t uBulletID = 0;
    uint32_t uDeadTimes = 0;
    uint32_t uMasterID = 0;
    uint16_t uStatusID = 0;
    bool bExploded = false;  // set by the explode notice; the bullet then leaves the registry on removal
};
