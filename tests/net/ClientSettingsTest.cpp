// The client program's --set option for the connection settings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "net/NetSettings.h"

namespace {

// std::system returns a wait status, not the exit code, so the macros unpack it. An abnormal end
// gives -1, which cannot be taken for the 1 or 2 the tests expect.
int RunClient(const std::string& args) {
    std::string cmd = std::string(GC_BIN_DIR) + "/game-client --frames 1 " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ClientSettings, SetAcceptsKnownKeysWithValidValuesOnly) {
    // Taken: one frame runs and ends before the entry script (status 1); refused: status 2 at once.
    EXPECT_EQ(RunClient("--set scrambler_start_byte=17 --set max_frame_length=0x100000"), 1);
    // 256 is one more than a byte holds.
    EXPECT_EQ(RunClient("--set scrambler_start_byte=256"), 2);
    EXPECT_EQ(RunClient("--set scrambler_start_byte="), 2);
    // 10 is one below the 11 bytes of an empty frame; the next test shows 11 being taken.
    EXPECT_EQ(RunClient("--set max_frame_length=10"), 2);
    EXPECT_EQ(RunClient("--set no_such_key=1"), 2);
    EXPECT_EQ(RunClient("--set novalue"), 2);
}

// Apply changes settings shared by the whole process. Hex text is taken (0x3c is 60), while a
// negative number or trailing letters are refused and leave the earlier value standing. The reset
// at the end keeps these values from reaching later tests.
TEST(ClientSettings, ApplyParsesAndBounds) {
    EXPECT_TRUE(NetSettings::Apply("scrambler_start_byte", "0x3c"));
    EXPECT_EQ(NetSettings::ScramblerStartByte(), 0x3C);
    EXPECT_FALSE(NetSettings::Apply("scrambler_start_byte", "-1"));
    EXPECT_FALSE(NetSettings::Apply("scrambler_start_byte", "12x"));
    EXPECT_EQ(NetSettings::ScramblerStartByte(), 0x3C);
    EXPECT_TRUE(NetSettings::Apply("max_frame_length", "11"));
    EXPECT_EQ(NetSettings::MaxFrameLength(), 11);
    NetSettings::ResetToDefaults();
    EXPECT_EQ(NetSettings::ScramblerStartByte(), NetSettings::kDefaultScramblerStartByte);
}

}  // namespace
