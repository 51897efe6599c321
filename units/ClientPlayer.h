#pragma once
// A hero unit (player heroes and AI heroes): takes its model template, skin, pets, run step and
// common attack from the hero tables.
#include <cstdint>

#include "units/BoneMeshCache.h"
#include "units/ClientFighter.h"

struct HeroData;
struct HeroSkinInfoData;

// clang-format off
#define CLIENT_PLAYER_OPS(X)                                                                    \
    X(OnRelease) X(OnInit) X(InitTemplateData) X(GetParentObj) X(Destory) X(GetBindEffectScale) \
    X(InitRunStep) X(SetStatusRunStep) X(CheckStatusRunStep) X(Transform) X(GetModelScale) X(CreatePets) \
    X(LoadModelFinish) X(SetDecorationView) X(SetAllDecorationView) X(SetBoneMeshRender)                  \
    X(SetCustomGroupRender) X(ClearBoneMeshRender)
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
    // The fighter's arrival, then the skin's model scale and the model box.
    void LoadModelFinish(SceneObject* modelObj) override;
    // A decoration named by the hero row: its bone with the meshes it drives, and the model's
    // render group of that name; then the flag.
    void SetDecorationView(int uIndex, bool bShow) override;
    void SetAllDecorationView(bool bShow) override;
    void SetBoneMeshRender(::Transform* bonTrans, bool isShow);
    void SetCustomGroupRender(const std::string& name, bool isShow);
    void ClearBoneMeshRender();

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

    // Bone to the skinned meshes it drives; built on first use, dropped on take, release and each
    // model arrival.
    BoneMeshCache m_dicBones;
};
