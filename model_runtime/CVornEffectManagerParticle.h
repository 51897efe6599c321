#pragma once
// The emit switch of a built particle system: per frame of the model's timeline whether the system
// emits, with the burst and rate settings the switch needs. The importer fills it; playing and
// stopping the system by frame comes with the model runtime.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace XVornEffectManager {

struct CVornEffectParticleActivite {
    std::vector<bool> bVisible;  // emit or not, per frame
    bool bActive = false;
    int32_t FrameStart = 0;
    bool Squirt = false;  // a burst emitter: fires once per visible run
    bool SquirtBursted = false;
    int32_t EmissionRate = 0;  // particles per second
    Vector3 BaseScale{1, 1, 1};
    int32_t CurKey = 0;
};

}  // namespace XVornEffectManager

class CVornEffectManagerParticle : public Component {
    ENGINE_COMPONENT(CVornEffectManagerParticle)
    ENGINE_CLONEABLE(CVornEffectManagerParticle)

public:
    std::optional<XVornEffectManager::CVornEffectParticleActivite> _activite;
    std::string lastAniName;
};
