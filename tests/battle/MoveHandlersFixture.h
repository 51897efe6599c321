#pragma once
// Statuses 18569 (keyboard movement), 301 feared, 302 confused, 303 forced to attack, 304 fixed.
// Registry units (the main role 500, a player 600, a monster 700, a tower 800), a real Lua
// environment recording callback 42 as "joy(arg)", the movement bindings for replacements, and a
// real battle server on loopback that records what the client sends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleBindings.h"
#include "battle/BattleCommonMoveManager.h"
#include "battle/BattleManager.h"
#include "battle/GameVideoManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/DataConfigManager.h"
#include "lua/LuaClass.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/NetBytes.h"
#include "net/NetSettings.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "tests/net/NetTestUtil.h"
#include "tests/units/ClientCharacterFixture.h"
#include "tools/lib-netserver/TestNetServer.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

class MoveHandlersFixture : public ClientCharacterFixture {
protected:
    static constexpr uint32_t kRole = 500, kPlayer = 600, kMonster = 700, kTower = 800;
    // A status type that does not exist on the wire: the end mark of what a test sent.
    static constexpr int kMark = 65000;

    void SetUp() override {
        ClientCharacterFixture::SetUp();
        BattleBindings::Bind(env);
        LuaClass<ClientCharacter>(env, "ClientCharacter");
        env.DoString(
            std::string("joys = {} function ") +
            CSharpCallLuaUtil::ScriptFunctionName(eGameLUAInteractionType::eResetJoystickPanelLastTime) +
            "(a) joys[#joys + 1] = 'joy(' .. tostring(a) .. ')' end");
        CSharpCallLuaUtil::Init(env);
        Saroq::DataConfigManager::Instance()->AddConfigs("dicStatusListData", R"([
            {"nStatusID": 18569, "nLevel": 1},
            {"nStatusID": 301, "nLevel": 1, "strEffectType": [19]},
            {"nStatusID": 302, "nLevel": 1, "strEffectType": [16]},
            {"nStatusID": 303, "nLevel": 1, "strEffectType": [7]},
            {"nStatusID": 304, "nLevel": 1, "strEffectType": [1]}
        ])");

        registry = ClientCharacterManager::Instance();
        role = registry->GetMainRole();
        role->SetID(kRole);
        registry->InitMainRole();
        CharacterManager::SetRoleID(kRole);
        player = registry->GetOrCreateClientCharacter(kPlayer, 0x41);
        monster = registry->GetOrCreateClientCharacter(kMonster, 0x10);
        tower = registry->GetOrCreateClientCharacter(kTower, 0x2010);
        for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player, monster, tower}) {
            u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
            u->SetPosition(0.0f, 0.0f, 0.0f);
        }
        Steering(false);
        Saroq::GameVideoManager::bDrive.store(false);
        pre = Saroq::PreMoveMgr::Instance();
        pre->m_bClientMoveControl = false;
        pre->m_serverControlRightOverTime = 0;
        pre->m_skillCastPreStopTimeout = 0;
        pre->m_skillID = 0;
        manager = Saroq::BattleCommonMoveManager::Instance();
        manager->StartUp();
    }
    void TearDown() override {
        GameSocketManager::Instance()->CloseAllSocket();
        server.reset();
        Steering(false);
        Saroq::GameVideoManager::bDrive.store(false);
        statusRecords.clear();
        ClientCharacterFixture::TearDown();  // the units let go of their statuses first
        SPlayerStatusDataOfClient::ClearAllData();
    }

    // Client-steering mode on or off (the account's go-switch flag).
    static void Steering(bool on) { CharacterManager::Instance()->SetGoSwitch(on); }

    // A message of `type` for header id `id`, through the handler the manager registered for it.
    void Deliver(int type, uint32_t id, std::vector<uint8_t> body) {
        const MsgOperator::ProcesserHandle* h = manager->msgOperator.Find(type);
        ASSERT_NE(h, nullptr) << type;
        auto b = std::make_unique<ReadSteamBuff>(MakeBytes(std::move(body)));
        b->SetID(id);
        b->SetType(type);
        h->_handle(b.get());
    }

    // Little-endian body builder.
    struct Body {
        std::vector<uint8_t> bytes;
        template <class T>
        Body& Put(T v) {
            uint8_t raw[sizeof(T)];
            std::memcpy(raw, &v, sizeof(T));
            bytes.insert(bytes.end(), raw, raw + sizeof(T));
            return *this;
        }
        // A position pair as the records read it: y first.
        Body& Pos(int16_t x, int16_t y) { return Put(y).Put(x); }
        operator std::vector<uint8_t>() const { return bytes; }
    };

    // Adds one status of the table above to a unit through its real status manager.
    void AddStatus(ClientCharacter& unit, int32_t id) {
        SPlayerStatusDataOfClient* r = SPlayerStatusDataOfClient::CreatePlayerStatusData();
        r->nStatusID = id;
        r->sLevel = 1;
        r->uiTagetPlayerID = unit.ID();
        ASSERT_TRUE(unit.GetStatusMgr()->AddStatus(r));
        statusRecords.push_back({&unit, r});
    }
    void RemoveStatus(ClientCharacter& unit, int32_t id) {
        for (auto it = statusRecords.begin(); it != statusRecords.end(); ++it)
            if (it->first == &unit && it->second->nStatusID == id) {
                unit.GetStatusMgr()->RemoveStatus(it->second);
                statusRecords.erase(it);
                return;
            }
    }

    std::string Joys() {
        return env.DoStringResult<std::string>("local s = table.concat(joys, ' ') joys = {} return s");
    }

    // The battle link, up before anything is sent.
    void ConnectBattle() {
        server = std::make_unique<netserver::TestNetServer>(NetSettings::ScramblerStartByte());
        GameSocketManager* gsm = GameSocketManager::Instance();
        gsm->ConnectSocket(1, "127.0.0.1", server->Port(), nullptr);
        ASSERT_TRUE(nettest::WaitFor([&] { return gsm->GetSocket(1)->IsConnceted(); }));
        ASSERT_TRUE(server->WaitForConnections(1, std::chrono::seconds(5)));
    }
    // Everything the client sent since the last call, in order: a mark is sent last and awaited.
    std::vector<netserver::Frame> Sent() {
        GameSocketManager::Instance()->SendMsgDataToBattle(ByteStreamBuff::CreateByteStreamBuff(kMark));
        ++marks;
        std::vector<netserver::Frame> out;
        EXPECT_TRUE(nettest::WaitFor([&] {
            size_t n = 0;
            for (const auto& f : server->Frames()) n += f.type == kMark;
            return n == marks;
        }));
        auto all = server->Frames();
        for (size_t i = seen; i < all.size(); ++i)
            if (all[i].type != kMark) out.push_back(all[i]);
        seen = all.size();
        return out;
    }
    std::vector<uint16_t> SentTypes() {
        std::vector<uint16_t> t;
        for (const auto& f : Sent()) t.push_back(f.type);
        return t;
    }

    ClientCharacterManager* registry = nullptr;
    ClientRole* role = nullptr;
    ClientCharacter* player = nullptr;
    ClientCharacter* monster = nullptr;
    ClientCharacter* tower = nullptr;
    Saroq::PreMoveMgr* pre = nullptr;
    Saroq::BattleCommonMoveManager* manager = nullptr;
    std::unique_ptr<netserver::TestNetServer> server;
    size_t seen = 0;
    size_t marks = 0;
    std::vector<std::pair<ClientCharacter*, SPlayerStatusDataOfClient*>> statusRecords;
};

// Reads little-endian values from a sent body in order.
struct BodyReader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    template <class T>
    T Get() {
        T v{};
        if (at + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
};
