// The bullet effect's plain accessors, each behind its replacement slot.
#include "effects/SkillBulletEffect.h"

// The slot line stays ahead of the field access, here and in the other accessors, so that a
// replacement is consulted first. Its k-name comes from the op list in the header, where a new
// accessor needs an entry.
void SkillBulletEffect::SetBulletID(uint32_t v) {
    PATCH_SLOT(kSetBulletID, v);
    m_uiBulletID = v;
}

uint32_t SkillBulletEffect::GetBulletID() const {
    PATCH_SLOT_GET(uint32_t, kGetBulletID);
    return m_uiBulletID;
}

void SkillBulletEffect::SetReplayID(uint32_t v) {
    PATCH_SLOT(kSetReplayID, v);
    m_uiReplayID = v;
}

// The trace's id, 0 until OnUpdate creates it. It can outlast the trace, since Trace() clears only
// the pointer.
uint32_t SkillBulletEffect::GetEffectID() const {
    PATCH_SLOT_GET(uint32_t, kGetEffectID);
    return _effectID;
}

// Stays 0 during the born delay, and afterwards if the path is empty or the creation failed.
uint32_t SkillBulletEffect::GetBornEffectID() const {
    PATCH_SLOT_GET(uint32_t, kGetBornEffectID);
    return m_iBornEffectID;
}

// Stays 0 until SetHit creates the effect.
uint32_t SkillBulletEffect::GetDeadEffectID() const {
    PATCH_SLOT_GET(uint32_t, kGetDeadEffectID);
    return m_iDeadEffectID;
}

// In units per second, unlike the value given to SetSpeed.
float SkillBulletEffect::GetSpeed() const {
    PATCH_SLOT_GET(float, kGetSpeed);
    return m_fSpeed;
}

// Advance calls this with the launch speed, so a value set elsewhere lasts only until the next
// flight step.
void SkillBulletEffect::SetVerticalSpeed(float v) {
    PATCH_SLOT(kSetVerticalSpeed, v);
    m_fVerticalSpeed = v;
}

float SkillBulletEffect::GetVerticalSpeed() const {
    PATCH_SLOT_GET(float, kGetVerticalSpeed);
    return m_fVerticalSpeed;
}

float SkillBulletEffect::GetG() const {
    PATCH_SLOT_GET(float, kGetG);
    return m_fG;
}

void SkillBulletEffect::SetRadius(float r) {
    PATCH_SLOT(kSetRadius, r);
    m_fRadius = r;
}

float SkillBulletEffect::GetRadius() const {
    PATCH_SLOT_GET(float, kGetRadius);
    return m_fRadius;
}

// Shifts the origin of the born delay and the life; a time ahead of the clock pauses OnUpdate
// until then. TryStart overwrites it.
void SkillBulletEffect::SetBornTime(uint32_t t) {
    PATCH_SLOT(kSetBornTime, t);
    m_dwBornTime = t;
}

uint32_t SkillBulletEffect::GetBornTime() const {
    PATCH_SLOT_GET(uint32_t, kGetBornTime);
    return m_dwBornTime;
}

// The dead delay counts from this time, so changing it after a hit moves the death.
void SkillBulletEffect::SetHitTime(uint32_t t) {
    PATCH_SLOT(kSetHitTime, t);
    m_dwHitTime = t;
}

uint32_t SkillBulletEffect::GetHitTime() const {
    PATCH_SLOT_GET(uint32_t, kGetHitTime);
    return m_dwHitTime;
}

void SkillBulletEffect::SetDeadTime(uint32_t t) {
    PATCH_SLOT(kSetDeadTime, t);
    m_dwDeadTime = t;
}

uint32_t SkillBulletEffect::GetDeadTime() const {
    PATCH_SLOT_GET(uint32_t, kGetDeadTime);
    return m_dwDeadTime;
}

// Advance subtracts this from the pass time, so a change in flight shifts the point along its
// path.
void SkillBulletEffect::SetBornDelayTime(uint32_t t) {
    PATCH_SLOT(kSetBornDelayTime, t);
    m_dwBornDelayTime = t;
}

uint32_t SkillBulletEffect::GetBornDelayTime() const {
    PATCH_SLOT_GET(uint32_t, kGetBornDelayTime);
    return m_dwBornDelayTime;
}

void SkillBulletEffect::SetDeadDelayTime(uint32_t t) {
    PATCH_SLOT(kSetDeadDelayTime, t);
    m_dwDeadDelayTime = t;
}

uint32_t SkillBulletEffect::GetDeadDelayTime() const {
    PATCH_SLOT_GET(uint32_t, kGetDeadDelayTime);
    return m_dwDeadDelayTime;
}

// A life shorter than the born delay ends the bullet in the update that completes the delay, just
// after its effects are created.
void SkillBulletEffect::SetLife(uint32_t t) {
    PATCH_SLOT(kSetLife, t);
    m_dwLife = t;
}

uint32_t SkillBulletEffect::GetLife() const {
    PATCH_SLOT_GET(uint32_t, kGetLife);
    return m_dwLife;
}

// Read once, when the born delay ends; a later change does not replace the trace.
void SkillBulletEffect::SetEffectPath(const std::string& p) {
    PATCH_SLOT(kSetEffectPath, p);
    m_strEffectPath = p;
}

void SkillBulletEffect::SetBornEffectPath(const std::string& p) {
    PATCH_SLOT(kSetBornEffectPath, p);
    m_strBornEffectPath = p;
}

std::string SkillBulletEffect::GetBornEffectPath() const {
    PATCH_SLOT_GET(std::string, kGetBornEffectPath);
    return m_strBornEffectPath;
}

// Read at the moment of the hit, so it can still change during the flight.
void SkillBulletEffect::SetDeadEffectPath(const std::string& p) {
    PATCH_SLOT(kSetDeadEffectPath, p);
    m_strDeadEffectPath = p;
}

std::string SkillBulletEffect::GetDeadEffectPath() const {
    PATCH_SLOT_GET(std::string, kGetDeadEffectPath);
    return m_strDeadEffectPath;
}

// Advance reads the start on each step, so a change in flight recomputes the whole path, not just
// the remainder.
void SkillBulletEffect::SetStartPos(const Vector3& p) {
    PATCH_SLOT(kSetStartPos, p);
    m_vStartPos = p;
}

Vector3 SkillBulletEffect::GetStartPos() const {
    PATCH_SLOT_GET(Vector3, kGetStartPos);
    return m_vStartPos;
}

// Also the place of the dead effect, whatever point the flight has reached.
void SkillBulletEffect::SetTargetPos(const Vector3& p) {
    PATCH_SLOT(kSetTargetPos, p);
    m_vTargetPos = p;
}

Vector3 SkillBulletEffect::GetTargetPos() const {
    PATCH_SLOT_GET(Vector3, kGetTargetPos);
    return m_vTargetPos;
}

// The computed point, whose height may be below 0; it takes the start position once the born delay
// ends.
Vector3 SkillBulletEffect::GetCurPos() const {
    PATCH_SLOT_GET(Vector3, kGetCurPos);
    return m_vCurPos;
}

// Only raises the flag; the deletion itself is done by SetDead.
void SkillBulletEffect::SetRelease() {
    PATCH_SLOT(kSetRelease);
    m_bRelease = true;
}

// OnUpdate raises this when the life runs out, not for a death after a hit.
bool SkillBulletEffect::CanRelease() const {
    PATCH_SLOT_GET(bool, kCanRelease);
    return m_bRelease;
}

void SkillBulletEffect::SetVisable(bool v) {
    PATCH_SLOT(kSetVisable, v);
    m_bVisable = v;
}

bool SkillBulletEffect::IsVisable() const {
    PATCH_SLOT_GET(bool, kIsVisable);
    return m_bVisable;
}

// Must be set before the sub-effects are created, as each takes the colour once, at its creation.
void SkillBulletEffect::SetBulletEffectBoneDyeColor(uint32_t c) {
    PATCH_SLOT(kSetBulletEffectBoneDyeColor, c);
    m_uBoneDyeColor = c;
}

int32_t SkillBulletEffect::getSoundChannelIndex() const {
    PATCH_SLOT_GET(int32_t, kgetSoundChannelIndex);
    return m_nSoundChannelIndex;
}
