// The scripts' view of the login and role managers: reads through the bindings, and the
// replacement slots of the six managers.
#include <gtest/gtest.h>

#include "lua/LuaEnv.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/CommonRoleManager.h"
#include "net/LobbyManager.h"
#include "net/LoginBindings.h"
#include "net/LoginManager.h"
#include "net/MatchManager.h"

namespace {

TEST(LoginBindings, ScriptsReadAndSetTheRoleValues) {
    LuaEnv env;
    LoginBindings::Bind(env);
    CharacterManager::SetRoleID(777);
    CharacterManager::SetRoleName("勇者");
    CharacterManager::Instance()->SetServerTime(123456789012345ull);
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
    EXPECT_FALSE(env.DoStringResult<bool>("return hasPasswordReader"));
    CharacterManager* c = CharacterManager::Instance();
    EXPECT_EQ(c->GetUserName(), "alice");
    EXPECT_EQ(c->GetUserPSW(), "pw");
    EXPECT_TRUE(c->GetGoSwitch());
    EXPECT_EQ(c->playerLV, 8);
    EXPECT_TRUE(LobbyManager::Instance()->GetLobbyState());
    EXPECT_TRUE(CommonManager::Instance()->GetAttackType());
    LobbyManager::Instance()->SetLobbyState(false);
    CharacterManager::SetRoleID(0);
    CharacterManager::SetRoleName("");
}

TEST(LoginBindings, ReplacementSlotsOfTheSixManagers) {
    LuaEnv env;
    LoginBindings::Bind(env);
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
    MatchManager::Instance()->ReqSyncTime();
    EXPECT_EQ(env.DoStringResult<std::string>("return seenKey"), "sync");
    env.Dispose();  // every slot is cleared with its environment
    EXPECT_EQ(CharacterManager::GetRoleID(), 0u);
    EXPECT_FALSE(LobbyManager::Instance()->GetLobbyState());
    std::string name = LoginManager::Instance()->GetRandomRoleName();
    EXPECT_NE(name.find("n_p"), std::string::npos);
}

}  // namespace
