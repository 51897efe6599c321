/*
 * Gives a platform variant a base it can override piece by piece, since the defaults do nothing or
 * answer a fixed or stored value. Requests go out through the plain methods, and their results
 * come back later through the methods ending in Back, which take an SDKMsgData whose nResult is 0
 * on success. In the base, those replies set the flags and the token, and the getters read what
 * was stored. A request having returned therefore says nothing yet about its outcome.
 */
#pragma once
// Every operation the game asks of the platform (channel) SDK, with plain defaults, and the little
// state the game keeps from it: the init and login flags and the cached login token, channel id
// and device id. `PlatformManager` holds one variant and forwards its facade to it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/SDKMsgData.h"

// shared_from_this works only on an object already owned by a shared_ptr, so a variant has to be
// created as one before it uses that call.
class BaseSDK : public std::enable_shared_from_this<BaseSDK> {
public:
    // Virtual so that deleting a variant through a BaseSDK pointer also runs the variant's own
    // destructor.
    virtual ~BaseSDK() = default;

    bool m_isInit = false;
    bool m_isLoginOK = false;
    // Kept by Init so that Login can start the SDK again with the same text when the first start
    // has not succeeded.
    std::string strInitParameter;
    std::string strAnnouncement;
    std::string strDeviceID;
    std::string strOAID;
    std::string strToken;  // a secret: never logged
    std::string strChannel;

    bool IsLoginOk() const { return m_isLoginOK; }
    // True when initialised; otherwise asks GetInitState and answers the flag afterwards.
    bool IsInitOK();

    virtual void InitEngine() {}
    // Stores the text but leaves m_isInit alone; InitBack sets the flag. An override that does not
    // store the text leaves Login to retry with whatever strInitParameter held before.
    virtual void Init(const std::string& arr) { strInitParameter = arr; }
    virtual void Login(const std::string& arr);
    virtual void SetPayExtentInfo(const std::string& ServerID, const std::string& ServerName,
                                  const std::string& RoleID, const std::string& RoleName, int32_t RoleLevel,
                                  const std::string& Vip) {}
    virtual void Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid, int32_t price,
                     const std::string& name, int32_t currencypoint) {}
    virtual void SubmitExtraData(int32_t nType, const std::string& strRoleID, const std::string& strName,
                                 int32_t nCreateTime, int32_t nMoney, int32_t nLevel, int32_t nLevelUpTime,
                                 int32_t nServerID, const std::string& strServerName,
                                 const std::string& strExtra, const std::string& strExtend) {}
    virtual void OpenBBS() {}
    virtual void ShowAccountCenter() {}
    virtual void CDKExchange(const std::string& accoundId, const std::string& name, const std::string& cdk,
                             int32_t serverID) {}
    virtual void ShareGame(const std::string& imageUrl) {}
    virtual void OpenCustomerServiceSession() {}
    virtual void ExtenSionFuncation(int32_t calltype, const std::string& json) {}
    virtual void Exit() {}
    virtual void Logout(const std::string& arr) {}
    virtual void ReStartGame() {}
    virtual int32_t GetGameShellVersion() { return 0; }
    virtual void SetAnncouncement(const std::string& content) { strAnnouncement = content; }
    // Follows the latest reply: a non-zero result after an earlier success turns the flag off
    // again, and Login will then retry the start.
    virtual void InitBack(const SDKMsgData& msgs) { m_isInit = msgs.nResult == 0; }
    virtual void LoginBack(const SDKMsgData& msgs);
    virtual void SwitchBack(const SDKMsgData& msgs) {}
    virtual void PayBack(const SDKMsgData& msgs) {}
    virtual void ExitBack(const SDKMsgData& msgs) {}
    virtual void LogoutBack(const SDKMsgData& msgs) {
        // A failed logout keeps the token, so GetTokenInfo still answers it.
        if (msgs.nResult == 0) strToken.clear();
    }
    virtual std::string GetAnnouncement() { return strAnnouncement; }
    virtual std::string GetDeviceID() { return strDeviceID; }
    virtual std::string GetOAID() { return strOAID; }
    // IsInitOK and Login read m_isInit straight after this call, so an override has to update the
    // flag before it returns; an answer that arrives later counts only for the next call.
    virtual void GetInitState() {}
    virtual std::string GetChannelID() { return strChannel; }
    virtual std::string GetTokenInfo() { return strToken; }
    // Reads the same field as GetDeviceID; a variant that overrides one and not the other gives
    // callers two different answers.
    virtual std::string GetDeviceId() { return strDeviceID; }
    virtual int32_t GetWifiState() { return 2; }
    virtual int32_t GetBatteryState() { return 100; }
    virtual void RegisterEventByMethod(const std::string& channelName, bool isSuccess) {}
    virtual void PurchaseEventWithContentType(const std::string& giftName, const std::string& contentName,
                                              const std::string& contentID, int32_t contentNumber,
                                              const std::string& paymentChannel, const std::string& currency,
                                              int32_t currency_amount, bool isSuccess) {}
    virtual void LoginEventByMethod(const std::string& channelName, bool isSuccess) {}
    virtual void AccessAccountEventByType(const std::string& typeinfo, bool isSuccess) {}
    virtual void QuestEventWithQuestID(const std::string& questID, const std::string& typeinfo,
                                       const std::string& name, int32_t num, const std::string& descinfo,
                                       bool isSuccess) {}
    virtual void UpdateLevelEventWithLevel(int32_t level) {}
    virtual void CreateGameRoleEventByID(const std::string& roleID) {}
    virtual void SendCustomEvent(const std::string& eventName, const std::string& args) {}
    virtual void SetCurrentUserUniqueID(const std::string& uniqueid) {}
    virtual void ClearUserUniqueID() {}
    virtual void InitReportSDK(const std::string& json) {}
    virtual void SetAccountProperty(const std::string& json) {}
    virtual void ChangeAccountProperty(const std::string& json) {}
    virtual void ReportLoginEvent(const std::string& json) {}
    virtual void ReportCustomEvent(const std::string& eventName, const std::string& json) {}
    virtual bool IsRunInHarmonyOS() { return false; }
    virtual bool IsMiniGameSign() { return true; }
    virtual std::string GetAdvertisingID() { return std::string(); }
    virtual void UpdateApp() {}
};
