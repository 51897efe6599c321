#pragma once
// The door to the platform SDK. So far only its report events: the crash report the log hook
// sends for every engine error. Events go to the platform's custom report channel; until the SDK
// variants join, the last events sent are kept here for inspection.
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/SignleMonoBase.h"

// A component singleton: its creation (Init) sends "app_start"; the SDK set-up and the Wi-Fi and
// battery queries come with the platform services subsystem.
class PlatformManager : public SignleMonoBase<PlatformManager> {
    ENGINE_COMPONENT(PlatformManager)

public:
    void Init() override;
    // Empty: callers use it to create the bridge.
    void Startup() {}
    // "app_end" with {"eventtime"}: the last step of the quit order.
    static void ReportExitGame();

    struct ReportedEvent {
        std::string eventName;
        std::string json;
    };

    // "app_crash" with {"eventtime", "carshreason", "role_id", "role_name"}.
    static void ReportGameCrash(const std::string& crashinfo, const std::string& role_id,
                                const std::string& role_name);
    // Sends one custom report event through the current SDK.
    static void ReportCustomEvent(const std::string& eventName, const std::string& json);

    // Device id and platform login token as the SDK reported them (empty until it does). The
    // token is a secret: kept in memory only, never logged.
    static const std::string& GetDeviceId() { return s_deviceId; }
    static const std::string& GetTokenInfo() { return s_token; }
    static void SetDeviceId(std::string id) { s_deviceId = std::move(id); }
    static void SetTokenInfo(std::string token) { s_token = std::move(token); }

    // The most recent events sent (at most kKeptEvents), oldest first.
    static const std::deque<ReportedEvent>& SentEvents() { return s_sent; }
    static void ClearSentEvents() { s_sent.clear(); }
    static constexpr size_t kKeptEvents = 256;

    // Scratch record of the report events, cleared and refilled for every event (key order kept).
    static inline std::vector<std::pair<std::string, std::string>> crashDic;

private:
    static std::string EventJson();
    static inline std::deque<ReportedEvent> s_sent;
    static inline std::string s_deviceId;
    static inline std::string s_token;
};
