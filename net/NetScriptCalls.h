#pragma once
// The numbered script callbacks the connections and the hub raise. A callback whose function is
// not bound is skipped (the stage query then fails); an error raised by the scripts propagates
// to the caller as a LuaException.
#include <cstdint>
#include <string>

namespace NetScriptCalls {
void TranspondServerMessage(int type, uint32_t bufferId);  // 1
void GeneralEvent(int a, int b);                           // 3
void ConnectFail(int index);                               // 43
void NetLoading(bool show, const std::string& text);       // 44
bool GetCurrentStageType(int& stage);                      // 50: false when not bound
void NoticeSocketDisConnect(int index);                    // 62
void NoticeGameServerConnectPortFail(int value);           // 63
void ReconnectServerTimeOut(int index);                    // 64
void NoticeStartReconnectSocket(int index);                // 65
}  // namespace NetScriptCalls
