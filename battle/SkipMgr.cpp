/*
 * Moves a unit along queued leaps and hovers, each a SkipNode with a start, an end, a time and an
 * arc height. AddSkipNode and AddHoverNode fill two separate queues, and Update advances the front
 * node of each, applies its position or height to the unit and tells the scripts when certain
 * points are reached. A finished node is popped and its successor starts where it ended. Both
 * queues write the shared fCurJumpHeight. ImmediateFinish and Reset empty the queues without
 * telling the scripts.
 */
#include "battle/SkipMgr.h"

#include <limits>

#include "core/CSharpCallLuaUtil.h"
#include "core/TimeManager.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaObject.h"
#include "units/ClientCharacter.h"

namespace Saroq {

namespace {
// Node time one update advances a node by (about one frame at 30 frames per second).
constexpr float kNodeStep = 30.0f;
}  // namespace

SkipNode::SkipNode() = default;

void SkipNode::Update(float /*dt*/) {
    // Progress is counted in updates, not in frame time: each call adds the step fixed when the
    // node was queued.
    fElapse += fPreFrameTime;
    float t;
    if (fSpeed == 0.0f) {
        // Speed zero keeps the node at its start point and avoids dividing by zero below.
        t = 0.0f;
    } else {
        // Speed shortens the curve but not the node's life: with time 300 and speed 2 the end
        // point is reached at 150, and the clamp on t then holds it there until fElapse reaches
        // 300.
        const float duration = fConsumeTime / fSpeed;
        // A node without duration is at its end at once (no division by zero).
        t = duration > 0.0f ? fElapse / duration : 1.0f;
    }
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    Vector3 p = Linear(startPoint, endPoint, t);
    // Adds a parabola to the straight line between the points: nothing at t = 0 and t = 1, the
    // full fHeight at t = 0.5. With height 2, t = 0.25 adds 2 - 0.5 = 1.5.
    p.y += 4.0f * fHeight * t - 4.0f * fHeight * t * t;
    vecFrameData[0] = p;
}

bool SkipNode::TryTakedownBuffer() {
    // Refused once bIsTriBufferScale is set, or while the node is too early: with time 300 and
    // scale 0.5 it has to reach 150.
    if (bIsTriBufferScale || fElapse < fConsumeTime * fTriBufferScale) return false;
    TriTakedownBuffer();
    return true;
}

SkipMgr::SkipMgr(ClientCharacter* player) : m_pPlayer(player) {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this, player);
}

bool SkipMgr::AddSkipNode(Vector3 from, Vector3 to, float time, float fHeight, float fSpeed) {
    PATCH_SLOT_R(bool, kAddSkipNode, from, to, time, fHeight, fSpeed);
    auto node = std::make_shared<SkipNode>();
    node->startPoint = from;
    node->endPoint = to;
    node->fConsumeTime = time;
    node->fHeight = fHeight;
    node->fSpeed = fSpeed;
    node->type = SkipNode::eJump;
    node->fTriBufferScale = 1.0f;
    node->fStartTime = 0;
    node->fElapse = 0;
    // The frame count is rounded down and the step stretched to fill the time: 100 gives 3 frames
    // of about 33.3 instead of 30.
    const int frames = static_cast<int>(time / kNodeStep);
    // Shorter than one step: the step is the time over zero frames, an unbounded step, so the first
    // update completes the node with its curve at the end whatever its speed. No time at all: a
    // zero step, and the node ends on its first update as well.
    if (frames > 0)
        node->fPreFrameTime = time / static_cast<float>(frames);
    else
        node->fPreFrameTime = time > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    PushSkipNode(std::move(node));
    return true;
}

bool SkipMgr::AddHoverNode(Vector3 from, Vector3 to, float time, uint32_t type, float scale) {
    PATCH_SLOT_R(bool, kAddHoverNode, from, to, time, type, scale);
    // Shorter times are raised to one step, so there is at least one frame and the whole node fits
    // in a single update: a time of 10 becomes 30 with a step of 30.
    const float consume = time > kNodeStep ? time : kNodeStep;
    auto node = std::make_shared<SkipNode>();
    node->fConsumeTime = consume;
    node->startPoint = from;
    node->endPoint = to;
    node->type = type;
    const int frames = static_cast<int>(consume / kNodeStep);
    node->fPreFrameTime = consume / static_cast<float>(frames > 0 ? frames : 1);
    node->fTriBufferScale = scale;
    node->fHeight = 0;
    node->fSpeed = 1;
    node->fStartTime = 0;
    node->fElapse = 0;
    PushHoverNode(std::move(node));
    // A time below one step is not left for the next frame. The front of the queue is what
    // advances, so the new node finishes here when it is alone in the queue.
    if (time < kNodeStep) UpdateHover(kNodeStep, eReverseOrder);
    return true;
}

bool SkipMgr::Update() {
    PATCH_SLOT_R(bool, kUpdate);
    const float dt = TimeManager::Instance()->m_fDeltaSecondTime;
    // Leap first, hover second: when both queues hold a node, the hover's height is the one left
    // in fCurJumpHeight.
    UpdateJumpNode(dt);
    UpdateHover(dt, eOrder);
    return true;
}

void SkipMgr::ImmediateFinish() {
    PATCH_SLOT(kImmediateFinish);
    // The order matters when both queues are filled: the leap's end point is set last and becomes
    // the unit's place.
    ImmediateSkipFinish();
    ImmediateHoverFinish();
}

// The hover half of ImmediateFinish (the two halves' names are crossed, kept for replacements).
void SkipMgr::ImmediateSkipFinish() {
    PATCH_SLOT(kImmediateSkipFinish);
    if (m_hoverList.empty()) return;
    // Only the front node's end counts; nodes queued behind it are dropped without being played.
    // The end is copied out before the list is cleared.
    const Vector3 end = m_hoverList.front()->endPoint;
    if (m_pPlayer) m_pPlayer->SetPosition(end.x, end.y, end.z);
    fCurJumpHeight = 0;
    m_hoverList.clear();
}

// The leap half of ImmediateFinish.
void SkipMgr::ImmediateHoverFinish() {
    PATCH_SLOT(kImmediateHoverFinish);
    if (m_skipList.empty()) return;
    const Vector3 end = m_skipList.front()->endPoint;
    if (m_pPlayer) m_pPlayer->SetPosition(end.x, end.y, end.z);
    fCurJumpHeight = 0;
    m_skipList.clear();
}

bool SkipMgr::Reset() {
    PATCH_SLOT_R(bool, kReset);
    // Unlike ImmediateFinish, this leaves the unit where it is.
    m_skipList.clear();
    m_hoverList.clear();
    fCurJumpHeight = 0;
    return true;
}

float SkipMgr::getCurJumpHeight() {
    PATCH_SLOT_R(float, kgetCurJumpHeight);
    return fCurJumpHeight;
}

void SkipMgr::setCurJumpHeight(float h) {
    PATCH_SLOT(ksetCurJumpHeight, h);
    fCurJumpHeight = h;
}

void SkipMgr::PushSkipNode(std::shared_ptr<SkipNode> node) {
    PATCH_SLOT(kPushSkipNode, node.get());
    m_skipList.push_back(std::move(node));
}

void SkipMgr::PopSkipFrontNode() {
    PATCH_SLOT(kPopSkipFrontNode);
    if (!m_skipList.empty()) m_skipList.pop_front();
}

SkipNode* SkipMgr::GetSkipFrontNode() {
    PATCH_SLOT_R(SkipNode*, kGetSkipFrontNode);
    return m_skipList.empty() ? nullptr : m_skipList.front().get();
}

SkipNode* SkipMgr::GetSkipBackNode() {
    PATCH_SLOT_R(SkipNode*, kGetSkipBackNode);
    return GetSkipFrontNode();
}

void SkipMgr::PushHoverNode(std::shared_ptr<SkipNode> node) {
    PATCH_SLOT(kPushHoverNode, node.get());
    m_hoverList.push_back(std::move(node));
}

void SkipMgr::PopHoverFrontNode() {
    PATCH_SLOT(kPopHoverFrontNode);
    if (!m_hoverList.empty()) m_hoverList.pop_front();
}

SkipNode* SkipMgr::GetHoverFrontNode() {
    PATCH_SLOT_R(SkipNode*, kGetHoverFrontNode);
    return m_hoverList.empty() ? nullptr : m_hoverList.front().get();
}

SkipNode* SkipMgr::GetHoverBackNode() {
    PATCH_SLOT_R(SkipNode*, kGetHoverBackNode);
    return GetHoverFrontNode();
}

bool SkipMgr::UpdateJumpNode(float timeDelta) {
    PATCH_SLOT_R(bool, kUpdateJumpNode, timeDelta);
    if (m_skipList.empty() || !m_pPlayer) return false;
    // Held here, so a script callback that empties the queue cannot free it under us.
    std::shared_ptr<SkipNode> node = m_skipList.front();
    node->Update(timeDelta);
    const Vector3 p = node->GetPosition();
    if (node->fElapse >= node->fConsumeTime) {
        // The scripts hear of the end first, so a leap they queue now is the next one and starts
        // where this one ended.
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eAC_JumpEnd, m_pPlayer->ID());
        // The callback may have emptied or refilled the queue, so the node is popped only if it is
        // still in front; otherwise a newly queued leap would be lost.
        if (!m_skipList.empty() && m_skipList.front() == node) m_skipList.pop_front();
        if (!m_skipList.empty()) m_skipList.front()->startPoint = p;
    }
    fCurJumpHeight = p.y;
    m_pPlayer->SetPosition(p.x, p.y, p.z);
    return true;
}

bool SkipMgr::UpdateHover(float timeDelta, UPDATE_ORDER o) {
    PATCH_SLOT_R(bool, kUpdateHover, timeDelta, o);
    if (m_hoverList.empty() || !m_pPlayer) return false;
    // Held for the same reason as in UpdateJumpNode: the callbacks below may empty the queue.
    std::shared_ptr<SkipNode> node = m_hoverList.front();
    const uint32_t kind = node->type;
    node->Update(timeDelta);
    const Vector3 p = node->GetPosition();
    const uint32_t id = m_pPlayer->ID();
    // Tested before the end of the node, so when one update reaches both points the scripts hear
    // of the buffer first.
    if (kind == SkipNode::eTakedown && node->TryTakedownBuffer()) {
        // The landing point goes out as whole hundredths, cut toward zero: x = 12.5 is sent as
        // 1250, -3.257 as -325.
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eAC_TriTakedownBuffer, id,
                                            static_cast<int32_t>(node->endPoint.x * 100.0f),
                                            static_cast<int32_t>(node->endPoint.z * 100.0f));
    }
    if (node->fElapse >= node->fConsumeTime) {
        // Nodes of other kinds end without a call to the scripts, but are popped and chained the
        // same way.
        if (kind == SkipNode::eTakedown)
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eAC_TakedownEnd, id);
        else if (kind == SkipNode::eTakeup)
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eAC_TakeupEnd, id);
        if (!m_hoverList.empty() && m_hoverList.front() == node) m_hoverList.pop_front();
        if (!m_hoverList.empty()) m_hoverList.front()->startPoint = p;
    }
    fCurJumpHeight = p.y;
    // Only a takedown moves the unit itself; the other kinds change just the height that
    // getCurJumpHeight returns.
    if (kind == SkipNode::eTakedown) m_pPlayer->SetPosition(p.x, p.y, p.z);
    return true;
}

void SkipMgr::SetPlayer(ClientCharacter* player) {
    PATCH_SLOT(kSetPlayer, player);
    // A null player pauses both queues: their updates return before advancing, and the nodes stay
    // queued. The pointer is raw, so it must be replaced or nulled before the unit is destroyed.
    m_pPlayer = player;
}

bool SkipMgr::Start() {
    PATCH_SLOT_R(bool, kStart);
    return true;
}

}  // namespace Saroq
