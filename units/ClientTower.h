#pragma once
// A tower: a monster whose "born" and "ready" poses follow the registry's tower state.
#include "units/ClientMonster.h"

#define CLIENT_TOWER_OPS(X) X(OnDead) X(GetParentObj) X(PlayTowerBornAnimation) X(OnAnimationInitCallback)

class ClientTower : public ClientMonster {
public:
    enum Op { CLIENT_TOWER_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTable s_patch{"ClientTower", {CLIENT_TOWER_OPS(KIND_OP_NAME)}};

    static ClientTower* Get();

    void OnDead(bool _playanimate) override;
    SceneObject* GetParentObj() override;
    // The pose the registry's tower state asks for, once the model component is ready.
    void OnAnimationInitCallback();
    void PlayTowerBornAnimation(bool isborn);
};
