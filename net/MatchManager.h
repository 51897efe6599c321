#pragma once
// The battle-server link: stores the server the gate grants, connects the battle socket, sends
// the link request with the run-time key and, on the server's acknowledgement, marks the link up
// and ends any battle-socket recovery. Also the map change, the announced close and the time
// request. Main thread, except the connect result, which runs on the connect-completion thread
// and sends the link request there without touching the buffer pools (see ReqLinkBattleServer).
#include <cstdint>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;

class MatchManager : public SignleBase<MatchManager> {
public:
    void addObsever() override;
    void ConnectServer();
    // Thread-safe: the frame is built on the stack and handed to the socket's locked send queue.
    void ReqLinkBattleServer();
    void ReqSyncTime();

    void CallBack_ChangeGameMap(ByteStreamBuff* buffer);
    void CallBack_AllowConnectBattleServer(ByteStreamBuff* buffer);
    void CallBack_ConnectBattleServer(ByteStreamBuff* buffer);
    void CallBack_WillCloseBattleServer(ByteStreamBuff* buffer);

    enum Op {
        kCtor,
        kaddObsever,
        kConnectServer,
        kReqLinkBattleServer,
        kReqSyncTime,
        kChangeGameMap,
        kAllowConnectBattleServer,
        kConnectBattleServer,
        kWillCloseBattleServer,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.MatchManager",
                                          ".ctor",
                                          "addObsever",
                                          "ConnectServer",
                                          "ReqLinkBattleServer",
                                          "ReqSyncTime",
                                          "CallBack_ChangeGameMap",
                                          "CallBack_AllowConnectBattleServer",
                                          "CallBack_ConnectBattleServer",
                                          "CallBack_WillCloseBattleServer"};

private:
    friend class SignleBase<MatchManager>;
    MatchManager();
};
