#pragma once
// Manager of the live effects. So far only what the frame hub calls: the once-per-instance
// start of the normal start and the per-frame update; the effect list, its compilation and the
// effects themselves come with the effects subsystem.
#include "core/SignleBase.h"

class CEffectManager : public SignleBase<CEffectManager> {
public:
    // Runs once per instance through StartUp (with the effects subsystem: the id generator and
    // the request of "effectconfig.txt").
    void OnStartUp() override { ++startUpRuns; }
    void OnUpdate(float deltatime) override {}

    int startUpRuns = 0;

private:
    friend class SignleBase<CEffectManager>;
    CEffectManager() = default;
};
