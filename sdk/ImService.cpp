/*
 * Simulates a chat and voice service in memory, using files only for recorded and downloaded
 * audio. A typical request first goes through scripted(), which logs its name and may answer with
 * a preset code; otherwise it is checked, changes the state and queues a callback. Callbacks wait
 * in pending_ until poll() hands them to one of two listeners, so a caller has its return value
 * before its listener hears the outcome. A session runs init, login, joinRoom, then room messages.
 * Request ids tie a send to its status callback and to stored audio.
 */
#include "sdk/ImService.h"

#include "engine/DevicePaths.h"
#include "engine/Engine.h"
#include "engine/FileWrite.h"

namespace {
// The lead byte gives n, the number of continuation bytes that must follow; 9 marks a byte that
// cannot lead. For C3 A9, n is 1, A9 fits the 10xxxxxx pattern and i moves on by 2. An empty
// string passes.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80             ? 0
                         : (c & 0xE0) == 0xC0 ? 1
                         : (c & 0xF0) == 0xE0 ? 2
                         : (c & 0xF8) == 0xF0 ? 3
                                              : 9;
        // i is below s.size() here, so the unsigned subtraction cannot wrap. It counts the bytes
        // after the lead, and a sequence cut off at the end is refused before s[i + k] is read.
        if (n == 9 || s.size() - i - 1 < n) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}
bool plainId(const std::string& s) {
    if (s.empty() || s.size() > ImService::kMaxIdBytes) return false;
    // Unsigned, because where char is signed the bytes from 0x80 up would be negative and fall
    // under the c < 0x20 test, refusing non-ASCII ids.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return validUtf8(s);
}
}  // namespace

ImService& ImService::instance() {
    static ImService* s = [] {
        auto* p = new ImService();
        // Added once, inside the static's initialiser; the object is never deleted, so the
        // captured pointer stays valid.
        Engine::addResetHook([p] { p->reset(); });
        return p;
    }();
    return *s;
}

// Also drops both listeners, the queued callbacks and the scripted results, and takes the request
// counter back to 1000, so listeners must be set again afterwards.
void ImService::reset() {
    *this = ImService();
}

void ImService::setListener(ImListener* l) {
    listener_ = l;
}
void ImService::setDownloadListener(ImListener* l) {
    downloadListener_ = l;
}

// Logs the call even when it is then refused. Zero means nothing is scripted and the caller goes
// on with its own checks; other codes are returned before the caller changes any state.
int32_t ImService::scripted(const char* op) {
    calls_.push_back(op);
    auto it = results_.find(op);
    return it == results_.end() ? 0 : it->second;
}

void ImService::setResult(const std::string& op, int32_t code) {
    if (code == 0)
        results_.erase(op);
    else
        results_[op] = code;
}

void ImService::queue(std::function<void(ImListener&)> call, bool message, bool download) {
    pending_.push_back({std::move(call), message, download});
}

void ImService::poll() {
    std::deque<Pending> now;
    // Swapped out first: a callback may queue more, which then waits for the next poll instead of
    // growing the deque being walked.
    now.swap(pending_);
    for (auto& p : now) {
        if (paused_ && p.message) {
            pending_.push_back(std::move(p));  // held until resume
            continue;
        }
        ImListener* l = p.download ? downloadListener_ : listener_;
        // With no listener set the callback is dropped, not kept for a later one.
        if (l) p.call(*l);
    }
}

int32_t ImService::init(const std::string& appKey, const std::string& secret, int32_t) {
    if (int32_t c = scripted("init")) return c;
    if (appKey.empty()) return ImCode::InvalidAppkey;
    init_ = true;
    return ImCode::Success;
}

int32_t ImService::login(const std::string& user, const std::string&, const std::string&) {
    if (int32_t c = scripted("login")) return c;
    if (!init_) return ImCode::EngineNotInit;
    if (loggedIn_) return ImCode::AlreadyLogin;
    if (!plainId(user)) return ImCode::ParamInvalid;
    loggedIn_ = true;
    user_ = user;
    // user is captured by value, since a logout may clear user_ before poll() runs this.
    queue([user](ImListener& l) { l.OnLogin(ImCode::Success, user); });
    return ImCode::Success;
}

int32_t ImService::logout() {
    if (int32_t c = scripted("logout")) return c;
    // Logged out already: no second logout callback, so a listener that logs out on the
    // callback does not start a loop.
    if (!loggedIn_) return ImCode::NotLogin;
    loggedIn_ = false;
    rooms_.clear();
    user_.clear();
    queue([](ImListener& l) { l.OnLogout(); });
    return ImCode::Success;
}

int32_t ImService::setUserInfo(const std::string& json) {
    if (int32_t c = scripted("setUserInfo")) return c;
    if (!loggedIn_) return ImCode::NotLogin;
    userInfo_ = json;
    return ImCode::Success;
}

int32_t ImService::joinRoom(const std::string& room) {
    if (int32_t c = scripted("joinRoom")) return c;
    if (!loggedIn_) return ImCode::NotLogin;
    if (room.empty()) return ImCode::ReceiverEmpty;
    if (room.size() > kMaxIdBytes) return ImCode::RoomIDTooLong;
    if (!plainId(room)) return ImCode::ParamInvalid;
    rooms_.insert(room);
    queue([room](ImListener& l) { l.OnJoinRoom(ImCode::Success, room); });
    return ImCode::Success;
}

int32_t ImService::leaveRoom(const std::string& room) {
    if (int32_t c = scripted("leaveRoom")) return c;
    // erase returns how many entries it removed, so it is check and removal in one; after a logout
    // rooms_ is empty and the answer is NotJoinRoom.
    if (!rooms_.erase(room)) return ImCode::NotJoinRoom;
    queue([room](ImListener& l) { l.OnLeaveRoom(ImCode::Success, room); });
    return ImCode::Success;
}

// Shared by the three kinds of send. The order decides the code: a 65-byte receiver gives
// ReceiverTooLong, though plainId would refuse it too, and membership comes last, for rooms only.
int32_t ImService::checkSend(const std::string& receiver, int32_t chatType, size_t bytes) {
    if (!loggedIn_) return ImCode::NotLogin;
    if (chatType != 1 && chatType != 2) return ImCode::InvalidChatType;
    if (receiver.empty()) return ImCode::ReceiverEmpty;
    if (receiver.size() > kMaxIdBytes) return ImCode::ReceiverTooLong;
    if (!plainId(receiver)) return ImCode::ParamInvalid;
    if (bytes > kMaxTextBytes) return ImCode::MessageTooLong;
    if (chatType == 2 && !rooms_.count(receiver)) return ImCode::NotJoinRoom;
    return ImCode::Success;
}

std::string ImService::conversationOf(const ImMessage& m) const {
    if (m.chatType == 2) return m.receiver;
    // A private conversation is named by the other user.
    return m.sender == user_ ? m.receiver : m.sender;
}

void ImService::keep(const ImMessage& m) {
    auto& h = history_[conversationOf(m)];
    // Trimmed before each push, so the size never passes kHistoryKept and an equality test is
    // enough: the 201st message pushes out the first.
    if (h.size() == kHistoryKept) h.pop_front();
    h.push_back(m);
}

const std::deque<ImMessage>& ImService::history(const std::string& conversation) const {
    // A shared empty deque lets an unknown name return a reference without adding an entry.
    static const std::deque<ImMessage> none;
    auto it = history_.find(conversation);
    return it == history_.end() ? none : it->second;
}

int32_t ImService::sendText(const std::string& receiver, int32_t chatType, const std::string& text,
                            const std::string&, uint64_t& requestId) {
    if (int32_t c = scripted("sendText")) return c;
    if (int32_t c = checkSend(receiver, chatType, text.size())) return c;
    if (!validUtf8(text)) return ImCode::ParamInvalid;
    ImMessage m{++nextRequest_, chatType, 1, user_, receiver, text};
    requestId = m.requestId;
    keep(m);
    queue([id = m.requestId](ImListener& l) { l.OnSendMessageStatus(id, ImCode::Success, 0, false, 0, 0); });
    return ImCode::Success;
}

int32_t ImService::sendCustom(const std::string& receiver, int32_t chatType, const std::string& bytes,
                              uint64_t& requestId) {
    if (int32_t c = scripted("sendCustom")) return c;
    if (int32_t c = checkSend(receiver, chatType, bytes.size())) return c;
    ImMessage m{++nextRequest_, chatType, 2, user_, receiver, bytes};
    requestId = m.requestId;
    keep(m);
    queue([id = m.requestId](ImListener& l) { l.OnSendMessageStatus(id, ImCode::Success, 0, false, 0, 0); });
    return ImCode::Success;
}

// Starts a recording; the message is not kept or reported until stopAudio. recording_ is both the
// id and the busy flag, which works because ids count up from 1001 and 0 is left to mean idle.
int32_t ImService::sendAudio(const std::string& receiver, int32_t chatType, uint64_t& requestId) {
    if (int32_t c = scripted("sendAudio")) return c;
    if (int32_t c = checkSend(receiver, chatType, 0)) return c;
    if (recording_) return ImCode::PTT_IsSpeeching;
    recording_ = ++nextRequest_;
    recordingMessage_ = ImMessage{recording_, chatType, 5, user_, receiver};
    requestId = recording_;
    return ImCode::Success;
}

int32_t ImService::stopAudio(const std::string& param) {
    if (int32_t c = scripted("stopAudio")) return c;
    if (!recording_) return ImCode::PTT_NotStartRecord;
    if (param.size() > kMaxParamBytes) return ImCode::MessageTooLong;
    ImMessage m = recordingMessage_;
    // From here the recording is over even if the write below fails. The too-long parameter above
    // leaves it running, so the caller can stop again with a shorter one.
    recording_ = 0;
    m.param = param;
    m.audio = std::string(1600, '\0');  // a short clip of silence
    m.durationS = 1;
    const std::string path = audioCachePath() + "/sent-" + std::to_string(m.requestId) + ".wav";
    if (!FileWrite::ReplaceFile(path, m.audio.data(), m.audio.size()).empty()) return ImCode::PTT_UploadFail;
    files_.insert(path);
    messages_[m.requestId] = m;
    keep(m);
    queue([m, path](ImListener& l) {
        l.OnSendAudioMessageStatus(m.requestId, ImCode::Success, "", path, m.durationS, 0, false, 0, 0);
    });
    return ImCode::Success;
}

int32_t ImService::cancelAudio() {
    calls_.push_back("cancelAudio");
    if (!recording_) return ImCode::PTT_NotStartRecord;
    recording_ = 0;
    return ImCode::Success;
}

int32_t ImService::startRecordAudio(const std::string& receiver, int32_t chatType, const std::string&, bool,
                                    bool) {
    uint64_t id = 0;
    return sendAudio(receiver, chatType, id);
}
int32_t ImService::stopRecordAndSendAudio() {
    return stopAudio("");
}
int32_t ImService::cancelRecordAudio() {
    return cancelAudio();
}
int32_t ImService::setAutoDownloadAudio(bool download) {
    calls_.push_back("setAutoDownloadAudio");
    autoDownload_ = download;
    return ImCode::Success;
}

int32_t ImService::downloadAudio(uint64_t requestId, const std::string& path) {
    if (int32_t c = scripted("download")) return c;
    auto it = messages_.find(requestId);
    if (it == messages_.end() || path.empty()) return ImCode::PTT_DownloadFail;
    if (!FileWrite::ReplaceFile(path, it->second.audio.data(), it->second.audio.size()).empty())
        return ImCode::PTT_DownloadFail;
    files_.insert(path);
    queue([m = it->second, path](ImListener& l) { l.OnDownload(ImCode::Success, m, path); }, false, true);
    return ImCode::Success;
}

int32_t ImService::playAudio(const std::string& path) {
    if (int32_t c = scripted("play")) return c;
    if (!files_.count(path)) return ImCode::PTT_FileNotExist;
    playingPath_ = path;
    // Completion comes with a later poll(). If the same path is played twice before that, the
    // first callback clears playingPath_ and the second finds it empty, so one completion is
    // reported.
    queue([this, path](ImListener& l) {
        if (playingPath_ != path) return;  // stopped or replaced meanwhile
        playingPath_.clear();
        l.OnPlayCompletion(ImCode::Success, path);
    });
    return ImCode::Success;
}

int32_t ImService::stopPlay() {
    if (int32_t c = scripted("stopPlay")) return c;
    if (playingPath_.empty()) return ImCode::PTT_NotStartPlay;
    playingPath_.clear();
    return ImCode::Success;
}

void ImService::setFilteredWords(std::vector<std::string> words) {
    words_ = std::move(words);
}

int32_t ImService::filterText(const std::string& text, std::string& filtered, int32_t& level) {
    calls_.push_back("filterText");
    filtered = text;
    level = 0;
    for (const auto& w : words_) {
        if (w.empty()) continue;
        for (size_t at = filtered.find(w); at != std::string::npos; at = filtered.find(w, at + w.size())) {
            // The mask has the word's length in bytes and the search goes on after it, so
            // "badword" becomes seven asterisks and a listed word made of asterisks cannot loop.
            filtered.replace(at, w.size(), std::string(w.size(), '*'));
            level = 1;
        }
    }
    return ImCode::Success;
}

int32_t ImService::queryUserStatus(const std::string&) {
    return scripted("queryUserStatus");
}
int32_t ImService::getForbiddenSpeakInfo() {
    return scripted("getForbiddenSpeakInfo");
}

std::string ImService::audioCachePath() const {
    return DevicePaths::temporaryCache() + "/" + kAudioFolder;
}

void ImService::pause(bool pauseReceiveMessage) {
    calls_.push_back("pause");
    paused_ = pauseReceiveMessage;
}
void ImService::resume() {
    calls_.push_back("resume");
    paused_ = false;
}

void ImService::peerJoin(const std::string& room, const std::string& user) {
    if (!rooms_.count(room) || !plainId(user)) return;
    queue([room, user](ImListener& l) { l.OnUserJoinChatRoom(room, user); }, true);
}

// True means well formed, not delivered: a private message for someone else returns true but is
// neither put in the history nor queued. Custom bytes (kind 2) skip the UTF-8 check since they
// need not be text, and a voice message must carry audio.
bool ImService::peerSend(ImMessage m) {
    const bool ok = m.kind >= 0 && m.kind <= 8 && (m.chatType == 1 || m.chatType == 2) && plainId(m.sender) &&
                    plainId(m.receiver) && m.text.size() <= kMaxTextBytes &&
                    (m.kind == 2 || validUtf8(m.text)) && m.param.size() <= kMaxParamBytes &&
                    validUtf8(m.param) && m.audio.size() <= kMaxAudioBytes &&
                    (m.kind != 5 || !m.audio.empty());
    if (!ok) {
        ++dropped_;
        return false;
    }
    // Overwrites whatever id came with the message, so peers and the player share one sequence and
    // cannot clash in messages_.
    m.requestId = ++nextRequest_;
    if (m.kind == 5) messages_[m.requestId] = m;
    const bool forMe = m.chatType == 2 ? rooms_.count(m.receiver) > 0 : loggedIn_ && m.receiver == user_;
    // A room keeps its history; another pair's private talk is not ours to keep.
    if (m.chatType == 2 || forMe) keep(m);
    if (forMe) queue([m](ImListener& l) { l.OnRecvMessage(m); }, true);
    return true;
}
