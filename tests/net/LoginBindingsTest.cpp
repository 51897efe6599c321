// The scripts' view of the login and role managers: reads through the bindings, and the
// replacement slots of the six managers.
#include <gtest/gtest.h>

#include <any>

#include "core/CoreHelperBindings.h"
#include "core/TrieFilter.h"
#include "lua/LuaEnv.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/CommonRoleManager.h"
#include "net/LobbyManager.h"
#include "net/LoginBindings.h"
#include "net/LoginManager.h"
#include "net/MatchManager.h"

namespace {

// Values go both ways: C++ sets the role and the script reads it, then the script sets the
// account, lobby and attack values and C++ reads them. Both sides work on the same manager
// instances, which outlive the LuaEnv.
TEST(LoginBindings, ScriptsReadAndSetTheRoleValues) {
    LuaEnv env;
    LoginBindings::Bind(env);
    // The name is not ASCII and the time does not fit in 32 bits, so a lossy conversion on the way
    // to the script would show.
    CharacterManager::SetRoleID(777);
    CharacterManager::SetRoleName("勇者");
    CharacterManager::Instance()->SetServerTime(123456789012345ull);
    // The results are assigned without local, which makes them Lua globals that the later
    // DoStringResult chunks can read.
    env.DoString(R"(
        local c = Saroq.CharacterManager.Instance()
        id, name, t = c:GetRoleID(), c:GetRoleName(), c:GetServerTime()
        c:SetUserName('alice', 'pw')
        c:SetGoSwitch(true)
        c.playerLV = 8
        hasPasswordReader = c.GetUserPSW ~= nil
        Saroq.LobbyManager.Instance():SetLobbyState(true)
        Saroq.CommonManager.Instance():SetAttackType(true)
        ping = Saroq.CommonManager.Instance():GetPing()
    )");
    EXPECT_EQ(env.DoStringResult<int64_t>("return id"), 777);
    EXPECT_EQ(env.DoStringResult<std::string>("return name"), "勇者");
    EXPECT_EQ(env.DoStringResult<int64_t>("return t"), 123456789012345);
    // Scripts can set the password through SetUserName but find no GetUserPSW in the bindings; the
    // check below reads it from C++.
    EXPECT_FALSE(env.DoStringResult<bool>("return hasPasswordReader"));
    CharacterManager* c = CharacterManager::Instance();
    EXPECT_EQ(c->GetUserName(), "alice");
    EXPECT_EQ(c->GetUserPSW(), "pw");
    EXPECT_TRUE(c->GetGoSwitch());
    EXPECT_EQ(c->playerLV, 8);
    EXPECT_TRUE(LobbyManager::Instance()->GetLobbyState());
    EXPECT_TRUE(CommonManager::Instance()->GetAttackType());
    // The managers are shared by the whole process, so the lobby state and role are put back. The
    // next test counts on a role id of 0 and a lobby state of false.
    LobbyManager::Instance()->SetLobbyState(false);
    CharacterManager::SetRoleID(0);
    CharacterManager::SetRoleName("");
}

// A function given to patch.replace takes the place of the C++ method, so plain C++ calls land in
// the script while the environment lives. Disposing of the environment must bring the methods' own
// results back.
TEST(LoginBindings, ReplacementSlotsOfTheSixManagers) {
    LuaEnv env;
    LoginBindings::Bind(env);
    // Replacements of instance methods receive the manager as self first; GetRoleID is called on
    // the class, so its replacement takes no argument.
    env.DoString(R"(
        local patch = require('patch')
        patch.replace('Saroq.LoginManager', 'GetRandomRoleName', function(self) return 'patched' end)
        patch.replace('Saroq.CharacterManager', 'GetRoleID', function() return 4242 end)
        patch.replace('Saroq.CommonManager', 'GetPing', function(self) return 17 end)
        patch.replace('Saroq.CommonRoleManager', 'GetColdDownMinus', function(self) return 3 end)
        patch.replace('Saroq.LobbyManager', 'GetLobbyState', function(self) return true end)
        seenKey = nil
        patch.replace('Saroq.MatchManager', 'ReqSyncTime', function(self) seenKey = 'sync' end)
    )");
    EXPECT_EQ(LoginManager::Instance()->GetRandomRoleName(), "patched");
    EXPECT_EQ(CharacterManager::GetRoleID(), 4242u);
    EXPECT_EQ(CommonManager::Instance()->GetPing(), 17u);
    EXPECT_EQ(CommonRoleManager::Instance()->GetColdDownMinus(), 3);
    EXPECT_TRUE(LobbyManager::Instance()->GetLobbyState());
    // This method returns nothing, so the replacement leaves a mark in a global to show that it
    // ran.
    MatchManager::Instance()->ReqSyncTime();
    EXPECT_EQ(env.DoStringResult<std::string>("return seenKey"), "sync");
    env.Dispose();  // every slot is cleared with its environment
    EXPECT_EQ(CharacterManager::GetRoleID(), 0u);
    EXPECT_FALSE(LobbyManager::Instance()->GetLobbyState());
    // The name is random, so the test looks for a fixed fragment. The text 'patched' does not
    // contain it, so a slot still in place would fail here.
    std::string name = LoginManager::Instance()->GetRandomRoleName();
    EXPECT_NE(name.find("n_p"), std::string::npos);
}

// Class-wide members are reached through the class table, without Instance().
TEST(LoginBindings, ScriptsReachTheClassWideHeartbeatValues) {
    LuaEnv env;
    CoreHelperBindings::Bind(env);
    LoginBindings::Bind(env);
    // C++ goes through store and load, while the script reads and assigns an ordinary field. The
    // script must see 1234, and its 99 must come back to C++.
    CommonManager::receivPingTime.store(1234);
    env.DoString(R"(
        local C = Saroq.CommonManager
        seenPing = C.receivPingTime
        C.receivPingTime = 99
        C._triefilter:AddKey('zq', 0)
        interval = C.HEARTBEAT_MID_LEVEL_INTERVAL
    )");
    EXPECT_EQ(env.DoStringResult<uint32_t>("return seenPing"), 1234u);
    EXPECT_EQ(CommonManager::receivPingTime.load(), 99u);
    // The script added 'zq' to the filter; finding it inside 'azqb' from C++ shows that both sides
    // use one filter, not a copy.
    EXPECT_TRUE(CommonManager::_triefilter().HasMaskWord(std::string_view("azqb")));
    EXPECT_EQ(env.DoStringResult<float>("return interval"), 1000.0f);
    // Puts the shared ping time back to 0 for later tests.
    CommonManager::receivPingTime.store(0);
}

// Covers replacements whose arguments or results need converting: texts handed back through a
// reference, UTF-16 strings, an integer list, an absent text and std::any values.
TEST(LoginBindings, ReplacementSlotsOfMaskingListenersAndTextReads) {
    LuaEnv env;
    LoginBindings::Bind(env);
    env.DoString(R"(
        local patch = require('patch')
        patch.replace('Saroq.CommonManager', 'Filter', function(self, text, deep, checkOnly, trim, rep)
            return true, text .. deep .. tostring(checkOnly) .. tostring(trim) .. rep
        end)
        patch.replace('Saroq.CommonManager', 'KmpFile', function(self, text) return true, '#' .. text end)
        patch.replace('Saroq.CommonManager', 'ExecuteKMP', function(s, p) return #s * 100 + #p end)
        patch.replace('Saroq.CommonManager', 'Next', function(p) return {7, #p} end)
        seen = {}
        patch.replace('Saroq.LoginManager', 'CallBack_LobbyServerConnectResult',
                      function(self, text) seen.lobby = text end)
        patch.replace('Saroq.LoginManager', 'CallBack_onConnectResultFunction',
                      function(self, code) seen.code = code end)
        patch.replace('Saroq.LoginManager', 'GetIP', function(self) return 'patched ip' end)
        patch.replace('Saroq.CharacterManager', 'GetUserName', function(self) return 'patched user' end)
        patch.replace('Saroq.CharacterManager', 'GetUserPSW', function(self) return 'patched psw' end)
        patch.replace('Saroq.CharacterManager', 'GetThridLoginParam', function(self) return 'param' end)
        patch.replace('Saroq.CharacterManager', 'GetRoleName', function() return 'patched name' end)
        patch.replace('Saroq.CharacterManager', 'SetUserName',
                      function(self, name, psw) seen.user = tostring(name) .. '/' .. tostring(psw) end)
    )");
    LoginManager* lm = LoginManager::Instance();
    CharacterManager* c = CharacterManager::Instance();
    EXPECT_EQ(lm->GetIP(), "patched ip");
    EXPECT_EQ(c->GetUserName(), "patched user");
    EXPECT_EQ(c->GetUserPSW(), "patched psw");
    EXPECT_EQ(c->GetThridLoginParam(), "param");
    EXPECT_EQ(CharacterManager::GetRoleName(), "patched name");
    c->SetUserName(std::string("eve"), std::nullopt);  // an absent text reaches the replacement as nil
    EXPECT_EQ(env.DoStringResult<std::string>("return seen.user"), "eve/nil");
    CommonManager* cm = CommonManager::Instance();
    std::string out;
    // The replacement returns two values: the first becomes the result and the second fills out.
    // It joins its arguments in order, 'ab', 2, true, false and '*', so a swapped or lost argument
    // would change the text.
    EXPECT_TRUE(cm->Filter("ab", out, 2, true, false, "*"));
    EXPECT_EQ(out, "ab2truefalse*");
    std::string text = "xy";
    // Here one string is both input and output: 'xy' goes in and the second returned value, '#xy',
    // replaces it.
    EXPECT_TRUE(cm->KmpFile(text));
    EXPECT_EQ(text, "#xy");
    // The script gets the UTF-16 texts as Lua strings of length 3 and 2, so the result is 3 * 100
    // + 2 = 302. In the next check the Lua table {7, 4} becomes a vector in the same order.
    EXPECT_EQ(CommonManager::ExecuteKMP(u"abc", u"de"), 302);
    EXPECT_EQ(CommonManager::Next(u"abcd"), (std::vector<int32_t>{7, 4}));
    // The callbacks take a std::any, and the value inside must reach Lua as its own type: a string
    // in the first, the integer -2 in the second.
    lm->CallBack_LobbyServerConnectResult(std::any(std::string("TimeOut")));
    lm->CallBack_onConnectResultFunction(std::any(-2));
    EXPECT_EQ(env.DoStringResult<std::string>("return seen.lobby"), "TimeOut");
    EXPECT_EQ(env.DoStringResult<int>("return seen.code"), -2);
    // With the environment gone the C++ bodies answer again: 'c' is found at index 2 of 'abc',
    // where the replacement would have given 301, and the login parameter is absent instead of
    // 'param'.
    env.Dispose();
    EXPECT_EQ(CommonManager::ExecuteKMP(u"abc", u"c"), 2);
    EXPECT_EQ(c->GetThridLoginParam(), std::nullopt);
}

}  // namespace
