/*
 * Publishes the platform classes to scripts by name and arranges for this to happen in new script
 * environments. Register hands Bind to LuaEnv as an initialiser; Bind then runs the group
 * functions one after the other on the environment it is given. Each group builds its classes with
 * a chain of entries that tie a script name to a C++ member, so a call from a script goes straight
 * to that member. No state is kept here apart from the flag in Register.
 */
#include "platform/PlatformBindings.h"

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "platform/AnalyticsManager.h"
#include "platform/PlatformManager.h"
#include "platform/UIWebBrowseObj.h"

namespace PlatformBindings {

namespace {

// The quoted names are the script interface, including spellings such as GetMassageFromSDK and
// SetAnncouncement. Correcting one here without changing the scripts makes their lookup miss.
void BindPlatformManager(LuaEnv& env) {
    // CurrentSDK below returns a BaseSDK pointer, so scripts see these four entries whichever
    // variant is running. What a derived class adds is not reachable through this binding.
    LuaClass<BaseSDK>(env, "BaseSDK")
        .Property("IsLoginOk", &BaseSDK::IsLoginOk)
        .Method("IsInitOK", &BaseSDK::IsInitOK)
        .Method("GetOAID", &BaseSDK::GetOAID)
        .Method("SetAnncouncement", &BaseSDK::SetAnncouncement);

    using P = PlatformManager;
    // Static entries are called on the class, Method entries on the object from Instance. Init
    // goes through a lambda because PlatformManager also has an Init without arguments, and the
    // string parameter selects the right one. Networktype has a getter and a setter, while
    // CurrentSDK has a getter only. CurrentPType is cast, so scripts compare plain integers and
    // renumbering the enum would change what they see. GetMassageFromSDK passes its text to the
    // scripts' SDK callback before the native handling, so a script calling it is itself called
    // back.
    LuaClass<P>(env, "PlatformManager")
        .Static("Instance", [] { return P::Instance(); })
        .Field("strjosninfo", &P::strjosninfo)
        .Field("CrashReportUploadUrlAndroid", &P::CrashReportUploadUrlAndroid)
        .Field("CrashReportUploadUrliOS", &P::CrashReportUploadUrliOS)
        .Field("CrashReportAppIDForiOS", &P::CrashReportAppIDForiOS)
        .Field("CrashReportAppIDForAndroid", &P::CrashReportAppIDForAndroid)
        .Field("strPhoneModel", &P::strPhoneModel)
        .Field("operatsystem", &P::operatsystem)
        .Property("CurrentSDK", [](P& p) { return p.CurrentSDK(); })
        .Property("Networktype", &P::Networktype, &P::SetNetworktype)
        .StaticProperty("CurrentPType", [] { return static_cast<int32_t>(P::CurrentPType()); })
        .Method("GetMassageFromSDK", &P::GetMassageFromSDK)
        .Method("HandleJosnInfo", &P::HandleJosnInfo)
        .Method("InitThirdSDK", &P::InitThirdSDK)
        .Method("ShareImage", &P::ShareImage)
        .Method("EnableDebugPanel", &P::EnableDebugPanel)
        .Static("Init", [](const std::string& a) { P::Init(a); })
        .Static("Login", &P::Login)
        .Static("Logout", &P::Logout)
        .Static("Exit", &P::Exit)
        .Static("ReStartGame", &P::ReStartGame)
        .Static("UpdateApp", &P::UpdateApp)
        .Static("SetPayExtentInfo", &P::SetPayExtentInfo)
        .Static("Pay", &P::Pay)
        .Static("SubmitExtraData", &P::SubmitExtraData)
        .Static("OpenBBS", &P::OpenBBS)
        .Static("ShowAccountCenter", &P::ShowAccountCenter)
        .Static("OpenCustomerServiceSession", &P::OpenCustomerServiceSession)
        .Static("CDKExchange", &P::CDKExchange)
        .Static("ShareGame", &P::ShareGame)
        .Static("ExtenSionFuncation", &P::ExtenSionFuncation)
        .Static("GetIsInit", &P::GetIsInit)
        .Static("GetIsLogin", &P::GetIsLogin)
        .Static("GetAnnouncement", &P::GetAnnouncement)
        .Static("GetChannelID", &P::GetChannelID)
        .Static("GetTokenInfo", &P::GetTokenInfo)
        .Static("GetDeviceId", &P::GetDeviceId)
        .Static("GetAdvertisingID", &P::GetAdvertisingID)
        .Static("GetGameShellVersion", &P::GetGameShellVersion)
        .Static("GetWifiState", &P::GetWifiState)
        .Static("GetBatteryState", &P::GetBatteryState)
        .Static("IsRunInHarmonyOS", &P::IsRunInHarmonyOS)
        .Static("IsMiniGameSign", &P::IsMiniGameSign)
        .Static("RegisterEventByMethod", &P::RegisterEventByMethod)
        .Static("LoginEventByMethod", &P::LoginEventByMethod)
        .Static("AccessAccountEventByType", &P::AccessAccountEventByType)
        .Static("PurchaseEventWithContentType", &P::PurchaseEventWithContentType)
        .Static("QuestEventWithQuestID", &P::QuestEventWithQuestID)
        .Static("UpdateLevelEventWithLevel", &P::UpdateLevelEventWithLevel)
        .Static("CreateGameRoleEventByID", &P::CreateGameRoleEventByID)
        .Static("SetCurrentUserUniqueID", &P::SetCurrentUserUniqueID)
        .Static("SendCustomEvent", &P::SendCustomEvent)
        .Static("ReportCustomEvent", &P::ReportCustomEvent)
        .Static("ClearUserUniqueID", &P::ClearUserUniqueID)
        .Static("InitReportSDK", &P::InitReportSDK)
        .Static("SetAccountProperty", &P::SetAccountProperty)
        .Static("ChangeAccountProperty", &P::ChangeAccountProperty)
        .Static("ReportLoginEvent", &P::ReportLoginEvent)
        .Static("ReportStartGame", &P::ReportStartGame)
        .Static("ReportExitGame", &P::ReportExitGame)
        .Static("ReportGameCrash", &P::ReportGameCrash)
        .Static("GetRunningPlatform", &P::GetRunningPlatform);
}

// InitSDK is the one operation that needs the object from Instance; the other entries are static.
// UserUnset and UnsetUser are two separate functions, not two names for one, so neither entry can
// replace the other.
void BindAnalytics(LuaEnv& env) {
    using A = Saroq::AnalyticsManager;
    LuaClass<A>(env, "Saroq.AnalyticsManager")
        .Static("Instance", [] { return A::Instance(); })
        .Method("InitSDK", &A::InitSDK)
        .Static("InitAnalyticsSDK", &A::InitAnalyticsSDK)
        .Static("Login", &A::Login)
        .Static("Logout", &A::Logout)
        .Static("TrackProperties", &A::TrackProperties)
        .Static("TrackAnalyticsEvent", &A::TrackAnalyticsEvent)
        .Static("SetUser", &A::SetUser)
        .Static("UserSetOnce", &A::UserSetOnce)
        .Static("UserAdd", &A::UserAdd)
        .Static("UserAppend", &A::UserAppend)
        .Static("UserUniqAppend", &A::UserUniqAppend)
        .Static("UserUnset", &A::UserUnset)
        .Static("UnsetUser", &A::UnsetUser)
        .Static("UserDelete", &A::UserDelete)
        .Static("SetSuperProperties", &A::SetSuperProperties)
        .Static("UnsetSuperProperty", &A::UnsetSuperProperty)
        .Static("ClearSuperProperties", &A::ClearSuperProperties)
        .Static("EnableAutoTrack", &A::EnableAutoTrack)
        .Static("TimeEvent", &A::TimeEvent)
        .Static("SetIdentify", &A::SetIdentify)
        .Static("GetDistinctId", &A::GetDistinctId)
        .Static("GetDeviceId", &A::GetDeviceId)
        .Static("Flush", &A::Flush)
        .Static("SetTrackStatus", &A::SetTrackStatus)
        .Static("SetNetworkType", &A::SetNetworkType)
        .Static("EnableLog", &A::EnableLog)
        .Static("EnableThirdPartySharing", &A::EnableThirdPartySharing)
        .Static("OnSceneLoaded", &A::OnSceneLoaded);
}

void BindWebPages(LuaEnv& env) {
    // Scripts get a WebView through webObjRoot below, and this entry decides what they can do with
    // it: read url, with no setter to change it.
    LuaClass<WebView>(env, "WebView").Property("url", [](WebView& v) { return v.url(); });
    // The getter hands scripts the raw pointer inside the holder and the setter assigns a raw
    // pointer back to it, so the holder type itself never crosses into the scripts.
    LuaClass<UIWebBrowseObj>(env, "UIWebBrowseObj")
        .Method("ShowUrl", &UIWebBrowseObj::ShowUrl)
        .Method("CloseUrl", &UIWebBrowseObj::CloseUrl)
        .Property(
            "webObjRoot", [](UIWebBrowseObj& o) { return o.webObjRoot.get(); },
            [](UIWebBrowseObj& o, WebView* v) { o.webObjRoot = v; });
}

}  // namespace

// A new binding group has to be called from here to reach the scripts. BindChatAndVoice and
// BindSound are declared in the header because they are defined outside this unit's unnamed
// namespace.
void Bind(LuaEnv& env) {
    BindPlatformManager(env);
    BindAnalytics(env);
    BindWebPages(env);
    BindChatAndVoice(env);
    BindSound(env);
}

// Call this before the script environment is created, since it only queues Bind.
void Register() {
    static bool done = false;
    // A second registration would make Bind run twice on every new environment. The flag is a
    // plain bool, so calls should come from one thread.
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& e) { Bind(e); });
}

}  // namespace PlatformBindings
