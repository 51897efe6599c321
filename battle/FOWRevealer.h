#pragma once
// The fog-of-war revealers the battle gives the kit: pooled records (taken with their type's
// Get(), returned with Release()). The kit's worker reads validity, position and radius while the
// main thread updates them, so those live in atomics, written field by field.
//
// FOWCharactorRevealer follows one unit of the registry (position and view length); a unit id has
// at most one (m_allChara). FOWTempRevealer reveals a fixed point for a number of milliseconds.
#include <atomic>
#include <cstdint>
#include <set>

#include "core/PooledClassObject.h"
#include "engine/Vector3.h"
#include "kits/fow/FogRevealer.h"

namespace Battle {

class FOWRevealer : public PooledClassObject, public FogRevealer {
public:
    static FOWRevealer* Get();

    void OnRelease() override;
    void OnInit() override;
    void Dispose() override {}
    void Release() override { PooledClassObject::Release(); }
    bool IsValid() override { return m_isValid.load(std::memory_order_relaxed); }
    Vector3 GetPosition() override;
    float GetRadius() override { return m_radius.load(std::memory_order_relaxed); }
    void Update(int32_t deltaMS) override {}

protected:
    void SetValid(bool on) { m_isValid.store(on, std::memory_order_relaxed); }
    void SetPosition(const Vector3& p);
    void SetRadius(float r) { m_radius.store(r, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_isValid{false};
    std::atomic<float> m_x{0}, m_y{0}, m_z{0};
    std::atomic<float> m_radius{0};
};

class FOWCharactorRevealer : public FOWRevealer {
public:
    static FOWCharactorRevealer* Get();

    void OnRelease() override;
    void OnInit() override;
    void Update(int32_t deltaMS) override;

    static bool Contains(uint32_t id);
    // Whether the unit exists in the registry (a dead one too).
    static bool CheckIsValid(uint32_t id);
    // The same, with its position and view length (0 for a dead unit); zero when it does not exist.
    static bool CheckIsValid(uint32_t id, Vector3& position, float& radius);

    void InitInfo(uint32_t id);
    uint32_t GetCharactorID() const { return m_charaID; }

    // The unit ids that have a revealer. Main thread.
    static inline std::set<uint32_t> m_allChara;

private:
    uint32_t m_charaID = 0;
};

class FOWTempRevealer : public FOWRevealer {
public:
    static FOWTempRevealer* Get();

    void OnInit() override;
    void Update(int32_t deltaMS) override;
    void InitInfo(const Vector3& position, float radius, int32_t leftMS);
    int32_t LeftMS() const { return m_leftMS; }

private:
    int32_t m_leftMS = 0;
};

}  // namespace Battle
