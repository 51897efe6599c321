// Script bindings of the chat and voice-channel managers: every public operation and the plain
// fields. Out and ref arguments come back as extra results (ok, requestId). The voice path map
// and the id map are reached through their operations only (no map field binding).
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "platform/ChatManager.h"
#include "platform/PlatformBindings.h"
#include "platform/VoiceTalkManager.h"

namespace PlatformBindings {

// Fills one script environment with both managers; Bind calls it for each environment. The quoted
// names are what scripts look up, and they are independent of the C++ identifiers. A renamed
// member must therefore keep its string, and spellings such as CancleRecordAudio or strSecrect
// belong to the script interface. A plain member pointer is enough for most entries. Lambdas spell
// out the calls with a non-const reference, or give scripts another signature than the C++ method
// has.
void BindChatAndVoice(LuaEnv& env) {
    using C = Saroq::ChatManager;
    // Scripts fetch the object through Instance and call the methods on it. Fields are bound by
    // member pointer, so access touches the member itself and runs no manager code: isLogin is a
    // flag to look at, while Login does the work. A send with request id 42 that succeeds gives
    // the script true and 42. StopRecordAndSendAudio takes no argument from scripts; its callback
    // is passed as nullptr, so the int32_t result is all that the call itself returns. The service
    // callbacks such as OnRecvMessage are not bound, since the service calls them and not the
    // scripts.
    LuaClass<C>(env, "Saroq.ChatManager")
        .Static("Instance", [] { return C::Instance(); })
        .Field("strChatID", &C::strChatID)
        .Field("isInit", &C::isInit)
        .Field("isLogin", &C::isLogin)
        .Field("strAppKey", &C::strAppKey)
        .Field("strSecrect", &C::strSecrect)
        .Field("strApiKey", &C::strApiKey)
        .Method("InitChatSDK", &C::InitChatSDK)
        .Method("InitChat", &C::InitChat)
        .Method("Login", &C::Login)
        .Method("LoginOut", &C::LoginOut)
        .Method("ResetChat", &C::ResetChat)
        .Method("SetUserInfo", &C::SetUserInfo)
        .Method("JoinChatRoom", &C::JoinChatRoom)
        .Method("LeaveChatRoom", &C::LeaveChatRoom)
        .Method("SendTextMessage",
                [](C& c, const std::string& recv, int32_t type, const std::string& text,
                   const std::string& attach,
                   uint64_t& id) { return c.SendTextMessage(recv, type, text, attach, id); })
        .Method("SendCustomMessage", [](C& c, const std::string& recv, int32_t type, const std::string& text,
                                        uint64_t& id) { return c.SendCustomMessage(recv, type, text, id); })
        .Method("SendAudioMessage", [](C& c, const std::string& recv, int32_t type,
                                       uint64_t& id) { return c.SendAudioMessage(recv, type, id); })
        .Method("StopAudioMessage", &C::StopAudioMessage)
        .Method("CancleAudioMessage", &C::CancleAudioMessage)
        .Method("StartRecordAudio", &C::StartRecordAudio)
        .Method("StopRecordAndSendAudio", [](C& c) { return c.StopRecordAndSendAudio(nullptr); })
        .Method("CancleRecordAudio", &C::CancleRecordAudio)
        .Method("SetAutoDownloadAudioMessage", &C::SetAutoDownloadAudioMessage)
        .Method("StartPlayAudio", &C::StartPlayAudio)
        .Method("StopPlayAudio", &C::StopPlayAudio)
        .Method("GetFilterText",
                [](C& c, const std::string& in, std::string& out) {
                    // The input must be copied before the call, because GetFilterText has one
                    // string parameter that serves as both source and result.
                    out = in;  // a ref argument: read here, handed back as an extra result
                    // The script gets the result code first and the text second. If the method
                    // leaves the string alone, the second result is the caller's own input, not an
                    // empty string.
                    return c.GetFilterText(out);
                })
        .Method("QueryUserStatus", &C::QueryUserStatus)
        .Method("GetForbiddenSpeakInfo", &C::GetForbiddenSpeakInfo)
        .Method("GetAudioCachePath", &C::GetAudioCachePath)
        .Method("OnPause", &C::OnPause)
        .Method("OnResume", &C::OnResume)
        .Method("AddVoiceDic", &C::AddVoiceDic)
        .Method("IsHaveVoiceKey", &C::IsHaveVoiceKey)
        .Method("RemoveVoiceDic", &C::RemoveVoiceDic)
        .Method("TryGetVoicePath",
                [](C& c, uint64_t key, std::string& path) { return c.TryGetVoicePath(key, path); })
        .Method("OnSetServerID", &C::OnSetServerID)
        .Method("OnGetServerID", &C::OnGetServerID)
        .Method("OnGetErrorMsg",
                [](C& c, int32_t code) {
                    // Null means that the code has no display text, so the pointer must be tested
                    // before it is read.
                    const std::string* t = c.OnGetErrorMsg(code);
                    // The text is copied, so the script's value does not depend on how long the
                    // manager keeps its string. A missing text becomes nullopt, which stays
                    // distinct from a text that exists but is empty.
                    return t ? std::optional<std::string>(*t) : std::nullopt;
                })
        .Method("GetVoicePath", &C::GetVoicePath)
        .Method("ReceiveMsgToLua", &C::ReceiveMsgToLua)
        .Method("ShowErrorCode", &C::ShowErrorCode)
        .Method("OnShowError", &C::OnShowError);

    using V = Saroq::VoiceTalkManager;
    // Names are registered per class, so SendTextMessage here does not clash with the chat
    // manager's. The three key fields also belong to this object alone; setting them on the chat
    // manager does not fill them here. SetServerRegion has two C++ overloads, and a bare member
    // pointer would be ambiguous, so LuaOverloads holds one lambda for each: a number with a
    // string reaches the first, a list of strings the second. Overloading another bound method
    // would need the same treatment.
    LuaClass<V>(env, "Saroq.VoiceTalkManager")
        .Static("Instance", [] { return V::Instance(); })
        .Field("strAppKey", &V::strAppKey)
        .Field("strSecrect", &V::strSecrect)
        .Field("strApiKey", &V::strApiKey)
        .Method("SetCallBack", &V::SetCallBack)
        .Method("GetInitState", &V::GetInitState)
        .Method("InitTalkSDK", &V::InitTalkSDK)
        .Method("InitTalk", &V::InitTalk)
        .Method("InitMicLevelCallback", &V::InitMicLevelCallback)
        .Method("JoinChannelSingleMode", &V::JoinChannelSingleMode)
        .Method("JoinChannelMultiMode", &V::JoinChannelMultiMode)
        .Method("SpeakToChannel", &V::SpeakToChannel)
        .Method("LeaveChannelMultiMode", &V::LeaveChannelMultiMode)
        .Method("LeaveChannelAll", &V::LeaveChannelAll)
        .Method("SetWhiteUserList", &V::SetWhiteUserList)
        .Method("SetOutputToSpeaker", &V::SetOutputToSpeaker)
        .Method("SetSpeakerMute", &V::SetSpeakerMute)
        .Method("SetMicrophoneMute", &V::SetMicrophoneMute)
        .Method("GetSpeakerMute", &V::GetSpeakerMute)
        .Method("GetMicrophoneMute", &V::GetMicrophoneMute)
        .Method("SetAutoSendStatus", &V::SetAutoSendStatus)
        .Method("SetVolume", &V::SetVolume)
        .Method("GetVolume", &V::GetVolume)
        .Method("SetUseMobileNetworkEnabled", &V::SetUseMobileNetworkEnabled)
        .Method("GetUseMobileNetworkEnabled", &V::GetUseMobileNetworkEnabled)
        .Method("SetOtherMicMute", &V::SetOtherMicMute)
        .Method("SetOtherSpeakerMute", &V::SetOtherSpeakerMute)
        .Method("SetListenOtherVoice", &V::SetListenOtherVoice)
        .Method("PauseChannel", &V::PauseChannel)
        .Method("ResumeChannel", &V::ResumeChannel)
        .Method("SetVadCallbackEnabled", &V::SetVadCallbackEnabled)
        .Method("PlayBackgroundMusic", &V::PlayBackgroundMusic)
        .Method("StopBackgroundMusic", &V::StopBackgroundMusic)
        .Method("SetBackgroundMusicVolume", &V::SetBackgroundMusicVolume)
        .Method("SetHeadsetMonitorOn", &V::SetHeadsetMonitorOn)
        .Method("SetReverbEnabled", &V::SetReverbEnabled)
        .Method("SetRecordingTimeMs", &V::SetRecordingTimeMs)
        .Method("SetPlayingTimeMs", &V::SetPlayingTimeMs)
        .Method(
            "SetServerRegion",
            LuaOverloads([](V& v, int32_t region, const std::string& ext) { v.SetServerRegion(region, ext); },
                         [](V& v, const std::vector<std::string>& names) { v.SetServerRegion(names); }))
        .Method("SetToken", &V::SetToken)
        .Method("GetChannelUserList", &V::GetChannelUserList)
        .Method("SendTextMessage", &V::SendTextMessage)
        .Method("UnInit", &V::UnInit);
}

}  // namespace PlatformBindings
