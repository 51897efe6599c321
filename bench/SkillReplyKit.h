#pragma once
// What the skill-reply benchmarks share: the skill's table rows, a caster with five targets, and
// their five-target skill reply record.
#include <cstdint>

#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace benchskill {

constexpr uint32_t kCaster = 10;
constexpr int kTargets = 5;

struct Fighters {
    ClientCharacter* caster = nullptr;
    ClientCharacter* targets[kTargets] = {};
};

// Skill 20's rows, the game clock at 1 s, and the units (the caster a hero, the targets monsters).
inline Fighters SetUpSkillScene() {
    auto* data = Saroq::DataConfigManager::Instance();
    data->AddConfigs("dicSkillBaseData", R"([{"nSkillID": 20, "nSkillType": 2}])");
    data->AddConfigs("dicSkill_SkillLevelData", R"([{"nSkillID": 20, "nLevel": 1, "strSkillAct": ["spell"],
        "strTargetEffect_Male": "hit", "strSkillEffect_Male": "trace", "nSkillDuration": 600}])");
    TimeManager::Instance()->m_uAccTime = 1000;
    TimeManager::Instance()->m_fAccTime = 1000;
    ClientCharacterManager* m = ClientCharacterManager::Instance();
    Fighters f;
    f.caster = m->GetOrCreateClientCharacter(kCaster, 0x40);
    for (int i = 0; i < kTargets; ++i)
        f.targets[i] = m->GetOrCreateClientCharacter(kCaster + 1 + static_cast<uint32_t>(i), 0x10);
    return f;
}

// Skill 20 at level 1, action type 2 (the caster's action, then its hits), hitting the five
// targets; the attacker is left for the caller (the battle wrapper names it on the wire).
inline SkillMsg::SSkillReply FiveTargetReply() {
    SkillMsg::SSkillReply r;
    r.set_uskillid(20);
    r.set_uskilllevel(1);
    r.set_uactiontype(2);
    r.set_ureplayid(1234);
    r.set_nskillposx(12000);
    r.set_nskillposy(8000);
    r.set_nsrcposx(10000);
    r.set_nsrcposy(7000);
    for (int i = 0; i < kTargets; ++i) {
        auto* t = r.add_vtargetpeople();
        t->set_uplayerid(kCaster + 1 + static_cast<uint32_t>(i));
        t->set_nhurt(100 + i);
        t->set_ncurhp(900 - i);
        t->set_ueffectflag(16);
    }
    return r;
}

}  // namespace benchskill
