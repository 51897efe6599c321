#pragma once
// The per-use state of a battle unit: every field one use of a pooled unit record fills in. The
// record is reused, so all of it is reset as one value when the record is taken again
// (ClientCharacter::OnInit), and a field added here can never survive into the next unit. What the
// record keeps across uses (its path follower, steering, statuses and action queues) lives in
// ClientCharacter itself.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "units/ClientCharacterTypes.h"
#include "units/NextAniData.h"

class BaseProperty;
class BoxCollider;
class ClientCharacter;
class CVornManager;
class CVornEffectBoneDye;
class SceneObject;

// A stored callback of one use. Two compare equal only when neither is set (targets cannot be
// compared), which is what a reset is checked against. Move it out as a UseCallback: a
// std::function made from one would wrap it, and read as set even when it is empty.
struct UseCallback : std::function<void()> {
    using std::function<void()>::function;
    using std::function<void()>::operator=;
    bool operator==(const UseCallback& o) const { return !*this && !o; }
};

struct ClientCharacterUseState {
    bool operator==(const ClientCharacterUseState&) const = default;

    uint32_t _id = 0;
    bool m_bIsInView = true;
    bool m_ForceInView = false;
    bool m_HasDissolveEffect = false;
    // How far the death fade's dissolve has gone: its steps' seconds summed, at most 1.
    float m_fDeadDissolveProgress = 0;
    // Pets are units of the pet kind; held as units so the base can fade and destroy them.
    std::vector<ClientCharacter*> pets;
    std::vector<ClientCharacter*> souls;
    std::vector<ClientCharacter*> extraPets;
    bool isDestroyed = false;
    WeakRef<SceneObject> gameobject;
    float _modelscale = 1;
    std::string curModelPath;
    WeakRef<SceneObject> _model;
    WeakRef<SceneObject> _information;
    uint32_t _emojiEffectID = 0;
    WeakRef<CVornManager> _vornmanager;
    // The model object's box collider, or none.
    WeakRef<BoxCollider> _boxcollider;
    int32_t m_ucLevel = 1;
    bool m_bIsStickControl = false;
    bool m_bMoving = false;
    float m_fTargetDir = 0;
    float m_fDir = 0;
    float m_fRotationSpeed = 0;
    bool m_bNeedLimitedRotation = false;
    Vector2 m_fLastMove;
    bool m_bOverTime = false;
    int64_t m_uRunOverTime = 0;
    int32_t m_iHeroOperation = 0;
    UseCallback m_moveEndCallBack;
    uint32_t m_uFollowID = 0;
    bool m_replaceModel = false;
    double m_fLastUpdateTime = 0;
    int64_t m_nowUpdateFrameTime = 0;
    float m_fDeadZOffset = 0;
    uint32_t m_loadAssetID = 0;
    std::string m_strModelPath;
    AttComAnimRule m_uAttComAnimRule = AttComAnimRule::AttComAnimRule_Random1;
    bool IsInitModel = false;
    bool m_bNeedChangeModel = false;
    std::string _name;
    Vector3 _position;
    Vector3 _lastSetPostion;
    std::vector<Vector3> _targetposition;
    Vector3 _dir;
    float _dirc = 0;
    float _dirt = 0;
    float _lastDirx = 0, _lastDirz = 0;
    bool isMoveDirControlModelDir = false;
    float _startDirX = 0, _startDirZ = 0;
    float _dirspeed = 720;
    float _basemovespeed = 0;
    float _moverate = 0;
    float _agility = 0;
    float _finalmovespeed = 0;
    uint8_t _servermovestate = 0;
    uint16_t _side = 0;
    float _viewlength = 0;
    bool _viewblock = true;
    bool __dead = false;
    bool bHaveDieAni = false;
    std::string lastActionName;
    int32_t lastSpeed = 0;
    bool _init = false;
    static inline Vector2 _vector2;
    static inline Vector3 _vector3;
    bool _positionchanged = false;
    bool _positionupdated = false;
    Vector3 _bindposition;
    uint16_t m_stCharType = 0;
    BaseProperty* m_pTypedProperty = nullptr;
    uint32_t m_uAppearance = 0;
    uint32_t m_uProfession = 0;
    uint32_t _PlayerProperty = 0;
    uint32_t hp = 0, maxhp = 0;
    std::map<int32_t, float> _playerAttribute;
    int32_t m_iVirtualVisibleLen = 0;
    MonsterType _monsterType = eMonsterType_Tower;
    UseCallback m_reliveCallBack;
    bool isReconnect = false;
    float fDeadTime = 0;
    std::string m_strIdleAction = "idle", m_strRunAction = "run";
    float m_fRunActionSpeed = 1, m_fIdleActionSpeed = 1;
    float m_uSpecialIdleInterval = -1;
    float m_fRunStep = 1;
    bool m_bUpdateRunSpeed = false;
    std::string m_sUseSkillAction;
    bool m_bDoSkillAfterShankingAction = false;
    bool m_bSwitchIdle = false;
    uint32_t m_uIdleStartTime = 0;
    bool m_bNextSkillActionPlay = false;
    NextAniData m_NextAniData;
    uint32_t uIdleSwitchInterval = 120;
    uint32_t m_uMasterID = 0;
    uint32_t m_dwFlags = 0, m_dwFlags_Before_Update = 0;
    float modelHight = 0, modelWight = 0;
    float stAddDis = 0, addDis = 0, startAddTime = 0, timeCount = 0;
    uint32_t m_nVornManagerID = 0;
    std::string strLastAction;
    uint32_t m_uNormalActCutTime = 0, m_uUseSkillID = 0, m_uUseSkillLevel = 0,
             m_uSkillActAfterShankingTime = 0;
    uint32_t m_uCommonAttackSkillID = 0;
    uint32_t m_uAttackSpeed = 0;
    float m_fBaseAttackSpeed = 0;
    uint32_t m_Assault_SkillID = 0;
    uint32_t uAttackedTime = 0;
    static inline const Color HitRedColor{0.6f, 0, 0, 0};
    int32_t nHitType = 0;
    float m_fAttackRange = 0;
    std::vector<int32_t> m_vRunStepHitPoint;
    bool m_DecorationShow[16] = {};
    float m_fTransparent = 0;
    float m_fPlayerAlpha = 1;
    static inline Color InGrassRimColor{0, 0.83137256f, 1, 1};
    bool lastRimState = false;
    uint32_t m_uDeadTime = 0;
    uint32_t m_uBoneDyeColor = 0;
    // The model's bone-dye parts, collected when the model component is ready.
    std::vector<WeakRef<CVornEffectBoneDye>> effectBoneDyes;
    uint32_t m_nDCID = 0;
    bool sendValueToLua = true;
    // Codes and attribute ids changed this frame, each listed once.
    std::vector<int32_t> changePlayerType;
    std::vector<int32_t> changeAttributeType;
    float m_scale = 1;
    int32_t m_pScaleStatusRecoder_nStatusID = 0;
    int16_t m_pScaleStatusRecoder_sLevel = 0;
    std::vector<uint32_t> m_vCollideCollectTarID;
    bool m_bIsIgnoreBlock = false;
    Vector3 centerPos;
    float m_fAssaultDist = 0;
    static inline uint32_t SECONDSKININDEX = 32;
};
