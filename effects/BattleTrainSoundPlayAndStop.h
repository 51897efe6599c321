#pragma once
// Shows or hides the sound object of the training battle by a count; hidden when it first runs.
// Its two operations are for the scripts.
#include <cstdint>

#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"

class BattleTrainSoundPlayAndStop : public Behaviour {
    ENGINE_COMPONENT(BattleTrainSoundPlayAndStop)
    ENGINE_CLONEABLE(BattleTrainSoundPlayAndStop)

public:
    WeakRef<SceneObject> gameobj;  // set on the template

    void onStarted() override;
    // Shows the object when num > 0.
    void PlayTrainSound(int32_t num);
    // Hides the object when num <= 0.
    void StopTrainSound(int32_t num);
    void remapReferences(const CloneMap& map) override { gameobj = map.remap(gameobj); }
};
