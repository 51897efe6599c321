#pragma once
// The static class through which the scripts reach the native services. Each operation takes the
// script's arguments, finds one manager or object and forwards to it; a few have a little logic of
// their own (typed buffer reads, text conversion, text files). The class holds no state and has no
// replacement slots: its operations always run their built-in bodies. Main thread only.
//
// Conventions every operation follows:
// - Managers are reached through their singleton accessors (created on first use).
// - A unit id is looked up with ClientCharacterManager::GetClientCharacter; an id no unit has does
//   nothing and answers the default result, without logging.
// - Where an operation "needs" an inner object (a unit's path follower or move manager) and it is
//   missing, it throws: the binding turns that into a script error.
// - Out-arguments start at their defaults, so a failed call still hands back defined values.
// - Paths of the file operations go through ScriptFileGate: only files below the persistent and
//   the temporary-cache folders are read or written.
//
// The one piece of state: the queue of batched tween steps (AddTweenStep, ExecuteTweener).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Ray.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "model_runtime/CVornManager.h"
#include "net/NetBytes.h"

class CanvasGroup;
class ClientCharacter;
class Tween;
class ClientPet;
class EffectBase;
class SPlayerStatusDataOfClient;
struct StatusMainData;
struct UIStatusData;
class LoadCallBack;
class ClientRole;
class Image;
class Object;
class SceneObject;
class Sprite;
class Texture2D;
class TouchJoystick;
class AtlasImage;
class Button;
class Canvas;
class ClipState;
class EventListener;
class Graphic;
class LegacyAnimation;
class LuaFunction;
class Material;
class RawImage;
class RenderTexture;
class Selectable;
class Slider;
class Text;
class Toggle;
class ToggleGroup;
class Transform;
class Camera;
class Component;
class RectTransform;
enum class LoadSceneMode;

namespace Saroq {

class LoadSceneInfo;

class LuaCallCoreUtil {
public:
    LuaCallCoreUtil() = delete;

    // The completion types of the managers the operations forward to.
    using LoadAssetAction = std::function<void(const std::string& path, Object* asset)>;
    using InstanceAction = std::function<void(SceneObject* obj)>;
    using HttpCallBack = std::function<void(bool, const std::string&)>;

    // ---- Main role and movement (LuaCallCoreUtilMove.cpp)
    static ClientRole* GetMainRole();
    // Null when the main role has no scene object or it was destroyed.
    static SceneObject* GetPlayerRoleObj();
    // 1 when the point (x = world x, y = world z) is walkable on the battle map, else 0.
    // Move order of the main role to ground point (x, y) through the client steering: 0 while the
    // role is fixed, else the steering's answer.
    static int32_t C_MoveTo(float x, float y);
    // Move order through the main role's path follower, with a click mark at the point; always
    // 0. Nothing while the role is fixed. Needs the path follower.
    static int32_t C_TryMoveTo(float x, float y);
    static int32_t IsCanMove(float x, float y, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    static void SetMoveNoMaskState(bool isNoMask);
    // 1 when the client steering accepts the skill request, else 0.
    static int32_t Script_CastSkill(ClientCharacter& rPlayer, uint16_t uSkillID, uint32_t uDstID);
    static void MainRole_MoveControl_OnResetMove();
    static void ClientCharacter_OnResetMove(uint32_t id);
    static void GetClientCharacter_SetForceInstantDistance(float value);
    static void Character_MoveCtrl_ChangeMoveTar(uint32_t characterId, uint32_t targetId, float x, float y,
                                                 float z, bool bResetTime);
    static void SetAssaultDelayTime(uint32_t id, float time);
    static void OpenPlanB(bool value);
    static void JumpTo(uint32_t id, float x, float y, float z, float tox, float toy, float toz,
                       float fConsumeTime, float fHeight, float fSpeed);
    // Toward world (x, height, y): the script's y is the world z.
    static void HoverTo(uint32_t id, float x, float y, float height, float time, uint32_t type, float scale);
    static void OnSimulatePushMovePoint(uint32_t id, float x, float z);
    static void ImmediateFinishSkip(uint32_t id);
    // Plays a skill wind-up on a unit as if the server had sent it (the skill sequencer's
    // simulated pre-fire); its answer is dropped.
    static void SkillPreFireSimulate(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel,
                                     bool bChangeDir, int32_t xDir, int32_t yDir, uint32_t uTargetID,
                                     int32_t damage);
    // Renumbers a registered unit. Refused (logged, nothing changed) when another unit is
    // registered under newid, or for the placeholder unit, which the registry must never hold.
    static void ChangePlayerID(uint32_t id, uint32_t newid);

    // ---- Unit lookup and queries (LuaCallCoreUtilUnits.cpp)
    static ClientCharacter* GetClientCharacter(uint32_t id);
    static ClientCharacter* GetClientCharacterByMasterId(uint32_t id);
    // The living enemy of the main role whose collider the ray hits first; null when none.
    static ClientCharacter* GetRayCastCharacter(const Ray& ray);
    // The live units in the main role's view.
    static std::vector<ClientCharacter*> GetInMyViewCharacters();
    static uint32_t GetClientCharacter_ID(const ClientCharacter* character);
    // True when id is the main role's (0 while the main role is the placeholder).
    static bool GetClientCharacter_IsRole(uint32_t id);
    // One kind bit per code (2 NPC, 8 bullet, 16 monster, 64 player, 128 pet, 512 summon,
    // 4096 AI player, 8192 tower); any other value is false.
    static bool GetClientCharacter_CheckServerCharType(uint32_t id, int32_t type);
    static uint16_t GetClientCharacter_GetCharType(uint32_t id);
    static uint32_t GetClientCharacter_GetSide(uint32_t id);
    static uint32_t GetClientCharacter_GetMasterID(uint32_t id);
    static uint32_t GetClientCharacter_GetProfession(uint32_t id);
    static uint32_t GetClientCharacter_GetPlayerProfession(uint32_t id);
    static uint32_t GetClientCharacter_GetAppearance(uint32_t id);
    static int32_t GetClientCharacter_GetMonsterType(uint32_t id);
    static std::string GetClientCharacter_GetName(uint32_t id);
    static std::string GetClientCharacter_GetModelPath(uint32_t id);
    static int32_t GetClientCharacter_GetHeroLevel(uint32_t id);
    static float GetClientCharacter_GetAttribute(uint32_t id, int32_t type);
    static bool GetClientCharacter_HasPlayerProperty(uint32_t id, uint32_t type);
    static bool GetClientCharacter_IsDead(uint32_t id);
    static bool GetClientCharacter_IsInView(uint32_t id);
    static bool GetClientCharacter_IsMoving(uint32_t id);
    // Needs the unit's path follower.
    static bool GetClientCharacter_IsAssaultMoving(uint32_t id);
    static float GetClientCharacter_GetAssaultDist(uint32_t id);
    static float GetClientCharacter_GetAttackRange(uint32_t characterId);
    static int32_t GetClientCharacter_GetAttComAnimRule(uint32_t id);
    static Vector3 GetClientCharacter_GetPosition(uint32_t id);
    static Vector3 GetClientCharacter_GetPosition(const ClientCharacter* character);
    static void GetClientCharacter_GetPosition_xyz(uint32_t id, float& x, float& y, float& z);
    static Vector3 GetClientCharacter_GetHeadPos(uint32_t id);
    static float GetClientCharacter_GetDirAngle(uint32_t id);
    // The ground direction: x the world x, y the world z.
    static void GetClientCharacter_GetDir_xy(uint32_t id, float& x, float& y);
    static float GetClientCharacter_GetModelHight(uint32_t id);
    static float GetClientCharacter_GetModelWight(uint32_t id);
    static std::string GetClientCharacter_GetStrLastAction(uint32_t id);
    // The action playing now.
    static std::string GetClientCharacter_GetstrLastActionName(uint32_t id);
    static std::string GetClientCharacter_GetIdleActionName(uint32_t id);
    // Length of the model's action in ms.
    static int32_t GetClientCharacter_GetAnimateTimes(uint32_t id, const std::string& name);
    // A copy of the model's action record of that name (the model may rebuild its list while the
    // script holds it); null when the unit, its model or the action is missing.
    static std::unique_ptr<CVornManager::AniSquene> GetClientCharacter_GetAniSquene(uint32_t id,
                                                                                    const std::string& name);
    // targetid is handed on as the skill id, as the scripts call it.
    static float GetClientCharacter_Player_CaluAttackSpeed(uint32_t id, uint32_t targetid);
    // False without the unit or its pre-fire controller.
    static bool ClientCharacter_getIsAttacking(uint32_t id);
    static uint32_t GetClientCharacter_GetPrefireID(uint32_t id);

    // ---- Unit commands (LuaCallCoreUtilUnitCommands.cpp); an id no unit has does nothing.
    static void GetClientCharacter_SetPosition(uint32_t id, float x, float z, bool forceMove);
    static void GetClientCharacter_SetPositionXYZ(uint32_t id, float x, float y, float z);
    static void GetClientCharacter_SetCenterPosition(uint32_t id, float x, float y, float z);
    static void GetClientCharacter_SetDir(uint32_t id, float dirx, float dirz, bool immediately,
                                          bool isReverse);
    static void ClientCharacter_SetServerDir(uint32_t id, int8_t dirX, int8_t dirY, bool immediately,
                                             bool isReverse);
    static void GetClientCharacter_TurnToPoint(uint32_t id, float x, float z, float fAngle, bool bDirect,
                                               bool rotation);
    static void GetClientCharacter_SetDisableChangeDir(uint32_t id, bool disable);
    static void GetClientCharacter_SetControlDir(uint32_t id, bool isdir);
    // Only the main role kind takes a facing target; other units are left alone.
    static void GetClientCharacter_SetDirTarget(uint32_t characterId, uint32_t id);
    static void GetClientCharacter_SetFollowCharacterID(uint32_t id, uint32_t followid);
    static void ClientCharacter_SetPlayerSide(uint32_t id, uint16_t side);
    static void Character_UpdateMoveSpeed(uint32_t characterId);
    // Bullets only; nothing for other units.
    static void Character_ChangeBulletInfo(uint32_t characterId, uint16_t side, float movespeed,
                                           float movespeeddebuff);
    static void GetClientCharacter_PlayAnimate(uint32_t id, const std::string& strActionName, bool loop,
                                               int32_t bToggleIdle, float speed, float fDelayIdleTime,
                                               uint32_t uFlag, float fStartPercent);
    static void GetClientCharacter_SetCurrentAnimSpeed(uint32_t id, float speed, bool isforceZero);
    // speed is handed on as the action time, as the scripts call it.
    static void ClientCharacter_PlayIdleAction(uint32_t id, float speed);
    static void ClientCharacter_SwitchRunAction(uint32_t id);
    static void ClientCharacter_SetRunStep(uint32_t id, float fRunStep);
    static void SetIdleActionName(uint32_t id, const std::string& name);
    static void SetRunActionName(uint32_t id, const std::string& name);
    static void GetClientCharacter_SetEndAction(uint32_t id, const std::string& name);
    static void GetClientCharacter_SetStrLastAction(uint32_t id, const std::string& str);
    static void ClientCharacter_SetNextSkillActionPlay(uint32_t id, bool value);
    // Not on the error placeholder unit.
    static void GetClientCharacter_SetActionHitPoint(uint32_t id, const std::string& actionName,
                                                     int32_t HitPointFrame, const std::string& soundPath);
    static void GetClientCharacter_DoSelfPhysics(uint32_t id, uint32_t uSkillID, uint32_t uSkillLevel,
                                                 float fTarX, float fTarY, float fStartPercent,
                                                 uint32_t uAssaultStatus);
    static void GetClientCharacter_SetPrefireID(uint32_t id, uint32_t effect);
    static void GetClientCharacter_SetBeAttacking(uint32_t id, bool attack);
    // bImme > 0 plays at once.
    static void GetClientCharacter_PlayVoice(uint32_t id, const std::string& strEvent, int32_t bImme,
                                             uint32_t uLevel, uint32_t uCD, float fPmin, float fPmax,
                                             float fK);
    static void GetClientCharacter_StatusSetModelHeight(uint32_t characterId, float addDis, float time);
    static void GetClientCharacter_StatusSetModelHeight(ClientCharacter* character, float addDis, float time);
    // The packed colour is 0xAABBGGRR, unpacked as the other packed colours of the API are.
    static void GetClientCharacter_Tint(uint32_t characterId, int32_t color);
    static void GetClientCharacter_TintRecover(uint32_t characterId);
    static void GetClientCharacter_SetTransparent(uint32_t id, float fTransparent);
    // A missing unit writes a debug line.
    static void GetClientCharacter_SetOutLineWith(uint32_t id, float width);
    static void ClientCharacterManager_SetOutLineWith(float width);
    // A missing unit writes a debug line.
    static void GetClientCharacter_SetPlayerShadow(uint32_t id, int32_t bOpenShadow);
    static void ClientCharacterManager_SetPlayerShadow(int32_t bOpenShadow);
    static void GetClientCharacter_CreateSoul(uint32_t id, const std::string& path, uint32_t heroID,
                                              uint32_t skinID, float alpha);
    static void GetClientCharacter_DestorySouls(uint32_t id);
    static void GetClientCharacter_SetModelPath(uint32_t id, const std::string& path);
    static void GetClientCharacter_SetAppearance(uint32_t id, uint32_t skinid);
    static void GetClientCharacter_TogglePlayerProperty(uint32_t id, uint32_t type, bool value);
    static void SetSecondSkinIndex(uint32_t value);
    static void SetRimColor(float r, float g, float b, float a);
    static void CC_DeleteSomeClientCharacter();

    // ---- Unit statuses, status records and pets (LuaCallCoreUtilStatuses.cpp)
    // False or 0 without the unit or its status manager.
    static bool GetClientCharacter_HasStatus(uint32_t id, int32_t statusID);
    static bool GetClientCharacter_HaveSpecialEffect(uint32_t id, uint64_t uFlags);
    static int32_t GetClientCharacter_GetStatusOverLap(uint32_t id, int32_t statusID, int16_t statusLevel);
    static void GetClientCharacter_RefreshStatusEffect(uint32_t id, int32_t statusID);
    // These three need the status manager; nil (or nothing) for a missing unit.
    static std::optional<std::vector<std::shared_ptr<UIStatusData>>> GetClientCharacter_GetPlayerVisibleBuff(
        uint32_t id);
    static void GetClientCharacter_ClearStatusEffect(uint32_t id);
    static void DebugStatusInfo(uint32_t id);
    // Status records by record id; defaults when none.
    static SPlayerStatusDataOfClient* GetStateData_Data(uint32_t id);
    static int32_t GetStateData_GetStatusID(uint32_t id);
    static int32_t GetStateData_GetClientEffect(uint32_t id);
    static uint32_t GetStateData_GetEffectID(uint32_t id);
    static uint64_t GetStateData_GetStartTime(uint32_t id);
    static std::shared_ptr<UIStatusData> GetStateData_UIStatusData(uint32_t id);
    static std::shared_ptr<StatusMainData> GetStateData_StatusMainData(uint32_t id);
    static void CreateOnePet(uint32_t id, const std::string& path, int32_t nTemplateID);
    static void DestoryOnePet(uint32_t id, const std::string& path);
    static ClientPet* GetExtraPets(uint32_t id, int32_t index);
    // The main role's creation values go to the scripts' numbered callback.
    static void LuaRequireInitRole();

    // ---- Effects: creation, removal and manager settings (LuaCallCoreUtilEffects.cpp)
    // Unit ids no unit has are passed on as no unit; the effect manager decides. 0: none made.
    static uint32_t CreateEffect(const std::string& strPath, float fScale, uint32_t uSrcID, uint32_t pDstID,
                                 float fStartX, float fStartY, float fEndX, float fEndY, bool bGloble,
                                 float fSpeed, uint32_t uSkillID, uint32_t uSkillLevel, bool bPet,
                                 bool bSkipCast, float actionSpeed);
    static uint32_t PlayEffect(const std::string& pEffectName, uint32_t uSrcID, float fScale,
                               uint32_t dwFlyTime, uint32_t pDstID);
    static uint32_t CreateSkillModelEffect(const std::string& pEffectName, uint32_t uSrcID, float fScale,
                                           uint32_t dwFlyTime, uint32_t pDstID, int32_t nPrepareTime,
                                           float fFlySpeed, bool use_effect_sound, float speedUp,
                                           uint32_t passedTime, bool bStatus);
    static uint32_t CreateBulletEffect(uint32_t uSrcID, uint32_t uSkillID, uint32_t uSkillLevel,
                                       uint32_t uReplyID, float fFlySpeed, float fDownAcce, float fScale,
                                       uint32_t uTraceDelay, uint32_t uTraceDeadDelay, uint32_t uFlyTime,
                                       float fPosX, float fPosY, float fTarX, float fTarY,
                                       const std::string& strEffect, const std::string& strBornEffect,
                                       const std::string& strDeadEffect);
    static uint32_t CreateSingleEffectModel(const std::string& filename, bool IsStart);
    static uint32_t CreateScreenEffect(const std::string& effectName, Transform* parent);
    static void DeleteEffect(uint32_t effectId);
    static void SetEffectInstancePlayDead(uint32_t effectId);
    static void RestartEffect(uint32_t effectId);
    static void ClearAllEffect();
    static void SetRotateCamView(bool value);
    static void SetEffectRenderMaskRange(uint32_t effectID, float minx, float miny, float maxx, float maxy);
    static EffectBase* GetEffectBase(uint32_t effectID);
    static bool HasEffect(uint32_t effectID);
    static int32_t GetEffectResourceType(uint32_t id, int32_t index);
    // The effect the skill sequencing traces.
    static void SetTraceEffectID(uint32_t effectID);
    // The model files an effect file uses, for pre-loading: slot 1 the main model, slots 2 to 5
    // the instances' models, each under the effect folder unless already below "GameResources/"
    // (in any letter case, as the effect's own model loads test it); nil slots where there is none. nil for
    // an empty name.
    static std::optional<std::vector<std::optional<std::string>>> GetPreLoadEffectPath(
        const std::string& filename);

    // ---- Operations on a live effect (LuaCallCoreUtilEffectSteering.cpp): false (or the
    // default) when no live effect has the id, else true.
    static void SetLuaEffect(uint32_t effectId);
    static bool ShowEffect(uint32_t effectId, bool isShow);
    static bool SetEffectInstancSpecificColor(uint32_t effectId, uint32_t towerRangeColor);
    static bool SetEffectInstanceTransparent(uint32_t effectID, float fDis);
    static bool ChangeTargetPosition(uint32_t effectID, const Vector3& targetPosition, uint32_t targetID);
    static bool ChangeSourcePosition(uint32_t effectID, const Vector3& sourcePosition, uint32_t sourceID);
    static bool ChangeTargetPositionTIsPoint(uint32_t effectID, const Vector3& targetPosition);
    static bool ChangeSourcePositionSIsPoint1(uint32_t effectID, const Vector3& sourcePosition);
    // Moves the first instance only; false when that slot is empty.
    static bool ChangeSourcePositionSIsPoint2(uint32_t effectID, const Vector3& sourcePosition);
    // Bullet effects only; false for other effects.
    static bool SetBulletEffectBoneDyeColor(uint32_t effectID, uint32_t color);
    static bool SetEffectFactionSide(uint32_t effectID, bool src_side);
    static bool SetEffectInstanceOffSetXYZ(uint32_t effectID, float x, float y, float z);
    static bool SetEffectInstanceRotation(uint32_t effectID, float speed);
    static bool SetCameraDirOffset(uint32_t effectID, float offset);
    static bool Effect_SetSetLocalPosition(uint32_t effectID, const Vector3& position);
    static bool Effect_SetLocalEulerAngles(uint32_t effectID, const Vector3& eulerAngles);
    static bool Effect_SetLocalScale(uint32_t effectID, const Vector3& scale);
    static bool RenderInUI(uint32_t effectID, Transform* parent, int32_t sortingOrder);
    static bool SetInstanceRotation(uint32_t effectID, int32_t idx, float x, float y, float z);
    static bool Effect_SetColor(uint32_t effectID, const Color& color, bool isforce);
    static bool SetEffectDynamicTillingValue(uint32_t effectID, bool bTillingX, bool bTillingY,
                                             float fTillingX, float fTillingY);
    static bool Effect_SetInstanceLocalEulerAngles(uint32_t effectID, float x, float y, float z);
    static bool Effect_SetInstanceLocalPosition(uint32_t effectID, float x, float y, float z);
    static bool Effect_SetInstanceLocalScale(uint32_t effectID, float x, float y, float z);
    static bool Effect_SetInstanceMaterialTiling(uint32_t effectID, float x, float y);
    static void Effect_SetActionSpeed(uint32_t effectID, float actionSpeed, bool isforceZero);
    static int32_t GetEffectSceneType(uint32_t effectID);
    static Vector3 GetEffectPosition(uint32_t effectID);
    static Vector3 GetEffectInstancePosition(uint32_t effectID, int32_t idx);

    // ---- Camera rig and move joystick (LuaCallCoreUtilCamera.cpp)
    // Every camera operation logs "<name> CameraController.Instance is null" and answers its
    // default before the first battle view has made the camera rules (ChangeCameraType logs
    // nothing).
    static void CameraController_SetIsFollow(bool isfllow);
    static bool CameraController_GetIsFollow();
    static void CameraController_FollowLookAt();
    static void CameraController_SetHeight(float scale, float time);
    static void CameraController_SetOffset(const Vector2& scale, float time);
    static Vector3 CameraController_C_GetNodePos();
    static void CameraController_C_SetNodePos(float x, float y, float z);
    static void CameraController_C_SetNodeEulerAngles(float x, float y, float z);
    static Vector3 CameraController_C_GetNodeEulerAngles();
    static float CameraController_hightValue();
    static void CameraController_SetHightValue(float hightValue);
    static void CameraController_SetChangeTime(float value);
    static void CameraController_SetChangePlayer(bool value);
    static void CameraController_SetFocus(uint32_t id, bool isSide);
    static uint32_t CameraController_focusPlayerId();
    static void CameraController_SetStartSideInfo();
    static SceneObject* CameraController_GetCameraControllerObj();
    static void CameraController_SetFov(float fov);
    // Ground (x, y) at height z.
    static void CameraController_LookAt(float x, float y, float z, int32_t side);
    static void CameraController_ChangeCameraType(int32_t type, float y, float rotatex);
    static void SetJoystickObj(TouchJoystick* joy);
    static void ClearJoystickObj();
    // These six act on the registered joystick; nothing when none is registered.
    static void SetJoystickPos(float x);
    static void SetJoystickPosY(float y);
    static void SetJoystickBoundPositionX(float x);
    static void SetJoystickBoundPositionY(float y);
    static void SetJoysticBoundTouchEnable(bool istouch);
    static void SetJoystickType(int32_t type);
    // The dead zone of the touch axes "Horizontal" and "Vertical".
    static void SetJoystickSensitivity(float value);

    // ---- Battle map, fog, battle state, clocks and replays (LuaCallCoreUtilBattle.cpp)
    static void GSMLoadBattleMapFinish();
    static bool IsInEdge_XY(float fPosX, float fPosY);
    static bool IsInEdge(uint16_t stGridX, uint16_t stGridY);
    static void SetLightDir(float x, float y, float z);
    static void ShowFowRender(bool isShow);
    static bool GetShowFowRender();
    static void SetFowRenderAlpha(float alpha);
    static void ResetFowSystem();
    static void ExitFowSystem();
    // Null before the fog kit has made its texture.
    static Texture2D* GetFowRawTexture();
    static float GetFowBlendFactor();
    static void SetGameStartTime(uint32_t time);
    static void ExitBattle();
    // The frame stamp: epoch milliseconds at the start of the updating frame.
    static int64_t GetTime();
    static uint32_t GetGameFrameTime();
    // 0 before the server time is calibrated.
    static int64_t GetServerTimeMillis();
    static uint32_t GetServerTimeMillisU32();
    static int32_t GetTime1970();
    static bool IsRecodeDrive();
    static void SetRecodeProgress(float value);
    static float GetRecodeProgress();
    static int64_t GetRecodeTotleTime();
    static void SaveRecodeVideoData(const std::string& name);
    static void LoadRecodeVideoData(const std::string& name);
    static void AddLuaRecodeMsgID(const std::optional<std::vector<int32_t>>& ids,
                                  const std::optional<std::vector<int32_t>>& ids2);
    static bool IsContainsGameSesion(const std::string& sesionId);
    static void SetRecodeJumpTime(int32_t value);
    static void SetCacheRecodeMaxCount(int32_t value);
    static void ClearRecode();
    static void SetAutoRecodeVideo(bool value);
    static bool GetAutoRecodeVideo();
    static void SetStartRecodeID(uint32_t value);

    // ---- Sound (LuaCallCoreUtilSound.cpp): arguments unchanged to the sound manager
    static void LoadBank(const std::string& filename, std::function<void(bool)> action);
    static void UnloadBank(const std::string& filename, bool bForce);
    static void UnloadAllBank();
    static void LoadPickBank(const std::string& filename);
    static void UnloadPickBank();
    static void LoadHeroBank(const std::string& filename);
    static void UnloadHeroBank();
    static bool CheckEventInBank(const std::string& bankname, const std::string& eventname);
    static bool HasEvent(const std::string& eventName);
    static int32_t PlayMusicEvent(const std::string& eventname);
    static void SetMusicEventVolume(float volume);
    static void StopMusicEvent();
    static void PlayVoiceEvent(const std::string& eventname);
    static void SetVoiceEventVolume(float volume);
    static void StopVoiceEvent();
    static void SetTempBankNormallizeTime(const std::string& eventname, float normallize, float volume,
                                          int32_t stopmode);
    static void StopPlayTempBank(int32_t stopmode);
    static void Play2DEvent(const std::string& eventName, bool isCallBack);
    static void Play2DEventWithVolume(const std::string& eventName, bool isCallBack, float volume);
    static void SetClickVolume(float volume);
    static int32_t PlaySoundEventAtPos(const std::string& strEventPath, float x, float y, float z);
    static int32_t Play3DEventBindPlayer(const std::string& strEventPath, uint32_t uPlayerID);
    static int32_t Play3DEventBindEffect(const std::string& strEventPath, uint32_t uBulletID);
    static void SetParamValue(int32_t ID, const std::string& strParam, float fValue);
    static void SetSoundVolume(int32_t ID, float fValue);
    static bool IsValid(int32_t ID);
    static void StopSoundIns(int32_t id);
    static int32_t GetVCA(const std::string& strVCA);
    static void SetVCAVolume(int32_t ID, float fValue);
    static float GetVCAVolume(int32_t ID);
    static void SetBUSVolume(const std::string& name, float fValue);
    static float GetBUSVolume(const std::string& name);
    static int32_t PlayBroadCast(const std::string& strEvent);
    static void StopPlayingBroadCast(int32_t iMode);
    static bool CheckIfPlayingBcValid();

    // ---- Voice channels and chat (LuaCallCoreUtilChat.cpp): arguments unchanged to the managers
    static void VoiceTalkManager_SetCallBack();
    static void VoiceTalkManager_InitTalkSDK(const std::string& key, const std::string& secrect,
                                             const std::string& apikey);
    static bool VoiceTalkManager_GetInitState();
    static bool VoiceTalkManager_JoinChannelSingleMode(const std::string& strUserId,
                                                       const std::string& channelId, int32_t roleType,
                                                       bool isntf);
    static bool VoiceTalkManager_JoinChannelMultiMode(const std::string& strUserID,
                                                      const std::string& strChannelID, bool bCheckRoomExist);
    static bool VoiceTalkManager_SpeakToChannel(const std::string& channelid);
    static bool VoiceTalkManager_SetWhiteUserList(const std::string& strChannelID,
                                                  const std::string& strWhiteUserList);
    static bool VoiceTalkManager_LeaveChannelMultiMode(const std::string& channelId);
    static bool VoiceTalkManager_LeaveChannelAll();
    static void VoiceTalkManager_SetVolume(uint32_t volume);
    static void VoiceTalkManager_SetSpeakerMute(bool mute);
    static void VoiceTalkManager_SetMicrophoneMute(bool mute);
    static bool VoiceTalkManager_GetSpeakerMute();
    static bool VoiceTalkManager_GetMicrophoneMute();
    static void VoiceTalkManager_UnInit();
    static void VoiceTalkManager_SetAutoSendStatus(bool bAutoSend);
    static void VoiceTalkManager_SetUseMobileNetworkEnabled(bool bAutoSend);
    static bool VoiceTalkManager_SetOtherMicMute(const std::string& userID, bool mute);
    static bool VoiceTalkManager_SetVadCallbackEnabled(bool enabled);
    static bool VoiceTalkManager_SetOtherSpeakerMute(const std::string& userID, bool mute);
    static bool VoiceTalkManager_GetUseMobileNetworkEnabled();
    static bool VoiceTalkManager_SetListenOtherVoice(const std::string& userId, bool isOn);
    static bool VoiceTalkManager_PauseChannel();
    static bool VoiceTalkManager_ResumeChannel();
    static bool VoiceTalkManager_GetChannelUserList(const std::string& channelID, int32_t maxCount,
                                                    bool notifyMemChange);
    static bool VoiceTalkManager_SetOutputToSpeaker(bool bOutputToSpeaker);
    static bool VoiceTalkManager_PlayBackgroundMusic(const std::string& pFilePath, bool bRepeat);
    static bool VoiceTalkManager_StopBackgroundMusic();
    static bool VoiceTalkManager_SetBackgroundMusicVolume(int32_t vol);
    static bool VoiceTalkManager_SetHeadsetMonitorOn(bool micEnabled, bool bgmEnabled);
    static void VoiceTalkManager_SetServerRegion(int32_t regionId, const std::string& strExtRegionName);
    static void ChatManager_InitChatSDK(const std::string& key, const std::string& secrect,
                                        const std::string& apikey);
    static bool ChatManager_Login(const std::string& userName, const std::string& password,
                                  const std::string& token);
    static void ChatManager_LoginOut();
    static void ChatManager_SetUserInfo(const std::string& playername, int32_t level, int32_t viplevel,
                                        const std::string& serverid, const std::string& servername);
    static bool ChatManager_JoinChatRoom(const std::string& roomid);
    static bool ChatManager_LeaveChatRoom(const std::string& roomid);
    static void ChatManager_OnPause(bool pauseReceiveMessage);
    static void ChatManager_OnResume();
    // The request id the chat manager filled in (iRequestID itself when it refused).
    static uint64_t ChatManager_SendAudioMessage(const std::string& strRecvID, int32_t chattype,
                                                 uint64_t iRequestID);
    static int32_t ChatManager_StopAudioMessage(const std::string& content);
    static void ChatManager_CancleAudioMessage();
    static int32_t ChatManager_StartPlayAudio(uint64_t requestId);
    static void ChatManager_StopPlayAudio();

    // ---- Interface controls, listeners, animations and render textures (LuaCallCoreUtilUi.cpp)
    // A missing control does nothing (the default answer), unlogged; a listener operation does
    // nothing for a missing function. A listener is removed by handing over the same function.
    static void Image_SetColor(Graphic* obj, const Color& color);
    static void Text_SetColor(Text* obj, const Color& color);
    static void Image_SetFillAmount(Image* obj, float number);
    static void Image_SetAtlasImage(AtlasImage* image, const std::optional<std::string>& name);
    // A size of 0 leaves the font size.
    static void Text_SetSize(Text* txt, int32_t size);
    static void Text_SetText(Text* txt, const std::string& content);
    static void Text_SetAlignment(Text* text, int32_t alignment);
    static void Button_AddListener(Button* btn, const LuaFunction& action);
    static void Button_RemoveListener(Button* btn, const LuaFunction& action);
    static void Button_RemoveAllListener(Button* btn);
    static void Selectable_SetInteractable(Selectable* btn, bool param);
    static void Toggle_AddListener(Toggle* btn, const LuaFunction& action);
    static void Toggle_RemoveListener(Toggle* btn, const LuaFunction& action);
    static void Toggle_RemoveAllListeners(Toggle* btn);
    static void Toggle_SetToggle(Toggle* btn, bool isOn);
    static void Toggle_SetToggleGroup(Toggle* btn, ToggleGroup* group);
    static void Slider_AddListener(Slider* btn, const LuaFunction& action);
    static void Slider_RemoveListener(Slider* btn, const LuaFunction& action);
    static void Slider_SetValue(Slider* btn, float value);
    // These replace the relay's callback.
    static void EventListener_SetOnClick(EventListener* eventListener,
                                         std::function<void(SceneObject*)> action);
    static void EventListener_SetOnPress(EventListener* eventListener,
                                         std::function<void(SceneObject*, bool)> action);
    static void EventListener_SetOnDrag(EventListener* eventListener,
                                        std::function<void(SceneObject*)> action);
    static void Animation_Play(LegacyAnimation* anima);
    static void Animation_Play(LegacyAnimation* anima, const std::string& clipName);
    static void Animation_PlayQueued(LegacyAnimation* anima, const std::string& clipName);
    static bool Animation_isPlaying(LegacyAnimation* anima);
    // An empty name stops every clip.
    static void Animation_Stop(LegacyAnimation* anima, const std::string& clipName);
    static ClipState* Animation_GetAnimationState(LegacyAnimation* anima, const std::string& stateName);
    // The colour-ramp four log "function <name> params is nil " for a missing object and
    // "function <name> component is nil " for an object without the ramp.
    static void ImageColorExt_SetExtData(SceneObject* obj, const Color& start, const Color& end, float start1,
                                         float end1, bool isenable);
    static void ImageColorExt_SetStartEndColor(SceneObject* obj, const Color& start, const Color& end);
    static void ImageColorExt_SetStartEndScale(SceneObject* obj, float start, float end);
    static void ImageColorExt_SetComEnable(SceneObject* obj, bool ise);
    static void GetEventListenerPointEventPos(float& x, float& y);
    static void RegisterHyperLinkCallback(std::function<void(std::string, std::string)> callback,
                                          const std::optional<std::string>& innerColor);
    static void UISupperMask_ForceRefresh(Transform* transform);
    static void UISupperMask_ForceRefresh(SceneObject* gameObject);
    // Poses the default clip at the named state's length x normaltime.
    static void Animation_SampleAnimation(LegacyAnimation* animation, const std::string& clipname,
                                          float normaltime);
    static Vector4 GetSpriteOuterUV(const Sprite* sprite);
    static Texture2D* CreateTexture(int32_t width, int32_t height);
    static RenderTexture* CreateRenderTexture(int32_t width, int32_t height);
    // 0 for no name.
    static int32_t Shader_PropertyToID(const std::optional<std::string>& property);
    // These four need their material or canvas; a render mode other than 0, 1 or 2 is refused.
    static void Material_SetTexture(Material* material, int32_t nameId, Texture2D* texture);
    static void Material_SetTextureScale(Material* material, int32_t nameId, float x, float y);
    static void Material_SetTextureOffset(Material* material, int32_t nameId, float x, float y);
    static void SetCanvasRenderMode(Canvas* canvas, int32_t mode);
    // These three need the interface camera; 0 (1 for the disable) when it has no copy component.
    static int32_t SetRtAndMt(RenderTexture* img, Material* mate);
    static int32_t SetMiniMapRawImageRt(RawImage* img, float w, float h, float xy);
    static int32_t SetMiniMapRawImageRtDisable();
    static void ChangeModelTexture(int32_t type, const std::string& url);

    // ---- Scene objects, transforms, screen coordinates and input (LuaCallCoreUtilScene.cpp)
    // A missing object does nothing and answers null or the zero vector, unlogged.
    // A component type: true for components of the type or of a type derived from it.
    using ComponentMatch = bool (*)(const Component*);
    static void SetObjectActive(SceneObject* obj, bool isActive);
    static void SetObjectActive(Component* com, bool isActive);
    // No name (or an empty one) answers the object's own transform.
    static Transform* Transform_Find(SceneObject* obj, const std::optional<std::string>& name);
    static Transform* Transform_Find(Transform* obj, const std::optional<std::string>& name);
    static Component* Transform_GetComponent(Transform* obj, ComponentMatch type);
    static Component* Transform_GetComponent(SceneObject* obj, ComponentMatch type);
    static Component* Object_GetComponent(SceneObject* obj, ComponentMatch type);
    // The object itself, then its active descendants depth-first.
    static Component* Transform_GetComponentInChildren(Transform* obj, ComponentMatch type);
    static Component* Transform_GetComponentInChildren(SceneObject* obj, ComponentMatch type);
    static std::vector<Component*> Transform_GetComponentsInChildren(SceneObject* obj, ComponentMatch type);
    static Vector3 GetPosition(SceneObject* obj);
    static void SetPosition(SceneObject* obj, const Vector3& pos);
    static void SetLocalPosition(SceneObject* obj, const Vector3& pos);
    static void SetLocalPosition(Component* component, const Vector3& pos);
    static void SetLocalPosition_xyz(SceneObject* obj, float x, float y, float z);
    static void SetLocalPosition_xyz(Component* com, float x, float y, float z);
    static void SetEulerAngles(SceneObject* obj, const Vector3& rotate);
    static void SetEulerAngles_xyz(SceneObject* obj, float x, float y, float z);
    static void SetEulerAngles_xyz(Component* com, float x, float y, float z);
    static void SetLocalEulerAngles(SceneObject* obj, const Vector3& rotate);
    static void SetLocalEulerAngles_xyz(SceneObject* obj, float x, float y, float z);
    static void SetLocalEulerAngles_xyz(Component* com, float x, float y, float z);
    static void SetLocalScale(SceneObject* obj, const Vector3& pos);
    static void SetLocalScale(Component* component, const Vector3& pos);
    static void SetLocalScale_xyz(SceneObject* obj, float x, float y, float z);
    static void SetLocalScale_xyz(Component* com, float x, float y, float z);
    static void SetSizeDelta(RectTransform* rTrs, const Vector2& size);
    static void SetSizeDelta(RectTransform* rTrs, float x, float y);
    static void SetAnchoredPosition(RectTransform* rTrs, float x, float y);
    // Keeps the world placement; nothing unless both exist.
    static void SetParent(SceneObject* trs, SceneObject* parent);
    static void SetParent(Component* trs, Component* parent);
    static int32_t GetInstanceID(Object* obj);
    // Seen by the battle main camera; the zero vector while there is none.
    static Vector2 RectUtility_WorldToScreenPoint(const Vector3& pos);
    static Vector2 RectUtility_ScreenPointToLocalPointInRectangle(RectTransform* rectTrs,
                                                                  const Vector2& screenPoint,
                                                                  Camera* uiCamera);
    // World point to a local point of rectTrs; a point behind the camera is mirrored (both screen
    // coordinates negated) first. False without rectTrs or worldCamera, or when the projection is
    // not a number.
    static bool WorldPosToUIPos(RectTransform* rectTrs, const Vector3& pos, Camera* uiCamera,
                                Camera* worldCamera, float& x, float& y);
    // The same without the mirror.
    static bool WorldPosToUIPos2(RectTransform* rectTrs, const Vector3& pos, Camera* uiCamera,
                                 Camera* worldCamera, float& x, float& y);
    // The phase of touch number touchID (an index, not a finger id); -1 past the last touch.
    static int32_t GetInputTouchState(int32_t touchID);
    static void GetInputTouchInfo(int32_t touchID, int32_t& fingerId, int32_t& phase, float& x, float& y);
    // Mouse button 0 or 1 as finger 1 or 2: phase 0 down this frame, 3 up, 1 held, else -1.
    static void GetInputButtonInfo(int32_t button, int32_t& fingerId, int32_t& phase, float& x, float& y);

    // ---- Tween shortcuts and batched tween steps (LuaCallCoreUtilTweens.cpp)
    // Each shortcut starts one tween of the tween package and answers it: the delay is set only
    // when above 0, then the ease (the package's ease code). The target is not tested: the package
    // answers a killed tween for a missing one.
    static std::shared_ptr<Tween> DOLocalMove(Transform* target, const Vector3& endValue, float duration,
                                              bool snapping, float delay, int32_t ease);
    static std::shared_ptr<Tween> DOScale(Transform* target, float endValue, float duration, float delay,
                                          int32_t ease);
    static std::shared_ptr<Tween> DOScale(Transform* target, const Vector3& endValue, float duration,
                                          float delay, int32_t ease);
    static std::shared_ptr<Tween> DOFade(CanvasGroup* target, float endValue, float duration, float delay,
                                         int32_t ease);
    static std::shared_ptr<Tween> DOFade(Graphic* target, float endValue, float duration, float delay,
                                         int32_t ease);
    static std::shared_ptr<Tween> DOFade(Image* target, float endValue, float duration, float delay,
                                         int32_t ease);
    // snapping is not used.
    static std::shared_ptr<Tween> DOFade(Text* target, float endValue, float duration, int32_t snapping,
                                         float delay, int32_t ease);

    // One queued tween step. type: tens the target kind (1 transform, 2 rect transform, 3 graphic,
    // 4 image, 5 text), units the operation.
    struct TweenerStep {
        int32_t type = 0;
        WeakRef<Component> tar;  // a destroyed target reads null, and its step is skipped
        float duration = 0.0f;
        int32_t snapping = 0;  // always 0 in queued steps
        float delay = 0.0f;
        float v1 = 0.0f, v2 = 0.0f, v3 = 0.0f;
        int32_t easeType = 0;
    };
    // Appends a step; with excute, runs the queue at once.
    static void AddTweenStep(int32_t type, Component* tar, float duration, float delay, float v1, float v2,
                             float v3, int32_t easeType, bool excute);
    // Starts one tween per usable step, in queue order, and empties the queue (unusable steps are
    // dropped too, unlogged).
    static void ExecuteTweener();
    static void ClearTweenSteps();
    // The queued steps (read-only: for inspection).
    static const std::vector<TweenerStep>& TweenSteps();

    // ---- Cached message buffer reads (LuaCallCoreUtilBuffers.cpp)
    static bool IsMsgDirContainsKey(uint32_t id);
    static int64_t GetDataNumberByType(uint32_t id, int32_t type);
    static std::string GetDataStringByType(uint32_t id, int32_t type, int32_t length);
    static float GetDataFlootByType(uint32_t id);
    static uint64_t GetDataULongByType(uint32_t id);
    static bool GetDataBoolByType(uint32_t id);
    static std::optional<Bytes> GetDataBytesByType(uint32_t id, int32_t type, int32_t length);
    static void GetByteStreamBuffValue_MSG_BULLET_SYNCPOS(uint32_t id, uint32_t& headId, float& value1,
                                                          float& value2);

    // ---- Assets, scenes, downloads and cache files (LuaCallCoreUtilAssets.cpp)
    static uint32_t LoadAssets(const std::string& name, LoadAssetAction onFinished, bool bCache,
                               int32_t priority);
    static uint32_t LoadUIAssets(const std::string& name, LoadAssetAction onFinished, bool bCache,
                                 int32_t priority);
    static uint32_t InstantiateGameobject(const std::string& name, InstanceAction onFinished, bool bCache,
                                          int32_t priority);
    static Object* LoadAssetsSync(const std::string& name, bool bCache);
    static void UnRegisterLoadAssetCallBack(uint32_t id);
    static void DeleteAssets(const std::string& fileName, bool isForce, bool bUnload);
    static void DeleteUIAssets(const std::string& fileName, bool isForce, bool bUnload);
    static void PreLoadAssets(const std::string& assetpath, bool needload);
    static void ClearPreLoadAsset();
    static void UnLoadInvalidAsset();
    static void SetResKeepInMemory(const std::string& filePath, bool isKeep);
    static void SetAssetBundleKeepInMemory(const std::string& abName, bool isKeep);
    static bool CheckAssetIsExists(const std::string& path);
    static void OpenAnsyncLoad(bool value);
    static void CreateGamePool(const std::string& path);
    static std::string AtlasManager_GetAtlasPath(const std::string& atlasName);
    static Sprite* AtlasManager_GetSprite(const std::string& path, const std::string& spriteName);
    static uint32_t SetAsyncLoadSprite(const std::string& atlasName, const std::string& spriteName,
                                       Image* image);
    static void LoadScene(const std::string& sceneName, bool isBattle,
                          std::function<void()> loadSceneCallBack, LoadSceneMode loadSceneMode);
    static void UnLoadScene(const std::string& sceneName);
    static LoadSceneInfo* GetCurLoadSceneInfo();
    static float GetCurLoadScene_Progress();
    static bool GetCurLoadScene_AllowSceneActivation();
    static bool GetCurLoadScene_IsDone();
    static void LoadWebAssets(const std::string& url, const LoadCallBack& callBack, int32_t priority,
                              bool www, bool saveAsset);
    static void LoadWebAssetsWithTimeOut(const std::string& url, const LoadCallBack& callBack,
                                         int32_t priority, bool www, bool saveAsset, int32_t timeOut);
    static void UnRegisterLoadWebCallBack(const std::string& url, const LoadCallBack& callBack);
    static void DeleteWebAssets(const std::string& path);
    static void ClearAllDownloadTask();
    static uint64_t GetDownloadDataSize();
    static void SetDownloadTimeOut(float time);
    static void SetOpenABRequest(bool value);
    static void SetOpenDownloadThread(bool value);
    static void SetOpenFileInfoThread(bool value);
    static void SetDownloadSpeed(int32_t value);
    static void OpenLMAnsyncLoad(bool value);
    // False for no bytes, and for a path outside the folders the scripts may write.
    static bool SaveFilebyBytes(const std::string& path, const std::shared_ptr<const Bytes>& datas);
    static bool SaveFilebyString(const std::string& path, const std::string& content);
    static bool ConversionLocalFileList(const std::string& json);
    static bool ConversionServerFileList(const std::string& json);

    // ---- Connection state, pings and HTTP requests (LuaCallCoreUtilNet.cpp)
    static bool GameSocketManager_CheckScoketIsClose(int32_t index);
    static void GameSocketManager_StartReconnetSocket(int32_t index);
    static void ResetReconnectData();
    static void SetBattleAutoConnect(bool bConnect);
    static bool GetBattleAutoConnect();
    static void SetMaxReconnectCount(int32_t count);
    static void SetReConnectInterval(float time);
    static uint32_t GetBattlePing();
    static uint32_t GetPing();
    static uint32_t GetCurrentBattlePing();
    static void SetBattlePingInterval(float value);
    static void SetLobbyPingInterval(float value);
    static uint32_t HttpRequestManager_CreateHRInfo(const std::string& url, const std::string& bodydata);
    static void HttpRequestManager_SetPut(uint32_t id);
    static void HttpRequestManager_SetData(uint32_t id, const Bytes& data);
    static void HttpRequestManager_AddBinaryData(uint32_t id, const std::string& filename,
                                                 const Bytes& bytes);
    static void HttpRequestManager_AddField(uint32_t id, const std::string& filename,
                                            const std::string& value);
    static void HttpRequestManager_AddField(uint32_t id, const std::string& filename, int32_t value);
    // The encoding is a code page name, as GetEncoding answers it.
    static void HttpRequestManager_AddFieldWithEncoding(uint32_t id, const std::string& filename,
                                                        const std::string& value,
                                                        const std::string& encoding);
    static void HttpRequestManager_AddCallBack(uint32_t id, HttpCallBack callBack);
    static void HttpRequestManager_SendHttpRequest(uint32_t id);

    // ---- Application control (LuaCallCoreUtilApp.cpp)
    static void NormalStartGame();
    static void ReloadGame();
    static void OpenLowUpdate(bool isActive);
    static void SetGamePause(bool pause);
    static bool IsGamePause();
    static void SetTimeScale(float scale);
    static float GetTimeScale();
    static void OpenLuaGC(bool bOpen);
    static void AutoSystemGC();
    static void SetConfigJsonToNative(const std::string& str, const std::string& content);
    static void QuitApp();
    static void SetVibrate();
    static float GetBatteryLevel();
    static int32_t GetNowPlatform();
    static bool EDITOR_IsEditor();
    static void WriteLogToFile(const std::string& info);
    static void CloseLogToFile();
    static void SetAttackEffectType(int32_t type);

    // ---- Masked words, bits and lists (LuaCallCoreUtilApp.cpp)
    static bool CheckHasMaskWord(const std::string& content);
    static std::string ReplaceFile(const std::string& content);
    static bool IsTextFilter(const std::string& content);
    static std::string TextFilter(const std::string& content);
    static uint32_t Bit_LeftShift(int32_t value, uint32_t num);
    static uint32_t Bit_Or(uint32_t value, uint32_t num);
    static bool HasElementOfInt(const std::vector<int32_t>* list, int32_t value);
    static bool HasElementOfUInt(const std::vector<uint32_t>* list, uint32_t value);
    static bool HasElementOfString(const std::vector<std::string>* list, const std::string& value);
    static bool GetElementOfInt(const std::vector<int32_t>* list, int32_t idx, int32_t& value);
    static bool GetElementOfUInt(const std::vector<uint32_t>* list, int32_t idx, uint32_t& value);
    static bool GetElementOfString(const std::vector<std::string>* list, int32_t idx,
                                   std::optional<std::string>& value);

    // ---- Text encodings and text files (LuaCallCoreUtilText.cpp)
    // Null for no text or text that is not UTF-8.
    static std::optional<std::string> UTF8ToGB2312(const std::optional<std::string>& str);
    // Cut to at most length GB2312 bytes; null also for a negative length.
    static std::optional<std::string> UTF8ToGB2312(const std::optional<std::string>& str, int32_t length);
    // The code page name: "UTF-16LE" for 2, "ASCII" for 1, else "UTF-8".
    static std::string GetEncoding(int32_t type);
    // Throws when the path has no folder part ("/").
    static bool WriteAllText(const std::optional<std::string>& path,
                             const std::optional<std::string>& content, int32_t type);
    static std::string ReadAllText(const std::optional<std::string>& path, int32_t type);

    // ---- Device quality, culling and post-processing (LuaCallCoreUtilQuality.cpp)
    static void DevicePerformanceUtil_SetQualitySettings(int32_t level);
    static void DevicePerformanceUtil_SetAntiAliasing(int32_t level);
    static int32_t DevicePerformanceUtil_GetAntiAliasing();
    static void DevicePerformanceUtil_SetVSyncCount(int32_t level);
    static int32_t DevicePerformanceUtil_GetVSyncCount();
    static void CCM_SetGameQuality(int32_t quality);
    static int32_t CCM_GetGameQuality();
    static bool SetGameTargetFrameRate(int32_t farme);
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    static void SetLimintY(float y);
    static void SetDCSState(bool bopen);
    static void SetPostProcessEnable(bool b);
    static void SetBloomLayerEnable(bool b);
    static void SetChromaticLayerEnable(bool b);
    static void SetColorGradingayerEnable(bool b);
    static void SetVignetteLayerEnable(bool b);
    static bool GetPostProcessEnable();
    static bool GetBloomLayerEnable();
    static bool GetChromaticLayerEnable();
    static bool GetColorGradingayerEnable();
    static bool GetVignetteLayerEnable();
};

}  // namespace Saroq
