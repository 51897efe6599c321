#pragma once
// A unit's queue of timed actions (skill actions and hit reactions), each due at a time of the game
// clock. The queue owns its entries. The unit's frame step looks at one head entry per pop: a due
// entry is handed out, one not yet due goes to the back so the entries behind it get their turn.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/PooledPart.h"
#include "lua/LuaPatch.h"
#include "units/SAction.h"

class CActionQueue : public PooledPart {
public:
    enum Op {
        kGetGameFrameTime,
        kPush_Action,
        kPush_SkillAction,
        kPush_BeAttacked,
        kPush_SkillSimulationAction,
        kPush_SimulationBeAttacked,
        kPopNextAction,
        kPopAction,
        kRemoveAction,
        kRemoveAction_action,
        kRemoveBeAction,
        kRemoveSkillTarget,
        kClear,
    };
    static inline LuaPatchTableOf s_patch{"CActionQueue",
                                          "GetGameFrameTime",
                                          "Push_Action",
                                          "Push_SkillAction",
                                          "Push_BeAttacked",
                                          "Push_SkillSimulationAction",
                                          "Push_SimulationBeAttacked",
                                          "PopNextAction",
                                          "PopAction",
                                          "RemoveAction",
                                          "RemoveAction_action",
                                          "RemoveBeAction",
                                          "RemoveSkillTarget",
                                          "Clear"};

    CActionQueue() = default;
    CActionQueue(const CActionQueue&) = delete;
    CActionQueue& operator=(const CActionQueue&) = delete;
    ~CActionQueue();

    // Milliseconds of the game clock of this frame.
    uint32_t GetGameFrameTime();

    // Stamps the push time and appends at the tail (new entries, and entries put back unrun).
    // The queue takes ownership. A null entry, or one already in a queue, is refused (false).
    bool Push_Action(SAction* action);
    // Queues a skill action due now; the queue takes ownership of `skillactioninfo`. Empty texts
    // keep the entry's empty defaults. A null payload is refused (false) and nothing is queued.
    bool Push_SkillAction(SSkillAction* skillactioninfo, uint64_t uiSkillRelayId,
                          std::string_view strActionName, std::string_view strEffectPath,
                          std::string_view strTraceEffectPath, std::string_view strTargetEffectPath,
                          std::string_view strPointEffect);
    // Queues a hit reaction due `dwHitPointTime` ms from now; takes ownership of `beattackedinfo`.
    // A null payload is refused (false) and nothing is queued.
    bool Push_BeAttacked(SBeAttacked* beattackedinfo, uint64_t uiSkillRelayId, std::string_view strEffectPath,
                         uint32_t dwHitPointTime, bool bFromClient);
    // The same two under the names the simulation queues use.
    bool Push_SkillSimulationAction(SSkillAction* skillactioninfo, uint64_t uiSkillRelayId,
                                    std::string_view strActionName, std::string_view strEffectPath,
                                    std::string_view strTraceEffectPath, std::string_view strTargetEffectPath,
                                    std::string_view strPointEffect);
    bool Push_SimulationBeAttacked(SBeAttacked* beattackedinfo, uint64_t uiSkillRelayId,
                                   std::string_view strEffectPath, uint32_t dwHitPointTime, bool bFromClient);

    // Looks at the head entry only. True with the entry when it is due: the caller then owns it and
    // either runs and destroys it or puts it back with Push_Action. A skipped head is destroyed and a
    // head not yet due goes to the tail; both give false, as does an empty queue.
    bool PopNextAction(SAction*& action);
    // Destroys the head entry; true when there was one.
    bool PopAction();
    // Each removes (and destroys) the first matching entry, head first; always true.
    bool RemoveAction(uint32_t skillID);
    bool RemoveAction(const SAction* action);
    bool RemoveBeAction(uint32_t skillID);
    // Marks `targetid` as gone (0xFFFFFFFF) in every queued skill entry of `skillID`: in its main
    // target and in the target entries of its reply, which is changed in place for every holder.
    bool RemoveSkillTarget(uint32_t skillID, uint32_t targetid);
    // Destroys every entry, head first, and empties the queue.
    void Clear();

    size_t Count() const { return m_count; }
    // The entry at `index` from the head (0), or null.
    SAction* At(size_t index) const { return index < m_count ? m_ring[Slot(index)] : nullptr; }

private:
    friend class SAction;
    // An entry released while queued leaves the queue.
    void Forget(SAction* action);
    size_t Slot(size_t index) const { return (m_head + index) & (m_ring.size() - 1); }
    void PushBack(SAction* action);
    SAction* PopFront();
    // Takes the entry at `index` out, keeping the order of the others.
    SAction* TakeAt(size_t index);
    // Destroys the first entry, from the head, that `matches`; none when no entry does.
    template <class Pred>
    void DestroyFirst(Pred matches) {
        for (size_t i = 0; i < m_count; ++i) {
            if (!matches(*m_ring[Slot(i)])) continue;
            TakeAt(i)->Destory();
            return;
        }
    }

    // m_deAction: a ring of entries, head first; its size is 0 or a power of two, so a queue in
    // use neither allocates nor moves entries when the head goes to the back.
    std::vector<SAction*> m_ring;
    size_t m_head = 0;
    size_t m_count = 0;
};
