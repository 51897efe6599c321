/*
 * Keeps the state of one effect element in fields, through which methods called at different times
 * pass results to one another. The look setters show the pattern: a dye colour, sorting order or
 * mask rectangle is stored first and applied only if a model is there, so an early request is not
 * lost. InitBoneDyeRender and UpdateEffectRanderMaskRange can then put the stored values on a
 * model that came later. Scene objects and components are held by weak references, while the owner
 * and the compiled record are raw pointers. One macro list feeds both the operation enum and the
 * patch table.
 */
#pragma once
// One element of a live effect: its instance object, the model copy loaded under it and the
// model's component, its compiled instance record, its timing, clips, life, loops and death
// (EffectInstance.cpp), its placement, flights and links (EffectInstancePlacement.cpp) and its
// looks, sorting and interface clipping (EffectInstanceLooks.cpp). Pooled; main thread only;
// times are game-clock milliseconds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectBase.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Vector3.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "lua/LuaPatch.h"
#include "model_runtime/SPlayTask.h"
#include "units/UnitRef.h"

// Only pointers and weak references to these types appear below, so their names are enough here. A
// source file that calls into one of them has to include its full header.
class CVornEffectBoneDye;
class CVornManager;
class LineEffect;
class RenderQueueSetting;
class Renderer;
class SceneObject;
class Transform;

// clang-format off
#define EFFECT_INSTANCE_OPS(X) \
    X(ctor) X(OnInit) X(OnRelease) X(InitData) X(InitPlayer) X(InitPlayer_ids) X(InitModel) \
    X(LoadModleCallBack) X(OnAnimationInitCallback) X(TryStart) X(Update) X(Restart) X(PlayAnimate) \
    X(SetAnimImmediate) X(SetAnimCrossFade) X(PlayAnimationFinish) X(ClearAnimationQueue) \
    X(PushAnimationQueue) X(RegisterVornManagerID) X(UnRegisterVornManagerID) X(SetFramCount) \
    X(PlayDeadAnim) X(HasDeadAnimation) X(CheckIsPlayOver) X(CheckIsDead) X(SetActionSpeed) X(setIsDead) \
    X(getIsDead) X(SetModelRender) X(SetForceAndModelRender) X(SetModelLayer) X(OnDestroy) \
    X(GetBindPosition) X(GetBindRotation) X(GetTargetPosition) X(GetTargetRotation) X(GetPos) \
    X(SetPosition) X(SetLocalPosition) X(SetLocalEulerAngles) X(SetRotation) X(SetRotationX) \
    X(SetRotation_q) X(SetForWard) X(UpdateCameraRotation) X(InitRotation) X(ChangeTargetPosition) \
    X(SetOffSetXYZ) X(SetCameraDirOffset) X(SetScaleZ) X(FindBoneId) X(UpdateDeadFollowEffect) \
    X(UpdateTrackLine) X(UpdateTrackPara) X(UpdateTrackGravity) X(RotationAxisAngleMatrix) \
    X(UpdateLinkTypePos2) X(UpdateLinkTypePos3) X(UpdateLinkTypeDir) X(UpdateLinkTypeMatrix) \
    X(SetScale) X(SetScale_xyz) X(SetEffectDynamicTillingValue) X(SetEffectDynamicTilling) \
    X(SetMaterialTiling) X(SetColor) X(SetEffectInstancSpecificColor) X(SetTransparent) X(GetTransparent) \
    X(SetEffectInstanceTransparent) X(SetBoneDyeColor) X(ChangeBoneDyeColor) X(InitBoneDyeRender) \
    X(GetBoneDyeColor) X(RenderInUI) X(SetSortingOrder) X(RefreshSortingOrder) X(SetEffectRenderMaskRange) \
    X(UpdateEffectRanderMaskRange) X(UpdateMatRenderer) X(get_gameObject) X(set_gameObject) \
    X(get_transform) X(get_enabled) X(get_vornManager) X(HasProperty) X(SetProperty) X(SetPosition_v) \
    X(UpdatePlacement) X(UpdateCameraDirOffset) X(UpdateLink) X(Get)
// clang-format on

class EffectInstance : public EffectNode {
public:
// Pastes a k in front of each list entry, so X(SetScale) becomes the enumerator kSetScale.
#define EFFECT_INSTANCE_OP_ENUM(n) k##n,
    // Overloads need separate entries because an enumerator name can occur only once:
    // SetScale(float) uses kSetScale and the three-axis form uses kSetScale_xyz. kOpCount comes
    // after the expanded list, so it equals the number of entries and must stay last.
    enum Op { EFFECT_INSTANCE_OPS(EFFECT_INSTANCE_OP_ENUM) kOpCount };
#undef EFFECT_INSTANCE_OP_ENUM
// Turns the same entries into strings, so the name at position n belongs to the enumerator with
// value n.
#define EFFECT_INSTANCE_OP_NAME(n) #n,
    // Sized by kOpCount and filled from the same list, so a new operation needs one new X(...)
    // entry and no second edit here. Being static inline, it is one table for all instances and
    // all source files that include this header.
    static inline LuaPatchTableOf<kOpCount> s_patch{"EffectInstance",
                                                    EFFECT_INSTANCE_OPS(EFFECT_INSTANCE_OP_NAME)};
#undef EFFECT_INSTANCE_OP_NAME

    // A positive magnitude, so the direction of the fall has to come from the code that uses it.
    static constexpr float Gravity = 9.8f;
    // One count for the whole class, not per instance. It is a plain integer without locking,
    // which the main-thread rule allows.
    static inline uint64_t s_modelsAttached = 0;

    EffectInstance();
    ~EffectInstance() override;
    // One instance from the pool.
    static EffectInstance* Get();
    // Models put under instances this run (for run summaries).
    static uint64_t ModelsAttached() {
        return s_modelsAttached;
    }

    // ---- fields, in the documented order ----
    WeakRef<SceneObject> _gameObject;
    // Starts false, so a newly constructed instance is not enabled until something sets it.
    bool _enabled = false;
    EffectBase* _effect = nullptr;  // the owner; it destroys its instances before it goes
    // Can become empty while the instance lives on, so take the pointer with get() and test it at
    // each use, as the look methods do.
    WeakRef<SceneObject> modelObj;
    WeakRef<CVornManager> m_vornManager;
    // Unsigned, like the other times here: subtracting a later time from an earlier one wraps
    // instead of going negative, so 100 - 101 gives 4294967295. Check the order before relying on
    // a difference.
    uint32_t dwBornTime = 0;
    // Not owned and read through a const pointer. Whatever differs between instances of the same
    // record belongs in this class's own fields.
    const EFFECT_INSTANCE_COMPILED* data = nullptr;  // lives in the owner's shared record
    uint32_t nNumLoop = 1;
    int32_t nMode = 0;
    uint32_t dwInstLife = 0;
    uint32_t dwPlayOverTime = 0;
    uint32_t dwFadeTime = 0;
    uint32_t dwPlayOverRenderTime = 0;
    bool m_bAlwaysShow = true;
    int32_t nAction = 0;
    float fXOffset = 0, fYOffset = 0, fZOffset = 0;
    float fFallHeight = 0;
    UnitRef pSrc, pDst;
    Vector3 m_BornPosition;
    Quaternion m_BornRotation = Quaternion::identity();
    float fGroundZ = 0;
    uint32_t dwLastUpdatePassTime = 0;
    uint32_t dwPassTime = 0;
    uint32_t dwLastUpdateTime = 0;
    Vector3 vInstPos;
    Vector3 m_TargetPosition;
    float m_fFlySpeedScale = 1;
    uint32_t uDstID = 0, uSrcID = 0;
    bool isLocal = false;
    int32_t nTrackType = 0;
    std::string _filename;
    uint32_t InstProperty = 0;
    uint32_t ModeEffectProperty = 0;
    bool m_bShowModel = true;
    bool m_ForceShowModel = false;
    float fAngle = 0, fGravityX = 0, fGravityZ = 0;
    bool bInitFramCount = false;
    std::string m_strDefaultAnim;
    float fCameraDirOffset = 0;
    // Each flag switches one texture axis on its own. With both false, SetEffectDynamicTilling
    // returns without touching the material.
    bool bTillingX = false, bTillingY = false;
    // Factors on the model's scale: the X tiling is the local z scale times fTillingX, the Y
    // tiling is the local x scale times fTillingY.
    float fTillingX = 1, fTillingY = 1;
    bool bUpdateBind = false;
    bool bPlayDeadAni = false;
    // The renderer whose material receives the tiling; while it is empty both tiling methods do
    // nothing.
    WeakRef<Renderer> renderObj;
    float fActionSpeed = 1;
    std::string lastActionName;
    float lastActionSpeed = 1;
    bool lastActionLoop = false;
    bool bDelayRotate = false;
    bool m_playbron = false;
    bool bPlayIsDestory = false;
    std::string strAnimationSign;
    std::string modelPath;
    uint32_t loadGameID = 0;
    // Neither SetScale overload writes this field. They change the transform's local scale only,
    // so the two values can differ.
    float fScale = 1;
    WeakRef<Transform> iBoneIndex1, iBoneIndex2;
    bool bBonesLooked = false;  // the link bones were looked up for this model
    WeakRef<LineEffect> m_lineEffect;
    // Multiplied into the alpha that SetColor computes for each mesh.
    float m_fTransparent = 1;
    uint32_t m_nVornManagerID = 0;
    // Zero means no dye. The value stays here while there is no model, so that InitBoneDyeRender
    // can apply it later.
    uint32_t m_uBoneDyeColor = 0;
    // A cache of the dye components under the current model, rebuilt by InitBoneDyeRender. An
    // entry whose component is gone reads as null and is skipped.
    std::vector<WeakRef<CVornEffectBoneDye>> effectBoneDyes;
    // Filled by RenderInUI once it finds a model. While it is empty, SetSortingOrder only
    // remembers the number.
    WeakRef<RenderQueueSetting> renderQueueSetting;
    int32_t cachesortingOrder = 0;
    // Set before RenderInUI looks for a model, so the request outlasts a missing one.
    bool bRenderOnUI = false;
    // Four zeros mean that no rectangle was given. A single zero edge is fine: 0, 0, 1, 1 counts
    // as a real rectangle because the two maximums are not zero.
    float m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;

    SceneObject* gameObject() const;
    void setGameObject(SceneObject* o);
    // The result may be null, so the scale and tiling methods test it before use.
    Transform* transform() const;
    bool enabled() const;
    // The model's component.
    CVornManager* vorn() const;
    // Whether the property word has any of `bits`; sets or clears them.
    bool HasProperty(uint32_t bits) const;
    void SetProperty(uint32_t bits, bool on);

    // ---- life, clips, death (EffectInstance.cpp) ----
    void OnInit() override;
    void OnRelease() override;
    void InitData();
    void InitPlayer();
    void InitPlayer(uint32_t srcID, uint32_t dstID);
    void InitModel(const std::string& path);
    void LoadModleCallBack(SceneObject* model);
    // Virtual so that a subclass can put its own step here.
    virtual void OnAnimationInitCallback();
    void TryStart();
    void Update(float deltaTime);
    void Restart();
    void PlayAnimate(const std::string& name, bool loop, PlayStateEnum mode, float speed, bool clearAnim,
                     float fStartPercent);
    // Here bloop is an integer, whereas PlayAnimate takes a bool; a bool passed on converts to 0
    // or 1.
    void SetAnimImmediate(const std::string& name, int32_t animtype, int32_t bloop, PlayStateEnum mode,
                          float speed, SPlayTask::AnimCallBack callback, float fStartPercent);
    void SetAnimCrossFade(const std::string& name, float Duratetime, int32_t animtype, int32_t bloop,
                          PlayStateEnum mode, float speed);
    int32_t PlayAnimationFinish(const std::string& animationName);
    void ClearAnimationQueue();
    void PushAnimationQueue();
    void RegisterVornManagerID();
    void UnRegisterVornManagerID();
    void SetFramCount(float deltaTime);
    void PlayDeadAnim();
    bool HasDeadAnimation();
    bool CheckIsPlayOver(uint32_t dwTime);
    bool CheckIsDead(uint32_t dwTime);
    void SetActionSpeed(float speed, bool isforceZero);
    void setIsDead(bool dead);
    bool getIsDead();
    void SetModelRender(bool isShow);
    void SetForceAndModelRender(bool isforce);
    void SetModelLayer(bool bshow);
    // Releases the model, the object and the queue id, then back to the pool.
    void OnDestroy();

    // ---- placement, flights, links (EffectInstancePlacement.cpp) ----
    Vector3 GetBindPosition();
    Quaternion GetBindRotation();
    Vector3 GetTargetPosition();
    Quaternion GetTargetRotation();
    Vector3 GetPos();
    void SetPosition(float x, float y, float z);
    void SetPosition(const Vector3& p);
    void SetLocalPosition(float x, float y, float z);
    void SetLocalEulerAngles(float x, float y, float z);
    // Local yaw (pi/2 - angle) in degrees; pitch and roll stay.
    void SetRotation(float angle);
    void SetRotationX(float value);
    void SetRotation(const Quaternion& q);
    void SetForWard(const Vector3& dir);
    void UpdateCameraRotation();
    void InitRotation();
    void ChangeTargetPosition(const Vector3& point, ClientCharacter* target);
    void SetOffSetXYZ(float x, float y, float z);
    void SetCameraDirOffset(float value);
    void SetScaleZ(float z);
    Transform* FindBoneId(const std::string& name);
    void UpdateDeadFollowEffect();
    void UpdateTrackLine(uint32_t dwPassed, float fRot);
    void UpdateTrackPara(uint32_t dwPassed, float fRot);
    void UpdateTrackGravity(uint32_t dwPassed, float fRot);
    // The result goes into the caller's matrix through out; nothing is returned.
    void RotationAxisAngleMatrix(float rotation, const Vector3& axis, Matrix4x4& out);
    void UpdateLinkTypePos2(uint32_t dwPassed);
    void UpdateLinkTypePos3(uint32_t dwPassed);
    void UpdateLinkTypeDir(uint32_t dwPassed);
    void UpdateLinkTypeMatrix(uint32_t dwPassed);
    // The per-update placement by action, then the camera-direction offset; false when the
    // update ends there (a trace that counts as arrived).
    bool UpdatePlacement(uint32_t passed, uint32_t now);
    void UpdateCameraDirOffset();
    void UpdateLink(uint32_t passed);

    // ---- looks, sorting, clipping (EffectInstanceLooks.cpp) ----
    void SetScale(float scale);
    void SetScale(float x, float y, float z);
    void SetEffectDynamicTillingValue(bool bx, bool by, float fx, float fy);
    // SetScale does not call this, so it has to run after a scale change for the texture to
    // follow.
    void SetEffectDynamicTilling();
    void SetMaterialTiling(float x, float y);
    void SetColor(const Color& c, bool isforce);
    void SetEffectInstancSpecificColor(uint32_t color);
    // Only stores the value. The mesh colours take it up at the next SetColor.
    void SetTransparent(float t);
    float GetTransparent();
    void SetEffectInstanceTransparent(float alpha);
    void SetBoneDyeColor(uint32_t color);
    // Tints the cached components without recording the colour, so a later InitBoneDyeRender goes
    // back to the one SetBoneDyeColor stored.
    void ChangeBoneDyeColor(uint32_t color);
    void InitBoneDyeRender();
    float GetBoneDyeColor();
    void RenderInUI(int32_t sortingOrder);
    void SetSortingOrder(int32_t sortingOrder);
    // Applies the number the component already holds; cachesortingOrder is not consulted.
    void RefreshSortingOrder();
    void SetEffectRenderMaskRange(float minx, float miny, float maxx, float maxy);
    void UpdateEffectRanderMaskRange();
    // Does not test for the all-zero rectangle itself, so a direct call writes whatever the four
    // fields hold.
    void UpdateMatRenderer(Renderer* renderer);

private:
    uint32_t Now() const;
    float Speed() const;
    // The drawing both position links share (line effect, or the model stretched on its bones).
    void DrawLink(const Vector3& start, const Vector3& end, const Vector3& dir);
};
