#include "net/SocketManager.h"

#include <poll.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "battle/BattleManager.h"
#include "core/Logger.h"
#include "core/TimeEventControl.h"
#include "core/Tool.h"
#include "net/ByteStreamBuff.h"
#include "net/CommonManager.h"
#include "net/DataBuffer.h"
#include "net/GameSocketManager.h"
#include "net/LoginRoad.h"
#include "net/MessageCenter.h"
#include "net/MsgSkillRecords.h"
#include "net/NetHooks.h"
#include "net/NetIo.h"
#include "net/NetScriptCalls.h"
#include "net/NetSettings.h"
#include "net/ReadSteamBuff.h"
#include "net/SocketTools.h"
#include "net/StreamScrambler.h"
#include "net/enumProtocalCommand.h"

// One connection attempt: its socket and everything the receive thread owns. The socket's
// descriptor is released only when the last holder (receive thread, pending completion) lets go,
// so a shut-down descriptor is never reused under a thread that still reads it.
struct SocketManager::Link {
    Link(asio::io_context& io, uint8_t start, int32_t maxFrame)
        : socket(io), recvKey(start), databuffer(1024, maxFrame), tmpReceiveBuff(kReceiveBufferSize) {}
    asio::ip::tcp::socket socket;
    std::mutex sockLock;  // serialises calls on the socket object
    std::atomic<bool> work{false};
    bool shut = false;  // under sockLock
    uint8_t recvKey;
    DataBuffer databuffer;
    std::vector<uint8_t> tmpReceiveBuff;
    int fd = -1;
};

namespace {
void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

SocketManager::SocketManager(int index)
    : guard_(std::make_shared<OwnerGuard>()),
      _processerindex(index),
      _sendKey(NetSettings::ScramblerStartByte()) {
    guard_->self = this;
    // The wrappers of protocol-buffers payloads are decoded on the receive thread.
    InstallBattleProtoDecoder();
}

SocketManager::~SocketManager() {
    {
        std::lock_guard<std::mutex> g(guard_->m);
        guard_->self = nullptr;
    }
    if (timeid != 0 && TimeEventControl::HasInstance()) TimeEventControl::Instance()->RemoveEvent(timeid);
    Shutdown();
}

void SocketManager::Shutdown() {
    {
        std::lock_guard<std::recursive_mutex> g(closeLock_);
        {
            std::lock_guard<std::mutex> q(queueLock_);
            m_WriteQueue.clear();
            m_Closing = false;
        }
        m_IsConnectSuccessed.store(false);
        mReceiveWork.store(false);
        _isConnected.store(false);
        std::shared_ptr<Link> link;
        {
            std::lock_guard<std::mutex> l(linkLock_);
            link = std::move(link_);
            if (receiveThread.joinable()) finishedThreads_.push_back(std::move(receiveThread));
        }
        if (link) {
            shutLink_ = link;
            link->work.store(false);
            std::lock_guard<std::mutex> s(link->sockLock);
            asio::error_code ec;
            link->shut = true;
            // Wakes the receive thread and ends the pending connect and sends (they find the
            // link gone); the descriptor is released with the last holder of the link.
            link->socket.shutdown(asio::socket_base::shutdown_both, ec);
            link->socket.cancel(ec);
        }
    }
    // Joined here, outside every lock of this socket: a stopped receive thread waits on nothing
    // (it gives up the hub lock it may be waiting for once its work flag is down).
    JoinFinishedThreads();
    // A reap running on the I/O thread may have taken some of them: it joins under the guard.
    { std::lock_guard<std::mutex> g(guard_->m); }
    JoinFinishedThreads();
}

void SocketManager::ReleaseAfterIoStopped() {
    std::shared_ptr<Link> link = shutLink_.lock();
    shutLink_.reset();
    if (!link) return;
    // Nothing runs on the socket any more: the receive threads are joined and the I/O thread
    // stopped, so closing the descriptor cannot race a call on it.
    std::lock_guard<std::mutex> s(link->sockLock);
    asio::error_code ec;
    link->socket.close(ec);
}

void SocketManager::Init() {
    MessageCenter::Instance()->RegNetMessageProcesser(_processerindex);
}

std::shared_ptr<SocketManager::Link> SocketManager::CurrentLink() {
    std::lock_guard<std::mutex> g(linkLock_);
    return link_;
}

bool SocketManager::ClosePending() {
    std::lock_guard<std::mutex> q(queueLock_);
    return m_Closing;
}

size_t SocketManager::SendQueueLength() {
    std::lock_guard<std::mutex> q(queueLock_);
    return m_WriteQueue.size();
}

void SocketManager::TakeResultAndCall(int result) {
    ConnectResultFunction f;
    {
        std::lock_guard<std::mutex> g(resultLock_);
        f = std::move(_connectresultfunction);
        _connectresultfunction = nullptr;
    }
    if (f) f(result);
}

// ---- Connect

void SocketManager::Connect(const std::string& ip, int port, ConnectResultFunction func) {
    if (_isConnected.load()) {
        if (func) func(1);
        return;
    }
    _currIP = ip;
    _currPort = port;
    {
        std::lock_guard<std::mutex> g(resultLock_);
        _connectresultfunction = std::move(func);
    }
    StartAttempt();
}

void SocketManager::StartAttempt() {
    const uint8_t start = NetSettings::ScramblerStartByte();
    std::shared_ptr<Link> link;
    try {
        // A fresh stream: both keys at the start byte, empty reassembly and receive buffers.
        {
            std::lock_guard<std::mutex> s(sendLock_);
            _sendKey = start;
        }
        link = std::make_shared<Link>(NetIo::Context(), start, NetSettings::MaxFrameLength());

        std::string address;
        ADDRESSFAM family = ADDRESSFAM::IPv4;
        if (SocketTools::ContainsDottedQuad(_currIP)) {
            SocketTools::GetIPType(_currIP, address, family);
        } else {
            auto v6 = SocketTools::GetIPAddress(_currIP, ADDRESSFAM::IPv6);
            if (v6 && !v6->empty()) {
                address = *v6;
                family = ADDRESSFAM::IPv6;
            } else {
                auto v4 = SocketTools::GetIPAddress(_currIP, ADDRESSFAM::IPv4);
                if (v4 && !v4->empty()) address = *v4;
            }
            if (address.empty()) {
                Logger::LogError("Can't get IP address");
                LoginRoad::Instance().ConnectFailed(_processerindex, "no address for " + _currIP);
                return;
            }
        }

        asio::ip::address addr = asio::ip::make_address(address);
        if (family == ADDRESSFAM::IPv6 && addr.is_v4())
            addr = asio::ip::make_address_v6(asio::ip::v4_mapped, addr.to_v4());
        if (family == ADDRESSFAM::IPv4 && !addr.is_v4())
            throw std::invalid_argument("address family mismatch");
        if (_currPort < 0 || _currPort > 65535) throw std::invalid_argument("port out of range");
        link->socket.open(family == ADDRESSFAM::IPv6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4());
        link->socket.set_option(asio::ip::tcp::no_delay(true));

        std::shared_ptr<Link> old;
        {
            std::lock_guard<std::mutex> g(linkLock_);
            old = link_;
            link_ = link;
        }
        if (old && !_isConnected.load()) {
            // An attempt that never connected (or a dead connection) gives way to this one.
            std::lock_guard<std::mutex> s(old->sockLock);
            asio::error_code ec;
            old->shut = true;
            old->socket.shutdown(asio::socket_base::shutdown_both, ec);
        }
        asio::ip::tcp::endpoint endpoint(addr, static_cast<uint16_t>(_currPort));
        std::lock_guard<std::mutex> s(link->sockLock);
        link->socket.async_connect(endpoint, [guard = guard_, link](const asio::error_code& ec) {
            std::lock_guard<std::mutex> g(guard->m);
            if (guard->self) guard->self->OnConnected(link, !ec, ec ? ec.message() : std::string());
        });
    } catch (const std::exception& e) {
        LoginRoad::Instance().ConnectFailed(_processerindex, e.what());
        TakeResultAndCall(-1);
        _close();
    }
}

void SocketManager::OnConnected(const std::shared_ptr<Link>& link, bool ok, const std::string& why) {
    if (CurrentLink() != link) return;  // superseded by a newer attempt
    if (!ok) {
        LoginRoad::Instance().ConnectFailed(_processerindex, why);
        _close();
        return;
    }
    m_IsConnectSuccessed.store(true);
    {
        std::lock_guard<std::mutex> g(linkLock_);
        if (receiveThread.joinable()) finishedThreads_.push_back(std::move(receiveThread));
    }
    JoinFinishedThreads();
    {
        // Under the close lock (taken after the join: an ended thread may still wait for it), so a
        // close or Shutdown either finds the new receive thread or makes this attempt stop here.
        std::lock_guard<std::recursive_mutex> c(closeLock_);
        if (CurrentLink() != link) return;
        {
            // A new connection starts with an empty queue and no pending close.
            std::lock_guard<std::mutex> q(queueLock_);
            m_WriteQueue.clear();
            m_Closing = false;
        }
        {
            std::lock_guard<std::mutex> s(link->sockLock);
            if (link->shut) return;
            link->fd = link->socket.native_handle();
        }
        LoginRoad::Instance().Connected(_processerindex);
        link->work.store(true);
        mReceiveWork.store(true);
        // Connected before the thread runs, so no frame it posts can meet a socket that reads as closed.
        _isConnected.store(true);
        {
            std::lock_guard<std::mutex> g(linkLock_);
            receiveThread = std::thread([this, link] { ReceiveLoop(link); });
        }
    }
    TakeResultAndCall(1);
}

void SocketManager::JoinFinishedThreads() {
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> g(linkLock_);
        done.swap(finishedThreads_);
    }
    for (auto& t : done) {
        if (t.get_id() == std::this_thread::get_id()) {
            std::lock_guard<std::mutex> g(linkLock_);
            finishedThreads_.push_back(std::move(t));
        } else if (t.joinable()) {
            t.join();
        }
    }
}

// ---- Receive

void SocketManager::ReceiveLoop(std::shared_ptr<Link> link) {
    const int fd = link->fd;
    sSocketData record;
    bool failed = false;
    std::string why;
    // A processing error (a decoder or a hook that throws, memory) ends the connection like a
    // receive error; nothing may escape the thread.
    try {
        while (link->work.load()) {
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                why = std::error_code(errno, std::system_category()).message();
                failed = true;
                break;
            }
            ssize_t n = ::recv(fd, link->tmpReceiveBuff.data(), link->tmpReceiveBuff.size(), 0);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                why = std::error_code(errno, std::system_category()).message();
                failed = true;
                break;
            }
            if (n == 0) {  // orderly close by the peer (or our own shutdown)
                why = "closed by the peer";
                failed = true;
                break;
            }
            StreamScrambler::Unscramble(link->tmpReceiveBuff.data(), static_cast<size_t>(n), link->recvKey);
            link->databuffer.AddBuffer(link->tmpReceiveBuff.data(), static_cast<int32_t>(n));
            while (link->databuffer.GetData(record)) {
                sEvent_NetMessageData event;
                event._eventType = record._protocallType;
                event._eventData = record._data;
                event._headData = record._head;
                if (record._line != nSocketLineID.load()) nSocketLineID.store(record._line);
                if (_processerindex >= 1) PreProcessProto(event);
                {
                    // Checked under the hub lock: a frame cut after a close request never joins the
                    // queue. The lock is held for the main thread's whole pass, and a close or the
                    // quit may come from inside it: a stopped thread gives up waiting at once, so
                    // whoever joins it never waits on the pass.
                    std::unique_lock<std::recursive_mutex> hub(MessageCenter::lockobj(), std::try_to_lock);
                    while (!hub.owns_lock() && link->work.load()) {
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                        hub.try_lock();
                    }
                    if (!hub.owns_lock() || !link->work.load()) continue;
                    MessageCenter::PostMessage(std::move(event), _processerindex);
                }
                if (_processerindex >= 1 && NetHooks::CheckMsgIDIsValid && NetHooks::RecodeGameStateMassage &&
                    NetHooks::CheckMsgIDIsValid(record._protocallType))
                    NetHooks::RecodeGameStateMassage(record);
            }
            if (link->databuffer.IsBroken()) {
                why = "a frame of a bad length";
                failed = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        why = std::string("a processing error: ") + e.what();
        failed = true;
    }
    if (failed) EndFromReceiveThread(link, why);
}

void SocketManager::EndFromReceiveThread(const std::shared_ptr<Link>& link, const std::string& why) {
    std::lock_guard<std::recursive_mutex> g(closeLock_);
    // Told to stop (a close request cleared the work flag): no failure to report.
    if (!link->work.load() || CurrentLink() != link) return;
    LoginRoad::Instance().Closed(_processerindex, why);
    if (!(_processerindex >= 1 && Saroq::BattleManager::IsGameOver.load() &&
          Saroq::BattleManager::IsInGame.load()))
        GameSocketManager::RecoderSocketConnectFaile(_processerindex);
    link->work.store(false);
    mReceiveWork.store(false);
    _isConnected.store(false);
    {
        std::lock_guard<std::mutex> s(link->sockLock);
        asio::error_code ec;
        link->shut = true;
        link->socket.shutdown(asio::socket_base::shutdown_both, ec);
    }
    {
        std::lock_guard<std::mutex> l(linkLock_);
        if (link_ == link) link_.reset();
        if (receiveThread.joinable()) finishedThreads_.push_back(std::move(receiveThread));
    }
    // This is the receive thread itself: the I/O thread joins it once it has returned.
    ScheduleReap();
}

void SocketManager::ScheduleReap() {
    // Without a running I/O thread (after the quit) the ended threads wait for the next connect,
    // Shutdown or the destructor.
    NetIo::PostIfRunning([guard = guard_] {
        std::lock_guard<std::mutex> g(guard->m);
        if (guard->self) guard->self->JoinFinishedThreads();
    });
}

void SocketManager::PreProcessProto(sEvent_NetMessageData& event) {
    switch (event._eventType) {
        case MSG_SMC_ACK_PING:
            CommonManager::receivPingTime.store(static_cast<uint32_t>(Tool::GetMillisTime()));
            break;
        case MSG_SKILL_REPLY:
        case MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY:
        case MSG_SKILL_NOTIFYSTATUS:
        case MSG_SKILL_S2C_PREFIRE:
            if (NetHooks::DecodeBattleProto) {
                ReadSteamBuff reader(event._eventData);
                event._proto = NetHooks::DecodeBattleProto(event._eventType, reader);
                reader.Close();
            }
            break;
        default:
            break;
    }
}

// ---- Frames

sSocketData SocketManager::BytesToSocketData(int type, uint32_t id, int line, BytesPtr body) {
    sSocketData d;
    d._protocallType = type;
    d._id = id;
    d._line = line;
    d._dataLength = body ? static_cast<int32_t>(body->size()) : 0;
    d._buffLength = 11 + d._dataLength;
    d._data = std::move(body);
    return d;
}

Bytes SocketManager::SocketDataToBytes(const sSocketData& record) {
    Bytes out(static_cast<size_t>(record._buffLength));
    WriteLE32(out.data(), static_cast<uint32_t>(record._buffLength));
    WriteLE32(out.data() + 4, record._id);
    out[8] = static_cast<uint8_t>(record._protocallType);
    out[9] = static_cast<uint8_t>(record._protocallType >> 8);
    out[10] = static_cast<uint8_t>(record._line);
    if (record._dataLength > 0 && record._data)
        std::memcpy(out.data() + 11, record._data->data(), static_cast<size_t>(record._dataLength));
    return out;
}

// ---- Send

void SocketManager::SendMsg(int type, ByteStreamBuff* buffer) {
    if (buffer == nullptr) {
        SendMsgBase(type, nullptr, 0, 0, 0);
        return;
    }
    BytesPtr body = buffer->ToArray();
    SendMsgBase(type, body ? body->data() : nullptr, body ? body->size() : 0, buffer->GetID(),
                nSocketLineID.load());
    buffer->Close();
}

void SocketManager::SendMsgBase(int type, const uint8_t* body, size_t length, uint32_t id, int line) {
    std::lock_guard<std::mutex> s(sendLock_);
    std::shared_ptr<Link> link = CurrentLink();
    if (!link || !_isConnected.load()) return;
    try {
        if (length > static_cast<size_t>(INT32_MAX - 11)) throw std::length_error("message body too large");
        Bytes frame(11 + length);
        WriteLE32(frame.data(), static_cast<uint32_t>(frame.size()));
        WriteLE32(frame.data() + 4, id);
        frame[8] = static_cast<uint8_t>(type);
        frame[9] = static_cast<uint8_t>(type >> 8);
        frame[10] = static_cast<uint8_t>(line);
        if (length > 0) std::memcpy(frame.data() + 11, body, length);
        bool start;
        std::shared_ptr<ByteArray> entry;
        {
            std::lock_guard<std::mutex> q(queueLock_);
            if (m_Closing) return;  // a deferred close refuses new frames
            StreamScrambler::Scramble(frame.data(), frame.size(), _sendKey);
            entry = std::make_shared<ByteArray>(std::move(frame));
            m_WriteQueue.push_back(entry);
            start = m_WriteQueue.size() == 1;
        }
        if (start) StartSend(link, entry);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("SendMessage error:") + e.what());
    }
}

void SocketManager::StartSend(const std::shared_ptr<Link>& link, std::shared_ptr<ByteArray> entry) {
    std::lock_guard<std::mutex> s(link->sockLock);
    if (link->shut) return;
    const uint8_t* p = entry->Bytes.data() + entry->ReadIdx;
    size_t n = static_cast<size_t>(entry->Length());
    link->socket.async_write_some(
        asio::buffer(p, n), [guard = guard_, link, entry](const asio::error_code& ec, size_t sent) {
            std::lock_guard<std::mutex> g(guard->m);
            if (guard->self)
                guard->self->OnSendComplete(link, entry, !ec, sent, ec ? ec.message() : std::string());
        });
}

void SocketManager::OnSendComplete(const std::shared_ptr<Link>& link, std::shared_ptr<ByteArray> entry,
                                   bool ok, size_t sent, const std::string& error) {
    if (CurrentLink() != link || !_isConnected.load()) return;
    if (!ok) {
        Logger::LogError("send msg exception:" + error);
        bool closing;
        {
            std::lock_guard<std::mutex> q(queueLock_);
            closing = m_Closing;
        }
        if (closing) {
            std::lock_guard<std::recursive_mutex> g(closeLock_);
            CarryOutClose();
        }
        return;
    }
    std::shared_ptr<ByteArray> next;
    bool closeNow = false;
    {
        std::lock_guard<std::mutex> q(queueLock_);
        if (m_WriteQueue.empty() || m_WriteQueue.front() != entry) {
            closeNow = m_Closing;  // a deferred close emptied the queue under this send
        } else {
            entry->ReadIdx += static_cast<int32_t>(sent);
            if (entry->Length() > 0) {
                next = entry;
            } else {
                m_WriteQueue.pop_front();
                if (!m_WriteQueue.empty())
                    next = m_WriteQueue.front();
                else
                    closeNow = m_Closing;
            }
        }
    }
    if (next) {
        StartSend(link, next);
    } else if (closeNow) {
        std::lock_guard<std::recursive_mutex> g(closeLock_);
        CarryOutClose();
    }
}

// ---- Close and reconnect

void SocketManager::Close(bool /*reconnect*/) {
    _close();
}

void SocketManager::_close() {
    std::lock_guard<std::recursive_mutex> g(closeLock_);
    m_IsConnectSuccessed.store(false);
    if (!_isConnected.load()) return;
    {
        std::lock_guard<std::mutex> q(queueLock_);
        if (!m_WriteQueue.empty()) {
            m_WriteQueue.clear();
            m_Closing = true;  // the send in flight carries out the close
            return;
        }
    }
    CarryOutClose();
}

void SocketManager::CarryOutClose() {
    std::lock_guard<std::recursive_mutex> g(closeLock_);
    std::shared_ptr<Link> link = CurrentLink();
    mReceiveWork.store(false);
    if (link) link->work.store(false);
    _isConnected.store(false);
    {
        std::lock_guard<std::mutex> q(queueLock_);
        m_Closing = false;
    }
    if (link) {
        std::lock_guard<std::mutex> s(link->sockLock);
        asio::error_code ec;
        link->shut = true;
        // Wakes the receive thread; the descriptor is closed when the link is released.
        link->socket.shutdown(asio::socket_base::shutdown_both, ec);
        if (ec && ec != asio::error::not_connected) Logger::LogError("Shutdown error:" + ec.message());
        link->socket.cancel(ec);
    }
    {
        std::lock_guard<std::mutex> l(linkLock_);
        if (link_ == link) link_.reset();
        if (receiveThread.joinable()) finishedThreads_.push_back(std::move(receiveThread));
    }
    // Joined on the I/O thread, never by the closer: a close may come from inside the hub's pass
    // while the receive thread waits for the hub lock to post its last frame.
    ScheduleReap();
}

void SocketManager::ReConnect() {
    _close();
    if (_processerindex >= 1 && Saroq::BattleManager::IsGameOver.load() &&
        Saroq::BattleManager::IsInGame.load())
        return;
    NetScriptCalls::NetLoading(true, "正在连接");
    TimeEventControl* timers = TimeEventControl::Instance();
    if (timeid != 0) timers->RemoveEvent(timeid);
    timeid = timers->AddTimeEvent(0.5f, [this](uint32_t) { _ReConnectR(); });
}

void SocketManager::_ReConnectR() {
    timeid = 0;
    ConnectResultFunction callback;
    if (_processerindex >= 1) {
        callback = [](int result) {
            if (result != 1) return;
            Saroq::BattleManager::bConnectBattleServer.store(true);
            if (NetHooks::ReqLinkBattleServer) NetHooks::ReqLinkBattleServer();
        };
    } else {
        Saroq::BattleManager::bConnectBattleServer.store(false);
        callback = [](int) {};
    }
    if (ClosePending()) return;
    {
        std::lock_guard<std::mutex> g(resultLock_);
        _connectresultfunction = std::move(callback);
    }
    StartAttempt();
}

bool SocketManager::NetTypeReconnect() {
    if (!m_IsConnectSuccessed.load()) return false;
    if (!_isConnected.load()) {
        GameSocketManager::RecoderSocketConnectFaile(_processerindex);
        return true;
    }
    return false;
}
