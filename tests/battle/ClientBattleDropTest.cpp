// The battle server drops the link mid-fight: the demo scripts ask the network layer for a
// reconnect of the battle socket, the client links again and the fight plays to its game over;
// when the battle server is gone for good, the reconnect fails and the battle ends. The client
// never crashes and its summary tells where the link stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "tools/lib-netserver/ScriptedBattle.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

netserver::GateBattleOptions Fight() {
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    o.scriptedBattle = true;
    o.gameOver = true;
    o.battle.stepMs = 80;
    o.battle.dropAfterSteps = 4;
    return o;
}

const char* kClosed = "the battle server connection closed during the battle (closed by the peer)";

TEST(ClientBattleDrop, ALinkDroppedMidFightIsReconnectedAndTheFightReachesItsGameOver) {
    TempDir dir;
    netserver::GateBattleServers servers(Fight());
    ClientRun run = RunClient(dir, "--frames 200 --gate 127.0.0.1:" + std::to_string(servers.GatePort()));
    EXPECT_EQ(run.status, 0) << run.out << run.log;
    EXPECT_NE(run.out.find("the battle link was lost mid-battle: reconnecting"), std::string::npos)
        << run.out;
    EXPECT_EQ(Count(run.out, "battle server linked, map 101"), 2u) << run.out;
    EXPECT_NE(run.Line("connections").find(kClosed), std::string::npos) << run.out;
    EXPECT_EQ(run.Line("game over"), "yes") << run.out;
    EXPECT_EQ(run.Line("deaths"), "1") << run.out;
    const auto sent = servers.Scripted()->Sent();
    EXPECT_EQ(sent.at("link dropped mid-fight"), 1);
    EXPECT_EQ(sent.at("game over (23478)"), 1);
}

TEST(ClientBattleDrop, WhenTheBattleServerIsGoneTheReconnectFailsAndTheBattleEnds) {
    TempDir dir;
    netserver::GateBattleServers servers(Fight());
    // The battle server goes away with the drop, so the reconnect finds nobody.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done.load()) {
            if (servers.Scripted()->Sent().count("link dropped mid-fight")) {
                servers.Battle().Stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    ClientRun run = RunClient(dir, "--frames 300 --gate 127.0.0.1:" + std::to_string(servers.GatePort()));
    done = true;
    watcher.join();
    EXPECT_EQ(run.status, 0) << run.out << run.log;
    EXPECT_NE(run.out.find("the battle link was lost mid-battle: reconnecting"), std::string::npos)
        << run.out;
    EXPECT_EQ(Count(run.out, "battle server linked, map 101"), 1u) << run.out;
    EXPECT_NE(run.out.find("the battle ends"), std::string::npos) << run.out << run.log;
    EXPECT_NE(run.Line("connections").find(kClosed), std::string::npos) << run.out;
    EXPECT_EQ(run.Line("game over"), "no") << run.out;
}

}  // namespace
