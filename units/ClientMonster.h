#pragma once
// A monster, creep, boss, summon or monster-like bullet: takes its model path, common attack,
// sizes, scales and run step from the monster table row of its profession.
#include <cstdint>
#include <string_view>

#include "units/ClientFighter.h"

struct MonsterCfgData;
class SceneObject;

// clang-format off
#define CLIENT_MONSTER_OPS(X)                                                             \
    X(OnInit) X(InitTemplateData) X(GetParentObj) X(GetEffectScale) X(GetBindEffectScale) \
    X(IsDynamicCull) X(InitRunStep) X(IsTurnStart) X(InitTimes) X(OnDead) X(LoadModelFinish)
// clang-format on

// Per-use fields of the kind, reset as one value when the record is taken again.
struct ClientMonsterUseState {
    bool operator==(const ClientMonsterUseState&) const = default;

    uint8_t _type = 0;
    bool _playerrule = false;
    const MonsterCfgData* pbmonsterData = nullptr;
    int64_t _starttime = 0;
    uint32_t _curlifetimes = 0;
    uint32_t _maxlifetimes = 0;
};

class ClientMonster : public ClientFighter, public ClientMonsterUseState {
public:
    enum Op { CLIENT_MONSTER_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientMonster", CLIENT_MONSTER_OPS(KIND_OP_NAME)};

    static ClientMonster* Get();

    void OnInit() override;
    void OnDead(bool _playanimate) override;
    // The fighter's arrival, then the row's body scale and the model box.
    void LoadModelFinish(SceneObject* modelObj) override;
    void InitTemplateData() override;
    SceneObject* GetParentObj() override;
    float GetEffectScale() override;
    float GetBindEffectScale() override;
    // False for professions the registry keeps always shown.
    bool IsDynamicCull() override;
    // The row's run step (the unit's own step has nothing to set).
    void InitRunStep() override;
    // Whether the monster turns back to its start direction after a move.
    bool IsTurnStart() override;
    // Stored for the scripts, with the frame's epoch-millisecond stamp.
    void InitTimes(uint32_t curlifetimes, uint32_t maxlifetimes);

    // The monster kind named by a row's type text; unknown texts are soldiers.
    static MonsterType MonsterTypeOf(std::string_view strMonsterType);
};
