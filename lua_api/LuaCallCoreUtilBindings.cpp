/*
 * Publishes the static LuaCallCoreUtil API to Lua scripts as one class table. Register runs its
 * work once: it registers the bindings of the classes the API hands out, then adds Bind as an
 * initialiser, which receives the LuaEnv to fill. Bind declares supporting classes first, then
 * opens a single LuaClass and passes it by reference from one family of functions to the next,
 * some defined here and some in sibling sources. Entries whose types already fit point straight at
 * the C++ method; the others go through small adapters for nil, byte strings, lists and script
 * functions.
 */
#include "lua_api/LuaCallCoreUtilBindings.h"

#include <optional>
#include <string>
#include <vector>

#include "battle/TouchJoystickBindings.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/SpriteAtlas.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"
#include "resources/AssetsManagerBindings.h"
#include "resources/LoadResultLua.h"
#include "resources/LoadSceneInfo.h"
#include "resources/LoadTypes.h"
#include "resources/ResourceBindings.h"
#include "ui/UIBindings.h"
#include "ui/UiVisualBindings.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientRole.h"
#include "units/StatusActionBindings.h"

namespace LuaCallCoreUtilBindings {

namespace {

using U = Saroq::LuaCallCoreUtil;

// Bytes travel as Lua strings; nil is no bytes.
Bytes ToBytes(const std::optional<std::string>& s) {
    // Copies the whole range, so zero bytes inside the string survive. Nil and an empty string
    // both come out as an empty buffer; a caller that must tell them apart has to test the
    // optional itself, as SaveFilebyBytes does below.
    return s ? Bytes(s->begin(), s->end()) : Bytes{};
}
std::optional<std::string> FromBytes(const std::optional<Bytes>& b) {
    // Here the difference is kept: no bytes gives nil, while a buffer of length zero gives an
    // empty string.
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}
// Turns a nil list into a null pointer and an empty table into a pointer to an empty vector. The
// pointer looks into the caller's optional and owns nothing, so it is good only while that
// optional lives; the entries below use it within the one call.
const std::vector<int32_t>* ListOf(const std::optional<std::vector<int32_t>>& l) {
    return l ? &*l : nullptr;
}
const std::vector<uint32_t>* ListOf(const std::optional<std::vector<uint32_t>>& l) {
    return l ? &*l : nullptr;
}
const std::vector<std::string>* ListOf(const std::optional<std::vector<std::string>>& l) {
    return l ? &*l : nullptr;
}

// Script completions; nil gives none.
U::LoadAssetAction AssetAction(const LuaFunction& fn) {
    // An empty action tells the loader there is nobody to notify. Wrapping an invalid function
    // instead would give an action that looks set and then calls a function that is not there.
    if (!fn.IsValid()) return nullptr;
    // The function is captured by value because the load may finish after this reference is gone.
    // The asset is wrapped in LuaEngineObject, as the result of LoadAssetsSync is, so a script
    // receives it in the same form from either route.
    return [fn](const std::string& path, Object* asset) { fn.Call(path, LuaEngineObject{asset}); };
}
U::InstanceAction InstanceAction(const LuaFunction& fn) {
    if (!fn.IsValid()) return nullptr;
    // The object is passed as a plain SceneObject pointer, without the wrapper AssetAction uses,
    // since its type is already known here.
    return [fn](SceneObject* obj) { fn.Call(obj); };
}

// Each Static call returns the class, which lets the entries form one chain. The quoted names are
// what scripts look up, so renaming a C++ method must leave its string alone, odd spellings
// included; the pointer beside it is the part that follows the rename.
void BindMove(LuaClass<U>& c) {
    c.Static("GetMainRole", &U::GetMainRole)
        .Static("GetPlayerRoleObj", &U::GetPlayerRoleObj)
        .Static("IsCanMove", &U::IsCanMove)
        .Static("C_MoveTo", &U::C_MoveTo)
        .Static("C_TryMoveTo", &U::C_TryMoveTo)
        .Static("SetMoveNoMaskState", &U::SetMoveNoMaskState)
        .Static("Script_CastSkill", &U::Script_CastSkill)
        .Static("MainRole_MoveControl_OnResetMove", &U::MainRole_MoveControl_OnResetMove)
        .Static("ClientCharacter_OnResetMove", &U::ClientCharacter_OnResetMove)
        .Static("GetClientCharacter_SetForceInstantDistance", &U::GetClientCharacter_SetForceInstantDistance)
        .Static("Character_MoveCtrl_ChangeMoveTar", &U::Character_MoveCtrl_ChangeMoveTar)
        .Static("SetAssaultDelayTime", &U::SetAssaultDelayTime)
        .Static("OpenPlanB", &U::OpenPlanB)
        .Static("JumpTo", &U::JumpTo)
        .Static("HoverTo", &U::HoverTo)
        .Static("OnSimulatePushMovePoint", &U::OnSimulatePushMovePoint)
        .Static("ImmediateFinishSkip", &U::ImmediateFinishSkip)
        .Static("SkillPreFireSimulate", &U::SkillPreFireSimulate)
        .Static("ChangePlayerID", &U::ChangePlayerID);
}

void BindBuffers(LuaClass<U>& c) {
    c.Static("IsMsgDirContainsKey", &U::IsMsgDirContainsKey)
        .Static("GetDataNumberByType", &U::GetDataNumberByType)
        .Static("GetDataStringByType", &U::GetDataStringByType)
        .Static("GetDataFlootByType", &U::GetDataFlootByType)
        .Static("GetDataULongByType", &U::GetDataULongByType)
        .Static("GetDataBoolByType", &U::GetDataBoolByType)
        .Static("GetDataBytesByType",
                [](uint32_t id, int32_t type, int32_t length) {
                    // Needs an adapter because the method returns optional bytes, while a script
                    // expects a string or nil.
                    return FromBytes(U::GetDataBytesByType(id, type, length));
                })
        .Static("GetByteStreamBuffValue_MSG_BULLET_SYNCPOS", &U::GetByteStreamBuffValue_MSG_BULLET_SYNCPOS);
}

// Loads that take a completion are bound through lambdas, which turn the script function into a
// C++ action before the call. SetAsyncLoadSprite takes no callback and is bound directly, because
// it builds its own completion in C++.
void BindAssets(LuaClass<U>& c) {
    c.Static("LoadAssets",
             [](const std::string& name, const LuaFunction& fn, bool bCache, int32_t priority) {
                 // The id is returned to the script, which needs it for
                 // UnRegisterLoadAssetCallBack if it wants to drop the callback before the load
                 // ends.
                 return U::LoadAssets(name, AssetAction(fn), bCache, priority);
             })
        .Static("LoadUIAssets",
                [](const std::string& name, const LuaFunction& fn, bool bCache, int32_t priority) {
                    return U::LoadUIAssets(name, AssetAction(fn), bCache, priority);
                })
        .Static("InstantiateGameobject",
                [](const std::string& name, const LuaFunction& fn, bool bCache, int32_t priority) {
                    return U::InstantiateGameobject(name, InstanceAction(fn), bCache, priority);
                })
        .Static("LoadAssetsSync",
                [](const std::string& name, bool bCache) {
                    return LuaEngineObject{U::LoadAssetsSync(name, bCache)};
                })
        .Static("UnRegisterLoadAssetCallBack", &U::UnRegisterLoadAssetCallBack)
        .Static("DeleteAssets", &U::DeleteAssets)
        .Static("DeleteUIAssets", &U::DeleteUIAssets)
        .Static("PreLoadAssets", &U::PreLoadAssets)
        .Static("ClearPreLoadAsset", &U::ClearPreLoadAsset)
        .Static("UnLoadInvalidAsset", &U::UnLoadInvalidAsset)
        .Static("SetResKeepInMemory", &U::SetResKeepInMemory)
        .Static("SetAssetBundleKeepInMemory", &U::SetAssetBundleKeepInMemory)
        .Static("CheckAssetIsExists", &U::CheckAssetIsExists)
        .Static("OpenAnsyncLoad", &U::OpenAnsyncLoad)
        .Static("CreateGamePool", &U::CreateGamePool)
        .Static("AtlasManager_GetAtlasPath", &U::AtlasManager_GetAtlasPath)
        .Static("AtlasManager_GetSprite", &U::AtlasManager_GetSprite)
        .Static("SetAsyncLoadSprite", &U::SetAsyncLoadSprite)
        .Static("LoadScene", &U::LoadScene)
        .Static("UnLoadScene", &U::UnLoadScene)
        .Static("GetCurLoadSceneInfo", &U::GetCurLoadSceneInfo)
        .Static("GetCurLoadScene_Progress", &U::GetCurLoadScene_Progress)
        .Static("GetCurLoadScene_AllowSceneActivation", &U::GetCurLoadScene_AllowSceneActivation)
        .Static("GetCurLoadScene_IsDone", &U::GetCurLoadScene_IsDone)
        .Static(
            "LoadWebAssets",
            [](const std::string& url, const LuaFunction& fn, int32_t priority, bool www, bool saveAsset) {
                // Web loads use the converter from ResourceBindings and not AssetAction, since
                // their callback is a LoadCallBack, a different type from the asset action.
                U::LoadWebAssets(url, ResourceBindings::ScriptLoadCallBack(fn), priority, www, saveAsset);
            })
        .Static("LoadWebAssetsWithTimeOut",
                [](const std::string& url, const LuaFunction& fn, int32_t priority, bool www, bool saveAsset,
                   int32_t timeOut) {
                    U::LoadWebAssetsWithTimeOut(url, ResourceBindings::ScriptLoadCallBack(fn), priority, www,
                                                saveAsset, timeOut);
                })
        .Static("UnRegisterLoadWebCallBack",
                [](const std::string& url, const LuaFunction& fn) {
                    // The function goes through the same conversion as when it was registered,
                    // because removal is by url and callback. A script must therefore pass the
                    // very function it gave to the load; a new closure with the same body is
                    // another function.
                    U::UnRegisterLoadWebCallBack(url, ResourceBindings::ScriptLoadCallBack(fn));
                })
        .Static("DeleteWebAssets", &U::DeleteWebAssets)
        .Static("ClearAllDownloadTask", &U::ClearAllDownloadTask)
        .Static("GetDownloadDataSize", &U::GetDownloadDataSize)
        .Static("SetDownloadTimeOut", &U::SetDownloadTimeOut)
        .Static("SetOpenABRequest", &U::SetOpenABRequest)
        .Static("SetOpenDownloadThread", &U::SetOpenDownloadThread)
        .Static("SetOpenFileInfoThread", &U::SetOpenFileInfoThread)
        .Static("SetDownloadSpeed", &U::SetDownloadSpeed)
        .Static("OpenLMAnsyncLoad", &U::OpenLMAnsyncLoad)
        .Static("SaveFilebyBytes",
                [](const std::string& path, const std::optional<std::string>& datas) {
                    // Nil stays a null pointer, which SaveFilebyBytes answers with false before it
                    // looks at the path. Going through ToBytes would turn nil into an empty
                    // buffer, and an empty file would be requested instead.
                    return U::SaveFilebyBytes(path, datas ? MakeSharedBytes(*datas) : nullptr);
                })
        .Static("SaveFilebyString", &U::SaveFilebyString)
        .Static("ConversionLocalFileList", &U::ConversionLocalFileList)
        .Static("ConversionServerFileList", &U::ConversionServerFileList);
}

void BindNet(LuaClass<U>& c) {
    using AddText = void (*)(uint32_t, const std::string&, const std::string&);
    using AddInt = void (*)(uint32_t, const std::string&, int32_t);
    // The two pointer types above are needed because HttpRequestManager_AddField is overloaded:
    // its bare address names no single function, and each cast picks one. Adding a further
    // overload means adding a type and a cast for it.
    c.Static("GameSocketManager_CheckScoketIsClose", &U::GameSocketManager_CheckScoketIsClose)
        .Static("GameSocketManager_StartReconnetSocket", &U::GameSocketManager_StartReconnetSocket)
        .Static("ResetReconnectData", &U::ResetReconnectData)
        .Static("SetBattleAutoConnect", &U::SetBattleAutoConnect)
        .Static("GetBattleAutoConnect", &U::GetBattleAutoConnect)
        .Static("SetMaxReconnectCount", &U::SetMaxReconnectCount)
        .Static("SetReConnectInterval", &U::SetReConnectInterval)
        .Static("GetBattlePing", &U::GetBattlePing)
        .Static("GetPing", &U::GetPing)
        .Static("GetCurrentBattlePing", &U::GetCurrentBattlePing)
        .Static("SetBattlePingInterval", &U::SetBattlePingInterval)
        .Static("SetLobbyPingInterval", &U::SetLobbyPingInterval)
        .Static("HttpRequestManager_CreateHRInfo", &U::HttpRequestManager_CreateHRInfo)
        .Static("HttpRequestManager_SetPut", &U::HttpRequestManager_SetPut)
        .Static("HttpRequestManager_SetData",
                [](uint32_t id, const std::optional<std::string>& data) {
                    // Nil data is sent on as an empty buffer, so this entry can be called without
                    // a body.
                    U::HttpRequestManager_SetData(id, ToBytes(data));
                })
        .Static("HttpRequestManager_AddBinaryData",
                [](uint32_t id, const std::string& filename, const std::optional<std::string>& bytes) {
                    U::HttpRequestManager_AddBinaryData(id, filename, ToBytes(bytes));
                })
        // An integer value is the integer field; text is the text field.
        .Static("HttpRequestManager_AddField",
                LuaOverloads(static_cast<AddInt>(&U::HttpRequestManager_AddField),
                             static_cast<AddText>(&U::HttpRequestManager_AddField)))
        .Static("HttpRequestManager_AddFieldWithEncoding", &U::HttpRequestManager_AddFieldWithEncoding)
        .Static("HttpRequestManager_AddCallBack",
                [](uint32_t id, std::function<void(bool, std::string)> cb) {
                    U::HttpCallBack callBack;
                    // The wrapper is made only when a function was given. Made regardless, it
                    // would count as set even for nil, and calling the empty std::function inside
                    // it would throw. It also bridges the signatures: the API hands over a string
                    // reference and the script side takes its own copy.
                    if (cb) callBack = [cb](bool ok, const std::string& text) { cb(ok, text); };
                    // With nil, an empty callback is still passed on, so the request is told about
                    // it in both cases.
                    U::HttpRequestManager_AddCallBack(id, std::move(callBack));
                })
        .Static("HttpRequestManager_SendHttpRequest", &U::HttpRequestManager_SendHttpRequest);
}

void BindApp(LuaClass<U>& c) {
    // Plain values and strings are bound directly; the list helpers at the end need lambdas,
    // because scripts pass an optional table where the C++ methods take a pointer that may be
    // null.
    c.Static("NormalStartGame", &U::NormalStartGame)
        .Static("ReloadGame", &U::ReloadGame)
        .Static("OpenLowUpdate", &U::OpenLowUpdate)
        .Static("SetGamePause", &U::SetGamePause)
        .Static("IsGamePause", &U::IsGamePause)
        .Static("SetTimeScale", &U::SetTimeScale)
        .Static("GetTimeScale", &U::GetTimeScale)
        .Static("OpenLuaGC", &U::OpenLuaGC)
        .Static("AutoSystemGC", &U::AutoSystemGC)
        .Static("SetConfigJsonToNative", &U::SetConfigJsonToNative)
        // The name the external script contract uses for the same operation.
        .Static("SetConfigJsonToCSharp", &U::SetConfigJsonToNative)
        .Static("QuitApp", &U::QuitApp)
        .Static("SetVibrate", &U::SetVibrate)
        .Static("GetBatteryLevel", &U::GetBatteryLevel)
        .Static("GetNowPlatform", &U::GetNowPlatform)
        .Static("EDITOR_IsEditor", &U::EDITOR_IsEditor)
        .Static("WriteLogToFile", &U::WriteLogToFile)
        .Static("CloseLogToFile", &U::CloseLogToFile)
        .Static("SetAttackEffectType", &U::SetAttackEffectType)
        .Static("CheckHasMaskWord", &U::CheckHasMaskWord)
        .Static("ReplaceFile", &U::ReplaceFile)
        .Static("IsTextFilter", &U::IsTextFilter)
        .Static("TextFilter", &U::TextFilter)
        .Static("Bit_LeftShift", &U::Bit_LeftShift)
        .Static("Bit_Or", &U::Bit_Or)
        .Static("HasElementOfInt", [](const std::optional<std::vector<int32_t>>& list,
                                      int32_t value) { return U::HasElementOfInt(ListOf(list), value); })
        .Static("HasElementOfUInt", [](const std::optional<std::vector<uint32_t>>& list,
                                       uint32_t value) { return U::HasElementOfUInt(ListOf(list), value); })
        .Static("HasElementOfString",
                [](const std::optional<std::vector<std::string>>& list, const std::string& value) {
                    // The pointer from ListOf refers to the lambda's own parameter, which outlives
                    // the call, so no copy of the list is needed for the search.
                    return U::HasElementOfString(ListOf(list), value);
                })
        .Static("GetElementOfInt",
                [](const std::optional<std::vector<int32_t>>& list, int32_t idx, int32_t& value) {
                    // The value stays a reference all the way through; taken by value, the found
                    // element would be written to a copy and lost. The boolean says whether the
                    // value was filled.
                    return U::GetElementOfInt(ListOf(list), idx, value);
                })
        .Static("GetElementOfUInt",
                [](const std::optional<std::vector<uint32_t>>& list, int32_t idx, uint32_t& value) {
                    return U::GetElementOfUInt(ListOf(list), idx, value);
                })
        .Static("GetElementOfString", [](const std::optional<std::vector<std::string>>& list, int32_t idx,
                                         std::optional<std::string>& value) {
            // The string form takes an optional, so on a miss the value comes back as nil and not
            // as an empty string.
            return U::GetElementOfString(ListOf(list), idx, value);
        });
}

void BindText(LuaClass<U>& c) {
    using Whole = std::optional<std::string> (*)(const std::optional<std::string>&);
    using Cut = std::optional<std::string> (*)(const std::optional<std::string>&, int32_t);
    // The two forms differ by the extra integer of the second, and the casts choose between them
    // for the compiler. Both take and return an optional string, so nil can pass in either
    // direction.
    c.Static("UTF8ToGB2312",
             LuaOverloads(static_cast<Whole>(&U::UTF8ToGB2312), static_cast<Cut>(&U::UTF8ToGB2312)))
        .Static("GetEncoding", &U::GetEncoding)
        .Static("WriteAllText", &U::WriteAllText)
        .Static("ReadAllText", &U::ReadAllText);
}

void BindQuality(LuaClass<U>& c) {
    // Anti-aliasing, vertical sync, game quality and the post-processing switches come as setter
    // and getter pairs. The quality settings, target frame rate, resolution, SetLimintY and
    // SetDCSState have only a setter here, so a script that wants to restore one of those must
    // remember the value it set.
    c.Static("DevicePerformanceUtil_SetQualitySettings", &U::DevicePerformanceUtil_SetQualitySettings)
        .Static("DevicePerformanceUtil_SetAntiAliasing", &U::DevicePerformanceUtil_SetAntiAliasing)
        .Static("DevicePerformanceUtil_GetAntiAliasing", &U::DevicePerformanceUtil_GetAntiAliasing)
        .Static("DevicePerformanceUtil_SetVSyncCount", &U::DevicePerformanceUtil_SetVSyncCount)
        .Static("DevicePerformanceUtil_GetVSyncCount", &U::DevicePerformanceUtil_GetVSyncCount)
        .Static("CCM_SetGameQuality", &U::CCM_SetGameQuality)
        .Static("CCM_GetGameQuality", &U::CCM_GetGameQuality)
        .Static("SetGameTargetFrameRate", &U::SetGameTargetFrameRate)
        .Static("SetResolution", &U::SetResolution)
        .Static("SetLimintY", &U::SetLimintY)
        .Static("SetDCSState", &U::SetDCSState)
        .Static("SetPostProcessEnable", &U::SetPostProcessEnable)
        .Static("SetBloomLayerEnable", &U::SetBloomLayerEnable)
        .Static("SetChromaticLayerEnable", &U::SetChromaticLayerEnable)
        .Static("SetColorGradingayerEnable", &U::SetColorGradingayerEnable)
        .Static("SetVignetteLayerEnable", &U::SetVignetteLayerEnable)
        .Static("GetPostProcessEnable", &U::GetPostProcessEnable)
        .Static("GetBloomLayerEnable", &U::GetBloomLayerEnable)
        .Static("GetChromaticLayerEnable", &U::GetChromaticLayerEnable)
        .Static("GetColorGradingayerEnable", &U::GetColorGradingayerEnable)
        .Static("GetVignetteLayerEnable", &U::GetVignetteLayerEnable);
}

}  // namespace

// Works on the environment it is given and keeps no state of its own, so it can be run for more
// than one. The order matters in one respect: classes are declared, with their bases, before the
// functions that hand them over or take them.
void Bind(LuaEnv& env) {
    // The interface classes the sprite operations hand over and take; the widget bindings add
    // their members.
    LuaClass<Sprite>(env, "Sprite").Base<Object>();
    // An image is a graphic: declaring it below Component alone would cut it off from the graphic
    // operations when this binding runs after the interface bindings.
    LuaClass<Graphic>(env, "Graphic").Base<Component>();
    // Only a getter is supplied, so this declaration lets a script read the sprite but not assign
    // it; SetAsyncLoadSprite changes it from the C++ side.
    LuaClass<Image>(env, "Image").Base<Graphic>().Property("sprite", [](Image& i) { return i.sprite(); });

    // The joystick the joystick registration takes, and the interface classes no other binding
    // declares.
    TouchJoystickBindings::Bind(env);
    BindUiClasses(env);
    BindStatusClasses(env);
    // Declares the action record that unit queries return and the screen ray of the camera, so it
    // comes before BindUnits and BindCamera.
    BindUnitQueryClasses(env);
    BindTweenClasses(env);

    // One object for the whole API: the parts below take it by reference and add to the same
    // table. A new family needs its own call here, since nothing else in this function would pick
    // it up.
    LuaClass<U> c(env, "Saroq.LuaCallCoreUtil");
    BindMove(c);
    BindBuffers(c);
    BindAssets(c);
    BindNet(c);
    BindApp(c);
    BindText(c);
    BindQuality(c);
    // From here on the parts are defined in the sibling sources that LuaCallCoreUtilBindParts.h
    // lists; the seven above are local to this one.
    BindUnits(c);
    BindUnitCommands(c);
    BindStatuses(c);
    BindEffects(c);
    BindCamera(c);
    BindBattle(c);
    BindSound(c);
    BindChat(c);
    BindUi(c);
    BindScene(c);
    BindTweens(c);
}

void Register() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so if one of them led back here, the second entry would return
    // at once and not register everything twice.
    done = true;
    // The classes the API hands out are bound first.
    ResourceBindings::Register();
    AssetsManagerBindings::Register();
    ClientCharacterBindings::Register();
    ClientCharacterManagerBindings::Register();
    StatusActionBindings::Register();
    UIBindings::Register();
    UiVisualBindings::Register();
    // Added after the seven Register calls, so whatever they set up is in place first. Bind is not
    // called directly, because the environment it fills is supplied through the initialiser.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace LuaCallCoreUtilBindings
