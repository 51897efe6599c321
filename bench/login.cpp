// The login road over loopback, against baselines measured in the same run:
//   a full login to the battle link and map change (wall time per login, reported);
//   10,000 pings through the client (send, receive thread, hub pass, heartbeat handler) against
//   10,000 raw frame round trips to the same gate server on a plain blocking socket (report the
//   ratio).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "battle/BattleManager.h"
#include "battle/GameSceneManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/Tool.h"
#include "lua/LuaEnv.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginManager.h"
#include "net/MatchManager.h"
#include "net/MessageCenter.h"
#include "net/NetSettings.h"
#include "net/StreamScrambler.h"
#include "net/enumProtocalCommand.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace {

// Shared by the hub and raw benchmarks, so their times per iteration compare directly.
constexpr int kPings = 10000;

// Puts the client's singletons back to their state before a login. The order matters: the links go
// down first, then the hub is drained, and only then are the flags and ids cleared.
void Reset() {
    GameSocketManager* gsm = GameSocketManager::Instance();
    gsm->CloseAllSocket();
    // Closing is not finished when CloseAllSocket returns, so this polls until neither socket is
    // connected or has a close pending.
    while (gsm->GetSocket(0)->IsConnceted() || gsm->GetSocket(1)->IsConnceted() ||
           gsm->GetSocket(0)->ClosePending() || gsm->GetSocket(1)->ClosePending())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // One hub pass with the links down lets messages left from the old connection be handled
    // before the fields below are cleared, not after.
    MessageCenter::Instance()->OnUpdate(0.0f);
    gsm->ResetReconnectData();
    gsm->bAutoReconnect = false;
    Saroq::BattleManager::bConnectBattleServer.store(false);
    Saroq::BattleManager::IsInGame.store(false);
    LobbyManager::Instance()->SetLobbyState(false);
    // Zero is the "not there yet" mark: the login benchmark waits for this id to change, and the
    // ping benchmark waits for the role id cleared below.
    GameSceneManager::Instance()->CurMapID = 0;
    CharacterManager::SetRoleID(0);
    CharacterManager::Instance()->SetUserName(std::string("demo"), std::string("demo"));
    LoginManager::Instance()->StartUp();
    MatchManager::Instance()->StartUp();
    // Brings the clock back to the present. The ping benchmark pushes it ahead by 1000 per ping,
    // which is 30,000,000 over its three iterations.
    Tool::m_startTimeMills = Tool::GetMillisTime();
}

// Runs hub passes on the calling thread until done() holds, or returns false after ten seconds.
// The condition is tested before each pass, so one that already holds costs none. The loop does
// not sleep, which keeps sleep granularity out of the measured times.
template <class F>
bool Pump(F done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MessageCenter::Instance()->OnUpdate(0.0f);
    }
    return true;
}

void BM_FullLoginToBattleLink(benchmark::State& state) {
    NetSettings::ResetToDefaults();
    // The map change asks the scripts for the map's data before it loads the map.
    LuaEnv env;
    env.DoString("function DC_GetWorldMapData_Info(map) return 'map' .. map, 0.5, -1, 0.25 end", "map.lua");
    CSharpCallLuaUtil::Init(env);
    netserver::GateBattleOptions o;
    // Client and server must start their scrambling from the same byte, so it is read after the
    // settings are reset and before the server is built.
    o.startByte = NetSettings::ScramblerStartByte();
    netserver::GateBattleServers servers(o);
    for (auto _ : state) {
        // Tearing down the previous login waits on sockets, so it is kept out of the measured
        // time.
        state.PauseTiming();
        Reset();
        state.ResumeTiming();
        // This only begins the login. The later steps run as Pump hands the server's answers to
        // their handlers, and a nonzero map id marks the end.
        LoginManager::Instance()->ConnectGateServer("127.0.0.1", servers.GatePort(), 1);
        if (!Pump([] { return GameSceneManager::Instance()->CurMapID != 0; })) {
            state.SkipWithError("login did not reach the map change");
            break;
        }
    }
    // The client's links are closed while the local servers still exist, and the script functions
    // are dropped while env does.
    Reset();
    CSharpCallLuaUtil::ClearFuncation();
}
BENCHMARK(BM_FullLoginToBattleLink)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_PingsThroughTheHub(benchmark::State& state) {
    NetSettings::ResetToDefaults();
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    // This benchmark needs the gate link alone, so no battle is granted and a nonzero role id
    // counts as logged in.
    o.grantBattle = false;
    netserver::GateBattleServers servers(o);
    Reset();
    LoginManager::Instance()->ConnectGateServer("127.0.0.1", servers.GatePort(), 1);
    if (!Pump([] { return CharacterManager::GetRoleID() != 0; })) {
        state.SkipWithError("no login");
        return;
    }
    CommonManager* common = CommonManager::Instance();
    for (auto _ : state) {
        for (int i = 0; i < kPings; ++i) {
            // Moving the clock makes the heartbeat due at once instead of after a real wait. The
            // pong mark is zeroed before the send, so a nonzero value can only come from this
            // ping's answer. One ping is in flight at a time, so the figure is round-trip time,
            // not throughput.
            Tool::m_startTimeMills += 1000;  // one heartbeat interval per ping
            common->m_uLastPonged = 0;
            common->OnUpdate(0.0f);
            if (!Pump([&] { return common->m_uLastPonged != 0; })) {
                state.SkipWithError("ping answer missing");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPings);
    Reset();
}
BENCHMARK(BM_PingsThroughTheHub)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reads exactly n bytes.
bool ReadAll(int fd, uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void BM_RawFrameRoundTrips(benchmark::State& state) {
    NetSettings::ResetToDefaults();
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    netserver::GateBattleServers servers(o);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(servers.GatePort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Turns off Nagle's algorithm, so a small ping frame leaves at once instead of waiting to be
    // joined with later data.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    // Each direction has its own key, both starting at the byte the server was given.
    uint8_t sendKey = o.startByte, recvKey = o.startByte;
    std::vector<uint8_t> in(64 * 1024);
    auto readFrame = [&](uint16_t& type) {
        // The 11-byte header holds the frame length in bytes 0 to 3 and the type in bytes 8 and 9,
        // low byte first. It has to be unscrambled before the length can be read.
        uint8_t h[11];
        if (!ReadAll(fd, h, 11)) return false;
        StreamScrambler::Unscramble(h, 11, recvKey);
        int32_t len;
        std::memcpy(&len, h, 4);
        type = static_cast<uint16_t>(h[8] | (h[9] << 8));
        // The length includes the header, so 27 means a 16-byte body. A length below 11 wraps to a
        // huge size and is turned away by the check against the buffer.
        size_t body = static_cast<size_t>(len) - 11;
        if (body > in.size() || !ReadAll(fd, in.data(), body)) return false;
        StreamScrambler::Unscramble(in.data(), body, recvKey);
        return true;
    };
    uint16_t type = 0;
    // Must be taken off the stream first, or it would pass for the answer to the first ping and
    // each later answer would be read one frame late.
    readFrame(type);  // the key challenge
    for (auto _ : state) {
        for (int i = 0; i < kPings; ++i) {
            // The frame is built and scrambled anew for each trip, so that cost is part of the
            // baseline.
            auto frame = netserver::EncodeFrame({0, MSG_CMS_REQ_PING, 0, std::vector<uint8_t>(16, 0)});
            StreamScrambler::Scramble(frame.data(), frame.size(), sendKey);
            if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()) ||
                !readFrame(type)) {
                state.SkipWithError("round trip failed");
                ::close(fd);
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPings);
    ::close(fd);
}
BENCHMARK(BM_RawFrameRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
