// The lua-run program, run as a script author would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Result {
    // Exit code of the tool, or -1 when the pipe could not be opened or the command did not exit
    // normally.
    int status;
    std::string out;
};

Result RunTool(const std::string& args) {
    // Stderr is folded into the pipe, so error messages and tracebacks land in the same string as
    // normal output. The shell splits args at spaces, which is how one string carries a script
    // path and its arguments.
    std::string cmd = std::string(GC_BIN_DIR) + "/lua-run " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    Result r{-1, {}};
    if (!p) return r;
    std::array<char, 512> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the child and answers a wait status rather than an exit code, so the code
    // has to be unpacked before a test can compare it with 0, 1 or 2.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

const std::string kDir = std::string(GC_FIXTURES_DIR) + "/lua/";

TEST(LuaRun, RunsAScriptWithArguments) {
    Result r = RunTool(kDir + "hello.lua one two");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("hello\t2\tone\ttwo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script\t" + kDir + "hello.lua"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"n\":2}"), std::string::npos) << r.out;
}

TEST(LuaRun, RaisingScriptExitsOneWithTraceback) {
    Result r = RunTool(kDir + "hello.lua fail");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("hello.lua:7: asked to fail"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stack traceback:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("deeper"), std::string::npos) << r.out;
}

TEST(LuaRun, ModulesAndBadFiles) {
    Result r = RunTool(kDir + "pb_roundtrip.lua " + kDir + "records.pb");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("pb ok"), std::string::npos);
    r = RunTool(kDir + "json_roundtrip.lua");
    EXPECT_EQ(r.status, 0) << r.out;
    // A script that cannot be opened shares exit code 1 with one that raises; code 2 is kept for a
    // call without a script.
    r = RunTool(kDir + "no_such_file.lua");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot open"), std::string::npos) << r.out;
    r = RunTool("");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("usage"), std::string::npos);
}

}  // namespace
