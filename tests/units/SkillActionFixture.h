/*
 * Builds the scene that skill tests start from: script callbacks replaced by recorders, skill rows
 * in the config tables, a fixed clock, the main role and three placed units. A test typically
 * builds a server reply with Reply, hands it to the sequencer from Seq, and then looks into a
 * unit's action queue through SkillAt and HitAt. What reaches the script side ends up in the
 * global `calls` list. The clock and the sequencer are singletons shared with the code under test,
 * so SetUp sets the time and TearDown destroys the sequencer.
 */
#pragma once
// Registered units, skill tables and the skill callbacks recorded, for the skill sequencer and the
// units' skill and hit actions.
#include <memory>
#include <string>

#include "net/proto/SkillMsg.pb.h"
#include "tests/units/ClientCharacterManagerFixture.h"
#include "units/CActionQueue.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/SAction.h"
#include "units/SkillSerializer.h"

class SkillActionFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // Each recorder looks up the global `calls` when it runs, so it goes on recording after
        // that list has been swapped for an empty one. table.pack keeps the argument count, so nil
        // arguments are not lost.
        env.DoString(R"(
            local function rec(name)
              return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end
            end
            EventManager_ShowHurt = rec('hurt')
            SkillActionManager_DoSkillAction = rec('skill')
            SkillActionManager_BeAttackAction = rec('hit')
            SkillActionManager_OnSkillPreFire = rec('prefire')
            SkillActionManager_AC_OnSkillPreFireSimulate = rec('simulate')
        )",
                     "skills.lua");
        CSharpCallLuaUtil::Init(env);
        // Skill 10: a projectile common attack; 20: a plain skill; 22: hits only; 28: paired; 40:
        // a knock-up; 50 and 51: a dash and a blink of the caster; 52: special flag 5 (no move).
        Tables().AddConfigs("dicSkillBaseData", R"([
            {"nSkillID": 10, "nCommonAttack": 1, "nSkillType": 1},
            {"nSkillID": 20, "nSkillType": 2},
            {"nSkillID": 21, "nSkillType": 21},
            {"nSkillID": 22, "nSkillType": 22},
            {"nSkillID": 28, "nSkillType": 28},
            {"nSkillID": 40, "nSkillType": 2},
            {"nSkillID": 50, "nSkillType": 2},
            {"nSkillID": 51, "nSkillType": 2},
            {"nSkillID": 52, "nSkillType": 2},
            {"nSkillID": 3510, "nSkillType": 2}])");
        // Each skill above has a row for level 1, and skill 20 also for level 2; a wind-up starts
        // only when both the base row and the level row exist. Skill 10 is a common attack with a
        // shake time of 100, so its wind-up lasts 100 + 200 = 300 ms.
        Tables().AddConfigs("dicSkill_SkillLevelData", R"([
            {"nSkillID": 10, "nLevel": 1, "strSkillAct": ["attack"], "nFlyTime": 0.4, "fSpeed": 8000,
             "nExDataB": 5, "nExDataC": 30, "nExDataD": 40, "strSkillEffect_Male": "trace",
             "strTargetEffect_Male": "hit", "strAttackerEffect_Male": "cast", "strSelPointEffect": "point",
             "nSpeicalSkillFlag": 7, "nSkillDuration": 800, "nSkillActBuffer": 300, "nSkillShakeTime": 100},
            {"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"], "nSkillDuration": 500},
            {"nSkillID": 20, "nLevel": 2, "strSkillAct": ["spell"], "nSkillDuration": 500},
            {"nSkillID": 21, "nLevel": 1},
            {"nSkillID": 22, "nLevel": 1, "strSkillEffect_Male": "trace22", "nFlyTime": 0.3},
            {"nSkillID": 28, "nLevel": 1, "strSkillEffect_Male": "trace28", "nExDataD": 9},
            {"nSkillID": 40, "nLevel": 1, "fJumpHeight": 1.5},
            {"nSkillID": 50, "nLevel": 1, "nSpeicalSkillFlag": 1, "fJumpHeight": 0.5, "nAssaultSpeed": 10},
            {"nSkillID": 51, "nLevel": 1, "nSpeicalSkillFlag": 6},
            {"nSkillID": 52, "nLevel": 1, "nSpeicalSkillFlag": 5},
            {"nSkillID": 3510, "nLevel": 1}])");
        Clock(1000);
        // The role takes id 1 and the units 2 to 4, so a test that adds units should number them
        // from 5.
        role = m->GetMainRole();
        role->SetID(1);
        a = Unit(2, 0x40, 3, 4);
        b = Unit(3, 0x40, 5, 6);
        c = Unit(4, 0x10, 7, 8);
    }
    // Asks HasInstance first, so a test that never used the sequencer has nothing to destroy here.
    void TearDown() override {
        if (SkillSerializer::HasInstance()) SkillSerializer::Instance()->Destory();
        RegistryFixture::TearDown();
    }
    // Sets the integer and the floating-point time together so that they agree; the wind-up, for
    // one, reads the floating-point one. Time stands still between calls.
    void Clock(uint32_t ms) {
        TimeManager::Instance()->m_uAccTime = ms;
        TimeManager::Instance()->m_fAccTime = ms;
    }
    // Registers a unit through Make and places it on the ground plane, with height 0, free to
    // change direction.
    ClientCharacter* Unit(uint32_t id, uint16_t type, float x, float z) {
        ClientCharacter* u = Make(id, type);
        u->SetPosition(x, 0.0f, z);
        u->EnablePlayerProperty(PROPERTY_ENABLE_CHANGDIR);
        return u;
    }
    // One target of a reply; only the id is required, so {3, 50} means unit 3 hurt by 50 with no
    // flag and a zero feed position.
    struct Hit {
        uint32_t id;
        int32_t hurt = 0;
        uint32_t flag = 0;
        int32_t feedX = 0, feedY = 0;
    };
    // Targets keep the order of the list, and an empty list gives a reply without targets. Each
    // reply carries the same replay id, 77.
    static std::shared_ptr<SkillMsg::SSkillReply> Reply(uint32_t attacker, uint32_t skill, uint32_t level,
                                                        std::initializer_list<Hit> targets,
                                                        uint32_t actionType = 0) {
        auto r = std::make_shared<SkillMsg::SSkillReply>();
        r->set_uattackerid(attacker);
        r->set_uskillid(skill);
        r->set_uskilllevel(level);
        r->set_uactiontype(actionType);
        r->set_ureplayid(77);
        for (const Hit& h : targets) {
            auto* t = r->add_vtargetpeople();
            t->set_uplayerid(h.id);
            t->set_nhurt(h.hurt);
            t->set_ueffectflag(h.flag);
            t->set_nhitfeedposx(h.feedX);
            t->set_nhitfeedposy(h.feedY);
        }
        return r;
    }
    static SkillSerializer& Seq() { return *SkillSerializer::Instance(); }
    static CActionQueue& Q(ClientCharacter* u) { return *u->GetActionQueue(); }
    // Null means either that there is no entry at i or that the entry holds no skill part, as for
    // a hit.
    static SSkillAction* SkillAt(ClientCharacter* u, size_t i) {
        SAction* e = Q(u).At(i);
        return e != nullptr ? e->skillactioninfo : nullptr;
    }
    static SBeAttacked* HitAt(ClientCharacter* u, size_t i) {
        SAction* e = Q(u).At(i);
        return e != nullptr ? e->beattackedinfo : nullptr;
    }

    ClientRole* role = nullptr;
    ClientCharacter *a = nullptr, *b = nullptr, *c = nullptr;
};
