/*
 * Keeps analytics projects in one process-wide state and turns each tracked event or user
 * operation into a JSON record on its project's queue. Calls taking a project id resolve it to a
 * started project, with the empty id meaning the first one started, so a project must be started
 * before anything is recorded for it. Records are serialised as they are made, which means later
 * changes of account, identity or super properties leave queued ones untouched. Flushing joins a
 * queue into one JSON array and gives it to the uploader, or keeps it in a list when none is set.
 */
#include "sdk/AnalyticsSdk.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

AnalyticsValue::AnalyticsValue() = default;
AnalyticsValue::~AnalyticsValue() = default;
AnalyticsValue::AnalyticsValue(const AnalyticsValue&) = default;
AnalyticsValue::AnalyticsValue(AnalyticsValue&&) noexcept = default;
AnalyticsValue& AnalyticsValue::operator=(const AnalyticsValue&) = default;
AnalyticsValue& AnalyticsValue::operator=(AnalyticsValue&&) noexcept = default;

namespace {

// Everything kept for one started project. The queue holds finished JSON texts, not values, so
// flushing only has to join them.
struct Project {
    std::string serverUrl;
    bool log = false;
    std::string account;
    std::string distinctId;
    AnalyticsProperties supers;
    std::vector<std::string> queue;
    int32_t status = AnalyticsSdk::kNormal;
    int32_t network = 0;
    uint32_t autoEvents = 0;
    AnalyticsProperties autoProps;
    std::map<std::string, int64_t> timed;  // event name -> start
};

// Shared by all projects. While the clock or the uploader is empty, the system clock or the
// uploads list takes its place.
struct State {
    std::map<std::string, Project> projects;
    std::string defaultId;
    std::vector<AnalyticsSdk::Upload> uploads;
    AnalyticsSdk::Uploader uploader;
    std::function<int64_t()> clock;
    int32_t sharing = 0;
};

// The first call also registers the engine reset hook. The flag is set before registering and is
// never cleared, so reset, which itself comes through here, does not add a second hook.
State& S() {
    static State s;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::addResetHook([] { AnalyticsSdk::reset(); });
    }
    return s;
}

int64_t Now() {
    State& s = S();
    if (s.clock) return s.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns null after logging a warning, so callers must test the result. Since start refuses an
// empty id, an empty lookup before the first start finds nothing. The pointer stays good while
// other projects are added, because map nodes do not move, but not past a reset.
Project* Find(const std::string& appId) {
    State& s = S();
    const std::string& id = appId.empty() ? s.defaultId : appId;
    auto it = s.projects.find(id);
    if (it == s.projects.end()) {
        EngineLog::warning("analytics: the project \"" + id + "\" was not started");
        return nullptr;
    }
    return &it->second;
}

// A linear search that keeps names unique and the order stable: setting b to 3 in {a:1, b:2} gives
// {a:1, b:3}, with b still second.
void Set(AnalyticsProperties& into, const std::string& name, const AnalyticsValue& v) {
    for (auto& [k, old] : into)
        if (k == name) {
            old = v;
            return;
        }
    into.emplace_back(name, v);
}

AnalyticsValue FromJson(const rapidjson::Value& j) {
    AnalyticsValue v;
    if (j.IsBool()) {
        v.kind = AnalyticsValue::Kind::Bool;
        v.b = j.GetBool();
    } else if (j.IsInt64()) {
        // Must be tested before IsNumber, which is also true for integers. So 5 becomes Integer,
        // while 5.0 and whole numbers too large for int64 become Number.
        v.kind = AnalyticsValue::Kind::Integer;
        v.i = j.GetInt64();
    } else if (j.IsNumber()) {
        v.kind = AnalyticsValue::Kind::Number;
        v.n = j.GetDouble();
    } else if (j.IsString()) {
        v.kind = AnalyticsValue::Kind::String;
        // The explicit length keeps strings that contain a zero character whole.
        v.s.assign(j.GetString(), j.GetStringLength());
    } else if (j.IsArray()) {
        v.kind = AnalyticsValue::Kind::List;
        for (const auto& e : j.GetArray()) v.list.push_back(FromJson(e));
    } else if (j.IsObject()) {
        v.kind = AnalyticsValue::Kind::Object;
        for (const auto& m : j.GetObject())  // a repeated name keeps its first place, its last value
            Set(v.object, std::string(m.name.GetString(), m.name.GetStringLength()), FromJson(m.value));
    }
    // A JSON null matches no branch and keeps the default kind, Null.
    return v;
}

using W = rapidjson::Writer<rapidjson::StringBuffer>;

// Declared ahead because Write and WriteProps call each other for nested objects.
void Write(W& w, const AnalyticsValue& v);
void WriteProps(W& w, const AnalyticsProperties& p) {
    w.StartObject();
    for (const auto& [k, v] : p) {
        w.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
        Write(w, v);
    }
    w.EndObject();
}
void Write(W& w, const AnalyticsValue& v) {
    using K = AnalyticsValue::Kind;
    switch (v.kind) {
        case K::Null:
            w.Null();
            break;
        case K::Bool:
            w.Bool(v.b);
            break;
        case K::Integer:
            w.Int64(v.i);
            break;
        case K::Number:
            w.Double(v.n);
            break;
        case K::String:
            w.String(v.s.c_str(), static_cast<rapidjson::SizeType>(v.s.size()));
            break;
        case K::List:
            w.StartArray();
            for (const auto& e : v.list) Write(w, e);
            w.EndArray();
            break;
        case K::Object:
            WriteProps(w, v.object);
            break;
    }
}

AnalyticsValue Str(const std::string& s) {
    AnalyticsValue v;
    v.kind = AnalyticsValue::Kind::String;
    v.s = s;
    return v;
}
AnalyticsValue Int(int64_t i) {
    AnalyticsValue v;
    v.kind = AnalyticsValue::Kind::Integer;
    v.i = i;
    return v;
}

// One event record; nothing is kept while paused or stopped.
void Record(Project& p, const std::string& type, const std::string& event, const AnalyticsProperties& props,
            std::optional<int64_t> time, const AnalyticsProperties& extra, bool withSupers) {
    // Returning here leaves a running timer in place, so an event dropped during a pause does not
    // use up its start time.
    if (p.status == AnalyticsSdk::kPause || p.status == AnalyticsSdk::kStop) return;
    AnalyticsProperties rec;
    Set(rec, "#type", Str(type));
    // User operations pass an empty event name, so their records carry no name and never look at
    // the timers.
    if (!event.empty()) Set(rec, "#event_name", Str(event));
    Set(rec, "#time", Int(time.value_or(Now())));
    Set(rec, "#distinct_id", Str(p.distinctId));
    if (!p.account.empty()) Set(rec, "#account_id", Str(p.account));
    for (const auto& [k, v] : extra) Set(rec, k, v);
    AnalyticsValue body;
    body.kind = AnalyticsValue::Kind::Object;
    if (withSupers)
        for (const auto& [k, v] : p.supers) Set(body.object, k, v);
    // Set after the super properties so that the event's own values win: supers {a:1, b:2} with
    // props {b:3, c:4} give {a:1, b:3, c:4}.
    for (const auto& [k, v] : props) Set(body.object, k, v);
    if (!event.empty()) {
        auto t = p.timed.find(event);
        if (t != p.timed.end()) {
            AnalyticsValue d;
            d.kind = AnalyticsValue::Kind::Number;
            // Milliseconds to seconds: a start at 1000 and a clock at 3500 give 2.5. The clock is
            // read here even when the caller supplied an event time.
            d.n = static_cast<double>(Now() - t->second) / 1000.0;
            Set(body.object, "#duration", d);
            // A timer serves one event; the next of that name has no duration unless timeEvent is
            // called again.
            p.timed.erase(t);
        }
    }
    Set(rec, "properties", body);
    p.queue.push_back(AnalyticsSdk::ToJson(rec));
}

}  // namespace

void AnalyticsHost::onQuit() {
    // Each project's own status still applies, so one that is saving only or stopped sends nothing
    // at quit.
    for (auto& [id, p] : S().projects) AnalyticsSdk::flush(id);
}

std::optional<AnalyticsProperties> AnalyticsSdk::parseProperties(std::string_view json) {
    rapidjson::Document d;
    d.Parse(json.data(), json.size());
    // Arrays, bare values and text left over after the object are all refused, as is malformed
    // JSON.
    if (d.HasParseError() || !d.IsObject()) return std::nullopt;
    return FromJson(d).object;
}

bool AnalyticsSdk::start(const std::string& appId, const std::string& serverUrl) {
    State& s = S();
    if (appId.empty() || s.projects.count(appId)) return false;
    Project& p = s.projects[appId];
    p.serverUrl = serverUrl;
    p.distinctId = deviceId();
    // Only the first start sets the default; later projects must be addressed by their id until a
    // reset.
    if (s.defaultId.empty()) s.defaultId = appId;
    return true;
}

bool AnalyticsSdk::started(const std::string& appId) {
    State& s = S();
    // Looks in the map directly instead of through Find, so asking about an unknown project logs
    // no warning.
    return s.projects.count(appId.empty() ? s.defaultId : appId) > 0;
}

void AnalyticsSdk::enableLog(bool enable, const std::string& appId) {
    if (Project* p = Find(appId)) p->log = enable;
}
bool AnalyticsSdk::logEnabled(const std::string& appId) {
    Project* p = Find(appId);
    return p && p->log;
}

void AnalyticsSdk::login(const std::string& account, const std::string& appId) {
    // An empty account has the same effect as logout, since Record leaves out the account field
    // when it is empty.
    if (Project* p = Find(appId)) p->account = account;
}
void AnalyticsSdk::logout(const std::string& appId) {
    if (Project* p = Find(appId)) p->account.clear();
}
void AnalyticsSdk::identify(const std::string& id, const std::string& appId) {
    if (Project* p = Find(appId)) p->distinctId = id;
}
std::string AnalyticsSdk::distinctId(const std::string& appId) {
    Project* p = Find(appId);
    return p ? p->distinctId : std::string();
}
std::string AnalyticsSdk::deviceId() {
    return "sim-analytics-device";
}

void AnalyticsSdk::track(const std::string& event, const AnalyticsProperties& props,
                         std::optional<int64_t> timeMillis, const std::string& appId) {
    if (Project* p = Find(appId)) Record(*p, "track", event, props, timeMillis, {}, true);
}

void AnalyticsSdk::track(const SpecialEvent& e, const std::string& appId) {
    Project* p = Find(appId);
    if (!p) return;
    AnalyticsProperties extra;
    // The type is written even when it is 0, whereas an empty extra id is left out.
    Set(extra, "#event_type", Int(e.type));
    if (!e.extraId.empty()) Set(extra, "#extra_id", Str(e.extraId));
    Record(*p, "track_special", e.name, e.properties, e.timeMillis, extra, true);
}

void AnalyticsSdk::user(UserOp op, const AnalyticsProperties& props, const std::string& appId) {
    // Indexed by the UserOp value, so the order must match that enum: Add is 2 and selects
    // "user_add".
    static const char* kTypes[] = {"user_set", "user_setOnce", "user_add", "user_append", "user_uniq_append"};
    if (Project* p = Find(appId))
        Record(*p, kTypes[static_cast<int>(op)], "", props, std::nullopt, {}, false);
}

void AnalyticsSdk::userUnset(const std::string& property, const std::string& appId) {
    // The property's name is what matters here; the 0 only fills the value place that a property
    // map requires.
    if (Project* p = Find(appId)) Record(*p, "user_unset", "", {{property, Int(0)}}, std::nullopt, {}, false);
}

void AnalyticsSdk::userDelete(const std::string& appId) {
    if (Project* p = Find(appId)) Record(*p, "user_del", "", {}, std::nullopt, {}, false);
}

void AnalyticsSdk::setSuperProperties(const AnalyticsProperties& props, const std::string& appId) {
    // Merges into the existing super properties: names not given here keep their values.
    if (Project* p = Find(appId))
        for (const auto& [k, v] : props) Set(p->supers, k, v);
}
void AnalyticsSdk::unsetSuperProperty(const std::string& property, const std::string& appId) {
    if (Project* p = Find(appId))
        std::erase_if(p->supers, [&](const auto& kv) { return kv.first == property; });
}
void AnalyticsSdk::clearSuperProperties(const std::string& appId) {
    if (Project* p = Find(appId)) p->supers.clear();
}
AnalyticsProperties AnalyticsSdk::superProperties(const std::string& appId) {
    Project* p = Find(appId);
    return p ? p->supers : AnalyticsProperties{};
}

void AnalyticsSdk::enableAutoTrack(uint32_t events, const AnalyticsProperties& props,
                                   const std::string& appId) {
    if (Project* p = Find(appId)) {
        // Replaces both the bits and the properties of an earlier call; nothing is merged.
        p->autoEvents = events;
        p->autoProps = props;
    }
}
uint32_t AnalyticsSdk::autoTrackEvents(const std::string& appId) {
    Project* p = Find(appId);
    return p ? p->autoEvents : 0;
}

void AnalyticsSdk::timeEvent(const std::string& event, const std::string& appId) {
    // Calling this again before the event restarts the timer.
    if (Project* p = Find(appId)) p->timed[event] = Now();
}

void AnalyticsSdk::flush(const std::string& appId) {
    State& s = S();
    Project* p = Find(appId);
    // A paused project is not held back here: it records nothing new, but what was queued before
    // the pause can still be sent.
    if (!p || p->queue.empty() || p->status == kSaveOnly || p->status == kStop) return;
    std::string batch = "[";
    for (size_t i = 0; i < p->queue.size(); ++i) {
        if (i) batch += ",";
        batch += p->queue[i];
    }
    batch += "]";
    // Emptied before the uploader runs, so records made from inside it go into the next batch. The
    // uploader returns no result, and a batch handed over is not queued again.
    p->queue.clear();
    // Carries the resolved id, so an upload made through the empty id still names its project.
    Upload u{appId.empty() ? s.defaultId : appId, p->serverUrl, std::move(batch)};
    if (s.uploader) {
        s.uploader(u);
    } else {
        s.uploads.push_back(std::move(u));
    }
}

void AnalyticsSdk::setTrackStatus(int32_t status, const std::string& appId) {
    Project* p = Find(appId);
    if (!p) return;
    // Relies on the states being consecutive, from kPause = 1 to kNormal = 4. A value such as 5 is
    // logged and the current state stays.
    if (status < kPause || status > kNormal) {
        EngineLog::warning("analytics: unknown tracking state " + std::to_string(status));
        return;
    }
    p->status = status;
    // Stopping discards unsent records and running timers, whereas pausing and saving only keep
    // both.
    if (status == kStop) {
        p->queue.clear();
        p->timed.clear();
    }
}
int32_t AnalyticsSdk::trackStatus(const std::string& appId) {
    Project* p = Find(appId);
    // 0 lies outside the valid states, so it can only mean that the project was not found.
    return p ? p->status : 0;
}
void AnalyticsSdk::setNetworkType(int32_t type, const std::string& appId) {
    if (Project* p = Find(appId)) p->network = type;
}
int32_t AnalyticsSdk::networkType(const std::string& appId) {
    Project* p = Find(appId);
    return p ? p->network : 0;
}
void AnalyticsSdk::enableThirdPartySharing(int32_t shareType) {
    S().sharing = shareType;
}
int32_t AnalyticsSdk::thirdPartySharing() {
    return S().sharing;
}

std::vector<std::string> AnalyticsSdk::queued(const std::string& appId) {
    Project* p = Find(appId);
    return p ? p->queue : std::vector<std::string>{};
}
void AnalyticsSdk::setUploader(Uploader uploader) {
    S().uploader = std::move(uploader);
}
const std::vector<AnalyticsSdk::Upload>& AnalyticsSdk::uploads() {
    // A reference to the live list: a later flush may add to it and reset empties it, so copy
    // entries that must outlast either.
    return S().uploads;
}
void AnalyticsSdk::setClock(std::function<int64_t()> clock) {
    S().clock = std::move(clock);
}

void AnalyticsSdk::reset() {
    State& s = S();
    // Destroys every project with its unsent queue; nothing is flushed first.
    s.projects.clear();
    s.defaultId.clear();
    s.uploads.clear();
    s.uploader = nullptr;
    s.clock = nullptr;
    s.sharing = 0;
}

std::string AnalyticsSdk::ToJson(const AnalyticsValue& v) {
    rapidjson::StringBuffer sb;
    W w(sb);
    Write(w, v);
    // Built with the buffer's size, so the text is copied without searching for its end.
    return std::string(sb.GetString(), sb.GetSize());
}

std::string AnalyticsSdk::ToJson(const AnalyticsProperties& props) {
    rapidjson::StringBuffer sb;
    W w(sb);
    WriteProps(w, props);
    return std::string(sb.GetString(), sb.GetSize());
}
