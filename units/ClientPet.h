#pragma once
// A pet, soul or extra pet of a master unit: follows its master by one-point move lists on its
// own path follower, sizes itself like a hero when it is a soul, and is never hidden by the
// culling grid.
#include <cstdint>
#include <memory>
#include <string>

#include "units/BoneMeshCache.h"
#include "units/ClientCharacter.h"
#include "units/UnitKindPatch.h"
#include "units/UnitRef.h"

struct HeroData;
class MsgNotifyPlayerMoveList;

// clang-format off
#define CLIENT_PET_OPS(X)                                                                               \
    X(OnRelease) X(OnInit) X(Init) X(OnUpdate) X(InitTemplateData) X(IsDynamicCull) X(GetWorldPosition) \
    X(SetPetPath) X(LoadModelFinish) X(SetDecorationView) X(SetAllDecorationView) X(SetBoneMeshRender)   \
    X(ClearBoneMeshRender)
// clang-format on

// Per-use fields of the kind, reset as one value when the record is taken again.
struct ClientPetUseState {
    bool operator==(const ClientPetUseState&) const = default;

    bool bIsSoul = false;
    const HeroData* pbHeroData = nullptr;
    UnitRef parentCharacter;
    int32_t nTemplateID = 0;
    std::string sourcepath;
};

class ClientPet : public ClientCharacter, public ClientPetUseState {
public:
    enum Op { CLIENT_PET_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientPet", CLIENT_PET_OPS(KIND_OP_NAME)};

    ClientPet();
    ~ClientPet() override;
    static ClientPet* Get();

    void OnRelease() override;
    void OnInit() override;
    void Init() override;
    // Follows the master by a one-point move list, then the unit's own step.
    void OnUpdate(float deltaTime) override;
    void InitTemplateData() override;
    bool IsDynamicCull() override;
    Vector3 GetWorldPosition() override;
    // A new path swaps the model; the root and its children go on the unit render layer.
    void SetPetPath(const std::string& modelpath);
    // The unit's arrival; a soul then sizes itself like a hero, lends its size to its master and
    // hides its decorations; other pets keep their model scale. Both take the model box.
    void LoadModelFinish(SceneObject* modelObj) override;
    // As for heroes, by the soul's hero row, without render groups.
    void SetDecorationView(int uIndex, bool bShow) override;
    void SetAllDecorationView(bool bShow) override;
    void SetBoneMeshRender(Transform* bonTrans, bool isShow);
    void ClearBoneMeshRender();

    BoneMeshCache m_dicBones;

    // Made with the pet and made anew for every use.
    std::unique_ptr<MsgNotifyPlayerMoveList> tempMoveList;
};
