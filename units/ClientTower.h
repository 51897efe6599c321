#pragma once
// A tower: a monster under the tower root whose "born" and "ready" poses follow the registry's
// tower state.
#include "units/ClientMonster.h"

// clang-format off
#define CLIENT_TOWER_OPS(X) X(OnDead) X(GetParentObj) X(OnAnimationInitCallback) X(PlayTowerBornAnimation)
// clang-format on

class ClientTower : public ClientMonster {
public:
    enum Op { CLIENT_TOWER_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientTower", CLIENT_TOWER_OPS(KIND_OP_NAME)};

    static ClientTower* Get();

    void OnDead(bool _playanimate) override;
    SceneObject* GetParentObj() override;
    // The unit's own, then the pose of the registry's tower state (1 ready, 2 birth).
    void OnAnimationInitCallback(SceneObject* ar) override;
    // Birth plays "born"; otherwise the "ready" pose when the model has it. Nothing when dead.
    void PlayTowerBornAnimation(bool isborn);
};
