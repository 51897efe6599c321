#pragma once
// One TCP connection to the gate (index 0) or the battle server (index 1): address choice,
// asynchronous connect, one receive thread per connection that unscrambles and cuts frames and
// posts them to the hub, and a locked send queue drained by asynchronous sends.
//
// Threads: Connect, SendMsg, Close, ReConnect and NetTypeReconnect run on the main thread (the
// battle link request also sends from the connect-completion thread). Connect and send
// completions run on the I/O thread; the receive thread reads with blocking calls. Scrambling
// and queueing of a send are one step under the send lock; close requests are serialised; a
// receive thread is woken by a shutdown and joined by another thread, never by itself.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/ByteArray.h"
#include "net/NetBytes.h"
#include "net/sSocketData.h"

class ByteStreamBuff;

class SocketManager {
public:
    // 1 connected, -1 failed while setting up the attempt, -2 time-out (never raised here).
    using ConnectResultFunction = std::function<void(int)>;
    static constexpr int kReceiveBufferSize = 40960;

    explicit SocketManager(int index);
    ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    // Registers this socket's processor in the hub.
    void Init();
    bool IsConnceted() const { return _isConnected.load(); }
    int netProtocolType() const { return m_netProtocol; }

    void Connect(const std::string& ip, int port, ConnectResultFunction func);
    // Frames and queues the buffer's body with its header id and this socket's line, then closes
    // the buffer (always). Without a buffer: a header-only frame with id 0 and line 0.
    void SendMsg(int type, ByteStreamBuff* buffer);
    void SendMsgBase(int type, const uint8_t* body, size_t length, uint32_t id, int line);
    void Close(bool reconnect);
    // The quit path's close: ends the connection at once (queued frames and a send in flight are
    // dropped, no deferred close), then joins every receive thread of this socket on the calling
    // thread. The socket may connect again afterwards.
    void Shutdown();
    // The quit's last step, once the I/O thread is stopped and joined: releases the descriptor of
    // a connection that Shutdown ended but that a completion never run still holds, so the peer
    // sees the connection close now rather than at process exit.
    void ReleaseAfterIoStopped();
    // Closes and schedules a new connect attempt 0.5 s later.
    void ReConnect();
    // Dead-connection probe: true when it found the connection dead and recorded the failure.
    bool NetTypeReconnect();

    static void PreProcessProto(sEvent_NetMessageData& event);
    static sSocketData BytesToSocketData(int type, uint32_t id, int line, BytesPtr body);
    static Bytes SocketDataToBytes(const sSocketData& record);

    int ProcesserIndex() const { return _processerindex; }
    const std::string& CurrentIP() const { return _currIP; }
    int CurrentPort() const { return _currPort; }
    int32_t LineId() const { return nSocketLineID.load(); }
    bool ConnectSucceeded() const { return m_IsConnectSuccessed.load(); }
    bool ClosePending();
    size_t SendQueueLength();
    uint32_t ReconnectTimerId() const { return timeid; }

private:
    struct Link;
    // Lets completions that are still pending when the object goes away find it gone.
    struct OwnerGuard {
        std::mutex m;
        SocketManager* self;
    };

    void StartAttempt();
    void OnConnected(const std::shared_ptr<Link>& link, bool ok, const std::string& why);
    void ReceiveLoop(std::shared_ptr<Link> link);
    void EndFromReceiveThread(const std::shared_ptr<Link>& link, const std::string& why);
    void _close();
    void CarryOutClose();
    void _ReConnectR();
    void StartSend(const std::shared_ptr<Link>& link, std::shared_ptr<ByteArray> entry);
    void OnSendComplete(const std::shared_ptr<Link>& link, std::shared_ptr<ByteArray> entry, bool ok,
                        size_t sent, const std::string& error);
    std::shared_ptr<Link> CurrentLink();
    void TakeResultAndCall(int result);
    void JoinFinishedThreads();
    void ScheduleReap();

    std::shared_ptr<OwnerGuard> guard_;
    int _processerindex;
    std::string _currIP;
    int _currPort = 0;
    std::mutex resultLock_;
    ConnectResultFunction _connectresultfunction;
    std::atomic<bool> _isConnected{false};
    std::atomic<bool> m_IsConnectSuccessed{false};
    std::atomic<bool> mReceiveWork{false};
    std::atomic<int32_t> nSocketLineID{0};
    int m_netProtocolType = 6;  // TCP
    int m_socketType = 1;       // stream
    int m_netProtocol = 1;
    uint32_t timeid = 0;

    // The current connection (socket, receive state); replaced by every attempt.
    std::mutex linkLock_;
    std::shared_ptr<Link> link_;
    std::thread receiveThread;
    std::vector<std::thread> finishedThreads_;  // ended receive threads waiting to be joined
    std::weak_ptr<Link> shutLink_;             // the link the last Shutdown ended

    std::recursive_mutex closeLock_;  // one close request at a time
    std::mutex sendLock_;             // scramble and queue as one step
    uint8_t _sendKey;
    std::mutex queueLock_;  // m_WriteQueue and m_Closing
    std::deque<std::shared_ptr<ByteArray>> m_WriteQueue;
    bool m_Closing = false;
};
