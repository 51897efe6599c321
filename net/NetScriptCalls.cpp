#include "net/NetScriptCalls.h"

namespace NetScriptCalls {
namespace {
Backend& B() {
    static Backend b;
    return b;
}
}  // namespace

void SetBackend(Backend backend) { B() = std::move(backend); }

void TranspondServerMessage(int type, uint32_t bufferId) {
    if (B().transpond) B().transpond(type, bufferId);
}
void GeneralEvent(int a, int b) {
    if (B().generalEvent) B().generalEvent(a, b);
}
void ConnectFail(int index) {
    if (B().connectFail) B().connectFail(index);
}
void NetLoading(bool show, const std::string& text) {
    if (B().netLoading) B().netLoading(show, text);
}
bool GetCurrentStageType(int& stage) {
    if (!B().stageType) return false;
    return B().stageType(stage);
}
void NoticeSocketDisConnect(int index) {
    if (B().socketDisconnect) B().socketDisconnect(index);
}
void NoticeGameServerConnectPortFail(int value) {
    if (B().gameServerPortFail) B().gameServerPortFail(value);
}
void ReconnectServerTimeOut(int index) {
    if (B().reconnectTimeOut) B().reconnectTimeOut(index);
}
void NoticeStartReconnectSocket(int index) {
    if (B().startReconnect) B().startReconnect(index);
}
}  // namespace NetScriptCalls
