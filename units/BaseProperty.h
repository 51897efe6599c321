#pragma once
// Typed property records of the unit kinds: a bullet carries an sBulletProperty, a monster an
// sMonsterProperty, other units none. Pooled; a unit takes the record of its kind when the
// registry activates it and gives it back when the unit is reset.
#include <cstdint>

#include "core/PooledClassObject.h"

class BaseProperty : public PooledClassObject {
public:
    void OnInit() override {}
    void OnRelease() override {}
};

class sMonsterProperty : public BaseProperty {
public:
    static sMonsterProperty* Get();
    void OnInit() override { uMonsterType = 0; }

    uint8_t uMonsterType = 0;
};

class sBulletProperty : public BaseProperty {
public:
    static sBulletProperty* Get();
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
    // Set by the explode notice: the registry then leaves the unit to its delayed destruction.
    bool bExploded = false;
};
