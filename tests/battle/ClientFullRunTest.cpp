// The whole road of scripts/run.sh in one test: the client downloads what it lacks from the
// loopback resource server, logs in, links to battle, plays the scripted fight to its game over and
// records it; a second run plays the recording back without servers and ends the same way.
#include <gtest/gtest.h>

#include <string>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "tools/lib-resourceserver/ResourceServer.h"

namespace {

TEST(ClientFullRun, TheScriptedBattleAndItsReplayEndWithTheSameDeathsAndGameOver) {
    TempDir dir;
    ClientRun live;
    {
        resourceserver::ResourceServerOptions ro;
        ro.folder = DemoPackDir() + "/android";
        resourceserver::ResourceServer resources(ro);
        ASSERT_TRUE(resources.Listening()) << resources.Error();
        netserver::GateBattleOptions o;
        o.startByte = NetSettings::ScramblerStartByte();
        o.scriptedBattle = true;
        o.gameOver = true;
        o.battle.stepMs = 80;
        netserver::GateBattleServers servers(o);
        live = RunClient(dir, "--frames 150 --record full --frame-report --gate 127.0.0.1:" +
                                  std::to_string(servers.GatePort()) + " --resources " + resources.BaseUrl());
        EXPECT_TRUE(servers.Scripted()->Finished()) << live.out;
    }
    ASSERT_EQ(live.status, 0) << live.out << live.log;
    EXPECT_EQ(live.Line("resources").rfind("2 downloaded and cached from ", 0), 0u) << live.out;
    EXPECT_EQ(live.Line("model files"), "2 imported, 2 instantiated, 0 failed (road on)");
    EXPECT_NE(live.Line("connections").find(": logged in, linked to the battle server, map changed"),
              std::string::npos)
        << live.out;
    EXPECT_EQ(live.Line("recording"), "saved as full");
    EXPECT_EQ(live.Line("deaths"), "1") << live.out;
    EXPECT_EQ(live.Line("game over"), "yes") << live.out;
    EXPECT_EQ(live.Line("frame report").rfind("native cost per frame over ", 0), 0u) << live.out;
    EXPECT_EQ(live.Line("log").rfind("0 errors", 0), 0u) << live.out << live.log;

    ClientRun replay = RunClient(dir, "--frames 150 --replay full");
    ASSERT_EQ(replay.status, 0) << replay.out << replay.log;
    EXPECT_EQ(replay.Line("replay").rfind("full: played ", 0), 0u) << replay.out;
    // The recording carries the role that played it.
    EXPECT_NE(replay.out.find("replaying the battle of role 90001"), std::string::npos) << replay.out;
    for (const char* line : {"battle map", "units in sight", "deaths", "game over"})
        EXPECT_EQ(replay.Line(line), live.Line(line)) << line << "\n" << replay.out;
}

}  // namespace
