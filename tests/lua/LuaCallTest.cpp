// Call forms of script functions: results, conversions, errors and stack balance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"

namespace {

class LuaCall : public ::testing::Test {
protected:
    // record uses table.pack, whose n keeps the argument count even when there are none or some
    // are nil. That lets tests check how many arguments arrived as well as their values.
    void SetUp() override {
        env.DoString(R"(
            log = {}
            function record(...) log[#log + 1] = table.pack(...) end
            function echo(...) return ... end
            function fail(msg) error(msg or "boom") end
            function failtable() error({code = 7}) end
            function add(a, b) return a + b end
        )");
        // Taken after the setup chunk has run, so later checks compare against this level instead
        // of assuming an empty stack.
        top = lua_gettop(env.L());
    }
    void TearDown() override { EXPECT_EQ(lua_gettop(env.L()), top) << "stack left unbalanced"; }

    LuaEnv env;
    int top = 0;
};

TEST_F(LuaCall, NotificationPassesEveryArgumentInOrder) {
    LuaFunction f = env.GetGlobalFunction("record");
    ASSERT_TRUE(f.IsValid());
    // Mixes widths, signs and both kinds of string. 5.5 and 6.25 are exact in binary, so
    // converting them to text cannot show rounding.
    f.Call(1, 2u, int16_t(-3), uint16_t(4), 5.5f, 6.25, true, std::string("seven"), "eight", int64_t(9),
           uint64_t(10), uint8_t(11), int8_t(-12), 13, 14);  // fifteen
    EXPECT_EQ(env.DoStringResult<int>("return log[1].n"), 15);
    // table.concat accepts only strings and numbers, so each value, the boolean included, goes
    // through tostring first.
    EXPECT_EQ(env.DoStringResult<std::string>(
                  "local t = log[1] local s = {} for i = 1, t.n do s[i] = tostring(t[i]) end return "
                  "table.concat(s, ',')"),
              "1,2,-3,4,5.5,6.25,true,seven,eight,9,10,11,-12,13,14");
}

TEST_F(LuaCall, SixtyFourBitValuesKeepAllBits) {
    LuaFunction echo = env.GetGlobalFunction("echo");
    const uint64_t big = 0xFEDCBA9876543210ull;  // above INT64_MAX
    // A detour through a Lua float would keep only 53 bits and lose the low digits, so equality
    // shows that the value travelled as an integer.
    EXPECT_EQ(echo.Invoke<uint64_t>(big), big);
    EXPECT_EQ(echo.Invoke<int64_t>(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(echo.Invoke<uint64_t>(std::numeric_limits<uint64_t>::max()),
              std::numeric_limits<uint64_t>::max());
    // In Lua the unsigned value is the integer with the same bits.
    env.DoString("function isneg(x) return math.type(x) == 'integer' and x < 0 end");
    EXPECT_TRUE(env.GetGlobalFunction("isneg").Invoke<bool>(big));
}

TEST_F(LuaCall, ResultConversionRules) {
    // Every chunk is read as three types because the rules differ: -7.9 becomes -7 as a signed
    // integer, 2^32 - 7 = 0xFFFFFFF9 as an unsigned one, and stays -7.9 as a double.
    struct Case {
        const char* chunk;
        int64_t asInt;
        uint32_t asUint;
        double asDouble;
    };
    const Case cases[] = {
        {"return 7", 7, 7, 7.0},
        {"return 7.9", 7, 7, 7.9},               // floats truncate toward zero
        {"return -7.9", -7, 0xFFFFFFF9u, -7.9},  // then wrap like a native cast
        {"return nil", 0, 0, 0.0},               // nil is the default
        {"return", 0, 0, 0.0},                   // nothing is nil
        {"return '12'", 12, 12, 12.0},           // numeric text converts
        {"return 0/0", 0, 0, std::nan("")},      // NaN gives 0
        {"return 1e300", std::numeric_limits<int64_t>::max(), 0xFFFFFFFFu, 1e300},  // saturates
        {"return -1", -1, 0xFFFFFFFFu, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(env.DoStringResult<int64_t>(c.chunk), c.asInt);
        EXPECT_EQ(env.DoStringResult<uint32_t>(c.chunk), c.asUint);
        double d = env.DoStringResult<double>(c.chunk);
        // NaN is not equal to itself, so this row needs a test of its own instead of a comparison.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(d));
        else
            EXPECT_DOUBLE_EQ(d, c.asDouble);
    }
    EXPECT_EQ(env.DoStringResult<std::string>("return 12"), "12");
    EXPECT_EQ(env.DoStringResult<std::string>("return nil"), "");
    // Only nil and false are false in Lua, so 0 reads as true, unlike a C++ conversion from int to
    // bool.
    EXPECT_TRUE(env.DoStringResult<bool>("return 0"));  // Lua truthiness
    EXPECT_FALSE(env.DoStringResult<bool>("return nil"));
    // Elements follow the same rules as single integers: 2.0 and '1' both convert. A nil in place
    // of the list gives an empty vector, not an error.
    EXPECT_EQ(env.DoStringResult<std::vector<int>>("return {3, 2.0, '1'}"), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(env.DoStringResult<std::vector<int>>("return nil").empty());
}

TEST_F(LuaCall, WrongResultTypeIsAClearError) {
    LuaFunction echo = env.GetGlobalFunction("echo");
    try {
        // Text converts only when it is numeric, as '12' does in the table above. 'abc' is refused
        // rather than turned into the default 0.
        echo.Invoke<int>(std::string("abc"));
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("bad result #1 from 'echo' (integer expected, got string)"),
                  std::string::npos)
            << e.message();
    }
    EXPECT_THROW(env.DoStringResult<std::string>("return {}"), LuaException);
    // One element that cannot convert fails the whole list; the good 1 before it is not returned
    // on its own.
    EXPECT_THROW(env.DoStringResult<std::vector<int>>("return {1, {}}"), LuaException);
}

TEST_F(LuaCall, MultiResultQueryTakesTheFirstKResults) {
    env.DoString("function map(id) return 'mask' .. id, 0.5, 1, -2, 'extra' end");
    std::string name;
    float x = 0, y = 0, z = 0;
    // The script returns five values for four targets, and the surplus 'extra' is dropped without
    // complaint.
    env.GetGlobalFunction("map").Query(std::tie(name, x, y, z), 3);
    EXPECT_EQ(name, "mask3");
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    EXPECT_FLOAT_EQ(z, -2.0f);

    env.DoString("function short() return 'a', 1 end");
    try {
        // Too few results are an error here, although a single-result call reads a missing value
        // as nil and so as the default. With four targets and two results, the message names both
        // counts.
        env.GetGlobalFunction("short").Query(std::tie(name, x, y, z));
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("'short' returned 2 result(s), 4 expected"), std::string::npos)
            << e.message();
    }
    env.DoString("function badtype() return 'a', {} end");
    EXPECT_THROW(env.GetGlobalFunction("badtype").Query(std::tie(name, x)), LuaException);
}

TEST_F(LuaCall, ScriptErrorsReachTheCallerWithTracebackInEveryForm) {
    LuaFunction fail = env.GetGlobalFunction("fail");
    // Runs one call form and checks message, traceback and stack together. The traceback must
    // mention `fail`, so the callables passed in have to go through that script function.
    auto expectError = [&](auto&& call, const char* text) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const LuaException& e) {
            EXPECT_NE(e.message().find(text), std::string::npos) << e.message();
            EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
            EXPECT_NE(e.traceback().find("fail"), std::string::npos) << e.traceback();
        }
        // Checked after each form and not just in TearDown, so an imbalance points at the form
        // that caused it.
        EXPECT_EQ(lua_gettop(env.L()), top);
    };
    expectError([&] { fail.Call(std::string("one")); }, "one");
    expectError([&] { fail.Invoke<int>(std::string("two")); }, "two");
    int a = 0, b = 0;
    expectError([&] { fail.Query(std::tie(a, b), std::string("three")); }, "three");
    expectError(
        [&] {
            // The pushed argument waits until Excute, so the error has to clear what an earlier,
            // separate statement left behind.
            fail.PushParam(std::string("four"));
            fail.Excute();
        },
        "four");
    // A non-string error object is described, not lost.
    try {
        env.GetGlobalFunction("failtable").Call();
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("error object is a table value"), std::string::npos) << e.message();
    }
    // The chunk runner names the chunk.
    try {
        // The assignment to a field of nil stands on the second line, hence the 2 after the chunk
        // name.
        env.DoString("local x = nil\nx.y = 1", "mychunk");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("[string \"mychunk\"]:2:"), std::string::npos) << e.message();
        EXPECT_NE(e.LogText().find("LuaBridge exception : "), std::string::npos);
    }
    // A chunk that does not compile throws the same exception type as one that fails while
    // running.
    EXPECT_THROW(env.DoString("this is not lua"), LuaException);
}

TEST_F(LuaCall, IncrementalCallPushesThenExecutesOnce) {
    LuaFunction record = env.GetGlobalFunction("record");
    record.PushParam(uint32_t(7));
    record.PushParam(int32_t(-1));
    record.PushParam(uint16_t(65535));
    record.PushParam(1.5f);
    record.PushParam(true);
    record.PushParam(std::string("x"));
    record.Excute();
    record.Excute();  // no pushes: a call without arguments
    EXPECT_EQ(
        env.DoStringResult<std::string>(
            "local t = log[1] return table.concat({t.n, t[1], t[2], t[3], t[4], tostring(t[5]), t[6]}, ',')"),
        "6,7,-1,65535,1.5,true,x");
    // Had the six pushes survived the first Excute, this call would have logged them again.
    EXPECT_EQ(env.DoStringResult<int>("return log[2].n"), 0);

    // After an error the next push starts a fresh call.
    LuaFunction fail = env.GetGlobalFunction("fail");
    fail.PushParam(std::string("first"));
    EXPECT_THROW(fail.Excute(), LuaException);
    // A different handle on the same environment, so nothing of the failed call may leak into it.
    // `fail` logs nothing, which makes this the third log entry, holding 42 alone.
    record.PushParam(42);
    record.Excute();
    EXPECT_EQ(env.DoStringResult<int>("return log[3][1]"), 42);
    EXPECT_EQ(env.DoStringResult<int>("return log[3].n"), 1);
}

TEST_F(LuaCall, ManyPushesGrowTheStack) {
    LuaFunction record = env.GetGlobalFunction("record");
    // Lua promises a C caller only 20 free slots, so thousands of waiting arguments work only if
    // pushing reserves more room as it goes.
    for (int i = 0; i < 5000; ++i) record.PushParam(i);
    record.Excute();
    EXPECT_EQ(env.DoStringResult<int>("return log[1].n"), 5000);
    // Lua counts from 1 and the loop from 0, so entry 5000 holds 4999.
    EXPECT_EQ(env.DoStringResult<int>("return log[1][5000]"), 4999);
}

TEST_F(LuaCall, GlobalsThatAreNotFunctionsGiveInvalidHandles) {
    env.DoString("notfn = 3");
    EXPECT_FALSE(env.GetGlobalFunction("notfn").IsValid());
    // Looking up a missing or unsuitable global does not throw. It yields an invalid handle, and
    // the error comes only when that handle is called.
    EXPECT_FALSE(env.GetGlobalFunction("missing").IsValid());
    EXPECT_THROW(env.GetGlobalFunction("missing").Call(), LuaException);
    // A strict-mode global table guard that raises is reported, not a crash.
    env.DoString("setmetatable(_G, {__index = function(_, k) error('undefined global ' .. k) end})");
    // With the guard in place the lookup itself runs script code that raises, so the exception
    // comes from GetGlobalFunction and not from a later call.
    EXPECT_THROW(env.GetGlobalFunction("stillmissing"), LuaException);
}

}  // namespace
