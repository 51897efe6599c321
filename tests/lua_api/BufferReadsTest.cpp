// Typed reads of registered message buffers through the script API, in wire order.
#include "net/ByteStreamBuff.h"
#include "net/ReadSteamBuff.h"
#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

// Registers one message buffer and reads it from Lua through the typed operations. The script
// holds only the buffer's number, and each call looks the buffer up by it, takes bytes at the
// current position and moves that position on. The cases therefore depend on their order: each
// starts where the last successful read ended. The other tests cover a buffer that is no longer
// registered and arguments of the wrong kind.
class BufferReads : public ScriptApiTest {
protected:
    void SetUp() override {
        ScriptApiTest::SetUp();
        // Sixty bytes, low byte first: 0x34, 0x12 reads as 0x1234. Adding, removing or resizing a
        // row shifts every later read, so the case table has to change with it.
        const Bytes body = {
            0xFF,                                            // UInt8 255, then
            0xFF,                                            // Int8 -1
            0x34, 0x12,                                      // UInt16
            0xFE, 0xFF,                                      // Int16 -2
            0xFF, 0xFF, 0xFF, 0xFF,                          // UInt32
            0xFE, 0xFF, 0xFF, 0xFF,                          // Int32 -2
            0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Int64 -2
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // UInt64 max
            0x02,                                            // Bool
            0x00, 0x00, 0xC0, 0x3F,                          // Float 1.5
            0x00, 0x00,                                      // String, length 0
            0x04, 0x00, 'a',  'b',  0x00, 0x00,              // String "ab" with its zero padding
            0xD6, 0xD0,                                      // GB2312 "中"
            0xE4, 0xB8, 0xAD,                                // UTF-8 "中"
            0x01, 0x02,                                      // two raw bytes
            0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x80, 0xBF,  // 2.5 and -1 of the bullet position
            0x07, 0x00,                                      // two bytes left at the end
        };
        buff = ByteStreamBuff::CreateReadStreamBuff(std::make_shared<const Bytes>(body));
        // The header id is not the lookup key. Scripts find the buffer by globalID, while type
        // code 13 and the bullet position read answer 4242.
        buff->SetID(4242);
        Run("id = " + std::to_string(buff->globalID));
    }
    void TearDown() override {
        // A test that closes the buffer itself sets the pointer to null, so that it is not closed
        // a second time here.
        if (buff) buff->Close();
        ByteStreamBuff::ClearAllByteSteamBuff();
        ScriptApiTest::TearDown();
    }
    ReadSteamBuff* buff = nullptr;
};

TEST_F(BufferReads, EveryTypeCodeReadsInWireOrder) {
    // For text, a last argument of 0 means that a two-byte length comes first: 0x04, 0x00 covers
    // "ab" and its two zero bytes, which are dropped from the answer. A last argument above 0 is
    // itself the byte count, with no length in the buffer: 2 bytes for code 11, 3 for code 12.
    // Near the end only 0x07, 0x00 remain; a 4-byte read fails without using them up, so the
    // 2-byte read after the failed ones still gets 7.
    EXPECT_EQ(Cases(R"lua({
        {"U.IsMsgDirContainsKey(id)", true},
        {"U.GetDataNumberByType(id, 13)", 4242},  -- the header id, nothing read
        {"U.GetDataNumberByType(id, 1)", 255},
        {"U.GetDataNumberByType(id, 2)", -1},
        {"U.GetDataNumberByType(id, 3)", 0x1234},
        {"U.GetDataNumberByType(id, 4)", -2},
        {"U.GetDataNumberByType(id, 5)", 4294967295},
        {"U.GetDataNumberByType(id, 6)", -2},
        -- codes with their own operations read nothing here
        {"U.GetDataNumberByType(id, 7)", 0}, {"U.GetDataNumberByType(id, 9)", 0},
        {"U.GetDataNumberByType(id, 10)", 0}, {"U.GetDataNumberByType(id, 11)", 0},
        {"U.GetDataNumberByType(id, 12)", 0}, {"U.GetDataNumberByType(id, 0)", 0},
        {"U.GetDataNumberByType(id, 99)", 0},
        {"U.GetDataNumberByType(id, 8)", -2},
        {"U.GetDataULongByType(id)", -1},  -- 2^64 - 1 keeps its bits
        {"U.GetDataBoolByType(id)", true},
        {"U.GetDataFlootByType(id)", 1.5},
        {"U.GetDataStringByType(id, 1, 0)", "error"},  -- not a text code: nothing read
        {"U.GetDataStringByType(id, 11, 0)", ""},      -- a length of 0 read first
        {"U.GetDataStringByType(id, 11, 0)", "ab"},
        {"U.GetDataStringByType(id, 11, 2)", "中"},
        {"U.GetDataStringByType(id, 12, 3)", "中"},
        {"U.GetDataBytesByType(id, 0, 0)", NIL},
        {"U.GetDataBytesByType(id, 77, 2)", "\1\2"},  -- the type is not looked at
        {"U.GetByteStreamBuffValue_MSG_BULLET_SYNCPOS(id)", 4242, 2.5, -1.0},
        -- past the end: the default, and the position stays
        {"U.GetDataNumberByType(id, 5)", 0},
        {"U.GetDataBytesByType(id, 0, 3)", NIL},
        {"U.GetDataStringByType(id, 12, 3)", ""},
        {"U.GetDataFlootByType(id)", 0.0},
        {"U.GetDataNumberByType(id, 3)", 7},
        {"U.GetDataBoolByType(id)", false},
        {"U.GetDataULongByType(id)", 0},
    })lua"),
              "");
}

TEST_F(BufferReads, MissingAndClosedBuffersAnswerDefaults) {
    // Closing takes the buffer out of the lookup, while the script's id keeps its old number. The
    // calls below thus ask for a buffer that existed once, and 65000 for a number that was not
    // handed out here.
    buff->Close();
    buff = nullptr;
    EXPECT_EQ(Cases(R"lua({
        {"U.IsMsgDirContainsKey(id)", false},
        {"U.IsMsgDirContainsKey(65000)", false},
        {"U.GetDataNumberByType(id, 1)", 0},
        {"U.GetDataNumberByType(id, 13)", 0},
        {"U.GetDataStringByType(id, 11, 0)", ""},  -- not "error": there is no buffer
        {"U.GetDataStringByType(id, 1, 0)", ""},
        {"U.GetDataFlootByType(id)", 0.0},
        {"U.GetDataULongByType(id)", 0},
        {"U.GetDataBoolByType(id)", false},
        {"U.GetDataBytesByType(id, 0, 2)", NIL},
        {"U.GetByteStreamBuffValue_MSG_BULLET_SYNCPOS(id)", 0, 0.0, 0.0},
        -- missing arguments read as 0: no buffer has id 0
        {"U.GetDataNumberByType()", 0},
        {"U.GetByteStreamBuffValue_MSG_BULLET_SYNCPOS()", 0, 0.0, 0.0},
    })lua"),
              "");
    EXPECT_FALSE(Logged("GetStreamBuffData"));  // the debug log writes nothing
}

// A missing argument counts as 0, as the test above shows, but a present one of the wrong kind
// raises an error that gives its position. The first case also checks the full operation name in
// the message. Code 13 in the last case moves no position, so it depends only on the id being
// converted.
TEST_F(BufferReads, ArgumentsOfTheWrongKindAreScriptErrors) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GetDataNumberByType('x', 1)",
         err = "bad argument #1 to 'Saroq.LuaCallCoreUtil.GetDataNumberByType'"},
        {"U.GetDataNumberByType(id, {})", err = "bad argument #2"},
        {"U.GetDataStringByType(id, 11, print)", err = "bad argument #3"},
        {"U.GetDataBytesByType(true, 0, 1)", err = "bad argument #1"},
        -- a numeric string is its number
        {"U.GetDataNumberByType(tostring(id), 13)", 4242},
    })lua"),
              "");
}

}  // namespace
}  // namespace scriptapi
