/*
 * Keeps a unit's timed entries in a ring and hands them out by polling the head. The typed pushes
 * take an SAction, stamp its times, attach the payload and end in Push_Action; entries leave
 * through PopFront or TakeAt. The m_queue link is set on entry and cleared on exit, before an
 * entry is destroyed, and so tells whether a queue holds it. An index from the head holds only
 * until the queue next changes. Each method named in Op tests its replacement slot first, so a
 * script may run in its place.
 */
#include "units/CActionQueue.h"

#include <tuple>

#include "core/Logger.h"
#include "core/TimeManager.h"
#include "lua/LuaObject.h"
#include "net/proto/SkillMsg.pb.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {
constexpr uint32_t kGoneTarget = 0xFFFFFFFFu;

void StoreText(std::string& field, std::string_view text) {
    if (!text.empty()) field.assign(text);
}
}  // namespace

CActionQueue::~CActionQueue() {
    Clear();
}

uint32_t CActionQueue::GetGameFrameTime() {
    PATCH_SLOT_R(uint32_t, kGetGameFrameTime);
    return TimeManager::Instance()->m_uAccTime;
}

bool CActionQueue::Push_Action(SAction* action) {
    PATCH_SLOT_R(bool, kPush_Action, action);
    if (action == nullptr) {
        Logger::LogError("CActionQueue.Push_Action: no entry to queue");
        return false;
    }
    // One entry in two slots would be destroyed twice, so the link is tested before the entry is
    // touched.
    if (action->m_queue != nullptr) {
        Logger::LogError("CActionQueue.Push_Action: entry of reply {0} is queued already",
                         action->uiSkillReplyId);
        return false;
    }
    // Only the push time is renewed; dwBeginRunTime stays, so an entry put back unrun keeps the
    // time it was due.
    action->dwPushTime = GetGameFrameTime();
    PushBack(action);
    return true;
}

bool CActionQueue::Push_SkillAction(SSkillAction* skillactioninfo, uint64_t uiSkillRelayId,
                                    std::string_view strActionName, std::string_view strEffectPath,
                                    std::string_view strTraceEffectPath, std::string_view strTargetEffectPath,
                                    std::string_view strPointEffect) {
    PATCH_SLOT_R(bool, kPush_SkillAction, skillactioninfo, uiSkillRelayId, strActionName, strEffectPath,
                 strTraceEffectPath, strTargetEffectPath, strPointEffect);
    if (skillactioninfo == nullptr) {
        Logger::LogError("CActionQueue.Push_SkillAction: no skill payload, reply {0} not queued",
                         uiSkillRelayId);
        return false;
    }
    // Taken only after the payload test, so a refused call leaves no entry without an owner.
    SAction* action = SAction::Get();
    action->uiSkillReplyId = uiSkillRelayId;
    // One clock reading serves all three stamps, so the entry is due from the moment it is queued.
    const uint32_t now = GetGameFrameTime();
    action->dwSerialNo = now;
    action->dwPushTime = now;
    action->dwBeginRunTime = now;
    action->stType = Act_SkillAction;
    StoreText(action->strActionName, strActionName);
    StoreText(action->strEffectPath, strEffectPath);
    StoreText(action->strTraceEffectPath, strTraceEffectPath);
    StoreText(action->strTargetEffectPath, strTargetEffectPath);
    StoreText(action->strSelectPointEffect, strPointEffect);
    action->SetSkillInfo(skillactioninfo);
    return Push_Action(action);
}

bool CActionQueue::Push_BeAttacked(SBeAttacked* beattackedinfo, uint64_t uiSkillRelayId,
                                   std::string_view strEffectPath, uint32_t dwHitPointTime,
                                   bool bFromClient) {
    PATCH_SLOT_R(bool, kPush_BeAttacked, beattackedinfo, uiSkillRelayId, strEffectPath, dwHitPointTime,
                 bFromClient);
    if (beattackedinfo == nullptr) {
        Logger::LogError("CActionQueue.Push_BeAttacked: no hit payload, reply {0} not queued",
                         uiSkillRelayId);
        return false;
    }
    SAction* action = SAction::Get();
    action->uiSkillReplyId = uiSkillRelayId;
    const uint32_t now = GetGameFrameTime();
    action->dwSerialNo = now;
    action->dwPushTime = now;
    // Pushed at 1000 with a hit point time of 300, the reaction is due at 1300.
    action->dwBeginRunTime = now + dwHitPointTime;  // wraps with the clock
    action->stType = Act_BeAttacked;
    StoreText(action->strEffectPath, strEffectPath);
    action->bFromClient = bFromClient;
    action->SetAttackInfo(beattackedinfo);
    return Push_Action(action);
}

bool CActionQueue::Push_SkillSimulationAction(SSkillAction* skillactioninfo, uint64_t uiSkillRelayId,
                                              std::string_view strActionName, std::string_view strEffectPath,
                                              std::string_view strTraceEffectPath,
                                              std::string_view strTargetEffectPath,
                                              std::string_view strPointEffect) {
    PATCH_SLOT_R(bool, kPush_SkillSimulationAction, skillactioninfo, uiSkillRelayId, strActionName,
                 strEffectPath, strTraceEffectPath, strTargetEffectPath, strPointEffect);
    // The call passes through Push_SkillAction's own slot as well, so a replacement of that method
    // also takes effect here.
    return Push_SkillAction(skillactioninfo, uiSkillRelayId, strActionName, strEffectPath, strTraceEffectPath,
                            strTargetEffectPath, strPointEffect);
}

bool CActionQueue::Push_SimulationBeAttacked(SBeAttacked* beattackedinfo, uint64_t uiSkillRelayId,
                                             std::string_view strEffectPath, uint32_t dwHitPointTime,
                                             bool bFromClient) {
    PATCH_SLOT_R(bool, kPush_SimulationBeAttacked, beattackedinfo, uiSkillRelayId, strEffectPath,
                 dwHitPointTime, bFromClient);
    return Push_BeAttacked(beattackedinfo, uiSkillRelayId, strEffectPath, dwHitPointTime, bFromClient);
}

bool CActionQueue::PopNextAction(SAction*& action) {
    // The slot is tested by hand because two results come back, the return value and the entry.
    if (s_patch.IsPatched(kPopNextAction)) [[unlikely]] {
        bool ok = false;
        s_patch.Query(kPopNextAction, std::tie(ok, action), this);
        return ok;
    }
    // Cleared first, so that the paths below that return false leave the caller no old pointer.
    action = nullptr;
    if (m_count == 0) return false;
    SAction* head = PopFront();
    // Tested before the due time, so a skipped entry goes as soon as it reaches the head, even if
    // its time is still to come.
    if (head->bSkip) {
        head->Destory();
        return false;
    }
    if (head->dwBeginRunTime <= GetGameFrameTime()) {
        action = head;
        return true;
    }
    // PushBack and not Push_Action, so the push time is kept. With A due at 1300 ahead of B due at
    // 1000, a call at 1000 moves A behind B and gives false, and the next call hands out B. False
    // therefore does not mean that nothing in the queue is due.
    PushBack(head);
    return false;
}

bool CActionQueue::PopAction() {
    PATCH_SLOT_R(bool, kPopAction);
    if (m_count == 0) return false;
    PopFront()->Destory();
    return true;
}

bool CActionQueue::RemoveAction(uint32_t skillID) {
    PATCH_SLOT_R(bool, kRemoveAction, skillID);
    // Only skill entries are looked at here; hit reactions of the same skill stay queued.
    for (size_t i = 0; i < m_count; ++i) {
        const SSkillAction* s = m_ring[Slot(i)]->skillactioninfo;
        if (s == nullptr || s->unSkillID != skillID) continue;
        // A removed fire that followed a wind-up ends the caster's attacking state.
        if (s->bHasPreFire && s->stSkillReply != nullptr) {
            // The caster is found by the attacker id in the reply, since the queue holds no unit
            // of its own, and may no longer exist.
            ClientCharacter* caster =
                ClientCharacterManager::Instance()->GetClientCharacter(s->stSkillReply->uattackerid());
            if (caster != nullptr) caster->GetPreFire()->setIsAttacking(false);
        }
        // Looked up again: the flag's replacement may have changed the queue.
        DestroyFirst(
            [&](const SAction& a) { return a.skillactioninfo && a.skillactioninfo->unSkillID == skillID; });
        // The payload and the index are stale once the entry is destroyed, so the search must end
        // here.
        break;
    }
    return true;
}

bool CActionQueue::RemoveAction(const SAction* action) {
    PATCH_SLOT_R(bool, kRemoveAction_action, const_cast<SAction*>(action));
    // The given entry only supplies the skill id, so one without a skill payload, such as a hit
    // reaction, removes nothing.
    if (action == nullptr || action->skillactioninfo == nullptr) return true;
    const uint32_t skillID = action->skillactioninfo->unSkillID;
    // The match is by skill id and not by pointer: the first entry of that skill goes, be it a
    // skill action or a hit reaction, and it need not be the one passed in.
    DestroyFirst([&](const SAction& a) {
        return (a.skillactioninfo && a.skillactioninfo->unSkillID == skillID) ||
               (a.beattackedinfo && a.beattackedinfo->SkillID == skillID);
    });
    return true;
}

bool CActionQueue::RemoveBeAction(uint32_t skillID) {
    PATCH_SLOT_R(bool, kRemoveBeAction, skillID);
    DestroyFirst([&](const SAction& a) { return a.beattackedinfo && a.beattackedinfo->SkillID == skillID; });
    return true;
}

bool CActionQueue::RemoveSkillTarget(uint32_t skillID, uint32_t targetid) {
    PATCH_SLOT_R(bool, kRemoveSkillTarget, skillID, targetid);
    // Nothing is taken out of the queue, so the indexes stay good and the loop can run on through
    // later entries of the same skill.
    for (size_t i = 0; i < m_count; ++i) {
        SSkillAction* s = m_ring[Slot(i)]->skillactioninfo;
        if (s == nullptr || s->unSkillID != skillID) continue;
        if (SkillMsg::SSkillReply* reply = s->stSkillReply.get()) {
            for (int t = 0; t < reply->vtargetpeople_size(); ++t) {
                SkillMsg::SSkillReply_STargetPeople* people = reply->mutable_vtargetpeople(t);
                // The id is overwritten rather than the target removed, which keeps the reply's
                // target list at its length and order while it is walked.
                if (people->uplayerid() == targetid) people->set_uplayerid(kGoneTarget);
            }
        }
        // Outside the reply test, so an entry without a reply still loses its main target.
        if (s->unTargetID == targetid) s->unTargetID = kGoneTarget;
    }
    return true;
}

void CActionQueue::Clear() {
    PATCH_SLOT(kClear);
    // Taken out first, so an entry's release can never see itself still queued.
    while (m_count > 0) PopFront()->Destory();
    // The ring itself keeps its size, so the next pushes need no allocation.
    m_head = 0;
}

// Found by pointer, the entry is taken out and the gap closed; if the ring does not hold it, only
// its link is cleared.
void CActionQueue::Forget(SAction* action) {
    for (size_t i = 0; i < m_count; ++i) {
        if (m_ring[Slot(i)] == action) {
            TakeAt(i);
            return;
        }
    }
    action->m_queue = nullptr;
}

void CActionQueue::PushBack(SAction* action) {
    // Also true for a ring of size 0, which must grow before Slot is used because the mask needs a
    // power of two.
    if (m_count == m_ring.size()) {
        // Grow to the next power of two, unrolling the ring so the head sits at slot 0.
        std::vector<SAction*> grown(m_ring.empty() ? 8 : m_ring.size() * 2, nullptr);
        for (size_t i = 0; i < m_count; ++i) grown[i] = m_ring[Slot(i)];
        m_ring.swap(grown);
        m_head = 0;
    }
    // With 8 slots, the head at 6 and 3 entries, the new one lands in slot (6 + 3) & 7 = 1.
    m_ring[Slot(m_count)] = action;
    ++m_count;
    action->m_queue = this;
}

// The queue must not be empty; callers test m_count first.
SAction* CActionQueue::PopFront() {
    SAction* a = m_ring[m_head];
    m_ring[m_head] = nullptr;
    // The mask wraps the head, so in a ring of 8 slot 7 is followed by slot 0.
    m_head = (m_head + 1) & (m_ring.size() - 1);
    --m_count;
    a->m_queue = nullptr;
    return a;
}

// The index must be below m_count. Later entries each move one place toward the head, which itself
// stays: taking index 1 from A, B, C, D leaves A, C, D and empties the old tail slot.
SAction* CActionQueue::TakeAt(size_t index) {
    SAction* a = m_ring[Slot(index)];
    for (size_t i = index; i + 1 < m_count; ++i) m_ring[Slot(i)] = m_ring[Slot(i + 1)];
    m_ring[Slot(m_count - 1)] = nullptr;
    --m_count;
    a->m_queue = nullptr;
    return a;
}
