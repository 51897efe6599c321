// Script replacements of the follower's manager getters and of the leap queues' primitives: the
// replacement's answer stands, none included, and the unit's frame copes with none.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/MoveBindings.h"
#include "lua/LuaClass.h"
#include "tests/battle/MoveTestSupport.h"

using namespace Saroq;

namespace {

class LeapSlotTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        MoveBindings::Bind(env);
        LuaClass<ClientCharacter>(env, "ClientCharacter");
        LuaPush(env.L(), static_cast<VGameMoveCtrl*>(&ctrl));
        lua_setglobal(env.L(), "ctrl");
        env.DoString("patch = require('patch') calls = 0");
    }
    int Calls() { return env.DoStringResult<int>("local n = calls calls = 0 return n"); }
    LuaEnv env;
};

TEST_F(LeapSlotTest, ReplacedManagerGettersAnswerForTheFollowerAndTheFrameCopesWithNone) {
    env.DoString(R"(
        own, ownDash = ctrl:GetSkipMgr(), ctrl:GetAssaultMgr()
        answer, dash = own, ownDash
        patch.replace('Saroq.VGameMoveCtrl', 'GetSkipMgr', function(self) calls = calls + 1 return answer end)
        patch.replace('Saroq.VGameMoveCtrl', 'GetAssaultMgr', function(self) calls = calls + 1 return dash end))");
    SkipMgr* own = &ctrl.m_skipMgr;
    EXPECT_EQ(ctrl.GetSkipMgr(), own);
    EXPECT_EQ(ctrl.GetAssaultMgr(), &ctrl.m_sAssaultMgr);
    EXPECT_EQ(Calls(), 2);
    // The unit's frame reaches its leap manager through the getter.
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 60, 0, 1);
    unit.UpdateMoving();
    EXPECT_NEAR(unit.GetPosition().x, 1.5f, 1e-4f);
    EXPECT_GE(Calls(), 1);

    // None: no leap step and no dash step that frame, and nothing breaks.
    env.DoString("answer, dash = nil, nil");
    EXPECT_EQ(ctrl.GetSkipMgr(), nullptr);
    EXPECT_EQ(ctrl.GetAssaultMgr(), nullptr);
    unit.UpdateMoving();
    EXPECT_NEAR(unit.GetPosition().x, 1.5f, 1e-4f);
    ctrl.SetIsAssaultMoving(true);
    unit.UpdateMoving();
    unit.SetAssaultDelayTime(0.5f);
    unit.DoDead();
    EXPECT_GE(Calls(), 3);
}

// A node a script kept stays readable after the manager let it go: the one a replaced push was
// handed (the manager never queued it) and a front node read before the queue was cleared.
TEST_F(LeapSlotTest, NodesKeptByScriptsOutliveTheirQueues) {
    env.DoString("patch.replace('Saroq.SkipMgr', 'PushSkipNode', function(self, n) pushed = n end)");
    EXPECT_TRUE(ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 240, 1, 1));
    env.DoString("patch.restore('Saroq.SkipMgr', 'PushSkipNode')");
    EXPECT_TRUE(ctrl.m_skipMgr.m_skipList.empty());
    env.DoString("collectgarbage()");
    EXPECT_EQ(env.DoStringResult<float>("return pushed.fConsumeTime"), 240.0f);

    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 90, SkipNode::eTakeup, 0.5f);
    env.DoString("front = ctrl:GetSkipMgr():GetHoverFrontNode()");
    ctrl.m_skipMgr.ImmediateFinish();
    EXPECT_TRUE(ctrl.m_skipMgr.m_hoverList.empty());
    EXPECT_EQ(env.DoStringResult<float>("return front.endPoint.y"), 2.0f);
    EXPECT_EQ(env.DoStringResult<int>("return front.type"), 1);
}

TEST_F(LeapSlotTest, ReplacedQueuePrimitivesAnswerForTheBuiltInOnes) {
    // A replaced push sees the node the manager made and keeps it out of the queue.
    env.DoString(R"(
        patch.replace('Saroq.SkipMgr', 'PushSkipNode', function(self, n) calls = calls + 1 seen = n.fConsumeTime end)
        patch.replace('Saroq.SkipMgr', 'PushHoverNode', function(self, n) calls = calls + 1 kind = n.type end))");
    EXPECT_TRUE(ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 240, 1, 1));
    EXPECT_TRUE(ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 90, SkipNode::eTakedown, 0.5f));
    EXPECT_EQ(Calls(), 2);
    EXPECT_EQ(env.DoStringResult<float>("return seen"), 240.0f);
    EXPECT_EQ(env.DoStringResult<int>("return kind"), 2);
    EXPECT_TRUE(ctrl.m_skipMgr.m_skipList.empty());
    EXPECT_TRUE(ctrl.m_skipMgr.m_hoverList.empty());
    env.DoString(
        "patch.restore('Saroq.SkipMgr', 'PushSkipNode') patch.restore('Saroq.SkipMgr', 'PushHoverNode')");

    // Each getter's replacement answers: none, then a queued node of the script's choice.
    ctrl.JumpTo(Vector3(0, 0, 0), Vector3(3, 0, 0), 240, 1, 1);
    ctrl.HoverTo(Vector3(0, 0, 0), Vector3(0, 2, 0), 90, SkipNode::eTakeup, 0.5f);
    SkipMgr& s = ctrl.m_skipMgr;
    SkipNode* leap = s.m_skipList.front().get();
    SkipNode* hover = s.m_hoverList.front().get();
    env.DoString("s = ctrl:GetSkipMgr() leap, hover = s:GetSkipFrontNode(), s:GetHoverFrontNode()");
    struct Case {
        const char* op;
        std::function<SkipNode*()> get;
        const char* other;  // what the replacement answers after none
    };
    const Case cases[] = {
        {"GetSkipFrontNode", [&] { return s.GetSkipFrontNode(); }, "hover"},
        {"GetSkipBackNode", [&] { return s.GetSkipBackNode(); }, "hover"},
        {"GetHoverFrontNode", [&] { return s.GetHoverFrontNode(); }, "leap"},
        {"GetHoverBackNode", [&] { return s.GetHoverBackNode(); }, "leap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        env.DoString(std::string("answer = nil patch.replace('Saroq.SkipMgr', '") + c.op +
                     "', function(self) calls = calls + 1 return answer end)");
        EXPECT_EQ(c.get(), nullptr);
        env.DoString(std::string("answer = ") + c.other);
        EXPECT_EQ(c.get(), std::string(c.other) == "leap" ? leap : hover);
        EXPECT_EQ(Calls(), 2);
        env.DoString(std::string("patch.restore('Saroq.SkipMgr', '") + c.op + "')");
    }
    // Restored, the back getters answer the front nodes again.
    EXPECT_EQ(s.GetSkipBackNode(), leap);
    EXPECT_EQ(s.GetHoverBackNode(), hover);
}

}  // namespace
