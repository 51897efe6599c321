// The login road against the loopback gate and battle servers, as far as the units the battle
// server reports in sight: once the battle handlers are started, the snapshots sent after the map
// change become registered units beside the main role.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "battle/BattleManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/Tool.h"
#include "net/CharacterManager.h"
#include "net/CommonManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginManager.h"
#include "net/MatchManager.h"
#include "net/NetSettings.h"
#include "platform/PlatformManager.h"
#include "tests/net/LoginRoadKit.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace {

class SightRoad : public ::testing::Test {
protected:
    void SetUp() override {
        gsm = nettest::ResetLoginRoad(scripts);
        scripts.env.DoString(R"(
            function EventManager_PlayerEnterMySight(unit) calls[#calls + 1] = 'sight' end
        )",
                             "sight.lua");
        CSharpCallLuaUtil::Init(scripts.env);
        // The scripts start the battle handlers.
        Saroq::BattleManager::Instance()->StartUp();
    }
    void TearDown() override {
        gsm->CloseAllSocket();
        gsm->ResetReconnectData();
        Saroq::BattleManager::Instance()->ExitBattle();
        Saroq::BattleManager::Instance()->Destroy();
        LobbyManager::Instance()->SetLobbyState(false);
        CharacterManager::SetRoleID(0);
        CSharpCallLuaUtil::ClearFuncation();
        servers.reset();
    }

    GameSocketManager* gsm = nullptr;
    std::unique_ptr<netserver::GateBattleServers> servers;
    nettest::Scripts scripts;
    std::string log;
};

TEST_F(SightRoad, SnapshotsAfterTheMapChangeBecomeUnits) {
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    o.sightSnapshots = 3;
    servers = std::make_unique<netserver::GateBattleServers>(o);
    LoginManager::Instance()->ConnectGateServer("127.0.0.1", servers->GatePort(), static_cast<int>(o.world));

    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    ASSERT_TRUE(nettest::PumpUntil([&] {
        log += scripts.Take() + " ";
        return registry->GetClientCharacter(70002) != nullptr;
    })) << log;
    for (uint32_t i = 0; i < 3; ++i) {
        ClientCharacter* u = registry->GetClientCharacter(70000 + i);
        ASSERT_NE(u, nullptr) << i;
        EXPECT_TRUE(u->IsMonster());
        EXPECT_EQ(u->GetProfession(), 3000 + i);
        EXPECT_EQ(u->GetName(), "monster" + std::to_string(i));
        EXPECT_FLOAT_EQ(u->GetPositionX(), 10.0f + i);
        EXPECT_FLOAT_EQ(u->GetPositionZ(), 20.0f);
    }
    // The main role is there too, under its own id, and the scripts heard of each unit.
    EXPECT_EQ(registry->GetClientCharacter(90001), registry->GetMainRole());
    log += scripts.Take();
    size_t seen = 0;
    for (size_t at = log.find("sight"); at != std::string::npos; at = log.find("sight", at + 1)) ++seen;
    EXPECT_GE(seen, 3u) << log;

    // Leaving the battle takes them away again.
    Saroq::BattleManager::Instance()->ExitBattle();
    EXPECT_EQ(registry->GetClientCharacter(70000), nullptr);
    EXPECT_FALSE(Saroq::BattleManager::bConnectBattleServer.load());
}

}  // namespace
