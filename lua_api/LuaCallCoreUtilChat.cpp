// The chat service (login, rooms, voice messages) and the real-time voice channels: each operation
// hands its arguments unchanged to the chat or the voice manager. The service keys come from the
// scripts at run time; none is kept here.
#include "lua_api/LuaCallCoreUtil.h"
#include "platform/ChatManager.h"
#include "platform/VoiceTalkManager.h"

namespace Saroq {

namespace {

// The single way to the voice manager for the operations below. It asks for the instance on each
// call and keeps no reference, so this layer holds no voice state of its own.
VoiceTalkManager& Voice() {
    return *VoiceTalkManager::Instance();
}
// The same for the chat manager. Chat and voice are separate services with separate set-up:
// InitChatSDK does not stand in for InitTalkSDK.
ChatManager& Chat() {
    return *ChatManager::Instance();
}

}  // namespace

void LuaCallCoreUtil::VoiceTalkManager_SetCallBack() {
    Voice().SetCallBack();
}
// All three parameters are strings, so swapping two of them still compiles; the order key, secret,
// API key must match the manager and the scripts. The chat set-up takes the same three in the same
// order.
void LuaCallCoreUtil::VoiceTalkManager_InitTalkSDK(const std::string& key, const std::string& secrect,
                                                   const std::string& apikey) {
    Voice().InitTalkSDK(key, secrect, apikey);
}
bool LuaCallCoreUtil::VoiceTalkManager_GetInitState() {
    // Reads the manager's flag directly and starts nothing, so a script can poll it after
    // VoiceTalkManager_InitTalkSDK.
    return Voice().isInit;
}
// The role stays a plain number on its way through and is not checked here, so its meaning is
// settled by the voice manager. The result is the manager's own answer, passed back unchanged.
bool LuaCallCoreUtil::VoiceTalkManager_JoinChannelSingleMode(const std::string& strUserId,
                                                             const std::string& channelId, int32_t roleType,
                                                             bool isntf) {
    return Voice().JoinChannelSingleMode(strUserId, channelId, roleType, isntf);
}
// Unlike the single mode this takes no role, and its flag concerns whether the room exists. The
// two flags are therefore not interchangeable, although both are the last argument.
bool LuaCallCoreUtil::VoiceTalkManager_JoinChannelMultiMode(const std::string& strUserID,
                                                            const std::string& strChannelID,
                                                            bool bCheckRoomExist) {
    return Voice().JoinChannelMultiMode(strUserID, strChannelID, bCheckRoomExist);
}
bool LuaCallCoreUtil::VoiceTalkManager_SpeakToChannel(const std::string& channelid) {
    return Voice().SpeakToChannel(channelid);
}
bool LuaCallCoreUtil::VoiceTalkManager_SetWhiteUserList(const std::string& strChannelID,
                                                        const std::string& strWhiteUserList) {
    return Voice().SetWhiteUserList(strChannelID, strWhiteUserList);
}
// Leaves only the named channel; VoiceTalkManager_LeaveChannelAll takes no id and covers them all.
bool LuaCallCoreUtil::VoiceTalkManager_LeaveChannelMultiMode(const std::string& channelId) {
    return Voice().LeaveChannelMultiMode(channelId);
}
bool LuaCallCoreUtil::VoiceTalkManager_LeaveChannelAll() {
    return Voice().LeaveChannelAll();
}
// The volume is unsigned here, whereas VoiceTalkManager_SetBackgroundMusicVolume takes a signed
// number. No range is applied at this level for either.
void LuaCallCoreUtil::VoiceTalkManager_SetVolume(uint32_t volume) {
    Voice().SetVolume(volume);
}
void LuaCallCoreUtil::VoiceTalkManager_SetSpeakerMute(bool mute) {
    Voice().SetSpeakerMute(mute);
}
void LuaCallCoreUtil::VoiceTalkManager_SetMicrophoneMute(bool mute) {
    Voice().SetMicrophoneMute(mute);
}
bool LuaCallCoreUtil::VoiceTalkManager_GetSpeakerMute() {
    return Voice().GetSpeakerMute();
}
bool LuaCallCoreUtil::VoiceTalkManager_GetMicrophoneMute() {
    return Voice().GetMicrophoneMute();
}
void LuaCallCoreUtil::VoiceTalkManager_UnInit() {
    Voice().UnInit();
}
void LuaCallCoreUtil::VoiceTalkManager_SetAutoSendStatus(bool bAutoSend) {
    Voice().SetAutoSendStatus(bAutoSend);
}
// The parameter carries the name of the auto-send flag, but the value goes to the mobile network
// setting. Automatic sending is changed only by VoiceTalkManager_SetAutoSendStatus above.
void LuaCallCoreUtil::VoiceTalkManager_SetUseMobileNetworkEnabled(bool bAutoSend) {
    Voice().SetUseMobileNetworkEnabled(bAutoSend);
}
// Acts on another user's microphone, named by user id, while VoiceTalkManager_SetMicrophoneMute
// takes no id. The same split holds between the two speaker operations.
bool LuaCallCoreUtil::VoiceTalkManager_SetOtherMicMute(const std::string& userID, bool mute) {
    return Voice().SetOtherMicMute(userID, mute);
}
bool LuaCallCoreUtil::VoiceTalkManager_SetVadCallbackEnabled(bool enabled) {
    return Voice().SetVadCallbackEnabled(enabled);
}
bool LuaCallCoreUtil::VoiceTalkManager_SetOtherSpeakerMute(const std::string& userID, bool mute) {
    return Voice().SetOtherSpeakerMute(userID, mute);
}
bool LuaCallCoreUtil::VoiceTalkManager_GetUseMobileNetworkEnabled() {
    return Voice().GetUseMobileNetworkEnabled();
}
bool LuaCallCoreUtil::VoiceTalkManager_SetListenOtherVoice(const std::string& userId, bool isOn) {
    return Voice().SetListenOtherVoice(userId, isOn);
}
bool LuaCallCoreUtil::VoiceTalkManager_PauseChannel() {
    return Voice().PauseChannel();
}
bool LuaCallCoreUtil::VoiceTalkManager_ResumeChannel() {
    return Voice().ResumeChannel();
}
// The bool is only the manager's answer to the request; the user list itself is not part of what
// this returns to the script.
bool LuaCallCoreUtil::VoiceTalkManager_GetChannelUserList(const std::string& channelID, int32_t maxCount,
                                                          bool notifyMemChange) {
    return Voice().GetChannelUserList(channelID, maxCount, notifyMemChange);
}
bool LuaCallCoreUtil::VoiceTalkManager_SetOutputToSpeaker(bool bOutputToSpeaker) {
    return Voice().SetOutputToSpeaker(bOutputToSpeaker);
}
bool LuaCallCoreUtil::VoiceTalkManager_PlayBackgroundMusic(const std::string& pFilePath, bool bRepeat) {
    return Voice().PlayBackgroundMusic(pFilePath, bRepeat);
}
bool LuaCallCoreUtil::VoiceTalkManager_StopBackgroundMusic() {
    return Voice().StopBackgroundMusic();
}
bool LuaCallCoreUtil::VoiceTalkManager_SetBackgroundMusicVolume(int32_t vol) {
    return Voice().SetBackgroundMusicVolume(vol);
}
// Two bools side by side: the microphone comes first and the background music second, and a swap
// would compile without complaint.
bool LuaCallCoreUtil::VoiceTalkManager_SetHeadsetMonitorOn(bool micEnabled, bool bgmEnabled) {
    return Voice().SetHeadsetMonitorOn(micEnabled, bgmEnabled);
}
void LuaCallCoreUtil::VoiceTalkManager_SetServerRegion(int32_t regionId,
                                                       const std::string& strExtRegionName) {
    Voice().SetServerRegion(regionId, strExtRegionName);
}

void LuaCallCoreUtil::ChatManager_InitChatSDK(const std::string& key, const std::string& secrect,
                                              const std::string& apikey) {
    Chat().InitChatSDK(key, secrect, apikey);
}
// Three strings in a fixed order, so mixing up password and token shows up only at run time. The
// result is the chat manager's answer, with nothing added or logged here.
bool LuaCallCoreUtil::ChatManager_Login(const std::string& userName, const std::string& password,
                                        const std::string& token) {
    return Chat().Login(userName, password, token);
}
void LuaCallCoreUtil::ChatManager_LoginOut() {
    Chat().LoginOut();
}
// The server id and server name are both strings, so a numeric id has to arrive as text. Level and
// VIP level are two neighbouring integers whose order the compiler cannot check.
void LuaCallCoreUtil::ChatManager_SetUserInfo(const std::string& playername, int32_t level, int32_t viplevel,
                                              const std::string& serverid, const std::string& servername) {
    Chat().SetUserInfo(playername, level, viplevel, serverid, servername);
}
bool LuaCallCoreUtil::ChatManager_JoinChatRoom(const std::string& roomid) {
    return Chat().JoinChatRoom(roomid);
}
bool LuaCallCoreUtil::ChatManager_LeaveChatRoom(const std::string& roomid) {
    return Chat().LeaveChatRoom(roomid);
}
// The flag is passed on to the chat manager and not remembered here, and ChatManager_OnResume
// takes no argument to match it.
void LuaCallCoreUtil::ChatManager_OnPause(bool pauseReceiveMessage) {
    Chat().OnPause(pauseReceiveMessage);
}
void LuaCallCoreUtil::ChatManager_OnResume() {
    Chat().OnResume();
}
uint64_t LuaCallCoreUtil::ChatManager_SendAudioMessage(const std::string& strRecvID, int32_t chattype,
                                                       uint64_t iRequestID) {
    // The chat manager fills the id in; whether it started the recording is not passed on.
    Chat().SendAudioMessage(strRecvID, chattype, iRequestID);
    // The parameter is this function's own copy, so the id written into it never reaches the
    // caller's variable; returning it is the only way the script learns it. A script should keep
    // the returned id and not the one it passed in.
    return iRequestID;
}
// The number is the chat manager's result code, returned as it is. ChatManager_CancleAudioMessage,
// by contrast, gives no result.
int32_t LuaCallCoreUtil::ChatManager_StopAudioMessage(const std::string& content) {
    return Chat().StopAudioMessage(content);
}
void LuaCallCoreUtil::ChatManager_CancleAudioMessage() {
    Chat().CancleAudioMessage();
}
// Takes a 64-bit request id, the same type that ChatManager_SendAudioMessage returns, and passes
// the manager's result code back. ChatManager_StopPlayAudio needs no id.
int32_t LuaCallCoreUtil::ChatManager_StartPlayAudio(uint64_t requestId) {
    return Chat().StartPlayAudio(requestId);
}
void LuaCallCoreUtil::ChatManager_StopPlayAudio() {
    Chat().StopPlayAudio();
}

}  // namespace Saroq
