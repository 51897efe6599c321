/*
 * Declares the singleton that scripts and native code use to reach the network connections. A
 * connection is an entry of m_dic under an integer index, and the enum overloads, the gate and
 * battle shortcuts and the supervision methods all speak of that same index. Outgoing data takes
 * one of two forms: a ByteStreamBuff pointer handed to an instance method, or a buffer id that the
 * static functions fill and send. The two atomic flags carry failure news between threads, while
 * the recovery fields below them are plain and belong to the main thread.
 */
#pragma once
// Owns the two connections (0 gate, 1 battle), routes sends, holds the scripts' two message-type
// sets that steer the hub, offers the scripts buffer-id message building, and supervises the
// connections: failure notices, one recovery at a time with a bounded number of attempts, and
// probes of live connections. Everything runs on the main thread except
// RecoderSocketConnectFaile, which receive threads call too.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/SignleBase.h"
#include "net/NetBytes.h"
#include "net/SocketManager.h"

// Forward declarations are enough here because both classes appear only as pointers. SocketManager
// needs its full header, since its nested ConnectResultFunction type is named in the signatures.
class ByteStreamBuff;
class WriteSteamBuff;

namespace Saroq {

// The values double as connection indices: CloseSocket casts them to int, and SendMsgDataToGate
// and SendMsgDataToBattle pass the literals 0 and 1. Renumbering an entry means changing those
// literals too.
enum class eSocketType { eGateServer = 0, eGameServer = 1 };

class GameSocketManager : public SignleBase<GameSocketManager> {
public:
    // Set from any thread when a socket failed since the last supervision run.
    static inline std::atomic<bool> bNeedCheckConnectGate{false};
    static inline std::atomic<bool> bNeedCheckConnectServer{false};

    bool bSocketFail = false;
    // Starts at -1, which matches neither eSocketType value, so the default names no connection.
    int serverIndex = -1;
    bool isReconnect = false;
    bool _ReconnectSuccess = false;
    int64_t _reconnect_time = 0;
    int32_t _reconnect_times = 0;
    bool bAutoReconnect = false;
    // Unsigned, while _reconnect_times is signed. A direct comparison converts the counter to
    // unsigned, so a counter of -1 would compare as 4294967295 and exceed any limit.
    uint32_t uMaxConnnectCount = 6;
    float m_fReConnectInterval = 800.0f;
    std::map<int, bool> dicReConnect;
    // The map owns the connections. Erasing or replacing an entry destroys its SocketManager, and
    // a raw pointer to it held elsewhere then dangles.
    std::map<int, std::unique_ptr<SocketManager>> m_dic;
    std::set<int> msgIds;
    std::set<int> msgId2s;

    void Init() override;
    void OnApplicationQuit() override;

    // eSocketType is a scoped enum and does not convert to int by itself, so this overload and the
    // one below cannot be confused.
    void AddSocket(eSocketType type);
    void AddSocket(int index);
    SocketManager* GetSocket(int index);
    void ConnectSocket(eSocketType type, const std::string& ip, int port,
                       SocketManager::ConnectResultFunction func);
    void ConnectSocket(int index, const std::string& ip, int port, SocketManager::ConnectResultFunction func);
    void SendMsgDataToSocket(int index, ByteStreamBuff* buffer);
    void SendMsgDataToGate(ByteStreamBuff* buffer) { SendMsgDataToSocket(0, buffer); }
    void SendMsgDataToBattle(ByteStreamBuff* buffer) { SendMsgDataToSocket(1, buffer); }
    void SendMsgDataForNet(ByteStreamBuff* buffer);
    static void SendMsgIdToGate(uint32_t id);
    static void SendMsgIdToBattle(uint32_t id);
    static void SendMsgIdForNet(uint32_t id);
    void CloseSocket(eSocketType type) { CloseSocket(static_cast<int>(type)); }
    void CloseSocket(int index);
    void CloseAllSocket();
    bool CheckScoketIsClose(int index);
    int GetSocketType(int index);

    // Script message building by buffer id.
    static WriteSteamBuff* CreateMsg();
    static uint32_t CreateMsgId();
    static bool IsMsgDirContainsKey(uint32_t id);
    static void SetStreamBuffMsgHeaderById(uint32_t id, int type);
    static void SetStreamBuffIDById(uint32_t id, uint32_t value);
    static void SetStreamBuffByteById(uint32_t id, int code, uint8_t value);
    static void SetStreamBuffUShortById(uint32_t id, uint16_t value);
    static void SetStreamBuffShortById(uint32_t id, int16_t value);
    static void SetStreamBuffUIntById(uint32_t id, uint32_t value);
    static void SetStreamBuffIntById(uint32_t id, int32_t value);
    static void SetStreamBuffULongById(uint32_t id, uint64_t value);
    static void SetStreamBuffLongById(uint32_t id, int64_t value);
    static void SetStreamBuffFloatById(uint32_t id, float value);
    static void SetStreamBuffStringById(uint32_t id, const std::string& text, uint32_t length);
    static void SetStreamBuffGB2312StringById(uint32_t id, const std::string& text, uint32_t length);
    static void SetStreamBuffBytesById(uint32_t id, const Bytes& bytes);

    // The scripts' message-type sets.
    void AddLuaSocketID(const std::vector<int>* ids, const std::vector<int>* id2s);
    // The empty test only saves the lookup, as count on an empty set gives 0 anyway. The two sets
    // are tested independently, so one type can answer true to both.
    bool IsNeedHandleMessageToLua(int type) const { return !msgIds.empty() && msgIds.count(type) != 0; }
    bool IsNeedHandleMessageToLua2(int type) const { return !msgId2s.empty() && msgId2s.count(type) != 0; }

    // Supervision and recovery.
    void CheckNet();
    static void RecoderSocketConnectFaile(int index);
    void StartReconnetSocket(int index);
    void RecoderSocketConnectInfo(int index);
    void ReconnectEndCallBack(bool success, int index);
    static void ReconnectScoketFaile(int index);
    static void ConnectGameServerFaile();
    void CheckServerFail();
    void ReturnToLogin(int index);
    void ClearReconnectData();
    void ResetReconnectData();
    void Disconnect();
    void SetSocketType(int index, int type);
    void SetBattleAutoConnect(bool value) { bAutoReconnect = value; }
    bool GetBattleAutoConnect() const { return bAutoReconnect; }
    void SetMaxReconnectCount(uint32_t count) { uMaxConnnectCount = count; }
    void SetReConnectInterval(float ms) { m_fReConnectInterval = ms; }

private:
    // The constructor is private, so the base template needs this friendship to construct the
    // instance.
    friend class SignleBase<GameSocketManager>;
    GameSocketManager() = default;
    static void RequireKnownIndex(int index);
};

}  // namespace Saroq

using Saroq::eSocketType;
using Saroq::GameSocketManager;
