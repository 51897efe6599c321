#pragma once
// The numbered script callbacks the connections and the hub raise. Errors raised by the scripts
// propagate to the caller.
#include <cstdint>
#include <functional>
#include <string>

namespace NetScriptCalls {
void TranspondServerMessage(int type, uint32_t bufferId);  // 1
void GeneralEvent(int a, int b);                            // 3
void ConnectFail(int index);                                // 43
void NetLoading(bool show, const std::string& text);       // 44
// 50: false when the query failed.
bool GetCurrentStageType(int& stage);
void NoticeSocketDisConnect(int index);           // 62
void NoticeGameServerConnectPortFail(int value);  // 63
void ReconnectServerTimeOut(int index);           // 64
void NoticeStartReconnectSocket(int index);       // 65

// Where the calls go. Until the script host is attached every notice is skipped and the stage
// query fails, as with a script environment that binds none of these callbacks.
struct Backend {
    std::function<void(int, uint32_t)> transpond;
    std::function<void(int, int)> generalEvent;
    std::function<void(int)> connectFail;
    std::function<void(bool, const std::string&)> netLoading;
    std::function<bool(int&)> stageType;
    std::function<void(int)> socketDisconnect;
    std::function<void(int)> gameServerPortFail;
    std::function<void(int)> reconnectTimeOut;
    std::function<void(int)> startReconnect;
};
void SetBackend(Backend backend);
}  // namespace NetScriptCalls
