#pragma once
// Voice channels for the scripts, on the voice part of the IM and voice service: joining and
// leaving channels, the channel spoken to, microphone and speaker switches, other users, music
// mixed into the voice, and the service's events (callback 57) and member changes (callback 58).
// Component singleton on its own kept object "_Saroq.VoiceTalkManager", the name the service
// sends its events to.
//
// Gated operations need the service's confirmed initialisation (event 0); before it they only ask
// for initialisation again and answer false, 0 or nothing.
//
// Event texts are outside input: one over kMaxEventBytes, or whose event or error code is not a
// decimal integer, is dropped with a warning that quotes none of it. Missing trailing fields read
// as 0 (the error code) or empty. The access token is never logged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SignleMonoBase.h"
#include "sdk/VoiceService.h"

namespace Saroq {

class VoiceTalkManager : public SignleMonoBase<VoiceTalkManager> {
    ENGINE_COMPONENT(VoiceTalkManager)

public:
    static constexpr std::string_view kFullTypeName = "Saroq.VoiceTalkManager";
    static constexpr size_t kMaxEventBytes = 4096;
    static constexpr size_t kMaxMemberChangeBytes = 64 * 1024;

    std::string strAppKey, strSecrect, strApiKey;
    int32_t mUserRole = 1;  // free talker
    bool isInit = false;

    void Init() override { SetCallBack(); }
    void SetCallBack();
    bool GetInitState() const { return isInit; }
    void InitTalkSDK(const std::string& key, const std::string& secrect, const std::string& apikey);
    bool InitTalk();
    void InitMicLevelCallback(int32_t level);
    bool JoinChannelSingleMode(const std::string& strUserID, const std::string& strChannelID,
                               int32_t userRole, bool bCheckRoomExist);
    bool JoinChannelMultiMode(const std::string& strUserID, const std::string& strChannelID,
                              bool bCheckRoomExist);
    bool SpeakToChannel(const std::string& strChannelID);
    bool LeaveChannelMultiMode(const std::string& strChannelID);
    bool LeaveChannelAll();
    bool SetWhiteUserList(const std::string& strChannelID, const std::string& strWhiteUserList);
    bool SetOutputToSpeaker(bool bOutputToSpeaker);
    void SetSpeakerMute(bool mute);
    void SetMicrophoneMute(bool mute);
    bool GetSpeakerMute();
    bool GetMicrophoneMute();
    void SetAutoSendStatus(bool bAutoSend);
    void SetVolume(uint32_t uiVolume);
    int32_t GetVolume();
    void SetUseMobileNetworkEnabled(bool bEnabled);
    bool GetUseMobileNetworkEnabled();
    bool SetOtherMicMute(const std::string& userID, bool mute);
    bool SetOtherSpeakerMute(const std::string& userID, bool mute);
    bool SetListenOtherVoice(const std::string& userID, bool isOn);
    bool PauseChannel();
    bool ResumeChannel();
    bool SetVadCallbackEnabled(bool enabled);
    bool PlayBackgroundMusic(const std::string& pFilePath, bool bRepeat);
    bool StopBackgroundMusic();
    bool SetBackgroundMusicVolume(int32_t vol);
    bool SetHeadsetMonitorOn(bool micEnabled, bool bgmEnabled);
    bool SetReverbEnabled(bool enabled);
    void SetRecordingTimeMs(uint32_t timeMs);
    void SetPlayingTimeMs(uint32_t timeMs);
    void SetServerRegion(int32_t regionId, const std::string& strExtRegionName);
    void SetServerRegion(const std::vector<std::string>& regionNames);
    void SetToken(const std::string& strToken);
    bool GetChannelUserList(const std::string& channelID, int32_t maxCount, bool notifyMemChange);
    bool SendTextMessage(const std::string& channelID, const std::string& content, int32_t requestID);
    void UnInit();

    // --- Service events (named messages)
    void OnEvent(std::string_view strParam);
    void OnMemberChange(std::string_view strParam);
    void OnRequestRestApi(std::string_view) {}
    void OnJoin() {}

    bool onMessage(std::string_view method, std::string_view arg) override;
    void onDisabled() override;
    void onQuit() override { UnInit(); }

private:
    static VoiceService& service() { return VoiceService::instance(); }
    // Gated operations: false (after a new initialisation request) until initialised.
    bool Ready();
};

}  // namespace Saroq
