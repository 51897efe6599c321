// The login road against the loopback servers with their scripted fight: once the skill and
// status handlers are started, the fight's replies, pre-fires, statuses, cut, damage number and
// death reach the units and the scripts, and the client's own skill applies and move requests are
// answered by the battle server and played out in turn.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "battle/BattleCommonMoveManager.h"
#include "battle/BattleCommonSkillManager.h"
#include "battle/BattleManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "engine/EngineLog.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/LobbyManager.h"
#include "net/LoginManager.h"
#include "net/MsgSkillRecords.h"
#include "net/NetSettings.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/SkillMsg.pb.h"
#include "tests/net/LoginRoadKit.h"
#include "tests/net/NetTestUtil.h"
#include "tools/lib-netserver/GateBattleServers.h"
#include "units/CActionQueue.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SAction.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

constexpr uint32_t kRole = 90001;
constexpr uint32_t kFirst = 70000, kLast = 70002;

class ScriptedBattleRoad : public ::testing::Test {
protected:
    void SetUp() override {
        gsm = nettest::ResetLoginRoad(scripts);
        // Each callback of the skill and status handlers leaves one line: name(arguments).
        scripts.env.DoString(R"(
            local function rec(name)
              return function(...)
                local t = table.pack(...)
                for i = 1, t.n do t[i] = tostring(t[i]) end
                calls[#calls + 1] = name .. '(' .. table.concat(t, ',', 1, t.n) .. ')'
              end
            end
            SkillManager_PlayerSkillReply = rec('reply')
            SkillActionManager_PlayerOnCutSkill = rec('cut')
            EventManager_ShowHurt = rec('hurt')
            SkillManager_OnStatusChangeSkillID = rec('change')
        )",
                             "skills.lua");
        CSharpCallLuaUtil::Init(scripts.env);
        auto* data = Saroq::DataConfigManager::Instance();
        data->AddConfigs("dicSkillBaseData", R"([{"nSkillID": 20, "nSkillType": 2},
                                                  {"nSkillID": 30, "nSkillType": 2}])");
        data->AddConfigs("dicSkill_SkillLevelData", R"([
            {"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"], "nSkillDuration": 600},
            {"nSkillID": 30, "nLevel": 1, "strSkillAct": ["attack"], "nSkillDuration": 400}])");
        data->AddConfigs("dicStatusListData", R"([
            {"nStatusID": 500, "nLevel": 1, "dwStatusKeepTime": 1000, "nCounts": 5, "nIfStatusAdvantageous": 1,
             "strSkillChangeStart": {"sPArrs": [{"a": 20, "b": 21}]},
             "strSkillChangeEnd": {"sPArrs": [{"a": 21, "b": 20}]}},
            {"nStatusID": 510, "nLevel": 1, "dwStatusKeepTime": 4000, "nCounts": 1}])");
        data->AddConfigs("dicMonsterData", R"([{"nMonsterID": 3000, "nUseSkill1": 30},
                                               {"nMonsterID": 3001, "nUseSkill1": 30},
                                               {"nMonsterID": 3002, "nUseSkill1": 30}])");
        // The scripts start the battle handlers and the skill handlers.
        Saroq::BattleManager::Instance()->StartUp();
        Saroq::BattleCommonSkillManager::Instance()->StartUp();
    }
    void TearDown() override {
        gsm->CloseAllSocket();
        gsm->ResetReconnectData();
        Saroq::BattleManager::Instance()->ExitBattle();
        Saroq::BattleManager::Instance()->Destroy();
        if (Saroq::BattleCommonSkillManager::HasInstance())
            Saroq::BattleCommonSkillManager::Instance()->Destroy();
        LobbyManager::Instance()->SetLobbyState(false);
        CharacterManager::SetRoleID(0);
        CSharpCallLuaUtil::ClearFuncation();
        for (const char* t :
             {"dicSkillBaseData", "dicSkill_SkillLevelData", "dicStatusListData", "dicMonsterData"})
            Saroq::DataConfigManager::Instance()->AddConfigs(t, "[]");
        servers.reset();
    }

    void Connect(int stepMs) {
        netserver::GateBattleOptions o;
        o.startByte = NetSettings::ScramblerStartByte();
        o.sightSnapshots = 3;
        o.scriptedBattle = true;
        o.battle.stepMs = stepMs;
        servers = std::make_unique<netserver::GateBattleServers>(o);
        LoginManager::Instance()->ConnectGateServer("127.0.0.1", servers->GatePort(),
                                                    static_cast<int>(o.world));
    }
    // Collects the callbacks' lines while the hub runs.
    bool Pump(const std::function<bool()>& done) {
        return nettest::PumpUntil([&] {
            Collect();
            return done();
        });
    }
    void Collect() {
        std::string taken = scripts.Take();
        for (size_t at = 0; at < taken.size();) {
            size_t end = taken.find(' ', at);
            if (end == std::string::npos) end = taken.size();
            if (end > at) calls.push_back(taken.substr(at, end - at));
            at = end + 1;
        }
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& c : calls) n += c == line;
        return n;
    }
    ClientCharacter* Unit(uint32_t id) { return ClientCharacterManager::Instance()->GetClientCharacter(id); }
    static bool HasStatus(ClientCharacter* u, int32_t status) {
        if (u == nullptr) return false;
        for (const SPlayerStatusDataOfClient* s : u->GetStatusMgr()->Statuses())
            if (s->nStatusID == status) return true;
        return false;
    }
    // The skill actions of `skill` on the unit's queue (not its hits).
    static std::vector<const SAction*> SkillActions(ClientCharacter* u, uint32_t skill) {
        std::vector<const SAction*> out;
        CActionQueue* q = u ? u->GetActionQueue() : nullptr;
        for (size_t i = 0; q != nullptr && i < q->Count(); ++i) {
            const SAction* a = q->At(i);
            if (a->stType == Act_SkillAction && a->skillactioninfo->unSkillID == skill) out.push_back(a);
        }
        return out;
    }

    GameSocketManager* gsm = nullptr;
    std::unique_ptr<netserver::GateBattleServers> servers;
    nettest::Scripts scripts;
    std::vector<std::string> calls;
};

TEST_F(ScriptedBattleRoad, TheFightReachesTheUnitsAndTheScripts) {
    Connect(25);
    // Watched while the fight runs: the main role's status is there between its start and finish.
    bool roleStatusSeen = false;
    uint64_t roleStatusDuration = 0;
    ASSERT_TRUE(Pump([&] {
        if (ClientCharacter* role = Unit(kRole); HasStatus(role, 500)) {
            roleStatusSeen = true;
            roleStatusDuration = role->GetStatusMgr()->Statuses().front()->nDurationTime;
        }
        ClientCharacter* last = Unit(kLast);
        return servers->Scripted()->Finished() && last != nullptr && last->IsDead();
    })) << ::testing::PrintToString(calls);

    // The role's replies queued its skill actions with the reply's targets in them (nothing runs
    // them here: no unit updates); the cut took the first of them away again.
    ClientCharacter* role = Unit(kRole);
    ASSERT_NE(role, nullptr);
    const auto fires = SkillActions(role, 20);
    ASSERT_FALSE(fires.empty());
    const SkillMsg::SSkillReply& reply = *fires.back()->skillactioninfo->stSkillReply;
    std::set<uint32_t> targets;
    for (const auto& t : reply.vtargetpeople()) targets.insert(t.uplayerid());
    EXPECT_EQ(targets, (std::set<uint32_t>{kFirst, kFirst + 1, kLast}));
    // Queued: the pre-fire's wind-up and the two replies' fires; the cut took the first action of
    // the skill (the wind-up) away again.
    ASSERT_EQ(fires.size(), 2u);
    for (const SAction* a : fires) EXPECT_EQ(a->skillactioninfo->eActionType, eSkillActionType_Fire);
    // The monster's pre-fire and skill reply queued its common attack: a wind-up, then the fire.
    const auto attacks = SkillActions(Unit(kFirst), 30);
    ASSERT_EQ(attacks.size(), 2u);
    EXPECT_EQ(attacks[0]->skillactioninfo->eActionType, eSkillActionType_PreFire);
    EXPECT_EQ(attacks[1]->skillactioninfo->eActionType, eSkillActionType_Fire);
    EXPECT_EQ(attacks[1]->skillactioninfo->stSkillReply->vtargetpeople(0).uplayerid(), kRole);
    // Hit points from the replies' entries: two hits of 120 each.
    EXPECT_FLOAT_EQ(Unit(kFirst)->GetAttribute(CharAttr_HP), 500.0f - 2 * 120.0f);

    // Statuses: the role's started, updated and finished; the monster's still runs.
    EXPECT_TRUE(roleStatusSeen);
    EXPECT_EQ(roleStatusDuration, 5000u);
    EXPECT_FALSE(HasStatus(role, 500));
    EXPECT_TRUE(HasStatus(Unit(kFirst), 510));

    // The scripts heard every callback of the handlers, with the values the server sent.
    EXPECT_EQ(Count("reply(20)"), 2u);
    EXPECT_EQ(Count("cut(90001)"), 1u);
    EXPECT_EQ(Count("change(20,21,5000,0,500)"), 1u);
    EXPECT_EQ(Count("change(20,21,5000,1,500)"), 1u);
    EXPECT_EQ(Count("change(21,20,5000,2,500)"), 1u);
    EXPECT_EQ(Count("hurt(90001,70000,20,1,120,16)"), 2u);  // the role's fights
    EXPECT_EQ(Count("hurt(70000,90001,30,1,120,16)"), 1u);  // the monster's attack on the role
    EXPECT_EQ(Count("hurt(70000,90001,20,1,60,0,1)"), 1u);  // the damage message
    EXPECT_FALSE(Unit(kFirst)->IsDead());
    EXPECT_TRUE(gsm->GetSocket(1)->IsConnceted());
}

TEST_F(ScriptedBattleRoad, TheClientsRequestsAreAnswered) {
    Connect(5);
    ASSERT_TRUE(
        Pump([&] { return servers->Scripted()->Finished() && Unit(kLast) && Unit(kLast)->IsDead(); }));
    Saroq::BattleCommonSkillManager* skills = Saroq::BattleCommonSkillManager::Instance();
    ClientCharacter* role = Unit(kRole);
    const size_t before = SkillActions(role, 20).size();

    // A skill apply gets a reply on the units still alive: the role queues one more skill action.
    skills->SkillApply(0, 20, 14.0f, 30.0f, 1.0f, 0.0f);
    ASSERT_TRUE(Pump([&] { return Count("reply(20)") == 3; })) << ::testing::PrintToString(calls);
    const auto fires = SkillActions(role, 20);
    ASSERT_EQ(fires.size(), before + 1);
    EXPECT_EQ(fires.back()->skillactioninfo->stSkillReply->vtargetpeople_size(),
              2);  // the dead one is left out

    // A skill the server refuses changes nothing on the client.
    skills->SkillApply(0, 0, 14.0f, 30.0f, 1.0f, 0.0f);
    ASSERT_TRUE(Pump([&] { return servers->Scripted()->Sent().count("refused skill reply (11005)") == 1; }));
    nettest::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    Collect();
    EXPECT_EQ(Count("reply(20)") + Count("reply(0)"), 3u);
    EXPECT_EQ(SkillActions(role, 20).size(), before + 1);

    // A move request is answered with a server path, which the role's path follower takes.
    Saroq::BattleCommonMoveManager::RoleMoveToTarget(15.0f, 32.0f, role->GetPositionX(),
                                                     role->GetPositionZ());
    ASSERT_TRUE(Pump([&] { return role->GetMoveCtrl()->IsMoving(); }));

    const auto received = servers->Scripted()->Received();
    EXPECT_EQ(received.at("skill apply (11002)"), 2);
    EXPECT_EQ(received.at("move request (27111)"), 1);
    const auto sent = servers->Scripted()->Sent();
    EXPECT_EQ(sent.at("skill reply (11005)"), 3);
    EXPECT_EQ(sent.at("move list (27105)"), 1);
    // The exit report: one line per kind.
    const auto report = servers->Scripted()->Report();
    EXPECT_NE(std::find(report.begin(), report.end(), "received move request (27111): 1"), report.end());
    EXPECT_NE(std::find(report.begin(), report.end(), "sent death (1155): 1"), report.end());
}

// A record behind its length field, as the battle server frames the decoded ones.
std::vector<uint8_t> Wrapped(const google::protobuf::MessageLite& rec, bool wideLength) {
    const std::string bytes = rec.SerializeAsString();
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(bytes.size()));
    if (wideLength) out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TEST_F(ScriptedBattleRoad, BadRecordsChangeNothingAndKeepTheLinkUp) {
    Connect(5);
    ASSERT_TRUE(
        Pump([&] { return servers->Scripted()->Finished() && Unit(kLast) && Unit(kLast)->IsDead(); }));
    std::vector<std::string> errors;
    const int listener =
        EngineLog::addListener([&](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(text);
        });
    ClientCharacter* role = Unit(kRole);
    const size_t before = SkillActions(role, 20).size();
    std::shared_ptr<netserver::Connection> link = servers->Battle().Latest();
    ASSERT_NE(link, nullptr);

    // A reply naming only units that are not in sight: the role still casts; nobody else is made.
    SkillMsg::SSkillReply reply;
    reply.set_uskillid(20);
    reply.set_uskilllevel(1);
    reply.set_uactiontype(2);
    for (uint32_t id : {99998u, 99999u}) {
        auto* t = reply.add_vtargetpeople();
        t->set_uplayerid(id);
        t->set_nhurt(50);
        t->set_ncurhp(10);
    }
    ASSERT_TRUE(link->Send({kRole, MSG_SKILL_REPLY, 0, Wrapped(reply, true)}));
    // A pre-fire of a skill with no table row: nothing is queued.
    SkillMsg::SSkillPreFire fire;
    fire.set_uskillid(999);
    fire.set_uskilllevel(1);
    ASSERT_TRUE(link->Send({kRole, MSG_SKILL_S2C_PREFIRE, 0, Wrapped(fire, false)}));
    // A status with a huge time left: added, its start wrapped as the server counts it.
    SkillMsg::SStatusNotice status;
    status.set_ustatus(510);
    status.set_ustatuslevel(1);
    status.set_ulasttime(0xFFFFFFFFu);
    ASSERT_TRUE(link->Send({kRole, MSG_SKILL_NOTIFYSTATUS, 0, Wrapped(status, false)}));
    // Fixed records cut short: ignored, one log line each.
    ASSERT_TRUE(link->Send({kRole, MSG_SKILL_CUT, 0, {20, 0, 1}}));
    ASSERT_TRUE(link->Send({kRole, MSG_SKILL_S2C_SHOWDAMAGE, 0, {1, 2, 3}}));
    ASSERT_TRUE(link->Send({kFirst, MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, 0, {1}}));
    // Then a sound damage number: the link still carries the fight.
    MsgShowDamage damage;
    damage.uiTargetID = kRole;
    damage.iDamange = 7;
    damage.uiSkillID = 20;
    damage.uiSkillLevel = 1;
    damage.ID = kFirst;
    WriteSteamBuff w;
    w.OnInit();
    damage.WriteToByteStreamBuff(w);
    BytesPtr body = w.ToArray();
    ASSERT_TRUE(
        link->Send({kRole, MSG_SKILL_S2C_SHOWDAMAGE, 0, std::vector<uint8_t>(body->begin(), body->end())}));
    ASSERT_TRUE(Pump([&] { return Count("hurt(70000,90001,20,1,7,0,0)") == 1; }))
        << ::testing::PrintToString(calls);
    EngineLog::removeListener(listener);

    EXPECT_EQ(SkillActions(role, 20).size(), before + 1);
    EXPECT_EQ(SkillActions(role, 999).size(), 0u);
    EXPECT_EQ(Unit(99998), nullptr);
    EXPECT_EQ(Unit(99999), nullptr);
    EXPECT_TRUE(HasStatus(role, 510));
    size_t cutShort = 0;
    for (const std::string& e : errors) cutShort += e.find("cut short") != std::string::npos;
    EXPECT_EQ(cutShort, 3u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(gsm->GetSocket(1)->IsConnceted());
}

}  // namespace
