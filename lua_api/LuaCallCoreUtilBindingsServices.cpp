// Script binding of the sound, chat and voice-channel operations: plain forwards, bound as they are.
#include "lua/LuaCallable.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

// Makes the sound operations callable from scripts, and with the function after it the chat and
// voice-channel ones, by registering addresses of U functions under fixed names. Binding has no
// audio side effects: no bank is loaded, no event is played and no SDK is started until a script
// calls an entry. The two functions share nothing but the kind of class object they fill, so
// neither relies on the other having run. Any order the operations themselves need, such as
// loading before playing, is left to the scripts and to U.
void BindSound(LuaClass<U>& c) {
    // These names carry no group prefix, so general ones such as "IsValid" and "HasEvent" sit
    // directly in the API class. Check the other Bind functions before adding a name, since every
    // entry of that class must stay distinct. Play2DEvent and Play2DEventWithVolume are two
    // separate functions rather than overloads, which lets each be bound by its bare address; a
    // script picks one by name, not by its argument count.
    c.Static("LoadBank", &U::LoadBank)
        .Static("UnloadBank", &U::UnloadBank)
        .Static("UnloadAllBank", &U::UnloadAllBank)
        .Static("LoadPickBank", &U::LoadPickBank)
        .Static("UnloadPickBank", &U::UnloadPickBank)
        .Static("LoadHeroBank", &U::LoadHeroBank)
        .Static("UnloadHeroBank", &U::UnloadHeroBank)
        .Static("CheckEventInBank", &U::CheckEventInBank)
        .Static("HasEvent", &U::HasEvent)
        .Static("PlayMusicEvent", &U::PlayMusicEvent)
        .Static("SetMusicEventVolume", &U::SetMusicEventVolume)
        .Static("StopMusicEvent", &U::StopMusicEvent)
        .Static("PlayVoiceEvent", &U::PlayVoiceEvent)
        .Static("SetVoiceEventVolume", &U::SetVoiceEventVolume)
        .Static("StopVoiceEvent", &U::StopVoiceEvent)
        .Static("SetTempBankNormallizeTime", &U::SetTempBankNormallizeTime)
        .Static("StopPlayTempBank", &U::StopPlayTempBank)
        .Static("Play2DEvent", &U::Play2DEvent)
        .Static("Play2DEventWithVolume", &U::Play2DEventWithVolume)
        .Static("SetClickVolume", &U::SetClickVolume)
        .Static("PlaySoundEventAtPos", &U::PlaySoundEventAtPos)
        .Static("Play3DEventBindPlayer", &U::Play3DEventBindPlayer)
        .Static("Play3DEventBindEffect", &U::Play3DEventBindEffect)
        .Static("SetParamValue", &U::SetParamValue)
        .Static("SetSoundVolume", &U::SetSoundVolume)
        .Static("IsValid", &U::IsValid)
        .Static("StopSoundIns", &U::StopSoundIns)
        .Static("GetVCA", &U::GetVCA)
        .Static("SetVCAVolume", &U::SetVCAVolume)
        .Static("GetVCAVolume", &U::GetVCAVolume)
        .Static("SetBUSVolume", &U::SetBUSVolume)
        .Static("GetBUSVolume", &U::GetBUSVolume)
        .Static("PlayBroadCast", &U::PlayBroadCast)
        .Static("StopPlayingBroadCast", &U::StopPlayingBroadCast)
        .Static("CheckIfPlayingBcValid", &U::CheckIfPlayingBcValid);
}

// Adds the voice-channel and chat operations to the same flat class. The VoiceTalkManager_ and
// ChatManager_ prefixes are part of each name and not nested tables, so a script writes
// ChatManager_Login as one key on the API class. The prefixes also keep similar operations apart:
// VoiceTalkManager_SetCallBack and ChatManager_Login belong to different groups though both are
// static functions of U. Keep the prefix when adding an entry, so that short names such as Login
// or OnPause stay free.
void BindChat(LuaClass<U>& c) {
    // Argument and result types are taken from the signature of each U function and are not
    // repeated here. Changing a parameter in U therefore changes what scripts must pass without
    // any edit to this table, and the compiler cannot point out the scripts affected.
    // Initialising, joining, leaving and shutting down are independent entries, and the binding
    // keeps no record of which have been called.
    c.Static("VoiceTalkManager_SetCallBack", &U::VoiceTalkManager_SetCallBack)
        .Static("VoiceTalkManager_InitTalkSDK", &U::VoiceTalkManager_InitTalkSDK)
        .Static("VoiceTalkManager_GetInitState", &U::VoiceTalkManager_GetInitState)
        .Static("VoiceTalkManager_JoinChannelSingleMode", &U::VoiceTalkManager_JoinChannelSingleMode)
        .Static("VoiceTalkManager_JoinChannelMultiMode", &U::VoiceTalkManager_JoinChannelMultiMode)
        .Static("VoiceTalkManager_SpeakToChannel", &U::VoiceTalkManager_SpeakToChannel)
        .Static("VoiceTalkManager_SetWhiteUserList", &U::VoiceTalkManager_SetWhiteUserList)
        .Static("VoiceTalkManager_LeaveChannelMultiMode", &U::VoiceTalkManager_LeaveChannelMultiMode)
        .Static("VoiceTalkManager_LeaveChannelAll", &U::VoiceTalkManager_LeaveChannelAll)
        .Static("VoiceTalkManager_SetVolume", &U::VoiceTalkManager_SetVolume)
        .Static("VoiceTalkManager_SetSpeakerMute", &U::VoiceTalkManager_SetSpeakerMute)
        .Static("VoiceTalkManager_SetMicrophoneMute", &U::VoiceTalkManager_SetMicrophoneMute)
        .Static("VoiceTalkManager_GetSpeakerMute", &U::VoiceTalkManager_GetSpeakerMute)
        .Static("VoiceTalkManager_GetMicrophoneMute", &U::VoiceTalkManager_GetMicrophoneMute)
        .Static("VoiceTalkManager_UnInit", &U::VoiceTalkManager_UnInit)
        .Static("VoiceTalkManager_SetAutoSendStatus", &U::VoiceTalkManager_SetAutoSendStatus)
        .Static("VoiceTalkManager_SetUseMobileNetworkEnabled",
                &U::VoiceTalkManager_SetUseMobileNetworkEnabled)
        .Static("VoiceTalkManager_SetOtherMicMute", &U::VoiceTalkManager_SetOtherMicMute)
        .Static("VoiceTalkManager_SetVadCallbackEnabled", &U::VoiceTalkManager_SetVadCallbackEnabled)
        .Static("VoiceTalkManager_SetOtherSpeakerMute", &U::VoiceTalkManager_SetOtherSpeakerMute)
        .Static("VoiceTalkManager_GetUseMobileNetworkEnabled",
                &U::VoiceTalkManager_GetUseMobileNetworkEnabled)
        .Static("VoiceTalkManager_SetListenOtherVoice", &U::VoiceTalkManager_SetListenOtherVoice)
        .Static("VoiceTalkManager_PauseChannel", &U::VoiceTalkManager_PauseChannel)
        .Static("VoiceTalkManager_ResumeChannel", &U::VoiceTalkManager_ResumeChannel)
        .Static("VoiceTalkManager_GetChannelUserList", &U::VoiceTalkManager_GetChannelUserList)
        .Static("VoiceTalkManager_SetOutputToSpeaker", &U::VoiceTalkManager_SetOutputToSpeaker)
        .Static("VoiceTalkManager_PlayBackgroundMusic", &U::VoiceTalkManager_PlayBackgroundMusic)
        .Static("VoiceTalkManager_StopBackgroundMusic", &U::VoiceTalkManager_StopBackgroundMusic)
        .Static("VoiceTalkManager_SetBackgroundMusicVolume", &U::VoiceTalkManager_SetBackgroundMusicVolume)
        .Static("VoiceTalkManager_SetHeadsetMonitorOn", &U::VoiceTalkManager_SetHeadsetMonitorOn)
        .Static("VoiceTalkManager_SetServerRegion", &U::VoiceTalkManager_SetServerRegion)
        .Static("ChatManager_InitChatSDK", &U::ChatManager_InitChatSDK)
        .Static("ChatManager_Login", &U::ChatManager_Login)
        .Static("ChatManager_LoginOut", &U::ChatManager_LoginOut)
        .Static("ChatManager_SetUserInfo", &U::ChatManager_SetUserInfo)
        .Static("ChatManager_JoinChatRoom", &U::ChatManager_JoinChatRoom)
        .Static("ChatManager_LeaveChatRoom", &U::ChatManager_LeaveChatRoom)
        .Static("ChatManager_OnPause", &U::ChatManager_OnPause)
        .Static("ChatManager_OnResume", &U::ChatManager_OnResume)
        .Static("ChatManager_SendAudioMessage", &U::ChatManager_SendAudioMessage)
        .Static("ChatManager_StopAudioMessage", &U::ChatManager_StopAudioMessage)
        .Static("ChatManager_CancleAudioMessage", &U::ChatManager_CancleAudioMessage)
        .Static("ChatManager_StartPlayAudio", &U::ChatManager_StartPlayAudio)
        .Static("ChatManager_StopPlayAudio", &U::ChatManager_StopPlayAudio);
}

}  // namespace LuaCallCoreUtilBindings
