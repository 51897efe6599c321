// The client program records a battle against the loopback gate and battle servers, then plays
// it back with --replay and no servers: the summary shows the same battle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace {

TEST(ClientReplay, AReplayShowsTheSameBattleAsTheLiveRunThatRecordedIt) {
    TempDir dir;
    // The live result is declared outside the block because its lines are compared later. The
    // servers live inside it and are destroyed before the replay starts, so the replay cannot lean
    // on them.
    ClientRun live;
    {
        netserver::GateBattleOptions o;
        o.startByte = NetSettings::ScramblerStartByte();
        o.deaths = 1;
        o.gameOver = true;
        netserver::GateBattleServers servers(o);
        const std::string gate = "127.0.0.1:" + std::to_string(servers.GatePort());
        live = RunClient(dir, "--frames 90 --gate " + gate + " --record first");
    }
    // These checks stop the test early. A line that was not printed reads as empty, so two failed
    // runs would otherwise compare equal.
    ASSERT_EQ(live.status, 0) << live.out << live.log;
    ASSERT_EQ(live.Line("recording"), "saved as first") << live.out;
    ASSERT_EQ(live.Line("game over"), "yes") << live.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "data/gamerecodevoide/first.bin"));

    ClientRun replay = RunClient(dir, "--frames 120 --replay first");
    EXPECT_EQ(replay.status, 0) << replay.out << replay.log;
    EXPECT_EQ(replay.Line("connections"), "none (replay)");
    // rfind with position 0 matches only at the start, so the result 0 means the line begins with
    // this text, whatever follows it.
    EXPECT_EQ(replay.Line("replay").rfind("first: played ", 0), 0u) << replay.out;
    for (const char* line : {"battle map", "main role", "units in sight", "deaths", "game over"})
        EXPECT_EQ(replay.Line(line), live.Line(line)) << line << "\n" << replay.out;
    // Fixed values as well, since equality alone would also hold if both runs showed the same
    // wrong battle.
    EXPECT_EQ(replay.Line("units in sight"), "3 besides the main role");
    EXPECT_EQ(replay.Line("deaths"), "1");
}

TEST(ClientReplay, MissingOrUnsafeReplaysEndCleanly) {
    TempDir dir;
    ClientRun missing = RunClient(dir, "--frames 60 --replay nothing-here");
    EXPECT_EQ(missing.status, 0) << missing.out;  // the entry ran; the replay line tells the rest
    EXPECT_EQ(missing.Line("replay").rfind("nothing-here: not playing", 0), 0u) << missing.out;
    EXPECT_NE(missing.log.find("the replay \"nothing-here\" cannot be played"), std::string::npos)
        << missing.log;
    EXPECT_EQ(missing.Line("battle map"), "");

    // Status 2 sets refused arguments apart from the status 0 of a replay that is merely absent:
    // names with path separators, a replay combined with a gate, and a recording without a gate.
    for (const char* args : {"--replay ../up", "--replay a/b", "--replay x --gate 127.0.0.1:1", "--record x"})
        EXPECT_EQ(RunClient(dir, std::string("--frames 1 ") + args).status, 2) << args;
}

}  // namespace
