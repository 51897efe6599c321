// The language-table text filler against a real script callback.
#include <gtest/gtest.h>

#include "core/CSharpCallLuaUtil.h"
#include "core/LuaGetLanguageTable.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "lua/LuaEnv.h"

namespace {

class LanguageTable : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    // TearDown runs before the fixture's members are destroyed, so the bound callback is dropped
    // while env still exists.
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        Engine::reset();
    }
    // The script has to run before Init, because Init binds the global function that the script
    // defines.
    void Bind(const char* script) {
        env.DoString(script, "lang.lua");
        CSharpCallLuaUtil::Init(env);
    }
    // An object with a text control and, when asked, the filler pointing at it.
    Text* MakeText(const std::string& key, bool withControl = true) {
        SceneObject* o = SceneObject::create("label");
        Text* text = o->add<Text>();
        // The starting text tells the outcomes apart: "template text" means the filler did not
        // write, an empty string means it wrote an empty answer.
        text->setText("template text");
        auto* filler = o->add<LuaGetLanguageTable>();
        filler->str = key;
        // Without this assignment the filler has no target, yet the control is still returned so a
        // test can see that it kept its text.
        if (withControl) filler->writeText = text;
        filler->ResetText();
        return text;
    }
    LuaEnv env;
};

TEST_F(LanguageTable, FillsTheControlFromTheScriptsTable) {
    Bind("function Lua_GetLanguageTable(k) return 'text of ' .. k end");
    EXPECT_EQ(MakeText("ui_ok")->text(), "text of ui_ok");
}

TEST_F(LanguageTable, LeavesTheControlAloneWithoutKeyControlOrBoundCallback) {
    Bind("function Lua_GetLanguageTable(k) return 'x' end");
    EXPECT_EQ(MakeText("")->text(), "template text");
    EXPECT_EQ(MakeText("ui_ok", false)->text(), "template text");
    // Key and control are both valid from here on, so only the missing callback can explain the
    // unchanged text.
    CSharpCallLuaUtil::ClearFuncation();
    EXPECT_EQ(MakeText("ui_ok")->text(), "template text");
}

// A callback that returns nothing still counts as an answer and overwrites the text with "". That
// differs from having no callback, which leaves the text alone.
TEST_F(LanguageTable, ABoundCallbackAnsweringNothingEmptiesTheControl) {
    Bind("function Lua_GetLanguageTable(k) end");
    EXPECT_EQ(MakeText("ui_ok")->text(), "");
}

TEST_F(LanguageTable, ScriptErrorsPropagateIntoTheCaller) {
    Bind("function Lua_GetLanguageTable(k) error('no table') end");
    // Built by hand because MakeText calls ResetText itself, and only that one call should sit
    // inside EXPECT_THROW.
    SceneObject* o = SceneObject::create("label");
    auto* filler = o->add<LuaGetLanguageTable>();
    filler->str = "k";
    filler->writeText = o->add<Text>();
    EXPECT_THROW(filler->ResetText(), LuaException);
}

}  // namespace

// Scripts reach the host's loader and the filler through the start-up bindings.
#include "core/LuaManager.h"
#include "core/LuaScriptSource.h"
#include "core/StartupBindings.h"

namespace {

TEST(StartupScriptBindings, CustomLoaderAnswersBytesAndTheRewrittenChunkName) {
    auto src = std::make_shared<MemoryScriptSource>();
    src->files["Assets/GameResources/LuaScripts/a/b/c.bytes"] = "return 1";
    LuaManager::SetScriptSource(src);
    LuaEnv env;
    StartupBindings::Bind(env);
    // The loader gives the script two results: the bytes, and the name with dots turned into
    // slashes and ".bytes" added. For a missing file the first is nil, hence tostring, since
    // joining nil with .. raises an error in Lua. The rewritten name comes back in both cases.
    EXPECT_EQ(env.DoStringResult<std::string>(R"(
        local bytes, name = LuaManager.CustomLoader('a.b.c')
        local none, name2 = LuaManager.CustomLoader('no.such')
        return bytes .. '|' .. name .. '|' .. tostring(none) .. '|' .. name2)"),
              "return 1|a/b/c.bytes|nil|no/such.bytes");
    // The source is held statically and would otherwise carry over into later tests.
    LuaManager::SetScriptSource(nullptr);
}

}  // namespace
