#pragma once
// A unit with hit points, mana and a relive animation: the base of monsters and heroes. The two
// value pairs are a store of their own beside the unit's attributes; only the operations here
// touch them.
#include <cstdint>

#include "units/ClientCharacter.h"
#include "units/UnitKindPatch.h"

// clang-format off
#define CLIENT_FIGHTER_OPS(X)                                                            \
    X(OnRelease) X(OnInit) X(SetHpHpMax) X(SetMpMpMax) X(Hurt) X(SkillUseMp) X(OnRelive) \
    X(ApplyModelBox) X(LoadModelFinish)
// clang-format on

// Per-use fields of the kind, reset as one value when the record is taken again.
struct ClientFighterUseState {
    bool operator==(const ClientFighterUseState&) const = default;

    uint32_t _hp = 0;
    uint32_t _hpmax = 0;
    uint32_t _mp = 0;
    uint32_t _mpmax = 0;
    bool _relive = false;
};

class ClientFighter : public ClientCharacter, public ClientFighterUseState {
public:
    enum Op { CLIENT_FIGHTER_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientFighter", CLIENT_FIGHTER_OPS(KIND_OP_NAME)};

    void OnRelease() override;
    void OnInit() override;
    void LoadModelFinish(SceneObject* modelObj) override;

    void SetHpHpMax(uint32_t hp, uint32_t hpmax);
    void SetMpMpMax(uint32_t mp, uint32_t mpmax);
    // Unsigned arithmetic, as the server's counters are.
    void Hurt(uint32_t hp);
    // A zero cost leaves the mana as it is.
    void SkillUseMp(uint32_t mp);
    virtual void OnRelive();

    // The size rule shared by monsters, heroes and pets once the model's box is known: `fromData`
    // for a model built from a model file, whose box is stored lying on its side.
    void ApplyModelBox(const Vector3& boxCenter, const Vector3& boxSize, bool fromData);
};
