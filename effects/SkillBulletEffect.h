#pragma once
// The live effect of a skill projectile: a point flown from a start to a target at a horizontal
// speed with a vertical gravity arc, carrying a trace effect, with a born effect where the flight
// begins and a dead effect where it hits. Its three sub-effects are ordinary model effects of the
// effect manager; only the trace goes with the bullet. Pooled; main thread only.
#include <cstdint>
#include <string>

#include "effects/EffectBase.h"

// clang-format off
#define SKILL_BULLET_EFFECT_OPS(X) \
    X(ctor) X(CreateSkillBulletEffect) X(TryStart) X(OnUpdate) X(SetHit) X(SetDead) X(AddDynamicModelEffect) \
    X(SetEffectColorWithBone) X(PlayerEffect) X(Destroy) X(GetSoundPosition) X(HasInstProperty) X(OnInit) \
    X(OnRelease) X(IsHit) X(GetReplayID) X(SetSpeed) X(SetG) \
    X(SetBulletID) X(GetBulletID) X(SetReplayID) X(GetEffectID) X(GetBornEffectID) \
    X(GetDeadEffectID) X(GetSpeed) X(SetVerticalSpeed) X(GetVerticalSpeed) X(GetG) X(SetRadius) \
    X(GetRadius) X(SetBornTime) X(GetBornTime) X(SetHitTime) X(GetHitTime) X(SetDeadTime) \
    X(GetDeadTime) X(SetBornDelayTime) X(GetBornDelayTime) X(SetDeadDelayTime) X(GetDeadDelayTime) \
    X(SetLife) X(GetLife) X(SetEffectPath) X(SetBornEffectPath) X(GetBornEffectPath) \
    X(SetDeadEffectPath) X(GetDeadEffectPath) X(SetStartPos) X(GetStartPos) X(SetTargetPos) \
    X(GetTargetPos) X(GetCurPos) X(SetRelease) X(CanRelease) X(SetVisable) X(IsVisable) \
    X(SetBulletEffectBoneDyeColor) X(getSoundChannelIndex) X(Get)
// clang-format on

class SkillBulletEffect : public EffectBase {
public:
#define SKILL_BULLET_OP_ENUM(n) k##n,
    enum Op { SKILL_BULLET_EFFECT_OPS(SKILL_BULLET_OP_ENUM) kOpCount };
#undef SKILL_BULLET_OP_ENUM
#define SKILL_BULLET_OP_NAME(n) #n,
    static inline LuaPatchTableOf<kOpCount> s_patch{"SkillBulletEffect",
                                                    SKILL_BULLET_EFFECT_OPS(SKILL_BULLET_OP_NAME)};
#undef SKILL_BULLET_OP_NAME

    SkillBulletEffect();
    static SkillBulletEffect* Get();

    // ---- fields, in the documented order ----
    uint32_t m_uiBulletID = 0;
    uint32_t m_uiReplayID = 0;
    uint32_t m_iBornEffectID = 0, m_iDeadEffectID = 0;
    float m_fSpeed = 0;  // world units per second
    float m_fVerticalSpeed = 0;
    float m_fG = 0;  // never positive
    float m_fRadius = 0;
    float m_fRotX = 0, m_fRotY = 0, m_fRotZ = 0;
    uint32_t m_dwHitTime = 0, m_dwDeadTime = 0;
    uint32_t m_dwBornDelayTime = 0, m_dwDeadDelayTime = 0, m_dwLife = 0;
    uint32_t m_dwLastUpdateTime = 0, m_dwPassTime = 0, m_dwThumbTime = 0;
    std::string m_strBornEffectPath, m_strDeadEffectPath, m_strEffectPath;
    Vector3 m_vStartPos, m_vTargetPos, m_vCurPos;
    bool m_bVisable = false, m_bInit = false, m_bRelease = false, m_bHit = false;
    uint32_t m_uBoneDyeColor = 0;
    uint32_t m_uMaskBulletID = 0;
    float m_fFlySpeedScale = 0;
    uint32_t m_uSkillID = 0, m_uSkillLevel = 0, m_uSrcPlayerID = 0;
    int32_t m_nSoundChannelIndex = 0;
    uint32_t _effectID = 0;
    EffectBase* _effect = nullptr;  // the trace sub-effect; checked against the registry before use

    // ---- accessors ----
    void SetBulletID(uint32_t v);
    uint32_t GetBulletID() const;
    void SetReplayID(uint32_t v);
    uint32_t GetEffectID() const;
    uint32_t GetBornEffectID() const;
    uint32_t GetDeadEffectID() const;
    float GetSpeed() const;
    void SetVerticalSpeed(float v);
    float GetVerticalSpeed() const;
    float GetG() const;
    void SetRadius(float r);
    float GetRadius() const;
    void SetBornTime(uint32_t t);
    uint32_t GetBornTime() const;
    void SetHitTime(uint32_t t);
    uint32_t GetHitTime() const;
    void SetDeadTime(uint32_t t);
    uint32_t GetDeadTime() const;
    void SetBornDelayTime(uint32_t t);
    uint32_t GetBornDelayTime() const;
    void SetDeadDelayTime(uint32_t t);
    uint32_t GetDeadDelayTime() const;
    void SetLife(uint32_t t);
    uint32_t GetLife() const;
    void SetEffectPath(const std::string& p);
    void SetBornEffectPath(const std::string& p);
    std::string GetBornEffectPath() const;
    void SetDeadEffectPath(const std::string& p);
    std::string GetDeadEffectPath() const;
    void SetStartPos(const Vector3& p);
    Vector3 GetStartPos() const;
    void SetTargetPos(const Vector3& p);
    Vector3 GetTargetPos() const;
    Vector3 GetCurPos() const;
    void SetRelease();
    bool CanRelease() const;
    void SetVisable(bool v);
    bool IsVisable() const;
    void SetBulletEffectBoneDyeColor(uint32_t c);
    int32_t getSoundChannelIndex() const;
    uint32_t GetReplayID() override;
    // Given in units per millisecond.
    void SetSpeed(float v);
    void SetG(float g);

    // ---- behaviour ----
    // A started bullet, not registered (the caller registers it); null for an empty trace name.
    static EffectBase* CreateSkillBulletEffect(uint32_t uSrcID, uint32_t uSkillID, uint32_t uSkillLevel,
                                               uint32_t uReplyID, float fFlySpeed, float fDownAcce,
                                               float fScale, uint32_t uTraceDelay, uint32_t uTraceDeadDelay,
                                               uint32_t uFlyTime, const Vector3& startPos,
                                               const Vector3& targetPos, const std::string& strEffect,
                                               const std::string& strBornEffect,
                                               const std::string& strDeadEffect);
    void TryStart(bool useSound) override;
    // The flight step.
    void OnUpdate(float deltaTime) override;
    bool IsHit() override;
    // The dead sub-effect at the target, once.
    void SetHit();
    // The trace goes, then the bullet (deleted through the manager).
    void SetDead();
    uint32_t AddDynamicModelEffect(const std::string& strEffectPatch, const Vector3& vPos, float fScale,
                                   uint32_t dwLife, float rotate);
    void SetEffectColorWithBone(EffectBase* effectBase);
    void PlayerEffect();
    void Destroy() override;
    Vector3 GetSoundPosition() override;
    bool HasInstProperty(uint32_t type) override;
    void OnInit() override;
    void OnRelease() override;

private:
    // The trace sub-effect while it is still registered under its id.
    EffectBase* Trace();
    void Advance();
};
