// The login road against the loopback gate and battle servers, with real scripts: key challenge
// and digest, role list and creation, enter world, time sync, battle grant and link, map change,
// heartbeat, and the failures on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "battle/BattleCommonMoveManager.h"
#include "battle/BattleManager.h"
#include "battle/GameSceneManager.h"
#include "battle/GameVideoManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/Tool.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/Preferences.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginBindings.h"
#include "net/LoginManager.h"
#include "net/MatchManager.h"
#include "net/MsgLoginRecords.h"
#include "net/NetSettings.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/LoginMessage.pb.h"
#include "platform/PlatformManager.h"
#include "sdk/SimulatedDevice.h"
#include "tests/net/LoginRoadKit.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace {

using namespace std::chrono_literals;

class LoginRoad : public ::testing::Test {
protected:
    void SetUp() override {
        gsm = nettest::ResetLoginRoad(scripts);
        CommonManager* common = CommonManager::Instance();
        common->m_uLastPinged = common->m_uLastBattlePinged = common->m_uLastPonged = 0;
        common->bReceivePing = false;
        common->m_uPing = common->m_uBattlePing = 0;
    }
    void TearDown() override {
        gsm->CloseAllSocket();
        gsm->ResetReconnectData();
        Saroq::BattleManager::bConnectBattleServer.store(false);
        LobbyManager::Instance()->SetLobbyState(false);
        CharacterManager::SetRoleID(0);
        servers.reset();
    }

    void Start(netserver::GateBattleOptions o = {}) {
        o.startByte = NetSettings::ScramblerStartByte();
        servers = std::make_unique<netserver::GateBattleServers>(o);
        LoginManager::Instance()->ConnectGateServer("127.0.0.1", servers->GatePort(),
                                                    static_cast<int>(o.world));
    }
    // Pumps the hub until the call log holds `text`.
    bool PumpFor(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        return nettest::PumpUntil(
            [&] {
                log += scripts.Take() + " ";
                return log.find(text) != std::string::npos;
            },
            timeout);
    }
    // A ping on the socket in use and its answer through the hub: once the answer is handled,
    // so is every frame the peer sent on that socket before it, and the peer has every frame the
    // client sent there before the ping.
    bool Probe() {
        CommonManager* common = CommonManager::Instance();
        common->m_uLastPonged = 0;
        common->m_uLastPinged = common->m_uLastBattlePinged = 0;
        if (Tool::m_startTimeMills < 1'000'000) Tool::m_startTimeMills = 1'000'000;
        common->OnUpdate(0.0f);
        return nettest::PumpUntil([&] {
            log += scripts.Take() + " ";
            return common->m_uLastPonged != 0;
        });
    }
    std::vector<netserver::Frame> GateFrames(int type) {
        std::vector<netserver::Frame> out;
        for (auto& f : servers->Gate().Frames())
            if (f.type == type) out.push_back(f);
        return out;
    }
    std::vector<netserver::Frame> BattleFrames(int type) {
        std::vector<netserver::Frame> out;
        for (auto& f : servers->Battle().Frames())
            if (f.type == type) out.push_back(f);
        return out;
    }
    static LoginMessage::Sc2gReqClientLogin LoginRequest(const netserver::Frame& f) {
        ReadSteamBuff in(MakeBytes(Bytes(f.body.begin(), f.body.end())));
        int32_t len = in.Read_Int();
        EXPECT_EQ(in.Read_uShort(), LoginMessage::ec2gReqClientLogin);
        auto bytes = in.Read_Bytes(len);
        LoginMessage::Sc2gReqClientLogin req;
        EXPECT_TRUE(bytes && req.ParseFromArray(bytes->data(), static_cast<int>(bytes->size())));
        return req;
    }

    GameSocketManager* gsm = nullptr;
    std::unique_ptr<netserver::GateBattleServers> servers;
    nettest::Scripts scripts;
    std::string log;
};

TEST(LoginDigest, SaltedDigestOfTheGb2312Texts) {
    struct Case {
        std::string password;
        uint32_t key;
        const char* digest;
    } cases[] = {
        {"demo", 12345, "eb7e03c1e9b331dcaa88c32e20b426ae"},
        {"", 0, "fbe81c5fc853243537a4aabf571a7553"},                // MD5 of no bytes, then "...0"
        {"密码", 4294967295u, "ff943294a84b8e3113e53f75fcf1f947"},  // GB2312 bytes, key unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginManager::SaltedDigest(c.password, c.key), c.digest) << c.password;
}

TEST_F(LoginRoad, FullLoginToBattleLinkAndMapChange) {
    Start();
    ASSERT_TRUE(PumpFor("battleScene(101)")) << log;
    EXPECT_NE(log.find("gate(0)"), std::string::npos) << log;
    EXPECT_NE(log.find("exp(12,345)"), std::string::npos) << log;
    EXPECT_NE(log.find("character(勇者,90001,1,nil,5001,7,3)"), std::string::npos) << log;
    EXPECT_NE(log.find("login(0,0,,0,false)"), std::string::npos) << log;

    // The request carried the salted digest of the key the gate sent, never the password.
    auto logins = GateFrames(MSG_LOGINDATAWRAPPER);
    ASSERT_EQ(logins.size(), 1u);
    auto req = LoginRequest(logins[0]);
    EXPECT_EQ(req.strname(), "demo");
    EXPECT_EQ(req.strpassword(), LoginManager::SaltedDigest("demo", servers->LastKey()));
    EXPECT_FALSE(req.has_strmacaddress());  // no device id
    EXPECT_EQ(req.nworldguid(), 1u);
    EXPECT_EQ(logins[0].id, 0u);  // before enter world the header id is 0

    // From enter world on every send carries the role id.
    EXPECT_EQ(CharacterManager::GetRoleID(), 90001u);
    EXPECT_EQ(CharacterManager::GetRoleName(), "勇者");
    auto enter = GateFrames(MSG_ENTERWORLD);
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_EQ(enter[0].id, 0u);
    ASSERT_TRUE(servers->Gate().WaitForFrames(3, 5s));
    auto sync = GateFrames(MSG_SYNCHRONISED_TIME);
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0].id, 90001u);
    EXPECT_EQ(sync[0].body.size(), 8u);

    // The link request carries the granted key and the role id; the answer ended the recovery.
    auto link = BattleFrames(MSG_C2G_REQ_CONNECT_BATTLE_SERVER);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].id, 90001u);
    ReadSteamBuff body(MakeBytes(Bytes(link[0].body.begin(), link[0].body.end())));
    EXPECT_EQ(body.Read_uInt(), servers->BattleKey());
    EXPECT_TRUE(Saroq::BattleManager::bConnectBattleServer.load());
    EXPECT_TRUE(gsm->bAutoReconnect);
    EXPECT_TRUE(Saroq::BattleManager::IsInGame.load());
    // The map change put the main role, under the message's id, at the ground point it gave.
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    EXPECT_EQ(role->ID(), 90001u);
    EXPECT_EQ(role->GetName(), "勇者");  // named by the enter-world answer
    EXPECT_EQ(role->GetProfession(), 105u);
    EXPECT_EQ(role->GetSide(), 1);
    EXPECT_EQ(ClientCharacterManager::Instance()->GetClientCharacter(90001), role);
    EXPECT_FLOAT_EQ(role->GetPosition().x, 12.5f);
    EXPECT_FLOAT_EQ(role->GetPosition().z, 30.25f);
    EXPECT_EQ(GameSceneManager::Instance()->CurMapID, 101);
    EXPECT_LT(log.find("mapData(101)"), log.find("battleScene(101)")) << log;  // load started first
    EXPECT_TRUE(Saroq::DynamicCullingSystem::Instance()->bfighting);

    // The server time estimate starts at the enter-world time and takes the sync answer's delta.
    ASSERT_TRUE(nettest::PumpUntil([&] { return servers->HasEvent("time synced"); }));
    CharacterManager* cm = CharacterManager::Instance();
    ASSERT_TRUE(
        nettest::PumpUntil([&] { return cm->GetServerTime() == cm->GetAckEnterWorld()->uServerTime + 5; }));
    EXPECT_EQ(cm->GetGameFrameTime(), 0u);  // same frame stamp as enter world

    // Heartbeat: with the link up, pings go to the battle server and their answers give a ping.
    CommonManager* common = CommonManager::Instance();
    Tool::m_startTimeMills += 1000;
    common->OnUpdate(0.0f);
    ASSERT_TRUE(nettest::PumpUntil([&] { return common->bReceivePing; }));
    EXPECT_EQ(BattleFrames(MSG_CMS_REQ_PING).size(), 1u);
    EXPECT_EQ(BattleFrames(MSG_CMS_REQ_PING)[0].id, 90001u);
    EXPECT_LT(common->GetBattlePing(), 5000u);
    EXPECT_GE(common->GetBattlePing(), 1u);  // a first 0 equals the stored 0 and is stored as 1

    // While an answer is outstanding the current ping is at least the time it has been waiting;
    // once it is in, the measured ping again. No gate ping goes out while the link is up.
    const size_t gatePings = GateFrames(MSG_CMS_REQ_PING).size();
    const uint32_t measured = common->GetBattlePing();
    ASSERT_LT(measured, 700u);
    Tool::m_startTimeMills += 1000;
    common->OnUpdate(0.0f);  // sends the next battle ping
    EXPECT_FALSE(common->bReceivePing);
    Tool::m_startTimeMills += 700;
    common->OnUpdate(0.0f);  // too early for another
    EXPECT_EQ(common->GetCurrentBattlePing(), 700u);
    ASSERT_TRUE(nettest::PumpUntil([&] { return common->bReceivePing; }));
    EXPECT_EQ(common->GetCurrentBattlePing(), common->GetBattlePing());
    EXPECT_EQ(BattleFrames(MSG_CMS_REQ_PING).size(), 2u);
    EXPECT_EQ(GateFrames(MSG_CMS_REQ_PING).size(), gatePings);
}

// Without the battle link the gate is pinged once a second of frame stamps, however often the
// frame runs. Each ping carries the stamp it was sent at.
TEST_F(LoginRoad, GatePingsOncePerSecondOfFrameStamps) {
    Start();
    ASSERT_TRUE(nettest::PumpUntil([&] { return gsm->GetSocket(0)->IsConnceted(); }));
    CommonManager* common = CommonManager::Instance();
    if (Tool::m_startTimeMills < 1'000'000) Tool::m_startTimeMills = 1'000'000;
    const uint32_t base = static_cast<uint32_t>(Tool::m_startTimeMills);
    common->m_uLastPinged = Tool::m_startTimeMills;
    const int steps[] = {400, 599, 1, 500, 499, 1, 1000, 1000};  // pings after steps 3, 6, 7 and 8
    for (int ms : steps) {
        Tool::m_startTimeMills += ms;
        common->OnUpdate(0.0f);
    }
    auto stamps = [&] {
        std::vector<uint32_t> out;
        for (const auto& f : GateFrames(MSG_CMS_REQ_PING)) {
            ReadSteamBuff in(MakeBytes(Bytes(f.body.begin(), f.body.end())));
            in.Read_uInt();  // the last measured ping
            out.push_back(in.Read_uInt() - base);
        }
        return out;
    };
    // One connection keeps its order: once the last ping is in, any other would be too.
    ASSERT_TRUE(nettest::PumpUntil([&] {
        auto got = stamps();
        return !got.empty() && got.back() == 4000;
    }));
    EXPECT_EQ(stamps(), (std::vector<uint32_t>{1000, 2000, 3000, 4000}));
    EXPECT_TRUE(BattleFrames(MSG_CMS_REQ_PING).empty());
}

TEST_F(LoginRoad, RejectedAndWrongPasswordLoginsReachTheScripts) {
    netserver::GateBattleOptions o;
    o.rejectLogin = true;
    Start(o);
    ASSERT_TRUE(PumpFor("login(1,3,server tending)")) << log;

    log.clear();
    CharacterManager::Instance()->SetUserName(std::string("demo"), std::string("wrong"));
    Start();
    ASSERT_TRUE(PumpFor("login(1,2,invalid account or password)")) << log;
    EXPECT_EQ(log.find("login(0"), std::string::npos);
    EXPECT_EQ(CharacterManager::GetRoleID(), 0u);
}

TEST_F(LoginRoad, AccountWithoutRoleCreatesOne) {
    netserver::GateBattleOptions o;
    o.startWithRole = false;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(2)")) << log;
    LoginManager::Instance()->NeedCreateRoleInfo("新来的勇士");
    ASSERT_TRUE(PumpFor("login(0,0,,0,true)")) << log;
    EXPECT_EQ(CharacterManager::GetRoleID(), 90002u);
    EXPECT_EQ(CharacterManager::GetRoleName(), "新来的勇士");
    auto create = GateFrames(MSG_CREATECHAR);
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].body.size(), 42u);
}

TEST_F(LoginRoad, ExternalPlatformLoginSendsDeviceIdAndToken) {
    scripts.Run("loginChannel = 7");
    SimulatedDevice::instance().setAnswer("GetDeviceId", std::string("dev-1"));
    SimulatedDevice::instance().setAnswer("GetTokenInfo", std::string("tok-xyz"));
    netserver::GateBattleOptions o;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0,0,,0,false)")) << log;
    auto req = LoginRequest(GateFrames(MSG_LOGINDATAWRAPPER).at(0));
    EXPECT_EQ(req.nthirdtype(), 7u);
    EXPECT_FALSE(req.has_strname());
    EXPECT_FALSE(req.has_strpassword());
    EXPECT_EQ(req.strmacaddress(), "dev-1");
    ASSERT_EQ(req.vtthirdparam_size(), 1);
    EXPECT_EQ(req.vtthirdparam(0), "dev-1|tok-xyz");
}

TEST_F(LoginRoad, GateClosingDuringTheExchangeIsASocketFailure) {
    netserver::GateBattleOptions o;
    o.dropAt = netserver::Stage::Login;
    Start(o);
    ASSERT_TRUE(PumpFor("gate(0)")) << log;
    ASSERT_TRUE(nettest::PumpUntil([&] { return GameSocketManager::bNeedCheckConnectGate.load(); }));
    Tool::m_startTimeMills += 300;
    gsm->CheckNet();
    ASSERT_TRUE(PumpFor("disconnect(0)")) << log;
    EXPECT_EQ(log.find("login("), std::string::npos);
}

TEST_F(LoginRoad, LinkAnswerThatNeverComesLeavesTheLinkUnacknowledged) {
    netserver::GateBattleOptions o;
    o.stallAt = netserver::Stage::Link;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    // The link request leaves on a later hub pass: pump while waiting for it.
    ASSERT_TRUE(nettest::PumpUntil([&] { return !servers->Battle().Frames().empty(); }, 20s));
    ASSERT_TRUE(Probe());  // on the battle socket: anything the link produced has been handled
    EXPECT_TRUE(Saroq::BattleManager::bConnectBattleServer.load());  // connected, link request sent
    EXPECT_FALSE(gsm->bAutoReconnect);                               // never acknowledged
    EXPECT_EQ(log.find("battleScene"), std::string::npos);
}

TEST_F(LoginRoad, LinkRequestFromTheConnectThreadCarriesTheStoredRoleId) {
    // A script's replacement of GetRoleID answers on the main thread only.
    scripts.env.DoString(R"(
        require('patch').replace('Saroq.CharacterManager', 'GetRoleID', function() return 4242 end)
    )");
    netserver::GateBattleOptions o;
    o.stallAt = netserver::Stage::Link;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    ASSERT_TRUE(
        nettest::PumpUntil([&] { return !BattleFrames(MSG_C2G_REQ_CONNECT_BATTLE_SERVER).empty(); }, 20s));
    EXPECT_EQ(BattleFrames(MSG_C2G_REQ_CONNECT_BATTLE_SERVER)[0].id, 90001u);
    EXPECT_EQ(GateFrames(MSG_SYNCHRONISED_TIME).at(0).id, 4242u);  // main-thread sends ask the scripts
    scripts.env.DoString("require('patch').restore('Saroq.CharacterManager', 'GetRoleID')");
}

TEST_F(LoginRoad, GrantToAPortNobodyListensOnLeavesTheLinkDown) {
    nettest::BoundPort dead;  // bound for the whole test, never listening: connects are refused
    ASSERT_NE(dead.Port(), 0);
    netserver::GateBattleOptions o;
    o.grantPort = dead.Port();
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    ASSERT_TRUE(nettest::PumpUntil([&] { return servers->HasEvent("battle granted"); }));
    // The attempt went to the granted port (a refused connect reports nothing), and the gate's
    // answers after the grant have been handled.
    ASSERT_TRUE(nettest::PumpUntil([&] { return gsm->GetSocket(1)->CurrentPort() == dead.Port(); }));
    ASSERT_TRUE(Probe());
    EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());
    EXPECT_EQ(servers->Battle().ConnectionCount(), 0);
    EXPECT_EQ(log.find("battleScene"), std::string::npos);
}

TEST_F(LoginRoad, AnnouncedCloseIsAcknowledgedOnceAndClosesTheBattleSocket) {
    netserver::GateBattleOptions o;
    o.announceClose = true;
    Start(o);
    ASSERT_TRUE(PumpFor("battleScene(101)")) << log;
    ASSERT_TRUE(nettest::PumpUntil([&] { return servers->HasEvent("close acknowledged"); }));
    ASSERT_TRUE(nettest::WaitFor([&] { return !gsm->GetSocket(1)->IsConnceted(); }));
    EXPECT_EQ(BattleFrames(MSG_ACK_BATTLE_WILL_CLOSE).size(), 1u);
    EXPECT_EQ(BattleFrames(MSG_ACK_BATTLE_WILL_CLOSE)[0].id, 90001u);
    EXPECT_FALSE(gsm->bAutoReconnect);
    EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());
}

TEST_F(LoginRoad, WatchdogHandsASilentGateToTheSupervision) {
    netserver::GateBattleOptions o;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    CommonManager* common = CommonManager::Instance();
    common->SetIsPingConnect(true);
    Tool::m_startTimeMills += 1000;
    common->OnUpdate(0.0f);
    ASSERT_TRUE(nettest::PumpUntil([&] { return common->m_uLastPonged != 0; }));
    servers->SetSilent(true);
    for (int i = 0; i < 9; ++i) {
        Tool::m_startTimeMills += 1000;
        common->OnUpdate(0.0f);
        EXPECT_FALSE(gsm->bSocketFail) << i;
    }
    Tool::m_startTimeMills += 1000;
    common->OnUpdate(0.0f);
    EXPECT_TRUE(gsm->bSocketFail);
    EXPECT_EQ(gsm->serverIndex, 0);
    EXPECT_EQ(common->m_uLastPonged, 0);
    common->SetIsPingConnect(false);
}

TEST_F(LoginRoad, EnterWorldAfterReconnectOnlyEndsTheRecovery) {
    netserver::GateBattleOptions o;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    log.clear();
    CharacterManager::SetRoleID(4242);  // a second login of the run keeps the old id until enter world
    Start(o);
    ASSERT_TRUE(nettest::PumpUntil([&] { return servers->HasEvent("entered world"); }));
    ASSERT_TRUE(Probe());  // on the gate: its answers to enter world have been handled
    EXPECT_EQ(log.find("login(0"), std::string::npos) << log;
    EXPECT_EQ(CharacterManager::GetRoleID(), 4242u);
    EXPECT_EQ(GateFrames(MSG_LOGINDATAWRAPPER).at(0).id, 4242u);
}

}  // namespace

namespace {

// A gate that says odd things: envelopes with bad lengths, an empty error record, a short body.
TEST_F(LoginRoad, OddEnvelopesFollowTheirRules) {
    netserver::TestNetServer gate(NetSettings::ScramblerStartByte());
    auto envelope = [](int32_t len, uint16_t sub, const std::string& bytes) {
        std::vector<uint8_t> b(6);
        std::memcpy(b.data(), &len, 4);
        std::memcpy(b.data() + 4, &sub, 2);
        b.insert(b.end(), bytes.begin(), bytes.end());
        return b;
    };
    LoginMessage::Sg2cSecretKey key;
    key.set_nkey(777);
    std::string keyBytes = key.SerializeAsString();
    gate.SetOnAccept([&](netserver::Connection& c) {
        c.Send({0, MSG_LOGINDATAWRAPPER, 0, {1, 2, 3}});                    // shorter than 6: ignored
        c.Send({0, MSG_LOGINDATAWRAPPER, 0, envelope(0, 9, "")});           // unhandled sub-type
        c.Send({0, MSG_LOGINDATAWRAPPER, 0, envelope(9999, 1, keyBytes)});  // length past the body: key 0
        c.Send(
            {0, MSG_LOGINDATAWRAPPER, 0, envelope(0, LoginMessage::eg2cAckClientLogin, "")});  // no callback
        c.Send({0, MSG_LOGINDATAWRAPPER, 0, envelope(0, LoginMessage::eg2cErrorInfo, "")});    // empty error
    });
    LoginManager::Instance()->ConnectGateServer("127.0.0.1", gate.Port(), 1);
    ASSERT_TRUE(PumpFor("login(1,0,)")) << log;
    ASSERT_TRUE(gate.WaitForFrames(1, 5s));
    auto frames = gate.Frames();
    ASSERT_EQ(frames.size(), 1u);  // one login request, for the one challenge
    EXPECT_EQ(LoginRequest(frames[0]).strpassword(), LoginManager::SaltedDigest("demo", 0));
    EXPECT_EQ(log.find("login(0"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(LoginRoad, WorldIdAbove65535NeverMatchesARole) {
    netserver::GateBattleOptions o;
    o.world = 70000;  // the role list carries 16-bit world ids
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(2)")) << log;
    EXPECT_TRUE(GateFrames(MSG_ENTERWORLD).empty());
}

}  // namespace

namespace {

// The client pre-move state: the login switches it on, and a change reaches the battle server
// once, with the role id as header id.
TEST_F(LoginRoad, PreMoveStateIsSentOnlyWhenItChanges) {
    Start();
    ASSERT_TRUE(PumpFor("battleScene(101)")) << log;
    CharacterManager* cm = CharacterManager::Instance();
    EXPECT_TRUE(cm->GetGoSwitch());  // the acknowledgement said off; the login switched it on
    // The battle socket was not up yet at enter world, and the request never goes to the gate.
    EXPECT_TRUE(GateFrames(MSG_C2S_CHANGE_CLIENTPREMOVE).empty());
    EXPECT_TRUE(BattleFrames(MSG_C2S_CHANGE_CLIENTPREMOVE).empty());

    auto* move = Saroq::BattleCommonMoveManager::Instance();
    move->SendChangePreMoveStateReq(true);   // already on: nothing
    move->SendChangePreMoveStateReq(false);  // off
    move->SendChangePreMoveStateReq(false);  // already off: nothing
    move->SendChangePreMoveStateReq(true);   // on
    ASSERT_TRUE(Probe());                    // on the battle socket: the server has every request sent before
    auto frames = BattleFrames(MSG_C2S_CHANGE_CLIENTPREMOVE);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].body, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(frames[1].body, (std::vector<uint8_t>{1, 0}));
    for (const auto& f : frames) EXPECT_EQ(f.id, 90001u);
    EXPECT_TRUE(cm->GetGoSwitch());
}

TEST_F(LoginRoad, LoginReadsTheRolesSavedReplayList) {
    Preferences::setString("GAME_VIDEO_LIST_Key90001", "second|first|");
    Preferences::setString("GAME_VIDEO_LIST_Key90002", "other|");
    Saroq::GameVideoManager::Instance()->strCacheData = "stale";
    netserver::GateBattleOptions o;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    EXPECT_EQ(Saroq::GameVideoManager::Instance()->strCacheData, "second|first|");

    // A role without a stored list reads the empty text.
    CharacterManager::SetRoleID(90003);
    Saroq::GameVideoManager::Instance()->ReadCacheData();
    EXPECT_EQ(Saroq::GameVideoManager::Instance()->strCacheData, "");
    Preferences::deleteKey("GAME_VIDEO_LIST_Key90001");
    Preferences::deleteKey("GAME_VIDEO_LIST_Key90002");
}

// A replacement of the login sees the acknowledgement as a record, valid for the call.
TEST_F(LoginRoad, LoginReplacementReceivesTheAcknowledgement) {
    LoginBindings::Bind(scripts.env);
    scripts.Run(R"(
        require('patch').replace('Saroq.CharacterManager', 'PlayerLogin', function(self, ack)
            local info = ack.m_PlayerInfo
            seen = table.concat({ack.dwPlayerCharacterID, ack.uAccountID, ack.uGameGUID, info.level, info.exp,
                                 info.m_BaseInfo.m_uiHeadPic, tostring(ack.bGoSwitch),
                                 #info.m_BaseInfo.m_szPlayerName, tostring(ack.uServerTime > 0)}, ',')
            kept, keptInfo = ack, info
            sameManager = self == Saroq.CharacterManager.Instance()
            writable = pcall(function() ack.dwPlayerCharacterID = 1 end)
        end)
    )");
    netserver::GateBattleOptions o;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0,0,,0,false)")) << log;
    EXPECT_EQ(scripts.env.DoStringResult<std::string>("return seen"),
              "90001,5001,1,12,345," + std::to_string((7u << 16) | 3u) + ",false,15,true");
    EXPECT_TRUE(scripts.env.DoStringResult<bool>("return sameManager"));
    EXPECT_FALSE(scripts.env.DoStringResult<bool>("return writable"));
    // After the call the record is gone: a kept reference reads nil; a nested record is a copy.
    EXPECT_TRUE(scripts.env.DoStringResult<bool>("return kept.dwPlayerCharacterID == nil"));
    EXPECT_EQ(scripts.env.DoStringResult<int64_t>("return keptInfo.level"), 12);
    EXPECT_EQ(CharacterManager::GetRoleID(), 0u);  // the built-in body did not run
    EXPECT_TRUE(GateFrames(MSG_SYNCHRONISED_TIME).empty());
}

// A handler's replacement gets its message buffer by id and reads it the way the scripts read
// every buffer; the built-in time-sync answer runs the battle's pass-time check.
TEST_F(LoginRoad, TimeSyncReplacementReadsTheBufferAndTheAnswerChecksPassTime) {
    LoginBindings::Bind(scripts.env);
    scripts.Run(R"(
        require('patch').replace('Saroq.CommonManager', 'CallBack_SyncServerTime', function(self, id)
            delta = ByteStreamBuff_Extension.GetValues(id, 1, 7)
        end)
    )");
    netserver::GateBattleOptions o;
    o.grantBattle = false;
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    ASSERT_TRUE(nettest::PumpUntil([&] { return scripts.env.DoStringResult<bool>("return delta ~= nil"); }));
    EXPECT_EQ(scripts.env.DoStringResult<int64_t>("return delta"), 5);
    CharacterManager* cm = CharacterManager::Instance();
    EXPECT_EQ(cm->GetServerTime(), cm->GetAckEnterWorld()->uServerTime);  // the built-in body did not run

    scripts.Run(R"(
        local patch = require('patch')
        patch.restore('Saroq.CommonManager', 'CallBack_SyncServerTime')
        checks = 0
        patch.replace('Saroq.BattleManager', 'CheckGamePassTime', function(self) checks = checks + 1 end)
    )");
    LobbyManager::Instance()->SetLobbyState(false);
    log.clear();
    Start(o);
    ASSERT_TRUE(PumpFor("login(0"));
    ASSERT_TRUE(
        nettest::PumpUntil([&] { return cm->GetServerTime() == cm->GetAckEnterWorld()->uServerTime + 5; }));
    EXPECT_EQ(scripts.env.DoStringResult<int64_t>("return checks"), 1);
}

}  // namespace
