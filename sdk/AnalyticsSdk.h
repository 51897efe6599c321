// The analytics SDK: projects started by id and upload address, event tracking with property
// maps, user properties, super properties sent with every event, timed events, and uploads.
// Events are queued per project and sent on `flush` (and when the host object quits): each
// upload is one JSON array of event records, handed to the uploader (by default kept in
// `uploads`). Main thread only.
//
// Not done: no network upload (the uploader receives the batch; nothing is posted), no automatic
// events (the auto-track bits and properties are only kept), no persistence of the queue across
// runs, no retry, no sampling.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

struct AnalyticsValue {
    // Out of line: the members hold AnalyticsValue itself, complete only after the class.
    AnalyticsValue();
    ~AnalyticsValue();
    AnalyticsValue(const AnalyticsValue&);
    AnalyticsValue(AnalyticsValue&&) noexcept;
    AnalyticsValue& operator=(const AnalyticsValue&);
    AnalyticsValue& operator=(AnalyticsValue&&) noexcept;

    enum class Kind { Null, Bool, Integer, Number, String, List, Object } kind = Kind::Null;
    bool b = false;
    int64_t i = 0;
    double n = 0;
    std::string s;
    std::vector<AnalyticsValue> list;
    std::vector<std::pair<std::string, AnalyticsValue>> object;  // keys in the order given
};

// Names to values, in the order first given; setting a name again replaces its value in place.
using AnalyticsProperties = std::vector<std::pair<std::string, AnalyticsValue>>;

// The component the SDK needs on its host object (named AnalyticsSdk::kHostObjectName).
class AnalyticsHost : public Behaviour {
    ENGINE_COMPONENT(AnalyticsHost)
public:
    void onQuit() override;
};

class AnalyticsSdk {
public:
    static constexpr const char* kHostObjectName = "AnalyticsSDK";
    // Preset event names.
    static constexpr const char* kSceneLoaded = "#scene_loaded";
    static constexpr const char* kSceneUnloaded = "#scene_unloaded";
    // Tracking states.
    enum TrackStatus : int32_t { kPause = 1, kStop = 2, kSaveOnly = 3, kNormal = 4 };
    enum class UserOp { Set, SetOnce, Add, Append, UniqAppend };

    struct SpecialEvent {
        std::string name;
        AnalyticsProperties properties;
        int32_t type = 0;
        std::string extraId;
        std::optional<int64_t> timeMillis;  // event time; the SDK's clock when none
    };

    // The SDK's own JSON reader: a JSON object text, else nothing.
    static std::optional<AnalyticsProperties> parseProperties(std::string_view json);

    // The first project started is the default one (the empty id). False for an empty id or a
    // project already started.
    static bool start(const std::string& appId, const std::string& serverUrl);
    static bool started(const std::string& appId);
    static void enableLog(bool enable, const std::string& appId);
    static bool logEnabled(const std::string& appId);

    static void login(const std::string& account, const std::string& appId);
    static void logout(const std::string& appId);
    static void identify(const std::string& distinctId, const std::string& appId);
    static std::string distinctId(const std::string& appId);
    static std::string deviceId();

    static void track(const std::string& event, const AnalyticsProperties& props,
                      std::optional<int64_t> timeMillis, const std::string& appId);
    static void track(const SpecialEvent& event, const std::string& appId);
    static void user(UserOp op, const AnalyticsProperties& props, const std::string& appId);
    static void userUnset(const std::string& property, const std::string& appId);
    static void userDelete(const std::string& appId);

    static void setSuperProperties(const AnalyticsProperties& props, const std::string& appId);
    static void unsetSuperProperty(const std::string& property, const std::string& appId);
    static void clearSuperProperties(const std::string& appId);
    static AnalyticsProperties superProperties(const std::string& appId);

    static void enableAutoTrack(uint32_t events, const AnalyticsProperties& props, const std::string& appId);
    static uint32_t autoTrackEvents(const std::string& appId);
    // The next event of that name carries "#duration" (seconds since this call).
    static void timeEvent(const std::string& event, const std::string& appId);

    // Sends the queued events of the project as one upload (not while saving only or stopped).
    static void flush(const std::string& appId);
    static void setTrackStatus(int32_t status, const std::string& appId);
    static int32_t trackStatus(const std::string& appId);
    static void setNetworkType(int32_t type, const std::string& appId);
    static int32_t networkType(const std::string& appId);
    static void enableThirdPartySharing(int32_t shareType);
    static int32_t thirdPartySharing();

    // Inspection: the queued event records (JSON texts) and the uploads made (JSON arrays).
    static std::vector<std::string> queued(const std::string& appId);
    struct Upload {
        std::string appId;
        std::string serverUrl;
        std::string batch;
    };
    using Uploader = std::function<void(const Upload&)>;
    static void setUploader(Uploader uploader);  // null: keep them in uploads()
    static const std::vector<Upload>& uploads();

    // The clock of event times and durations (epoch milliseconds); tests set their own.
    static void setClock(std::function<int64_t()> clock);
    // Forgets every project, queue and setting (Engine::reset calls it once the SDK was used).
    static void reset();

    static std::string ToJson(const AnalyticsValue& v);
    static std::string ToJson(const AnalyticsProperties& props);
};
