#pragma once
// The scripts' door to the analytics SDK: start-up, account login, events with JSON property
// texts, user and super properties, timed events and flushing. Each operation checks its texts,
// turns the property text into the SDK's property map and forwards; an operation "when filled"
// does nothing for an empty text or a property text that is not a JSON object.
#include <cstdint>
#include <string>

#include "core/MonoSingleton.h"

namespace Saroq {

class AnalyticsManager : public MonoSingleton<AnalyticsManager> {
    ENGINE_COMPONENT(AnalyticsManager)
public:
    static constexpr std::string_view kFullTypeName = "Saroq.AnalyticsManager";

    bool m_bInit = false;

    // Once per run: renames this object to the SDK's host name, adds its host component, starts
    // the SDK and sets its logging for the default project.
    void InitSDK(const std::string& appId, const std::string& serverUrl, bool isDebug);

    static void InitAnalyticsSDK(const std::string& appId, const std::string& serverUrl, bool isDebug);
    static void Login(const std::string& account, const std::string& appId);
    static void Logout(const std::string& appId);
    static void TrackProperties(const std::string& eventname, const std::string& jsondata, bool withTime,
                                const std::string& appId);
    static void TrackAnalyticsEvent(const std::string& eventname, const std::string& jsondata, int32_t type,
                                    const std::string& extraid, bool withTime, const std::string& appId);
    static void SetUser(const std::string& jsondata, const std::string& appId);
    static void UserSetOnce(const std::string& jsondata, const std::string& appId);
    static void UserAdd(const std::string& jsondata, const std::string& appId);
    static void UserAppend(const std::string& jsondata, const std::string& appId);
    static void UserUniqAppend(const std::string& jsondata, const std::string& appId);
    static void UserUnset(const std::string& property, const std::string& appId);
    static void UnsetUser(const std::string& property, const std::string& appId);
    static void UserDelete(const std::string& appId);
    static void SetSuperProperties(const std::string& jsondata, const std::string& appId);
    static void UnsetSuperProperty(const std::string& property, const std::string& appId);
    static void ClearSuperProperties(const std::string& appId);
    static void EnableAutoTrack(uint32_t events, const std::string& jsondata, const std::string& appId);
    static void TimeEvent(const std::string& eventName, const std::string& appId);
    static void SetIdentify(const std::string& firstId, const std::string& appId);
    static std::string GetDistinctId(const std::string& appId);
    static std::string GetDeviceId();
    static void Flush(const std::string& appId);
    static void SetTrackStatus(int32_t status, const std::string& appId);
    static void SetNetworkType(int32_t networkType, const std::string& appId);
    static void EnableLog(bool enable, const std::string& appId);
    static void EnableThirdPartySharing(int32_t shareType);
    static void OnSceneLoaded(const std::string& name, const std::string& path, bool unload);
};

}  // namespace Saroq
