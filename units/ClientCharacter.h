#pragma once
// A battle unit: the client object of one unit the battle server reports in sight (hero, AI hero,
// monster, tower, bullet, pet, soul) and the base of every unit kind. A pooled record: the
// registry takes one of the class its kind bits ask for, fills it from the sight snapshot, drives
// it once per frame and gives it back when it leaves sight, dies for good or the battle ends.
//
// Setters only mark what changed (two small sets); the unit sends one batched script call per
// frame at the end of its frame step, or a full snapshot when it enters sight.
//
// Every operation begins with its replacement-slot test. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/DeferredError.h"
#include "core/PooledClassObject.h"
#include "effects/IDynamicCulling.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "lua/LuaPatch.h"
#include "units/ActionHitPoint.h"
#include "units/ClientCharacterTypes.h"
#include "units/ClientCharacterUseState.h"
#include "units/UnitRef.h"

class BaseProperty;
class SceneObject;
class Transform;
class CVornManager;
struct LuaUnitValues;
namespace Saroq {
class VGamePlayerMoveCtrl;
class MoveManager;
}  // namespace Saroq
class PlayerStatusMgr;
class CActionQueue;
class CSkillPreFireCtrl;
class ClientPet;
class HeroVoice;
class SAction;
class SBeAttacked;
struct SkillLevelData;
class ModelGhostSystem;
class ModelCollider;

// Patchable operations, one name each (overloads under distinct names).
// clang-format off
#define CLIENT_CHARACTER_OPS(X) \
    X(OnRelease) X(OnInit) X(Init) X(UpdatePre) X(Update) X(OnUpdate) X(UpdatePost) X(UpdateStopCallBack) \
    X(CanRemove) X(OnSelect) X(InitTemplateData) X(GetParentObj) X(InitModelRoot) X(InitGameObjName) \
    X(SetName) X(Show) X(SetDecorationView) X(SetAllDecorationView) X(CharacterSetDecorationShowMask) \
    X(IsRole) X(IsGoSwitch) X(SetPlayerSide) X(SetPlayerViewSight) X(GetViewLength) X(SetMonsterType) \
    X(SetMasterID) X(UpdateBatHeroLv) X(UpdateHeroExpBar) X(SetAppearance) X(GetAppearance) X(UpdateHp) \
    X(HasPlayerProperty) X(EnablePlayerProperty) X(DisablePlayerProperty) X(TogglePlayerProperty) \
    X(IsPlayerDead) X(SendValueChangeToLua) X(UpdateValueChangeToLua) X(GetLuaParam) X(SetPosition_y) \
    X(SetPosition_xz) X(SetPosition_xyz) X(SetPosition_v) X(PushTargetPosition) X(SetFollowCharacterID) \
    X(UpdateCollideCollectTarID) X(AddCollideCollectTarID) X(SubCollideCollectTarID) X(IsNearBorder) \
    X(SetDir) X(SetServerDir) X(SetTargetDir) X(SetDisableChangeDir) X(UpdateDir) X(ProcessDir) \
    X(TurnToPoint) X(EndLimitedRotation) X(SetAttribute) X(GetAttribute) X(GetPowerTypeMax) X(SetBeAttacking) \
    X(UpdateAttackingStatus) X(SetTransparent) X(Transparency) X(SetPlayerAlphaMax) X(UpdateTransparent) \
    X(SetRimLightColor) X(SetBoneDyeColor) X(SetIsInView) X(SetForceInView) X(IsVisiable) X(SetDead) \
    X(ResetDead) X(SetPlayerDead) X(OnDead) X(DoDead) X(DoRelive) X(SetReliveCallback) X(DeadProcess) \
    X(Destory) X(DestoryR) X(OnDestory) X(DestoryPets) X(DestorySouls) X(DestoryExtraPets) X(SetScale) \
    X(SetModelObjScale) X(SetModelHight) X(GetModelHight) X(GetModelWight) X(GetHitPosition) X(GetEffectScale) \
    X(GetBindEffectScale) X(UpdateScale) X(ScaleLogic) X(RecordScaleStatus) X(DestroyScaleStatusRecorder) \
    X(OnVisibleInCamera) X(GetWorldPos) X(OnVisibleInCameraRender) X(IsDynamicCull) X(InitDynamicCull) \
    X(RemoveDynamicCull) X(UpdateDynamicCullingPosition) X(InitModel) X(SetCollectTarIDPos) \
    X(StatusSetModelHeight) X(addModelHight) X(GetHeadPos) X(GetQuaternion) X(GetTargetDir) \
    X(ActivateTypedProperty) X(DisactivateTypedProperty) X(SetPlayerTypedProperty) X(OnHover) \
    X(CharacterSetDecorationShow) X(SetPlayerProfession) X(TogglePlayerFlag) X(StopSplashColor) \
    X(SetModelWight) X(ChangeModelRenderLayer) X(ClearTargetPosition) X(BeginLimitedRotation) X(IsHasCollectTarID) \
    X(IsControled)
// clang-format on

// ---- movement step and move speed (units/ClientCharacterMove.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_MOVE_OPS(X) \
    X(UpdateMoving) X(UpdateHeight) X(_updateBulletPath) X(Player_IsMoving) X(IsMoving) X(setMoving) \
    X(StopMove) X(SetMoveEndCallBack) X(SetLastUpdateTime) X(GetLastUpdateTime) X(GetNowUpdateFrameTime) \
    X(GetGameFrameTime) X(SetLastMove) X(GetLastMove) X(setOverTime) X(getOverTime) X(setRunOverTime) \
    X(getRunOverTime) X(SetServerMoveState) X(IsTurnStart) X(SetAssaultDelayTime) X(SetAssaultDist) \
    X(GetAssaultDist) X(setAssault_SkillID) X(getAssault_SkillID) X(ClearAssaultSkillID) X(SetBaseMoveSpeed) \
    X(SetMoveRate) X(SetAgility) X(UpdateMoveSpeed) X(UpdateStatusMoveSpeed) X(funcCalcFinalMoveSpeed) \
    X(SetFinalMoveSpeed) X(GetFinalMoveSpeed)
// clang-format on
// ---- end of movement ----
// ---- animation requests (units/ClientCharacterAnimation.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_ANIM_OPS(X) \
    X(PlayAnimate_skill) X(PlayAnimate) X(PlayAnimate_speed) X(SetAnimation) X(ClearAnimationQueue) \
    X(PushAnimationQueue) X(SetDefaultAnimate) X(SetEndAction) X(PlayAnimationFinish) X(SetCurrentAnimSpeed) \
    X(IsAnimateName) X(IsValidAnimate) X(GetAniSquene) X(GetCurrentAnimate) X(GetAnimateTimes) \
    X(SkillIsNeedJudgement) X(GetSkillActCutWay) X(SkillActIsNeedCut) X(IsActionFromSkill) X(CanPlayAction) \
    X(playIdleAction) X(UpdateSwitchIdle) X(playRunAction) X(switchRunAction) X(UpdateRunActionSpeed) \
    X(SetRunActionSpeed) X(SetRunActionName) X(ResetRunAction) X(SetIdleActionName) X(ResetIdleAction) \
    X(setSpecialIdleInterval) X(SetIdleActionSpeed) X(SetRunStep) X(SetUpdateRunSpeed) X(InitRunStep) \
    X(SetStatusRunStep) X(CheckStatusRunStep) X(Player_CaluAttackSpeed) X(PauseBindParticleSystem) \
    X(ResetState) X(PlayerOnDead)
// clang-format on
// ---- end of animation requests ----
// ---- model loading and change (units/ClientCharacterModel.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_MODEL_OPS(X) \
    X(OnInitModel) X(StartLoadModle) X(LoadModelCallBack) X(LoadModelFinish) X(PostInitModel) \
    X(OnAnimationInitCallback) X(ReloadMotion) X(ChangeModel) X(RegisterVornManagerID) \
    X(UnRegisterVornManagerID) X(InitModleBindParticleSystem)
// clang-format on
// ---- end of model loading ----

// ---- skill and hit actions, pre-fire (units/ClientCharacterActions.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_SKILL_OPS(X) \
    X(UpdateActionQueue) X(TryAction) X(DoSkillAction) X(BeAttack_Action) X(DoSkillTargetPhysics) \
    X(DoSelfPhysics) X(UpdateSimulationActionQueue) X(TrySimulateAction) X(setUseSkillID) \
    X(getUseSkillID) X(setUseSkillLevel) X(getUseSkillLevel) X(setNormalActCutTime) \
    X(getNormalActCutTime) X(setSkillActAfterShankingTime) X(getSkillActAfterShankingTime) \
    X(GetPreFire) X(GetPrefireID) X(SetPrefireID) X(SetActionHitPoint) X(ResetActionHitPoint) \
    X(CheckActionHitPoint) X(PlayVoice) X(FakeStatus)
// clang-format on
// ---- end of skill and hit actions ----

// ---- companions (units/ClientCharacterPets.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_PET_OPS(X) \
    X(CreateOnePet) X(DestoryOnePet) X(GetExtraPets) X(RefreshExtraPets) X(CreateSoul)
// clang-format on
// ---- end of companions ----
// ---- material looks, afterimages and mesh colliders (units/ClientCharacterAttributes.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_LOOKS_OPS(X) \
    X(ChangeSplashColor) X(InitModelMaterial) X(SetOutLineWith) X(SetOutLineColor) X(SetOutLineState) \
    X(SetOpenShadow) X(ToggleMatEffect) X(Tint) X(TintRecover) X(RefreshBuffState) X(InitBoneDyeRender) \
    X(ChangeBoneDyeColor) X(BuildColider) X(CloseColider) X(EnbaleGenerateGhost) \
    X(SetDeadDissolveEffectProgress)
// clang-format on
// ---- end of material looks ----

// ---- attach points (units/ClientCharacterAttach.cpp) ----
// clang-format off
#define CLIENT_CHARACTER_ATTACH_OPS(X) \
    X(GetBindPosition) X(GetBindRotation) X(FindBoneId) X(GetBoneTransform)
// clang-format on
// ---- end of attach points ----

// The replacement-slot test at the start of a unit operation: with a filled slot, the replacement
// runs with the unit and the arguments, and its result is the operation's.

class ClientCharacter : public PooledClassObject, public IDynamicCulling, public ClientCharacterUseState {
public:
#define CLIENT_CHARACTER_OP_ENUM(n) k##n,
    // One block per line, so each group's table can grow on its own.
    // clang-format off
    enum Op {
        CLIENT_CHARACTER_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_MOVE_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_ANIM_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_MODEL_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_SKILL_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_PET_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_LOOKS_OPS(CLIENT_CHARACTER_OP_ENUM)
        CLIENT_CHARACTER_ATTACH_OPS(CLIENT_CHARACTER_OP_ENUM)
        kOpCount
    };
#undef CLIENT_CHARACTER_OP_ENUM
#define CLIENT_CHARACTER_OP_NAME(n) #n,
    static inline LuaPatchTableOf<kOpCount> s_patch{"ClientCharacter",
        CLIENT_CHARACTER_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_MOVE_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_ANIM_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_MODEL_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_SKILL_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_PET_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_LOOKS_OPS(CLIENT_CHARACTER_OP_NAME)
        CLIENT_CHARACTER_ATTACH_OPS(CLIENT_CHARACTER_OP_NAME)};
    // clang-format on
#undef CLIENT_CHARACTER_OP_NAME

    ClientCharacter();
    ~ClientCharacter() override;

    // ---- pooled life ----
    // A base unit from its pool; each kind has its own Get.
    static ClientCharacter* Get();
    void OnRelease() override;
    void OnInit() override;

    // ---- per-frame order ----
    virtual void Init();
    virtual void UpdatePre(float deltaTime);
    void Update(float deltaTime);
    virtual void OnUpdate(float deltaTime);
    virtual void UpdatePost(float deltaTime);
    // The unit left the view: the hit flash stops.
    void UpdateStopCallBack();
    virtual bool CanRemove();

    // ---- static selection ----
    virtual void OnHover(bool _hover);
    virtual void OnSelect(bool _select);
    static ClientCharacter* GetHoverCharacter() {
        return _hovercharacter;
    }
    static ClientCharacter* GetSelectCharacter() {
        return _selectcharacter;
    }

    // ---- model root, name, decorations ----
    virtual void InitTemplateData();
    // The registry's parent object of base unit roots; none when the scene has no such object.
    virtual SceneObject* GetParentObj();
    // Takes a root object when there is none; false when one exists.
    virtual bool InitModelRoot();
    void InitGameObjName();
    virtual void SetName(const std::string& _name);
    const std::string& GetName() const {
        return _name;
    }
    void Show(bool _show);
    void SetModelPath(const std::string& value) {
        m_strModelPath = value;
    }
    const std::string& GetModelPath() const {
        return m_strModelPath;
    }
    int32_t GetAttComAnimRule() const {
        return static_cast<int32_t>(m_uAttComAnimRule);
    }
    SceneObject* GetGameObject() const;
    // Flag i = bit i of the mask, for i 0..15.
    void CharacterSetDecorationShow(uint16_t uDecoration);
    // Indices outside 0..15 are ignored.
    void CharacterSetDecorationShow(int uIndex, bool bShow);
    virtual void SetDecorationView(int uIndex, bool bShow);
    virtual void SetAllDecorationView(bool bShow);
    const bool* GetDecorationShows() const {
        return m_DecorationShow;
    }

    // ---- identity and kind ----
    uint32_t ID() const {
        return _id;
    }
    void SetID(uint32_t id) {
        _id = id;
    }
    uint16_t GetCharType() const {
        return m_stCharType;
    }
    void SetCharType(uint16_t type) {
        m_stCharType = type;
    }
    bool IsNpc() const {
        return (m_stCharType & 0x0002) != 0;
    }
    bool IsBullet() const {
        return (m_stCharType & 0x0008) != 0;
    }
    bool IsMonster() const {
        return (m_stCharType & 0x0010) != 0;
    }
    bool IsPlayer() const {
        return (m_stCharType & 0x0040) != 0;
    }
    bool IsPet() const {
        return (m_stCharType & 0x0080) != 0;
    }
    bool IsSummonMonster() const {
        return (m_stCharType & 0x0200) != 0;
    }
    bool IsAIPlayer() const {
        return (m_stCharType & 0x1000) != 0;
    }
    bool IsTower() const {
        return (m_stCharType & 0x2000) != 0;
    }
    // The unit's id is the main role's.
    bool IsRole();
    bool IsOB() const {
        return _side == 10;
    }
    bool IsDuplicatePlayer() const {
        return (_PlayerProperty & PROPERTY_DUPLICATE) != 0;
    }
    bool IsErrorPlayer() const {
        return (_PlayerProperty & PROPERTY_ERROR_PLAYER) != 0;
    }
    bool NotTarget() const {
        return false;
    }
    // A human-steered main-role hero while the account's client-steering switch is on.
    bool IsGoSwitch();

    // ---- plain state ----
    uint16_t GetSide() const {
        return _side;
    }
    virtual void SetPlayerSide(uint16_t side);
    virtual void SetPlayerViewSight(float _viewlength);
    // 0 while the dead flag is set.
    float GetViewLength();
    void SetViewBlock(bool block) {
        _viewblock = block;
    }
    bool GetViewBlock() const {
        return _viewblock;
    }
    void SetPlayerVirtualVisibleLen(int32_t len) {
        m_iVirtualVisibleLen = len;
    }
    MonsterType monsterType() const {
        return _monsterType;
    }
    void SetMonsterType(MonsterType value);
    MonsterType GetMonsterType() const {
        return _monsterType;
    }
    uint32_t GetProfession() const {
        return m_uProfession;
    }
    uint32_t GetPlayerProfession() const {
        return m_uProfession;
    }
    void SetPlayerProfession(uint32_t id);
    void SetAppearance(uint32_t val);
    // The skin index: the appearance word modulo SECONDSKININDEX (the word itself for divisor 0).
    uint32_t GetAppearance();
    static void SetSecondSkinIndex(uint32_t value) {
        SECONDSKININDEX = value;
    }
    uint32_t GetMasterID() const {
        return m_uMasterID;
    }
    void SetMasterID(uint32_t value);
    int32_t GetHeroLevel() const {
        return m_ucLevel;
    }
    virtual void UpdateHeroExpBar(int nValue);
    virtual void UpdateBatHeroLv(int nValue);
    uint32_t GetHp() const {
        return hp;
    }
    uint32_t GetHpMax() const {
        return maxhp;
    }
    // Stores both; reports nothing.
    void UpdateHp(uint32_t _hp, uint32_t _maxhp);
    void SetStickControl(bool on) {
        m_bIsStickControl = on;
    }
    bool GetStickControl() const {
        return m_bIsStickControl;
    }
    void setHeroOperation(int32_t op) {
        m_iHeroOperation = op;
    }
    int32_t getHeroOperation() const {
        return m_iHeroOperation;
    }
    void SetFlags(uint32_t flags) {
        m_dwFlags = flags;
    }
    void SetFlagsBeforeUpdate(uint32_t flags) {
        m_dwFlags_Before_Update = flags;
    }
    uint32_t GetFlags() const {
        return m_dwFlags;
    }
    bool HasFlag(uint32_t flag) const {
        return (flag & m_dwFlags) != 0;
    }
    uint32_t GetCommonAttackSkillID() const {
        return m_uCommonAttackSkillID;
    }
    void SetAttackSpeed(uint32_t v) {
        m_uAttackSpeed = v;
    }
    uint32_t GetAttackSpeed() const {
        return m_uAttackSpeed;
    }
    void SetBaseAttackSpeed(float v) {
        m_fBaseAttackSpeed = v;
    }
    float GetBaseAttackSpeed() const {
        return m_fBaseAttackSpeed;
    }
    float fAttackRange() const {
        return m_fAttackRange;
    }
    void fAttackRange(float v) {
        m_fAttackRange = v;
    }
    // Hooks the kinds and the scripts use; the base keeps no movement data or template ids.
    void InitMoveData() {}
    void InitCharacterAttribute(uint32_t, uint16_t, uint32_t, uint32_t) {}
    void SetCurrentSkillID(uint32_t, uint32_t) {}

    // ---- kind record ----
    // A bullet takes an sBulletProperty, a monster an sMonsterProperty, when it has none.
    void ActivateTypedProperty();
    void DisactivateTypedProperty();
    BaseProperty* GetTypedProperty() const {
        return m_pTypedProperty;
    }
    // The master id; for bullets also the bullet record from the unit and its bullet row.
    void SetPlayerTypedProperty(uint32_t uMasterID, uint16_t uStatusID);

    // ---- property bits ----
    // True when any bit of p is set.
    bool HasPlayerProperty(uint32_t p);
    void EnablePlayerProperty(uint32_t p);
    void DisablePlayerProperty(uint32_t p);
    void TogglePlayerProperty(uint32_t p, bool open);
    void TogglePlayerProperty(ePlayerProperty p, bool open) {
        TogglePlayerProperty(static_cast<uint32_t>(p), open);
    }
    // The registry's sight-data switch; see the unit kinds for which bits follow uSelected.
    void TogglePlayerFlag(uint32_t p, uint32_t uSelected);
    int32_t IsPlayerDead();
    uint32_t GetPlayerProperty() const {
        return _PlayerProperty;
    }

    // ---- value report ----
    void SendValueChangeToLua(ePlayerValuetType valueType, int32_t key = 0);
    void UpdateValueChangeToLua();
    void GetLuaParam(int actionType);

    // ---- position ----
    virtual void SetPosition(float _y);
    virtual void SetPosition(float _x, float _z, bool forceMove);
    virtual void SetPosition(float _x, float _y, float _z);
    virtual void SetPosition(const Vector3& position);
    const Vector3& GetPosition() const {
        return _position;
    }
    float GetPositionX() const {
        return _position.x;
    }
    float GetPositionZ() const {
        return _position.z;
    }
    Vector2 GetPos() const {
        return {_position.x, _position.z};
    }
    virtual void ClearTargetPosition();
    virtual void PushTargetPosition(float _x, float _z);
    int GetTargetPositionCount() const {
        return static_cast<int>(_targetposition.size());
    }
    void SetFollowCharacterID(uint32_t id);

    // Carried units of a bullet (ids only).
    enum eCollectTarIDType : uint32_t {
        eCollectTarID_Add = 2,
        eCollectTarID_Sub = 4,
        eCollectTarID_Set = 8,
        eBulletCollideBlockStatus = 16,
    };
    void UpdateCollideCollectTarID(uint32_t uType, const std::vector<uint32_t>& vCollideCollectTarID);
    bool AddCollideCollectTarID(uint32_t uTarID);
    bool SubCollideCollectTarID(uint32_t uTarID);
    bool IsHasCollectTarID(uint32_t uTarID);
    void setIsIgnoreBlock(bool v) {
        m_bIsIgnoreBlock = v;
    }
    bool getIsIgnoreBlock() const {
        return m_bIsIgnoreBlock;
    }
    // Outside the square 112..216 (edges included) on either ground axis.
    bool IsNearBorder(float x, float y);
    // Moves the carried units toward vPos along free ground (see the bullet update).
    void SetCollectTarIDPos(const Vector3& vPos);

    // ---- facing ----
    void SetDir(float _dirx, float _dirz, bool _immediately = false, bool isReverse = false);
    // Server direction: two signed bytes in hundredths.
    void SetServerDir(int8_t m_nDirX, int8_t m_nDirY, bool _immediately = false, bool isReverse = false);
    void SetTargetDir(float fDir);
    void SetDisableChangeDir(bool disable);
    void UpdateDir();
    virtual void ProcessDir();
    void TurnToPoint(float fX, float fY) {
        TurnToPoint(fX, fY, 0, true, false);
    }
    void TurnToPoint(float fX, float fY, float fAngle, bool bDirect, bool rotation);
    void BeginLimitedRotation(float x, float y, float fRotationSpeed);
    void EndLimitedRotation();
    const Vector3& GetDir() const {
        return _dir;
    }
    float GetDirAngle() const {
        return _dirc;
    }
    void SetIsMoveDirControlModelDir(bool v) {
        isMoveDirControlModelDir = v;
    }
    bool GetIsMoveDirControlModelDir() const {
        return isMoveDirControlModelDir;
    }
    void SetDirection(float) {}
    void InstantMove() {}
    float GetDirection() const {
        return 0;
    }

    // ---- attributes ----
    void SetAttribute(ePlayerAttrType type, float value) {
        SetAttribute(static_cast<int32_t>(type), value);
    }
    void SetAttribute(int32_t type, float value);
    float GetAttribute(ePlayerAttrType type) {
        return GetAttribute(static_cast<int32_t>(type));
    }
    float GetAttribute(int32_t type);
    static int32_t GetPowerTypeMax(int32_t type);
    const std::map<int32_t, float>& playerAttribute() const {
        return _playerAttribute;
    }

    // ---- hit flash, transparency, rim light, bone dye ----
    void SetBeAttacking(bool value);
    void UpdateAttackingStatus();
    void StopSplashColor();
    int32_t GetHitType() const {
        return nHitType;
    }
    void SetTransparent(float fTransparent);
    void Transparency(float fTransParent);
    float GetTransparent() const {
        return m_fTransparent;
    }
    void SetPlayerAlphaMax(float alpha);
    void UpdateTransparent();
    void SetRimLightColor(bool isopen, bool isForce);
    // The dissolve amount (0 whole, 1 gone) on the model's materials; nothing without a model.
    void SetDeadDissolveEffectProgress(float progress);
    bool GetRimLightState() const {
        return lastRimState;
    }
    static void SetRimColor(float r, float g, float b, float a) {
        InGrassRimColor = Color(r, g, b, a);
    }
    void SetBoneDyeColor();
    float GetBoneDyeColor() const {
        return static_cast<float>(m_uBoneDyeColor);
    }

    // ---- visibility ----
    bool IsInView() const {
        return m_bIsInView;
    }
    void SetIsInView(bool inView);
    void SetForceInView(bool inforce);
    bool IsVisiable();
    void ChangeModelRenderLayer(bool forceHide);
    // The culling grid's two calls.
    void OnVisibleInCamera(bool bVisiable) override;
    Vector3 GetWorldPos() override;
    virtual void OnVisibleInCameraRender(bool bVisiable);
    virtual Vector3 GetWorldPosition() {
        return _position;
    }
    // Whether the grid decides this unit's visibility (the grid's switch in the base).
    virtual bool IsDynamicCull();
    // The main role and units the grid does not cull are shown; the others join the grid.
    virtual void InitDynamicCull();
    void RemoveDynamicCull();
    void UpdateDynamicCullingPosition();
    // After the registry filled the unit: facing allowed, default bits, culling.
    void InitModel();

    // ---- death, relive, removal ----
    bool GetDead() const {
        return __dead;
    }
    // A write that changes the flag marks SetDead.
    void SetDead(bool dead);
    bool IsDead() const {
        return __dead;
    }
    void ResetDead();
    void SetPlayerDead(bool bState);
    virtual void OnDead(bool _playanimate);
    virtual void DoDead();
    virtual void DoRelive();
    void SetReliveCallback(std::function<void()> ac);
    // After a reconnection clear-out (the main role): marks the unit and lets it go back to idle.
    void ResetState();
    float GetDeadZOffset() const {
        return m_fDeadZOffset;
    }
    void SetDeadZOffset(float value) {
        m_fDeadZOffset = value;
    }
    void DeadProcess();
    virtual void Destory();
    void DestoryR(uint32_t id);
    virtual void OnDestory();
    void DestoryPets();
    void DestorySouls();
    void DestoryExtraPets();
    // ---- companions (units/ClientCharacterPets.cpp) ----
    // An extra pet from a template path (the skin suffix rule applies) that belongs to profession
    // `nTemplateID` (0 any); it hangs under this unit's root object.
    ClientPet* CreateOnePet(const std::string& path, int32_t nTemplateID);
    // Destroys every extra pet made from `path` (compared after the skin suffix rule).
    void DestoryOnePet(const std::string& path);
    // None when there is no list or the index lies outside it.
    ClientPet* GetExtraPets(int32_t index);
    // After a profession or skin change: extra pets of another profession go, the others take
    // their model for the present skin.
    void RefreshExtraPets();
    // A transparent ghost copy of hero `heroID` in skin `skinID`.
    ClientPet* CreateSoul(const std::string& path, uint32_t heroID, uint32_t skinID, float alpha);
    // The template path with the owner's skin: "_skin<n>" before ".prefab" when the skin index is
    // not 0 and the path names no skin of its own.
    std::string PetPathForSkin(const std::string& path);
    // ---- end of companions ----
    // Destroys `unit` through `destroy` (its own operations, which scripts may replace). When that
    // raises, the error is noted in `error` and a unit still in use goes straight back to its pool,
    // so a list being destroyed never loses a record (the unit's root object is left as it was).
    template <class F>
    static void DestroyAccountedFor(DeferredError& error, ClientCharacter* unit, F&& destroy) {
        if (unit == nullptr) return;
        UnitRef ref(unit);
        bool raised = false;
        error.Run([&] {
            try {
                destroy(*unit);
            } catch (...) {
                raised = true;
                throw;
            }
        });
        if (!raised) return;
        if (ClientCharacter* left = ref.get()) error.Run([&] { left->Release(); });
    }

    // ---- scale and size ----
    void SetScale(float value);
    float GetScale() const {
        return m_scale;
    }
    void SetModelObjScale(float scale);
    float GetModelObjScale() const {
        return _modelscale;
    }
    void SetModelHight(float value);
    void SetModelWight(float value);
    float GetModelHight();
    float GetModelWight();
    Vector3 GetHitPosition();
    void SetCenterPosition(float x, float y, float z) {
        centerPos = {x, y, z};
    }
    virtual float GetEffectScale();
    virtual float GetBindEffectScale();
    void UpdateScale();
    float ScaleLogic();
    // The timed head-height offset: toward addDis over `time` seconds of scaled engine time.
    void StatusSetModelHeight(float addDis, float time);
    float addModelHight();
    // The head point in world space, for head-top interface elements.
    Vector3 GetHeadPos();
    // The root object's rotation; identity without one.
    Quaternion GetQuaternion();
    // Radians of the root object's forward in the ground plane, atan2(z, x); 0 without a root.
    float GetTargetDir();
    Vector3 GetNodeLocation(int) const {
        return Vector3::zero();
    }
    void RecordScaleStatus(int32_t nStatusID, int16_t sLevel);
    void DestroyScaleStatusRecorder();

    // ---- attach points (units/ClientCharacterAttach.cpp) ----
    // Where an attach slot (eEffectBindPart) of the unit is. Body, LeftHand and RightHand answer
    // the model's attach transform of the slot in world space (also when local space is asked);
    // Bone the world position of the model's bone `_parameter`; Foot the ground point, Spray its
    // ground position, both kept above the battle's terrain height; Head 1.3 model heights up;
    // every other slot and every missing transform the model centre's height. Heights are local
    // (0, h, 0) or added to the unit's position in world space.
    Vector3 GetBindPosition(int _bindpart, const std::string& _parameter, bool _localspace);
    // The world rotation of the slot's attach transform (Body, hands, Back, Weapon) or of the bone
    // `_parameter` (Bone); otherwise, and when those are missing, the root object's rotation;
    // identity without a root object.
    Quaternion GetBindRotation(int _bindpart, const std::string& _parameter);
    // The model's bone of that name, or none.
    Transform* FindBoneId(const std::string& name);
    // A depth-first search under the model for a child of exactly that name; none without a model.
    Transform* GetBoneTransform(const std::string& _parameter);
    // (The model component, GetVornManager, is declared with the model loading.)
    // ---- end of attach points ----

    // ---- movement step and move speed (units/ClientCharacterMove.cpp) ----
    // The unit's path follower, made with the unit and reset with it by the pool.
    Saroq::VGamePlayerMoveCtrl* GetMoveCtrl() const {
        return m_sMoveCtrl.get();
    }
    // The frame's movement step (step 5 of OnUpdate): leaps, height, then the dash or the path,
    // and the moving state.
    void UpdateMoving();
    // A unit above the ground falls at 10 units per second, never below 0.
    void UpdateHeight(float deltaTime);
    // A bullet whose status row has path type 6 stays on its master while the master is registered.
    void _updateBulletPath();
    static bool Player_IsMoving(ClientCharacter* c);
    bool IsMoving();
    void setMoving(bool moving);
    // Clears the target positions and stops the path follower.
    void StopMove();
    // Run once when the current path ends; a null callback keeps the stored one.
    void SetMoveEndCallBack(std::function<void()> cb);
    void SetLastUpdateTime(double fTime);
    double GetLastUpdateTime();
    // The frame clock (epoch ms) taken at the start of the movement step; 0 before the first.
    double GetNowUpdateFrameTime();
    // The game clock, ms since start.
    double GetGameFrameTime();
    void SetLastMove(Vector2 v);
    Vector2 GetLastMove();
    void setOverTime(bool b);
    bool getOverTime();
    void setRunOverTime(int64_t time);
    int64_t getRunOverTime();
    void SetServerMoveState(uint8_t state);
    // Whether the unit turns back to its start direction after a move; false in the base.
    virtual bool IsTurnStart();
    void SetAssaultDelayTime(float time);
    void SetAssaultDist(float value);
    float GetAssaultDist();
    void setAssault_SkillID(uint32_t id);
    uint32_t getAssault_SkillID();
    void ClearAssaultSkillID();
    void SetBaseMoveSpeed(float v);
    void SetMoveRate(float v);
    void SetAgility(float v);
    // The final move speed from the attributes.
    virtual void UpdateMoveSpeed();
    // The speed a status with a move-speed change gives; answers it and applies it as the final
    // speed (heroes keep their floor of 1).
    virtual float UpdateStatusMoveSpeed(float percent, float transform, uint32_t uOverlap);
    // Soft caps on both ends of the speed range.
    static float funcCalcFinalMoveSpeed(float speed);
    void SetFinalMoveSpeed(float speed);
    float GetFinalMoveSpeed();
    std::unique_ptr<Saroq::VGamePlayerMoveCtrl> m_sMoveCtrl;
    // ---- end of movement ----
    // ---- animation requests (units/ClientCharacterAnimation.cpp) ----
    // Request flags: do not restart the same action, and blend over 0.15 s.
    static constexpr uint32_t kAnimFlagNoRestart = 0x1;
    static constexpr uint32_t kAnimFlagBlend = 0x2;
    // The scripts' skill form (slot 31): the request becomes the guarded skill action.
    virtual void PlayAnimate(const std::string& strActionName, bool _loop, int bToggleIdle, float _speed,
                             float fDelayIdleTime, uint32_t uFlag, float fStartPercent);
    // The main request (slot 32): status substitute, drop rules, skill cut rules, the model or the
    // queue of requests, mirrored on pets and extra pets; refused skill actions wait.
    virtual void PlayAnimate(const std::string& strActionName, bool _loop, bool bToggleIdle, float _speed,
                             float fDelayIdleTime, uint32_t uFlag, float fStartPercent, bool isSubAnim,
                             int subAnimRootBoneId);
    // The scripts' looping form: clears the queue and plays at `_speed`; nothing while dead.
    void PlayAnimate(const std::string& strActionName, float _speed, uint32_t uFlag);
    // To the model component when it is ready, else into the unit's queue of requests.
    void SetAnimation(const std::string& name, int32_t animtype, bool bloop, uint32_t uPlayerMode,
                      float _speed, float starttime, float blendingRatio,
                      std::function<void(const std::string&)> callback);
    void ClearAnimationQueue();
    // The model component became ready: replays the queue, or starts idle or run.
    void PushAnimationQueue();
    void SetDefaultAnimate(const std::string& name);
    void SetEndAction(const std::string& actionName);
    // End callback of the unit's requests (slot 33): the death mark, the deferred skill action.
    virtual int32_t PlayAnimationFinish(const std::string& strActionName);
    void SetCurrentAnimSpeed(float speed, bool isforceZero);
    // False for the empty name, "NULL" and "null".
    static bool IsAnimateName(const std::string& name);
    bool IsValidAnimate(const std::string& name);
    // The model component's action record, or none (callers include the model component's header).
    template <class M = CVornManager>
    const typename M::AniSquene* GetAniSquene(const std::string& name) {
        GetAniSquenePatchTest(name);
        M* vm = static_cast<M*>(GetVornManager());
        return vm ? vm->GetAniSquene(name) : nullptr;
    }
    // A replacement of GetAniSquene runs, but the look-up still answers from the model.
    void GetAniSquenePatchTest(const std::string& name);
    // The model's current action, or the last requested one without a model component.
    std::string GetCurrentAnimate();
    // Length of the action in ms (30 frames a second); 0 without it.
    int32_t GetAnimateTimes(const std::string& name);
    // Skill cut rules.
    static bool SkillIsNeedJudgement(const std::string& strActionName, const std::string& SkillActionName);
    // Bit n for each number n of the row's list (modulo 32); 0 for an empty list.
    static uint32_t GetSkillActCutWay(const std::vector<int32_t>& list);
    bool SkillActIsNeedCut(uint32_t uCutWay, const std::string& strActionName);
    bool IsActionFromSkill(const std::string& strActionName);
    bool CanPlayAction(const std::string& strActionName);
    // Idle and run.
    void playIdleAction(float uActionTime);
    // Step 7 of the frame: a hero's pending idle, no earlier than 120 ms after its last request.
    void UpdateSwitchIdle();
    void playRunAction(float uActionTime);
    void switchRunAction();
    void UpdateRunActionSpeed();
    void SetRunActionSpeed(float speed);
    float GetRunActionSpeed() const {
        return m_fRunActionSpeed;
    }
    void SetRunActionSpeedForVornManager(float speed) {
        SetRunActionSpeed(speed);
    }
    void SetIdleActionSpeedForVornManager(float speed) {
        SetIdleActionSpeed(speed);
    }
    void SetRunActionName(const std::string& name);
    const std::string& GetRunActionName() const {
        return m_strRunAction;
    }
    void ResetRunAction();
    void SetIdleActionName(const std::string& name);
    const std::string& GetIdleActionName() const {
        return m_strIdleAction;
    }
    void ResetIdleAction();
    void setSpecialIdleInterval(float interval);
    void SetIdleActionSpeed(float speed);
    float GetIdleActionSpeed() const {
        return m_fIdleActionSpeed;
    }
    void SetRunStep(float step);
    float GetRunStep() const {
        return m_fRunStep;
    }
    void SetUpdateRunSpeed(bool on);
    bool GetUpdateRunSpeed() const {
        return m_bUpdateRunSpeed;
    }
    // Slots 57-59; the hero and monster kinds take their steps from their tables.
    virtual void InitRunStep();
    virtual void SetStatusRunStep(float step);
    virtual bool CheckStatusRunStep(float step);
    void setIdleStartTime(uint32_t t) {
        m_uIdleStartTime = t;
    }
    uint32_t getIdleStartTime() const {
        return m_uIdleStartTime;
    }
    void setSwitchIdle(bool on) {
        m_bSwitchIdle = on;
    }
    bool getSwitchIdle() const {
        return m_bSwitchIdle;
    }
    void setDoSkillAfterShankingAction(bool on) {
        m_bDoSkillAfterShankingAction = on;
    }
    bool getDoSkillAfterShankingAction() const {
        return m_bDoSkillAfterShankingAction;
    }
    void setUseSkillAction(const std::string& name) {
        m_sUseSkillAction = name;
    }
    const std::string& getUseSkillAction() const {
        return m_sUseSkillAction;
    }
    void SetNextSkillActionPlay(bool on) {
        m_bNextSkillActionPlay = on;
    }
    bool GetNextSkillActionPlay() const {
        return m_bNextSkillActionPlay;
    }
    const NextAniData& GetNextAniData() const {
        return m_NextAniData;
    }
    // The speed of attack actions: from the attack speed attributes for a hero's common attack
    // (and skill 2851) and for every skill of a duplicate hero; 1 otherwise.
    float Player_CaluAttackSpeed(uint32_t skillID);
    // Empty hooks (the second ends DoDead).
    void PauseBindParticleSystem();
    void PlayerOnDead();

protected:
    // "born" once when the model has it, else the idle action looping (relive, a pending birth).
    void PlayBornOrIdle();

public:
    // ---- end of animation requests ----
    // ---- model loading and change (units/ClientCharacterModel.cpp) ----
    // In view: takes the root and starts the model load, or swaps a model that must change.
    virtual void OnInitModel();
    // One pending load at a time: a new one cancels the previous callback.
    void StartLoadModle(const std::string& filePath);
    void LoadModelCallBack(SceneObject* modelObj);
    // Attaches a model that arrived (slot 13); the kinds add their sizes after it.
    virtual void LoadModelFinish(SceneObject* modelObj);
    // Decorations of heroes and the forced rim light after a load (slot 12).
    virtual void PostInitModel();
    // The model component is ready to play (slot 14).
    virtual void OnAnimationInitCallback(SceneObject* ar);
    // A pending birth plays "born" (or idle when the model lacks it).
    void ReloadMotion();
    // Swaps the model for the current path (slot 15); only inside a battle.
    virtual void ChangeModel();
    void RegisterVornManagerID();
    void UnRegisterVornManagerID();
    CVornManager* GetVornManager() const;
    SceneObject* GetModelObject() const;
    bool HasInitModel() const {
        return IsInitModel;
    }
    uint32_t GetLoadAssetID() const {
        return m_loadAssetID;
    }
    // An empty hook.
    void InitModleBindParticleSystem();
    // The size rule of monsters, heroes and pets from a model box: `fromData` for a model built
    // from a model file, whose box lies on its side.
    void SetSizeFromModelBox(const Vector3& boxCenter, const Vector3& boxSize, bool fromData);

protected:
    // The model object's box collider gives the centre and size (the rule above); without one the
    // unit keeps its sizes.
    void ApplyModelBoxRule();
    // The model object back to the battle pool; the unit forgets it and its model component.
    void ReturnModelToPool();

public:
    // ---- end of model loading ----
    // ---- material looks, afterimages and mesh colliders (units/ClientCharacterAttributes.cpp) ----
    // Every look goes to the model component's material effects; without one only the unit's
    // state changes.
    void ChangeSplashColor(const Color& color);
    // A new model's looks: registry outline width, opaque, registry shadow switch.
    void InitModelMaterial();
    // Outline effect on for a width above 0, and the width itself.
    void SetOutLineWith(float width);
    void SetOutLineColor(const Color& color);
    void SetOutLineState(bool open);
    void SetOpenShadow(bool bShadow);
    void ToggleMatEffect(uint32_t mattype, bool isEnable);
    // Hooks the scripts may fill; empty here.
    void Tint(const Color& color);
    void TintRecover();
    // The statuses changed: the model's dynamic-bone status parts refresh.
    void RefreshBuffState();
    // Collects the active bone-dye parts of the model object and gives them the current colour.
    void InitBoneDyeRender();
    // A colour other than 0 tints every collected part, 0 restores them.
    void ChangeBoneDyeColor(uint32_t color);
    // Slots 16 and 17: bake the pose into the mesh colliders and open them, or close them.
    virtual void BuildColider();
    virtual void CloseColider();
    void EnbaleGenerateGhost(bool _enable, int32_t _generateintervaltimes, int32_t _lifetimes);
    ModelGhostSystem* GetModelGhostSystem() const {
        return _modelghostsystem.get();
    }
    ModelCollider* GetModelCollider() const {
        return _modelcollider.get();
    }
    // Made with the unit object and kept across its pool cycles; emptied on every take and return
    // (afterimages destroyed, the generator off, the collider forgotten).
    std::unique_ptr<ModelGhostSystem> _modelghostsystem;
    std::unique_ptr<ModelCollider> _modelcollider;
    // ---- end of material looks ----
    // ---- statuses and timed actions ----
    PlayerStatusMgr* GetStatusMgr() const {
        return statusMgr.get();
    }
    CActionQueue* GetActionQueue() const {
        return m_actionQueue.get();
    }
    CActionQueue* GetSimulateActionQueue() const {
        return m_simulateQueue.get();
    }
    // Under a status that forces its attacks (eStatus_ForceAttack).
    bool IsControled();
    // ---- end of statuses and timed actions ----
    // ---- client steering: made with the unit object and kept across its pool cycles; cleared
    // when the unit is taken, dies and is returned ----
    Saroq::MoveManager* GetMoveMgr() const {
        return m_MoveMgr.get();
    }
    std::unique_ptr<Saroq::MoveManager> m_MoveMgr;
    // ---- end of client steering ----

    // ---- skill pre-fire: made with the unit object and kept across its pool cycles; cleared when
    // the unit is taken and returned ----
    CSkillPreFireCtrl* GetPreFire();
    std::unique_ptr<CSkillPreFireCtrl> skillPreFireCtrl;
    // ---- end of skill pre-fire ----

    // ---- skill and hit actions (units/ClientCharacterActions.cpp) ----
    // Step 5 of the frame: at most two due entries of the action queue run; one not finished goes
    // back to the queue, and an entry of skill 3510 is dropped and ends the step.
    void UpdateActionQueue();
    // True when the entry is finished (it then goes back to its pool).
    bool TryAction(SAction* sAction);
    // The caster's skill action: skill timing, callback 7, then the targets' hit entries.
    void DoSkillAction(SAction* sAction);
    // A hit: waits for its projectile (at most five times its flight time), then callback 8.
    // `bFromClient1` is not read; the entry's own flag is reported.
    bool BeAttack_Action(SAction* sAction, bool bFromClient1);
    // A target's knock-back toward the hit's feed point (bosses and towers stay put).
    void DoSkillTargetPhysics(const SkillLevelData* levelInfo, SBeAttacked* sAction);
    // The caster's own dash or blink toward (fTarX, fTarY), as the level row's special flag says.
    void DoSelfPhysics(uint32_t uSkillID, uint32_t uSkillLevel, float fTarX, float fTarY, float fStartPercent,
                       uint32_t uAssaultStatus);
    // The same two-pass step on the simulation queue (the scripts call it).
    void UpdateSimulationActionQueue();
    // Finishes every simulated entry without running it (a replacement may run it).
    bool TrySimulateAction(SAction* sAction);
    void setUseSkillID(uint32_t id);
    uint32_t getUseSkillID();
    void setUseSkillLevel(uint32_t level);
    uint32_t getUseSkillLevel();
    void setNormalActCutTime(uint32_t time);
    uint32_t getNormalActCutTime();
    void setSkillActAfterShankingTime(uint32_t time);
    uint32_t getSkillActAfterShankingTime();
    // The pre-fire controller's wind-up effect id.
    uint32_t GetPrefireID();
    void SetPrefireID(uint32_t effect);
    // Arms one sound for a frame of an action; a reset disarms it.
    void SetActionHitPoint(const std::string& actionName, int32_t HitPointFrame,
                           const std::string& soundPath);
    void ResetActionHitPoint();
    // Plays the armed sound once its frame is reached, or tells the scripts a run step.
    void CheckActionHitPoint();
    // A start notice of a status from uSrc applied to uDst as if the server had sent it.
    void FakeStatus(uint32_t uSrc, uint32_t uDst, uint32_t uStatusID, uint32_t uLevel);
    // A voice line of this unit, through its voice gate.
    void PlayVoice(const std::string& strEvent, bool bImme, uint32_t uLevel, uint32_t uCD, float fPmin,
                   float fPmax, float fK);
    ActionHitPoint m_ActionHitPoint;
    // The voice gate: made with the unit object, cleared when the unit is taken and returned.
    std::unique_ptr<HeroVoice> m_HeroVoiceMgr;
    // ---- end of skill and hit actions ----

    // ---- statuses and timed actions: made with the unit object and kept across its pool cycles;
    // emptied when the unit is taken and returned. The action queue takes the server's skill
    // actions and hits, the simulation queue the locally predicted ones.
    std::unique_ptr<PlayerStatusMgr> statusMgr;
    std::unique_ptr<CActionQueue> m_actionQueue;
    std::unique_ptr<CActionQueue> m_simulateQueue;
    // ---- end of statuses and timed actions ----

private:
    // Buffers of the frame report, kept with the record so that a report allocates nothing once
    // they have grown: the values pushed, and the marks being sent (swapped with the unit's marks,
    // so both keep their room). Their contents mean nothing between two reports.
    std::unique_ptr<LuaUnitValues> m_reportValues;
    std::vector<int32_t> m_reportCodes;
    std::vector<int32_t> m_reportAttributes;

protected:
    // Sets the root object's world position to the logical one (the frame step, forced moves).
    void MoveRootToPosition();
    // Every value the scripts read, as of now.
    void FillLuaValues(LuaUnitValues& v, bool scaledSize);
    void SetPosition3Impl(float _x, float _y, float _z);
    // The object and every object under it, active or not; nothing for a layer below 0.
    static void SetLayerAll(SceneObject* obj, int layer);

private:
    static inline ClientCharacter* _hovercharacter = nullptr;
    static inline ClientCharacter* _selectcharacter = nullptr;
    // Clears the statics that point to this unit.
    void ForgetSelection();
    void ResetOwnedState();
    // Statuses and timed actions: both queues and the status manager emptied.
    void ClearStatusesAndActions();
    // The pre-fire controller, the armed hit point and the voice gate cleared.
    void ClearSkillState();
};
