#pragma once
// A real Lua environment with the static script API bound, on a freshly reset engine with its
// device folders in a temp folder, and a runner for tables of script cases:
//
//     Cases(R"lua({
//         {"U.Bit_LeftShift(3, 1)", 8},               -- expression and expected results
//         {"U.GetElementOfInt(nil, 0)", false, 0},     -- several results, in order
//         {"U.GetDataBytesByType(9, 0, 0)", NIL},      -- NIL stands for nil
//         {"U.HasElementOfInt({'x'}, 1)", err = "element 1"},  -- raises, message holds the text
//     })lua")
//
// A case is an expression, or a chunk (with its own `return`). Cases run in order in one
// environment, so a case may rely on what an earlier one did. Integers must come back as integers;
// floats compare within 1e-6. The answer lists every case that failed, one per line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/DevicePaths.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "lua/LuaEnv.h"
#include "lua/LuaException.h"
#include "lua/LuaFunction.h"
#include "lua_api/LuaCallCoreUtilBindings.h"
#include "tests/resources/TempDir.h"

namespace scriptapi {

inline constexpr const char* kCaseRunner = R"(
U = Saroq.LuaCallCoreUtil
NIL = setmetatable({}, {__tostring = function() return 'nil' end})
local function show(v)
    if type(v) == 'string' then return string.format('%q', v) end
    if math.type(v) == 'float' then return string.format('%.9g (float)', v) end
    return tostring(v)
end
local function same(want, got)
    if want == NIL then return got == nil end
    if math.type(want) == 'integer' then return math.type(got) == 'integer' and want == got end
    if math.type(want) == 'float' and type(got) == 'number' then
        return math.abs(want - got) <= 1e-6 * math.max(1, math.abs(want))
    end
    return want == got
end
function RunCases(cases)
    local bad = {}
    for _, c in ipairs(cases) do
        local text = c[1]
        local f, why = load('return ' .. text, '=case', 't')
        if not f then f, why = load(text, '=case', 't') end
        if not f then
            bad[#bad + 1] = text .. ': does not compile: ' .. why
        else
            local r = table.pack(pcall(f))
            if c.err then
                if r[1] then
                    bad[#bad + 1] = text .. ': no error, expected one with ' .. show(c.err)
                elseif not tostring(r[2]):find(c.err, 1, true) then
                    bad[#bad + 1] = text .. ': error ' .. show(tostring(r[2])) .. ', expected one with ' .. show(c.err)
                end
            elseif not r[1] then
                bad[#bad + 1] = text .. ': error ' .. tostring(r[2])
            else
                for k = 2, #c do
                    if not same(c[k], r[k]) then
                        bad[#bad + 1] = text .. ': result ' .. (k - 1) .. ' is ' .. show(r[k]) .. ', expected ' .. show(c[k])
                    end
                end
            end
        end
    end
    return table.concat(bad, '\n')
end
)";

// An environment of the client's kind with the case runner loaded.
inline std::unique_ptr<LuaEnv> MakeCaseEnv() {
    LuaCallCoreUtilBindings::Register();
    auto env = std::make_unique<LuaEnv>();
    env->DoString(kCaseRunner, "cases");
    return env;
}
inline std::string RunCases(LuaEnv& env, const std::string& table) {
    return env.DoStringResult<std::string>("return RunCases(" + table + ")");
}

class ScriptApiTest : public ::testing::Test {
protected:
    TempDir root;
    std::string persistent;  // with a trailing "/", as the scripts build paths
    std::string temporary;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<LuaEnv> env;

    void SetUp() override {
        Engine::reset();
        persistent = root / "data/";
        temporary = root / "tmp/";
        std::filesystem::create_directories(persistent);
        std::filesystem::create_directories(temporary);
        DevicePaths::setPersistent(root / "data");
        DevicePaths::setTemporaryCache(root / "tmp");
        DevicePaths::setStreaming(root / "pkg");
        log = std::make_unique<LogCapture>();
        OpenEnv();
    }
    void TearDown() override {
        env.reset();
        log.reset();
        Engine::reset();
    }
    void OpenEnv() {
        env = MakeCaseEnv();
        env->DoString("PERSISTENT = " + Quote(persistent) + " TEMPORARY = " + Quote(temporary) +
                      " ROOT = " + Quote(root.str() + "/"));
    }
    static std::string Quote(const std::string& s) { return "'" + s + "'"; }

    std::string Cases(const std::string& table) { return RunCases(*env, table); }
    void Run(const std::string& chunk) { env->DoString(chunk); }
    template <class T>
    T Get(const std::string& expr) {
        return env->DoStringResult<T>("return " + expr);
    }
    bool Logged(const std::string& part) const { return log->contains(LogType::Error, part); }
};

}  // namespace scriptapi
