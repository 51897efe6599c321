/*
 * Turns platform operations into named calls on the Android side through PlatformManager. Commands
 * go through Post, which hands over a method name with an argument list and returns nothing;
 * queries use the typed SendMassageToSDK variants and return the device's answer. Local state is
 * small: Init keeps its parameter, Login depends on the initialised state, Logout clears the login
 * flag, and CachedRead fills the channel, token and device id fields.
 */
#include "platform/VornSDK_Android.h"

#include "platform/PlatformManager.h"

namespace {
// The method name is a plain string and the arguments go by position, so a rename or a reordering
// on this side alone still compiles and breaks the call.
void Post(const char* method, JavaArgs args = {}) {
    PlatformManager::SendMassageToSDK(method, std::move(args));
}
using S = std::string;
}  // namespace

void VornSDK_Android::InitEngine() {
    Post("InitEngine");
}

// The parameter is stored before the call is posted, so strInitParameter is already set when a
// reply arrives.
void VornSDK_Android::Init(const std::string& arr) {
    strInitParameter = arr;
    Post("Init", {arr});
}

// BaseSDK::Login runs in either case; only the posted request depends on IsInitOK.
void VornSDK_Android::Login(const std::string& arr) {
    BaseSDK::Login(arr);
    if (IsInitOK()) Post("Login", {arr});
}

void VornSDK_Android::SetPayExtentInfo(const std::string& ServerID, const std::string& ServerName,
                                       const std::string& RoleID, const std::string& RoleName,
                                       int32_t RoleLevel, const std::string& Vip) {
    Post("SetPayExtentInfo", {ServerID, ServerName, RoleID, RoleName, RoleLevel});
}

// The list mixes numbers with one text; name must stay between price and currencypoint, because
// position alone tells the receiver which value is which.
void VornSDK_Android::Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid,
                          int32_t price, const std::string& name, int32_t currencypoint) {
    Post("Pay", {accountid, currecy, worldguid, productid, price, name, currencypoint});
}

void VornSDK_Android::SubmitExtraData(int32_t nType, const std::string& strRoleID, const std::string& strName,
                                      int32_t nCreateTime, int32_t nMoney, int32_t nLevel,
                                      int32_t nLevelUpTime, int32_t nServerID,
                                      const std::string& strServerName, const std::string& strExtra,
                                      const std::string& strExtend) {
    Post("SubmitExtraData", {nType, strRoleID, strName, nCreateTime, nMoney, nLevel, nLevelUpTime, nServerID,
                             strServerName, strExtra, strExtend});
}

void VornSDK_Android::OpenBBS() {
    Post("OpenBBS");
}
void VornSDK_Android::ShowAccountCenter() {
    Post("ShowAccountCenter");
}
void VornSDK_Android::CDKExchange(const std::string& accoundId, const std::string& name,
                                  const std::string& cdk, int32_t serverID) {
    Post("CDKExchange", {accoundId, name, cdk, serverID});
}
void VornSDK_Android::ShareGame(const std::string& imageUrl) {
    Post("ShareGame", {imageUrl});
}
void VornSDK_Android::OpenCustomerServiceSession() {
    Post("OpenCustomerServiceSession");
}
void VornSDK_Android::ExtenSionFuncation(int32_t calltype, const std::string& json) {
    Post("ExtenSionFuncation", {calltype, json});
}
// Sends one empty string, which is a call with one argument; Post("Exit") alone would be a call
// with none and, in Java, a different signature.
void VornSDK_Android::Exit() {
    Post("Exit", {S()});
}

// The login flag falls at once, without waiting for the device to confirm the logout.
void VornSDK_Android::Logout(const std::string& arr) {
    m_isLoginOK = false;
    Post("Logout", {arr});
}

void VornSDK_Android::ReStartGame() {
    Post("ReStartGame");
}
// The bridge method is called GetAndroidVersion here, unlike the neighbours that pass on their own
// name.
int32_t VornSDK_Android::GetGameShellVersion() {
    return PlatformManager::SendMassageToSDKInt("GetAndroidVersion");
}
std::string VornSDK_Android::GetAnnouncement() {
    return PlatformManager::SendMassageToSDKString("GetAnnouncement");
}
// Returns nothing despite its name: the device's answer replaces m_isInit, and callers read the
// state afterwards.
void VornSDK_Android::GetInitState() {
    m_isInit = PlatformManager::SendMassageToSDKBool("GetInitState");
}

// Only a non-empty answer is kept, so a value not yet available is asked for again: with answers
// "" and then "A1", the first call returns "", the second stores and returns "A1", and the third
// returns "A1" without a call to the device. Once filled, the field is not refreshed here, so a
// changed value shows up only after something empties the field.
std::string VornSDK_Android::CachedRead(std::string& field, const char* method) {
    if (!field.empty()) return field;
    std::string answer = PlatformManager::SendMassageToSDKString(method);
    if (!answer.empty()) field = std::move(answer);
    return field;
}

std::string VornSDK_Android::GetChannelID() {
    return CachedRead(strChannel, "GetChannelID");
}
std::string VornSDK_Android::GetTokenInfo() {
    return CachedRead(strToken, "GetTokenInfo");
}
std::string VornSDK_Android::GetDeviceId() {
    return CachedRead(strDeviceID, "GetDeviceId");
}
// Asked anew on each call and not cached, as the state can change at any time.
int32_t VornSDK_Android::GetWifiState() {
    return PlatformManager::SendMassageToSDKInt("GetWifiState");
}
int32_t VornSDK_Android::GetBatteryState() {
    return PlatformManager::SendMassageToSDKInt("GetBatteryState");
}

void VornSDK_Android::RegisterEventByMethod(const std::string& channelName, bool isSuccess) {
    Post("RegisterEventByMethod", {channelName, isSuccess});
}
void VornSDK_Android::PurchaseEventWithContentType(const std::string& giftName,
                                                   const std::string& contentName,
                                                   const std::string& contentID, int32_t contentNumber,
                                                   const std::string& paymentChannel,
                                                   const std::string& currency, int32_t currency_amount,
                                                   bool isSuccess) {
    Post("PurchaseEventWithContentType", {giftName, contentName, contentID, contentNumber, paymentChannel,
                                          currency, currency_amount, isSuccess});
}
void VornSDK_Android::LoginEventByMethod(const std::string& channelName, bool isSuccess) {
    Post("LoginEventByMethod", {channelName, isSuccess});
}
void VornSDK_Android::AccessAccountEventByType(const std::string& typeinfo, bool isSuccess) {
    Post("AccessAccountEventByType", {typeinfo, isSuccess});
}
void VornSDK_Android::QuestEventWithQuestID(const std::string& questID, const std::string& typeinfo,
                                            const std::string& name, int32_t num, const std::string& descinfo,
                                            bool isSuccess) {
    Post("QuestEventWithQuestID", {questID, typeinfo, name, num, descinfo, isSuccess});
}
void VornSDK_Android::UpdateLevelEventWithLevel(int32_t level) {
    Post("UpdateLevelEventWithLevel", {level});
}
void VornSDK_Android::CreateGameRoleEventByID(const std::string& roleID) {
    Post("CreateGameRoleEventByID", {roleID});
}
void VornSDK_Android::SendCustomEvent(const std::string& eventName, const std::string& args) {
    Post("SendCustomEvent", {eventName, args});
}
void VornSDK_Android::SetCurrentUserUniqueID(const std::string& uniqueid) {
    Post("SetCurrentUserUniqueID", {uniqueid});
}
void VornSDK_Android::ClearUserUniqueID() {
    Post("ClearUserUniqueID");
}
// The JSON text is forwarded as it came; nothing here parses or checks it.
void VornSDK_Android::InitReportSDK(const std::string& json) {
    Post("InitReportSDK", {json});
}
void VornSDK_Android::SetAccountProperty(const std::string& json) {
    Post("SetAccountProperty", {json});
}
void VornSDK_Android::ChangeAccountProperty(const std::string& json) {
    Post("ChangeAccountProperty", {json});
}
void VornSDK_Android::ReportLoginEvent(const std::string& json) {
    Post("ReportLoginEvent", {json});
}
void VornSDK_Android::ReportCustomEvent(const std::string& eventName, const std::string& json) {
    Post("ReportCustomEvent", {eventName, json});
}
bool VornSDK_Android::IsRunInHarmonyOS() {
    return PlatformManager::SendMassageToSDKBool("IsRunInHarmonyOS");
}
bool VornSDK_Android::IsMiniGameSign() {
    return PlatformManager::SendMassageToSDKBool("IsMiniGameSign");
}
// Unlike the device id, this answer is not cached: each call goes to the device.
std::string VornSDK_Android::GetAdvertisingID() {
    return PlatformManager::SendMassageToSDKString("GetAdvertisingID");
}
// One empty string as the single argument, as in Exit.
void VornSDK_Android::UpdateApp() {
    Post("UpdateApp", {S()});
}
