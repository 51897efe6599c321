// The client program on the demo pack: its sound bank (packed from its description at build time)
// loads at the login screen and the summary's sound line names the events that ran; against the
// loopback servers the battle adds its music, the main role's voice line and an effect's sound
// that ends with its effect.
#include <gtest/gtest.h>

#include <string>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace {

const std::string kLogin = "event:/music/login, event:/vo/login_welcome";

TEST(ClientSound, TheLoginScreenPlaysItsMusicAndGreeting) {
    TempDir dir;
    ClientRun r = RunClient(dir, "--frames 90");
    ASSERT_EQ(r.status, 0) << r.out << r.log;
    EXPECT_NE(r.out.find("[demo] sound bank loaded"), std::string::npos) << r.out;
    EXPECT_EQ(r.Line("sound events"), kLogin) << r.out;
    EXPECT_EQ(r.Line("log").substr(0, 9), "0 errors,") << r.out << r.log;
}

TEST(ClientSound, TheBattleAddsItsMusicAVoiceLineAndAnEffectSoundThatEndsWithTheEffect) {
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    netserver::GateBattleServers servers(o);
    TempDir dir;
    ClientRun r = RunClient(dir, "--frames 120 --gate 127.0.0.1:" + std::to_string(servers.GatePort()));
    ASSERT_EQ(r.status, 0) << r.out << r.log;
    EXPECT_EQ(r.Line("sound events"),
              kLogin + ", event:/music/battle, event:/vo/hero/battle_start, event:/skill/spark_crackle")
        << r.out;
    EXPECT_NE(r.out.find("[demo] the spark effect ended and its sound faded out with it"), std::string::npos)
        << r.out;
}

}  // namespace
