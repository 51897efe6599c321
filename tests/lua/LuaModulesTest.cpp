// The "pb" and "rapidjson" modules, driven by the fixture scripts and by bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lua/LuaFunction.h"
#include "lua/LuaModules.h"

namespace {

// Binary mode keeps every byte of a serialized schema unchanged. A file that cannot be opened
// gives an empty string, not an error, so the failure shows up only where the content is used.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string kDir = std::string(GC_FIXTURES_DIR) + "/lua/";

// Registers the built-in modules and then a loader that refuses every name but notes it. Any entry
// in that list at the end means that `require` did not find a built-in by itself.
class LuaModules : public ::testing::Test {
protected:
    void SetUp() override {
        LuaRegisterBuiltinModules(env);
        env.AddLoader([this](std::string& name) -> std::optional<std::string> {
            loaderAsked.push_back(name);
            return std::nullopt;
        });
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(env.L()), 0);
        EXPECT_TRUE(loaderAsked.empty()) << "a built-in module reached the loader";
    }
    // Puts a line in front of the script that fills `arg` as the standalone interpreter would,
    // with the file name at 0 and the first argument at 1. Line numbers in errors are therefore
    // one higher than in the file.
    void RunFixture(const char* file, const std::string& arg1 = "") {
        // The file name and argument are pasted between single quotes without escaping, so they
        // must not contain quotes or backslashes.
        std::string chunk =
            "arg = {[0] = '" + std::string(file) + "', '" + arg1 + "'}\n" + ReadFile(kDir + file);
        env.DoString(chunk, file);
    }
    // Gives the text of the raised error, or "no error" if the chunk ran through. A case that
    // fails to raise then shows up as a plain mismatch in the caller's check.
    std::string Message(const char* chunk) {
        try {
            env.DoString(chunk);
        } catch (const LuaException& e) {
            return e.message();
        }
        return "no error";
    }
    LuaEnv env;
    std::vector<std::string> loaderAsked;
};

TEST_F(LuaModules, PbScript) {
    RunFixture("pb_roundtrip.lua", kDir + "records.pb");
}

TEST_F(LuaModules, JsonScript) {
    RunFixture("json_roundtrip.lua");
}

TEST_F(LuaModules, PbBadInputGetsClearErrors) {
    std::string schema = ReadFile(kDir + "records.pb");
    lua_State* L = env.L();
    // The schema is binary and may contain zero bytes, so it is pushed with its length. It reaches
    // the script as a global, which avoids quoting it inside a chunk.
    lua_pushlstring(L, schema.data(), schema.size());
    lua_setglobal(L, "schema");
    // pb is left global on purpose of the chunks below, which use it without a require of their
    // own.
    env.DoString("pb = require('pb') assert(pb.load(schema))");
    struct Case {
        const char* chunk;
        const char* text;
    };
    // Mistakes in the script's own call are raised as errors, unlike malformed bytes further down.
    // Apart from the case about required fields, each table for game.Unit has an id, so that check
    // does not hide the mistake being tested.
    const Case raised[] = {
        {"pb.encode('game.Nope', {})", "pb.encode: unknown message type 'game.Nope'"},
        {"pb.decode('game.Nope', '')", "pb.decode: unknown message type 'game.Nope'"},
        {"pb.encode('game.Unit', {})", "misses required fields: id"},
        {"pb.encode('game.Unit', {id = 1, nosuch = 2})", "'game.Unit' has no field 'nosuch'"},
        {"pb.encode('game.Unit', {id = 'x'})", "field 'game.Unit.id': integer expected, got string"},
        {"pb.encode('game.Unit', {id = -1})", "value -1 out of range"},
        {"pb.encode('game.Unit', {id = 1.5})", "fraction"},
        {"pb.encode('game.Unit', {id = 1, side = 'SIDE_GREEN'})", "unknown enum name 'SIDE_GREEN'"},
        {"pb.encode('game.Unit', {id = 1, side = 9})", "unknown enum value 9"},
        {"pb.encode('game.Unit', {id = 1, skills = 3})", "list expected, got number"},
        {"pb.encode('game.Unit', {id = 1, pos = {x = 'a'}})", "field 'game.Vec.x': number expected"},
        {"pb.encode('game.Unit', {id = 1, [1] = 2})", "takes field names as keys"},
        {"pb.encode(3, {})", "type name expected"},
    };
    for (const Case& c : raised) {
        SCOPED_TRACE(c.chunk);
        std::string msg = Message(c.chunk);
        EXPECT_NE(msg.find(c.text), std::string::npos) << msg;
    }
    // Malformed bytes are outside input: nil and a message, never a crash.
    const char* returned[] = {
        "return pb.decode('game.Unit', '\\255\\255\\255')",
        "return pb.decode('game.Unit', '\\10\\200')",  // truncated length
        "return pb.decode('game.Unit', '')",           // id missing
        "return pb.decode('game.Unit', pb.encode('game.Vec', {x = 1}))",
    };
    for (const char* chunk : returned) {
        SCOPED_TRACE(chunk);
        // chunk + 7 skips the seven characters of "return ", leaving the bare call, whose two
        // results go into r and e. Every entry in the list has to begin with exactly that word and
        // one space.
        std::string ok = env.DoStringResult<std::string>(std::string("local r, e = ") + (chunk + 7) +
                                                         " assert(r == nil) return e");
        EXPECT_NE(ok.find("pb.decode"), std::string::npos) << ok;
    }
    // load answers with false and a message, not an exception. Joining the two gives the
    // odd-looking "falsepb.load: ...", which checks both in one comparison.
    EXPECT_EQ(env.DoStringResult<std::string>("local ok, e = pb.load('garbage\\1') return tostring(ok) .. e"),
              "falsepb.load: not a serialized FileDescriptorSet");
}

// The conflicting set is written by hand in protobuf's wire format: 10 is (1 << 3) | 2, field 1
// with a length, and 18 is field 2 likewise. A single length byte is enough only below 128, so the
// names have to stay short.
TEST_F(LuaModules, PbLoadRejectsConflictsAndKeepsTheOldSchema) {
    // A descriptor set whose file has the fixture's name but other content, and one with a
    // dangling type reference.
    std::string conflict = env.DoStringResult<std::string>(R"(
        -- FileDescriptorSet { file { name: "records.proto" package: "other" } }
        local name, pkg = 'records.proto', 'other'
        local file = string.char(10, #name) .. name .. string.char(18, #pkg) .. pkg
        return string.char(10, #file) .. file)");
    std::string schema = ReadFile(kDir + "records.pb");
    lua_State* L = env.L();
    lua_pushlstring(L, schema.data(), schema.size());
    lua_setglobal(L, "schema");
    lua_pushlstring(L, conflict.data(), conflict.size());
    lua_setglobal(L, "conflict");
    // The last assert is the point of the test: after both refused loads, game.Unit still encodes
    // and decodes, so a failed load leaves the earlier schema usable.
    env.DoString(R"(
        pb = require('pb')
        assert(pb.load(schema))
        local ok, err = pb.load(conflict)
        assert(ok == false and err:find('already loaded with a different content'), err)
        -- bad.proto: message Bad { optional Missing m = 1; }
        local fname, mname, fld, tname = 'bad.proto', 'Bad', 'm', 'Missing'
        local field = string.char(10, #fld) .. fld .. string.char(24, 1, 32, 1, 48, 11, 50, #tname) .. tname
        local msg = string.char(10, #mname) .. mname .. string.char(18, #field) .. field
        local file = string.char(10, #fname) .. fname .. string.char(34, #msg) .. msg
        ok, err = pb.load(string.char(10, #file) .. file)
        assert(ok == false and err:find('Missing'), err)
        assert(pb.decode('game.Unit', pb.encode('game.Unit', {id = 3})).id == 3)
    )");
}

TEST_F(LuaModules, JsonBadInputLeavesTheStackBalanced) {
    env.DoString("json = require('rapidjson')");
    const char* inputs[] = {"",          "{",       "[1,]",        "{\"a\" 1}", "nul",
                            "\"\\u12\"", "1e99999", "[\"\\xff\"]", "{} {}"};
    // The text is handed over as a global and not pasted into the chunk, so Lua's own escape rules
    // do not alter it before the decoder sees it.
    for (const char* in : inputs) {
        SCOPED_TRACE(in);
        lua_State* L = env.L();
        lua_pushstring(L, in);
        lua_setglobal(L, "input");
        // Either a value (rapidjson accepts some, like huge exponents as inf) or nil and a message.
        env.DoString("local r, e = json.decode(input) assert(r ~= nil or type(e) == 'string')");
    }
    // Passing something other than text is a mistake in the call and raises, whereas text that
    // does not parse comes back as nil and a message.
    EXPECT_NE(Message("json.decode({})").find("string expected"), std::string::npos);
}

}  // namespace
