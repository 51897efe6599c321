#pragma once
// A tower: a monster under the tower root, listed by the registry for the tower poses.
#include "units/ClientMonster.h"

// clang-format off
#define CLIENT_TOWER_OPS(X) X(OnDead) X(GetParentObj)
// clang-format on

class ClientTower : public ClientMonster {
public:
    enum Op { CLIENT_TOWER_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientTower", CLIENT_TOWER_OPS(KIND_OP_NAME)};

    static ClientTower* Get();

    void OnDead(bool _playanimate) override;
    SceneObject* GetParentObj() override;
};
