// A Lua error is a long jump in the C build of Lua: a bound function must never let one cross a
// native frame that holds objects with destructors. These cases make scripts raise from inside
// the reads and pushes a bound function does, and check that every native object was destroyed
// and the script got the error.
#include <gtest/gtest.h>

#include <string>

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaModules.h"

namespace {

// An argument type that counts its live instances, so a skipped destructor shows as a count.
struct Tracked {
    static inline int live = 0;
    std::string text;
    explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
    Tracked(const Tracked& o) : text(o.text) { ++live; }
    Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
    ~Tracked() { --live; }
};

}  // namespace

template <>
struct LuaStack<Tracked> {
    static void Push(lua_State* L, const Tracked& t) { lua_pushlstring(L, t.text.data(), t.text.size()); }
    static Tracked Get(lua_State* L, int idx) { return Tracked(LuaStack<std::string>::Get(L, idx)); }
};

namespace {

class LuaNativeFrames : public ::testing::Test {
protected:
    void SetUp() override {
        Tracked::live = 0;
        LuaBindFunction(env, "Place",
                        [](Tracked label, Vector3 at) { return label.text + "@" + std::to_string(at.x); });
        LuaBindFunction(env, "Scale", [](Tracked label, std::vector<Vector2> points) {
            return static_cast<int>(points.size());
        });
        LuaRegisterBuiltinModules(env);
    }
    // Runs the chunk and answers the text it returns.
    std::string Run(const char* chunk) { return env.DoStringResult<std::string>(chunk); }

    LuaEnv env;
};

TEST_F(LuaNativeFrames, ARaisingIndexOnAnArgumentTableReachesTheScriptAndDestroysEveryArgument) {
    struct Case {
        const char* what;
        const char* chunk;
    };
    const Case cases[] = {
        {"vector argument", R"(
            local bad = setmetatable({}, {__index = function(_, k) error("no field " .. k) end})
            local ok, err = pcall(Place, "a label long enough to live on the heap", bad)
            return tostring(ok) .. " " .. err)"},
        {"vector inside a list argument", R"(
            local bad = setmetatable({}, {__index = function(_, k) error("no field " .. k) end})
            local ok, err = pcall(Scale, "a label long enough to live on the heap", {{x = 1, y = 2}, bad})
            return tostring(ok) .. " " .. err)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = Run(c.chunk);
        EXPECT_EQ(out.rfind("false ", 0), 0u) << out;
        EXPECT_NE(out.find("no field x"), std::string::npos) << out;
        EXPECT_EQ(Tracked::live, 0) << "an argument's destructor was skipped";
    }
}

TEST_F(LuaNativeFrames, IndexMetamethodsThatAnswerStillWork) {
    // Script-side vector classes keep their components behind __index: reading them runs the
    // metamethod as before.
    EXPECT_EQ(Run(R"(
        local proto = {x = 2, y = 3, z = 4}
        return Place("p", setmetatable({}, {__index = proto})))"),
              "p@2.000000");
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(LuaNativeFrames, ARaisingOptionsTableOfTheJsonModuleIsAScriptError) {
    const std::string out = Run(R"(
        local json = require("rapidjson")
        local opts = setmetatable({}, {__index = function(_, k) error("no option " .. k) end})
        local ok, err = pcall(json.encode, {a = 1}, opts)
        return tostring(ok) .. " " .. err)");
    EXPECT_EQ(out.rfind("false ", 0), 0u) << out;
    EXPECT_NE(out.find("no option pretty"), std::string::npos) << out;
    // The environment is still sound afterwards.
    EXPECT_EQ(Run(R"(return require("rapidjson").encode({a = 1}, {pretty = false}))"), R"({"a":1})");
}

TEST_F(LuaNativeFrames, AStrictGlobalGuardMakesHasGlobalAnswerFalseInsteadOfAborting) {
    env.DoString(R"(
        Defined = 1
        setmetatable(_G, {__index = function(_, k) error("undefined global " .. k, 2) end}))");
    EXPECT_TRUE(env.HasGlobal("Defined"));
    EXPECT_FALSE(env.HasGlobal("Missing"));
    EXPECT_EQ(env.DoStringResult<int>("return Defined + 1"), 2);
}

TEST_F(LuaNativeFrames, ScriptsPastTheMemoryLimitGetAMemoryErrorAndTheStateStaysUsable) {
    env.FullGc();
    env.SetMemoryLimit(env.MemoryInUse() + 256 * 1024);
    const std::string out = Run(R"(
        local ok, err = pcall(string.rep, "x", 4 * 1024 * 1024)
        return tostring(ok) .. " " .. tostring(err))");
    EXPECT_EQ(out, "false not enough memory");
    env.SetMemoryLimit(0);
    EXPECT_EQ(env.DoStringResult<int>("return #string.rep('x', 1024 * 1024)"), 1024 * 1024);
}

using LuaNativeFramesDeathTest = LuaNativeFrames;

TEST_F(LuaNativeFramesDeathTest, RunningOutOfMemoryInsideANativeBodyEndsTheProgramWithAMessage) {
    // The push of a native result cannot raise across the native frame that owns the result:
    // the program stops with a clear line instead of jumping over it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            LuaBindFunction(env, "Big", [] { return std::string(4 * 1024 * 1024, 'y'); });
            env.FullGc();
            env.SetMemoryLimit(env.MemoryInUse() + 256 * 1024);
            env.DoString("local s = Big()");
        },
        "out of memory inside a native call");
}

}  // namespace
