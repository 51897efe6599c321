// Replay files the client did not write: damaged, lying about their frames, or well formed but
// full of garbage battle messages. The client refuses what it cannot read with a log line, plays
// the rest through its handlers, and always ends its run with the summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/AES.h"
#include "net/enumProtocalCommand.h"
#include "tests/core/ClientRun.h"

namespace {

// Appends the low bytes of v, lowest first: 0x0102 in 2 bytes becomes 02 01. The shift is defined
// only for up to 8 bytes.
void Put(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// One recorded frame: the 11-byte header (total length, header id, type, line) and the body.
std::string Frame(uint32_t type, const std::string& body, int lengthSkew = 0) {
    std::string f;
    // The length counts the header too, so a 3-byte body gives 14. The skew makes the field lie
    // while the bytes stay the same: 6 bytes with -100 give -83, written as a 32-bit two's
    // complement. The sum is done signed so that it may go below zero.
    Put(f, static_cast<uint64_t>(static_cast<int64_t>(11 + body.size()) + lengthSkew), 4);
    Put(f, 7, 4);
    Put(f, type, 2);
    Put(f, 0, 1);
    return f + body;
}

// Builds the recording's JSON from pairs of time and frame. Frames are raw bytes that a JSON
// string cannot hold, hence the Base64.
std::string Replay(const std::vector<std::pair<int, std::string>>& frames) {
    std::string msgs;
    for (const auto& [time, frame] : frames)
        msgs += std::string(msgs.empty() ? "" : ",") + "{\"time\":" + std::to_string(time) + ",\"data\":\"" +
                AES::Base64Encode(frame) + "\"}";
    return "{\"startTime\":0,\"msgs\":[" + msgs + "],\"roleid\":90001}";
}

// Puts the bytes where --replay looks a name up. The stream is a temporary, so the file is closed
// before the client starts.
void Write(const TempDir& dir, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir / "data/gamerecodevoide");
    std::ofstream(dir / ("data/gamerecodevoide/" + name + ".bin"), std::ios::binary) << bytes;
}

TEST(ClientHostileReplay, UnreadableFilesAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string noise(4096, '\0');
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(29);
    for (char& c : noise) c = static_cast<char>(rng());
    // The cases fail at different depths: bytes that are no JSON, JSON cut right after "data":, a
    // frame of 5 bytes where the header alone needs 11, lengths far above or below the real 17,
    // text that is not Base64, and a number in place of the list.
    const Case cases[] = {
        {"noise", noise},
        {"empty", ""},
        {"json-cut", Replay({{0, Frame(MSG_CHANGEMAP, "abc")}}).substr(0, 40)},
        {"short-frame", Replay({{0, std::string(5, 'x')}})},
        {"lying-length", Replay({{0, Frame(MSG_CHANGEMAP, "abcdef", 1 << 30)}})},
        {"negative-length", Replay({{0, Frame(MSG_CHANGEMAP, "abcdef", -100)}})},
        {"not-base64", "{\"startTime\":0,\"msgs\":[{\"time\":0,\"data\":\"%%%%\"}],\"roleid\":1}"},
        {"msgs-not-a-list", "{\"startTime\":0,\"msgs\":7,\"roleid\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Write(dir, c.name, c.bytes);
        ClientRun run = RunClient(dir, std::string("--frames 45 --replay ") + c.name);
        // A refused replay is not a failed run: the client still exits with 0 and reports the
        // refusal in its summary and its log.
        EXPECT_EQ(run.status, 0) << run.out << run.log;
        EXPECT_EQ(run.Line("replay").rfind(std::string(c.name) + ": not playing", 0), 0u) << run.out;
        EXPECT_NE(run.log.find(std::string("the replay \"") + c.name + "\" cannot be played: "),
                  std::string::npos)
            << run.log;
        // No battle map in the summary means that nothing of the file reached the battle.
        EXPECT_EQ(run.Line("battle map"), "");
        // A refused file is dropped, so it cannot fail the next start again.
        EXPECT_FALSE(std::filesystem::exists(dir / ("data/gamerecodevoide/" + std::string(c.name) + ".bin")));
    }
}

TEST(ClientHostileReplay, GarbageBattleMessagesInAWellFormedFileDoNotBreakTheRun) {
    std::mt19937 rng(2929);
    // Draws from the one generator, so every body differs while the whole sequence repeats from
    // run to run.
    auto garbage = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    };
    std::vector<std::pair<int, std::string>> frames;
    int time = 0;
    // Six rounds of six types with bodies of 0, 37, 74, 111, 148 and 185 bytes, so each handler
    // meets an empty body first and then longer ones. 65535 is the largest type the 2-byte field
    // can carry.
    for (int round = 0; round < 6; ++round)
        for (uint32_t type :
             {uint32_t(MSG_CHANGEMAP), uint32_t(MSG_NPC_ENTERMYSIGHT), uint32_t(MSG_SAWSOMEONEDEAD),
              uint32_t(MSG_S2C_GameOver), uint32_t(MSG_EXITMYSIGHT), 65535u}) {
            // The header is honest here, so the file passes the checks on reading and the garbage
            // gets as far as the message handlers.
            frames.push_back({time, Frame(type, garbage(static_cast<size_t>(round) * 37))});
            time += 20;
        }
    TempDir dir;
    Write(dir, "garbage", Replay(frames));
    ClientRun run = RunClient(dir, "--frames 90 --replay garbage");
    EXPECT_EQ(run.status, 0) << run.out << run.log;
    EXPECT_EQ(run.Line("replay").rfind("garbage: played ", 0), 0u) << run.out << run.log;
    // The log line belongs to the closing summary, so finding it shows that the run reached its
    // end.
    EXPECT_NE(run.out.find("\n  log "), std::string::npos) << run.out;
}

}  // namespace
