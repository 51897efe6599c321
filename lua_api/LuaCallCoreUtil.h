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
// Not here yet, because what they forward to does not exist in this runtime: C_MoveTo (the
// client steering's move order needs the path search), C_TryMoveTo (the click mark needs the effect
// manager's CreateEffect).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/NetBytes.h"

class ClientCharacter;
class LoadCallBack;
class ClientRole;
class Image;
class Object;
class SceneObject;
class Sprite;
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
