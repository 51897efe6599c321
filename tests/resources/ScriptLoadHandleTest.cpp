// Download-queue load handles in scripts: a handle the script alone holds lives through its load,
// a script polls it from a coroutine, and Dispose forgets it.
#include "lua/LuaEnv.h"
#include "resources/ResourceBindings.h"
#include "tests/resources/ResourceFixture.h"

namespace {

class ScriptLoadHandleTest : public ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        ResourceBindings::Register();
    }
};

TEST_F(ScriptLoadHandleTest, AHandleHeldOnlyByTheScriptSurvivesItsLoadAndYieldsTheResult) {
    WriteAll(Streaming("h.txt"), "handle text");
    WriteAll(Streaming("h.bytes"), std::string("\x00\x01\x02", 3));
    LuaEnv env;
    env.DoString(R"(
        local lm = Saroq.LoadManager.Instance()
        local base = Saroq.Config.GetRunningTimeStreamingAssetsPath()
        text = lm:AsyncLoadAssets(base .. 'h.txt')
        bytes = lm:AsyncLoadAssets(base .. 'h.bytes')
        twin = lm:AsyncLoadAssets(base .. 'h.txt')
        before = {text.isDone, text.progress, text.Current, text.path == base .. 'h.txt' and text:MoveNext()}
    )");
    EXPECT_EQ(env.DoStringResult<std::string>(
                  "return tostring(before[1]) .. ' ' .. before[2] .. ' ' .. tostring(before[3]) .. ' ' .. "
                  "tostring(before[4])"),
              "false 0.0 nil true");
    // Collections while the loads run must not take the handles.
    ASSERT_TRUE(StepUntil([&] {
        env.FullGc();
        return env.DoStringResult<bool>("return text.isDone and bytes.isDone");
    }));
    EXPECT_EQ(env.DoStringResult<float>("return text.progress"), 1.0f);
    EXPECT_FALSE(env.DoStringResult<bool>("return text:MoveNext()"));
    EXPECT_EQ(env.DoStringResult<std::string>("return text.Current"), "handle text");
    EXPECT_EQ(env.DoStringResult<std::string>("return bytes.Current"), std::string("\x00\x01\x02", 3));
    // Two handles for one path share the load and complete together.
    EXPECT_TRUE(env.DoStringResult<bool>("return twin.isDone and twin.Current == text.Current"));

    env.DoString("text:Dispose()");
    EXPECT_EQ(env.DoStringResult<std::string>(
                  "return tostring(text.isDone) .. ' ' .. text.progress .. ' ' .. tostring(text.Current) .. "
                  "' [' .. text.path .. ']'"),
              "false 0.0 nil []");
}

// A routine in the script polls the handle once a frame; while the server holds the body back the
// handle's progress stays 0 whatever the download's own progress.
TEST_F(ScriptLoadHandleTest, ACoroutinePollsAHandleOverALoopbackDownload) {
    const std::string body(4000, 'w');
    server.Stall("slow.txt", body, 100);
    LuaEnv env;
    env.DoString(R"(
        polls, seen = 0, {}
        function run(url)
            local h = Saroq.LoadManager.Instance():AsyncLoadAssets(url)
            while not h.isDone do
                polls = polls + 1
                seen[h.progress] = true
                coroutine.yield()
            end
            result = h.Current
        end
    )");
    const std::string url = server.base() + "slow.txt";
    env.DoString("co = coroutine.create(run) assert(coroutine.resume(co, '" + url + "'))");
    auto resume = [&] {
        env.DoString("if coroutine.status(co) == 'suspended' then assert(coroutine.resume(co)) end");
    };
    ASSERT_TRUE(StepUntil([&] {
        resume();
        return lm().GetLoadingProgress(url) > 0.0f;
    }));
    resume();
    EXPECT_EQ(env.DoStringResult<std::string>("return coroutine.status(co)"), "suspended");
    server.ReleaseStalls();
    ASSERT_TRUE(StepUntil([&] {
        resume();
        env.FullGc();
        return env.DoStringResult<std::string>("return coroutine.status(co)") == "dead";
    }));
    EXPECT_EQ(env.DoStringResult<std::string>("return result"), body);
    EXPECT_GT(env.DoStringResult<int>("return polls"), 1);
    // Only 0 was ever seen while it ran (a float key 0.0 is the key 0).
    EXPECT_EQ(
        env.DoStringResult<std::string>(
            "local t = {} for k in pairs(seen) do t[#t + 1] = tostring(k) end return table.concat(t, ',')"),
        "0");
}

}  // namespace
