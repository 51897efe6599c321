/*
 * Passes analytics calls on to the SDK, filtering out some unusable input on the way. Property
 * text arrives as JSON and is parsed before the SDK sees it; for events, user properties and super
 * properties, empty or unparsable text drops the call silently. InitAnalyticsSDK is the guarded
 * way into the one-time InitSDK, which prepares the host scene object and then starts the SDK. The
 * remaining calls do not check that this has happened, so the order is up to the caller.
 */
#include "platform/AnalyticsManager.h"

#include "core/Tool.h"
#include "sdk/AnalyticsSdk.h"

namespace Saroq {

namespace {

using Sdk = AnalyticsSdk;

// Common path of the five user property operations, which differ only in the op they pass. Nothing
// is reported to the caller when the text is empty or does not parse.
void User(Sdk::UserOp op, const std::string& jsondata, const std::string& appId) {
    if (jsondata.empty()) return;
    if (auto props = Sdk::parseProperties(jsondata)) Sdk::user(op, *props, appId);
}

// Sets the kind together with the string, since the value carries its type in a separate field.
AnalyticsValue Text(const std::string& s) {
    AnalyticsValue v;
    v.kind = AnalyticsValue::Kind::String;
    v.s = s;
    return v;
}

}  // namespace

void AnalyticsManager::InitSDK(const std::string& appId, const std::string& serverUrl, bool isDebug) {
    if (m_bInit) return;
    // Set before the work starts, so a later call returns at once, even with another app id or
    // server URL.
    m_bInit = true;
    // The object takes the name the SDK defines for its host, and the component is added only if
    // absent. Both happen before the SDK starts.
    sceneObject()->setName(Sdk::kHostObjectName);
    if (!sceneObject()->get<AnalyticsHost>()) sceneObject()->add<AnalyticsHost>();
    Sdk::start(appId, serverUrl);
    Sdk::enableLog(isDebug, "");
}

void AnalyticsManager::InitAnalyticsSDK(const std::string& appId, const std::string& serverUrl,
                                        bool isDebug) {
    // Checked before Instance() is touched: a call with a missing id or URL leaves the one-time
    // flag unset, and a later complete call can still initialise.
    if (appId.empty() || serverUrl.empty()) return;
    Instance()->InitSDK(appId, serverUrl, isDebug);
}

void AnalyticsManager::Login(const std::string& account, const std::string& appId) {
    if (!account.empty()) Sdk::login(account, appId);
}

void AnalyticsManager::Logout(const std::string& appId) {
    Sdk::logout(appId);
}

void AnalyticsManager::TrackProperties(const std::string& eventname, const std::string& jsondata,
                                       bool withTime, const std::string& appId) {
    if (eventname.empty() || jsondata.empty()) return;
    auto props = Sdk::parseProperties(jsondata);
    if (!props) return;
    // The time is read here, at the moment of the call, and only on request; otherwise the SDK
    // receives no time value.
    Sdk::track(eventname, *props, withTime ? std::optional<int64_t>(Tool::GetMillisTime()) : std::nullopt,
               appId);
}

void AnalyticsManager::TrackAnalyticsEvent(const std::string& eventname, const std::string& jsondata,
                                           int32_t type, const std::string& extraid, bool withTime,
                                           const std::string& appId) {
    if (eventname.empty() || jsondata.empty()) return;
    auto props = Sdk::parseProperties(jsondata);
    if (!props) return;
    Sdk::SpecialEvent e;
    e.name = eventname;
    // Moves the parsed properties out of the optional, so props must not be read after this line.
    e.properties = std::move(*props);
    e.type = type;
    e.extraId = extraid;
    // Without withTime the field keeps the default that SpecialEvent gives it.
    if (withTime) e.timeMillis = Tool::GetMillisTime();
    Sdk::track(e, appId);
}

// This and the four operations below rely on User for the empty and parse checks, so a change
// there affects all five.
void AnalyticsManager::SetUser(const std::string& j, const std::string& a) {
    User(Sdk::UserOp::Set, j, a);
}
void AnalyticsManager::UserSetOnce(const std::string& j, const std::string& a) {
    User(Sdk::UserOp::SetOnce, j, a);
}
void AnalyticsManager::UserAdd(const std::string& j, const std::string& a) {
    User(Sdk::UserOp::Add, j, a);
}
void AnalyticsManager::UserAppend(const std::string& j, const std::string& a) {
    User(Sdk::UserOp::Append, j, a);
}
void AnalyticsManager::UserUniqAppend(const std::string& j, const std::string& a) {
    User(Sdk::UserOp::UniqAppend, j, a);
}

void AnalyticsManager::UserUnset(const std::string& property, const std::string& appId) {
    if (!property.empty()) Sdk::userUnset(property, appId);
}
// Hands the name on as it is, whereas UserUnset above ignores an empty one.
void AnalyticsManager::UnsetUser(const std::string& property, const std::string& appId) {
    Sdk::userUnset(property, appId);
}
void AnalyticsManager::UserDelete(const std::string& appId) {
    Sdk::userDelete(appId);
}

void AnalyticsManager::SetSuperProperties(const std::string& jsondata, const std::string& appId) {
    if (jsondata.empty()) return;
    // The text must parse as a whole before anything is set; on failure the SDK is not called, so
    // this method changes no super properties.
    if (auto props = Sdk::parseProperties(jsondata)) Sdk::setSuperProperties(*props, appId);
}
void AnalyticsManager::UnsetSuperProperty(const std::string& property, const std::string& appId) {
    if (!property.empty()) Sdk::unsetSuperProperty(property, appId);
}
void AnalyticsManager::ClearSuperProperties(const std::string& appId) {
    Sdk::clearSuperProperties(appId);
}

void AnalyticsManager::EnableAutoTrack(uint32_t events, const std::string& jsondata,
                                       const std::string& appId) {
    // Unlike the tracking calls, text that does not parse does not cancel the request: auto
    // tracking is still enabled, with an empty property set. The events mask goes through
    // unchanged.
    Sdk::enableAutoTrack(events, Sdk::parseProperties(jsondata).value_or(AnalyticsProperties{}), appId);
}

// From here to EnableThirdPartySharing the arguments go straight to the SDK without checks, so
// empty names and out-of-range codes reach it as given.
void AnalyticsManager::TimeEvent(const std::string& eventName, const std::string& appId) {
    Sdk::timeEvent(eventName, appId);
}
void AnalyticsManager::SetIdentify(const std::string& firstId, const std::string& appId) {
    Sdk::identify(firstId, appId);
}
std::string AnalyticsManager::GetDistinctId(const std::string& appId) {
    return Sdk::distinctId(appId);
}
std::string AnalyticsManager::GetDeviceId() {
    return Sdk::deviceId();
}
void AnalyticsManager::Flush(const std::string& appId) {
    Sdk::flush(appId);
}
void AnalyticsManager::SetTrackStatus(int32_t status, const std::string& appId) {
    Sdk::setTrackStatus(status, appId);
}
void AnalyticsManager::SetNetworkType(int32_t networkType, const std::string& appId) {
    Sdk::setNetworkType(networkType, appId);
}
void AnalyticsManager::EnableLog(bool enable, const std::string& appId) {
    Sdk::enableLog(enable, appId);
}
void AnalyticsManager::EnableThirdPartySharing(int32_t shareType) {
    Sdk::enableThirdPartySharing(shareType);
}

// Reports both directions of a scene change: the unload flag only picks the event name, while the
// two properties are the same. The event carries the time of this call.
void AnalyticsManager::OnSceneLoaded(const std::string& name, const std::string& path, bool unload) {
    AnalyticsProperties props{{"#scene_name", Text(name)}, {"#scene_path", Text(path)}};
    Sdk::track(unload ? Sdk::kSceneUnloaded : Sdk::kSceneLoaded, props, Tool::GetMillisTime(), "");
}

}  // namespace Saroq
