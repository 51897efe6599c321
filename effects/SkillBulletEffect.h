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
    X(OnRelease) X(IsHit) X(GetReplayID) X(SetSpeed) X(SetG)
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
    void SetBulletID(uint32_t v) {
        m_uiBulletID = v;
    }
    uint32_t GetBulletID() const {
        return m_uiBulletID;
    }
    void SetReplayID(uint32_t v) {
        m_uiReplayID = v;
    }
    uint32_t GetReplayID() override;
    uint32_t GetEffectID() const {
        return _effectID;
    }
    uint32_t GetBornEffectID() const {
        return m_iBornEffectID;
    }
    uint32_t GetDeadEffectID() const {
        return m_iDeadEffectID;
    }
    // Given in units per millisecond.
    void SetSpeed(float v);
    float GetSpeed() const {
        return m_fSpeed;
    }
    void SetVerticalSpeed(float v) {
        m_fVerticalSpeed = v;
    }
    float GetVerticalSpeed() const {
        return m_fVerticalSpeed;
    }
    void SetG(float g);
    float GetG() const {
        return m_fG;
    }
    void SetRadius(float r) {
        m_fRadius = r;
    }
    float GetRadius() const {
        return m_fRadius;
    }
    void SetBornTime(uint32_t t) {
        m_dwBornTime = t;
    }
    uint32_t GetBornTime() const {
        return m_dwBornTime;
    }
    void SetHitTime(uint32_t t) {
        m_dwHitTime = t;
    }
    uint32_t GetHitTime() const {
        return m_dwHitTime;
    }
    void SetDeadTime(uint32_t t) {
        m_dwDeadTime = t;
    }
    uint32_t GetDeadTime() const {
        return m_dwDeadTime;
    }
    void SetBornDelayTime(uint32_t t) {
        m_dwBornDelayTime = t;
    }
    uint32_t GetBornDelayTime() const {
        return m_dwBornDelayTime;
    }
    void SetDeadDelayTime(uint32_t t) {
        m_dwDeadDelayTime = t;
    }
    uint32_t GetDeadDelayTime() const {
        return m_dwDeadDelayTime;
    }
    void SetLife(uint32_t t) {
        m_dwLife = t;
    }
    uint32_t GetLife() const {
        return m_dwLife;
    }
    void SetEffectPath(const std::string& p) {
        m_strEffectPath = p;
    }
    void SetBornEffectPath(const std::string& p) {
        m_strBornEffectPath = p;
    }
    const std::string& GetBornEffectPath() const {
        return m_strBornEffectPath;
    }
    void SetDeadEffectPath(const std::string& p) {
        m_strDeadEffectPath = p;
    }
    const std::string& GetDeadEffectPath() const {
        return m_strDeadEffectPath;
    }
    void SetStartPos(const Vector3& p) {
        m_vStartPos = p;
    }
    const Vector3& GetStartPos() const {
        return m_vStartPos;
    }
    void SetTargetPos(const Vector3& p) {
        m_vTargetPos = p;
    }
    const Vector3& GetTargetPos() const {
        return m_vTargetPos;
    }
    const Vector3& GetCurPos() const {
        return m_vCurPos;
    }
    void SetRelease() {
        m_bRelease = true;
    }
    bool CanRelease() const {
        return m_bRelease;
    }
    void SetVisable(bool v) {
        m_bVisable = v;
    }
    bool IsVisable() const {
        return m_bVisable;
    }
    void SetBulletEffectBoneDyeColor(uint32_t c) {
        m_uBoneDyeColor = c;
    }
    int32_t getSoundChannelIndex() const {
        return m_nSoundChannelIndex;
    }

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
