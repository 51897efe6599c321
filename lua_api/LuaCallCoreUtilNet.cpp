// Connection state, reconnection limits, pings, heartbeat intervals and the scripts' HTTP requests.
#include "lua_api/LuaCallCoreUtil.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/HttpRequestManager.h"

namespace Saroq {

namespace {

GameSocketManager& Sockets() {
    return *GameSocketManager::Instance();
}
HttpRequestManager& Http() {
    return *HttpRequestManager::Instance();
}

}  // namespace

// The index selects the connection and is passed on unchecked, here and in the reconnect call
// below.
bool LuaCallCoreUtil::GameSocketManager_CheckScoketIsClose(int32_t index) {
    return Sockets().CheckScoketIsClose(index);
}
void LuaCallCoreUtil::GameSocketManager_StartReconnetSocket(int32_t index) {
    Sockets().StartReconnetSocket(index);
}
void LuaCallCoreUtil::ResetReconnectData() {
    Sockets().ResetReconnectData();
}
// Writes the manager's field directly, and GetBattleAutoConnect reads the same field, so a script
// reads back the current setting even if other code has changed it.
void LuaCallCoreUtil::SetBattleAutoConnect(bool bConnect) {
    Sockets().bAutoReconnect = bConnect;
}
bool LuaCallCoreUtil::GetBattleAutoConnect() {
    return Sockets().bAutoReconnect;
}
void LuaCallCoreUtil::SetMaxReconnectCount(int32_t count) {
    // The manager keeps the count unsigned; a negative count allows no attempt instead of
    // wrapping round to four billion of them.
    Sockets().uMaxConnnectCount = count < 0 ? 0u : static_cast<uint32_t>(count);
}
void LuaCallCoreUtil::SetReConnectInterval(float time) {
    // Stored as given: unlike the count above, the interval has no lower limit here.
    Sockets().m_fReConnectInterval = time;
}
uint32_t LuaCallCoreUtil::GetBattlePing() {
    return CommonManager::Instance()->GetBattlePing();
}
uint32_t LuaCallCoreUtil::GetPing() {
    return CommonManager::Instance()->GetPing();
}
uint32_t LuaCallCoreUtil::GetCurrentBattlePing() {
    return CommonManager::Instance()->GetCurrentBattlePing();
}
// Battle pings take the high-level interval and lobby pings, below, the mid-level one. Both are
// static members, so a value can be set without going through the manager's instance.
void LuaCallCoreUtil::SetBattlePingInterval(float value) {
    CommonManager::HEARTBEAT_HIGH_LEVEL_INTERVAL = value;
}
void LuaCallCoreUtil::SetLobbyPingInterval(float value) {
    CommonManager::HEARTBEAT_MID_LEVEL_INTERVAL = value;
}

// Starts a request that scripts build in steps: the returned id goes into the calls below, which
// add data, fields and a callback, and SendHttpRequest comes last. Whatever should be part of the
// request has to be added before that.
uint32_t LuaCallCoreUtil::HttpRequestManager_CreateHRInfo(const std::string& url,
                                                          const std::string& bodydata) {
    return Http().CreateHRInfo(url, bodydata);
}
void LuaCallCoreUtil::HttpRequestManager_SetPut(uint32_t id) {
    Http().SetPut(id);
}
void LuaCallCoreUtil::HttpRequestManager_SetData(uint32_t id, const Bytes& data) {
    Http().SetData(id, data);
}
void LuaCallCoreUtil::HttpRequestManager_AddBinaryData(uint32_t id, const std::string& filename,
                                                       const Bytes& bytes) {
    Http().AddBinaryData(id, filename, bytes);
}
void LuaCallCoreUtil::HttpRequestManager_AddField(uint32_t id, const std::string& filename,
                                                  const std::string& value) {
    Http().AddField(id, filename, value);
}
// The integer goes to the manager's own overload, with no conversion to text here. A caller
// holding a number should not turn it into a string first, or the other overload is chosen.
void LuaCallCoreUtil::HttpRequestManager_AddField(uint32_t id, const std::string& filename, int32_t value) {
    Http().AddField(id, filename, value);
}
void LuaCallCoreUtil::HttpRequestManager_AddFieldWithEncoding(uint32_t id, const std::string& filename,
                                                              const std::string& value,
                                                              const std::string& encoding) {
    Http().AddFieldWithEncoding(id, filename, value, encoding);
}
void LuaCallCoreUtil::HttpRequestManager_AddCallBack(uint32_t id, HttpCallBack callBack) {
    // The callback came in by value and is moved on, which spares a second copy of what it
    // captured. It must not be used here after this line.
    Http().AddCallBack(id, std::move(callBack));
}
void LuaCallCoreUtil::HttpRequestManager_SendHttpRequest(uint32_t id) {
    Http().SendHttpRequest(id);
}

}  // namespace Saroq
