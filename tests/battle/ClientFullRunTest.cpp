// The whole road of scripts/run.sh in one test: the client downloads what it lacks from the
// loopback resource server, logs in, links to battle, plays the scripted fight to its game over
// with run.sh's input (the joystick walks the role, a tap on the skill button casts) and records
// it; a second run plays the recording back without servers and ends the same way.
#include <gtest/gtest.h>

#include <regex>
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
        o.roleMoveSpeed = 400;  // as test-servers --battle
        netserver::GateBattleServers servers(o);
        live = RunClient(dir, "--frames 150 --record full --frame-report --input " GC_FIXTURES_DIR
                              "/../../demo/input/battle.txt --gate 127.0.0.1:" +
                                  std::to_string(servers.GatePort()) + " --resources " + resources.BaseUrl());
        EXPECT_TRUE(servers.Scripted()->Finished()) << live.out;
    }
    ASSERT_EQ(live.status, 0) << live.out << live.log;
    // Every model file of the pack is downloaded (the device has none).
    EXPECT_EQ(live.Line("resources").rfind("10 downloaded and cached from ", 0), 0u) << live.out;
    // The demo's two models, the effects' models, the role's and the monsters' (one file for all).
    EXPECT_EQ(live.Line("model files").rfind("6 imported, 6 instantiated, 0 failed", 0), 0u) << live.out;
    EXPECT_EQ(live.Line("unit models"), "4 of 4 units") << live.out;
    EXPECT_EQ(live.Line("death fades"), "1 of 1 dead units faded out") << live.out;
    // Whether the monster's model has arrived when the scripted death comes depends on the
    // machine's speed (under a thread checker it may not have), so only the death is required
    // here; the fade line above says it went down and faded.
    EXPECT_NE(live.out.find("[demo] unit 70002 died"), std::string::npos) << live.out;
    EXPECT_EQ(live.Line("effects").rfind("2 created, 1 ended", 0), 0u) << live.out;
    // The joystick's move orders walked the role (path search, then the move control).
    std::smatch moved;
    const std::string role = live.Line("main role");
    ASSERT_TRUE(std::regex_search(role, moved, std::regex(R"(, moved (\d+\.\d+) from \(12\.50, 30\.25\)$)")))
        << live.out;
    EXPECT_GT(std::stod(moved[1]), 3.0) << role;
    EXPECT_NE(live.out.find("[demo] move order toward"), std::string::npos) << live.out;
    // The tap on the skill button cast the skill once more.
    EXPECT_EQ(live.Line("clicks"), "1: SkillButton") << live.out;
    EXPECT_NE(live.out.find("by the skill button"), std::string::npos) << live.out;
    EXPECT_EQ(live.Line("input"),
              "5 of 5 steps fed from " GC_FIXTURES_DIR "/../../demo/input/battle.txt (0 refused)");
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
    for (const char* line : {"battle map", "units in sight", "deaths", "death fades", "game over", "skills"})
        EXPECT_EQ(replay.Line(line), live.Line(line)) << line << "\n" << replay.out;
    // The replay starts once the effect list is compiled, so the battle's first callbacks make the
    // same effects; the role walks by the recorded move lists.
    EXPECT_EQ(replay.Line("effects").rfind("2 created, 1 ended", 0), 0u) << replay.out;
    EXPECT_NE(replay.Line("main role").find(", moved "), std::string::npos) << replay.out;
    // The monsters' models; the role's needs its profession, which only the login carries.
    EXPECT_EQ(replay.Line("unit models"), "3 of 4 units") << replay.out;
}

}  // namespace
