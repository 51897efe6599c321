/*
 * Connects the game with the platform's Java side in both directions. Requests go out either
 * posted to the UI thread without an answer, or as direct calls that return a value or a default.
 * Replies come in as JSON text through onMessage, go to the scripts first, and are then parsed and
 * routed by function code to the current SDK object or to a handler here. The same class builds
 * the start, exit and crash reports from one shared list of fields, and shares a screenshot once
 * its file has appeared.
 */
#include "platform/PlatformManager.h"

#include <charconv>
#include <filesystem>

#include "core/CSharpCallLuaUtil.h"
#include "core/JsonCodec.h"
#include "core/TimeEventControl.h"
#include "core/Tool.h"
#include "engine/EngineLog.h"
#include "engine/ScreenCapture.h"
#include "kits/debugpanel/DebugPanel.h"
#include "platform/VornSDK_Android.h"
#include "resources/Config.h"
#include "sdk/CrashReporterSettings.h"

namespace {

// A decimal integer as the platform writes it: optional blanks around, an optional sign.
bool ParseDecimal(std::string_view t, int32_t& out) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus, so "+4" would fail without this.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be a number: "4G" stops at the G and 3000000000 overflows int32_t. Both
    // return false and leave out untouched.
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out = v;
    return true;
}

}  // namespace

PlatformManager::PlatformManager()
    : CrashReportUploadUrlAndroid(CrashReporterSettings::UploadUrlAndroid()),
      CrashReportUploadUrliOS(CrashReporterSettings::UploadUrliOS()),
      CrashReportAppIDForiOS(CrashReporterSettings::AppIdiOS()),
      CrashReportAppIDForAndroid(CrashReporterSettings::AppIdAndroid()) {}

PlatformManager::~PlatformManager() = default;

void PlatformManager::Init() {
    // CurrentSDK creates the SDK object here if nothing asked for it earlier, and the engine side
    // is set up before the first report is sent.
    CurrentSDK()->InitEngine();
    ReportStartGame();
    GetWifiState();
    GetBatteryState();
    GetIsInit();
}

bool PlatformManager::onMessage(std::string_view method, std::string_view arg) {
    // False tells the caller that the message was not handled here.
    if (method != kReplyOperation) return false;
    GetMassageFromSDK(std::string(arg));
    return true;
}

void PlatformManager::GetMassageFromSDK(const std::string& massage) {
    if (massage.empty()) return;
    // Scripts get the raw text even when it does not parse below. They also run before the native
    // handling, so during this callback bInitThirdSDK and networktype still hold their earlier
    // values.
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSDKCallBack, massage);
    std::optional<SDKMsgData> msg = SDKMsgData::Parse(massage);
    if (!msg) return;
    BaseSDK* sdk = CurrentSDK();
    switch (static_cast<eSDKFUNCATIONType>(msg->nFunType)) {
        // These codes need no native work; the scripts have already received them.
        case eSDKFUNCATIONType::eNone:
        case eSDKFUNCATIONType::eModelBack:
        case eSDKFUNCATIONType::eShareBack:
        case eSDKFUNCATIONType::eReceiveNoticeBack:
        case eSDKFUNCATIONType::eUpdateAppBack:
            break;
        case eSDKFUNCATIONType::eInitBack:
            // Set before InitBack, which therefore sees it true, whereas the login case sets it
            // after LoginBack. Neither case looks at the reply's result first.
            bInitThirdSDK = true;
            sdk->InitBack(*msg);
            break;
        case eSDKFUNCATIONType::eLoginBack:
            sdk->LoginBack(*msg);
            bInitThirdSDK = true;
            break;
        case eSDKFUNCATIONType::ePlayBack:
            sdk->PayBack(*msg);
            break;
        case eSDKFUNCATIONType::eSwicthBack:
            sdk->SwitchBack(*msg);
            break;
        case eSDKFUNCATIONType::eExitBack:
            sdk->ExitBack(*msg);
            break;
        case eSDKFUNCATIONType::eLogoutBack:
            sdk->LogoutBack(*msg);
            break;
        case eSDKFUNCATIONType::eBATTERYSTATEBack:
            BatteryStateBack(*msg);
            break;
        case eSDKFUNCATIONType::eEXITSUCCESSBack:
            ExitSuccessfulBack(*msg);
            break;
        case eSDKFUNCATIONType::eNETWORKTYPEBack:
            NetWorkStateBack(*msg);
            break;
        default:
            // The scripts had it; natively there is nothing to do with a code we do not know.
            EngineLog::warning("PlatformManager: a reply with the unknown function code " +
                               std::to_string(msg->nFunType) + " was ignored");
            break;
    }
}

void PlatformManager::HandleJosnInfo() {
    // The stored text is not cleared, so each call replays the same reply to the scripts and the
    // SDK.
    if (!strjosninfo.empty()) GetMassageFromSDK(strjosninfo);
}

void PlatformManager::NetWorkStateBack(const SDKMsgData& msg) {
    if (!msg.datas || msg.datas->empty()) return;
    int32_t v = 0;
    // Only the first entry counts, and text that is not a number keeps the previous network type.
    if (ParseDecimal(msg.datas->front().info, v)) networktype = v;
}

// Returns no answer from Java. A missing activity is thrown and caught in here, so the caller sees
// no exception and the log gets a line.
void PlatformManager::SendMassageToSDK(const std::string& method, JavaArgs arrs) {
    try {
        std::shared_ptr<JavaActivity> activity = JavaBridge::currentActivity();
        if (!activity) throw JavaException("NullPointerException: there is no current activity");
        // The posted work owns its copy of the name and the arguments.
        activity->runOnUiThread([method, arrs = std::move(arrs)] {
            JavaBridge::callStatic(kJavaBridgeClass, method, arrs, JavaType::Void);
        });
    } catch (const std::exception& e) {
        EngineLog::error(std::string("call android:") + e.what());
    }
}

namespace {
// T has to be the C++ type that belongs to the given JavaType, or get_if finds nothing and the
// call counts as failed. Failures are logged and give false, 0 or an empty string, which a caller
// cannot tell from a real answer of that value. Unlike SendMassageToSDK, this runs on the calling
// thread.
template <class T>
T DirectCall(const std::string& method, const JavaArgs& arrs, JavaType type) {
    try {
        JavaResult r = JavaBridge::callStatic(PlatformManager::kJavaBridgeClass, method, arrs, type);
        if (const T* v = std::get_if<T>(&r)) return *v;
        throw JavaException(std::string("ClassCastException: the answer is not ") + JavaTypeName(type));
    } catch (const std::exception& e) {
        EngineLog::error("call android: funcation Name " + method + " " + e.what());
        return T{};
    }
}
}  // namespace

bool PlatformManager::SendMassageToSDKBool(const std::string& method, const JavaArgs& arrs) {
    return DirectCall<bool>(method, arrs, JavaType::Boolean);
}
int32_t PlatformManager::SendMassageToSDKInt(const std::string& method, const JavaArgs& arrs) {
    return DirectCall<int32_t>(method, arrs, JavaType::Int);
}
std::string PlatformManager::SendMassageToSDKString(const std::string& method, const JavaArgs& arrs) {
    return DirectCall<std::string>(method, arrs, JavaType::String);
}

BaseSDK* PlatformManager::CurrentSDK() {
    // Created on first use. The shared pointer keeps ownership, so callers must not delete the
    // pointer they get.
    if (!m_baseSdk) m_baseSdk = std::make_shared<VornSDK_Android>();
    return m_baseSdk.get();
}

ePlatformType PlatformManager::CurrentPType() {
    return Instance()->platformType;
}

// --- Report events

std::string PlatformManager::EventJson() {
    // Fields keep the order in which they were added and all values are written as strings, as in
    // {"eventtime":"1700000000"}. If writing fails, the event is still sent, with empty text.
    try {
        Json::Writer w;
        w.StartObject();
        for (const auto& [k, v] : crashDic) {
            w.Key(k);
            w.String(v);
        }
        w.EndObject();
        return w.Take();
    } catch (const std::exception&) {
        return std::string();
    }
}

void PlatformManager::ReportStartGame() {
    // The list is shared by all three reports, so each clears it first; otherwise the fields of a
    // crash would turn up in a later event.
    crashDic.clear();
    // Whole seconds since 1970 from the live clock, exactly (no float rounding).
    crashDic.emplace_back("eventtime", std::to_string(Tool::GetMillisTime() / 1000));
    ReportCustomEvent("app_start", EventJson());
}

void PlatformManager::ReportExitGame() {
    crashDic.clear();
    crashDic.emplace_back("eventtime", std::to_string(Tool::GetMillisTime() / 1000));
    ReportCustomEvent("app_end", EventJson());
}

void PlatformManager::ReportGameCrash(const std::string& crashinfo, const std::string& role_id,
                                      const std::string& role_name) {
    // A crash reported while another report is being sent is dropped, which stops a failure inside
    // the reporting from recursing.
    if (s_reportingCrash) return;
    s_reportingCrash = true;
    struct Done {
        // Resets the flag on every way out, exceptions included, so later crashes are still
        // reported.
        ~Done() { s_reportingCrash = false; }
    } done;
    crashDic.clear();
    crashDic.emplace_back("eventtime", std::to_string(Tool::GetMillisTime() / 1000));
    crashDic.emplace_back("carshreason", crashinfo);
    crashDic.emplace_back("role_id", role_id);
    crashDic.emplace_back("role_name", role_name);
    ReportCustomEvent("app_crash", EventJson());
}

// --- Screenshot share

void PlatformManager::ShareImage() {
    const std::string path = Saroq::Config::GetScreenShotPath();
    std::error_code ec;
    // The timer takes the file's existence as proof of a finished capture, so an old screenshot
    // left here would be shared instead. The error code form does not throw.
    std::filesystem::remove(path, ec);
    ScreenCapture::captureScreenshot(path);
    StartShareTimer(path);
}

void PlatformManager::StartShareTimer(const std::string& path) {
    // Replaces a pending check, so two quick ShareImage calls leave one timer running.
    if (m_shareImagerID != 0) TimeEventControl::Instance()->RemoveEvent(m_shareImagerID);
    m_shareImagerID = TimeEventControl::Instance()->AddTimeEvent(0.5f, [path](uint32_t) {
        // Cleared first, so that the restart below does not try to remove the event that is just
        // firing. A file that appears after 1.2 seconds is found by the third check, at about 1.5
        // seconds.
        m_shareImagerID = 0;
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            ShareGame(path);
        } else {
            StartShareTimer(path);
        }
    });
}

int32_t PlatformManager::GetRunningPlatform() {
    // Scripts get 0 for the AssetsDataBase load type and 2 for every other one.
    return Saroq::Config::loadType() == Saroq::Config::LoadType::AssetsDataBase ? 0 : 2;
}

void PlatformManager::EnableDebugPanel() {
    try {
        if (!EngineLog::enabled()) return;
        // The lookup keeps repeated calls from adding a second panel. With logging off, none is
        // added at all.
        if (!sceneObject()->get<DebugPanel>()) sceneObject()->add<DebugPanel>();
    } catch (...) {
        EngineLog::error("EnableDebugPanel error");
    }
}
