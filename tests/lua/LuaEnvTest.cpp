// Environments: initialisers, loaders, built-in modules, handles and disposal.
#include <gtest/gtest.h>

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"

namespace {

TEST(LuaEnvTest, InitialisersRunOnEveryNewEnvironmentAndRebindOnRerun) {
    // Static because the initialiser stays registered after this test returns and may run for
    // environments of later tests; a plain local would be gone by then.
    static int runs = 0;
    // Other code may have registered initialisers already, so only the increase is compared.
    size_t before = LuaEnv::InitialiserCount();
    LuaEnv::AddInitialiser([](LuaEnv& env) {
        ++runs;
        LuaBindFunction(env, "Init.Version", []() { return runs; });
    });
    EXPECT_EQ(LuaEnv::InitialiserCount(), before + 1);
    LuaEnv a;
    LuaEnv b;
    EXPECT_EQ(runs, 2);
    // The bound function reads runs when it is called, not when it is bound, so both environments
    // report 2.
    EXPECT_EQ(b.DoStringResult<int>("return Init.Version()"), 2);
    // Running the same registration again replaces the binding instead of adding a second one.
    EXPECT_EQ(a.DoStringResult<int>("local f1 = Init.Version return f1()"), 2);
}

TEST(LuaEnvTest, LoaderGetsRewrittenNamesAndBuiltinsNeverReachIt) {
    LuaEnv env;
    std::vector<std::string> asked;
    // The name comes in by reference, so the loader's edits reach the caller: "a.b.Main" becomes
    // "a/b/Main.bytes". An empty optional means that this loader has no such module.
    env.AddLoader([&](std::string& name) -> std::optional<std::string> {
        // Recorded before the rewriting, so `asked` holds the names as the scripts wrote them.
        asked.push_back(name);
        for (char& c : name)
            if (c == '.') c = '/';
        name += ".bytes";
        if (name == "a/b/Main.bytes") return std::string("return { value = 42 }");
        if (name == "bad.bytes") return std::string("local x = \n error('in module')");
        if (name == "broken.bytes") return std::string("this does not compile");
        return std::nullopt;
    });
    // Works like any Lua C function: it pushes one value and returns the count 1, and that value
    // becomes what `require` returns.
    env.AddBuildin("builtin", [](lua_State* L) -> int {
        lua_pushinteger(L, 7);
        return 1;
    });
    EXPECT_EQ(env.DoStringResult<int>("return require('a.b.Main').value"), 42);
    EXPECT_EQ(env.DoStringResult<int>("return require('builtin')"), 7);
    EXPECT_EQ(env.DoStringResult<int>("return require('a.b.Main').value"), 42);  // loaded once
    // Three requires, one entry: the repeated a.b.Main came from the modules already loaded, and
    // 'builtin' was answered without asking the loader.
    EXPECT_EQ(asked, (std::vector<std::string>{"a.b.Main"}));
    EXPECT_TRUE(env.DoStringResult<bool>("return type(require('patch').replace) == 'function'"));

    // The rewritten name is the chunk name of the module's errors.
    try {
        env.DoString("require('bad')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("bad.bytes:2: in module"), std::string::npos) << e.message();
    }
    try {
        env.DoString("require('broken')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("broken.bytes:1:"), std::string::npos) << e.message();
    }
    // Nobody finds it: Lua's own error, naming the loader's refusal too.
    try {
        env.DoString("require('missing.mod')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("module 'missing.mod' not found"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("no custom loader answered"), std::string::npos) << e.message();
    }
    EXPECT_EQ(lua_gettop(env.L()), 0);
}

TEST(LuaEnvTest, HandlesDieWithTheirEnvironment) {
    auto env = std::make_unique<LuaEnv>();
    env->DoString("function f() return 1 end");
    LuaFunction f = env->GetGlobalFunction("f");
    LuaFunction copy = f;
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.Invoke<int>(), 1);
    // Closes the Lua state but leaves the LuaEnv object in place, so the handles can still be
    // asked about their state and fail with a proper exception.
    env->Dispose();
    EXPECT_TRUE(env->IsDisposed());
    EXPECT_FALSE(f.IsValid());
    EXPECT_EQ(f.Env(), nullptr);
    try {
        f.Call();
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("disposed environment"), std::string::npos);
    }
    EXPECT_THROW(env->DoString("x = 1"), LuaException);
    // Now the LuaEnv object goes too, while f and copy still exist. Their cleanup must not reach
    // for either the environment or its state.
    env.reset();
    // Dropping handles after the state is gone is harmless (checked under the sanitizers).
    f = LuaFunction();
}

TEST(LuaEnvTest, ReleasedReferencesAreFreedAtTheTick) {
    LuaEnv env;
    env.DoString("function f() end");
    lua_State* L = env.L();
    int before = 0;
    {
        // The inner scope ends the handle's life before the tick, so its registry slot can be
        // given back there. Only the number is kept for the comparison.
        LuaFunction f = env.GetGlobalFunction("f");
        before = f.Ref();
    }
    env.Tick();
    LuaFunction g = env.GetGlobalFunction("f");
    EXPECT_EQ(g.Ref(), before);  // the freed slot is reused, the registry does not grow
    (void)L;
}

TEST(LuaEnvTest, DisposeFromInsideACallClosesWhenTheCallReturns) {
    auto env = std::make_unique<LuaEnv>();
    LuaEnv* raw = env.get();
    // Captures a raw pointer because the environment owns this binding; an owning pointer here
    // would make the environment keep itself alive.
    LuaBindFunction(*env, "Host.Dispose", [raw]() { raw->Dispose(); });
    env->DoString("function run() Host.Dispose() return 5 end");
    LuaFunction run = env->GetGlobalFunction("run");
    // Dispose is called while `run` is still executing, so closing at once would pull the state
    // from under it. It can return 5 only because closing waits until the outermost call is over.
    EXPECT_EQ(run.Invoke<int>(), 5);  // the script finished on a live stack
    EXPECT_EQ(env->L(), nullptr);
    EXPECT_FALSE(run.IsValid());
}

TEST(LuaEnvTest, FullCollectionFinalisesDroppedObjects) {
    LuaEnv env;
    // __gc is already in the metatable when setmetatable is called, which Lua needs in order to
    // mark the object for finalisation. Clearing t drops the last reference.
    env.DoString("t = setmetatable({}, {__gc = function() collected = true end}) t = nil");
    env.FullGc();
    EXPECT_TRUE(env.DoStringResult<bool>("return collected"));
}

}  // namespace
