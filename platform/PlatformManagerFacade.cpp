// The static facade: each operation forwards to the current SDK variant.
#include "platform/PlatformManager.h"

namespace {
// Looks the variant up again for each forward and keeps no copy, so a call reaches whatever
// CurrentSDK returns at that moment. The pointer is borrowed for one call and used without a null
// test, so CurrentSDK has to yield a variant before any operation below is called.
BaseSDK* Sdk() {
    return PlatformManager::Instance()->CurrentSDK();
}
}  // namespace

// Starts the SDK variant. The override Init() without arguments sets up the manager itself, so
// leaving out the text selects a different method instead of failing to compile.
void PlatformManager::Init(const std::string& arrs) {
    Sdk()->Init(arrs);
}

// Returns no outcome. A login result is reported by a reply record with the code eLoginBack (2),
// and GetIsLogin asks the variant for its current view.
void PlatformManager::Login(const std::string& arrs) {
    Sdk()->Login(arrs);
}

void PlatformManager::Logout(const std::string& arr) {
    Sdk()->Logout(arr);
}

void PlatformManager::Exit() {
    Sdk()->Exit();
}

void PlatformManager::ReStartGame() {
    Sdk()->ReStartGame();
}

void PlatformManager::UpdateApp() {
    Sdk()->UpdateApp();
}

void PlatformManager::SetPayExtentInfo(const std::string& ServerID, const std::string& ServerName,
                                       const std::string& RoleID, const std::string& RoleName,
                                       int32_t RoleLevel, const std::string& Vip) {
    Sdk()->SetPayExtentInfo(ServerID, ServerName, RoleID, RoleName, RoleLevel, Vip);
}

// Five int32_t values stand side by side here, so a swapped pair such as productid and price would
// compile without a warning. Keep the order the same in the declaration, here and in BaseSDK.
void PlatformManager::Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid,
                          int32_t price, const std::string& name, int32_t currencypoint) {
    Sdk()->Pay(accountid, currecy, worldguid, productid, price, name, currencypoint);
}

// Passes eleven arguments on by position. The five numbers from nCreateTime to nServerID share one
// type, as do the three texts after them, so the compiler cannot notice a change of order.
void PlatformManager::SubmitExtraData(int32_t nType, const std::string& strRoleID, const std::string& strName,
                                      int32_t nCreateTime, int32_t nMoney, int32_t nLevel,
                                      int32_t nLevelUpTime, int32_t nServerID,
                                      const std::string& strServerName, const std::string& strExtra,
                                      const std::string& strExtend) {
    Sdk()->SubmitExtraData(nType, strRoleID, strName, nCreateTime, nMoney, nLevel, nLevelUpTime, nServerID,
                           strServerName, strExtra, strExtend);
}

void PlatformManager::OpenBBS() {
    Sdk()->OpenBBS();
}

void PlatformManager::ShowAccountCenter() {
    Sdk()->ShowAccountCenter();
}

void PlatformManager::OpenCustomerServiceSession() {
    Sdk()->OpenCustomerServiceSession();
}

void PlatformManager::CDKExchange(const std::string& accoundId, const std::string& name,
                                  const std::string& cdk, int32_t serverID) {
    Sdk()->CDKExchange(accoundId, name, cdk, serverID);
}

// The argument need not be a web address: the screenshot share passes the path of the captured
// file.
void PlatformManager::ShareGame(const std::string& imageUrl) {
    Sdk()->ShareGame(imageUrl);
}

void PlatformManager::ExtenSionFuncation(int32_t calltype, const std::string& json) {
    Sdk()->ExtenSionFuncation(calltype, json);
}

// Asks the variant and does not read bInitThirdSDK, which InitThirdSDK sets independently of this
// answer.
bool PlatformManager::GetIsInit() {
    return Sdk()->IsInitOK();
}

bool PlatformManager::GetIsLogin() {
    return Sdk()->IsLoginOk();
}

std::string PlatformManager::GetAnnouncement() {
    return Sdk()->GetAnnouncement();
}

std::string PlatformManager::GetChannelID() {
    return Sdk()->GetChannelID();
}

std::string PlatformManager::GetTokenInfo() {
    return Sdk()->GetTokenInfo();
}

std::string PlatformManager::GetDeviceId() {
    return Sdk()->GetDeviceId();
}

std::string PlatformManager::GetAdvertisingID() {
    return Sdk()->GetAdvertisingID();
}

int32_t PlatformManager::GetGameShellVersion() {
    return Sdk()->GetGameShellVersion();
}

// Asks the variant on each call and stores nothing in the manager, unlike GetWifiState.
int32_t PlatformManager::GetBatteryState() {
    return Sdk()->GetBatteryState();
}

bool PlatformManager::IsRunInHarmonyOS() {
    return Sdk()->IsRunInHarmonyOS();
}

bool PlatformManager::IsMiniGameSign() {
    return Sdk()->IsMiniGameSign();
}

// isSuccess is only passed along, here and in the other report events that take it, so failed
// attempts reach the variant too.
void PlatformManager::RegisterEventByMethod(const std::string& channelName, bool isSuccess) {
    Sdk()->RegisterEventByMethod(channelName, isSuccess);
}

void PlatformManager::LoginEventByMethod(const std::string& channelName, bool isSuccess) {
    Sdk()->LoginEventByMethod(channelName, isSuccess);
}

void PlatformManager::AccessAccountEventByType(const std::string& typeinfo, bool isSuccess) {
    Sdk()->AccessAccountEventByType(typeinfo, isSuccess);
}

void PlatformManager::PurchaseEventWithContentType(const std::string& giftName,
                                                   const std::string& contentName,
                                                   const std::string& contentID, int32_t contentNumber,
                                                   const std::string& paymentChannel,
                                                   const std::string& currency, int32_t currency_amount,
                                                   bool isSuccess) {
    Sdk()->PurchaseEventWithContentType(giftName, contentName, contentID, contentNumber, paymentChannel,
                                        currency, currency_amount, isSuccess);
}

void PlatformManager::QuestEventWithQuestID(const std::string& questID, const std::string& typeinfo,
                                            const std::string& name, int32_t num, const std::string& descinfo,
                                            bool isSuccess) {
    Sdk()->QuestEventWithQuestID(questID, typeinfo, name, num, descinfo, isSuccess);
}

void PlatformManager::UpdateLevelEventWithLevel(int32_t level) {
    Sdk()->UpdateLevelEventWithLevel(level);
}

void PlatformManager::CreateGameRoleEventByID(const std::string& roleID) {
    Sdk()->CreateGameRoleEventByID(roleID);
}

// The manager keeps no copy of the id. ClearUserUniqueID is the matching call that tells the
// variant to drop it.
void PlatformManager::SetCurrentUserUniqueID(const std::string& uniqueid) {
    Sdk()->SetCurrentUserUniqueID(uniqueid);
}

// Has the same parameter types as ReportCustomEvent but reaches another operation of the variant,
// so the two calls are not interchangeable.
void PlatformManager::SendCustomEvent(const std::string& eventName, const std::string& args) {
    Sdk()->SendCustomEvent(eventName, args);
}

void PlatformManager::ReportCustomEvent(const std::string& eventName, const std::string& json) {
    Sdk()->ReportCustomEvent(eventName, json);
}

void PlatformManager::ClearUserUniqueID() {
    Sdk()->ClearUserUniqueID();
}

// The JSON is neither parsed nor checked on this side, and the same holds for the account property
// and login event calls below. A malformed text reaches the variant unchanged.
void PlatformManager::InitReportSDK(const std::string& json) {
    Sdk()->InitReportSDK(json);
}

void PlatformManager::SetAccountProperty(const std::string& json) {
    Sdk()->SetAccountProperty(json);
}

void PlatformManager::ChangeAccountProperty(const std::string& json) {
    Sdk()->ChangeAccountProperty(json);
}

void PlatformManager::ReportLoginEvent(const std::string& json) {
    Sdk()->ReportLoginEvent(json);
}

// The one operation here that changes the manager's state. After it, Networktype() gives the
// stored answer without another call to the SDK. A value put in by SetNetworktype lasts only until
// the next call of this method, and before either has run the field holds its default, 2.
int32_t PlatformManager::GetWifiState() {
    PlatformManager* self = Instance();
    self->networktype = self->CurrentSDK()->GetWifiState();
    return self->networktype;
}
