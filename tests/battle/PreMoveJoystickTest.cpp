// The pre-move manager reading the registered move joystick, pushed by injected touches: client
// control is told to the battle server when the stick is pushed and released, a grant ends when
// the stick moves, and a joystick that is gone reads as none.
#include <cmath>

#include "engine/FrameLoop.h"
#include "tests/battle/JoystickTestKit.h"
#include "tests/battle/MoveHandlersFixture.h"

namespace {

using Saroq::PreMoveMgr;

// Pushes a built on-screen joystick with injected touches and checks what the pre-move manager
// reads from it and which control-state messages it sends. A touch is placed or moved first, then
// Frame lets the interface take it before the manager's Update runs. Each test registers
// screen.joy itself, since SetUp builds the screen but does not hand the joystick over. Pushes are
// offsets from rest, the stick's reset position.
class PreMoveJoystick : public MoveHandlersFixture {
protected:
    void SetUp() override {
        MoveHandlersFixture::SetUp();
        Steering(true);
        screen.Build(JoystickType::Static);
        rest = screen.joy->resetPosition;
    }
    // The registration is dropped before the base teardown, so the manager does not keep this
    // test's joystick.
    void TearDown() override {
        pre->ClearJoystickObj();
        MoveHandlersFixture::TearDown();
    }
    // One frame of the interface, then the manager's per-frame step.
    void Frame() {
        // The interface must step first. The other way round, Update would read the stick as it
        // was one frame earlier.
        JoystickScreen::Frame();
        pre->Update(0.02f);
    }
    // Offsets count from rest, not from the last push, and touch 0 must already have begun.
    void Push(float dx, float dy) {
        Input::moveTouch(0, JoystickScreen::Screen(rest.x + dx, rest.y + dy));
        Frame();
    }
    std::vector<std::vector<uint8_t>> ControlBodies() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Sent())
            if (f.type == MSG_C2S_CPM_SET_MOVE_CLIENTCONTROLSTATE) out.push_back(f.body);
        return out;
    }
    using Bodies = std::vector<std::vector<uint8_t>>;
    JoystickScreen screen;
    Vector2 rest;
};

TEST_F(PreMoveJoystick, PushingTheStickTakesClientControlAndReleasingItGivesItBack) {
    ConnectBattle();
    pre->SetJoystickObj(nullptr);  // ignored
    EXPECT_EQ(pre->GetJoystickObj(), nullptr);
    pre->SetJoystickObj(screen.joy);
    EXPECT_EQ(pre->GetJoystickObj(), screen.joy);

    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    Frame();
    EXPECT_FALSE(pre->HasJoystickMoveInput());  // touched, not pushed
    Push(0, 100);
    Push(40, 100);  // held: nothing more is sent
    EXPECT_TRUE(pre->HasJoystickMoveInput());
    EXPECT_TRUE(pre->IsMoveInClientControl());
    float x = 5, y = 5;
    pre->GetLeftStickDir(x, y);
    // (40, 100) clamped to the 61 units of travel, dead value 0.1 taken out.
    const float len = std::sqrt(40.0f * 40 + 100.0f * 100);
    // len is about 107.7, so the clamped stick reads 0.371 and 0.928. Taking out the dead value
    // leaves about 0.302 and 0.921.
    EXPECT_NEAR(x, (40 / len - 0.1f) / 0.9f, 0.02f);
    EXPECT_NEAR(y, (100 / len - 0.1f) / 0.9f, 0.02f);
    Input::endTouch(0);
    Frame();
    // A second frame after the release would show a repeated message; the list below holds a
    // single {0, 0}.
    Frame();
    EXPECT_EQ(ControlBodies(), (Bodies{{1, 0}, {0, 0}}));
    pre->GetLeftStickDir(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(PreMoveJoystick, AGrantEndsWhenTheRealStickMoves) {
    pre->SetJoystickObj(screen.joy);
    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    Frame();
    Push(30, 0);
    // The grant is given with the stick already pushed, so a stick that is merely held does not
    // end it.
    pre->GiveServerMoveControlRight(kMonster, 500);
    EXPECT_TRUE(pre->IsInServerMoveControl());
    // One unit of 61 changes the axis by about 0.018.
    Push(31, 0);  // a small wobble keeps it
    EXPECT_TRUE(pre->IsInServerMoveControl());
    // Here the second axis jumps from 0 to about 0.435, far more than a wobble.
    Push(30, 30);
    EXPECT_FALSE(pre->IsInServerMoveControl());
    EXPECT_EQ(pre->m_serverControlRightOverTime, 0.0f);
}

TEST_F(PreMoveJoystick, AJoystickThatIsGoneOrClearedReadsAsNone) {
    pre->SetJoystickObj(screen.joy);
    Input::beginTouch(0, JoystickScreen::Screen(rest.x, rest.y));
    Frame();
    Push(0, -80);
    ASSERT_TRUE(pre->HasJoystickMoveInput());
    pre->ClearJoystickObj();
    EXPECT_FALSE(pre->HasJoystickMoveInput());
    pre->SetJoystickObj(screen.joy);
    pre->OnApplicationQuit();  // quit forgets it as well
    EXPECT_EQ(pre->GetJoystickObj(), nullptr);
    pre->SetJoystickObj(screen.joy);
    // The manager is not told of this destruction, yet it must answer null instead of the dead
    // object.
    Object::destroyImmediate(screen.joy->sceneObject());
    EXPECT_EQ(pre->GetJoystickObj(), nullptr);
    EXPECT_FALSE(pre->HasJoystickMoveInput());
    // Starting from 1 shows that both values are overwritten with 0, not left as they were.
    float x = 1, y = 1;
    pre->GetLeftStickDir(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(PreMoveJoystick, TheScriptsRegisterAndPlaceTheJoystick) {
    LuaPush(env.L(), screen.joy);
    lua_setglobal(env.L(), "joy");
    env.DoString(R"(
        local pre = Saroq.PreMoveMgr.Instance()
        pre:SetJoystickObj(joy)
        joy:SetResetPositionX(30)
        joy:SetBoundPositionY(12)
        joy.isBoundTouch = false
        joy.joystickType = 0
        registered = pre:GetJoystickObj() == joy)");
    EXPECT_TRUE(env.DoStringResult<bool>("return registered"));
    EXPECT_EQ(pre->GetJoystickObj(), screen.joy);
    // The 30 counts from the rest position, while the bound position ends at 12 itself.
    EXPECT_FLOAT_EQ(screen.joy->cachedRectTransform()->anchoredPosition().x, rest.x + 30);
    EXPECT_FLOAT_EQ(screen.joy->boundPosition.y, 12);
    EXPECT_FALSE(screen.joy->isBoundTouch);
    // The script's 0 is Dynamic, a change from the Static type the screen was built with.
    EXPECT_EQ(screen.joy->joystickType, JoystickType::Dynamic);
    EXPECT_FALSE(env.DoStringResult<bool>("return joy:IsInJoystickCtrl()"));
    EXPECT_FLOAT_EQ(env.DoStringResult<float>("return joy:GetRadius()"), 61);
    env.DoString("Saroq.PreMoveMgr.Instance():ClearJoystickObj()");
    EXPECT_EQ(pre->GetJoystickObj(), nullptr);
}

}  // namespace
