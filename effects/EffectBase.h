#pragma once
// The pooled base of live effects and the part of a live effect that its manager relies on: the
// registry id, the compiled record, the fixed direction, the source and target ids, the scripts'
// mark, the per-frame entry and the destroy that returns the effect to its pool.
//
// Not built yet (it waits for the effect instances, which wait for the model runtime): the
// instance slots, the root object, the times and the end modes. So OnUpdate does nothing here and
// OnDestroy only clears the id; the concrete effects override them.
#include <cstdint>
#include <memory>

#include "core/PooledClassObject.h"
#include "effects/EffectCompiled.h"

// Base of effects and their instances: the dead flag and the property words' neighbours.
class EffectNode : public PooledClassObject {
public:
    uint32_t m_dwFlags = 0;
    uint32_t dwDeadTime = 0;
    bool m_isDead = false;
    bool m_bIsInView = false;

    void OnRelease() override {}
    void OnInit() override { m_isDead = false; }
};

class EffectBase : public EffectNode {
public:
    static constexpr float kHalfPi = 1.5707964f;

    uint32_t m_effectID = 0;  // registry id; 0 while not registered
    bool _enabled = true;     // only an enabled effect is updated
    std::shared_ptr<const EFFECT_COMPLIED> effectData;
    float fFixDirAngle = kHalfPi;  // radians
    uint32_t _srccharacterid = 0;
    uint32_t _dstcharacterid = 0;
    bool isLuaEffect = false;  // the scripts made it and hear of its deletion

    uint32_t ID() const { return m_effectID; }
    void SetID(uint32_t id) { m_effectID = id; }
    bool enabled() const { return _enabled; }
    void setEnabled(bool on) { _enabled = on; }
    uint32_t GetSrcID() const { return _srccharacterid; }
    uint32_t GetDrtID() const { return _dstcharacterid; }
    void SetLuaEffect() { isLuaEffect = true; }

    // The manager's per-frame call: OnUpdate while enabled.
    void Update(float deltaTime) {
        if (_enabled) OnUpdate(deltaTime);
    }
    virtual void OnUpdate(float deltaTime) {}
    // OnDestroy, then back to the pool.
    virtual void Destroy() {
        OnDestroy();
        Release();
    }
    virtual void OnDestroy() { m_effectID = 0; }

    void OnInit() override { EffectNode::OnInit(); }
    void OnRelease() override {
        m_effectID = 0;
        _enabled = false;
        effectData = nullptr;
        fFixDirAngle = 0;
        _srccharacterid = 0;
        _dstcharacterid = 0;
        isLuaEffect = false;
    }
};
