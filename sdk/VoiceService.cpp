/*
 * Answers voice-chat calls locally out of a few in-memory fields held by one shared instance. A
 * call that returns a service code goes through `scripted` first, which records its name and may
 * cut it short with a code set beforehand; after that come the argument and state checks, the
 * state change and, for some calls, a notice. Notices are built by `event` or `members` and sent
 * by name to the target object. The target has to be set before `init`, or the init event is
 * dropped, and joining works only after an accepted `init`. No lock is taken here.
 */
#include "sdk/VoiceService.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace {
// Accepts 1 to 64 bytes without control characters or commas. The comma is refused because ids go
// unescaped into the comma-separated event text, where "a,b" would read as two fields. Bytes are
// taken as unsigned so that UTF-8 bytes from 0x80 up aren't negative and caught by the `< 0x20`
// test.
bool plainId(const std::string& s) {
    if (s.empty() || s.size() > VoiceService::kMaxIdBytes) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == ',') return false;
    return true;
}
}  // namespace

VoiceService& VoiceService::instance() {
    // The instance is never deleted; the reset hook registered with it holds the bare pointer,
    // which therefore stays valid.
    static VoiceService* s = [] {
        auto* p = new VoiceService();
        Engine::addResetHook([p] { p->reset(); });
        return p;
    }();
    return *s;
}

void VoiceService::reset() {
    *this = VoiceService();
}

// Records the call even when it is about to fail. 0 means "no override, carry on", so callers
// return early only on a non-zero code, before any state changes or event.
int32_t VoiceService::scripted(const char* op) {
    calls_.push_back(op);
    auto it = results_.find(op);
    return it == results_.end() ? 0 : it->second;
}

// An override stays in force for every later call of `op` until it is set to 0 or `reset` runs;
// `unInit` keeps it.
void VoiceService::setResult(const std::string& op, int32_t code) {
    if (code == 0)
        results_.erase(op);
    else
        results_[op] = code;
}

void VoiceService::sendEvent(const std::string& text) {
    if (!target_.empty()) SceneObject::sendMessage(target_, "OnEvent", text);
}
void VoiceService::sendMemberChange(const std::string& text) {
    if (!target_.empty()) SceneObject::sendMessage(target_, "OnMemberChange", text);
}

// For example, user "u1" joining "room" gives "2,0,room,u1"; unused fields stay empty, as in
// "5,0,,".
void VoiceService::event(int32_t code, int32_t error, const std::string& channel, const std::string& param) {
    sendEvent(std::to_string(code) + "," + std::to_string(error) + "," + channel + "," + param);
}

void VoiceService::members(const std::string& channel, const std::string& user, bool joined) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("channel");
    w.String(channel.c_str());
    w.Key("members");
    w.StartArray();
    w.StartObject();
    w.Key("user");
    w.String(user.c_str());
    w.Key("joined");
    w.Bool(joined);
    w.EndObject();
    w.EndArray();
    w.EndObject();
    sendMemberChange(out.GetString());
}

bool VoiceService::prepare() {
    calls_.push_back("prepare");
    return !prepareFails_;
}

void VoiceService::setCallbackTarget(const std::string& objectName) {
    calls_.push_back("setCallbackTarget");
    target_ = objectName;
}

// The returned code and the event are scripted apart: `setInitEvent` changes only the text sent,
// while `init_` is set and Success returned all the same.
int32_t VoiceService::init(const std::string& appKey, const std::string&, int32_t, const std::string&, bool) {
    if (int32_t c = scripted("init")) return c;
    if (appKey.empty()) return VoiceCode::ParamInvalid;
    init_ = true;
    if (!initEvent_.empty()) sendEvent(initEvent_);
    return VoiceCode::Success;
}

void VoiceService::unInit() {
    // Shut down: everything but the prepared device side, the scripting and the call record.
    VoiceService fresh;
    // Whatever isn't copied here falls back to its default: channels, token and mutes are gone and
    // the volume is 100 again. A new field that must outlive a shutdown needs its own line.
    fresh.target_ = target_;
    fresh.prepareFails_ = prepareFails_;
    fresh.initEvent_ = initEvent_;
    fresh.results_ = results_;
    fresh.calls_ = std::move(calls_);
    // Recorded in `fresh`, since the assignment below overwrites this object's own list.
    fresh.calls_.push_back("unInit");
    *this = std::move(fresh);
}

int32_t VoiceService::setMicLevelCallback(int32_t) {
    return scripted("setMicLevelCallback");
}

// Shared by both join modes; it doesn't record itself, so one join leaves one entry in `calls_`.
int32_t VoiceService::join(const std::string& user, const std::string& channel) {
    if (!init_) return VoiceCode::NotInit;
    if (!plainId(user) || !plainId(channel)) return VoiceCode::ParamInvalid;
    // Joining a channel again is allowed even with five joined: the set stays the same, but the
    // joined event is sent once more.
    if (!channels_.count(channel) && channels_.size() == kMaxChannels) return VoiceCode::TooManyChannels;
    user_ = user;
    channels_.insert(channel);
    event(2, 0, channel, user);
    return VoiceCode::Success;
}

int32_t VoiceService::joinSingle(const std::string& user, const std::string& channel, int32_t role, bool) {
    if (int32_t c = scripted("joinSingle")) return c;
    if (!init_) return VoiceCode::NotInit;
    // Checked here as well as in `join`, so that a refused call leaves the present channels, role
    // and speaking channel untouched.
    if (!plainId(user) || !plainId(channel)) return VoiceCode::ParamInvalid;
    // Emptied without a left event for the channels dropped. It also means the channel limit can't
    // stop the `join` below.
    channels_.clear();  // the only channel
    role_ = role;
    speakingTo_ = channel;
    return join(user, channel);
}

// Leaves `speakingTo_` alone, so `speakTo` must follow before a newly joined channel is the one
// spoken to.
int32_t VoiceService::joinMulti(const std::string& user, const std::string& channel, bool) {
    if (int32_t c = scripted("joinMulti")) return c;
    return join(user, channel);
}

int32_t VoiceService::speakTo(const std::string& channel) {
    if (int32_t c = scripted("speakTo")) return c;
    if (!channels_.count(channel)) return VoiceCode::NotInChannel;
    speakingTo_ = channel;
    event(6, 0, channel, "");
    return VoiceCode::Success;
}

int32_t VoiceService::leaveMulti(const std::string& channel) {
    if (int32_t c = scripted("leaveMulti")) return c;
    if (!channels_.erase(channel)) return VoiceCode::NotInChannel;
    // Leaving another channel keeps the current speaking channel.
    if (speakingTo_ == channel) speakingTo_.clear();
    event(4, 0, channel, "");
    return VoiceCode::Success;
}

int32_t VoiceService::leaveAll() {
    if (int32_t c = scripted("leaveAll")) return c;
    if (!init_) return VoiceCode::NotInit;
    channels_.clear();
    speakingTo_.clear();
    // Sent even if no channel was joined.
    event(5, 0, "", "");
    return VoiceCode::Success;
}

int32_t VoiceService::setWhiteUserList(const std::string& channel, const std::string&) {
    if (int32_t c = scripted("setWhiteUserList")) return c;
    return channels_.count(channel) ? VoiceCode::Success : VoiceCode::NotInChannel;
}
int32_t VoiceService::setOutputToSpeaker(bool) {
    return scripted("setOutputToSpeaker");
}

// Needs neither `init` nor a joined channel. Muting twice or unmuting a user who isn't muted
// changes nothing and still succeeds.
int32_t VoiceService::setOtherMicMute(const std::string& user, bool mute) {
    if (int32_t c = scripted("setOtherMicMute")) return c;
    if (!plainId(user)) return VoiceCode::ParamInvalid;
    if (mute)
        otherMicMuted_.insert(user);
    else
        otherMicMuted_.erase(user);
    return VoiceCode::Success;
}
int32_t VoiceService::setOtherSpeakerMute(const std::string& user, bool) {
    if (int32_t c = scripted("setOtherSpeakerMute")) return c;
    return plainId(user) ? VoiceCode::Success : VoiceCode::ParamInvalid;
}
int32_t VoiceService::setListenOtherVoice(const std::string& user, bool) {
    if (int32_t c = scripted("setListenOtherVoice")) return c;
    return plainId(user) ? VoiceCode::Success : VoiceCode::ParamInvalid;
}

int32_t VoiceService::pauseChannel() {
    if (int32_t c = scripted("pauseChannel")) return c;
    paused_ = true;
    event(7, 0, "", "");
    return VoiceCode::Success;
}
int32_t VoiceService::resumeChannel() {
    if (int32_t c = scripted("resumeChannel")) return c;
    paused_ = false;
    event(8, 0, "", "");
    return VoiceCode::Success;
}
int32_t VoiceService::setVadCallback(bool) {
    return scripted("setVadCallback");
}
int32_t VoiceService::playBackgroundMusic(const std::string& path, bool) {
    if (int32_t c = scripted("playBackgroundMusic")) return c;
    return path.empty() ? VoiceCode::ParamInvalid : VoiceCode::Success;
}
int32_t VoiceService::stopBackgroundMusic() {
    return scripted("stopBackgroundMusic");
}
int32_t VoiceService::setBackgroundMusicVolume(int32_t volume) {
    if (int32_t c = scripted("setBackgroundMusicVolume")) return c;
    // 0 and 100 are both accepted; 101 is refused, whereas `setVolume` caps it to 100.
    return volume < 0 || volume > 100 ? VoiceCode::ParamInvalid : VoiceCode::Success;
}
int32_t VoiceService::setHeadsetMonitor(bool, bool) {
    return scripted("setHeadsetMonitor");
}
int32_t VoiceService::setReverb(bool) {
    return scripted("setReverb");
}
void VoiceService::setServerRegion(int32_t, const std::string&) {
    calls_.push_back("setServerRegion");
}
void VoiceService::setServerRegionNames(const std::vector<std::string>&) {
    calls_.push_back("setServerRegionNames");
}

void VoiceService::setToken(const std::string& token) {
    calls_.push_back("setToken");  // never the token itself
    token_ = token;
}

int32_t VoiceService::getChannelUserList(const std::string& channel, int32_t maxCount, bool) {
    if (int32_t c = scripted("getChannelUserList")) return c;
    // Not being in the channel takes precedence: a `maxCount` of 0 gives ParamInvalid only for a
    // joined channel.
    if (!channels_.count(channel) || maxCount <= 0)
        return channels_.count(channel) ? VoiceCode::ParamInvalid : VoiceCode::NotInChannel;
    // The list holds just the local user and arrives as a member-change notice, not through the
    // return value.
    members(channel, user_, true);
    return VoiceCode::Success;
}

int32_t VoiceService::sendTextMessage(const std::string& channel, const std::string& content,
                                      int32_t requestId) {
    if (int32_t c = scripted("sendTextMessage")) return c;
    if (!channels_.count(channel)) return VoiceCode::NotInChannel;
    // The limit counts bytes, not characters, so 1024 passes and 1025 doesn't.
    if (content.empty() || content.size() > 1024) return VoiceCode::ParamInvalid;
    // The request id comes back as the event's parameter, letting the caller match it to its
    // message; the content isn't kept.
    event(9, 0, channel, std::to_string(requestId));
    return VoiceCode::Success;
}

// Silently ignored for a channel not joined or an unusable id. Only the notice is sent: no peer is
// stored, so `getChannelUserList` won't show them.
void VoiceService::peerJoin(const std::string& channel, const std::string& user, bool joined) {
    if (channels_.count(channel) && plainId(user)) members(channel, user, joined);
}
