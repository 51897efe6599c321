#pragma once
// A small TCP server on loopback that speaks the client's wire format: 11-byte frame headers and
// the rolling XOR scrambler in both directions. Test suites and the test gate and battle servers
// build on it. Every accepted connection runs on its own thread; received frames are collected
// in arrival order and can also be answered from a frame callback.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace netserver {

struct Frame {
    uint32_t id = 0;
    uint16_t type = 0;
    uint8_t line = 0;
    std::vector<uint8_t> body;
};

// Plain frame bytes (header and body), unscrambled.
std::vector<uint8_t> EncodeFrame(const Frame& f);

class TestNetServer;

// One accepted client. Sending is thread-safe; each send scrambles and writes as one step.
class Connection {
public:
    ~Connection();
    int Index() const { return index_; }
    bool Send(const Frame& f);
    // Plain bytes that are scrambled and written as they are (for split or malformed frames).
    bool SendPlain(const std::vector<uint8_t>& plain);
    // Bytes written without scrambling.
    bool SendWire(const std::vector<uint8_t>& wire);
    // Closes the connection (the client sees an orderly close).
    void Close();
    bool IsOpen() const { return open_.load(); }
    // While paused nothing is read, so the client's sends back up in the socket buffers.
    void SetPaused(bool paused) { paused_.store(paused); }

private:
    friend class TestNetServer;
    Connection(TestNetServer* server, int fd, int index, uint8_t startByte);
    void ReadLoop();

    TestNetServer* server_;
    int fd_;
    int index_;
    std::mutex sendLock_;
    uint8_t sendKey_;
    uint8_t recvKey_;
    std::atomic<bool> open_{true};
    std::atomic<bool> paused_{false};
    std::thread reader_;
};

class TestNetServer {
public:
    struct Options {
        uint8_t startByte;
        bool ipv6 = false;  // listen on ::1 instead of 127.0.0.1
        uint16_t port = 0;  // 0: any free port
    };
    explicit TestNetServer(uint8_t startByte);
    explicit TestNetServer(const Options& options);
    ~TestNetServer();
    TestNetServer(const TestNetServer&) = delete;
    TestNetServer& operator=(const TestNetServer&) = delete;

    uint16_t Port() const { return port_; }
    bool Listening() const { return listenFd_ >= 0; }

    // Called on the connection's thread for every frame, after it was recorded.
    void SetOnFrame(std::function<void(Connection&, const Frame&)> handler);

    // Called on the accepting thread for every new connection, before its frames are read.
    void SetOnAccept(std::function<void(Connection&)> handler);

    // Blocks until at least `count` clients were accepted in total (true) or the time-out.
    bool WaitForConnections(int count, std::chrono::milliseconds timeout);
    // Blocks until at least `count` frames were received in total.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout);
    std::vector<Frame> Frames() const;
    size_t FrameCount() const;
    int ConnectionCount() const;
    // The most recent connection, or null.
    std::shared_ptr<Connection> Latest() const;
    // True when the stream of some connection broke (bad frame length).
    bool SawBadFrame() const { return badFrame_.load(); }

    void CloseClients();
    // Stops listening and closes every connection; Start listens again on the same port.
    void Stop();
    bool Start();

private:
    friend class Connection;
    void AcceptLoop();
    void OnFrame(Connection& c, Frame f);

    Options options_;
    uint16_t port_ = 0;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<Frame> frames_;
    int accepted_ = 0;
    std::function<void(Connection&, const Frame&)> onFrame_;
    std::function<void(Connection&)> onAccept_;
    std::atomic<bool> badFrame_{false};
};

}  // namespace netserver
