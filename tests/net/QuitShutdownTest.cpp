// The quit path of the connections: sockets closed, receive threads joined, the I/O thread
// stopped and joined before the quit returns, with a live connection and sends queued behind a
// peer that does not read.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"
#include "net/NetIo.h"
#include "net/NetSettings.h"
#include "net/SocketManager.h"
#include "net/WriteSteamBuff.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

using namespace std::chrono_literals;
using netserver::Frame;
using netserver::TestNetServer;

class QuitShutdown : public ::testing::Test {
protected:
    void SetUp() override {
        NetSettings::ResetToDefaults();
        GameSocketManager::bNeedCheckConnectGate.store(false);
        // A first thread makes a sanitizer start its own helper thread before the count.
        std::thread([] {}).join();
        baseline = nettest::ThreadCount();
        server = std::make_unique<TestNetServer>(NetSettings::ScramblerStartByte());
        // The peer reads nothing, so the client's sends back up and stay queued.
        server->SetOnAccept([](netserver::Connection& c) { c.SetPaused(true); });
    }

    void TearDown() override {
        StopFlood();
        server.reset();
        ByteStreamBuff::ClearAllByteSteamBuff();
    }

    SocketManager* Gate() { return GameSocketManager::Instance()->GetSocket(0); }

    void ConnectGate() {
        auto result = std::make_shared<std::atomic<int>>(0);
        GameSocketManager::Instance()->ConnectSocket(0, "127.0.0.1", server->Port(),
                                                     [result](int r) { result->store(r); });
        ASSERT_TRUE(nettest::WaitFor([&] { return result->load() != 0; }));
        ASSERT_EQ(result->load(), 1);
        ASSERT_TRUE(server->WaitForConnections(1, 5s));
    }

    // Large sends until the socket buffers are full and frames wait in the send queue.
    void QueueSends() {
        std::vector<uint8_t> body(256 * 1024, 0x5A);
        for (int i = 0; i < 64 && Gate()->SendQueueLength() < 4; ++i) {
            WriteSteamBuff* w = ByteStreamBuff::CreateByteStreamBuff(100);
            w->Write_Bytes(body);
            GameSocketManager::Instance()->SendMsgDataToGate(w);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GE(Gate()->SendQueueLength(), 2u);
    }

    // The server keeps sending, so the receive thread is busy (or waiting for the hub) at quit.
    void StartFlood() {
        auto conn = server->Latest();
        ASSERT_NE(conn, nullptr);
        flood = std::thread([this, conn] {
            Frame f;
            f.type = 100;
            f.body.assign(512, 1);
            while (!stopFlood.load() && conn->IsOpen()) conn->Send(f);
        });
        ASSERT_TRUE(nettest::WaitFor([] { return MessageCenter::Instance()->QueuedCount(0) > 0; }));
    }
    void StopFlood() {
        stopFlood.store(true);
        if (flood.joinable()) flood.join();
    }

    // After the quit and with the test's own threads gone, the process is back to where it began.
    void ExpectNoThreadLeft() {
        StopFlood();
        server.reset();
        EXPECT_EQ(nettest::ThreadCount(), baseline);
        EXPECT_FALSE(NetIo::Running());
    }

    int baseline = 0;
    std::unique_ptr<TestNetServer> server;
    std::thread flood;
    std::atomic<bool> stopFlood{false};
};

TEST_F(QuitShutdown, QuitEndsTheConnectionsAndJoinsEveryNetworkThread) {
    ConnectGate();
    StartFlood();
    QueueSends();

    GameSocketManager::Instance()->OnApplicationQuit();
    EXPECT_FALSE(Gate()->IsConnceted());
    EXPECT_FALSE(Gate()->ClosePending());
    EXPECT_EQ(Gate()->SendQueueLength(), 0u);
    // The peer sees the connection end once it reads again.
    auto conn = server->Latest();
    conn->SetPaused(false);
    EXPECT_TRUE(nettest::WaitFor([&] { return !conn->IsOpen(); }));
    ExpectNoThreadLeft();

    // A connect after the quit starts the I/O thread again and works.
    server = std::make_unique<TestNetServer>(NetSettings::ScramblerStartByte());
    ConnectGate();
    EXPECT_TRUE(Gate()->IsConnceted());
    GameSocketManager::Instance()->OnApplicationQuit();
    ExpectNoThreadLeft();
}

TEST_F(QuitShutdown, QuitFromInsideTheHubPassDoesNotWaitForThePass) {
    ConnectGate();
    StartFlood();
    QueueSends();
    // A script may quit from a message handler, while the pass holds the hub lock and the
    // receive thread waits for it to post the next frame.
    {
        std::lock_guard<std::recursive_mutex> pass(MessageCenter::lockobj());
        std::this_thread::sleep_for(20ms);
        GameSocketManager::Instance()->OnApplicationQuit();
    }
    EXPECT_FALSE(Gate()->IsConnceted());
    // The peer sees the connection end: no descriptor is left open behind the quit (a send that
    // was in flight when the I/O thread stopped held one, and the server's flood then blocked).
    auto conn = server->Latest();
    conn->SetPaused(false);
    EXPECT_TRUE(nettest::WaitFor([&] { return !conn->IsOpen(); }));
    ExpectNoThreadLeft();
}

}  // namespace
