// The bullet effect: creation, the flight step with its gravity arc, the hit and the death, and
// the three sub-effects it makes through the effect manager.
#include "effects/SkillBulletEffect.h"

#include <cmath>

#include "core/ClassObjPool.h"
#include "core/Extensions.h"
#include "core/GamePoolManager.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "effects/EffectInstance.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {
// Advance divides differences of this clock by 1000 to get seconds, so the bullet's times are in
// milliseconds.
uint32_t Now() {
    return TimeManager::Instance()->m_uAccTime;
}
}  // namespace

SkillBulletEffect::SkillBulletEffect() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

SkillBulletEffect* SkillBulletEffect::Get() {
    if (s_patch.IsPatched(kGet)) [[unlikely]]
        return s_patch.Invoke<SkillBulletEffect*>(kGet);
    return ClassObjPool<SkillBulletEffect>::Get();
}

uint32_t SkillBulletEffect::GetReplayID() {
    PATCH_SLOT_R(uint32_t, kGetReplayID);
    return m_uiReplayID;
}

void SkillBulletEffect::SetSpeed(float v) {
    PATCH_SLOT(kSetSpeed, v);
    // Units per millisecond come in and units per second are stored: 0.02 becomes 20.
    m_fSpeed = v * 1000;
}

void SkillBulletEffect::SetG(float g) {
    PATCH_SLOT(kSetG, g);
    // The sign is forced, so 9.8 and -9.8 both store -9.8 and gravity pulls down either way.
    m_fG = -std::fabs(g);
}

EffectBase* SkillBulletEffect::Trace() {
    if (!_effect || _effectID == 0 || !CEffectManager::HasInstance()) return nullptr;
    // A trace deleted by its owner or by the scripts is gone from the registry: never touch it.
    if (CEffectManager::Instance()->GetEffectBase(_effectID) != _effect) {
        _effect = nullptr;
        return nullptr;
    }
    return _effect;
}

EffectBase* SkillBulletEffect::CreateSkillBulletEffect(
    uint32_t uSrcID, uint32_t uSkillID, uint32_t uSkillLevel, uint32_t uReplyID, float fFlySpeed,
    float fDownAcce, float fScale, uint32_t uTraceDelay, uint32_t uTraceDeadDelay, uint32_t uFlyTime,
    const Vector3& startPos, const Vector3& targetPos, const std::string& strEffect,
    const std::string& strBornEffect, const std::string& strDeadEffect) {
    if (s_patch.IsPatched(kCreateSkillBulletEffect)) [[unlikely]]
        return s_patch.Invoke<EffectBase*>(kCreateSkillBulletEffect, uSrcID, uSkillID, uSkillLevel, uReplyID,
                                           fFlySpeed, fDownAcce, fScale, uTraceDelay, uTraceDeadDelay,
                                           uFlyTime, startPos, targetPos, strEffect, strBornEffect,
                                           strDeadEffect);
    if (strEffect.empty()) return nullptr;
    SkillBulletEffect* b = Get();
    SceneObject* root = GamePoolManager::Instance()->GetTempObj("SkillBulletEffect");
    Extensions::ESetLayer(root, "Player", true);
    root->transform()->setParent(CEffectManager::Instance()->GetEffectRoot(), false);
    b->setGameObject(root);
    b->setSkillID(uSkillID);
    b->setSkillLevel(uSkillLevel);
    b->SetReplayID(uReplyID);
    b->SetSpeed(fFlySpeed);
    b->SetG(fDownAcce);
    b->m_Scale = fScale;
    b->SetBornDelayTime(uTraceDelay);
    b->SetDeadDelayTime(uTraceDeadDelay);
    b->SetLife(uFlyTime);
    b->SetStartPos(startPos);
    b->SetTargetPos(targetPos);
    b->SetEffectPath(strEffect);
    b->SetBornEffectPath(strBornEffect);
    b->SetDeadEffectPath(strDeadEffect);
    b->SetVisable(false);
    // This comes last because TryStart sets the birth time from which OnUpdate measures the delay
    // and the life.
    b->TryStart(true);
    return b;
}

void SkillBulletEffect::TryStart(bool useSound) {
    PATCH_SLOT(kTryStart, useSound);
    EffectBase::TryStart(useSound);
    // Copied after the base call, so the birth time is the start time as that call leaves it.
    m_dwBornTime = m_dwStartTime;
}

// Waits out the born delay, creates the trace and born effects once, ends the bullet after its hit
// delay or its life, then moves the point and carries the trace to it. The position follows from
// the elapsed time, not from deltaTime, so uneven frames add no drift.
void SkillBulletEffect::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    const uint32_t now = Now();
    // Without this test the unsigned subtraction below would wrap to a huge pass time when the
    // birth time lies ahead of the clock.
    if (now < m_dwBornTime) return;
    m_dwPassTime = now - m_dwBornTime;
    m_dwThumbTime = now - m_dwLastUpdateTime;
    // Noted before the deaths below: a changed value means the record went back to its pool, and
    // no field may be touched after that.
    const uint64_t use = usingSeq;
    if (m_dwPassTime >= m_dwBornDelayTime) {
        if (!m_bInit) {
            m_vCurPos = m_vStartPos;
            if (_effectID == 0 && !m_strEffectPath.empty()) {
                _effectID = AddDynamicModelEffect(m_strEffectPath, m_vStartPos, m_Scale, 0, 0);
                if (_effectID != 0) _effect = CEffectManager::Instance()->GetEffectBase(_effectID);
            }
            if (m_iBornEffectID == 0 && !m_strBornEffectPath.empty())
                m_iBornEffectID = AddDynamicModelEffect(m_strBornEffectPath, m_vStartPos, m_Scale, 0, 0);
            // Set even if a creation gave no id, so a failed effect is not requested again on each
            // update.
            m_bInit = true;
        }
        // The sum is widened to 64 bits because 4294967000 + 500 would wrap to 204 in 32 bits and
        // end the bullet early. The test is strict: a hit at 5000 with a delay of 300 dies from
        // 5301 on. As it precedes Advance, a hit found there still places the trace in that
        // update.
        if (IsHit() && !m_isDead &&
            static_cast<uint64_t>(now) > static_cast<uint64_t>(m_dwHitTime) + m_dwDeadDelayTime) {
            SetDead();
            if (usingSeq != use) return;  // deleted: the record rests in its pool
        }
        // The life counts from birth and includes the born delay: a delay of 200 and a life of
        // 1000 leave about 800 ms of flight.
        if (m_dwPassTime > m_dwLife) {
            // Marked before the death, which returns the record to its pool.
            SetRelease();
            SetDead();
            if (usingSeq != use) return;
        }
    }
    m_dwLastUpdateTime = now;
    if (m_isDead || m_dwPassTime < m_dwBornDelayTime) return;
    // After a hit the point stays where the last Advance put it, while the trace is still placed
    // there until the death.
    if (!m_bHit) Advance();
    EffectBase* trace = Trace();
    if (!trace || !trace->gameObject()) return;
    trace->TryStart(true);
    // Only the drawn height is kept at 0 or above; m_vCurPos keeps the computed value.
    const Vector3 p(m_vCurPos.x, std::max(m_vCurPos.y, 0.0f), m_vCurPos.z);
    for (EffectInstance* inst : trace->instanceObjs) {
        if (!inst) continue;
        // Read before SetPosition, so that p - o is the distance just travelled, which gives the
        // facing.
        const Vector3 o = inst->GetPos();
        inst->SetPosition(p);
        inst->SetForWard(p - o);
        inst->PlayAnimate("run", true, eNormalPlay, 1, true, 0);
    }
}

// Computes the point directly from the start, the target and the flight time so far. Ground travel
// runs at constant speed along u, while the height follows one of two arcs, both of which reach
// the target height at t = T.
void SkillBulletEffect::Advance() {
    const float S = m_fSpeed, g = m_fG;
    const float t = static_cast<float>(m_dwPassTime - m_dwBornDelayTime) / 1000.0f;
    Vector3 h = m_vTargetPos - m_vStartPos;
    h.y = 0;
    const float D = h.magnitude();
    const Vector3 u = D > 0 ? h * (1.0f / D) : Vector3();
    const float T = D / S;
    // Less than a millisecond of flight, or no flight time at all (0 / 0): it hits at once.
    const double Tms = static_cast<double>(T) * 1000.0;
    // Written as a negation because a NaN fails every comparison, so Tms < 1.0 would miss it.
    if (!(Tms >= 1.0)) SetHit();
    const float s = t * S;
    // The rest still runs after a hit and gives the resting point, since OnUpdate no longer calls
    // Advance once m_bHit is set.
    if (s > D) SetHit();
    m_vCurPos.x = m_vStartPos.x + u.x * s;
    m_vCurPos.z = m_vStartPos.z + u.z * s;
    const float dy = m_vTargetPos.y - m_vStartPos.y;
    float v = 0, tau = 0;
    if (std::isfinite(T) && T > 0) {
        // When the height difference is at least the free fall over T, one parabola is fitted
        // through both ends. With g = -10, T = 2 and dy = 30, the fall is 20, v is 15 + 10 = 25,
        // and the height at T is 50 - 20 = 30. Zero gravity also lands here, so the other branch
        // never divides by zero.
        if (std::fabs(dy) >= std::fabs(0.5f * g * T * T)) {
            v = dy / T - 0.5f * g * T;
            m_vCurPos.y = m_vStartPos.y + v * t + 0.5f * g * t * t;
            tau = dy > 0 ? T : 0;
        } else {
            const float ag = std::fabs(g);
            // The arc rises to a peak H at time tau and falls from it. With g = -10, T = 2 and dy
            // = 5, tau is 1 + 5 / 20 = 1.25, H is 2.8125 above the target and v is 12.5, which
            // gravity uses up exactly at tau. The branch condition keeps tau between 0 and T.
            tau = T / 2 + dy / (T * ag);
            const float H = m_vTargetPos.y + 0.5f * ag * (T - tau) * (T - tau);
            v = (H - m_vStartPos.y) / tau - 0.5f * g * tau;
            // Both formulas give H at t = tau, so the switch causes no jump.
            m_vCurPos.y =
                t < tau ? m_vStartPos.y + v * t + 0.5f * g * t * t : H + 0.5f * g * (t - tau) * (t - tau);
        }
    } else {
        // No finite flight time (no speed, or no distance): the point keeps the start height.
        m_vCurPos.y = m_vStartPos.y;
    }
    // This stores the launch speed v, not the vertical speed at time t.
    SetVerticalSpeed(v);
    // Ground heading in radians; a zero u gives 0.
    m_fRotZ = std::atan2(u.z, u.x);
    const float w = t < tau ? v + g * t : (t - tau) * g;
    m_fRotX = std::atan2(w, S);
}

bool SkillBulletEffect::IsHit() {
    PATCH_SLOT_R(bool, kIsHit);
    return m_bHit;
}

void SkillBulletEffect::SetHit() {
    PATCH_SLOT(kSetHit);
    // Advance can call this twice in one step; the guard keeps the first hit time and a single
    // dead effect.
    if (m_bHit) return;
    m_bHit = true;
    m_dwHitTime = Now();
    if (!m_strDeadEffectPath.empty())
        m_iDeadEffectID = AddDynamicModelEffect(m_strDeadEffectPath, m_vTargetPos, m_Scale, 0, 0);
}

void SkillBulletEffect::SetDead() {
    PATCH_SLOT(kSetDead);
    if (m_isDead) return;
    m_dwDeadTime = Now();
    CEffectManager* mgr = CEffectManager::Instance();
    if (EffectBase* trace = Trace()) {
        trace->m_isDead = true;
        mgr->DeleteEffect(_effectID);
    }
    _effect = nullptr;
    // Set before the deletion, because the record must not be written once it is back in its pool.
    m_isDead = true;
    // m_effectID is the bullet's own id, while _effectID is the trace's. The registry must also
    // hold this very object under that id before the manager is told to delete it.
    if (m_effectID != 0 && mgr->GetEffectBase(m_effectID) == this)
        mgr->DeleteEffect(m_effectID);
    else
        Destroy();  // never registered: nothing else would return it
}

// Creates a model effect, then applies scale, life and dye colour through the registered object.
// Returns 0 if the manager gives no id or no object; a dwLife of 0 leaves the life as created.
uint32_t SkillBulletEffect::AddDynamicModelEffect(const std::string& strEffectPatch, const Vector3& vPos,
                                                  float fScale, uint32_t dwLife, float rotate) {
    PATCH_SLOT_R(uint32_t, kAddDynamicModelEffect, strEffectPatch, vPos, fScale, dwLife, rotate);
    CEffectManager* mgr = CEffectManager::Instance();
    const uint32_t id =
        mgr->CreateEffectModel(strEffectPatch, vPos, Vector3(), 0, 0, 0, 1, 0, 0, 1, false, false, 16, 1);
    EffectBase* e = id != 0 ? mgr->GetEffectBase(id) : nullptr;
    if (!e) return 0;
    e->SetScale(fScale);
    if (dwLife != 0) e->SetModelEffectLife(static_cast<int32_t>(dwLife));
    SetEffectColorWithBone(e);
    return id;
}

void SkillBulletEffect::SetEffectColorWithBone(EffectBase* effectBase) {
    PATCH_SLOT(kSetEffectColorWithBone, effectBase);
    if (!effectBase) return;
    // Only the first instance is dyed.
    if (EffectInstance* inst = effectBase->Instance(0)) inst->SetBoneDyeColor(m_uBoneDyeColor);
}

void SkillBulletEffect::PlayerEffect() {
    PATCH_SLOT(kPlayerEffect);
    EffectBase* trace = Trace();
    if (!trace) return;
    for (EffectInstance* inst : trace->instanceObjs) {
        if (!inst) continue;
        // Uses the computed point as it is, without the height limit that OnUpdate applies.
        inst->SetPosition(m_vCurPos);
        inst->SetRotation(m_fRotZ);
    }
}

void SkillBulletEffect::Destroy() {
    PATCH_SLOT(kDestroy);
    EffectBase::Destroy();
}

// The trace answers while it is registered; otherwise the base class does.
Vector3 SkillBulletEffect::GetSoundPosition() {
    PATCH_SLOT_R(Vector3, kGetSoundPosition);
    if (EffectBase* trace = Trace()) return trace->GetSoundPosition();
    return EffectBase::GetSoundPosition();
}

bool SkillBulletEffect::HasInstProperty(uint32_t type) {
    PATCH_SLOT_R(bool, kHasInstProperty, type);
    if (EffectBase* trace = Trace()) return trace->HasInstProperty(type);
    return EffectBase::HasInstProperty(type);
}

void SkillBulletEffect::OnInit() {
    PATCH_SLOT(kOnInit);
    EffectBase::OnInit();
}

// Field initialisers run only at construction, so a reused record depends on these resets: a
// leftover m_bInit would skip creating the sub-effects, and a leftover m_bHit would stop the
// flight. A new per-flight field needs its reset here too.
void SkillBulletEffect::OnRelease() {
    PATCH_SLOT(kOnRelease);
    EffectBase::OnRelease();
    _effect = nullptr;
    m_uiBulletID = m_uiReplayID = 0;
    // Only the ids are forgotten; the born and dead effects stay with the effect manager.
    m_iBornEffectID = m_iDeadEffectID = 0;
    m_fSpeed = m_fVerticalSpeed = m_fG = m_fRadius = 0;
    m_fRotX = m_fRotY = m_fRotZ = 0;
    m_dwHitTime = m_dwDeadTime = m_dwBornDelayTime = m_dwDeadDelayTime = m_dwLife = 0;
    m_dwPassTime = m_dwThumbTime = 0;
    m_strBornEffectPath.clear();
    m_strDeadEffectPath.clear();
    m_strEffectPath.clear();
    m_vStartPos = m_vTargetPos = m_vCurPos = Vector3();
    m_bVisable = m_bInit = m_bRelease = m_bHit = false;
    m_uBoneDyeColor = 0;
    m_uMaskBulletID = 0;
    m_fFlySpeedScale = 0;
    m_uSkillID = m_uSkillLevel = m_uSrcPlayerID = 0;
    m_nSoundChannelIndex = 0;
    _effectID = 0;
}
