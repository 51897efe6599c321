#pragma once
// Turns the battle server's skill results and pre-fire notices into timed entries of the units'
// action queues: a skill action on the caster (its hit reactions are queued when it runs), or, for
// two special skill types, hit reactions straight on the targets. It keeps one value, the id of the
// flying effect made most recently for a skill action, which the scripts set and the caster's
// skill action takes for the hits it queues.
//
// A reply handed in stays shared by every skill action queued from it (a skill cut marks removed
// targets in it in place). Every operation begins with its replacement-slot test. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "lua/LuaPatch.h"

namespace SkillMsg {
class SSkillReply;
class SSkillReply_STargetPeople;
}  // namespace SkillMsg
struct SkillBaseData;
struct SkillLevelData;
class CActionQueue;
class ClientCharacter;
class SBeAttacked;

// clang-format off
#define SKILL_SERIALIZER_OPS(X) \
    X(ctor) X(SerializerSkillMsg) X(DoSkillToTargetPlayer) X(PushAction) X(PushSimulationAction) \
    X(SkillPreFire) X(SkillPreFireSimulate) X(BreakSkillPreFire) X(GetSkillAction) X(SetTargetEffect) \
    X(GetTargetEffect)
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

    using Reply = std::shared_ptr<SkillMsg::SSkillReply>;

    // A skill result (its attacker id set by the handler): the hit and mana points it reports,
    // the damage numbers that concern the local player, then the queued actions. False when a
    // game-data row or the attacker is missing (the placeholder attacker answers whether the reply
    // has targets, and queues nothing).
    bool SerializerSkillMsg(const Reply& stSkillReply);
    // Queues the reply as a fire; true.
    bool DoSkillToTargetPlayer(const SkillBaseData* skillBase, const SkillLevelData* skillLevel,
                               const Reply& stSkillReply);
    // Queues the entries of one reply on the units' action queues; true when a skill action went
    // onto the caster's queue.
    bool PushAction(const SkillBaseData* skillBase, const SkillLevelData* skillLevel,
                    const Reply& stSkillReply, bool isPreFire);
    // The same on the units' simulation queues (the scripts' predicted skills; damage is not read).
    bool PushSimulationAction(const SkillBaseData* skillBase, const SkillLevelData* skillLevel,
                              const Reply& stSkillReply, bool isPreFire, int32_t damage);
    // A pre-fire notice: a wind-up action with one target, the unit turned to the direction
    // (towers never turn), callback 9. Level 0 counts as 1. False when the unit or a row is missing.
    bool SkillPreFire(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel, bool bChangeDir,
                      int32_t xDir, int32_t yDir, uint32_t uTargetID);
    // As SkillPreFire, but queued as a fire whose target takes `damage`, and callback 75.
    bool SkillPreFireSimulate(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel, bool bChangeDir,
                              int32_t xDir, int32_t yDir, uint32_t uTargetID, int32_t damage);
    // The server broke a unit's wind-up; false when the unit is not registered.
    bool BreakSkillPreFire(uint32_t uPlayerID, uint32_t uSkillID);
    // One of the names at a uniformly random index (the engine's generator); empty for none.
    std::string GetSkillAction(const std::vector<std::string>& actions);
    void SetTargetEffect(uint32_t effectBase);
    uint32_t GetTargetEffect();

    // The hit entry of one target entry (a pooled record the caller queues); the target starts
    // its knock-back at once when the entry has one. `caster` may be null.
    static SBeAttacked* MakeHitEntry(const SkillMsg::SSkillReply& reply,
                                     const SkillMsg::SSkillReply_STargetPeople& entry,
                                     const SkillLevelData& level, ClientCharacter& target,
                                     ClientCharacter* caster);

    uint32_t globalEffect = 0;

private:
    friend class Singleton<SkillSerializer>;
    SkillSerializer();

    bool Push(const SkillBaseData* skillBase, const SkillLevelData* skillLevel, const Reply& reply,
              bool isPreFire, bool simulation);
    bool PreFireNotice(uint32_t uPlayerID, uint32_t uSkillID, uint32_t uSkillLevel, int32_t xDir,
                       int32_t yDir, uint32_t uTargetID, const int32_t* damage);
    static CActionQueue* QueueOf(ClientCharacter& unit, bool simulation);
};
