// lua-run loads the static script API, as a script author would use it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the lua-run program on a fixture script as a child process and checks its exit status and
// its printed lines.
TEST(LuaRunApi, ScriptsReachTheStaticApi) {
    const std::string script = std::string(GC_FIXTURES_DIR) + "/lua/script_api.lua";
    // popen reads standard output alone, so 2>&1 brings error messages into the same text.
    FILE* p = popen((std::string(GC_BIN_DIR) + "/lua-run " + script + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int st = pclose(p);
    // WEXITSTATUS has a meaning only after a normal exit.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << out;
    EXPECT_NE(out.find("shift\t2\t7"), std::string::npos) << out;
    EXPECT_NE(out.find("gb\t中\tUTF-16LE"), std::string::npos) << out;
    EXPECT_NE(out.find("list\ttrue\t6"), std::string::npos) << out;
    EXPECT_NE(out.find("write\tfalse"), std::string::npos) << out;
    EXPECT_NE(out.find("WriteAllText: refused the path"), std::string::npos) << out;
    // The refusal must also leave no file behind.
    EXPECT_FALSE(std::filesystem::exists("/tmp/script_api_refused"));
}

}  // namespace
