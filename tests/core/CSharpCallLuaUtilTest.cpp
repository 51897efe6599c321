// Numbered script callbacks against a real entry script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/CSharpCallLuaUtil.h"
#include "core/LuaUnitPayload.h"
#include "engine/EngineLog.h"

namespace {

using Id = eGameLUAInteractionType;

// Gives each test its own Lua state with the fixture script loaded and the callbacks bound. The
// script's functions note their calls in the global table "calls", which Calls() reads back.
class Callbacks : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(GC_FIXTURES_DIR) + "/lua/callbacks.lua");
        std::stringstream ss;
        ss << in.rdbuf();
        env.DoString(ss.str(), "callbacks.lua");
        // Binding looks up the script's globals as they are now, so the script has to run first.
        CSharpCallLuaUtil::Init(env);
    }
    void TearDown() override {
        // A test that leaves a value on the Lua stack fails here, even if its own expectations
        // held.
        EXPECT_EQ(lua_gettop(env.L()), 0) << "stack left unbalanced";
        // The bindings are kept outside the fixture, while env is destroyed after TearDown. They
        // must be dropped while its Lua state still exists.
        CSharpCallLuaUtil::ClearFuncation();
    }
    // Turns the noted calls into text such as "transpond(1287,5) lowmem()" and then empties the
    // table, so each check sees just the calls made since the previous one. The loop runs to
    // args.n rather than #args, because the length operator is unreliable when an argument is nil.
    std::string Calls() {
        return env.DoStringResult<std::string>(R"(
            local out = {}
            for _, c in ipairs(calls) do
              local a = {}
              for i = 1, c.args.n do a[i] = tostring(c.args[i]) end
              out[#out + 1] = c.name .. '(' .. table.concat(a, ',') .. ')'
            end
            calls = {}
            return table.concat(out, ' '))");
    }
    LuaEnv env;
};

TEST_F(Callbacks, BindsTheTableByNameAndNeverIds12And51) {
    EXPECT_NE(CSharpCallLuaUtil::GetLuaFunction(Id::eTranspondServerMessage), nullptr);
    EXPECT_EQ(CSharpCallLuaUtil::GetLuaFunction(Id::eGameOver), nullptr);  // no such global
    EXPECT_EQ(CSharpCallLuaUtil::GetLuaFunction(Id::eScript_GetBulletEffectPath), nullptr);
    EXPECT_EQ(CSharpCallLuaUtil::GetLuaFunction(Id::eGetConfigJsonData), nullptr);
    EXPECT_STREQ(CSharpCallLuaUtil::ScriptFunctionName(Id::eDC_GetWorldMapData_Info),
                 "DC_GetWorldMapData_Info");
    // No script name belongs to this id, so defining another global could not get it bound by
    // name.
    EXPECT_EQ(CSharpCallLuaUtil::ScriptFunctionName(Id::eGetConfigJsonData), nullptr);
    // Init leaves this id null without complaint, but registering it explicitly throws.
    EXPECT_THROW(CSharpCallLuaUtil::RegisitLuaFunction(env, Id::eGameOver, "BattleManager_OnGameOver"),
                 std::invalid_argument);
}

TEST_F(Callbacks, NotificationsPassTypedArgumentsOrAreSkipped) {
    CSharpCallLuaUtil::CallLuaFuncation(Id::eTranspondServerMessage, 1287, 5u);
    CSharpCallLuaUtil::CallLuaFuncation(Id::eOnApplicationLowMemory);
    // The value 1 << 40 is 1099511627776, too large for 32 bits, so the recorded text shows that
    // it arrives unshortened. The fractions are exact in binary and therefore print without
    // rounding noise.
    CSharpCallLuaUtil::CallLuaFuncation(Id::eDoSkillAction, 1u, 2u, 3u, 4u, 5, 1, uint64_t(1) << 40, 1.5f,
                                        2.5f, 0, 0.25f, 7u, 8u, 0.5f, -0.5f);
    CSharpCallLuaUtil::CallLuaFuncation(Id::eGameOver, 6);  // unbound: skipped
    EXPECT_EQ(Calls(),
              "transpond(1287,5) lowmem() skill(1,2,3,4,5,1,1099511627776,1.5,2.5,0,0.25,7,8,0.5,-0.5)");

    LogCapture log;
    // Ids beyond either end of the table are logged and skipped, not thrown, so a notification
    // with a bad id cannot break its caller.
    CSharpCallLuaUtil::CallLuaFuncation(static_cast<Id>(200), 1);
    CSharpCallLuaUtil::CallLuaFuncation(static_cast<Id>(-3), 1);
    EXPECT_TRUE(log.contains(LogType::Error, "callback id 200 is out of range"));
    EXPECT_TRUE(log.contains(LogType::Error, "callback id -3 is out of range"));
    EXPECT_EQ(Calls(), "");
}

TEST_F(Callbacks, OneResultQueriesReportWhetherBound) {
    int profession = -1;
    // The return value tells whether a function is bound; the script's answer arrives through the
    // reference. Here 12 comes back as 120.
    EXPECT_TRUE(CSharpCallLuaUtil::FunLuaFuncation(Id::eScript_GetPlayerProfession, profession, 12u));
    EXPECT_EQ(profession, 120);
    std::string text = "old";
    EXPECT_TRUE(CSharpCallLuaUtil::FunLuaFuncation(Id::eGetLanguageTable, text, std::string("hello")));
    EXPECT_EQ(text, "Hallo");
    EXPECT_TRUE(CSharpCallLuaUtil::FunLuaFuncation(Id::eGetLanguageTable, text, std::string("other")));
    EXPECT_EQ(text, "");  // a function that returns nothing empties the text
    int sound = 0;
    EXPECT_TRUE(CSharpCallLuaUtil::FunLuaFuncation(Id::eAddStatus, sound, 1u, 2, int16_t(3), 4u, 5u, 6u,
                                                   uint64_t(7), uint64_t(8), uint8_t(9)));
    EXPECT_EQ(sound, 9);
    // Unbound: false and the default.
    float outline = 3.5f;
    // Unbinds all callbacks to reach the unbound case. The 3.5 set above must be overwritten with
    // 0, not kept.
    CSharpCallLuaUtil::ClearFuncation();
    EXPECT_FALSE(CSharpCallLuaUtil::FunLuaFuncation(Id::eGetCharacterOutLineOnOFf, outline));
    EXPECT_EQ(outline, 0.0f);
    // The same id has to be bound again, as the next part needs the script function to run and
    // answer with a string.
    CSharpCallLuaUtil::Init(env);
    // Bound but answering the wrong type: an error into the caller.
    try {
        CSharpCallLuaUtil::FunLuaFuncation(Id::eGetCharacterOutLineOnOFf, outline);
        // Reached if nothing was thrown. FAIL returns from the test, so a missing exception cannot
        // pass unnoticed.
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("LocalSetting_GetHeroOutline"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("number expected, got string"), std::string::npos) << e.message();
    }
}

TEST_F(Callbacks, MultiResultQueriesRaiseWhenUnboundOrShort) {
    std::string mask;
    float x = 0, y = 0, z = 0;
    // std::tie passes references, and the script's results fill them by position. The 3 after the
    // tuple is the one script argument, which comes back inside "mask3".
    CSharpCallLuaUtil::FunLuaFuncation(Id::eDC_GetWorldMapData_Info, std::tie(mask, x, y, z), 3);
    EXPECT_EQ(mask, "mask3");
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -1.0f);
    EXPECT_EQ(z, 2.0f);

    std::string spine;
    std::vector<float> offsets;
    try {
        // The tuple has two elements but the function returns one result. The counts must match,
        // so this raises instead of leaving offsets unfilled.
        CSharpCallLuaUtil::FunLuaFuncation(Id::eDC_GetHeroData_LobbySpineInfo, std::tie(spine, offsets), 1,
                                           2);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("returned 1 result(s), 2 expected"), std::string::npos) << e.message();
    }
    int a = 0, b = 0;
    try {
        // The single-result form returns false for an unbound id. The tuple form raises instead,
        // and its message carries both the number and the script name.
        CSharpCallLuaUtil::FunLuaFuncation(Id::eDC_GetMonsterDataInfo, std::tie(a, b), 1);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ(e.message(), "LuaBridge: callback not bound: 78 (DC_GetMonsterDataInfo)");
    }
    EXPECT_THROW(CSharpCallLuaUtil::FunLuaFuncation(static_cast<Id>(99), std::tie(a, b), 1), LuaException);
}

TEST_F(Callbacks, ScriptErrorsPropagateIntoTheCaller) {
    try {
        CSharpCallLuaUtil::CallLuaFuncation(Id::eNetLoading, true, std::string("x"));
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("callbacks.lua"), std::string::npos);
        EXPECT_NE(e.message().find("loading failed: x"), std::string::npos);
        // The call stack is kept apart from the message, and it names the global function that was
        // called.
        EXPECT_NE(e.traceback().find("UIManager_NetLoadingVisible"), std::string::npos) << e.traceback();
    }
    int stage = 4;
    EXPECT_THROW(CSharpCallLuaUtil::FunLuaFuncation(Id::eGetCurrentStageType, stage), LuaException);
    // The next call works normally.
    CSharpCallLuaUtil::CallLuaFuncation(Id::eOnApplicationLowMemory);
    // A script error leaves the bindings usable. The stack must be level again too, which TearDown
    // checks after both failures.
    EXPECT_EQ(Calls(), "lowmem()");
}

TEST_F(Callbacks, GlobalsDefinedAfterBindingWaitForTheNextBuild) {
    env.DoString(
        "function EventManager_PlayerDead(id) calls[#calls + 1] = {name = 'dead', args = table.pack(id)} "
        "end");
    // The name was looked up in SetUp, before this function existed, so the slot is still null and
    // the call is skipped without an error.
    CSharpCallLuaUtil::CallLuaFuncation(Id::ePlayerDead, 5u);
    EXPECT_EQ(Calls(), "");
    // Init may be repeated on the same state without clearing first.
    CSharpCallLuaUtil::Init(env);
    CSharpCallLuaUtil::CallLuaFuncation(Id::ePlayerDead, 5u);
    EXPECT_EQ(Calls(), "dead(5)");
}

TEST_F(Callbacks, UnitPayloadsArePushedInOrder) {
    LuaUnitValues v;
    v.id = 9;
    v.kind = 2;
    v.name = "hero";
    v.x = 1, v.y = 2, v.z = 3, v.dirX = 0.5f, v.dirZ = -0.5f;
    v.profession = 11, v.appearance = 12, v.width = 1.5f, v.height = 2.5f, v.monsterType = 3, v.side = 1;
    v.masterId = 4, v.propertyBits = 5, v.inView = true, v.heroLevel = 6, v.dead = false, v.scale = 1.25f;
    v.moveSpeed = 3.5f;
    const std::map<int32_t, float> attributes = {{1, 100.0f}, {2, 0.0f}, {3, 7.5f}};
    // Only a pointer is stored, so the map has to outlive each push that uses v or a copy of it.
    v.attributes = &attributes;
    LuaUnitPayload::PushSnapshot(CSharpCallLuaUtil::GetLuaFunction(Id::eCreatePlayer), v);
    // Attributes come last as a count followed by id and value pairs. Attribute 2 is zero and left
    // out, so the three entries give 2,1,100.0,3,7.5.
    EXPECT_EQ(Calls(),
              "create(9,2,hero,1.0,2.0,3.0,0.5,-0.5,11,12,1.5,2.5,3,1,4,5,true,6,false,2,1,100.0,3,7.5)");

    std::vector<int32_t> codes = {1, 4, 7, 9, 99, 16};
    std::vector<int32_t> attrs = {3};
    LuaFunction* value = CSharpCallLuaUtil::GetLuaFunction(Id::eSetPlayerValue);
    LuaUnitPayload::PushValueChange(value, v, codes, attrs);
    // After the unit id, each code is followed by its own values: 1 by the name, 4 by three
    // coordinates, 9 by the view flag and 16 by the speed. Codes 7 and 99 carry none here. The
    // changed attribute is appended as 7,3,7.5: the code 7, the attribute id and its value.
    EXPECT_EQ(Calls(), "value(9,1,hero,4,1.0,2.0,3.0,7,9,true,99,16,3.5,7,3,7.5)");
    // A push empties both lists, so the same change is not sent again by the next one.
    EXPECT_TRUE(codes.empty() && attrs.empty());
    LuaUnitPayload::PushValueChange(value, v, codes, attrs);  // nothing changed: no call
    codes = {7};
    LuaUnitPayload::PushValueChange(value, v, codes, attrs);
    LuaUnitValues other = v;
    other.id = 10;
    // Code 12 sends the dead flag, which is false in the copied values.
    codes = {12};
    LuaUnitPayload::PushValueChange(value, other, codes, attrs);
    EXPECT_EQ(Calls(), "value(9,7) value(10,12,false)");
    // Unbound: push-style callers skip.
    LuaUnitPayload::PushSnapshot(CSharpCallLuaUtil::GetLuaFunction(Id::eDeletePlayer), v);
    EXPECT_EQ(Calls(), "");
}

}  // namespace
