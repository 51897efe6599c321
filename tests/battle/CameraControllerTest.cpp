// The battle camera: placement on the view ray, height and offset easing, focus changes and side
// yaw, the game-over fly and road, and the shake, driven frame by frame on real parts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Camera.h"
#include "engine/FrameLoop.h"
#include "engine/Random.h"
#include "tests/battle/CameraTestKit.h"

namespace {

using Saroq::BattleCGameInterfaceManager;
using Saroq::BezierDataConfig;
using Saroq::CameraController;

class CameraControllerTest : public CameraFixture {};

// The newest controller takes over the static instance while the first one still lives. Destroying
// it clears the instance and does not hand it back to the first.
TEST_F(CameraControllerTest, ConstructionTakesTheRigHeightAsTargetAndBecomesTheInstance) {
    Start();
    EXPECT_EQ(CameraController::Instance, cc.get());
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 14.5f);
    EXPECT_FLOAT_EQ(CameraController::_defHeighttarget, 14.5f);
    EXPECT_EQ(cc->cameraTrs.get(), Rig());
    auto second = std::make_unique<CameraController>(rig, host);
    EXPECT_EQ(CameraController::Instance, second.get());
    second.reset();
    EXPECT_EQ(CameraController::Instance, nullptr) << "a destroyed controller must not stay reachable";
}

// With yaw 0 the rig keeps x and stands (height - y) / tan(pitch) behind the look point. At 45
// degrees, height 14.5 and y 1 that is 13.5; at 30 degrees, height 10 and y 0 it is about 17.32.
TEST_F(CameraControllerTest, LookPointLiesOnTheViewRayAtTheTargetHeight) {
    struct Case {
        float pitch, x, z, y, height;
        Vector3 want;
    };
    const float back = 13.5f;  // 45 degrees: as far back as the height difference
    const Case cases[] = {
        {45, 0, 0, 1, 14.5f, {0, 14.5f, -back}},
        {45, 3, 4, 1, 14.5f, {3, 14.5f, 4 - back}},
        {45, 3, 4, 14.5f, 14.5f, {3, 14.5f, 4}},  // look point at the rig height
        {90, 5, 6, 2, 10, {5, 10, 6}},            // straight down
        {30, 0, 0, 0, 10, {0, 10, -10 / std::tan(30 * 3.14159265f / 180)}},
    };
    Start();
    for (const Case& c : cases) {
        // The pitch comes from the rig and the height from the static field, so both are set for
        // each row before the call.
        Rig()->setEulerAngles({c.pitch, 0, 0});
        CameraController::__heighttarget = c.height;
        // The arguments run ground x, ground z, look height, while the wanted vector is in x, y, z
        // order.
        EXPECT_TRUE(Near(cc->GetLookAtPos(c.x, c.z, c.y, 1), c.want, 2e-3f))
            << "pitch " << c.pitch << " look (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
    Rig()->setEulerAngles({0, 0, 0});  // a level view ray never meets the ground
    // The tangent of a zero pitch cannot serve as divisor; the answer is the zero vector.
    EXPECT_TRUE(Near(cc->GetLookAtPos(3, 4, 1, 1), Vector3()));
}

TEST_F(CameraControllerTest, StaticLookAtMovesTheRigOnlyWhileTheBattleViewRuns) {
    Start();
    BattleCGameInterfaceManager::_isruning = false;
    CameraController::LookAt(3, 4, 1, 1);
    EXPECT_TRUE(Near(Rig()->position(), {0, 14.5f, 0}));
    BattleCGameInterfaceManager::_isruning = true;
    CameraController::LookAt(3, 4, 1, 1);  // ground x, ground z, height
    EXPECT_TRUE(Near(Rig()->position(), {3, 14.5f, 4 - 13.5f}));
    // Look height 0 leaves the full 14.5 between rig and ground, so the rig stands that far behind
    // ground z 1.
    cc->LookAtPos(0, 1, 0, 1);  // passed on in the same order: ground z 1, height 0
    EXPECT_TRUE(Near(Rig()->position(), {0, 14.5f, 1 - 14.5f}));
}

// The first argument scales the default height, the second is a time in milliseconds. The ease is
// linear: from 14.5 to 29 it passes 21.75 at half time. Reaching the end clears both the time and
// the goal.
TEST_F(CameraControllerTest, HeightEasesToTheScaledDefaultAndAnEqualTargetCancels) {
    Start();
    cc->SetHeight(2, 1000);  // 29 over one second
    Step(0.5f);
    EXPECT_NEAR(CameraController::__heighttarget, 14.5f * 1.5f, 1e-3f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 29);
    EXPECT_EQ(cc->heightMoveTime, 0);
    EXPECT_EQ(cc->toHeight, 0);

    cc->SetHeight(1, 0);  // at once
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 14.5f);
    cc->SetHeight(2, 500);
    // Only 0.1 of 0.5 seconds has passed, so an ease is still running when the height is put on
    // its goal by hand.
    Step(0.1f);
    CameraController::__heighttarget = 14.5f * 2;  // already there: the running ease stops
    cc->SetHeight(2, 500);
    EXPECT_EQ(cc->heightMoveTime, 0);
    // One more frame shows that the old ease no longer writes the height.
    Step(0.1f);
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 29);
    // Starts an ease down from 29 that the next call has to cut off.
    cc->SetHeight(1, 500);
    cc->SetHeight(1, -5);  // a non-positive time applies at once and stops the ease
    EXPECT_EQ(cc->heightMoveTime, 0);
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 14.5f);
}

TEST_F(CameraControllerTest, OffsetAppliesAtOnceOrEasesAndTheSameOffsetStartsNothing) {
    Start();
    cc->SetOffset({0, 2}, 0);
    EXPECT_EQ(cc->curOffset, Vector2(0, 2));
    // The offset is already in place, so the 300 ms are dropped and no ease starts.
    cc->SetOffset({0, 2}, 300);
    EXPECT_EQ(cc->offsetMoveTime, 0);
    // Only x differs. Going from 0 to 4 in 0.4 seconds gives 1 after the first 0.1.
    cc->SetOffset({4, 2}, 400);
    EXPECT_FLOAT_EQ(cc->offsetMoveTime, 0.4f);
    Step(0.1f);
    EXPECT_TRUE(cc->curOffset == Vector2(1, 2));
    Step(0.3f);
    EXPECT_TRUE(cc->curOffset == Vector2(4, 2));
    EXPECT_EQ(cc->offsetMoveTime, 0);
}

// The offset is added on the ground plane, its second part to z: unit (10, 20) with offset (1, -2)
// gives look point (11, 18). Once no focus change is running, the rig is on the new point within
// one frame of the unit's move.
TEST_F(CameraControllerTest, FollowPlacesTheRigOverTheUnitWithItsOffset) {
    Start();
    ClientCharacter* u = Unit(7, 10, 20, 2, 2);
    // The look height is the model height times hightValue, the same product the controller uses
    // while following.
    const float h = u->GetModelHight() * cc->hightValue;
    cc->SetFocus(7, false);
    cc->bChangePlayer = false;  // no focus change: straight onto the look point
    cc->SetOffset({1, -2}, 0);
    Step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), cc->GetLookAtPos(11, 18, h, 2)));
    u->SetPosition(Vector3(30, 0, 40));
    Step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), cc->GetLookAtPos(31, 38, h, 2)));
    cc->SetIsFollow(false);  // not following: the rig stays
    EXPECT_FALSE(cc->GetIsFollow());
    u->SetPosition(Vector3(50, 0, 50));
    Step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), cc->GetLookAtPos(31, 38, h, 2)));
}

// A focus change takes 0.35 seconds. The flag outlasts the arrival by one frame, so a check for
// the end of the change needs that extra step.
TEST_F(CameraControllerTest, FocusChangeReachesTheTargetWhenItsTimeIsUp) {
    Start();
    ClientCharacter* u = Unit(7, 10, 20, 2, 2);
    const float h = u->GetModelHight() * cc->hightValue;
    const Vector3 goal = cc->GetLookAtPos(10, 20, h, 2);
    cc->SetFocus(7, false);
    EXPECT_TRUE(cc->bChangePlayer);
    Step(0.175f);  // half way
    EXPECT_FALSE(Near(Rig()->position(), goal));
    EXPECT_TRUE(cc->bChangePlayer);
    Step(0.175f);  // 0.35 s: on the target, the change ends after the next frame
    EXPECT_TRUE(Near(Rig()->position(), goal));
    EXPECT_TRUE(cc->bChangePlayer);
    Step(0.01f);
    EXPECT_FALSE(cc->bChangePlayer);
    EXPECT_TRUE(Near(Rig()->position(), goal));

    // A change of no length lands in the first frame that has time in it.
    Unit(8, -10, -20, 2, 2);
    // With no length there is no fraction of the way to work out. A frame of zero time must not
    // land on the target yet, the next real one must. The look height of unit 7 is reused, since
    // unit 8 differs only in id and place.
    cc->fChangeTime = 0;
    cc->SetFocus(8, false);
    Step(0);
    EXPECT_FALSE(Near(Rig()->position(), cc->GetLookAtPos(-10, -20, h, 2)));
    Step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), cc->GetLookAtPos(-10, -20, h, 2)));
}

TEST_F(CameraControllerTest, SideTurnsTheYawAndFocusZeroKeepsTheUnit) {
    Start();
    // A yaw of 30 belongs to neither side, so both 180 for side 1 and 0 for side 2 show as a
    // change. The pitch of 45 has to survive the turn.
    Rig()->setLocalEulerAngles({45, 30, 0});
    Unit(1, 0, 0, 1);
    Unit(2, 0, 0, 2);
    cc->SetFocus(1, false);
    EXPECT_EQ(cc->get_focusSide(), 1u);
    EXPECT_NEAR(Rig()->localEulerAngles().y, 180, 1e-3f);
    EXPECT_NEAR(Rig()->localEulerAngles().x, 45, 1e-3f);
    // The unit changes to 2 although the yaw still belongs to side 1; the same call without the
    // flag then turns the rig.
    cc->SetFocus(2, true);  // the side flag keeps the yaw
    EXPECT_NEAR(Rig()->localEulerAngles().y, 180, 1e-3f);
    EXPECT_EQ(cc->Player()->ID(), 2u);
    cc->SetFocus(2, false);
    EXPECT_NEAR(Rig()->localEulerAngles().y, 0, 1e-3f);
    cc->set_focusSide(3);  // another side changes nothing but the field
    EXPECT_NEAR(Rig()->localEulerAngles().y, 0, 1e-3f);
    EXPECT_EQ(cc->get_focusSide(), 3u);

    cc->SetFocus(1, false);
    // Id and unit part ways here: the focus id reads 0 while Player() still returns unit 1. An id
    // of 0 therefore does not mean that there is no unit.
    cc->SetFocus(0, false);  // battle exit: the unit stays focused and its side is applied again
    EXPECT_EQ(cc->get_focusPlayerId(), 0u);
    EXPECT_FALSE(cc->bChangePlayer);
    ASSERT_NE(cc->Player(), nullptr);
    EXPECT_EQ(cc->Player()->ID(), 1u);
    EXPECT_NEAR(Rig()->localEulerAngles().y, 180, 1e-3f);
}

// An unknown id leaves the unit null and marks the side as pending. Frames without the unit
// neither clear the mark nor move the rig; the first frame after it appears finds it and applies
// its side.
TEST_F(CameraControllerTest, APendingSideWaitsForTheUnitAndThenFollowsIt) {
    Start();
    cc->SetFocus(42, false);  // not in sight yet
    EXPECT_EQ(cc->Player(), nullptr);
    EXPECT_TRUE(cc->isDelaySetSide);
    Step(0.02f);
    EXPECT_TRUE(cc->isDelaySetSide);
    EXPECT_TRUE(Near(Rig()->position(), {0, 14.5f, 0}));
    ClientCharacter* u = Unit(42, 5, 5, 1, 2);
    Step(0.02f);  // looked up again: side applied
    EXPECT_FALSE(cc->isDelaySetSide);
    EXPECT_EQ(cc->get_focusSide(), 1u);
    ASSERT_EQ(cc->Player(), u);
    // Ends the focus change by hand so that the next frame places the rig directly on the look
    // point.
    cc->bChangePlayer = false;
    Step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), cc->GetLookAtPos(5, 5, u->GetModelHight() * 0.5f, 1)));
}

// No SetFocus call is made. The first frame adopts the main role's id and applies its side at
// once, so nothing stays pending.
TEST_F(CameraControllerTest, WithoutAFocusTheMainRoleIsTaken) {
    Start();
    ClientRole* role = registry->GetMainRole();
    role->SetID(99);
    role->SetPlayerSide(1);
    Step(0.02f);
    EXPECT_EQ(cc->get_focusPlayerId(), 99u);
    EXPECT_EQ(cc->Player(), role);
    EXPECT_FALSE(cc->isDelaySetSide);
    EXPECT_NEAR(Rig()->localEulerAngles().y, 180, 1e-3f);
}

TEST_F(CameraControllerTest, PoseSettersAndFieldOfView) {
    Start();
    cc->C_SetNodePos(1, 2, 3);
    EXPECT_TRUE(Near(cc->C_GetNodePos(), {1, 2, 3}));
    cc->C_SetNodeEulerAngles(30, 60, 0);
    EXPECT_TRUE(Near(cc->C_GetNodeEulerAngles(), {30, 60, 0}));
    // The height replaces only y and the pitch only the x angle; ground position and yaw stay.
    // Current and default height both become 20, so later scaling starts from 20.
    cc->ChangeCameraType(0, 20, 50);
    EXPECT_TRUE(Near(cc->C_GetNodePos(), {1, 20, 3}));
    EXPECT_TRUE(Near(cc->C_GetNodeEulerAngles(), {50, 60, 0}));
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 20);
    EXPECT_FLOAT_EQ(CameraController::_defHeighttarget, 20);
    cc->BackupCameraHeight();
    // The 3 is only there to be undone: the restore has to bring back the 20 saved before it.
    CameraController::SetCameraHeight(3);
    CameraController::RestoreCameraHeight();
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 20);

    cc->SetFov(40);  // no main camera: nothing
    SceneObject* camObj = SceneObject::create("Main Camera", rig->transform());
    Camera* cam = camObj->add<Camera>();
    // The controller finds its camera through this static pointer; the same SetFov call that did
    // nothing above now takes effect.
    BattleCGameInterfaceManager::_maincamera = cam;
    cc->SetFov(40);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 40);
    cc->SetFov(50, 2, 1, 300);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 50);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 1);
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 300);

    // The getter then answers with the zero vector, and ChangeCameraType leaves the static height
    // at 20 instead of taking 5.
    cc->set_gameObject(nullptr);  // without a rig every pose operation is a no-op
    cc->ChangeCameraType(0, 5, 5);
    EXPECT_TRUE(Near(cc->C_GetNodePos(), Vector3()));
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 20);
}

TEST_F(CameraControllerTest, FreeLookStateLerpsWithClampedFactorsAndWritesTheTransform) {
    Start();
    CameraController::CameraState a, b;
    b.yaw = 90;
    b.x = 10;
    // The first factor is for the position, the second for the rotation. Half way from 0 to 10
    // gives x 5, while an unclamped 2 would turn the yaw to 180.
    a.LerpTowards(b, 0.5f, 2);  // rotation factor clamped to 1
    EXPECT_FLOAT_EQ(a.yaw, 90);
    EXPECT_FLOAT_EQ(a.x, 5);
    // A factor of -1 counts as 0; unclamped it would move x from 5 back to 0.
    a.LerpTowards(b, -1, 0);
    EXPECT_FLOAT_EQ(a.x, 5);
    a.Translate({0, 0, 1});  // forward at yaw 90 is +x
    EXPECT_NEAR(a.x, 6, 1e-5f);
    // Writing the state to the rig and reading it into a fresh one checks both directions against
    // each other.
    a.UpdateTransform(Rig());
    CameraController::CameraState c;
    c.SetFromTransform(Rig());
    EXPECT_NEAR(c.yaw, 90, 1e-3f);
    EXPECT_NEAR(c.x, 6, 1e-4f);
}

// ---- game over ----

class CameraGameOverTest : public CameraFixture {
protected:
    // Ten points on a road of side 1 with a losing side other than 1, three shake points.
    void SetUp() override {
        CameraFixture::SetUp();
        BezierDataConfig cfg;
        std::vector<Vector3> road, other;
        // Point i lies at (i, 10, i), so the rig's position tells which point it is on.
        for (int i = 0; i < 10; ++i) road.emplace_back(float(i), 10, float(i));
        // The other three roads have a single point, so the size alone shows which road was
        // chosen: 10 or 1.
        other.emplace_back(-1, -1, -1);
        cfg.SetBlueRoadList(road, true);
        cfg.SetBlueRoadList(other, false);
        cfg.SetRedRoadList(other, true);
        cfg.SetRedRoadList(other, false);
        // With this time the fly test expects a shakeCount of 3.
        cfg.data.time = 3.7f;
        Roads(cfg);
    }
    // The configuration arrives some frames after Start. A test that needs the road from the
    // beginning waits here first.
    void Loaded() {
        ASSERT_TRUE(FramesUntil([&] { return cc->roadData != nullptr; }));
    }
};

// The arguments of SetTargetLookPos are the fly target, the fly time in seconds and the losing
// side. Unit 5 is on side 1 and side 2 loses, which selects the ten-point road.
TEST_F(CameraGameOverTest, FlyThenRoadTurnsOnlyBeforeTheShakePoints) {
    Start();
    Loaded();
    Unit(5, 0, 0, 1);
    cc->SetFocus(5, false);
    cc->SetTargetLookPos({20, 30, 40}, 1, 2);
    EXPECT_TRUE(cc->IsMoveTarget);
    EXPECT_EQ(cc->shakeCount, 3);
    EXPECT_EQ(cc->roadList->size(), 10u);
    EXPECT_TRUE(Near(cc->lookAtPos, {120, 0, 120}));
    cc->SetTargetLookPos({0, 0, 0}, 5, 1);  // ignored during the fly
    EXPECT_TRUE(Near(cc->targetPos, {20, 30, 40}));

    // The fly lifts the rig to y 30 but must not touch the height used for following.
    const float heightBefore = CameraController::__heighttarget;
    Step(0.5f);
    EXPECT_FALSE(cc->moveTargetEnd);
    Step(0.5f);
    EXPECT_TRUE(cc->moveTargetEnd);
    EXPECT_TRUE(Near(Rig()->position(), {20, 30, 40}));
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, heightBefore);

    // The road index starts at 1, so point 0 is never visited, and a frame this short does not
    // advance it.
    Step(0.005f);  // too soon for a road step
    EXPECT_EQ(cc->roadIdx, 1);
    for (int idx = 1; idx < 14; ++idx) {
        // A rotation that no road step would produce is set before each frame; finding it
        // unchanged means that the step did not turn the rig.
        const Quaternion odd = Quaternion::euler(10, 20, 30);
        Rig()->setRotation(odd);
        Step(0.02f);
        EXPECT_EQ(cc->roadIdx, idx + 1);
        const bool turned = !(Rig()->rotation() == odd);
        // Ten points less three shake points leaves 7, so points 7, 8 and 9 move without turning.
        // From 10 on the position stays at the last point and the turning resumes.
        EXPECT_EQ(turned, idx <= 6 || idx >= 10) << "point " << idx;
        if (idx < 10)
            EXPECT_TRUE(Near(Rig()->position(), {float(idx), 10, float(idx)})) << "point " << idx;
        else
            EXPECT_TRUE(Near(Rig()->position(), {9, 10, 9})) << "past the end the rig only turns";
    }
    cc->ClearTargetLookPos();
    EXPECT_FALSE(cc->IsMoveTarget);
}

TEST_F(CameraGameOverTest, RoadIsChosenBySidesWhenTheLoadCompletesLater) {
    Start();
    Unit(5, 0, 0, 2);
    cc->SetFocus(5, false);
    // The choice has to be remembered: the target is set while no configuration is there, and the
    // road is picked from the sides once it arrives.
    cc->SetTargetLookPos({1, 2, 3}, 0, 1);  // before the load: the road comes with it
    EXPECT_TRUE(Near(cc->lookAtPos, {208, 0, 208}));
    Loaded();
    EXPECT_EQ(cc->roadList->size(), 1u);  // side 2, losing side 1
    Step(0.02f);                          // no fly time: the fly ends at once
    EXPECT_TRUE(cc->moveTargetEnd);
    EXPECT_TRUE(Near(Rig()->position(), {1, 2, 3}));
}

TEST_F(CameraGameOverTest, WithoutAFocusedUnitTheRoadStaysEmpty) {
    Start();
    Loaded();
    // The configuration is loaded by now, so the empty road can only come from the missing unit.
    cc->_player = UnitRef();
    cc->SetTargetLookPos({1, 2, 3}, 0.1f, 2);
    EXPECT_TRUE(cc->roadList->empty());
    EXPECT_EQ(cc->shakeCount, 0);
    // These frames add up to 0.25 seconds and outlast the 0.1 second fly. With no points to
    // follow, the rig rests on the target and the index keeps its start value.
    for (int i = 0; i < 5; ++i) Step(0.05f);
    EXPECT_TRUE(Near(Rig()->position(), {1, 2, 3}));
    EXPECT_EQ(cc->roadIdx, 1);
}

class CameraRoadAssetTest : public CameraFixture {};

TEST_F(CameraRoadAssetTest, MissingOrDamagedConfigurationLeavesNoRoad) {
    struct Case {
        const char* name;
        std::string source;  // empty: no asset at all
        bool errorLogged;
    };
    const Case cases[] = {
        {"missing", "", false},
        {"other type", R"({"type":"SomethingElse","data":{"data":{}}})", false},
        {"point of two numbers",
         R"({"type":"BezierDataConfig","data":{"data":{"wayPoint_Blue2Red":[[1,2]]}}})", true},
        {"road not a list", R"({"type":"BezierDataConfig","data":{"data":{"wayPoint_Red2Red":3}}})", true},
        {"time not a number", R"({"type":"BezierDataConfig","data":{"data":{"time":"x"}}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh engine, controller and source folder, or the asset of the row
        // before would still be there.
        TearDown();
        SetUp();
        if (!c.source.empty()) Src("GameResources/data/roadconfig/bezierconfig.asset", c.source);
        // Keeps the source folder from being empty in the row that has no asset.
        Src("GameResources/data/other.txt", "x");
        Start();
        Frames(10);
        EXPECT_EQ(cc->roadData, nullptr);
        // Only rows that expect an error are held to the log; for the others both sides are false
        // whatever was logged.
        EXPECT_EQ(capture->count(LogType::Error) > 0 && c.errorLogged, c.errorLogged);
        Unit(5, 0, 0, 1);
        cc->SetFocus(5, false);
        // The fly does not depend on a road: the rig still reaches the target, and the second
        // frame leaves it there.
        cc->SetTargetLookPos({1, 2, 3}, 0, 2);
        Step(0.02f);
        Step(0.02f);
        EXPECT_TRUE(Near(Rig()->position(), {1, 2, 3}));
    }
}

TEST_F(CameraRoadAssetTest, ConfigurationSurvivesItsJsonForm) {
    BezierDataConfig cfg;
    // Only one of the four roads is filled, with a fraction and a negative number, so mixed-up
    // roads or lost signs would show after the round trip.
    cfg.SetRedRoadList({{1, 2, 3}, {4.5f, -5, 6}}, false);
    cfg.data.time = 2;
    BezierDataConfig back;
    std::string error;
    ASSERT_TRUE(BezierDataConfig::Parse(cfg.ToJson(), back, error)) << error;
    ASSERT_EQ(back.data.wayPoint_Red2Red.size(), 2u);
    EXPECT_TRUE(Near(back.data.wayPoint_Red2Red[1], {4.5f, -5, 6}));
    EXPECT_TRUE(back.data.wayPoint_Blue2Red.empty());
    EXPECT_FLOAT_EQ(back.data.time, 2);
    // This text is valid JSON but an array, while a configuration is an object.
    EXPECT_FALSE(BezierDataConfig::Parse("[1, 2]", back, error));
    EXPECT_EQ(back.data.wayPoint_Red2Red.size(), 2u) << "a failed parse leaves the record as it was";
}

// ---- shake ----

TEST_F(CameraControllerTest, ShakeMovesAlongUpPlusRightAndReturnsTheRig) {
    Start();
    // A fixed seed makes the random shake steps the same in each run.
    Random::seed(5);
    const Vector3 p0 = Rig()->position();
    const Vector3 d = (Rig()->up() + Rig()->right()).normalized();
    cc->shakeTime = 0.1f;
    cc->AttackedShake(true);
    FrameLoop::step(0.02f);
    const Vector3 off = Rig()->position() - p0;
    EXPECT_GT(off.magnitude(), 0);
    EXPECT_LE(off.magnitude(), 2 * cc->shakeMagnitude + 1e-4f);
    // A zero cross product means that the offset is parallel to the direction, whichever way it
    // points along it.
    EXPECT_NEAR(Vector3::cross(off, d).magnitude(), 0, 1e-4f) << "every step is along up + right";
    // These frames add 0.2 seconds, well past the shake time of 0.1, so the shake has ended and
    // the rig must be back.
    for (int i = 0; i < 10; ++i) FrameLoop::step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), p0));

    cc->shakeTime = 10;  // a new shake replaces a running one; turning it off stops it
    cc->AttackedShake(true);
    FrameLoop::step(0.02f);
    // Two starts face a single stop. If the second start left the first shake running, the rig
    // would go on moving in the loop below.
    cc->AttackedShake(true);
    cc->AttackedShake(false);
    // The rig is compared with the place where the stop left it, not with its place before the
    // shake.
    const Vector3 held = Rig()->position();
    for (int i = 0; i < 5; ++i) FrameLoop::step(0.02f);
    EXPECT_TRUE(Near(Rig()->position(), held));
}

}  // namespace
