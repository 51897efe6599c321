// A script that keeps a unit it looked up, over the loopback login road: once the unit leaves
// sight its object reads as nil, also after its record was taken for the next monster, and after
// the battle exit freed the pools.
#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "net/CSnapShotRecords.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginManager.h"
#include "net/NetSettings.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "tests/net/LoginRoadKit.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterManagerBindings.h"

namespace {

std::vector<uint8_t> MonsterSnapshot(uint32_t index) {
    WriteSteamBuff w;
    w.OnInit();
    CSnapShotBaseData base;
    base.m_uType = eCharType_Monster;
    base.m_strName = "late" + std::to_string(index);
    base.m_uPosX = 500;
    base.m_uPosY = 600;
    base.WriteToByteStreamBuff(w);
    CSnapShotMonsterData mon;
    mon.m_ucLevel = 1;
    mon.m_unHP = mon.m_unHPMax = 100;
    mon.m_unMonsterID = 4000 + index;
    mon.m_uSide = 2;
    mon.WriteToByteStreamBuff(w);
    w.Write_uShort(0);  // no running statuses
    BytesPtr b = w.ToArray();
    return std::vector<uint8_t>(b->begin(), b->end());
}

class KeptUnitRoad : public ::testing::Test {
protected:
    void SetUp() override {
        gsm = nettest::ResetLoginRoad(scripts);
        ClientCharacterBindings::Bind(scripts.env);
        ClientCharacterManagerBindings::Bind(scripts.env);
        // The game script's habit: look the unit up when it enters sight and keep it.
        scripts.env.DoString(R"(
            kept = {}
            function EventManager_PlayerEnterMySight(id)
              kept[id] = ClientCharacterManager.Instance():GetClientCharacter(id)
            end
            function KeptId(id) local u = kept[id]; if u == nil then return -1 end; return u.ID or 0 end
        )",
                             "kept.lua");
        CSharpCallLuaUtil::Init(scripts.env);
        Saroq::BattleManager::Instance()->StartUp();

        netserver::GateBattleOptions o;
        o.startByte = NetSettings::ScramblerStartByte();
        o.sightSnapshots = 2;
        servers = std::make_unique<netserver::GateBattleServers>(o);
        LoginManager::Instance()->ConnectGateServer("127.0.0.1", servers->GatePort(),
                                                    static_cast<int>(o.world));
        ASSERT_TRUE(nettest::PumpUntil([&] { return Registry()->GetClientCharacter(70001) != nullptr; }));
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
    static ClientCharacterManager* Registry() { return ClientCharacterManager::Instance(); }
    int64_t KeptId(uint32_t id) {
        return scripts.env.DoStringResult<int64_t>("return KeptId(" + std::to_string(id) + ")");
    }
    void Send(uint32_t id, uint16_t type, std::vector<uint8_t> body) {
        ASSERT_TRUE(servers->Battle().Latest()->Send({id, type, 0, std::move(body)}));
    }

    GameSocketManager* gsm = nullptr;
    std::unique_ptr<netserver::GateBattleServers> servers;
    nettest::Scripts scripts;
};

TEST_F(KeptUnitRoad, AKeptUnitReadsNilOnceItLeftSightAndItsRecordServesAnother) {
    ClientCharacter* record = Registry()->GetClientCharacter(70000);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(KeptId(70000), 70000);

    Send(70000, MSG_EXITMYSIGHT, {});
    ASSERT_TRUE(nettest::PumpUntil([&] { return Registry()->GetClientCharacter(70000) == nullptr; }));
    EXPECT_EQ(KeptId(70000), 0);  // its fields read nil
    EXPECT_EQ(KeptId(70001), 70001);

    // Later monsters come until one is given the record the first one had.
    uint32_t reusedBy = 0;
    for (uint32_t i = 0; i < 64 && reusedBy == 0; ++i) {
        const uint32_t id = 80000 + i;
        Send(id, MSG_NPC_ENTERMYSIGHT, MonsterSnapshot(i));
        ASSERT_TRUE(nettest::PumpUntil([&] { return Registry()->GetClientCharacter(id) != nullptr; })) << id;
        if (Registry()->GetClientCharacter(id) == record) reusedBy = id;
    }
    ASSERT_NE(reusedBy, 0u);
    EXPECT_EQ(KeptId(reusedBy), reusedBy);
    EXPECT_EQ(KeptId(70000), 0) << "the kept object reads the unit that took its record";
    // Calling a method on it is the destroyed-object error, not a call on the new unit.
    EXPECT_THROW(scripts.env.DoString("kept[70000]:SetName('x')"), LuaException);
    EXPECT_NE(record->GetName(), "x");
}

TEST_F(KeptUnitRoad, KeptUnitsReadNilAfterTheBattleExitFreedThePools) {
    EXPECT_EQ(KeptId(70001), 70001);
    Saroq::BattleManager::Instance()->ExitBattle();
    // The records are freed with their pools: reading them must not touch that memory.
    EXPECT_EQ(KeptId(70000), 0);
    EXPECT_EQ(KeptId(70001), 0);
    EXPECT_EQ(scripts.env.DoStringResult<std::string>("return tostring(kept[70001])"),
              "ClientCharacter: destroyed");
}

}  // namespace
