// The real-time voice part of the IM and voice service, as the device would give it: channels
// (one in single mode, several in multi mode), the channel spoken to, microphone, speaker and
// volume switches, other users' switches, background music and the service's events. Headless
// and local: no audio and no server. Calls answer the service's codes (`VoiceCode`); events go
// by the engine's named message send to the object named by `setCallbackTarget`, operation
// "OnEvent" (text "event,error,channel,parameter") or "OnMemberChange" (JSON
// {"channel": id, "members": [{"user": id, "joined": bool}]}), so they arrive on the main thread
// in the next frame.
//
// Event codes: 0 initialised, 1 initialisation failed, 2 joined, 3 join failed, 4 left a channel,
// 5 left all, 6 speaking to a channel, 7 paused, 8 resumed, 9 a text message sent, 10 background
// music finished.
//
// Tokens are kept to be compared only: never in `calls()`, never logged.
//
// Not done: no voice is carried, mixed or heard; white lists, reverberation, headset monitoring and
// time stamps are only kept.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VoiceCode {
enum : int32_t {
    Success = 0,
    NotInit = 1,
    ParamInvalid = 2,
    NotInChannel = 3,
    TooManyChannels = 4,
    Fail = 10
};
}

class VoiceService {
public:
    static constexpr size_t kMaxIdBytes = 64;
    static constexpr size_t kMaxChannels = 5;

    static VoiceService& instance();

    // --- What the voice manager calls
    bool prepare();  // the device side of the service
    void setCallbackTarget(const std::string& objectName);
    int32_t init(const std::string& appKey, const std::string& secret, int32_t region,
                 const std::string& extRegion, bool requestPermission);
    void unInit();
    int32_t setMicLevelCallback(int32_t level);
    int32_t joinSingle(const std::string& user, const std::string& channel, int32_t role,
                       bool checkRoomExist);
    int32_t joinMulti(const std::string& user, const std::string& channel, bool checkRoomExist);
    int32_t speakTo(const std::string& channel);
    int32_t leaveMulti(const std::string& channel);
    int32_t leaveAll();
    int32_t setWhiteUserList(const std::string& channel, const std::string& users);
    int32_t setOutputToSpeaker(bool on);
    void setSpeakerMute(bool mute) { speakerMute_ = mute; }
    void setMicrophoneMute(bool mute) { micMute_ = mute; }
    bool speakerMute() const { return speakerMute_; }
    bool microphoneMute() const { return micMute_; }
    void setAutoSendStatus(bool on) { autoSend_ = on; }
    void setVolume(uint32_t volume) { volume_ = volume > 100 ? 100 : volume; }
    int32_t volume() const { return static_cast<int32_t>(volume_); }
    void setUseMobileNetwork(bool on) { mobileNetwork_ = on; }
    bool useMobileNetwork() const { return mobileNetwork_; }
    int32_t setOtherMicMute(const std::string& user, bool mute);
    int32_t setOtherSpeakerMute(const std::string& user, bool mute);
    int32_t setListenOtherVoice(const std::string& user, bool on);
    int32_t pauseChannel();
    int32_t resumeChannel();
    int32_t setVadCallback(bool on);
    int32_t playBackgroundMusic(const std::string& path, bool repeat);
    int32_t stopBackgroundMusic();
    int32_t setBackgroundMusicVolume(int32_t volume);
    int32_t setHeadsetMonitor(bool mic, bool bgm);
    int32_t setReverb(bool on);
    void setRecordingTimeMs(uint32_t ms) { recordingMs_ = ms; }
    void setPlayingTimeMs(uint32_t ms) { playingMs_ = ms; }
    void setServerRegion(int32_t region, const std::string& extName);
    void setServerRegionNames(const std::vector<std::string>& names);
    void setToken(const std::string& token);
    int32_t getChannelUserList(const std::string& channel, int32_t maxCount, bool notifyMemberChange);
    int32_t sendTextMessage(const std::string& channel, const std::string& content, int32_t requestId);

    // --- Scripting (tests, the demo)
    void setPrepareFails(bool fails) { prepareFails_ = fails; }
    // The event text sent after an accepted init (default "0,0,,"; empty: none).
    void setInitEvent(std::string text) { initEvent_ = std::move(text); }
    // The next calls of `op` ("init", "joinSingle", "speakTo", ...) answer `code` (0 forgets it).
    void setResult(const std::string& op, int32_t code);
    // Sends an event or member-change text as the service would (any text, malformed ones too).
    void sendEvent(const std::string& text);
    void sendMemberChange(const std::string& text);
    // Another user enters or leaves a channel the player is in (a member-change notice).
    void peerJoin(const std::string& channel, const std::string& user, bool joined = true);

    bool initialised() const { return init_; }
    const std::set<std::string>& channels() const { return channels_; }
    const std::string& speakingTo() const { return speakingTo_; }
    int32_t joinedRole() const { return role_; }
    bool hasToken() const { return !token_.empty(); }
    bool tokenIs(const std::string& token) const { return token_ == token; }
    bool paused() const { return paused_; }
    std::set<std::string> mutedMics() const { return otherMicMuted_; }
    std::vector<std::string> calls() const { return calls_; }
    void reset();

private:
    VoiceService() = default;
    int32_t scripted(const char* op);
    void event(int32_t code, int32_t error, const std::string& channel, const std::string& param);
    int32_t join(const std::string& user, const std::string& channel);
    void members(const std::string& channel, const std::string& user, bool joined);

    std::string target_;
    bool prepareFails_ = false, init_ = false, speakerMute_ = false, micMute_ = false, autoSend_ = false;
    bool mobileNetwork_ = true, paused_ = false;
    uint32_t volume_ = 100, recordingMs_ = 0, playingMs_ = 0;
    int32_t role_ = 0;
    std::string initEvent_ = "0,0,,";
    std::string user_, speakingTo_, token_;
    std::set<std::string> channels_, otherMicMuted_;
    std::map<std::string, int32_t> results_;
    std::vector<std::string> calls_;
};
