// Supervision and recovery of the two connections against real servers and real scripts.
#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "core/Tool.h"
#include "lua/LuaException.h"
#include "net/ByteStreamBuff.h"
#include "net/GameSocketManager.h"
#include "net/NetBindings.h"
#include "net/NetHooks.h"
#include "net/NetSettings.h"
#include "net/WriteSteamBuff.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/TestNetServer.h"

#include "core/TimeEventControl.h"
#include "engine/FrameLoop.h"

namespace {

using namespace std::chrono_literals;

class Supervision : public ::testing::Test {
protected:
    void SetUp() override {
        NetSettings::ResetToDefaults();
        gsm = GameSocketManager::Instance();
        gsm->CloseAllSocket();
        gsm->ResetReconnectData();
        gsm->isReconnect = false;
        gsm->_ReconnectSuccess = false;
        gsm->bAutoReconnect = false;
        gsm->uMaxConnnectCount = 6;
        gsm->m_fReConnectInterval = 10000.0f;
        Saroq::BattleManager::bConnectBattleServer.store(false);
        Saroq::BattleManager::IsInGame.store(false);
        Saroq::BattleManager::IsGameOver.store(false);
        WaitClosed(0);
        WaitClosed(1);
        GameSocketManager::bNeedCheckConnectGate.store(false);
        GameSocketManager::bNeedCheckConnectServer.store(false);
        Tool::m_startTimeMills = 1'000'000;
        server = std::make_unique<netserver::TestNetServer>(NetSettings::ScramblerStartByte());
    }
    void TearDown() override {
        gsm->CloseAllSocket();
        gsm->ResetReconnectData();
        NetHooks::ReqLinkBattleServer = nullptr;
        Saroq::BattleManager::bConnectBattleServer.store(false);
        Saroq::BattleManager::IsInGame.store(false);
        server.reset();
    }

    void WaitClosed(int i) {
        nettest::WaitFor(
            [&] { return !gsm->GetSocket(i)->IsConnceted() && !gsm->GetSocket(i)->ClosePending(); });
    }
    void Connect(int i) {
        gsm->ConnectSocket(i, "127.0.0.1", server->Port(), nullptr);
        ASSERT_TRUE(nettest::WaitFor([&] { return gsm->GetSocket(i)->IsConnceted(); }));
    }
    // One supervision run, `advanceMs` of frame time after the previous one.
    void Run(int64_t advanceMs = 300) {
        Tool::m_startTimeMills += advanceMs;
        gsm->CheckNet();
    }
    void RunTimers() { TimeEventControl::Instance()->Update(0.0f); }

    GameSocketManager* gsm = nullptr;
    std::unique_ptr<netserver::TestNetServer> server;
    nettest::Scripts scripts;
};

TEST_F(Supervision, DeadGateIsNotifiedUntilTheScriptsStartARecovery) {
    Connect(0);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    server->CloseClients();
    ASSERT_TRUE(nettest::WaitFor([&] { return GameSocketManager::bNeedCheckConnectGate.load(); }));
    Run();
    EXPECT_EQ(scripts.Take(), "disconnect(0)");
    Run();  // the probe finds the gate still dead and records it again
    EXPECT_EQ(scripts.Take(), "disconnect(0)");
    gsm->StartReconnetSocket(0);
    Run();
    EXPECT_EQ(scripts.Take(), "startReconnect(0) loading(1,正在连接)");
    EXPECT_TRUE(gsm->isReconnect);
    Run();
    EXPECT_EQ(scripts.Take(), "");  // an attempt is running: nothing more
}

TEST_F(Supervision, TheBattleSocketIsProbedOnlyDuringALinkedRunningBattle) {
    Connect(1);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    server->CloseClients();
    ASSERT_TRUE(nettest::WaitFor([&] { return GameSocketManager::bNeedCheckConnectServer.load(); }));
    Run();
    EXPECT_EQ(scripts.Take(), "disconnect(1)");
    struct Case {
        bool link, inGame, over, autoReconnect, probed;
    } cases[] = {
        {false, true, false, true, false}, {true, false, false, true, false}, {true, true, true, true, false},
        {true, true, false, false, false}, {true, true, false, true, true},
    };
    for (const Case& c : cases) {
        Saroq::BattleManager::bConnectBattleServer.store(c.link);
        Saroq::BattleManager::IsInGame.store(c.inGame);
        Saroq::BattleManager::IsGameOver.store(c.over);
        gsm->bAutoReconnect = c.autoReconnect;
        Run();  // probes
        Run();  // notices what the probe found
        EXPECT_EQ(scripts.Take(), c.probed ? "disconnect(1)" : "")
            << c.link << c.inGame << c.over << c.autoReconnect;
    }
}

TEST_F(Supervision, ARecoveryMakesSevenAttemptsThenGivesUp) {
    server->Stop();  // nobody answers
    gsm->StartReconnetSocket(0);
    std::string all;
    for (int i = 0; i < 9; ++i) {
        Run(10000);
        RunTimers();
        all += scripts.Take() + " ";
    }
    size_t attempts = 0;
    for (size_t at = all.find("startReconnect(0)"); at != std::string::npos;
         at = all.find("startReconnect(0)", at + 1))
        ++attempts;
    EXPECT_EQ(attempts, 7u);
    EXPECT_NE(all.find("timeout(0)"), std::string::npos);
    EXPECT_EQ(gsm->serverIndex, -1);
    EXPECT_FALSE(gsm->bSocketFail);
}

TEST_F(Supervision, BattleServerKilledMidBattleAndRestartedComesBack) {
    Connect(1);
    Saroq::BattleManager::bConnectBattleServer.store(true);
    Saroq::BattleManager::IsInGame.store(true);
    gsm->bAutoReconnect = true;
    // The battle link request the reconnect callback sends, as the battle link manager does: on
    // the connect-completion thread, so built on the stack and queued on the socket (no pool).
    NetHooks::ReqLinkBattleServer = [this] {
        const uint8_t body[4] = {0xEE, 0xFF, 0xC0, 0x00};
        SocketManager* s = gsm->GetSocket(1);
        s->SendMsgBase(1606, body, sizeof body, 0, s->LineId());
    };
    uint16_t port = server->Port();
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    server.reset();  // killed
    ASSERT_TRUE(nettest::WaitFor([&] { return GameSocketManager::bNeedCheckConnectServer.load(); }));
    Run();
    EXPECT_EQ(scripts.Take(), "disconnect(1)");
    gsm->StartReconnetSocket(1);
    Run();
    EXPECT_EQ(scripts.Take(), "startReconnect(1) loading(1,正在连接)");
    EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());

    netserver::TestNetServer::Options o{NetSettings::ScramblerStartByte()};
    o.port = port;
    server = std::make_unique<netserver::TestNetServer>(o);  // restarted
    ASSERT_TRUE(server->Listening());
    std::this_thread::sleep_for(550ms);
    FrameLoop::step(0.0f, 0.55f);  // timers follow the engine's real clock, stepped in tests
    RunTimers();
    ASSERT_TRUE(server->WaitForFrames(1, 5s));
    EXPECT_EQ(server->Frames()[0].type, 1606);
    EXPECT_EQ(server->Frames()[0].body, (std::vector<uint8_t>{0xEE, 0xFF, 0xC0, 0x00}));
    EXPECT_TRUE(Saroq::BattleManager::bConnectBattleServer.load());
    EXPECT_TRUE(gsm->GetSocket(1)->IsConnceted());
    gsm->ReconnectEndCallBack(true, 1);
    Run();
    EXPECT_EQ(scripts.Take(), "loading(0,)");
    EXPECT_EQ(gsm->serverIndex, -1);
}

TEST_F(Supervision, RecoveriesOfBothSocketsRunOneAtATime) {
    gsm->StartReconnetSocket(0);
    gsm->_reconnect_times = 3;
    gsm->StartReconnetSocket(1);  // recorded, the gate's recovery goes on
    EXPECT_EQ(gsm->serverIndex, 0);
    EXPECT_EQ(gsm->_reconnect_times, 3);
    gsm->ReconnectEndCallBack(true, 0);
    EXPECT_EQ(gsm->serverIndex, 1);  // the battle socket's turn, fresh count
    EXPECT_EQ(gsm->_reconnect_times, 0);
    EXPECT_TRUE(gsm->bSocketFail);

    gsm->ResetReconnectData();
    gsm->StartReconnetSocket(1);
    gsm->isReconnect = true;
    gsm->StartReconnetSocket(0);  // the gate takes over, the running attempt runs out first
    EXPECT_EQ(gsm->serverIndex, 0);
    EXPECT_TRUE(gsm->isReconnect);
    EXPECT_THROW(gsm->StartReconnetSocket(2), std::out_of_range);
}

TEST_F(Supervision, StageTwoDropsARecoveryAndAFailedQueryStopsSupervision) {
    gsm->StartReconnetSocket(0);
    scripts.SetStage(2);
    Run();
    EXPECT_EQ(scripts.Take(), "loading(0,) general(100009,-1000)");
    EXPECT_FALSE(gsm->bSocketFail);

    scripts.SetStage(3);
    scripts.UnbindStage();
    gsm->StartReconnetSocket(0);
    Run();
    EXPECT_EQ(scripts.Take(), "");  // stage 0: nothing starts
    EXPECT_FALSE(gsm->isReconnect);
}

// After game over in a running battle the battle server may close its socket: that is no failure
// to supervise and no reason to reconnect. Before game over the same close is both.
TEST_F(Supervision, BattleSocketClosedAfterGameOverIsNoFailure) {
    int connections = 0;
    for (bool gameOver : {false, true}) {
        SCOPED_TRACE(gameOver ? "after game over" : "before game over");
        Saroq::BattleManager::IsInGame.store(true);
        Saroq::BattleManager::IsGameOver.store(gameOver);
        Connect(1);
        ASSERT_TRUE(server->WaitForConnections(++connections, 5s));
        scripts.Take();
        server->CloseClients();
        // The failure is recorded before the socket reads as closed.
        ASSERT_TRUE(nettest::WaitFor([&] { return !gsm->GetSocket(1)->IsConnceted(); }));
        EXPECT_EQ(GameSocketManager::bNeedCheckConnectServer.load(), !gameOver);
        Run();
        EXPECT_EQ(scripts.Take(), gameOver ? "" : "disconnect(1)");
        SocketManager* battle = gsm->GetSocket(1);
        const uint32_t timerBefore = battle->ReconnectTimerId();
        battle->ReConnect();
        const bool timerStarted = battle->ReconnectTimerId() != timerBefore;
        EXPECT_EQ(timerStarted, !gameOver);
        EXPECT_EQ(scripts.Take().find("loading(1"), gameOver ? std::string::npos : 0u);
        if (timerStarted) TimeEventControl::Instance()->RemoveEvent(battle->ReconnectTimerId());
        WaitClosed(1);
    }
    Saroq::BattleManager::IsGameOver.store(false);
}

TEST_F(Supervision, RoutingAndScriptBuffers) {
    // The battle socket gets a server of its own so each frame shows which socket carried it.
    netserver::TestNetServer battleServer(NetSettings::ScramblerStartByte());
    Connect(0);
    gsm->ConnectSocket(1, "127.0.0.1", battleServer.Port(), nullptr);
    ASSERT_TRUE(nettest::WaitFor([&] { return gsm->GetSocket(1)->IsConnceted(); }));
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    ASSERT_TRUE(battleServer.WaitForConnections(1, 5s));
    uint32_t id = GameSocketManager::CreateMsgId();
    GameSocketManager::SetStreamBuffMsgHeaderById(id, 700);
    GameSocketManager::SetStreamBuffByteById(id, 9, 2);  // Bool: written as is
    GameSocketManager::SetStreamBuffByteById(id, 3, 5);  // UInt16 is not a byte code: nothing
    GameSocketManager::SetStreamBuffStringById(id, "AB", 0);
    GameSocketManager::SendMsgIdForNet(id);  // link flag clear: the gate
    EXPECT_FALSE(GameSocketManager::IsMsgDirContainsKey(id));
    ASSERT_TRUE(server->WaitForFrames(1, 5s));
    Saroq::BattleManager::bConnectBattleServer.store(true);
    uint32_t id2 = GameSocketManager::CreateMsgId();
    GameSocketManager::SetStreamBuffMsgHeaderById(id2, 701);
    GameSocketManager::SendMsgIdForNet(id2);    // the battle socket
    GameSocketManager::SendMsgIdForNet(60000);  // not registered: nothing
    ASSERT_TRUE(battleServer.WaitForFrames(1, 5s));
    // A probe sent on the gate after the others: once it arrives, a stray frame sent before it
    // on the gate would be there too.
    uint32_t probe = GameSocketManager::CreateMsgId();
    GameSocketManager::SetStreamBuffMsgHeaderById(probe, 702);
    Saroq::BattleManager::bConnectBattleServer.store(false);
    GameSocketManager::SendMsgIdForNet(probe);
    ASSERT_TRUE(server->WaitForFrames(2, 5s));
    auto gateFrames = server->Frames();
    ASSERT_EQ(gateFrames.size(), 2u);
    EXPECT_EQ(gateFrames[0].type, 700);
    EXPECT_EQ(gateFrames[0].body, (std::vector<uint8_t>{0x02, 0x03, 0x00, 0x41, 0x42, 0x00}));
    EXPECT_EQ(gateFrames[1].type, 702);
    auto battleFrames = battleServer.Frames();
    ASSERT_EQ(battleFrames.size(), 1u);
    EXPECT_EQ(battleFrames[0].type, 701);
    // A buffer made and never sent: closing the sockets empties the registry but leaves the
    // buffer itself alone, so its maker still closes it.
    ByteStreamBuff* unsent = ByteStreamBuff::GetByteStreamBuff(GameSocketManager::CreateMsgId());
    ASSERT_NE(unsent, nullptr);
    gsm->CloseAllSocket();
    EXPECT_EQ(ByteStreamBuff::RegisteredCount(), 0u);
    unsent->Close();
    EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());
}

TEST_F(Supervision, ScriptsBuildSendAndSteerThroughTheBindings) {
    NetBindings::Bind(scripts.env);
    Connect(0);
    ASSERT_TRUE(server->WaitForConnections(1, 5s));
    scripts.Run(R"(
        local G = Saroq.GameSocketManager
        local id = G.CreateMsgId()
        G.SetStreamBuffMsgHeaderById(id, 900)
        G.SetStreamBuffUIntById(id, 4000000000)
        G.SetStreamBuffShortById(id, -2)
        G.SetStreamBuffGB2312StringById(id, "AB", 4)
        G.SetStreamBuffBytesById(id, "\1\2")
        G.SendMsgIdToGate(id)
        sentIdGone = not G.IsMsgDirContainsKey(id)
        local m = G.Instance()
        m:AddLuaSocketID({900, 901}, {902})
        inFirst = m:IsNeedHandleMessageToLua(901)
        inSecond = m:IsNeedHandleMessageToLua2(901)
        m:SetMaxReconnectCount(2)
    )");
    ASSERT_TRUE(server->WaitForFrames(1, 5s));
    auto f = server->Frames()[0];
    EXPECT_EQ(f.type, 900);
    EXPECT_EQ(f.body,
              (std::vector<uint8_t>{0x00, 0x28, 0x6B, 0xEE, 0xFE, 0xFF, 0x41, 0x42, 0x00, 0x00, 1, 2}));
    EXPECT_TRUE(scripts.env.DoStringResult<bool>("return sentIdGone and inFirst and not inSecond"));
    EXPECT_EQ(gsm->uMaxConnnectCount, 2u);
    EXPECT_THROW(scripts.Run("Saroq.GameSocketManager.Instance():StartReconnetSocket(5)"), LuaException);
    gsm->AddLuaSocketID(nullptr, nullptr);
}

}  // namespace
