#pragma once
// The Android variant: every operation is a call of a static method of the app's bridge class,
// posted to the device's interface thread or made directly for an answer. The token, channel and
// device id are cached once the device answered them.
#include "platform/BaseSDK.h"

class VornSDK_Android : public BaseSDK {
public:
    void InitEngine() override;
    void Init(const std::string& arr) override;
    // Drops the request (the scripts try again after the init reply) while the SDK is not initialised.
    void Login(const std::string& arr) override;
    // The bridge takes five arguments: Vip is not passed.
    void SetPayExtentInfo(const std::string& ServerID, const std::string& ServerName,
                          const std::string& RoleID, const std::string& RoleName, int32_t RoleLevel,
                          const std::string& Vip) override;
    void Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid, int32_t price,
             const std::string& name, int32_t currencypoint) override;
    void SubmitExtraData(int32_t nType, const std::string& strRoleID, const std::string& strName,
                         int32_t nCreateTime, int32_t nMoney, int32_t nLevel, int32_t nLevelUpTime,
                         int32_t nServerID, const std::string& strServerName, const std::string& strExtra,
                         const std::string& strExtend) override;
    void OpenBBS() override;
    void ShowAccountCenter() override;
    void CDKExchange(const std::string& accoundId, const std::string& name, const std::string& cdk,
                     int32_t serverID) override;
    void ShareGame(const std::string& imageUrl) override;
    void OpenCustomerServiceSession() override;
    void ExtenSionFuncation(int32_t calltype, const std::string& json) override;
    void Exit() override;
    void Logout(const std::string& arr) override;
    void ReStartGame() override;
    int32_t GetGameShellVersion() override;
    std::string GetAnnouncement() override;
    std::string GetOAID() override { return strOAID; }
    void GetInitState() override;
    std::string GetChannelID() override;
    std::string GetTokenInfo() override;
    std::string GetDeviceId() override;
    int32_t GetWifiState() override;
    int32_t GetBatteryState() override;
    void RegisterEventByMethod(const std::string& channelName, bool isSuccess) override;
    void PurchaseEventWithContentType(const std::string& giftName, const std::string& contentName,
                                      const std::string& contentID, int32_t contentNumber,
                                      const std::string& paymentChannel, const std::string& currency,
                                      int32_t currency_amount, bool isSuccess) override;
    void LoginEventByMethod(const std::string& channelName, bool isSuccess) override;
    void AccessAccountEventByType(const std::string& typeinfo, bool isSuccess) override;
    void QuestEventWithQuestID(const std::string& questID, const std::string& typeinfo,
                               const std::string& name, int32_t num, const std::string& descinfo,
                               bool isSuccess) override;
    void UpdateLevelEventWithLevel(int32_t level) override;
    void CreateGameRoleEventByID(const std::string& roleID) override;
    void SendCustomEvent(const std::string& eventName, const std::string& args) override;
    void SetCurrentUserUniqueID(const std::string& uniqueid) override;
    void ClearUserUniqueID() override;
    void InitReportSDK(const std::string& json) override;
    void SetAccountProperty(const std::string& json) override;
    void ChangeAccountProperty(const std::string& json) override;
    void ReportLoginEvent(const std::string& json) override;
    void ReportCustomEvent(const std::string& eventName, const std::string& json) override;
    bool IsRunInHarmonyOS() override;
    bool IsMiniGameSign() override;
    std::string GetAdvertisingID() override;
    void UpdateApp() override;

private:
    // The cached field, else the device's answer (kept when not empty).
    static std::string CachedRead(std::string& field, const char* method);
};
