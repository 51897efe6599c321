// The scripts' multi-value read of registered buffers, in a real Lua environment.
#include <gtest/gtest.h>

#include "lua/LuaException.h"
#include "net/ByteStreamBuff.h"
#include "net/ReadSteamBuff.h"
#include "tests/net/NetTestUtil.h"

namespace {

class ScriptRead : public ::testing::Test {
protected:
    // One byte 7, then 01 00 00 80, which is little-endian 0x80000001. The high bit is set so that
    // an unsigned read (2147483649) differs from a signed one.
    void SetUp() override {
        buff = ByteStreamBuff::CreateReadStreamBuff(MakeBytes({0x07, 0x01, 0x00, 0x00, 0x80}));
        buff->SetID(42);
    }
    void TearDown() override {
        buff->Close();
        ByteStreamBuff::ClearAllByteSteamBuff();
    }
    // Runs GetValues in Lua and joins its results with commas. table.pack keeps the result count
    // in r.n, so a nil would still show up as text, and no results give an empty string.
    std::string Read(const std::string& args) {
        return scripts.env.DoStringResult<std::string>(
            "local r = table.pack(ByteStreamBuff_Extension.GetValues(" + args +
            ")) local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end return table.concat(t, ',')");
    }
    nettest::Scripts scripts;
    ReadSteamBuff* buff = nullptr;
};

TEST_F(ScriptRead, ReadsValuesInCodeOrder) {
    // The arguments are the buffer's registry id, the count and then the codes. Here code 1 takes
    // the byte, 5 the unsigned int, and 13 gives the message id 42 set in SetUp.
    std::string id = std::to_string(buff->globalID);
    EXPECT_EQ(Read(id + ", 3, 1, 5, 13"), "7,2147483649,42");
    buff->Reset();
    EXPECT_EQ(Read(id + ", 3, 1, 9, 1"), "7");  // Bool ends the reading
    buff->Reset();
    EXPECT_EQ(Read(id + ", 1, 1, 1"), "7");  // count bounds the codes
    EXPECT_EQ(Read(id + ", 0, 1"), "");
    EXPECT_EQ(Read("65000, 1, 1"), "");  // not registered
}

TEST_F(ScriptRead, MoreThanSixteenCodesRaiseBeforeReading) {
    std::string id = std::to_string(buff->globalID);
    EXPECT_THROW(Read(id + ", 17, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"), LuaException);
    // The position is still 0, so the first sixteen codes were not served before the error.
    EXPECT_EQ(buff->ReadPosition(), 0);
}

}  // namespace
