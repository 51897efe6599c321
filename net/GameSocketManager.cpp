/*
 * Owns the gate connection (index 0) and the battle connection (index 1), builds script messages
 * and supervises recovery. Scripts fill and send buffers by id, and the send methods pick the
 * socket. A loss is either flagged for CheckNet to announce or recorded by
 * RecoderSocketConnectInfo for recovery. CheckNet must run repeatedly: it starts attempts and
 * times them out, while ReconnectEndCallBack ends the recovery or moves on to the next socket.
 * Both work on the same state: dicReConnect holds which sockets are wanted back, serverIndex the
 * one being recovered.
 */
#include "net/GameSocketManager.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "battle/BattleManager.h"
#include "battle/GameVideoManager.h"
#include "core/Tool.h"
#include "net/ByteStreamBuff.h"
#include "net/NetIo.h"
#include "net/NetScriptCalls.h"
#include "net/StreamBuffType.h"
#include "net/WriteSteamBuff.h"

namespace Saroq {

void GameSocketManager::Init() {
    SignleBase<GameSocketManager>::Init();
    // CheckNet compares this with time differences of Tool::m_startTimeMills: an unanswered
    // attempt counts as running until 10,000 of those units have passed.
    m_fReConnectInterval = 10000.0f;
    AddSocket(eSocketType::eGateServer);
    AddSocket(eSocketType::eGameServer);
}

void GameSocketManager::OnApplicationQuit() {
    SignleBase<GameSocketManager>::OnApplicationQuit();
    CloseAllSocket();
    // A close deferred behind a send in flight gets a moment to finish it, so the peer does not
    // see a frame cut short; then the close is forced.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    auto pending = [this] {
        for (auto& [index, s] : m_dic)
            if (s->IsConnceted() && s->ClosePending()) return true;
        return false;
    };
    // One deadline covers all sockets together, so this wait adds about a second at most, and
    // nothing when no close is pending.
    while (pending() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // In order: every connection ended and its receive threads joined, then the I/O thread
    // stopped and joined, so no completion or receive thread outlives the quit.
    for (auto& [index, s] : m_dic) s->Shutdown();
    NetIo::Shutdown();
    // This needs a loop of its own: the I/O thread serves all sockets, so none may release its
    // resources before that thread has stopped.
    for (auto& [index, s] : m_dic) s->ReleaseAfterIoStopped();
}

void GameSocketManager::AddSocket(eSocketType type) {
    int index = static_cast<int>(type);
    // Leaving early here also keeps a repeated call from resetting the reconnect entry of a socket
    // that is waiting for recovery.
    if (m_dic.count(index)) return;
    AddSocket(index);
    dicReConnect[index] = false;
}

void GameSocketManager::AddSocket(int index) {
    if (m_dic.count(index)) return;
    auto socket = std::make_unique<SocketManager>(index);
    SocketManager* raw = socket.get();
    // The socket is stored before Init runs, so GetSocket already finds it during Init. The raw
    // pointer stays valid because the move passes on ownership without relocating the object.
    m_dic.emplace(index, std::move(socket));
    raw->Init();
}

SocketManager* GameSocketManager::GetSocket(int index) {
    auto it = m_dic.find(index);
    return it == m_dic.end() ? nullptr : it->second.get();
}

// Throws for an unknown index, whereas GetSocket answers null; callers use it where a wrong index
// must not pass silently.
void GameSocketManager::RequireKnownIndex(int index) {
    if (index != 0 && index != 1) throw std::out_of_range("no socket with index " + std::to_string(index));
}

void GameSocketManager::ConnectSocket(eSocketType type, const std::string& ip, int port,
                                      SocketManager::ConnectResultFunction func) {
    ConnectSocket(static_cast<int>(type), ip, port, std::move(func));
}

void GameSocketManager::ConnectSocket(int index, const std::string& ip, int port,
                                      SocketManager::ConnectResultFunction func) {
    if (SocketManager* s = GetSocket(index)) s->Connect(ip, port, std::move(func));
}

void GameSocketManager::SendMsgDataToSocket(int index, ByteStreamBuff* buffer) {
    SocketManager* s = GetSocket(index);
    // Without a socket the buffer is closed all the same, so no id leaks.
    if (s == nullptr) {
        if (buffer) buffer->Close();
        return;
    }
    if (buffer == nullptr) return;
    // The buffer is handed over to the socket here; this method closes it itself only when there
    // is no socket.
    s->SendMsg(buffer->GetMsgType(), buffer);
}

void GameSocketManager::SendMsgDataForNet(ByteStreamBuff* buffer) {
    // The flag is read at each send, so traffic moves to the battle connection once it is set and
    // back to the gate once it is cleared.
    SendMsgDataToSocket(BattleManager::bConnectBattleServer.load() ? 1 : 0, buffer);
}

// The three id variants send a message known only by its number; an id with no buffer behind it is
// ignored.
void GameSocketManager::SendMsgIdToGate(uint32_t id) {
    if (ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id)) Instance()->SendMsgDataToGate(b);
}
void GameSocketManager::SendMsgIdToBattle(uint32_t id) {
    if (ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id)) Instance()->SendMsgDataToBattle(b);
}
void GameSocketManager::SendMsgIdForNet(uint32_t id) {
    if (ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id)) Instance()->SendMsgDataForNet(b);
}

void GameSocketManager::CloseSocket(int index) {
    if (SocketManager* s = GetSocket(index)) s->Close(false);
    // Lowering the flag sends later SendMsgDataForNet traffic to the gate again.
    if (index == 1) BattleManager::bConnectBattleServer.store(false);
}

void GameSocketManager::CloseAllSocket() {
    for (auto& [index, s] : m_dic) s->Close(false);
    BattleManager::bConnectBattleServer.store(false);
    ByteStreamBuff::ClearAllByteSteamBuff();
}

// While bDrive is set, the battle socket is reported as not closed whatever its real state. A
// socket that does not exist is not reported as closed either.
bool GameSocketManager::CheckScoketIsClose(int index) {
    if (index == 1 && GameVideoManager::bDrive.load()) return false;
    SocketManager* s = GetSocket(index);
    return s != nullptr && !s->IsConnceted();
}

int GameSocketManager::GetSocketType(int index) {
    RequireKnownIndex(index);
    SocketManager* s = GetSocket(index);
    return s ? s->netProtocolType() : 1;
}

// ---- Script message building

WriteSteamBuff* GameSocketManager::CreateMsg() {
    return ByteStreamBuff::CreateByteStreamBuff();
}
// Hands out the id instead of the buffer, for use with the ById setters and then one of the
// SendMsgId calls.
uint32_t GameSocketManager::CreateMsgId() {
    return ByteStreamBuff::CreateByteStreamBuff()->globalID;
}
bool GameSocketManager::IsMsgDirContainsKey(uint32_t id) {
    return ByteStreamBuff::GetByteStreamBuff(id) != nullptr;
}

// This setter and the ones below do nothing for an unknown id; they never create a buffer.
void GameSocketManager::SetStreamBuffMsgHeaderById(uint32_t id, int type) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddMsgHeader(type);
}
void GameSocketManager::SetStreamBuffIDById(uint32_t id, uint32_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->SetID(value);
}
// One byte argument serves three field types, and code picks between them: 200 is written as 200
// for UInt8 but as -56 for Int8. Any other code writes nothing.
void GameSocketManager::SetStreamBuffByteById(uint32_t id, int code, uint8_t value) {
    auto* b = ByteStreamBuff::GetByteStreamBuff(id);
    if (!b) return;
    switch (static_cast<StreamBuffType>(code)) {
        case StreamBuffType::UInt8:
            b->AddUInt8(value);
            break;
        case StreamBuffType::Int8:
            b->AddInt8(static_cast<int8_t>(value));
            break;
        case StreamBuffType::Bool:
            b->AddBool(value);
            break;
        default:
            break;
    }
}
void GameSocketManager::SetStreamBuffUShortById(uint32_t id, uint16_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddUInt16(value);
}
void GameSocketManager::SetStreamBuffShortById(uint32_t id, int16_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddInt16(value);
}
void GameSocketManager::SetStreamBuffUIntById(uint32_t id, uint32_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddUInt32(value);
}
void GameSocketManager::SetStreamBuffIntById(uint32_t id, int32_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddInt32(value);
}
void GameSocketManager::SetStreamBuffULongById(uint32_t id, uint64_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddUInt64(value);
}
void GameSocketManager::SetStreamBuffLongById(uint32_t id, int64_t value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddInt64(value);
}
void GameSocketManager::SetStreamBuffFloatById(uint32_t id, float value) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddFloat(value);
}
void GameSocketManager::SetStreamBuffStringById(uint32_t id, const std::string& text, uint32_t length) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddString(text, length);
}
void GameSocketManager::SetStreamBuffGB2312StringById(uint32_t id, const std::string& text, uint32_t length) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->AddGB2312String(text, length);
}
void GameSocketManager::SetStreamBuffBytesById(uint32_t id, const Bytes& bytes) {
    if (auto* b = ByteStreamBuff::GetByteStreamBuff(id)) b->Write_Bytes(bytes);
}

// Replaces both id sets instead of adding to them; a null list leaves its set empty.
void GameSocketManager::AddLuaSocketID(const std::vector<int>* ids, const std::vector<int>* id2s) {
    msgIds.clear();
    if (ids) msgIds.insert(ids->begin(), ids->end());
    msgId2s.clear();
    if (id2s) msgId2s.insert(id2s->begin(), id2s->end());
}

// ---- Supervision

void GameSocketManager::RecoderSocketConnectFaile(int index) {
    if (index == 0) bNeedCheckConnectGate.store(true);
    if (index == 1) bNeedCheckConnectServer.store(true);
}

void GameSocketManager::CheckNet() {
    const int64_t now = Tool::m_startTimeMills;
    if (bNeedCheckConnectGate.load()) {
        // A socket already wanted back is not announced, since its recovery is under way. The flag
        // is cleared in both cases, so one loss gives at most one notice.
        if (!dicReConnect[0]) NetScriptCalls::NoticeSocketDisConnect(0);
        bNeedCheckConnectGate.store(false);
    }
    if (bNeedCheckConnectServer.load()) {
        if (!dicReConnect[1]) NetScriptCalls::NoticeSocketDisConnect(1);
        bNeedCheckConnectServer.store(false);
    }
    if (_ReconnectSuccess) {
        NetScriptCalls::NetLoading(false, "");
        _ReconnectSuccess = false;
    }
    // An attempt still open after the interval counts as failed: dropping isReconnect lets the
    // code below start the next one, and the counter moves towards the limit.
    if (isReconnect && static_cast<float>(now - _reconnect_time) >= m_fReConnectInterval) {
        isReconnect = false;
        ++_reconnect_times;
    }
    int stage = 0;
    // Without a known stage, 0 is used, which ends this pass before any reconnection.
    if (!NetScriptCalls::GetCurrentStageType(stage)) stage = 0;
    if (stage == 2) {
        // In stage 2 a pending recovery is abandoned, not retried: its state is reset and the
        // scripts get an event.
        if (bSocketFail) {
            NetScriptCalls::NetLoading(false, "");
            ClearReconnectData();
            _reconnect_times = 0;
            bSocketFail = false;
            serverIndex = -1;
            NetScriptCalls::GeneralEvent(100009, -1000);
        }
        return;
    }
    if (stage < 3 || isReconnect) return;
    if (bSocketFail && serverIndex >= 0) {
        if (serverIndex == 1) BattleManager::bConnectBattleServer.store(false);
        // The count starts at 0 and the limit is included: with uMaxConnnectCount at 3 and every
        // attempt timing out, attempts start at counts 0, 1, 2 and 3, four in all, before giving
        // up.
        if (static_cast<uint32_t>(_reconnect_times) <= uMaxConnnectCount) {
            NetScriptCalls::NoticeStartReconnectSocket(serverIndex);
            // The attempt is marked as running before ReConnect is called, so a result reported
            // during that call is not overwritten afterwards.
            isReconnect = true;
            _reconnect_time = now;
            if (SocketManager* s = GetSocket(serverIndex)) s->ReConnect();
        } else {
            ReconnectScoketFaile(serverIndex);
        }
        return;
    }
    // Reached only when no recovery is pending. The battle socket is included only during a
    // running, unfinished game with bAutoReconnect on.
    if (SocketManager* gate = GetSocket(0)) gate->NetTypeReconnect();
    if (BattleManager::bConnectBattleServer.load() && !BattleManager::IsGameOver.load() &&
        BattleManager::IsInGame.load() && bAutoReconnect) {
        if (SocketManager* battle = GetSocket(1)) battle->NetTypeReconnect();
    }
}

void GameSocketManager::StartReconnetSocket(int index) {
    RequireKnownIndex(index);
    if (SocketManager* s = GetSocket(index)) s->Close(false);
    RecoderSocketConnectInfo(index);
}

void GameSocketManager::RecoderSocketConnectInfo(int index) {
    // Only the two sockets exist; a recovery of any other index could never be carried out.
    if (index != 0 && index != 1) return;
    dicReConnect[index] = true;
    // One socket is recovered at a time. The first loss takes serverIndex, and a gate loss
    // displaces a battle recovery. A battle loss during gate recovery only leaves its mark in
    // dicReConnect, for ReconnectEndCallBack to find later. Repeating the current index does not
    // restart its count.
    if (serverIndex < 0) {
        bSocketFail = true;
        serverIndex = index;
    } else if (serverIndex == 1 && index == 0) {
        serverIndex = 0;
    } else {
        return;
    }
    _reconnect_times = 0;
    _reconnect_time = Tool::m_startTimeMills;
}

void GameSocketManager::ReconnectEndCallBack(bool success, int index) {
    auto it = dicReConnect.find(index);
    if (it != dicReConnect.end() && success) it->second = false;
    // Takes the first socket still wanted as the next to recover. If both were wanted and the gate
    // succeeds, serverIndex becomes 1; after a failure it can be the same socket again.
    for (auto& [socketIndex, wanted] : dicReConnect) {
        if (!wanted) continue;
        serverIndex = socketIndex;
        _reconnect_times = 0;
        bSocketFail = true;
        isReconnect = false;
        _reconnect_time = Tool::m_startTimeMills;
        return;
    }
    bSocketFail = false;
    // On success this makes the next CheckNet switch the loading display off.
    _ReconnectSuccess = success;
    serverIndex = -1;
    isReconnect = false;
    // CheckNet lowers the flag before a battle attempt; raising it again lets SendMsgDataForNet
    // use that connection.
    if (!CheckScoketIsClose(1) && !BattleManager::bConnectBattleServer.load())
        BattleManager::bConnectBattleServer.store(true);
}

void GameSocketManager::ReconnectScoketFaile(int index) {
    GameSocketManager* m = Instance();
    m->ClearReconnectData();
    m->_reconnect_times = 0;
    m->bSocketFail = false;
    m->serverIndex = -1;
    // The state is reset before the scripts are told, so a recovery they start in response is
    // kept.
    NetScriptCalls::ReconnectServerTimeOut(index);
}

void GameSocketManager::ConnectGameServerFaile() {
    NetScriptCalls::NoticeGameServerConnectPortFail(1);
}

void GameSocketManager::CheckServerFail() {
    if (bSocketFail && serverIndex >= 0) ReturnToLogin(serverIndex);
}

void GameSocketManager::ReturnToLogin(int index) {
    // Here the scripts are told first, so a recovery recorded during this call is cleared by the
    // lines after it.
    NetScriptCalls::ConnectFail(index);
    ClearReconnectData();
    _reconnect_times = 0;
    serverIndex = -1;
    bSocketFail = false;
}

// Clears only the per-socket marks; callers reset serverIndex, bSocketFail and the attempt count
// themselves.
void GameSocketManager::ClearReconnectData() {
    for (auto& [index, wanted] : dicReConnect) wanted = false;
}

void GameSocketManager::ResetReconnectData() {
    ClearReconnectData();
    _reconnect_times = 0;
    serverIndex = -1;
    bSocketFail = false;
}

void GameSocketManager::Disconnect() {
    bSocketFail = true;
    // The index must be chosen before CloseSocket, which clears the very flag this choice reads.
    serverIndex = BattleManager::bConnectBattleServer.load() ? 1 : 0;
    CloseSocket(serverIndex);
}

void GameSocketManager::SetSocketType(int index, int /*type*/) {
    RequireKnownIndex(index);
    auto it = dicReConnect.find(index);
    // A socket already waiting for recovery is left alone; any other is closed and flagged as
    // lost, so CheckNet announces it.
    if (it != dicReConnect.end() && it->second) return;
    if (SocketManager* s = GetSocket(index)) s->Close(false);
    RecoderSocketConnectFaile(index);
}

}  // namespace Saroq
