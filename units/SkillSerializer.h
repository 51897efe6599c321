#pragma once
// Turns the battle server's skill results and pre-fire notices into timed entries of the units'
// action queues: a skill action on the caster (its hit reactions are queued when it runs), or, for
// two special skill types, hit reactions straight on the targets. It keeps one value, the id of the
// flying effect made most recently for a skill action, which the scripts set and the caster's
// skill action takes for the hits it queues.
//
// Every operation begins with its replacement-slot test. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "lua/LuaPatch.h"

// clang-format off
#define SKILL_SERIALIZER_OPS(X) \
    X(ctor) X(GetSkillAction) X(SetTargetEffect) X(GetTargetEffect)
// clang-format on

class SkillSerializer : public Singleton<SkillSerializer> {
public:
#define SKILL_SERIALIZER_OP_ENUM(n) k##n,
    enum Op { SKILL_SERIALIZER_OPS(SKILL_SERIALIZER_OP_ENUM) kOpCount };
#undef SKILL_SERIALIZER_OP_ENUM
#define SKILL_SERIALIZER_OP_NAME(n) #n,
    static inline LuaPatchTableOf<kOpCount> s_patch{"SkillSerializer",
                                                    SKILL_SERIALIZER_OPS(SKILL_SERIALIZER_OP_NAME)};
#undef SKILL_SERIALIZER_OP_NAME

    // One of the names at a uniformly random index (the engine's generator); empty for none.
    std::string GetSkillAction(const std::vector<std::string>& actions);
    void SetTargetEffect(uint32_t effectBase);
    uint32_t GetTargetEffect();

    uint32_t globalEffect = 0;

private:
    friend class Singleton<SkillSerializer>;
    SkillSerializer();
};
