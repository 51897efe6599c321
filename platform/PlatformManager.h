#pragma once
// The one door between the game and the platform (channel) SDK on the device. Out: the static
// facade forwards to the current SDK variant, which the Android variant turns into calls of the
// app's bridge class through the two Java call operations here. In: the SDK answers with one JSON
// text per event, sent by name to this object ("PlatformManager"), operation
// "GetMassageFromSDK"; the text goes to the scripts (callback 56), then to the variant's reply
// handlers by its function code. Also the report events of the application's life, the
// screenshot share, the debug-panel switch and the running-platform query.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/BaseSDK.h"
#include "platform/SDKMsgData.h"
#include "sdk/JavaBridge.h"

class PlatformManager : public MonoSingleton<PlatformManager> {
    ENGINE_COMPONENT(PlatformManager)

public:
    // The app's bridge class on the device.
    static constexpr const char* kJavaBridgeClass = "game.platform.SdkBridge";
    static constexpr const char* kReplyOperation = "GetMassageFromSDK";

    PlatformManager();
    ~PlatformManager() override;

    std::string strjosninfo;
    ePlatformType platformType = ePlatformType::eMobile;
    std::shared_ptr<BaseSDK> m_baseSdk;
    // Crash-reporter settings for the scripts (no native reader); taken from CrashReporterSettings.
    std::string CrashReportUploadUrlAndroid;
    std::string CrashReportUploadUrliOS;
    std::string CrashReportAppIDForiOS;
    std::string CrashReportAppIDForAndroid;
    static inline uint32_t m_shareImagerID = 0;
    std::string strPhoneModel = "未知设备";
    std::string operatsystem = "2";
    int32_t networktype = 2;
    bool bInitThirdSDK = false;
    // Scratch record of the report events, cleared and refilled for every event (key order kept).
    static inline std::vector<std::pair<std::string, std::string>> crashDic;

    // Creation: InitEngine, "app_start", the Wi-Fi and battery state, the init state.
    void Init() override;
    bool onMessage(std::string_view method, std::string_view arg) override;

    // --- Reply entry
    void GetMassageFromSDK(const std::string& massage);
    void HandleJosnInfo();

    // --- Java calls
    // Posts the call of the bridge's static method to the device's interface thread.
    static void SendMassageToSDK(const std::string& method, JavaArgs arrs = {});
    // Calls it on this thread: the answer, or false, 0 or the empty text when the call fails.
    static bool SendMassageToSDKBool(const std::string& method, const JavaArgs& arrs = {});
    static int32_t SendMassageToSDKInt(const std::string& method, const JavaArgs& arrs = {});
    static std::string SendMassageToSDKString(const std::string& method, const JavaArgs& arrs = {});

    // --- The SDK variant
    BaseSDK* CurrentSDK();
    static ePlatformType CurrentPType();
    int32_t Networktype() const { return networktype; }
    void SetNetworktype(int32_t v) { networktype = v; }
    void InitThirdSDK() { bInitThirdSDK = true; }
    void BatteryStateBack(const SDKMsgData& msg) {}
    void NetWorkStateBack(const SDKMsgData& msg);
    void ExitSuccessfulBack(const SDKMsgData& msg) {}

    // --- Facade (PlatformManagerFacade.cpp)
    static void Init(const std::string& arrs);
    static void Login(const std::string& arrs);
    static void Logout(const std::string& arr);
    static void Exit();
    static void ReStartGame();
    static void UpdateApp();
    static void SetPayExtentInfo(const std::string& ServerID, const std::string& ServerName,
                                 const std::string& RoleID, const std::string& RoleName, int32_t RoleLevel,
                                 const std::string& Vip);
    static void Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid, int32_t price,
                    const std::string& name, int32_t currencypoint);
    static void SubmitExtraData(int32_t nType, const std::string& strRoleID, const std::string& strName,
                                int32_t nCreateTime, int32_t nMoney, int32_t nLevel, int32_t nLevelUpTime,
                                int32_t nServerID, const std::string& strServerName,
                                const std::string& strExtra, const std::string& strExtend);
    static void OpenBBS();
    static void ShowAccountCenter();
    static void OpenCustomerServiceSession();
    static void CDKExchange(const std::string& accoundId, const std::string& name, const std::string& cdk,
                            int32_t serverID);
    static void ShareGame(const std::string& imageUrl);
    static void ExtenSionFuncation(int32_t calltype, const std::string& json);
    static bool GetIsInit();
    static bool GetIsLogin();
    static std::string GetAnnouncement();
    static std::string GetChannelID();
    // The login token is a secret: never logged.
    static std::string GetTokenInfo();
    static std::string GetDeviceId();
    static std::string GetAdvertisingID();
    static int32_t GetGameShellVersion();
    // Stores the answer in networktype and returns networktype.
    static int32_t GetWifiState();
    static int32_t GetBatteryState();
    static bool IsRunInHarmonyOS();
    static bool IsMiniGameSign();
    static void RegisterEventByMethod(const std::string& channelName, bool isSuccess);
    static void LoginEventByMethod(const std::string& channelName, bool isSuccess);
    static void AccessAccountEventByType(const std::string& typeinfo, bool isSuccess);
    static void PurchaseEventWithContentType(const std::string& giftName, const std::string& contentName,
                                             const std::string& contentID, int32_t contentNumber,
                                             const std::string& paymentChannel, const std::string& currency,
                                             int32_t currency_amount, bool isSuccess);
    static void QuestEventWithQuestID(const std::string& questID, const std::string& typeinfo,
                                      const std::string& name, int32_t num, const std::string& descinfo,
                                      bool isSuccess);
    static void UpdateLevelEventWithLevel(int32_t level);
    static void CreateGameRoleEventByID(const std::string& roleID);
    static void SetCurrentUserUniqueID(const std::string& uniqueid);
    static void SendCustomEvent(const std::string& eventName, const std::string& args);
    static void ReportCustomEvent(const std::string& eventName, const std::string& json);
    static void ClearUserUniqueID();
    static void InitReportSDK(const std::string& json);
    static void SetAccountProperty(const std::string& json);
    static void ChangeAccountProperty(const std::string& json);
    static void ReportLoginEvent(const std::string& json);

    // --- Report events
    // "app_start" / "app_end" with {"eventtime"}.
    static void ReportStartGame();
    static void ReportExitGame();
    // "app_crash" with {"eventtime", "carshreason", "role_id", "role_name"}. A crash report made
    // while one is being sent (a failing bridge logs an error, which the log hook reports again)
    // is dropped, so an unusable bridge cannot feed back on itself.
    static void ReportGameCrash(const std::string& crashinfo, const std::string& role_id,
                                const std::string& role_name);

    // --- Screenshot share: capture to the screenshot path, then ShareGame(path) once the file
    // exists, looking every 0.5 s of real time.
    void ShareImage();
    // 0 in the editor's asset-database load mode, else 2.
    static int32_t GetRunningPlatform();
    // Adds the debug panel while the engine's debug log is on.
    void EnableDebugPanel();

private:
    static std::string EventJson();
    static void StartShareTimer(const std::string& path);
    static inline bool s_reportingCrash = false;
};
