#pragma once
// A hero unit (player heroes and AI heroes): takes its model template, skin, pets, run step and
// common attack from the hero tables.
#include <cstdint>

#include "units/ClientFighter.h"

struct HeroData;
struct HeroSkinInfoData;

// clang-format off
#define CLIENT_PLAYER_OPS(X)                                                                    \
    X(OnRelease) X(OnInit) X(InitTemplateData) X(GetParentObj) X(Destory) X(GetBindEffectScale) \
    X(InitRunStep) X(SetStatusRunStep) X(CheckStatusRunStep) X(Transform) X(GetModelScale) X(CreatePets)
// clang-format on

// Per-use fields of the kind, reset as one value when the record is taken again.
struct ClientPlayerUseState {
    bool operator==(const ClientPlayerUseState&) const = default;

    const HeroData* pbHeroData = nullptr;
};

class ClientPlayer : public ClientFighter, public ClientPlayerUseState {
public:
    enum Op { CLIENT_PLAYER_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientPlayer", CLIENT_PLAYER_OPS(KIND_OP_NAME)};

    static ClientPlayer* Get();

    void OnRelease() override;
    void OnInit() override;
    void InitTemplateData() override;
    SceneObject* GetParentObj() override;
    void Destory() override;
    float GetBindEffectScale() override;

    // Run step: the table's step scaled by the skin's run-step scale.
    void InitRunStep() override;
    void SetStatusRunStep(float step) override;
    bool CheckStatusRunStep(float step) override;
    // The skin row's run-step scale, 1 without a row or for values not above 0.
    float GetSkinRunStepScale();

    // Hero change by the scripts (both ids taken as 16-bit).
    void Transform(uint32_t heroid, uint32_t skinid);
    // The hero's model scale in percent for a skin index.
    static float GetModelScale(const HeroData* hero_Hero, int32_t skinId);
    // A hook for the hot-patch script.
    void CreatePets(const std::string& path);
};
