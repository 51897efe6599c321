/*
 * Pairs each native event with the id of its Lua callback and passes the arguments on unchanged.
 * Nothing is stored or caught here, and the argument order is part of the contract with the
 * scripts.
 */
#include "net/NetScriptCalls.h"

#include "core/CSharpCallLuaUtil.h"

namespace NetScriptCalls {
using Id = eGameLUAInteractionType;

// Only the buffer's id is passed, not the message body, so the script has to reach the contents
// through that id.
void TranspondServerMessage(int type, uint32_t bufferId) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eTranspondServerMessage, type, bufferId);
}
void GeneralEvent(int a, int b) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eGeneralEvent, a, b);
}
void ConnectFail(int index) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eConnectFail, index);
}
void NetLoading(bool show, const std::string& text) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eNetLoading, show, text);
}
// The one call that brings a value back: it arrives in stage, and callers must test the returned
// bool before they use it.
bool GetCurrentStageType(int& stage) {
    return CSharpCallLuaUtil::FunLuaFuncation(Id::eGetCurrentStageType, stage);
}
void NoticeSocketDisConnect(int index) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eNoticeSocketDisConnect, index);
}
void NoticeGameServerConnectPortFail(int value) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eNoticeGameServerConnectPortFail, value);
}
void ReconnectServerTimeOut(int index) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eReconnectServerTimeOut, index);
}
void NoticeStartReconnectSocket(int index) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eNoticeStartReconnectSocket, index);
}
}  // namespace NetScriptCalls
