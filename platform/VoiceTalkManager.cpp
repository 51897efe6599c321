/*
 * Puts the voice service behind a gate for the scripts: gated operations pass through Ready, which
 * lets them through only while isInit is set and otherwise asks for initialisation. InitTalkSDK
 * stores the keys and InitTalk sends the request, but isInit turns true only when onMessage hands
 * OnEvent a text with code 0. Leaving channels, reading the volume and UnInit go past the gate.
 * Events and member changes travel the other way, from the service into Lua.
 */
#include "platform/VoiceTalkManager.h"

#include <charconv>

#include "core/CSharpCallLuaUtil.h"
#include "engine/EngineLog.h"

namespace Saroq {

namespace {
// Accepts only a text that is a decimal integer from end to end: "-3" passes, while "+3", " 3",
// "3x" and "2147483648" (too large for int32_t) fail. from_chars stops at the "x" without an
// error, so the end pointer is checked as well. After false, out may still have been written, so
// callers must not use it.
bool ParseInt(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

void VoiceTalkManager::SetCallBack() {
    if (service().prepare()) service().setCallbackTarget(sceneObject()->name());
}

// Keeps the keys in the members because Ready repeats the request from them later. The result of
// this first request is not reported; callers learn the outcome from GetInitState or from the
// event sent to Lua.
void VoiceTalkManager::InitTalkSDK(const std::string& key, const std::string& secrect,
                                   const std::string& apikey) {
    strAppKey = key;
    strSecrect = secrect;
    strApiKey = apikey;
    InitTalk();
}

// True means already initialised or request accepted, not that voice can be used yet: isInit is
// left for OnEvent to set.
bool VoiceTalkManager::InitTalk() {
    if (isInit) return true;
    if (strAppKey.empty()) {
        EngineLog::error("暂未初始化数据APP数据：" + strAppKey);
        return false;
    }
    return service().init(strAppKey, strSecrect, 0, "", true) == VoiceCode::Success;
}

// Answers false even when the request just made succeeds, because the confirmation comes
// separately as an event. The refused operation is not queued, so the caller has to repeat it
// after event 0.
bool VoiceTalkManager::Ready() {
    if (isInit) return true;
    InitTalk();
    return false;
}

void VoiceTalkManager::InitMicLevelCallback(int32_t level) {
    if (Ready()) service().setMicLevelCallback(level);
}

bool VoiceTalkManager::JoinChannelSingleMode(const std::string& strUserID, const std::string& strChannelID,
                                             int32_t, bool bCheckRoomExist) {
    // Ready stands first, so even a call with an empty channel id asks for initialisation.
    if (!Ready() || strChannelID.empty()) return false;
    // The role argument is not used: single mode always joins as the manager's role.
    return service().joinSingle(strUserID, strChannelID, mUserRole, bCheckRoomExist) == VoiceCode::Success;
}

bool VoiceTalkManager::JoinChannelMultiMode(const std::string& strUserID, const std::string& strChannelID,
                                            bool bCheckRoomExist) {
    return Ready() && service().joinMulti(strUserID, strChannelID, bCheckRoomExist) == VoiceCode::Success;
}

bool VoiceTalkManager::SpeakToChannel(const std::string& strChannelID) {
    if (!Ready() || strChannelID.empty()) return false;
    return service().speakTo(strChannelID) == VoiceCode::Success;
}

bool VoiceTalkManager::LeaveChannelMultiMode(const std::string& strChannelID) {
    return !strChannelID.empty() && service().leaveMulti(strChannelID) == VoiceCode::Success;
}

bool VoiceTalkManager::LeaveChannelAll() {
    return service().leaveAll() == VoiceCode::Success;
}

// False covers both a closed gate and a service answer other than Success; the caller cannot tell
// them apart from the result.
bool VoiceTalkManager::SetWhiteUserList(const std::string& strChannelID,
                                        const std::string& strWhiteUserList) {
    return Ready() && service().setWhiteUserList(strChannelID, strWhiteUserList) == VoiceCode::Success;
}
bool VoiceTalkManager::SetOutputToSpeaker(bool on) {
    return Ready() && service().setOutputToSpeaker(on) == VoiceCode::Success;
}
// A setting made before initialisation is dropped, not stored for later, and the void result does
// not show it; set it again once event 0 has arrived. The other gated void setters behave the same
// way, SetToken included.
void VoiceTalkManager::SetSpeakerMute(bool mute) {
    if (Ready()) service().setSpeakerMute(mute);
}
void VoiceTalkManager::SetMicrophoneMute(bool mute) {
    if (Ready()) service().setMicrophoneMute(mute);
}
bool VoiceTalkManager::GetSpeakerMute() {
    return Ready() && service().speakerMute();
}
bool VoiceTalkManager::GetMicrophoneMute() {
    return Ready() && service().microphoneMute();
}
void VoiceTalkManager::SetAutoSendStatus(bool on) {
    if (Ready()) service().setAutoSendStatus(on);
}
void VoiceTalkManager::SetVolume(uint32_t v) {
    if (Ready()) service().setVolume(v);
}
int32_t VoiceTalkManager::GetVolume() {
    return service().volume();
}
void VoiceTalkManager::SetUseMobileNetworkEnabled(bool on) {
    if (Ready()) service().setUseMobileNetwork(on);
}
bool VoiceTalkManager::GetUseMobileNetworkEnabled() {
    return Ready() && service().useMobileNetwork();
}
bool VoiceTalkManager::SetOtherMicMute(const std::string& userID, bool mute) {
    return Ready() && service().setOtherMicMute(userID, mute) == VoiceCode::Success;
}
bool VoiceTalkManager::SetOtherSpeakerMute(const std::string& userID, bool mute) {
    return Ready() && service().setOtherSpeakerMute(userID, mute) == VoiceCode::Success;
}
bool VoiceTalkManager::SetListenOtherVoice(const std::string& userID, bool isOn) {
    return Ready() && service().setListenOtherVoice(userID, isOn) == VoiceCode::Success;
}
bool VoiceTalkManager::PauseChannel() {
    return Ready() && service().pauseChannel() == VoiceCode::Success;
}
bool VoiceTalkManager::ResumeChannel() {
    return Ready() && service().resumeChannel() == VoiceCode::Success;
}
bool VoiceTalkManager::SetVadCallbackEnabled(bool on) {
    return Ready() && service().setVadCallback(on) == VoiceCode::Success;
}
bool VoiceTalkManager::PlayBackgroundMusic(const std::string& path, bool repeat) {
    return Ready() && service().playBackgroundMusic(path, repeat) == VoiceCode::Success;
}
bool VoiceTalkManager::StopBackgroundMusic() {
    return Ready() && service().stopBackgroundMusic() == VoiceCode::Success;
}
bool VoiceTalkManager::SetBackgroundMusicVolume(int32_t vol) {
    return Ready() && service().setBackgroundMusicVolume(vol) == VoiceCode::Success;
}
bool VoiceTalkManager::SetHeadsetMonitorOn(bool mic, bool bgm) {
    return Ready() && service().setHeadsetMonitor(mic, bgm) == VoiceCode::Success;
}
bool VoiceTalkManager::SetReverbEnabled(bool on) {
    return Ready() && service().setReverb(on) == VoiceCode::Success;
}
void VoiceTalkManager::SetRecordingTimeMs(uint32_t ms) {
    if (Ready()) service().setRecordingTimeMs(ms);
}
void VoiceTalkManager::SetPlayingTimeMs(uint32_t ms) {
    if (Ready()) service().setPlayingTimeMs(ms);
}
void VoiceTalkManager::SetServerRegion(int32_t regionId, const std::string& ext) {
    if (Ready()) service().setServerRegion(regionId, ext);
}
void VoiceTalkManager::SetServerRegion(const std::vector<std::string>& names) {
    if (Ready()) service().setServerRegionNames(names);
}
void VoiceTalkManager::SetToken(const std::string& strToken) {
    if (Ready()) service().setToken(strToken);
}
bool VoiceTalkManager::GetChannelUserList(const std::string& channelID, int32_t maxCount, bool notify) {
    return Ready() && service().getChannelUserList(channelID, maxCount, notify) == VoiceCode::Success;
}
bool VoiceTalkManager::SendTextMessage(const std::string& channelID, const std::string& content,
                                       int32_t requestID) {
    return Ready() && service().sendTextMessage(channelID, content, requestID) == VoiceCode::Success;
}
void VoiceTalkManager::UnInit() {
    service().unInit();
}

// isInit is cleared here because UnInit leaves it alone; gated calls made afterwards ask for
// initialisation again.
void VoiceTalkManager::onDisabled() {
    isInit = false;
    UnInit();
}

// --- Events

bool VoiceTalkManager::onMessage(std::string_view method, std::string_view arg) {
    // Names must match exactly, case included; false tells the caller that the name is not handled
    // here. OnRequestRestApi and OnJoin count as handled although their bodies are empty.
    if (method == "OnEvent")
        OnEvent(arg);
    else if (method == "OnMemberChange")
        OnMemberChange(arg);
    else if (method == "OnRequestRestApi")
        OnRequestRestApi(arg);
    else if (method == "OnJoin")
        OnJoin();
    else
        return false;
    return true;
}

void VoiceTalkManager::OnEvent(std::string_view strParam) {
    if (strParam.size() > kMaxEventBytes) {
        EngineLog::warning("voice event dropped: " + std::to_string(strParam.size()) + " bytes");
        return;
    }
    // At most four parts: the parameter keeps any further commas.
    std::string_view parts[4];
    size_t n = 0;
    std::string_view rest = strParam;
    // Three cuts at most give four parts: "7,0,room,a,b" becomes "7", "0", "room" and "a,b". The
    // parts are views into strParam and stay valid only as long as its text does.
    while (n < 3) {
        size_t comma = rest.find(',');
        if (comma == std::string_view::npos) break;
        parts[n++] = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
    }
    parts[n++] = rest;
    int32_t code = 0, error = 0;
    // n > 1 separates a missing error code from an empty one: "7" passes with error 0, but "7," is
    // dropped because its second part is empty.
    if (!ParseInt(parts[0], code) || (n > 1 && !ParseInt(parts[1], error))) {
        EngineLog::warning("voice event dropped: its codes are not numbers");
        return;
    }
    // Set before the Lua call, so a script reacting to event 0 can already use the gated
    // operations.
    if (code == 0) isInit = true;
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eVoiceTalk_OnEvent_ToLua, code, error,
                                        std::string(parts[2]), std::string(parts[3]));
}

void VoiceTalkManager::OnMemberChange(std::string_view strParam) {
    // The limit is inclusive: 65536 bytes pass, 65537 are dropped. The text goes to Lua whole,
    // without being split.
    if (strParam.size() > kMaxMemberChangeBytes) {
        EngineLog::warning("voice member change dropped: " + std::to_string(strParam.size()) + " bytes");
        return;
    }
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eVoiceTalk_OnMemerChange_ToLua,
                                        std::string(strParam));
}

}  // namespace Saroq
