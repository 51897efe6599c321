#pragma once
// A unit's leaps (a straight move with a parabolic rise and fall) and hovers (take-up and
// take-down: a straight move without rise that lifts a unit, holds it and brings it down). Each
// queue's front node advances by a fixed step of node time per frame; the leap height it yields
// is added into the unit's height by the path follower.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/PooledPart.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

namespace Saroq {

// Nodes are shared: the manager's lists hold them, and so may a script that read one (a front
// node, or the node a replacement of the push was handed), so a kept node stays readable after
// the manager lets it go.
class SkipNode : public std::enable_shared_from_this<SkipNode> {
public:
    using LuaHeldStrongly = void;

    enum ACTION_TYPE : uint32_t { eJump = 0, eTakeup = 1, eTakedown = 2 };
    enum FRAME { eMaxFrameData = 3 };

    SkipNode();
    // Advances the node by one step; dt (the frame time) is not used: nodes run on a fixed step.
    void Update(float dt);
    Vector3 GetPosition() const { return vecFrameData[0]; }
    void SetPosition(const Vector3& p) { vecFrameData[0] = p; }

    // Kept for script-side use; nothing native calls them.
    bool IsArrive() const { return fElapse >= fConsumeTime; }
    // Fires the take-down buffer event once when its share of the time is reached.
    bool TryTakedownBuffer();
    void TriTakedownBuffer() { bIsTriBufferScale = true; }
    void SwapFrameData() {}
    static Vector3 Linear(const Vector3& from, const Vector3& to, float t) { return from + (to - from) * t; }

    Vector3 startPoint;
    Vector3 endPoint;
    float fConsumeTime = 0;
    float fHeight = 0;
    float fSpeed = 1;
    float fStartTime = 0;
    float fElapse = 0;
    std::array<Vector3, eMaxFrameData> vecFrameData{};
    float fPreFrameTime = 0;
    float fTriBufferScale = 0.1f;
    bool bIsTriBufferScale = false;
    uint32_t type = eJump;
};

class SkipMgr : public PooledPart {
public:
    enum UPDATE_ORDER { eOrder = 0, eReverseOrder = 1 };

    explicit SkipMgr(ClientCharacter* player);

    bool AddSkipNode(Vector3 from, Vector3 to, float time, float fHeight, float fSpeed);
    bool AddHoverNode(Vector3 from, Vector3 to, float time, uint32_t type, float scale);
    bool Update();
    // Ends every node at its end point at once, without callbacks.
    void ImmediateFinish();
    bool Reset();
    float getCurJumpHeight();
    void setCurJumpHeight(float h);

    // Queue primitives. A replacement of a push gets the node for the length of the call only (the
    // queue, not the script, owns nodes); a replacement of a getter answers a queued node or none.
    void PushSkipNode(std::shared_ptr<SkipNode> node);
    void PopSkipFrontNode();
    SkipNode* GetSkipFrontNode();
    SkipNode* GetSkipBackNode();
    void PushHoverNode(std::shared_ptr<SkipNode> node);
    void PopHoverFrontNode();
    SkipNode* GetHoverFrontNode();
    SkipNode* GetHoverBackNode();

    bool UpdateJumpNode(float timeDelta);
    bool UpdateHover(float timeDelta, UPDATE_ORDER o);
    void ImmediateSkipFinish();
    void ImmediateHoverFinish();

    // Kept for script replacements; nothing native calls them.
    void SetPlayer(ClientCharacter* player);
    bool Start();

    enum Op {
        kCtor,
        kAddSkipNode,
        kAddHoverNode,
        kUpdate,
        kImmediateFinish,
        kReset,
        kgetCurJumpHeight,
        ksetCurJumpHeight,
        kPopSkipFrontNode,
        kPopHoverFrontNode,
        kUpdateJumpNode,
        kUpdateHover,
        kImmediateSkipFinish,
        kImmediateHoverFinish,
        kSetPlayer,
        kStart,
        kPushSkipNode,
        kGetSkipFrontNode,
        kGetSkipBackNode,
        kPushHoverNode,
        kGetHoverFrontNode,
        kGetHoverBackNode,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.SkipMgr",
                                          ".ctor",
                                          "AddSkipNode",
                                          "AddHoverNode",
                                          "Update",
                                          "ImmediateFinish",
                                          "Reset",
                                          "getCurJumpHeight",
                                          "setCurJumpHeight",
                                          "PopSkipFrontNode",
                                          "PopHoverFrontNode",
                                          "UpdateJumpNode",
                                          "UpdateHover",
                                          "ImmediateSkipFinish",
                                          "ImmediateHoverFinish",
                                          "SetPlayer",
                                          "Start",
                                          "PushSkipNode",
                                          "GetSkipFrontNode",
                                          "GetSkipBackNode",
                                          "PushHoverNode",
                                          "GetHoverFrontNode",
                                          "GetHoverBackNode"};

    std::deque<std::shared_ptr<SkipNode>> m_skipList;
    std::deque<std::shared_ptr<SkipNode>> m_hoverList;
    ClientCharacter* m_pPlayer = nullptr;
    float fCurJumpHeight = 0;
};

}  // namespace Saroq
