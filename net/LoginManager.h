#pragma once
// Client side of the gate login: connects the gate, answers its key challenge (own account with
// a salted digest of the password, or an external-platform login with the device id and token),
// reads the role list, enters the world or lets the scripts create a role. Outcomes reach the
// scripts through callbacks 4 and 5. Main thread, except the connect result, which only queues a
// game-logic event. The password, the key and the digests live only for the call that uses them.
#include <any>
#include <cstdint>
#include <string>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;
namespace google::protobuf {
class MessageLite;
}

class LoginManager : public SignleBase<LoginManager> {
public:
    void ConnectGateServer(const std::string& ip, int32_t port, int32_t gameGUID);
    void NeedCreateRoleInfo(const std::string& name);
    std::string GetRandomRoleName();
    std::string GetIP();
    uint32_t GetUserSource();
    uint32_t GetAccountID();
    uint32_t GetGameGUID();
    uint64_t GetMacAddress();
    std::string GetMacAddressInfo();

    void addObsever() override;

    void CallBack_LoginDataWarp(ByteStreamBuff* buffer);
    void CallBack_LoginReq(ByteStreamBuff* buffer);
    void CallBack_ResponseGetAllRoles(ByteStreamBuff* buffer);
    void CallBack_EnterWorldLobby(ByteStreamBuff* buffer);
    void CallBack_CreateChar(ByteStreamBuff* buffer);
    void CallBack_LobbyServerConnectResult(const std::any& payload);
    void CallBack_onConnectResultFunction(const std::any& payload);
    // Any thread: turns a socket connect result into a queued game-logic event. These two have no
    // replacement slot: a script cannot run on the I/O thread that reports the result.
    static void _onConnectResultFunction(int32_t result);
    static void ServerConnectResult(const std::string& result);
    void VornLogin(uint32_t uKey, uint64_t uMacAddress, const std::string& strUUID);
    void ThirdLogin(int32_t nThirdType, uint64_t uMacAddress, const std::string& strUUID);

    // Lowercase hex MD5 of the GB2312 bytes of the password's lowercase hex MD5 followed by the
    // key in unsigned decimal.
    static std::string SaltedDigest(const std::string& password, uint32_t key);

    std::string m_ip;
    int32_t m_port = 0;
    uint32_t m_gameGUID = 0;
    uint32_t m_worldguid = 0;
    uint32_t m_accountid = 0;
    uint32_t m_uUserSource = 0;
    uint32_t m_characterid = 0;
    std::string m_charactername;
    uint8_t m_iRoleSlot = 0;

    enum Op {
        kCtor,
        kConnectGateServer,
        kNeedCreateRoleInfo,
        kGetRandomRoleName,
        kGetIP,
        kGetUserSource,
        kGetAccountID,
        kGetGameGUID,
        kGetMacAddress,
        kGetMacAddressInfo,
        kaddObsever,
        kLoginDataWarp,
        kLoginReq,
        kResponseGetAllRoles,
        kEnterWorldLobby,
        kCreateChar,
        kLobbyServerConnectResult,
        kOnConnectResultFunction,
        kVornLogin,
        kThirdLogin,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.LoginManager",
                                          ".ctor",
                                          "ConnectGateServer",
                                          "NeedCreateRoleInfo",
                                          "GetRandomRoleName",
                                          "GetIP",
                                          "GetUserSource",
                                          "GetAccountID",
                                          "GetGameGUID",
                                          "GetMacAddress",
                                          "GetMacAddressInfo",
                                          "addObsever",
                                          "CallBack_LoginDataWarp",
                                          "CallBack_LoginReq",
                                          "CallBack_ResponseGetAllRoles",
                                          "CallBack_EnterWorldLobby",
                                          "CallBack_CreateChar",
                                          "CallBack_LobbyServerConnectResult",
                                          "CallBack_onConnectResultFunction",
                                          "VornLogin",
                                          "ThirdLogin"};

private:
    friend class SignleBase<LoginManager>;
    LoginManager();
    void SendLoginEnvelope(const google::protobuf::MessageLite& record);
    void SendEnterWorld(uint8_t slot, uint32_t roleId, uint32_t accountId);
};
