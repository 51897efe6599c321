// Real connections on loopback against the test server.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "core/Tool.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/MessageCenter.h"
#include "net/NetHooks.h"
#include "net/NetSettings.h"
#include "net/ReadSteamBuff.h"
#include "net/SocketManager.h"
#include "net/SocketTools.h"
#include "net/WriteSteamBuff.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

using namespace std::chrono_literals;
using netserver::Frame;
using netserver::TestNetServer;

// One message as the handler saw it, copied out of the buffer so that a test can still check it
// after the callback has returned.
struct Received {
    int type;
    uint32_t id;
    std::vector<uint8_t> body;
};

// One client socket (index 5, outside the two that the socket manager owns) with a recording
// handler for the message types 100 to 103, and a server speaking the current start byte.
class Connection : public ::testing::Test {
protected:
    static constexpr int kIndex = 5;

    // The defaults are restored before the server is built, because the server is given the start
    // byte once, at construction, and both ends must use the same one. A test that changes the
    // byte therefore needs a server of its own.
    void SetUp() override {
        NetSettings::ResetToDefaults();
        GameSocketManager::bNeedCheckConnectGate.store(false);
        socket = std::make_unique<SocketManager>(kIndex);
        socket->Init();
        // The handler appends to got without a lock. Tests that expect messages therefore wait
        // with PumpUntil, which lets the message center deliver them while the test waits, and
        // look at got from the same place.
        handler = Callback_NetMessage_Handle::FromOwner(this, [this](ByteStreamBuff* b) {
            Received r{b->GetMsgType(), b->GetID(), {}};
            // ToArray may give null; the body then stays empty, which is what the tests expect of
            // a frame that is only a header.
            if (auto body = b->ToArray()) r.body = *body;
            got.push_back(std::move(r));
        });
        for (int t = 100; t <= 103; ++t) MessageCenter::Instance()->addObsever(t, handler, kIndex);
        server = std::make_unique<TestNetServer>(NetSettings::ScramblerStartByte());
    }

    // The message center is a singleton that outlives the fixture, and the handler captures this,
    // so the handler is removed first. The socket goes before the server it talks to. Clearing the
    // buffers at the end keeps one test's leftovers out of another's RegisteredCount check.
    void TearDown() override {
        for (int t = 100; t <= 103; ++t) MessageCenter::Instance()->removeObserver(t, handler, kIndex);
        socket.reset();
        server.reset();
        NetSettings::ResetToDefaults();
        ByteStreamBuff::ClearAllByteSteamBuff();
    }

    // Connects and waits for the result callback; returns the result (0 when none came).
    int ConnectAndWait(const std::string& ip, int port, std::chrono::milliseconds wait = 5s) {
        // The result is shared with the callback, not captured by reference: after a timeout this
        // function returns, and a callback that comes late must still have somewhere valid to
        // write.
        auto result = std::make_shared<std::atomic<int>>(0);
        socket->Connect(ip, port, [result](int r) { result->store(r); });
        // Zero stands for "no answer yet", which works because the results the callback reports
        // here are 1 for success and -1 for an attempt that could not be set up.
        nettest::WaitFor([&] { return result->load() != 0; }, wait);
        return result->load();
    }

    // A close request defers while a send is still in flight; wait until it was carried out.
    void CloseAndWait() {
        socket->Close(false);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(nettest::WaitFor([&] { return !socket->IsConnceted(); }));
    }

    // SendMsg takes over the buffer and closes it, whether the message is sent or dropped, so
    // callers have nothing to clean up. The frame's id is the current role ID.
    void SendTyped(int type, std::vector<uint8_t> body) {
        WriteSteamBuff* w = ByteStreamBuff::CreateByteStreamBuff(type);
        w->Write_Bytes(body);
        socket->SendMsg(type, w);
    }

    std::unique_ptr<SocketManager> socket;
    std::unique_ptr<TestNetServer> server;
    // Kept as a member because TearDown has to unregister the very handler that SetUp registered.
    Callback_NetMessage_Handle handler;
    std::vector<Received> got;
};

TEST_F(Connection, ExchangesFramesBothWaysWithIdsTypesAndLine) {
    // A message with a buffer carries the role ID in its header, so 4242 should show up in the
    // first frame, while the message sent with a null buffer keeps id 0.
    CharacterManager::SetRoleID(4242);
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    EXPECT_TRUE(socket->IsConnceted());
    ASSERT_TRUE(server->WaitForConnections(1, 5s));

    SendTyped(100, {1, 2, 3});
    socket->SendMsg(101, nullptr);  // header only, id 0, line 0
    ASSERT_TRUE(server->WaitForFrames(2, 5s));
    auto frames = server->Frames();
    EXPECT_EQ(frames[0].type, 100);
    EXPECT_EQ(frames[0].id, 4242u);
    EXPECT_EQ(frames[0].line, 0);  // nothing received yet
    EXPECT_EQ(frames[0].body, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(frames[1].type, 101);
    EXPECT_EQ(frames[1].id, 0u);
    EXPECT_TRUE(frames[1].body.empty());

    server->Latest()->Send(Frame{77, 102, 9, {5, 6}});
    server->Latest()->Send(Frame{0, 103, 9, {}});
    ASSERT_TRUE(nettest::PumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].type, 102);
    EXPECT_EQ(got[0].id, 77u);
    EXPECT_EQ(got[0].body, (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(got[1].type, 103);
    EXPECT_EQ(got[1].id, 0u);  // header id 0 stays 0
    EXPECT_EQ(socket->LineId(), 9);

    // The line of the last received frame is stamped on later sends.
    SendTyped(100, {});
    // The server's frame list is cumulative: the two frames from above are still in it, so the new
    // one is the third, at index 2.
    ASSERT_TRUE(server->WaitForFrames(3, 5s));
    EXPECT_EQ(server->Frames()[2].line, 9);
    EXPECT_EQ(ByteStreamBuff::RegisteredCount(), 0u);  // every sent buffer was closed
    // The role ID is static state and would otherwise carry over into later tests.
    CharacterManager::SetRoleID(0);
}

TEST_F(Connection, ConnectWhenConnectedAnswersAtOnceAndKeepsTheAddress) {
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    int answered = 0;
    // Capturing a local by reference works here only because the callback runs before Connect
    // returns. The address differs from the connected one, so the check below shows that it was
    // not taken over.
    socket->Connect("10.9.9.9", 1, [&](int r) { answered = r; });
    EXPECT_EQ(answered, 1);  // synchronously
    EXPECT_EQ(socket->CurrentIP(), "127.0.0.1");
}

TEST_F(Connection, SendWhileNotConnectedIsDroppedAndClosesTheBuffer) {
    WriteSteamBuff* w = ByteStreamBuff::CreateByteStreamBuff(100);
    // The id is read before the send, since SendMsg closes the buffer and w must not be used
    // afterwards. Looking the id up again then shows whether the buffer is gone.
    uint32_t id = w->globalID;
    socket->SendMsg(100, w);
    EXPECT_EQ(ByteStreamBuff::GetByteStreamBuff(id), nullptr);
    EXPECT_EQ(socket->SendQueueLength(), 0u);
}

// Nothing is lost, reordered or duplicated: many frames of random sizes both ways, the server's
// stream written in random pieces (down to single bytes), while sends race from several threads.
TEST_F(Connection, ManyFramesBothWaysArriveOnceAndInOrder) {
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    auto conn = server->Latest();

    // Fixed seeds give the same sizes, contents and split points in each run; only the thread
    // timing varies.
    std::mt19937 rng(1234);
    constexpr int kDown = 3000;
    std::vector<uint8_t> stream;
    for (int i = 0; i < kDown; ++i) {
        std::vector<uint8_t> body(rng() % 300);
        for (auto& b : body) b = static_cast<uint8_t>(rng());
        // At least four bytes, so that the frame number fits in the first two. Frame 300, for
        // example, starts with 44 and 1, as 44 + 1 * 256 = 300.
        body.resize(std::max<size_t>(body.size(), 4));
        body[0] = uint8_t(i), body[1] = uint8_t(i >> 8);
        auto f = netserver::EncodeFrame(
            Frame{static_cast<uint32_t>(i), static_cast<uint16_t>(100 + i % 4), 0, body});
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // The pieces ignore frame borders, so one piece can hold several frames or end inside a length
    // field. Writing on its own thread lets this overlap with the client's sends and the pump
    // below.
    std::thread writer([&] {
        std::mt19937 r(99);
        for (size_t at = 0; at < stream.size();) {
            size_t n = std::min<size_t>(stream.size() - at, (r() % 4 == 0) ? 1 : 1 + r() % 5000);
            conn->SendPlain(std::vector<uint8_t>(stream.begin() + at, stream.begin() + at + n));
            at += n;
        }
    });

    // Four threads send at once; each thread's frames carry (thread, sequence) in the body.
    constexpr int kThreads = 4, kPerThread = 1500;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                uint8_t body[6] = {uint8_t(t), uint8_t(i), uint8_t(i >> 8), 1, 2, 3};
                socket->SendMsgBase(100, body, sizeof body, static_cast<uint32_t>(t), 0);
            }
        });
    ASSERT_TRUE(nettest::PumpUntil([&] { return got.size() >= kDown; }, 30s));
    writer.join();
    for (auto& s : senders) s.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(kDown));
    for (int i = 0; i < kDown; ++i) {
        ASSERT_EQ(got[i].id, static_cast<uint32_t>(i));
        ASSERT_EQ(got[i].type, 100 + i % 4);
        ASSERT_EQ(got[i].body[0] | got[i].body[1] << 8, i & 0xFFFF);
    }

    ASSERT_TRUE(server->WaitForFrames(kThreads * kPerThread, 30s));
    EXPECT_FALSE(server->SawBadFrame());
    auto frames = server->Frames();
    ASSERT_EQ(frames.size(), static_cast<size_t>(kThreads * kPerThread));
    // The order between threads is not fixed, only the order within each one. next[t] is the
    // sequence number due from thread t; a lost, repeated or swapped frame breaks the match. With
    // the total of 4 * 1500 = 6000 checked above, every thread's run is also complete.
    std::vector<int> next(kThreads, 0);
    for (auto& f : frames) {
        ASSERT_EQ(f.body.size(), 6u);
        int t = f.body[0];
        ASSERT_EQ(f.id, static_cast<uint32_t>(t));
        ASSERT_EQ(f.body[1] | f.body[2] << 8, next[t]);
        ++next[t];
    }
}

TEST_F(Connection, BadFrameLengthsEndTheConnectionAndRecordTheFailure) {
    NetSettings::SetMaxFrameLength(1000);
    // 1001 is one over the limit just set; 10, 0 and -1 are bad at the low end. Each length must
    // end the connection in the same way.
    for (int32_t total : {1001, 10, 0, -1}) {
        got.clear();
        GameSocketManager::bNeedCheckConnectGate.store(false);
        // A new server for each length, so that connection number 1 and Latest() mean this round's
        // connection.
        TestNetServer srv(NetSettings::ScramblerStartByte());
        auto gateFailure = std::make_shared<std::atomic<int>>(0);
        ASSERT_EQ(ConnectAndWait("127.0.0.1", srv.Port()), 1) << total;
        ASSERT_TRUE(srv.WaitForConnections(1, 5s));
        srv.Latest()->Send(Frame{1, 100, 0, {1}});
        std::vector<uint8_t> bad = netserver::EncodeFrame(Frame{2, 101, 0, std::vector<uint8_t>(20)});
        // Overwrites the length field, the first four bytes with the lowest first: 1001 is 0x3E9
        // and becomes E9 03 00 00, and -1 becomes four FF bytes. The cast to unsigned keeps the
        // shifts plain for the negative value.
        for (int i = 0; i < 4; ++i) bad[i] = static_cast<uint8_t>(static_cast<uint32_t>(total) >> (8 * i));
        srv.Latest()->SendPlain(bad);
        ASSERT_TRUE(nettest::PumpUntil([&] { return !socket->IsConnceted(); })) << total;
        EXPECT_EQ(got.size(), 1u) << total;  // the good frame before it arrived
        EXPECT_TRUE(socket->ConnectSucceeded());
        EXPECT_TRUE(socket->NetTypeReconnect());  // the probe sees a dead connection
        // The link is already down, so the wait ends at once; what matters is the close request
        // itself, which turns the recorded failure into a wanted close.
        CloseAndWait();
        EXPECT_FALSE(socket->NetTypeReconnect());  // closed by request: ignored
        (void)gateFailure;
    }
}

TEST_F(Connection, PeerClosingMidFrameEndsTheConnectionWithoutAFrame) {
    // Counted before connecting, so that the socket's own threads are not part of the baseline.
    int threadsBefore = nettest::ThreadCount();
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    auto f = netserver::EncodeFrame(Frame{1, 100, 0, std::vector<uint8_t>(50, 1)});
    // The body alone is 50 bytes, so 30 bytes cannot complete the frame. The short sleep then
    // gives them time to reach the client before the connection is closed.
    server->Latest()->SendPlain(std::vector<uint8_t>(f.begin(), f.begin() + 30));
    std::this_thread::sleep_for(50ms);
    server->CloseClients();
    ASSERT_TRUE(nettest::PumpUntil([&] { return !socket->IsConnceted(); }));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(socket->NetTypeReconnect());
    // Reconnecting to the same server starts a fresh stream (keys, buffers) and works.
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    // The server counts accepted connections, including the one it has closed, so the reconnect is
    // number 2. The frame list is still empty, as the first connection sent nothing.
    ASSERT_TRUE(server->WaitForConnections(2, 5s));
    server->Latest()->Send(Frame{3, 101, 0, {7}});
    ASSERT_TRUE(nettest::PumpUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].body, (std::vector<uint8_t>{7}));
    SendTyped(102, {8});
    ASSERT_TRUE(server->WaitForFrames(1, 5s));
    EXPECT_EQ(server->Frames()[0].body, (std::vector<uint8_t>{8}));
    socket.reset();
    server->CloseClients();
    // The receive threads of both connections are gone (the I/O thread may have started since).
    EXPECT_TRUE(nettest::WaitFor([&] { return nettest::ThreadCount() <= threadsBefore + 1; }, 2s));
}

TEST_F(Connection, RefusedAndUnresolvableConnectsReportNoResult) {
    // A port nobody listens on: the completion fails, no result, not connected.
    TestNetServer probe(0);
    uint16_t port = probe.Port();
    probe.Stop();
    // Here 0 means that no callback came within the wait, so a passing check takes the full 500
    // ms.
    EXPECT_EQ(ConnectAndWait("127.0.0.1", port, 500ms), 0);
    EXPECT_FALSE(socket->IsConnceted());
    EXPECT_FALSE(socket->NetTypeReconnect());
    EXPECT_EQ(ConnectAndWait("", 1, 200ms), 0);
    EXPECT_EQ(ConnectAndWait("no-such-host.invalid", 1, 500ms), 0);
    EXPECT_FALSE(socket->IsConnceted());
    // A port out of range fails while setting up the attempt: -1.
    EXPECT_EQ(ConnectAndWait("127.0.0.1", 70000, 500ms), -1);
    // The socket still connects afterwards.
    EXPECT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
}

TEST_F(Connection, Ipv6AddressChoice) {
    TestNetServer::Options o{NetSettings::ScramblerStartByte()};
    o.ipv6 = true;
    TestNetServer v6(o);
    if (!v6.Listening()) GTEST_SKIP() << "no IPv6 loopback";
    EXPECT_EQ(ConnectAndWait("::1", v6.Port()), 1);
    CloseAndWait();
    // A host name is tried over IPv6 first (the last IPv6 address of the answer), then IPv4.
    auto hasV6 = SocketTools::GetIPAddress("localhost", ADDRESSFAM::IPv6);
    bool v6Name = hasV6 && !hasV6->empty();
    EXPECT_EQ(ConnectAndWait("localhost", v6Name ? v6.Port() : server->Port()), 1);
    CloseAndWait();
    // A dotted quad with the "&&ipv6" mark: the literal without the mark, on an IPv6 socket.
    EXPECT_EQ(ConnectAndWait("127.0.0.1&&ipv6", server->Port()), 1);
    // The marked address reaches the IPv4 server in either case. The localhost connection is a
    // second one there only when the name had no IPv6 address.
    ASSERT_TRUE(server->WaitForConnections(v6Name ? 1 : 2, 5s));
}

TEST_F(Connection, CloseWithQueuedFramesIsDeferredUntilTheSendCompletes) {
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    // The server stops reading, so the socket buffers fill and a send stays in flight.
    server->Latest()->SetPaused(true);
    // Three frames of 8 MiB each, far more than the socket buffers are expected to take while the
    // peer is not reading.
    std::vector<uint8_t> big(8 << 20, 0x42);
    for (int i = 0; i < 3; ++i) socket->SendMsgBase(100, big.data(), big.size(), 0, 0);
    ASSERT_GT(socket->SendQueueLength(), 0u);
    socket->Close(false);
    // The close empties the queue at once, but the connection stays up until the send in flight
    // has ended.
    EXPECT_TRUE(socket->ClosePending());
    EXPECT_TRUE(socket->IsConnceted());
    EXPECT_EQ(socket->SendQueueLength(), 0u);
    socket->SendMsgBase(101, nullptr, 0, 0, 0);  // refused while the close is pending
    EXPECT_EQ(socket->SendQueueLength(), 0u);
    // Reading again lets that send complete, and its completion carries out the pending close.
    server->Latest()->SetPaused(false);
    ASSERT_TRUE(nettest::WaitFor([&] { return !socket->IsConnceted(); }, 20s));
    EXPECT_FALSE(socket->ClosePending());
    EXPECT_FALSE(socket->NetTypeReconnect());
}

TEST_F(Connection, FramesQueuedBehindASendInFlightLeaveInOrder) {
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    server->Latest()->SetPaused(true);
    std::vector<uint8_t> big(8 << 20, 0x11);
    socket->SendMsgBase(100, big.data(), big.size(), 1, 0);
    socket->SendMsgBase(101, nullptr, 0, 2, 0);
    socket->SendMsgBase(102, nullptr, 0, 3, 0);
    // A lower bound, since the count may or may not include the frame that is being sent.
    EXPECT_GE(socket->SendQueueLength(), 2u);  // the later frames wait for the first
    server->Latest()->SetPaused(false);
    ASSERT_TRUE(server->WaitForFrames(3, 20s));
    auto frames = server->Frames();
    EXPECT_EQ(frames[0].body.size(), big.size());
    EXPECT_EQ(frames[1].id, 2u);
    EXPECT_EQ(frames[2].id, 3u);
    EXPECT_TRUE(nettest::WaitFor([&] { return socket->SendQueueLength() == 0; }));
}

TEST_F(Connection, PingAnswersAreStampedOnTheBattleSocketOnly) {
    SocketManager gate(0);
    gate.Init();
    auto result = std::make_shared<std::atomic<int>>(0);
    gate.Connect("127.0.0.1", server->Port(), [result](int r) { result->store(r); });
    ASSERT_TRUE(nettest::WaitFor([&] { return result->load() == 1; }));
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    CommonManager::receivPingTime.store(0);
    server->Latest()->Send(Frame{0, 1298, 0, {}});
    ASSERT_TRUE(nettest::PumpUntil([&] { return MessageCenter::Instance()->QueuedCount(0) == 0; }));
    // An empty queue is also what the test sees before the frame has arrived, so this pause gives
    // the receive side time to stamp, if it were going to.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(CommonManager::receivPingTime.load(), 0u);  // gate: not stamped

    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);  // index 5: a battle-side socket
    ASSERT_TRUE(server->WaitForConnections(2, 5s));
    uint32_t before = static_cast<uint32_t>(Tool::GetMillisTime());
    server->Latest()->Send(Frame{0, 1298, 0, {}});
    ASSERT_TRUE(nettest::WaitFor([&] { return CommonManager::receivPingTime.load() != 0; }));
    // The difference is unsigned, so a stamp from before the send would wrap to a huge number. One
    // comparison thus checks both that the stamp is not older and that it is less than 5000 ms
    // newer.
    EXPECT_LT(CommonManager::receivPingTime.load() - before, 5000u);
    gate.Close(false);
}

TEST_F(Connection, AThrowingDecoderEndsTheConnectionNotTheProcess) {
    auto saved = NetHooks::DecodeBattleProto;
    // An exception that escapes a thread's function ends the whole process. The receive side must
    // therefore catch this one and treat it as a failed connection, which NetTypeReconnect then
    // reports.
    NetHooks::DecodeBattleProto = [](int, ReadSteamBuff&) -> std::shared_ptr<google::protobuf::MessageLite> {
        throw std::runtime_error("bad record");
    };
    GameSocketManager::bNeedCheckConnectServer.store(false);
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    server->Latest()->Send(Frame{0, 11005, 0, {1, 2}});
    EXPECT_TRUE(nettest::WaitFor([&] { return !socket->IsConnceted(); }));
    EXPECT_TRUE(socket->NetTypeReconnect());
    NetHooks::DecodeBattleProto = saved;
}

// The owner may install a hook while frames arrive: the receive thread reads each hook whole
// (ThreadSanitizer reports the plain function objects this replaced).
TEST_F(Connection, HooksMayBeSwappedWhileTheReceiveThreadReadsThem) {
    auto saved = NetHooks::DecodeBattleProto;
    // The counter is shared with the decoder because the receive thread may still be inside a
    // decoder that has just been swapped out.
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto decoder = [calls](int, ReadSteamBuff&) -> std::shared_ptr<google::protobuf::MessageLite> {
        calls->fetch_add(1);
        return nullptr;
    };
    ASSERT_EQ(ConnectAndWait("127.0.0.1", server->Port()), 1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    auto conn = server->Latest();
    std::atomic<bool> stop{false};
    std::thread feed([&] {
        while (!stop.load() && conn->IsOpen()) conn->Send(Frame{0, 11005, 0, {1, 2}});
    });
    // The decoder alternates with an empty hook, so the receive thread has to test and call one
    // consistent value, not look at the hook twice.
    for (int i = 0; i < 2000; ++i) {
        if (i % 2)
            NetHooks::DecodeBattleProto = decoder;
        else
            NetHooks::DecodeBattleProto = nullptr;
        NetHooks::CheckMsgIDIsValid = [](int) { return false; };
        NetHooks::RecodeGameStateMassage = [](const sSocketData&) {};
        // Pumping now and then keeps the messages that arrive meanwhile from piling up in the
        // queue.
        if (i % 64 == 0) MessageCenter::Instance()->OnUpdate(0.0f);
    }
    // The decoder is left installed while frames still arrive, so the count must rise even if
    // every frame during the loop met the empty hook.
    NetHooks::DecodeBattleProto = decoder;
    EXPECT_TRUE(nettest::WaitFor([&] { return calls->load() > 0; }));
    stop.store(true);
    feed.join();
    EXPECT_TRUE(socket->IsConnceted());
    // The hooks are static, so they are put back for the tests that follow.
    NetHooks::DecodeBattleProto = saved;
    NetHooks::CheckMsgIDIsValid = nullptr;
    NetHooks::RecodeGameStateMassage = nullptr;
}

TEST_F(Connection, StartByteSettingMustMatchThePeer) {
    NetSettings::SetScramblerStartByte(0x11);
    // The fixture's server was built with the default byte before the setting changed, so this
    // test brings its own.
    TestNetServer same(0x11);
    ASSERT_EQ(ConnectAndWait("127.0.0.1", same.Port()), 1);
    ASSERT_TRUE(same.WaitForConnections(1, 5s));
    same.Latest()->Send(Frame{1, 100, 0, {9, 9}});
    ASSERT_TRUE(nettest::PumpUntil([&] { return got.size() == 1; }));
    SendTyped(101, {4});
    ASSERT_TRUE(same.WaitForFrames(1, 5s));
    EXPECT_EQ(same.Frames()[0].body, (std::vector<uint8_t>{4}));
    CloseAndWait();

    // A server with another start byte: its first frame decodes to a broken header.
    got.clear();
    // The client keeps 0x11, so the two ends disagree from the first byte. The broken header must
    // end the connection without any message reaching the handler.
    TestNetServer other(0x22);
    ASSERT_EQ(ConnectAndWait("127.0.0.1", other.Port()), 1);
    ASSERT_TRUE(other.WaitForConnections(1, 5s));
    other.Latest()->Send(Frame{1, 100, 0, std::vector<uint8_t>(8, 0)});
    ASSERT_TRUE(nettest::PumpUntil([&] { return !socket->IsConnceted(); }));
    EXPECT_TRUE(got.empty());
}

}  // namespace
