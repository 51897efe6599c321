#pragma once
// The chat part of the IM and voice service for the scripts: init and login, rooms, text, custom
// and voice messages, recording, playback and the memory of downloaded voice files. Every service
// callback the game cares about becomes one "|"-joined text for the scripts (callback 60; fields
// are not escaped), result codes go to them as numbers (callback 59). Component singleton on its
// own kept object; the service's callbacks arrive from its per-frame poll, run here each frame.
//
// Peer texts and ids arrive already bounded by the service; tokens and passwords are never logged.
// Voice files go to the temporary cache's "chat_voice" folder under a new random name each, and
// are never deleted here.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/SignleMonoBase.h"
#include "sdk/ImService.h"

namespace Saroq {

class ChatManager : public SignleMonoBase<ChatManager>, public ImListener {
    ENGINE_COMPONENT(ChatManager)

public:
    static constexpr std::string_view kFullTypeName = "Saroq.ChatManager";
    static constexpr const char* kVoiceFolder = "chat_voice";

    std::string strChatID;
    bool isInit = false;
    bool isLogin = false;
    std::string strAppKey, strSecrect, strApiKey;
    std::string n_sbInfo;
    std::map<uint64_t, std::string> dicVoice;
    std::map<uint64_t, uint64_t> localAndServerID;
    std::map<int32_t, std::string> errorLst;

    void Init() override;
    void Dispose() override { ResetChat(); }
    void OnApplicationQuit() { ResetChat(); }

    void InitChatSDK(const std::string& key, const std::string& secrect, const std::string& apikey);
    bool InitChat();
    bool Login(const std::string& userName, const std::string& password, const std::string& token);
    void LoginOut();
    void ResetChat();
    void SetUserInfo(const std::string& playername, int32_t level, int32_t viplevel,
                     const std::string& serverid, const std::string& servername);
    bool JoinChatRoom(const std::string& strRoomId);
    bool LeaveChatRoom(const std::string& strRoomId);
    bool SendTextMessage(const std::string& strRecvID, int32_t chattype, const std::string& text,
                         const std::string& strAttachParam, uint64_t& iRequestID);
    bool SendCustomMessage(const std::string& strRecvID, int32_t chatTpye, const std::string& strText,
                           uint64_t& iRequestID);
    bool SendAudioMessage(const std::string& strRecvID, int32_t chattype, uint64_t& iRequestID);
    int32_t StopAudioMessage(const std::string& strParam);
    void CancleAudioMessage();
    int32_t StartRecordAudio(const std::string& reciverID, int32_t chatType, const std::string& extraMsg,
                             bool recognizeText, bool IsOpenOnlyRecognizeText);
    int32_t StopRecordAndSendAudio(const std::function<void(int32_t)>& callback);
    int32_t CancleRecordAudio();
    int32_t SetAutoDownloadAudioMessage(bool download);
    int32_t StartPlayAudio(uint64_t iRequestsID);
    void StopPlayAudio();
    int32_t GetFilterText(std::string& strText);
    void QueryUserStatus(const std::string& strUserId);
    void GetForbiddenSpeakInfo();
    std::string GetAudioCachePath();
    void OnPause(bool pauseReceiveMessage);
    void OnResume();
    void AddVoiceDic(uint64_t iRequestID, const std::string& voicepath);
    bool IsHaveVoiceKey(uint64_t iRequestID) const;
    void RemoveVoiceDic(uint64_t iRequestID);
    bool TryGetVoicePath(uint64_t key, std::string& path) const;
    void OnSetServerID(const std::string& parm, uint64_t serverID);
    uint64_t OnGetServerID(uint64_t localID) const;
    // The display text, or none (nullopt as an empty optional text).
    const std::string* OnGetErrorMsg(int32_t code) const;
    std::string GetVoicePath();

    void ReceiveMsgToLua(const std::vector<std::string>& param);
    void ShowErrorCode(int32_t errorcode, const std::string& strFunName);
    void OnShowError(int32_t code);
    // The name of a service code ("NotLogin"), or its decimal number.
    static std::string CodeName(int32_t code);

    // --- Service callbacks
    void OnLogin(int32_t errorcode, const std::string& userID) override;
    void OnLogout() override;
    void OnSendMessageStatus(uint64_t iRequestID, int32_t errorcode, uint32_t sendTime, bool isForbidRoom,
                             int32_t reasonType, uint64_t forbidEndTime) override;
    void OnRecvMessage(const ImMessage& message) override;
    void OnStartSendAudioMessage(uint64_t iRequestID, int32_t errorcode, const std::string& strText,
                                 const std::string& strAudioPath, uint32_t iDuration) override;
    void OnSendAudioMessageStatus(uint64_t iRequestID, int32_t errorcode, const std::string& strText,
                                  const std::string& strAudioPath, uint32_t iDuration, uint32_t sendTime,
                                  bool isForbidRoom, int32_t reasonType, uint64_t forbidEndTime) override;
    void OnStopAudioSpeechStatus(int32_t errorcode, uint64_t iRequestID, const std::string& strDownloadURL,
                                 uint32_t iDuration, uint32_t iFileSize, const std::string& strLocalPath,
                                 const std::string& strText);
    void OnTranslateTextComplete(int32_t errorcode, uint32_t requestID, const std::string& text,
                                 const std::string& destLangCode);
    void OnJoinRoom(int32_t errorcode, const std::string& strChatRoomID) override;
    void OnLeaveRoom(int32_t errorcode, const std::string& strChatRoomID) override;
    void OnLeaveAllRooms(int32_t errorcode);
    void OnUserJoinChatRoom(const std::string& strRoomID, const std::string& strUserID) override;
    void OnUserLeaveChatRoom(const std::string& strRoomID, const std::string& strUserID) override;
    void OnGetRoomMemberCount(int32_t errorcode, const std::string& strRoomID, uint32_t count);
    void OnPlayCompletion(int32_t errorcode, const std::string& path) override;
    void OnGetMicrophoneStatus(int32_t status);
    void OnDownload(int32_t errorcode, const ImMessage& message, const std::string& strSavePath) override;

    // The service's per-frame poll (its callbacks run here), quit and destruction.
    void onFrame() override;
    void onQuit() override { OnApplicationQuit(); }
    void onDestroyed() override;

private:
    static ImService& service() { return ImService::instance(); }
    void OnInitErrorLog();
};

}  // namespace Saroq
