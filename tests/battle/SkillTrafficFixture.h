#pragma once
// The skill manager's handlers fed the way the battle link feeds them: a frame body as the server
// writes it, the receive thread's decoding of the protocol-buffers wrappers, then the handler the
// manager registered for the type, with the buffer the hub would build. Skill rows, the units of
// the move-handler fixture and a Lua environment recording the skill callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleCommonSkillManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "net/MsgSkillRecords.h"
#include "net/SocketManager.h"
#include "net/proto/SkillMsg.pb.h"
#include "net/sSocketData.h"
#include "tests/battle/MoveHandlersFixture.h"
#include "tests/units/RecordedCalls.h"
#include "units/CActionQueue.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/SAction.h"
#include "units/SkillActionBindings.h"

// An effect the tests register to stand for a unit's wind-up effect.
class WindUpEffect : public EffectBase {};

class SkillTraffic : public MoveHandlersFixture {
protected:
    static constexpr uint32_t kPet = 900;

    void SetUp() override {
        MoveHandlersFixture::SetUp();
        InstallBattleProtoDecoder();
        SkillActionBindings::Bind(env);
        std::string lua =
            "calls = {}\nlocal function rec(name)\n"
            "  return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end\n"
            "end\n";
        const std::pair<eGameLUAInteractionType, const char*> recorded[] = {
            {eGameLUAInteractionType::ePlayerSkillReply, "reply"},
            {eGameLUAInteractionType::ePlayerOnCutSkill, "cut"},
            {eGameLUAInteractionType::eShowHurt, "hurt"},
            {eGameLUAInteractionType::eOnSkillPreFire, "prefire"},
            {eGameLUAInteractionType::eOnStatusChangeSkillID, "change"},
        };
        for (const auto& [id, name] : recorded)
            lua += std::string(CSharpCallLuaUtil::ScriptFunctionName(id)) + " = rec('" + name + "')\n";
        env.DoString(lua, "skill_calls.lua");
        CSharpCallLuaUtil::Init(env);
        // 10: the monster's common attack; 20: a plain skill; 22: a skill whose hits land without a
        // caster action; 30: a skill with a base row and no level row.
        Saroq::DataConfigManager::Instance()->AddConfigs("dicSkillBaseData", R"([
            {"nSkillID": 10, "nCommonAttack": 1, "nSkillType": 1},
            {"nSkillID": 20, "nSkillType": 2},
            {"nSkillID": 22, "nSkillType": 22},
            {"nSkillID": 30, "nSkillType": 2}])");
        Saroq::DataConfigManager::Instance()->AddConfigs("dicSkill_SkillLevelData", R"([
            {"nSkillID": 10, "nLevel": 1, "strSkillAct": ["attack"], "nSkillShakeTime": 100},
            {"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"], "strTargetEffect_Male": "hit",
             "nSkillDuration": 500},
            {"nSkillID": 20, "nLevel": 2, "strSkillAct": ["spell"], "nSkillDuration": 500},
            {"nSkillID": 22, "nLevel": 1, "strSkillEffect_Male": "trace22"}])");
        monster->m_uCommonAttackSkillID = 10;
        pet = registry->GetOrCreateClientCharacter(kPet, 0x80);
        GameSocketManager::Instance();  // the sockets' message processors, as at start-up
        skills = Saroq::BattleCommonSkillManager::Instance();
        skills->StartUp();
        Calls();
    }
    void TearDown() override {
        if (Saroq::BattleCommonSkillManager::HasInstance())
            Saroq::BattleCommonSkillManager::Instance()->Destroy();
        if (CEffectManager::HasInstance()) CEffectManager::Instance()->ClearAllEffect();
        MoveHandlersFixture::TearDown();
    }

    // A frame of `type` for header id `id`: decoded as the battle receive thread decodes it, then
    // handed to the registered handler in the buffer the hub makes.
    void Wire(int type, uint32_t id, std::vector<uint8_t> body) {
        const MsgOperator::ProcesserHandle* h = skills->msgOperator.Find(type);
        ASSERT_NE(h, nullptr) << type;
        sEvent_NetMessageData event;
        event._eventType = type;
        event._eventData = MakeBytes(std::move(body));
        SocketManager::PreProcessProto(event);
        auto b = std::make_unique<ReadSteamBuff>(event._eventData);
        b->protodata = event._proto;
        b->SetID(id);
        b->SetType(type);
        h->_handle(b.get());
    }
    // A protocol-buffers record behind its wrapper's length field (2 bytes for skill replies,
    // 1 for status notices and pre-fires).
    static std::vector<uint8_t> Wrapped(const google::protobuf::MessageLite& record, int lengthBytes) {
        const std::string payload = record.SerializeAsString();
        std::vector<uint8_t> out;
        out.push_back(static_cast<uint8_t>(payload.size()));
        if (lengthBytes == 2) out.push_back(static_cast<uint8_t>(payload.size() >> 8));
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    struct Target {
        uint32_t id;
        int32_t hurt = 0;
        int32_t hp = 0;
        uint32_t flag = 0;
    };
    static SkillMsg::SSkillReply Reply(uint32_t skill, uint32_t level,
                                       std::initializer_list<Target> targets) {
        SkillMsg::SSkillReply r;
        r.set_uskillid(skill);
        r.set_uskilllevel(level);
        r.set_ureplayid(41);
        r.set_uactiontype(MsgSkillReply::eDealBoth);  // the action and its hits
        for (const Target& t : targets) {
            auto* e = r.add_vtargetpeople();
            e->set_uplayerid(t.id);
            e->set_nhurt(t.hurt);
            e->set_ncurhp(t.hp);
            e->set_ueffectflag(t.flag);
        }
        return r;
    }
    void SendReply(uint32_t attacker, const SkillMsg::SSkillReply& r, int type = MSG_SKILL_REPLY) {
        Wire(type, attacker, Wrapped(r, 2));
    }
    void SendPreFire(uint32_t unit, uint32_t skill, uint32_t level, uint32_t dirX, uint32_t dirY,
                     uint32_t target, uint32_t changeDir = 1) {
        SkillMsg::SSkillPreFire p;
        p.set_uskillid(skill);
        p.set_uskilllevel(level);
        p.set_udirx(dirX);
        p.set_udiry(dirY);
        p.set_utargetid(target);
        p.set_uchangedir(changeDir);
        Wire(MSG_SKILL_S2C_PREFIRE, unit, Wrapped(p, 1));
    }
    void SendCut(uint32_t unit, uint16_t skill, uint8_t reason, uint32_t attacker) {
        Wire(MSG_SKILL_CUT, unit,
             Body().Put<uint16_t>(skill).Put<uint8_t>(reason).Put<uint32_t>(unit).Put<uint32_t>(attacker));
    }
    // A live effect of `skill` kept as the unit's wind-up effect.
    uint32_t WindUpOf(ClientCharacter& unit, uint32_t skill) {
        CEffectManager* fx = CEffectManager::Instance();
        if (!fx->m_idHelper) fx->m_idHelper.emplace(CEffectManager::kIdLimit);  // as its start-up makes it
        EffectBase* e = ClassObjPool<WindUpEffect>::Get();
        e->setSkillID(skill);
        const uint32_t id = fx->RegisterEffect(e);
        unit.SetPrefireID(id);
        return id;
    }
    static CActionQueue& Q(ClientCharacter* u) { return *u->GetActionQueue(); }
    static SSkillAction* SkillAt(ClientCharacter* u, size_t i) {
        SAction* e = Q(u).At(i);
        return e != nullptr ? e->skillactioninfo : nullptr;
    }
    static SBeAttacked* HitAt(ClientCharacter* u, size_t i) {
        SAction* e = Q(u).At(i);
        return e != nullptr ? e->beattackedinfo : nullptr;
    }
    void ClearQueues() {
        for (ClientCharacter* u : {static_cast<ClientCharacter*>(role), player, monster, tower, pet})
            Q(u).Clear();
    }
    std::string Calls() { return TakeRecordedCalls(env); }

    Saroq::BattleCommonSkillManager* skills = nullptr;
    ClientCharacter* pet = nullptr;
};
