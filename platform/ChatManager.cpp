/*
 * Connects the scripts to the chat service in both directions. Calls from the game are forwarded
 * to the service and their immediate result code is mostly posted to the scripts; the later
 * outcome arrives in the On... callbacks, which pass it on as one text joined with '|'. The order
 * is Init for the listener, InitChatSDK for the keys, Login, then rooms and messages, with isInit
 * and isLogin guarding the first steps. Voice messages share dicVoice, from request id to sound
 * file, which downloads and sent recordings fill and playback reads.
 */
#include "platform/ChatManager.h"

#include <cstdio>
#include <random>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/CSharpCallLuaUtil.h"
#include "engine/DevicePaths.h"
#include "engine/EngineLog.h"
#include "resources/ConfinedPath.h"

namespace Saroq {

namespace {

struct Named {
    int32_t code;
    const char* name;
};
// These spellings reach the scripts through CodeName as part of the event texts, so correcting one
// changes what a script has to compare with. The codes have gaps, for example from 66 to 1000, so
// the position in the table is not the code.
constexpr Named kCodeNames[] = {
    {0, "Success"},
    {1, "EngineNotInit"},
    {2, "NotLogin"},
    {3, "ParamInvalid"},
    {4, "TimeOut"},
    {5, "StatusError"},
    {6, "SDKInvalid"},
    {7, "AlreadyLogin"},
    {8, "ServerError"},
    {9, "NetError"},
    {10, "LoginSessionError"},
    {11, "NotStartUp"},
    {12, "FileNotExist"},
    {13, "SendFileError"},
    {14, "UploadFailed"},
    {15, "UsernamePasswordError"},
    {16, "UserStatusError"},
    {17, "MessageTooLong"},
    {18, "ReceiverTooLong"},
    {19, "InvalidChatType"},
    {20, "InvalidReceiver"},
    {21, "UnknowError"},
    {22, "InvalidAppkey"},
    {23, "ForbiddenSpeak"},
    {24, "CreateFileFailed"},
    {25, "UnsupportFormat"},
    {26, "ReceiverEmpty"},
    {27, "RoomIDTooLong"},
    {28, "ContentInvalid"},
    {29, "NoLocationAuthrize"},
    {30, "UnknowLocation"},
    {31, "Unsupport"},
    {32, "NoAudioDevice"},
    {33, "AudioDriver"},
    {34, "DeviceStatusInvalid"},
    {35, "ResolveFileError"},
    {36, "ReadWriteFileError"},
    {37, "NoLangCode"},
    {38, "TranslateUnable"},
    {39, "SpeechAccentInvalid"},
    {40, "SpeechLanguageInvalid"},
    {41, "HasIllegalText"},
    {42, "AdvertisementMessage"},
    {43, "AlreadyBlock"},
    {44, "NotBlock"},
    {45, "MessageBlocked"},
    {46, "LocationTimeout"},
    {47, "NotJoinRoom"},
    {48, "LoginTokenInvalid"},
    {49, "CreateDirectoryFailed"},
    {50, "InitFailed"},
    {51, "Disconnect"},
    {52, "TheSameParam"},
    {53, "QueryUserInfoFail"},
    {54, "SetUserInfoFail"},
    {55, "UpdateUserOnlineStateFail"},
    {56, "NickNameTooLong"},
    {57, "SignatureTooLong"},
    {58, "NeedFriendVerify"},
    {59, "BeRefuse"},
    {60, "HasNotRegisterUserInfo"},
    {61, "AlreadyFriend"},
    {62, "NotFriend"},
    {63, "NotBlack"},
    {64, "PhotoUrlTooLong"},
    {65, "PhotoSizeTooLarge"},
    {66, "ChannelMemberOverflow"},
    {1000, "ALREADYFRIENDS"},
    {1001, "LoginInvalid"},
    {2000, "PTT_Start"},
    {2001, "PTT_Fail"},
    {2002, "PTT_DownloadFail"},
    {2003, "PTT_GetUploadTokenFail"},
    {2004, "PTT_UploadFail"},
    {2005, "PTT_NotSpeech"},
    {2006, "PTT_DeviceStatusError"},
    {2007, "PTT_IsSpeeching"},
    {2008, "PTT_FileNotExist"},
    {2009, "PTT_ReachMaxDuration"},
    {2010, "PTT_SpeechTooShort"},
    {2011, "PTT_StartAudioRecordFailed"},
    {2012, "PTT_SpeechTimeout"},
    {2013, "PTT_IsPlaying"},
    {2014, "PTT_NotStartPlay"},
    {2015, "PTT_CancelPlay"},
    {2016, "PTT_NotStartRecord"},
    {2017, "PTT_NotInit"},
    {2018, "PTT_InitFailed"},
    {2019, "PTT_Authorize"},
    {2020, "PTT_StartRecordFailed"},
    {2021, "PTT_StopRecordFailed"},
    {2022, "PTT_UnsupprtFormat"},
    {2023, "PTT_ResolveFileError"},
    {2024, "PTT_ReadWriteFileError"},
    {2025, "PTT_ConvertFileFailed"},
    {2026, "PTT_NoAudioDevice"},
    {2027, "PTT_NoDriver"},
    {2028, "PTT_StartPlayFailed"},
    {2029, "PTT_StopPlayFailed"},
    {2030, "PTT_RecognizeFailed"},
    {2031, "PTT_ShortConnectionMode"},
    {10000, "Fail"},
};

// Indexed directly by the message kind, so the order matters and the upper bound 8 in KindName has
// to grow with the list.
constexpr const char* kKindNames[] = {"Unknow", "TXT",   "CustomMesssage", "Emoji", "Image",
                                      "Voice",  "Video", "File",           "Gift"};
// Indexed by the status in OnGetMicrophoneStatus, whose upper bound 3 has to match this list.
constexpr const char* kMicNames[] = {"STATUS_AVAILABLE", "STATUS_NO_AUTHORITY", "STATUS_MUTE",
                                     "STATUS_UNAVAILABLE"};

// Kind 5 gives "Voice"; a kind outside the list, such as 9 or -1, gives its number as text instead
// of reading past the array.
std::string KindName(int32_t kind) {
    return kind >= 0 && kind <= 8 ? kKindNames[kind] : std::to_string(kind);
}

// An unsigned 64-bit decimal, digits only, no overflow.
bool ParseU64(const std::string& s, uint64_t& out) {
    // The largest 64-bit value has 20 digits, so a longer text is refused at once, even one that
    // is long only through leading zeros.
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161 the digit 5 still passes and gives exactly UINT64_MAX; for the digit
        // 6 the limit drops to 1844674407370955160 and the text is refused.
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    // Written only once the whole text has passed, so a refused text leaves the caller's value as
    // it was.
    out = v;
    return true;
}

// Builds a random GUID text from two 64-bit draws. The generator is seeded once, on the first
// call, and shared by later ones without a lock, so calls must not overlap on two threads.
std::string NewGuid() {
    static std::mt19937_64 rng{std::random_device{}()};
    uint64_t hi = rng(), lo = rng();
    // Replaces the top digit of the third group: low bits 0xABCD become 0x4BCD.
    hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
    // Forces the top two bits to 10, so the fourth group starts with 8, 9, a or b: 0xFFFF becomes
    // 0xBFFF.
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);  // variant 1
    // 32 hex digits, 4 hyphens and the closing null.
    char out[37];
    std::snprintf(out, sizeof out, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return out;
}

}  // namespace

// A code without a table entry comes back as its decimal text, so the scripts still receive
// something they can tell apart.
std::string ChatManager::CodeName(int32_t code) {
    for (const Named& n : kCodeNames)
        if (n.code == code) return n.name;
    return std::to_string(code);
}

// Registers for callbacks and loads the error texts; the service itself is started by InitChat,
// once a key is known.
void ChatManager::Init() {
    service().setListener(this);
    OnInitErrorLog();
}

// Assigns the whole map, so calling it again ends in the same content. Only some codes have a text
// here; for the others, such as 1 or 23, OnGetErrorMsg answers null.
void ChatManager::OnInitErrorLog() {
    errorLst = {{2, "未登录"},
                {17, "消息太长"},
                {18, "接收方ID过长(检查房间名)"},
                {19, "无效聊天类型(私聊、聊天室)"},
                {20, "无效用户ID（私聊接受者为数字格式ID）"},
                {21, "未知错误"},
                {22, "无效APPKEY"},
                {24, "无法创建文件"},
                {25, "不支持的文件格式"},
                {26, "接收方为空"},
                {27, "房间名太长"},
                {28, "聊天内容严重非法"},
                {30, "未知位置"},
                {31, "不支持该接口"},
                {32, "无音频设备"},
                {33, "音频驱动问题"},
                {34, "设备状态错误"},
                {35, "文件解析错误"},
                {36, "文件读写错误"},
                {37, "语言编码错误"},
                {38, "翻译接口不可用"},
                {39, "语音识别方言无效"},
                {40, "语音识别语言无效"},
                {41, "消息含非法字符"},
                {42, "消息涉嫌广告"},
                {43, "用户已经被屏蔽"},
                {44, "用户未被屏蔽"},
                {45, "消息被屏蔽"},
                {2006, "音频设备状态错误"},
                {2007, "已开启语音"},
                {2009, "达到语音最大时长限制"},
                {2010, "语音时长太短"},
                {2011, "启动语音失败"},
                {2012, "音频输入超时"},
                {2013, "正在播放"},
                {2014, "未开始播放"},
                {2015, "主动取消播放"},
                {2016, "未开始语音"}};
}

void ChatManager::onFrame() {
    service().poll();
}

void ChatManager::onDestroyed() {
    // DestroySelf has disposed already (and forgotten the instance first).
    if (_instance.get() == this) Dispose();
    // Needed on both paths, because the service was given this object's address in Init and must
    // not call it once it is gone.
    service().setListener(nullptr);
}

// --- Init and login

void ChatManager::InitChatSDK(const std::string& key, const std::string& secrect, const std::string& apikey) {
    // The keys are stored before the attempt so that Login and JoinChatRoom can repeat InitChat
    // without arguments if this one fails.
    strAppKey = key;
    strSecrect = secrect;
    strApiKey = apikey;
    InitChat();
}

bool ChatManager::InitChat() {
    // Makes repeated calls harmless: the service is started once, and after a failure isInit stays
    // false so the next call tries again.
    if (isInit) return true;
    if (strAppKey.empty()) return false;
    if (service().init(strAppKey, strSecrect, 0) != ImCode::Success) return false;
    isInit = true;
    return true;
}

bool ChatManager::Login(const std::string& userName, const std::string& password, const std::string& token) {
    if (!isInit) {
        // Even when this start succeeds, the call answers false without logging in; the caller has
        // to call Login again.
        InitChat();
        return false;
    }
    // True therefore means either already logged in or request accepted. In the second case
    // isLogin follows later, in OnLogin.
    if (isLogin) return true;
    if (userName.empty()) return false;
    int32_t code = service().login(userName, password, token);
    ShowErrorCode(code, "Login");
    return code == ImCode::Success;
}

void ChatManager::LoginOut() {
    if (!isInit) return;
    ShowErrorCode(service().logout(), "LoginOut");
}

// Also forgets which voice files were fetched, though the files stay on disk. Playing an old
// request id afterwards goes through a new download.
void ChatManager::ResetChat() {
    LoginOut();
    dicVoice.clear();
    localAndServerID.clear();
}

void ChatManager::SetUserInfo(const std::string& playername, int32_t level, int32_t viplevel,
                              const std::string& serverid, const std::string& servername) {
    // The service's user-info record (JSON; the names are written as JSON strings).
    rapidjson::StringBuffer out;
    // The writer escapes quotes and control characters, so a player name such as A"b cannot break
    // the record. Passing each length keeps a name whole even if it contains a null character.
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("nickname");
    w.String(playername.c_str(), static_cast<rapidjson::SizeType>(playername.size()));
    w.Key("level");
    w.Int(level);
    w.Key("vip_level");
    w.Int(viplevel);
    w.Key("server_area");
    w.String(servername.c_str(), static_cast<rapidjson::SizeType>(servername.size()));
    w.Key("server_area_id");
    // The id is written as a string, unlike the two levels, and goes under server_area_id while
    // the name goes under server_area; the parameters arrive in the opposite order.
    w.String(serverid.c_str(), static_cast<rapidjson::SizeType>(serverid.size()));
    w.EndObject();
    service().setUserInfo(out.GetString());
}

// --- Rooms and messages

bool ChatManager::JoinChatRoom(const std::string& strRoomId) {
    // Works like Login: the first call may only start the service, and joining needs another call.
    if (!isInit) {
        InitChat();
        return false;
    }
    // Refused without a code to the scripts; the return value is the only sign.
    if (!isLogin) return false;
    int32_t code = service().joinRoom(strRoomId);
    ShowErrorCode(code, "JoinChatRoom");
    return code == ImCode::Success;
}

// Has no init or login check of its own, so the service's code decides, and the scripts receive it
// as well. The send methods below work the same way.
bool ChatManager::LeaveChatRoom(const std::string& strRoomId) {
    int32_t code = service().leaveRoom(strRoomId);
    ShowErrorCode(code, "LeaveChatRoom");
    return code == ImCode::Success;
}

bool ChatManager::SendTextMessage(const std::string& strRecvID, int32_t chattype, const std::string& text,
                                  const std::string& strAttachParam, uint64_t& iRequestID) {
    int32_t code = service().sendText(strRecvID, chattype, text, strAttachParam, iRequestID);
    ShowErrorCode(code, "SendTextMessage");
    return code == ImCode::Success;
}

bool ChatManager::SendCustomMessage(const std::string& strRecvID, int32_t chatTpye,
                                    const std::string& strText, uint64_t& iRequestID) {
    int32_t code = service().sendCustom(strRecvID, chatTpye, strText, iRequestID);
    ShowErrorCode(code, "SendCustomMessage");
    return code == ImCode::Success;
}

bool ChatManager::SendAudioMessage(const std::string& strRecvID, int32_t chattype, uint64_t& iRequestID) {
    int32_t code = service().sendAudio(strRecvID, chattype, iRequestID);
    ShowErrorCode(code, "SendAudioMessage");
    return code == ImCode::Success;
}

int32_t ChatManager::StopAudioMessage(const std::string& strParam) {
    int32_t code = service().stopAudio(strParam);
    // Only failures are posted here, whereas ShowErrorCode posts Success too.
    if (code != ImCode::Success) OnShowError(code);
    return code;
}

void ChatManager::CancleAudioMessage() {
    service().cancelAudio();
}

// Nothing is posted to the scripts; the caller has to look at the returned code.
int32_t ChatManager::StartRecordAudio(const std::string& reciverID, int32_t chatType,
                                      const std::string& extraMsg, bool recognizeText,
                                      bool IsOpenOnlyRecognizeText) {
    return service().startRecordAudio(reciverID, chatType, extraMsg, recognizeText, IsOpenOnlyRecognizeText);
}

int32_t ChatManager::StopRecordAndSendAudio(const std::function<void(int32_t)>& callback) {
    int32_t code = service().stopRecordAndSendAudio();
    // Runs before this method returns, with the same code. The test is needed because calling an
    // empty std::function throws.
    if (callback) callback(code);
    return code;
}

int32_t ChatManager::CancleRecordAudio() {
    return service().cancelRecordAudio();
}
int32_t ChatManager::SetAutoDownloadAudioMessage(bool download) {
    return service().setAutoDownloadAudio(download);
}

// Plays the voice of a message by its request id. A known id plays its stored file; an unknown one
// is first downloaded to a new path, which is remembered so that the next call finds it.
int32_t ChatManager::StartPlayAudio(uint64_t iRequestsID) {
    int32_t code;
    if (auto it = dicVoice.find(iRequestsID); it != dicVoice.end()) {
        code = service().playAudio(it->second);
    } else {
        const std::string path = GetVoicePath();
        // An empty path means GetVoicePath was refused, so the service is not asked and the
        // failure is reported as a download error.
        code = path.empty() ? ImCode::PTT_DownloadFail : service().downloadAudio(iRequestsID, path);
        if (code == ImCode::Success) {
            // Stored only after the download call was accepted; otherwise a later call would take
            // the first branch with a path that was never requested.
            dicVoice[iRequestsID] = path;
            service().playAudio(path);
            return 0;
        }
    }
    ShowErrorCode(code, "StartPlayAudio");
    OnShowError(code);
    return code;
}

void ChatManager::StopPlayAudio() {
    ShowErrorCode(service().stopPlay(), "StopPlayAudio");
}

// Replaces the text in place with the filtered one and returns the level, which is 0 unless the
// service writes another value.
int32_t ChatManager::GetFilterText(std::string& strText) {
    std::string filtered;
    int32_t level = 0;
    service().filterText(strText, filtered, level);
    strText = filtered;
    return level;
}

void ChatManager::QueryUserStatus(const std::string& strUserId) {
    ShowErrorCode(service().queryUserStatus(strUserId), "QueryUserStatus");
}
void ChatManager::GetForbiddenSpeakInfo() {
    ShowErrorCode(service().getForbiddenSpeakInfo(), "GetForbiddenSpeakInfo");
}
std::string ChatManager::GetAudioCachePath() {
    return service().audioCachePath();
}
void ChatManager::OnPause(bool pauseReceiveMessage) {
    service().pause(pauseReceiveMessage);
}
void ChatManager::OnResume() {
    service().resume();
}

// --- Voice memory

void ChatManager::AddVoiceDic(uint64_t iRequestID, const std::string& voicepath) {
    // A second path for the same id replaces the first.
    dicVoice[iRequestID] = voicepath;
}
bool ChatManager::IsHaveVoiceKey(uint64_t iRequestID) const {
    return dicVoice.count(iRequestID) > 0;
}
void ChatManager::RemoveVoiceDic(uint64_t iRequestID) {
    // Drops the entry only; the sound file stays on disk.
    dicVoice.erase(iRequestID);
}
bool ChatManager::TryGetVoicePath(uint64_t key, std::string& path) const {
    auto it = dicVoice.find(key);
    // On a miss the caller's path is emptied, so an old value cannot be mistaken for a result.
    path = it == dicVoice.end() ? std::string() : it->second;
    return it != dicVoice.end();
}

void ChatManager::OnSetServerID(const std::string& parm, uint64_t serverID) {
    uint64_t local = 0;
    // Links the sender's local id, received as text, to the service's id. With parm "17" and
    // serverID 9001, OnGetServerID(17) answers 9001; "17a", an empty text and "0" are ignored.
    if (ParseU64(parm, local) && local != 0) localAndServerID[local] = serverID;
}

// Answers 0 for an id that was never linked, so 0 has to be treated as not found.
uint64_t ChatManager::OnGetServerID(uint64_t localID) const {
    auto it = localAndServerID.find(localID);
    return it == localAndServerID.end() ? 0 : it->second;
}

// The pointer leads into errorLst, so it must not be kept across a new OnInitErrorLog, which
// replaces the entries.
const std::string* ChatManager::OnGetErrorMsg(int32_t code) const {
    auto it = errorLst.find(code);
    return it == errorLst.end() ? nullptr : &it->second;
}

// Makes a fresh name in the temporary cache on each call, so two downloads do not share a file. It
// only builds the path; an empty result means the join was refused and callers must check for it.
std::string ChatManager::GetVoicePath() {
    std::string why;
    auto path = ConfinedPath::Join(DevicePaths::temporaryCache() + "/",
                                   std::string(kVoiceFolder) + "/" + NewGuid() + ".wav", &why);
    if (!path) {
        EngineLog::error("chat voice path: " + why);
        return {};
    }
    return *path;
}

// --- To the scripts

void ChatManager::ReceiveMsgToLua(const std::vector<std::string>& param) {
    // The buffer is a member reused by each message, so it has to be emptied first.
    n_sbInfo.clear();
    for (size_t i = 0; i < param.size(); ++i) {
        // Puts the separator between parts only: {"OnJoinRoom", "Success", "r1"} becomes
        // OnJoinRoom|Success|r1. The event name comes first so the scripts can choose a handler by
        // it.
        if (i) n_sbInfo += '|';
        n_sbInfo += param[i];
    }
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eChat_OnEventMsgCode_ToLua, n_sbInfo);
}

void ChatManager::ShowErrorCode(int32_t errorcode, const std::string&) {
    OnShowError(errorcode);
}

// Sends the bare number, while the event texts carry the name from CodeName; the scripts see the
// same code in two forms.
void ChatManager::OnShowError(int32_t code) {
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eChat_OnErrorCode_ToLua, code);
}

// --- Service callbacks

void ChatManager::OnLogin(int32_t errorcode, const std::string& userID) {
    // A failed login leaves isLogin and strChatID untouched, but the scripts still get the event
    // with the code's name.
    if (errorcode == ImCode::Success) {
        strChatID = userID;
        isLogin = true;
    }
    ReceiveMsgToLua({"OnLogin", CodeName(errorcode), userID});
}

void ChatManager::OnLogout() {
    // Runs before the event goes out, so the voice and id maps are already empty when the scripts
    // react to it.
    ResetChat();
    ReceiveMsgToLua({"OnLogout"});
}

// Passes on only the request id; the status values of the callback do not reach the scripts.
void ChatManager::OnSendMessageStatus(uint64_t iRequestID, int32_t, uint32_t, bool, int32_t, uint64_t) {
    ReceiveMsgToLua({"OnSendMessageStatus", std::to_string(iRequestID)});
}

void ChatManager::OnRecvMessage(const ImMessage& message) {
    // 5 is the position of "Voice" in kKindNames. The sound is requested right on arrival, so a
    // later StartPlayAudio can use the stored path.
    if (message.kind == 5) {
        const std::string path = GetVoicePath();
        int32_t code =
            path.empty() ? ImCode::PTT_DownloadFail : service().downloadAudio(message.requestId, path);
        if (code == ImCode::Success) {
            // For a voice message, param carries the sender's local id; a text that is not a
            // number adds no link, but the path is still stored.
            OnSetServerID(message.param, message.requestId);
            dicVoice[message.requestId] = path;
        }
        ShowErrorCode(code, "OnRecvMessage");
        OnShowError(code);
    }
    // Sent for a voice whose download failed too. The scripts get kind, sender and request id, not
    // the content.
    ReceiveMsgToLua(
        {"OnRecvMessage", KindName(message.kind), message.sender, std::to_string(message.requestId)});
}

void ChatManager::OnStartSendAudioMessage(uint64_t iRequestID, int32_t, const std::string&,
                                          const std::string&, uint32_t) {
    ReceiveMsgToLua({"OnStartSendAudioMessage", std::to_string(iRequestID)});
}

void ChatManager::OnSendAudioMessageStatus(uint64_t iRequestID, int32_t errorcode, const std::string&,
                                           const std::string& strAudioPath, uint32_t, uint32_t, bool, int32_t,
                                           uint64_t) {
    // The sender's own recording is already on disk, so keeping its path lets StartPlayAudio play
    // it without a download.
    if (errorcode == ImCode::Success)
        dicVoice[iRequestID] = strAudioPath;
    else
        OnShowError(errorcode);
    ReceiveMsgToLua({"OnSendAudioMessageStatus", std::to_string(iRequestID)});
}

void ChatManager::OnStopAudioSpeechStatus(int32_t, uint64_t iRequestID, const std::string&, uint32_t,
                                          uint32_t, const std::string&, const std::string&) {
    ReceiveMsgToLua({"OnStopAudioSpeechStatus", std::to_string(iRequestID)});
}

void ChatManager::OnTranslateTextComplete(int32_t, uint32_t requestID, const std::string& text,
                                          const std::string&) {
    ReceiveMsgToLua({"OnTranslateTextComplete", std::to_string(requestID), text});
}

void ChatManager::OnJoinRoom(int32_t errorcode, const std::string& strChatRoomID) {
    ReceiveMsgToLua({"OnJoinRoom", CodeName(errorcode), strChatRoomID});
}
void ChatManager::OnLeaveRoom(int32_t errorcode, const std::string& strChatRoomID) {
    ReceiveMsgToLua({"OnLeaveRoom", CodeName(errorcode), strChatRoomID});
}
void ChatManager::OnLeaveAllRooms(int32_t errorcode) {
    ReceiveMsgToLua({"OnLeaveAllRooms", CodeName(errorcode)});
}
void ChatManager::OnUserJoinChatRoom(const std::string& strRoomID, const std::string& strUserID) {
    ReceiveMsgToLua({"OnUserJoinChatRoom", strRoomID, strUserID});
}
void ChatManager::OnUserLeaveChatRoom(const std::string& strRoomID, const std::string& strUserID) {
    ReceiveMsgToLua({"OnUserLeaveChatRoom", strRoomID, strUserID});
}
void ChatManager::OnGetRoomMemberCount(int32_t errorcode, const std::string& strRoomID, uint32_t count) {
    ReceiveMsgToLua({"OnGetRoomMemberCount", CodeName(errorcode), strRoomID, std::to_string(count)});
}
void ChatManager::OnPlayCompletion(int32_t errorcode, const std::string& path) {
    ReceiveMsgToLua({"OnPlayCompletion", CodeName(errorcode), path});
}
void ChatManager::OnGetMicrophoneStatus(int32_t status) {
    // The range test guards the array; a status such as 4 is sent as "4".
    ReceiveMsgToLua(
        {"OnGetMicrophoneStatus", status >= 0 && status <= 3 ? kMicNames[status] : std::to_string(status)});
}
void ChatManager::OnDownload(int32_t errorcode, const ImMessage& message, const std::string& strSavePath) {
    ShowErrorCode(errorcode, "OnDownload");
    // Replaces the path chosen when the download was requested with the one the service reports.
    if (errorcode == ImCode::Success) dicVoice[message.requestId] = strSavePath;
}

}  // namespace Saroq
