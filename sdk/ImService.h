// The chat part of the IM and voice service, as the device would give it: init and login,
// rooms, text, custom and voice messages, recording, voice downloads and playback, the text
// filter and message delivery. Headless and local: no server. What the player sends is kept in
// the conversation's history; what other users send comes from the scripting side (`peer*`),
// which tests and the demo drive. Results are the service's error codes (`ImCode`); callbacks
// are queued and delivered by `poll()`, which the owner calls once per frame on the main thread.
//
// Peers are outside input: a peer message is checked (kind, id and text sizes, parameter and
// audio sizes) and one that fails is dropped and counted, never delivered. Tokens and passwords
// are kept only to be compared, never recorded in `calls()`.
//
// Not done: no network, no translation, speech recognition, location, contacts, blocking or
// history queries from a server; a recording is a fixed short clip of silence.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ImCode {
enum : int32_t {
    Success = 0,
    EngineNotInit = 1,
    NotLogin = 2,
    ParamInvalid = 3,
    AlreadyLogin = 7,
    MessageTooLong = 17,
    ReceiverTooLong = 18,
    InvalidChatType = 19,
    InvalidAppkey = 22,
    ReceiverEmpty = 26,
    RoomIDTooLong = 27,
    NotJoinRoom = 47,
    PTT_DownloadFail = 2002,
    PTT_UploadFail = 2004,
    PTT_IsSpeeching = 2007,
    PTT_FileNotExist = 2008,
    PTT_NotStartPlay = 2014,
    PTT_NotStartRecord = 2016,
};
}

struct ImMessage {
    uint64_t requestId = 0;
    int32_t chatType = 0;          // 1 private, 2 room
    int32_t kind = 1;              // 1 text, 2 custom, 5 voice (the service's message kinds 0..8)
    std::string sender, receiver;  // receiver: a user id or a room id
    std::string text;              // text, or the bytes of a custom message
    std::string param;             // the parameter text of a voice message
    std::string audio;             // the audio of a voice message
    uint32_t durationS = 0;
};

// What the service calls back (the parts the chat manager listens to; every one does nothing
// unless overridden).
class ImListener {
public:
    virtual ~ImListener() = default;
    virtual void OnLogin(int32_t errorcode, const std::string& userID) {}
    virtual void OnLogout() {}
    virtual void OnSendMessageStatus(uint64_t iRequestID, int32_t errorcode, uint32_t sendTime,
                                     bool isForbidRoom, int32_t reasonType, uint64_t forbidEndTime) {}
    virtual void OnRecvMessage(const ImMessage& message) {}
    virtual void OnStartSendAudioMessage(uint64_t iRequestID, int32_t errorcode, const std::string& strText,
                                         const std::string& strAudioPath, uint32_t iDuration) {}
    virtual void OnSendAudioMessageStatus(uint64_t iRequestID, int32_t errorcode, const std::string& strText,
                                          const std::string& strAudioPath, uint32_t iDuration,
                                          uint32_t sendTime, bool isForbidRoom, int32_t reasonType,
                                          uint64_t forbidEndTime) {}
    virtual void OnJoinRoom(int32_t errorcode, const std::string& strChatRoomID) {}
    virtual void OnLeaveRoom(int32_t errorcode, const std::string& strChatRoomID) {}
    virtual void OnUserJoinChatRoom(const std::string& strRoomID, const std::string& strUserID) {}
    virtual void OnUserLeaveChatRoom(const std::string& strRoomID, const std::string& strUserID) {}
    virtual void OnPlayCompletion(int32_t errorcode, const std::string& path) {}
    virtual void OnDownload(int32_t errorcode, const ImMessage& message, const std::string& strSavePath) {}
};

class ImService {
public:
    static constexpr size_t kMaxTextBytes = 1024;  // text and custom messages
    static constexpr size_t kMaxIdBytes = 64;      // user and room ids
    static constexpr size_t kMaxParamBytes = 256;  // a voice message's parameter text
    static constexpr size_t kMaxAudioBytes = 1 << 20;
    static constexpr size_t kHistoryKept = 200;  // per conversation
    // The service's audio folder under the temporary cache.
    static constexpr const char* kAudioFolder = "im_audio";

    static ImService& instance();

    // --- What the chat manager calls
    void setListener(ImListener* listener);          // login, message, room, play
    void setDownloadListener(ImListener* listener);  // download finished
    int32_t init(const std::string& appKey, const std::string& secret, int32_t serverZone);
    int32_t login(const std::string& user, const std::string& password, const std::string& token);
    int32_t logout();
    int32_t setUserInfo(const std::string& json);
    int32_t joinRoom(const std::string& room);
    int32_t leaveRoom(const std::string& room);
    int32_t sendText(const std::string& receiver, int32_t chatType, const std::string& text,
                     const std::string& attach, uint64_t& requestId);
    int32_t sendCustom(const std::string& receiver, int32_t chatType, const std::string& bytes,
                       uint64_t& requestId);
    int32_t sendAudio(const std::string& receiver, int32_t chatType, uint64_t& requestId);
    int32_t stopAudio(const std::string& param);
    int32_t cancelAudio();
    int32_t startRecordAudio(const std::string& receiver, int32_t chatType, const std::string& extra,
                             bool recognizeText, bool onlyRecognizeText);
    int32_t stopRecordAndSendAudio();
    int32_t cancelRecordAudio();
    int32_t setAutoDownloadAudio(bool download);
    // Writes the voice message's audio to `path` (its folder made first).
    int32_t downloadAudio(uint64_t requestId, const std::string& path);
    int32_t playAudio(const std::string& path);
    int32_t stopPlay();
    int32_t filterText(const std::string& text, std::string& filtered, int32_t& level);
    int32_t queryUserStatus(const std::string& user);
    int32_t getForbiddenSpeakInfo();
    std::string audioCachePath() const;
    void pause(bool pauseReceiveMessage);
    void resume();
    // Delivers the queued callbacks (main thread, once per frame). Paused: received messages wait.
    void poll();

    // --- Scripting (tests, the demo)
    // The next calls of `op` ("init", "login", "joinRoom", "sendText", "download", "play", ...)
    // answer `code` (0 forgets it).
    void setResult(const std::string& op, int32_t code);
    // Another user enters the room (reported when the player is in it).
    void peerJoin(const std::string& room, const std::string& user);
    // Another user sends a message; false when it is malformed (dropped and counted).
    bool peerSend(ImMessage message);
    const std::deque<ImMessage>& history(const std::string& conversation) const;
    size_t droppedMessages() const { return dropped_; }
    std::vector<std::string> calls() const { return calls_; }  // operation names, in order
    bool loggedIn() const { return loggedIn_; }
    const std::string& userInfo() const { return userInfo_; }
    bool playing() const { return !playingPath_.empty(); }
    const std::set<std::string>& rooms() const { return rooms_; }
    void setFilteredWords(std::vector<std::string> words);
    void reset();

private:
    ImService() = default;
    int32_t scripted(const char* op);
    int32_t checkSend(const std::string& receiver, int32_t chatType, size_t bytes);
    void keep(const ImMessage& m);
    std::string conversationOf(const ImMessage& m) const;
    void queue(std::function<void(ImListener&)> call, bool message = false, bool download = false);

    struct Pending {
        std::function<void(ImListener&)> call;
        bool message, download;
    };
    ImListener* listener_ = nullptr;
    ImListener* downloadListener_ = nullptr;
    bool init_ = false, loggedIn_ = false, paused_ = false, autoDownload_ = false;
    std::string user_, userInfo_;
    std::set<std::string> rooms_;
    uint64_t nextRequest_ = 1000;
    uint64_t recording_ = 0;
    ImMessage recordingMessage_;
    std::string playingPath_;
    std::map<std::string, int32_t> results_;
    std::map<uint64_t, ImMessage> messages_;  // by request id, voice messages only
    std::set<std::string> files_;             // audio files the service wrote or recorded
    std::map<std::string, std::deque<ImMessage>> history_;
    std::deque<Pending> pending_;
    std::vector<std::string> words_{"badword"};
    std::vector<std::string> calls_;
    size_t dropped_ = 0;
};
