// The camera rig and move joystick operations of the script API: before the first battle view every
// camera operation writes its one error line and answers its default; afterwards they reach the
// real camera rules. The joystick operations act on the joystick of a real battle screen.
#include "battle/PreMoveMgr.h"
#include "engine/EngineLog.h"
#include "kits/touch/TouchAxis.h"
#include "lua/LuaFunction.h"
#include "tests/battle/CameraTestKit.h"
#include "tests/battle/JoystickTestKit.h"
#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

using Saroq::CameraController;

// Runs the camera and joystick operations from Lua against a real camera rig and a real battle
// screen. It builds on the camera fixture instead of the script one, so it makes its own Lua
// environment and log capture once the engine is up. Native objects go to the scripts as globals,
// the scripts call the operations, and the tests then read the native objects and the captured
// error lines. Tear-down goes the other way: the environment, which may still hold those globals,
// goes first, then the log, the registered joystick and the engine.
class CameraApi : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        log = std::make_unique<LogCapture>();
        env = MakeCaseEnv();
    }
    void TearDown() override {
        env.reset();
        log.reset();
        // The registration lives in a shared manager, so without this it would still point at this
        // test's joystick after the screen is gone.
        if (Saroq::PreMoveMgr::HasInstance()) Saroq::PreMoveMgr::Instance()->ClearJoystickObj();
        CameraFixture::TearDown();
    }
    std::string Cases(const std::string& table) { return RunCases(*env, table); }
    // Hands a native object to the scripts as the global `name`.
    template <class T>
    void Global(const char* name, T* object) {
        // For "rig" the chunk is "return function(v) rig = v end". The object travels as a call
        // argument, since it cannot be written into script text; the name has to be a valid Lua
        // identifier.
        env->DoStringResult<LuaFunction>(std::string("return function(v) ") + name + " = v end").Call(object);
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<LuaEnv> env;
    // Outlives the engine's tear-down, which still tells the joystick's listeners.
    JoystickScreen screen;
};

TEST_F(CameraApi, WithoutTheRigEachOperationLogsItsLineAndAnswersItsDefault) {
    // The whole table rests on there being no rig, so the test stops here if an earlier one left
    // an instance behind.
    ASSERT_EQ(CameraController::Instance, nullptr);
    struct Case {
        const char* call;
        const char* line;  // the one error line the call writes; null: none
    };
    // The expected lines are compared word for word, and some differ from the name of the call:
    // GetIsFollow logs "GetIsFollows" and SetChangeTime logs "SetChangeNum". Default answers are
    // checked by an assert inside the script. The math.type checks are needed because Lua holds 0
    // and 0.0 equal, so a plain comparison would not tell an integer from a float.
    const Case cases[] = {
        {"U.CameraController_SetIsFollow(true)", "CameraController_SetIsFollow"},
        {"assert(U.CameraController_GetIsFollow() == false)", "CameraController_GetIsFollows"},
        {"U.CameraController_FollowLookAt()", "CameraController_FollowLookAt"},
        {"U.CameraController_SetHeight(2, 1)", "CameraController_SetHeight"},
        {"U.CameraController_SetOffset({x = 1, y = 2}, 1)", "CameraController_SetOffset"},
        {"local p = U.CameraController_C_GetNodePos() assert(p.x == 0 and p.y == 0 and p.z == 0)",
         "CameraController_C_GetNodePos"},
        {"U.CameraController_C_SetNodePos(1, 2, 3)", "CameraController_C_SetNodePos"},
        {"U.CameraController_C_SetNodeEulerAngles(1, 2, 3)", "CameraController_C_SetNodeEulerAngles"},
        {"local p = U.CameraController_C_GetNodeEulerAngles() assert(p.x == 0 and p.y == 0 and p.z == 0)",
         "CameraController_C_GetNodeEulerAngles"},
        {"assert(math.type(U.CameraController_hightValue()) == 'float' and U.CameraController_hightValue() "
         "== 0)",
         nullptr},  // checked below: two calls, two lines
        {"U.CameraController_SetHightValue(1)", "CameraController_SetHightValue"},
        {"U.CameraController_SetChangeTime(1)", "CameraController_SetChangeNum"},
        {"U.CameraController_SetChangePlayer(true)", "CameraController_SetChangePlayer"},
        {"U.CameraController_SetFocus(7, false)", "CameraController_SetFocus"},
        {"assert(math.type(U.CameraController_focusPlayerId()) == 'integer' and "
         "U.CameraController_focusPlayerId() == 0)",
         nullptr},
        {"U.CameraController_SetStartSideInfo()", "CameraController_SetStartSideInfo"},
        {"assert(U.CameraController_GetCameraControllerObj() == nil)",
         "CameraController_GetCameraControllerObj"},
        {"U.CameraController_SetFov(40)", "CameraController_SetFov"},
        {"U.CameraController_LookAt(1, 2, 3, 0)", "CameraController_LookAt"},
        {"U.CameraController_ChangeCameraType(1, 2, 3)", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each call, so that the counts below belong to this case alone.
        log->clear();
        env->DoString(c.call);
        std::vector<std::string> errors;
        for (const LogCapture::Entry& e : log->entries())
            if (e.type == LogType::Error) errors.push_back(e.text);
        if (c.line == nullptr) {
            // A null line stands for two situations: ChangeCameraType has to stay silent, while
            // the other two expressions read their value twice and so log twice.
            if (std::string(c.call).find("ChangeCameraType") != std::string::npos)
                EXPECT_TRUE(errors.empty()) << c.call;
            else
                EXPECT_EQ(errors.size(), 2u) << c.call;  // the expression calls twice
            continue;
        }
        // Has to be an assertion that stops the test, because the next check reads the first entry
        // of the list.
        ASSERT_EQ(errors.size(), 1u) << c.call;
        EXPECT_EQ(errors[0], std::string(c.line) + " CameraController.Instance is null") << c.call;
    }
}

TEST_F(CameraApi, WithTheRigTheOperationsReachTheCameraRules) {
    Roads(Saroq::BezierDataConfig{});
    Start();
    // The number 7 is the one SetFocus is given below and focusPlayerId has to answer.
    ClientCharacter* u = Unit(7, 10, 20, 2, 2);
    (void)u;
    Global("rig", rig);
    // Drops whatever the set-up logged, so that the zero error count further down speaks for the
    // script calls only.
    log->clear();
    EXPECT_EQ(Cases(R"lua({
        {"U.CameraController_GetCameraControllerObj() == rig", true},
        {"U.CameraController_SetIsFollow(false)"},
        {"U.CameraController_GetIsFollow()", false},
        {"U.CameraController_SetIsFollow(true)"},
        {"U.CameraController_GetIsFollow()", true},
        {"U.CameraController_C_SetNodePos(1, 2, 3)"},
        {"local p = U.CameraController_C_GetNodePos() return p.x, p.y, p.z", 1.0, 2.0, 3.0},
        {"U.CameraController_C_SetNodeEulerAngles(30, 60, 0)"},
        {"local p = U.CameraController_C_GetNodeEulerAngles() return p.x, p.y, p.z", 30.0, 60.0, 0.0},
        {"U.CameraController_hightValue()", 0.5},
        {"U.CameraController_SetHightValue(0.75)"},
        {"U.CameraController_hightValue()", 0.75},
        {"U.CameraController_SetChangeTime(0.6)"},
        {"U.CameraController_SetChangePlayer(true)"},
        {"U.CameraController_SetFocus(7, false)"},
        {"U.CameraController_focusPlayerId()", 7},
        {"U.CameraController_SetFocus('seven', false)", err = "bad argument #1"},
    })lua"),
              "");
    // These two settings are not read back in the table, so they are checked on the controller
    // itself.
    EXPECT_FLOAT_EQ(cc->fChangeTime, 0.6f);
    EXPECT_TRUE(cc->bChangePlayer);
    EXPECT_EQ(log->count(LogType::Error), 0u);

    // Ground (1, 2) at height 3: the rules read x, z, height.
    const Vector3 want = cc->GetLookAtPos(1, 2, 3, 0);
    env->DoString("U.CameraController_LookAt(1, 2, 3, 0)");
    EXPECT_TRUE(Near(Rig()->position(), want));
}

TEST_F(CameraApi, JoystickOperationsActOnTheRegisteredJoystickOnly) {
    // No joystick yet: nothing happens, nothing is logged.
    EXPECT_EQ(Cases(R"lua({
        {"U.SetJoystickPos(10)"}, {"U.SetJoystickPosY(10)"}, {"U.SetJoystickBoundPositionX(10)"},
        {"U.SetJoystickBoundPositionY(10)"}, {"U.SetJoysticBoundTouchEnable(false)"}, {"U.SetJoystickType(0)"},
        {"U.SetJoystickSensitivity(0.2)"}, {"U.ClearJoystickObj()"},
    })lua"),
              "");
    EXPECT_EQ(log->count(LogType::Error), 0u);

    JoystickScreen& s = screen;
    // Built as Static, so that the Dynamic type found after SetJoystickType(0) must come from the
    // script call.
    s.Build(JoystickType::Static);
    Global("joy", s.joy);
    Global("canvas", s.canvas);
    // Kept before the moves because SetJoystickPos and SetJoystickPosY are offsets from the rest
    // position: 15 gives rest.x + 15 and -5 gives rest.y - 5. The bound position is set outright,
    // to (120, 80).
    const Vector2 rest = s.joy->resetPosition;
    EXPECT_EQ(Cases(R"lua({
        {"U.SetJoystickObj(joy)"},
        {"U.SetJoystickPos(15)"},
        {"U.SetJoystickPosY(-5)"},
        {"U.SetJoystickBoundPositionX(120)"},
        {"U.SetJoystickBoundPositionY(80)"},
        {"U.SetJoysticBoundTouchEnable(false)"},
        {"U.SetJoystickType(0)"},
        {"U.SetJoystickSensitivity(0.25)"},
        {"U.SetJoystickObj(canvas)", err = "bad argument #1"},
    })lua"),
              "");
    // The canvas was refused as an argument of the wrong type, and the joystick registered before
    // it stays in place.
    EXPECT_EQ(Saroq::PreMoveMgr::Instance()->GetJoystickObj(), s.joy);
    EXPECT_FLOAT_EQ(s.joy->resetPosition.x, rest.x + 15);
    EXPECT_FLOAT_EQ(s.joy->resetPosition.y, rest.y - 5);
    EXPECT_EQ(s.joy->boundPosition, Vector2(120, 80));
    EXPECT_FALSE(s.joy->isBoundTouch);
    EXPECT_EQ(s.joy->joystickType, JoystickType::Dynamic);
    // One sensitivity value becomes the dead zone of both axes.
    EXPECT_FLOAT_EQ(s.joy->axisX.DeadValue(), 0.25f);
    EXPECT_FLOAT_EQ(s.joy->axisY.DeadValue(), 0.25f);

    // A dead zone the axes cannot take is refused by them, with their own error line.
    env->DoString("U.SetJoystickSensitivity(1)");
    EXPECT_FLOAT_EQ(s.joy->axisX.DeadValue(), 0.25f);
    EXPECT_GE(log->count(LogType::Error), 1u);

    // After the clear the move by 100 has no joystick to act on, so the position stays at rest.x +
    // 15.
    env->DoString("U.ClearJoystickObj() U.SetJoystickPos(100)");
    EXPECT_EQ(Saroq::PreMoveMgr::Instance()->GetJoystickObj(), nullptr);
    EXPECT_FLOAT_EQ(s.joy->resetPosition.x, rest.x + 15);
}

}  // namespace
}  // namespace scriptapi
