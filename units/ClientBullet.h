#pragma once
// A server-driven projectile shown as a unit: model and scale from the bullet table, the model
// loaded only when it first becomes visible, killed by the explode notice, destroyed after its
// dead time.
#include <cstdint>
#include <string>

#include "units/ClientCharacter.h"
#include "units/UnitKindPatch.h"

struct BulletData;

// clang-format off
#define CLIENT_BULLET_OPS(X)                                                                \
    X(OnRelease) X(OnInit) X(OnDead) X(InitTemplateData) X(GetParentObj) X(IsDynamicCull)   \
    X(GetBulletPath) X(onMsgS2cBulletExplodeNotify) X(ChangeBulletInfo) X(ChangeBulletData) \
    X(GetModelScale) X(OnVisibleInCameraRender) X(LoadModelFinish) X(OnAnimationInitCallback)
// clang-format on

// Per-use fields of the kind, reset as one value when the record is taken again.
struct ClientBulletUseState {
    bool operator==(const ClientBulletUseState&) const = default;

    const BulletData* pbBulletData = nullptr;
    bool bInit = false;
};

class ClientBullet : public ClientCharacter, public ClientBulletUseState {
public:
    enum Op { CLIENT_BULLET_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientBullet", CLIENT_BULLET_OPS(KIND_OP_NAME)};

    static ClientBullet* Get();

    void OnRelease() override;
    void OnInit() override;
    void OnDead(bool _playanimate) override;
    void InitTemplateData() override;
    SceneObject* GetParentObj() override;
    bool IsDynamicCull() override;
    // The first visible call of a life marks the bullet in view and starts its model; every call
    // then follows the grid (the model is kept, not given back, while the bullet is out of the window).
    void OnVisibleInCameraRender(bool bVisiable) override;
    // The unit's arrival, the bone dye, the table scale and the size from the model box.
    void LoadModelFinish(SceneObject* modelObj) override;
    // The unit's own, then a "playonce" action loops when the model has one.
    void OnAnimationInitCallback(SceneObject* ar) override;
    // A hook for the hot-patch script: answers its argument.
    std::string GetBulletPath(const std::string& filePath);
    // The bullet-explode handler: the bullet is marked exploded, stops and dies.
    void onMsgS2cBulletExplodeNotify();
    // Negative speeds leave the current values.
    void ChangeBulletInfo(uint16_t side, float movespeed, float movespeeddebuff);
    void ChangeBulletData(uint32_t bulletID);
    // The row's scale for this bullet's master skin; 1 without a row or entries.
    float GetModelScale(const BulletData* bullet_data);
};
