/*
 * Stands in for a platform SDK: payments become a chat command to the gate, and logout, exit and
 * update are answered at once through PlatformManager's normal reply path.
 */
#include "platform/EditorSDK.h"

#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "platform/PlatformManager.h"

EditorSDK::EditorSDK() {
    m_isInit = true;
    m_isLoginOK = true;
}

// A price of 6 for product 1001 gives "/recharge 600 1001:1".
std::string EditorSDK::RechargeCommand(int32_t price, int32_t productid) {
    // The price in hundredths, in 64 bits so a large price cannot overflow.
    return "/recharge " + std::to_string(static_cast<int64_t>(price) * 100) + " " +
           std::to_string(productid) + ":1";
}

void EditorSDK::Pay(int32_t accountid, int32_t currecy, int32_t worldguid, int32_t productid, int32_t price,
                    const std::string& name, int32_t currencypoint) {
    // Only price and productid reach the gate. The longest possible command has 37 characters, so
    // it fits the 64-byte field.
    WriteSteamBuff* buff = ByteStreamBuff::CreateByteStreamBuff(MSG_CHAT_CMD);
    buff->AddString(RechargeCommand(price, productid), 64);
    GameSocketManager::Instance()->SendMsgDataToGate(buff);
}

// The reply is handled before this returns, so scripts are called back inside Logout, Exit or
// UpdateApp.
void EditorSDK::Answer(eSDKFUNCATIONType code) {
    SDKMsgData reply;
    reply.nFunType = static_cast<int32_t>(code);
    reply.nResult = 0;
    PlatformManager::Instance()->GetMassageFromSDK(reply.ToJson());
}

void EditorSDK::Logout(const std::string& arr) {
    Answer(eSDKFUNCATIONType::eLogoutBack);
}
void EditorSDK::Exit() {
    Answer(eSDKFUNCATIONType::eExitBack);
}
void EditorSDK::UpdateApp() {
    Answer(eSDKFUNCATIONType::eUpdateAppBack);
}
