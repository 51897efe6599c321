/*
 * Implements the pooled revealers that the main thread updates and the kit's worker reads.
 * InitInfo fills a record taken from the pool, and Update then refreshes it and sets the validity
 * by which FOWLogic keeps or releases it. The character kind looks its unit up again on each
 * update, while the timed kind counts down.
 */
#include "battle/FOWRevealer.h"

#include "core/ClassObjPool.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace Battle {

FOWRevealer* FOWRevealer::Get() {
    return ClassObjPool<FOWRevealer>::Get();
}

void FOWRevealer::OnInit() {
    SetPosition(Vector3());
    SetRadius(0);
    SetValid(false);
}

void FOWRevealer::OnRelease() {
    SetValid(false);
}

// Each coordinate is atomic on its own, so a read during SetPosition can mix old and new values.
Vector3 FOWRevealer::GetPosition() {
    return Vector3(m_x.load(std::memory_order_relaxed), m_y.load(std::memory_order_relaxed),
                   m_z.load(std::memory_order_relaxed));
}

void FOWRevealer::SetPosition(const Vector3& p) {
    m_x.store(p.x, std::memory_order_relaxed);
    m_y.store(p.y, std::memory_order_relaxed);
    m_z.store(p.z, std::memory_order_relaxed);
}

FOWCharactorRevealer* FOWCharactorRevealer::Get() {
    return ClassObjPool<FOWCharactorRevealer>::Get();
}

void FOWCharactorRevealer::OnInit() {
    FOWRevealer::OnInit();
    m_charaID = 0;
}

void FOWCharactorRevealer::OnRelease() {
    // Frees the id, so the unit can be given a new revealer later.
    m_allChara.erase(m_charaID);
    FOWRevealer::OnRelease();
}

bool FOWCharactorRevealer::Contains(uint32_t id) {
    return m_allChara.count(id) != 0;
}

bool FOWCharactorRevealer::CheckIsValid(uint32_t id) {
    Vector3 p;
    float r = 0;
    return CheckIsValid(id, p, r);
}

bool FOWCharactorRevealer::CheckIsValid(uint32_t id, Vector3& position, float& radius) {
    ClientCharacter* unit = nullptr;
    // Without a manager the unit simply counts as missing.
    if (ClientCharacterManager::HasInstance())
        unit = ClientCharacterManager::Instance()->GetClientCharacter(id);
    if (!unit) {
        position = Vector3();
        radius = 0;
        return false;
    }
    position = unit->GetPosition();
    radius = unit->GetViewLength();
    return true;
}

void FOWCharactorRevealer::InitInfo(uint32_t id) {
    m_charaID = id;
    m_allChara.insert(id);
    // Fills position, radius and validity at once, so the record is current before it reaches the
    // kit.
    Update(0);
}

void FOWCharactorRevealer::Update(int32_t) {
    Vector3 p;
    float r = 0;
    if (CheckIsValid(m_charaID, p, r)) {
        SetPosition(p);
        SetRadius(r);
        SetValid(true);
    } else {
        // Position and radius keep their last values; the cleared flag alone gets the record
        // removed.
        SetValid(false);
    }
}

FOWTempRevealer* FOWTempRevealer::Get() {
    return ClassObjPool<FOWTempRevealer>::Get();
}

void FOWTempRevealer::OnInit() {
    FOWRevealer::OnInit();
    m_leftMS = 0;
}

void FOWTempRevealer::InitInfo(const Vector3& position, float radius, int32_t leftMS) {
    SetPosition(position);
    SetRadius(radius);
    m_leftMS = leftMS;
}

void FOWTempRevealer::Update(int32_t deltaMS) {
    // Saturating: a huge delta must not wrap the time left around to a long life.
    const int64_t left = static_cast<int64_t>(m_leftMS) - deltaMS;
    m_leftMS = left < INT32_MIN ? INT32_MIN : static_cast<int32_t>(left);
    // Zero counts as expired: 16 ms left after a 16 ms frame ends the revealer.
    SetValid(m_leftMS > 0);
}

}  // namespace Battle
