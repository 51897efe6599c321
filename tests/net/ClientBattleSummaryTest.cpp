// The client program through the scripted fight of the loopback servers: the demo scripts print
// what the skill and status handlers report, press the main role's skill (which the battle server
// answers), and the summary counts the skills cast and the statuses shown.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace {

TEST(ClientBattleSummary, TheFightReachesTheDemoAndTheSummary) {
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    o.scriptedBattle = true;
    o.battle.stepMs = 40;
    netserver::GateBattleServers servers(o);
    TempDir dir;
    ClientRun r = RunClient(dir, "--frames 150 --gate 127.0.0.1:" + std::to_string(servers.GatePort()));
    ASSERT_EQ(r.status, 0) << r.out << r.log;
    ASSERT_TRUE(servers.Scripted()->Finished()) << r.out;

    // Each handler's callback reached the demo scripts with the server's values.
    for (const char* seen :
         {"[demo] skill reply for the main role: skill 20", "[demo] skill cut on unit 90001",
          "[demo] status 500 (state 0, 5000 ms) changes skill 20 to 21",
          "[demo] status 500 (state 2, 5000 ms) changes skill 21 to 20",
          "[demo] damage 60 from 70000 to 90001 (skill 20, flags 0, type 1)",
          "[demo] unit 70000 winds up skill 30", "[demo] skill 20 pressed"})
        EXPECT_NE(r.out.find(seen), std::string::npos) << seen << "\n" << r.out;
    // The pressed skill went out as a skill apply and was answered.
    EXPECT_EQ(servers.Scripted()->Received().at("skill apply (11002)"), 1);
    EXPECT_EQ(servers.Scripted()->Sent().at("skill reply (11005)"), 3);

    // Skill actions ran on the units (the role's and the monster's); both statuses were shown.
    std::smatch m;
    const std::string line = r.Line("skills");
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"((\d+) cast, (\d+) statuses shown)"))) << r.out;
    EXPECT_GE(std::stoi(m[1]), 2) << line;
    EXPECT_EQ(std::stoi(m[2]), 2) << line;
    EXPECT_EQ(r.Line("deaths"), "1");
    EXPECT_NE(r.Line("log").find("0 errors"), std::string::npos) << r.log;
}

}  // namespace
