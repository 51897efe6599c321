#pragma once
// One live effect: a pooled object with a root scene object, the compiled record it was made from,
// up to four instances, a source and a target unit, and the times that decide when it starts and
// ends. The effect manager creates, registers, updates and deletes effects; most other operations
// pass a setting on to every instance. Main thread only; times are game-clock milliseconds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/PooledClassObject.h"
#include "effects/EffectCompiled.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/SceneObject.h"
#include "engine/Vector3.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "lua/LuaPatch.h"
#include "units/UnitRef.h"

class ClientCharacter;
class EffectInstance;
class SceneObject;
class Transform;

// Property bits of an instance's property word.
enum eInstanceProperty : uint32_t {
    eInstanceProperty_CameraOffseted = 0x1,
    eInstanceProperty_PlayOver = 0x100,
    eInstanceProperty_Arrived = 0x200,
    eInstanceProperty_Manual = 0x40000,
    eInstanceProperty_ParentHide = 0x10000000,
};
// Mode bit of an instance: a gravity flight has arrived.
constexpr uint32_t eModelEffect_VirtualDead = 0x20;
constexpr int32_t eDefaultPlayOneLoopTime = 5000;

// Bit helpers for property words. The effect code uses the uint forms.
struct CFlag {
    static bool HasFlag(uint8_t value, uint8_t flag) { return (value & flag) != 0; }
    static bool HasFlag(int32_t value, int32_t flag) { return (value & flag) > 0; }
    static bool HasFlag(uint32_t value, uint32_t flag) { return (value & flag) != 0; }
    static uint8_t EnableFlag(uint8_t value, uint8_t flag) { return static_cast<uint8_t>(value | flag); }
    static int32_t EnableFlag(int32_t value, int32_t flag) { return value | flag; }
    static uint32_t EnableFlag(uint32_t value, uint32_t flag) { return value | flag; }
    static uint8_t DisableFlag(uint8_t value, uint8_t flag) { return static_cast<uint8_t>(value & ~flag); }
    static int32_t DisableFlag(int32_t value, int32_t flag) { return value & ~flag; }
    static uint32_t DisableFlag(uint32_t value, uint32_t flag) { return value & ~flag; }
    template <class T>
    static T ToggleFlag(T value, T flag, bool state) {
        return state ? EnableFlag(value, flag) : DisableFlag(value, flag);
    }
};

// Base of effects and their instances: the dead flag and its neighbours.
class EffectNode : public PooledClassObject {
public:
    uint32_t m_dwFlags = 0;  // cleared by an instance restart; read by no effect operation
    uint32_t dwDeadTime = 0;
    bool m_isDead = false;
    bool m_bIsInView = false;  // kept for the scripts

    void OnRelease() override {}
    void OnInit() override { m_isDead = false; }
};

// clang-format off
#define EFFECT_BASE_OPS(X) \
    X(ctor) X(OnRelease) X(OnInit) X(Init) X(InitData) X(TryStart) X(Update) X(OnUpdate) \
    X(SetModelEffectLife) X(Restart) X(Destroy) X(OnDestroy) X(HasArrive) X(GetReplayID) X(IsHit) \
    X(GetSoundPosition) X(HasInstProperty) X(CheckIsDead) X(SetColor) X(SetEffectInstanceRotation) \
    X(SetSortingOrder) X(RefreshSortingOrder) X(SetCameraDirOffset) X(SetEffectInstancSpecificColor) \
    X(SetEffectInstanceTransparent) X(SetChildLayer) X(SetForceChildLayer) X(SetEffectDynamicTillingValue) \
    X(SetOffSetXYZ) X(SetEffectRenderMaskRange) X(SetInstanceMaterialTiling) X(SetActionSpeed) \
    X(SetInstanceLocalScale) X(SetInstanceLocalPosition) X(SetInstanceLocalEulerAngles) \
    X(ChangeTargetPositionTIsPoint) X(ChangeSourcePositionSIsPoint) X(SetLocalPosition) X(SetLocalScale) \
    X(SetLocalRotation) X(ShowEffect) X(SetInstanceRotation) X(GetEffectWordPosition) X(GetInstancePosition) \
    X(ChangeTargetPosition) X(ChangeSourcePosition) X(RenderInUI) X(UpdateBoneDye) X(SetScale) X(GetScale) \
    X(setSkillID) X(getSkillID) X(setSkillLevel) X(SetFlySpeed) X(GetFlySpeed) X(SetMySide) X(SetLuaEffect) \
    X(get_ID) X(set_ID) X(get_gameObject) X(set_gameObject) X(get_transform) X(get_name) X(get_enabled) \
    X(set_enabled) X(get_StartTime) X(set_StartTime) X(get_FlyTime) X(set_FlyTime) X(get_ScreenType) \
    X(GetSrcID) X(GetDrtID) X(GetSrc) X(GetDst) X(Instance) X(SetSignalEffect)
// clang-format on

class EffectBase : public EffectNode {
public:
#define EFFECT_BASE_OP_ENUM(n) k##n,
    enum Op { EFFECT_BASE_OPS(EFFECT_BASE_OP_ENUM) kOpCount };
#undef EFFECT_BASE_OP_ENUM
#define EFFECT_BASE_OP_NAME(n) #n,
    static inline LuaPatchTableOf<kOpCount> s_patch{"EffectBase", EFFECT_BASE_OPS(EFFECT_BASE_OP_NAME)};
#undef EFFECT_BASE_OP_NAME

    static constexpr float kHalfPi = 1.5707964f;
    static constexpr int kSlots = 4;

    EffectBase();
    ~EffectBase() override;

    // ---- fields, in the documented order ----
    uint32_t m_effectID = 0;  // registry id; 0 while not registered
    WeakRef<SceneObject> _gameObject;
    bool _enabled = true;  // only an enabled effect is updated
    std::shared_ptr<const EFFECT_COMPLIED> effectData;
    std::array<EffectInstance*, kSlots> instanceObjs{};  // owned; slots may be empty
    float m_Scale = 1;
    uint32_t m_dwVirtualDeadStartTime = 0;
    uint32_t m_dwHitedDelayDeadTime = 0;
    int32_t m_nOneLoopTime = eDefaultPlayOneLoopTime;
    std::string _filename;
    uint32_t uSkillID = 0;
    uint32_t uSkillLevel = 0;
    bool m_bIsActive = false;
    uint32_t m_dwStartTime = 0;
    int32_t m_dwFlyTime = 0;
    float m_fFlySpeed = 0;  // world units per millisecond
    uint32_t m_dwBornTime = 0;
    uint32_t m_dwDelay = 0;
    float fFixDirAngle = kHalfPi;  // radians
    uint8_t m_ScreenType = 0;
    uint32_t _srccharacterid = 0;
    UnitRef _src;
    uint32_t _dstcharacterid = 0;
    UnitRef _dst;
    bool m_bMySide = true;
    bool notSetRotate = false;
    Vector3 setEulerAngles;
    bool isLuaEffect = false;  // the scripts made it and hear of its deletion

    // ---- accessors ----
    uint32_t ID() const;
    void SetID(uint32_t id);
    SceneObject* gameObject() const;
    void setGameObject(SceneObject* o);
    Transform* transform() const;
    std::string name() const;
    bool enabled() const;
    void setEnabled(bool on);
    uint32_t StartTime() const;
    void StartTime(uint32_t t);
    int32_t FlyTime() const;
    void FlyTime(int32_t t);
    uint8_t ScreenType() const;
    void SetScale(float s);
    float GetScale();
    void setSkillID(uint32_t id);
    uint32_t getSkillID();
    void setSkillLevel(uint32_t lv);
    void SetFlySpeed(float speed);
    float GetFlySpeed();
    uint32_t GetSrcID() const;
    uint32_t GetDrtID() const;
    ClientCharacter* GetSrc() const;
    ClientCharacter* GetDst() const;
    void SetMySide(bool mine);
    void SetLuaEffect();
    // The instance in slot i; null for an empty slot or an index outside 0..3.
    EffectInstance* Instance(int i) const;

    // ---- life ----
    void OnInit() override;
    void OnRelease() override;
    // Stores both units; a unit's id only when that unit is given.
    void Init(ClientCharacter* src, ClientCharacter* dst);
    // Delay, screen type and fixed direction from the record.
    void InitData();
    // Starts an effect that is not active: times, every instance started.
    virtual void TryStart(bool useSound);
    // The manager's per-frame call: OnUpdate while enabled.
    void Update(float deltaTime);
    // Instances updated; the end mode decides whether the effect ends, and an ended effect (or
    // one never started, a second after its born time) is deleted through the manager.
    virtual void OnUpdate(float deltaTime);
    // Fly time and every instance's life.
    virtual void SetModelEffectLife(int32_t time);
    void Restart();
    // OnDestroy, then back to the pool.
    virtual void Destroy();
    // Id 0, every instance released, the root object recycled.
    virtual void OnDestroy();
    // False while a trace or pos2-link instance among the first Num slots has not arrived.
    virtual bool HasArrive();
    virtual uint32_t GetReplayID();
    virtual bool IsHit();
    // Instance 0's world position, zero without it.
    virtual Vector3 GetSoundPosition();
    // Whether instance 0's property word has any bit of `type`; true without instance 0.
    virtual bool HasInstProperty(uint32_t type);
    // For the scripts: marks instances whose units lost their model dead, then asks the end mode.
    bool CheckIsDead(uint32_t dwTime);

    // ---- passed on to every instance ----
    void SetColor(const Color& color, bool isforce);
    void SetEffectInstanceRotation(float angle);
    void SetSortingOrder(int32_t order);
    void RefreshSortingOrder();
    void SetCameraDirOffset(float value);
    void SetEffectInstancSpecificColor(uint32_t color);
    void SetEffectInstanceTransparent(float alpha);
    void SetChildLayer(bool isShow);
    void SetForceChildLayer(bool isforce);
    void SetEffectDynamicTillingValue(bool bx, bool by, float fx, float fy);
    void SetOffSetXYZ(float x, float y, float z);
    void SetEffectRenderMaskRange(float minx, float miny, float maxx, float maxy);
    void SetInstanceMaterialTiling(float x, float y);
    void SetActionSpeed(float speed, bool isforceZero);
    void SetInstanceLocalScale(float x, float y, float z);
    void SetInstanceLocalPosition(float x, float y, float z);
    void SetInstanceLocalEulerAngles(float x, float y, float z);
    void ChangeTargetPositionTIsPoint(const Vector3& point);
    void ChangeSourcePositionSIsPoint(const Vector3& point);

    // ---- other operations ----
    void SetLocalPosition(float x, float y, float z);
    void SetLocalScale(float x, float y, float z);
    void SetLocalRotation(float x, float y, float z);
    void ShowEffect(bool show);
    void SetInstanceRotation(int32_t idx, float x, float y, float z);
    Vector3 GetEffectWordPosition(int32_t idx);
    Vector3 GetInstancePosition(int32_t idx);
    void ChangeTargetPosition(const Vector3& point, uint32_t targetID);
    void ChangeSourcePosition(const Vector3& point, uint32_t sourceID);
    void RenderInUI(Transform* parent, int32_t sortingOrder);
    void UpdateBoneDye();
    // A hook for the hot-patch script.
    static void SetSignalEffect(SceneObject* obj, const Rect& rect);

protected:
    // Deleted through the manager (by its id); a record never registered is destroyed directly.
    void DeleteSelf();
    // Runs f on every present instance, in slot order.
    template <class F>
    void ForEachInstance(F&& f) {
        for (EffectInstance* inst : instanceObjs)
            if (inst) f(*inst);
    }
};
