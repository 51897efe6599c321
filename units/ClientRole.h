#pragma once
// The local player's hero (the main role): the registry builds it once. Adds the player's skill
// list, the parent of the skill-range indicators (kept upright by the late step) and facing
// toward a chosen unit.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/PooledRef.h"
#include "engine/Object.h"
#include "units/ClientPlayer.h"
#include "units/UnitRef.h"

class EffectBase;

// clang-format off
#define CLIENT_ROLE_OPS(X)                                                                               \
    X(InitModelRoot) X(ProcessDir) X(InitTemplateData) X(GetParentObj) X(LateUpdate) X(SetSummonerSkill) \
    X(GetTarget) X(ActiveSkillCircle) X(DeleteAllSkillCircle) X(SetDirTarget) X(CreateSkillCircleIndicator) \
    X(DeleteCircle)
// clang-format on

class ClientRole : public ClientPlayer {
public:
    enum Op { CLIENT_ROLE_OPS(KIND_OP_ENUM) kOpCount };
    static inline LuaPatchTableOf s_patch{"ClientRole", CLIENT_ROLE_OPS(KIND_OP_NAME)};

    bool InitModelRoot() override;
    void ProcessDir() override;
    void InitTemplateData() override;
    SceneObject* GetParentObj() override;
    // Every frame: the indicator parent stays at the unit's origin, unrotated and unscaled.
    void LateUpdate();

    void SetSummonerSkill(int32_t summonSkill1, int32_t summonskill2);
    std::array<int32_t, 10>& GetSkills() { return skills; }
    // The target the scripts set, whatever the skill.
    ClientCharacter* GetTarget(int32_t skillID);
    void SetTarget(ClientCharacter* unit) { target = UnitRef(unit); }
    void ActiveSkillCircle(bool isActive);
    // ---- skill-range indicators (units/ClientRoleIndicators.cpp) ----
    // An indicator effect under the indicator parent, or none. Names without "common/" are looked
    // for among the indicator circles; with checkExist a live indicator of that name is answered.
    EffectBase* CreateSkillCircleIndicator(const std::string& effectName, bool checkExist);
    // Forgets the indicator and deletes its effect.
    void DeleteCircle(EffectBase* effect);
    // Deletes every indicator effect and gives the indicator parent back.
    void DeleteAllSkillCircle();
    // The live indicator of a key, or none.
    EffectBase* GetSkillCircle(const std::string& key) const;
    // Made from the temporary-object pool on first use: under the root (or the parent object),
    // inactive, unscaled.
    SceneObject* IndicatorParent();
    // ---- end of indicators ----
    void SetDirTarget(uint32_t characterId);
    ClientCharacter* GetDirTarget() const { return uNeedUpdateDirTarget.get(); }
    SceneObject* GetSkillCircleIndicatorParent() const;

    // 0-5 the hero's skills, 6-7 the two summoner skills.
    std::array<int32_t, 10> skills{};
    UnitRef target;
    WeakRef<SceneObject> skillCircleIndicatorParent;
    // Indicator key to its effect (a reference that reads null once the effect went back to its
    // pool, so an effect deleted elsewhere is never deleted twice).
    std::map<std::string, PooledRef<EffectBase>> effectDic;
    // Kept for the scripts.
    std::vector<std::string> loadEffectNames;
    UnitRef uNeedUpdateDirTarget;
};
