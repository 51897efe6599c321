/*
 * Binds a fixed list of callback ids to global script functions and keeps the resulting handles in
 * one static table indexed by the id's number. Init empties that table and passes each row of the
 * list to RegisitLuaFunction, which looks the function up in the given environment and stores the
 * handle. The call templates in the header then read the table through Find, so a call costs an
 * index and no lookup by name. The same list supplies the names for error texts, even while the
 * table is empty. Init has to run again for a new environment, since the handles come from the one
 * it was given.
 */
#include "core/CSharpCallLuaUtil.h"

#include <stdexcept>
#include <string>

#include "core/Logger.h"

namespace {

// One row of the fixed list: Init reads it to bind, ScriptFunctionName to turn an id back into
// text. Row order carries no meaning, because both go by the id.
struct Binding {
    eGameLUAInteractionType id;
    // Points at a string literal, which lasts for the whole program and so meets the lifetime
    // RegisitLuaFunction asks of its name.
    const char* name;
};

// Ids 12 and 51 have no script function.
constexpr Binding kBindings[] = {
    {eGameLUAInteractionType::eTranspondServerMessage, "MessageCenter_TranspondServerMessage"},
    {eGameLUAInteractionType::eSocketSendMessagerFail, "NetWorkManager_OnSocketSendMessagerFail"},
    {eGameLUAInteractionType::eGeneralEvent, "EventManager_GeneralEvent"},
    {eGameLUAInteractionType::eConnectGateResult, "LoginManager_OnConnectGateResultCallBack"},
    {eGameLUAInteractionType::eLoginResult, "LoginManager_OnLoginResultCallBack"},
    {eGameLUAInteractionType::eCharacterInfo, "CharacterManager_OnCharacterInfoCallBack"},
    {eGameLUAInteractionType::eDoSkillAction, "SkillActionManager_DoSkillAction"},
    {eGameLUAInteractionType::eBeAttackAction, "SkillActionManager_BeAttackAction"},
    {eGameLUAInteractionType::eOnSkillPreFire, "SkillActionManager_OnSkillPreFire"},
    {eGameLUAInteractionType::ePlayerOnCutSkill, "SkillActionManager_PlayerOnCutSkill"},
    {eGameLUAInteractionType::eScript_ChangeEffectBySkinId, "HeroSkinManager_Script_ChangeEffectBySkinId"},
    {eGameLUAInteractionType::eScript_GetPlayerProfession, "EventManager_GetPlayerProfession"},
    {eGameLUAInteractionType::eScript_GetPlayerAppearance, "EventManager_GetPlayerAppearance"},
    {eGameLUAInteractionType::eChangeBulletModle, "HeroSkinManager_ChangeBulletModle"},
    {eGameLUAInteractionType::eScript_ChangeBulletBySkinId, "HeroSkinManager_Script_ChangeBulletBySkinId"},
    {eGameLUAInteractionType::eChangeBulletDeadAction, "HeroSkinManager_ChangeBulletDeadAction"},
    {eGameLUAInteractionType::eOnPlayerStep, "HeroSkinManager_OnPlayerStepCallBack"},
    {eGameLUAInteractionType::eAddStatus, "StatusManager_AddStatus"},
    {eGameLUAInteractionType::eRemoveStatus, "StatusManager_RemoveStatus"},
    {eGameLUAInteractionType::eRefreshBuffState, "StatusManager_RefreshBuffState"},
    {eGameLUAInteractionType::eOnStatusChangeSkillID, "SkillManager_OnStatusChangeSkillID"},
    {eGameLUAInteractionType::eCharAttr_AttributePoint, "SkillManager_OnCharAttributePointCallBack"},
    {eGameLUAInteractionType::eCreatePlayer, "EventManager_CreatePlayer"},
    {eGameLUAInteractionType::eDeletePlayer, "EventManager_DeletePlayer"},
    {eGameLUAInteractionType::ePlayerEnterMySight, "EventManager_PlayerEnterMySight"},
    {eGameLUAInteractionType::ePlayerExitMySight, "EventManager_PlayerExitMySight"},
    {eGameLUAInteractionType::ePlayerDead, "EventManager_PlayerDead"},
    {eGameLUAInteractionType::ePlayerRelive, "EventManager_PlayerRelive"},
    {eGameLUAInteractionType::eShowHurt, "EventManager_ShowHurt"},
    {eGameLUAInteractionType::eSetPlayerValue, "EventManager_PlayerValueChange"},
    {eGameLUAInteractionType::eGameOver, "BattleManager_OnGameOver"},
    {eGameLUAInteractionType::eSetOperateBullet, "EventManager_SetOperateBullet"},
    {eGameLUAInteractionType::eOnPlaneEnterWorld, "EventManager_OnPlaneEnterWorld"},
    {eGameLUAInteractionType::eSetLobbyView, "UIManager_SetLobbyView"},
    {eGameLUAInteractionType::eCharacterExp, "CharacterManager_OnPlayerInitExpCallBack"},
    {eGameLUAInteractionType::eOnSoundEventCallbBack, "SoundManager_OnSoundEventCallback"},
    {eGameLUAInteractionType::eTurnBattleScene, "EventManager_TurnBattleScene"},
    {eGameLUAInteractionType::eGetLanguageTable, "Lua_GetLanguageTable"},
    {eGameLUAInteractionType::eShakeCamera, "XCamera_ShakeCamera"},
    {eGameLUAInteractionType::eShakeRotateCamera, "XCamera_ShakeRotateCamera"},
    {eGameLUAInteractionType::eResetJoystickPanelLastTime, "JoystickPanel_SetLastUpdateTime"},
    {eGameLUAInteractionType::eConnectFail, "NetWorkManager_ConnectFail"},
    {eGameLUAInteractionType::eNetLoading, "UIManager_NetLoadingVisible"},
    {eGameLUAInteractionType::eLoginChannel, "PlatformManager_GetLoginChannel"},
    {eGameLUAInteractionType::eCharacterExploitNotify, "CharacterManager_OnExploitNotify"},
    {eGameLUAInteractionType::eGetCharacterOutLineOnOFf, "LocalSetting_GetHeroOutline"},
    {eGameLUAInteractionType::eGetCharacterIsOpenShadow, "LocalSetting_GetIsOpenShadow"},
    {eGameLUAInteractionType::eSyncBattleInfoChange, "BattleManager_SyncBattleInfoChange"},
    {eGameLUAInteractionType::eGetCurrentStageType, "GameStageManager_GetCurrentStageType"},
    {eGameLUAInteractionType::eGetGoHomeEffect_ChangeStatusBySkinId, "StatusManager_GetGoHomeEffect"},
    {eGameLUAInteractionType::eReceiveGameServerResult, "MatchManager_ConnectBattleServerResult"},
    {eGameLUAInteractionType::ePlayerSkillReply, "SkillManager_PlayerSkillReply"},
    {eGameLUAInteractionType::eDeleteEffect, "EffectManager_DeleteEffect"},
    {eGameLUAInteractionType::eSDKCallBack, "PlatformManager_SDKCallBack"},
    {eGameLUAInteractionType::eVoiceTalk_OnEvent_ToLua, "VoiceTalkManager_OnEvent"},
    {eGameLUAInteractionType::eVoiceTalk_OnMemerChange_ToLua, "VoiceTalkManager_OnMemberChange"},
    {eGameLUAInteractionType::eChat_OnErrorCode_ToLua, "ChatManager_OnErrorCodeMsg"},
    {eGameLUAInteractionType::eChat_OnEventMsgCode_ToLua, "ChatManager_OnEventMsg"},
    {eGameLUAInteractionType::eSetFollowForceID, "XCamera_SetFollowForceID"},
    {eGameLUAInteractionType::eNoticeSocketDisConnect, "GSMgr_NoticeSocketDisConnect"},
    {eGameLUAInteractionType::eNoticeGameServerConnectPortFail, "GSMgr_NoticeGameServerConnectPortFail"},
    {eGameLUAInteractionType::eReconnectServerTimeOut, "GSMgr_ReconnectServerTimeOut"},
    {eGameLUAInteractionType::eNoticeStartReconnectSocket, "GSMgr_NoticeStartReconnectSocket"},
    {eGameLUAInteractionType::eOnApplicationLowMemory, "OnApplicationLowMemory"},
    {eGameLUAInteractionType::eOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange"},
    {eGameLUAInteractionType::eOnCacheFileResultCallBack, "URM_OnCacheFileResultCallBack"},
    {eGameLUAInteractionType::eStartDriveGameVideo, "GVM_StartDriveGameVideo"},
    {eGameLUAInteractionType::eDriveReConnectServer, "GVM_DriveReConnectServer"},
    {eGameLUAInteractionType::eAC_JumpEnd, "AC_JumpEnd"},
    {eGameLUAInteractionType::eAC_TriTakedownBuffer, "AC_TriTakedownBuffer"},
    {eGameLUAInteractionType::eAC_TakeupEnd, "AC_TakeupEnd"},
    {eGameLUAInteractionType::eAC_TakedownEnd, "AC_TakedownEnd"},
    {eGameLUAInteractionType::eAC_OnSkillPreFireSimulate, "SkillActionManager_AC_OnSkillPreFireSimulate"},
    {eGameLUAInteractionType::eDC_GetWorldMapData_Info, "DC_GetWorldMapData_Info"},
    {eGameLUAInteractionType::eDC_GetHeroData_LobbySpineInfo, "DC_GetHeroData_LobbySpineInfo"},
    {eGameLUAInteractionType::eDC_GetMonsterDataInfo, "DC_GetMonsterDataInfo"},
    {eGameLUAInteractionType::eDC_GetBulletStatusInfo, "DC_GetBulletStatusInfo"},
    {eGameLUAInteractionType::eDC_GetHeroSkinInfo, "DC_GetHeroSkinInfo"},
    {eGameLUAInteractionType::eDC_GetHeroDataInfo, "DC_GetHeroDataInfo"},
    {eGameLUAInteractionType::eDC_GetBulletDataInfo, "DC_GetBulletDataInfo"},
    {eGameLUAInteractionType::eDC_GetSkillBaseDataInfo, "DC_GetSkillBaseDataInfo"},
    {eGameLUAInteractionType::eDC_GetSkillLevelDataInfo, "DC_GetSkillLevelDataInfo"},
    {eGameLUAInteractionType::eDC_GetStatusDataInfo, "DC_GetStatusDataInfo"},
};
// Ids 1 to 85 less the two without a function give 83 rows, so adding or dropping a row means
// changing this number too. Only the count is checked here: an id listed twice still compiles and
// makes Init throw at its second row.
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 83);

}  // namespace

// inMap says that an id has been registered, while fn may still be empty because the script had no
// such global. Find looks at fn alone, the duplicate check at inMap alone.
CSharpCallLuaUtil::Entry CSharpCallLuaUtil::s_table[kGameLUAInteractionTypeCount] = {};

// Scans the fixed list rather than s_table, so the answer does not depend on Init having run or on
// the global having been found. A different name passed directly to RegisitLuaFunction is not
// reflected here.
const char* CSharpCallLuaUtil::ScriptFunctionName(eGameLUAInteractionType id) {
    for (const Binding& b : kBindings)
        if (b.id == id) return b.name;
    // Reached for an id with no row, so a caller must test for null before building text from the
    // result.
    return nullptr;
}

// If a registration throws, the rows before it stay bound and the later ones stay empty.
void CSharpCallLuaUtil::Init(LuaEnv& env) {
    // Without this reset a second Init would throw at its first row, whose inMap is still set from
    // the earlier run.
    for (Entry& e : s_table) e = Entry{false, {}};
    for (const Binding& b : kBindings) RegisitLuaFunction(env, b.id, b.name);
}

// Fills the slot of one id, once; no method here clears a single slot, so rebinding an id means
// emptying the whole table first. A global missing from the script is no error at this point: the
// id is marked as registered with an empty handle, and the call forms treat it as unbound.
void CSharpCallLuaUtil::RegisitLuaFunction(LuaEnv& env, eGameLUAInteractionType id, const char* name) {
    // As unsigned, a negative id turns into a huge number (-1 becomes 4294967295), so the single
    // comparison below rejects both ends of the range.
    auto i = static_cast<uint32_t>(id);
    if (i >= static_cast<uint32_t>(kGameLUAInteractionTypeCount))
        throw std::invalid_argument("RegisitLuaFunction: callback id " +
                                    std::to_string(static_cast<int32_t>(id)) + " is out of range");
    Entry& e = s_table[i];
    // Tests inMap and not the handle, so a second registration is refused even when the first one
    // found no function.
    if (e.inMap)
        throw std::invalid_argument("RegisitLuaFunction: callback id " + std::to_string(i) +
                                    " is already in the table");
    // The lookup comes before the mark, so an exception out of it would leave the id unregistered.
    e.fn = env.GetGlobalFunction(name);
    e.inMap = true;
}

// Until the next Init, notifications are skipped, one-result queries give their defaults and
// multi-result queries throw.
void CSharpCallLuaUtil::ClearFuncation() {
    for (Entry& e : s_table) e = Entry{false, {}};
}

// The pointer leads into s_table and is not a copy: the table keeps ownership, and Init or
// ClearFuncation replaces the handle behind it. Fetch it anew for each call instead of storing it.
LuaFunction* CSharpCallLuaUtil::GetLuaFunction(eGameLUAInteractionType id) {
    return Find(id);
}

// Find ends here for a number that fits no slot. Logging and returning null, rather than throwing,
// lets the call forms go on as they do for an unbound id.
LuaFunction* CSharpCallLuaUtil::OutOfRange(eGameLUAInteractionType id) {
    Logger::LogError("CSharpCallLuaUtil: callback id {0} is out of range", static_cast<int32_t>(id));
    return nullptr;
}

// Called by the multi-result query when Find gives null. It throws the same type as a script
// error, so one handler in the caller catches both.
void CSharpCallLuaUtil::ThrowNotBound(eGameLUAInteractionType id) {
    auto i = static_cast<int32_t>(id);
    const char* name = ScriptFunctionName(id);
    std::string what = std::string(kLuaBridgeName) + ": callback not bound: " + std::to_string(i);
    // A listed id gets its function name appended, -1 ends as "-1 (id out of range)", and 12, in
    // range but without a row, ends at the bare number.
    if (name)
        what += std::string(" (") + name + ")";
    else if (i < 0 || i >= kGameLUAInteractionTypeCount)
        what += " (id out of range)";
    throw LuaException(what);
}
