// The battle camera rig's manager: rig creation, adopting the scene camera, the controller and its
// input components, focus caching, the detail groups by quality level and the listener placement.
#include <gtest/gtest.h>

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/BattleCGameInterfaceManagerBindings.h"
#include "battle/CameraController.h"
#include "battle/MouseInput.h"
#include "effects/DevicePerformanceUtil.h"
#include "engine/Camera.h"
#include "engine/FrameLoop.h"
#include "engine/Layers.h"
#include "engine/PostProcessing.h"
#include "kits/audio/AudioListener3D.h"
#include "kits/audio/AudioSystem.h"
#include "lua/LuaEnv.h"
#include "tests/battle/CameraTestKit.h"

namespace {

using Saroq::BattleCGameInterfaceManager;
using Saroq::CameraController;

// Adds the manager under test to the camera fixture. The rig reference and the running flag are
// statics that outlast a manager, so `SetUp` clears both before it takes the instance, and a test
// cannot start with the rig of the one before.
class BattleCGameInterfaceManagerTest : public CameraFixture {
protected:
    BattleCGameInterfaceManager* m = nullptr;

    void SetUp() override {
        CameraFixture::SetUp();
        Roads(Saroq::BezierDataConfig());
        Pack();
        StartUp();
        BattleCGameInterfaceManager::cameraParentObj = nullptr;
        BattleCGameInterfaceManager::_isruning = false;
        m = BattleCGameInterfaceManager::Instance();
    }
    void TearDown() override {
        m->Destroy();
        BattleCGameInterfaceManager::Instance()->Destroy();  // frees the retired one
        BattleCGameInterfaceManager::cameraParentObj = nullptr;
        CameraFixture::TearDown();
    }
    SceneObject* Rig() { return BattleCGameInterfaceManager::cameraParentObj.get(); }
    // A scene camera at (3, 20, 5) pitched down 50 degrees.
    Camera* SceneCamera(const char* name = "Main Camera") {
        SceneObject* o = SceneObject::create(name);
        o->transform()->setPosition({3, 20, 5});
        o->transform()->setEulerAngles({50, 0, 0});
        return o->add<Camera>();
    }
};

TEST_F(BattleCGameInterfaceManagerTest, StartMakesThePersistentRigTheControllerAndItsInputs) {
    m->Start();
    SceneObject* rig = Rig();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->name(), "cameraParentObj");
    EXPECT_TRUE(Near(rig->transform()->localPosition(), {0, 14.5f, 0}));
    ASSERT_NE(m->cameraController, nullptr);
    EXPECT_EQ(CameraController::Instance, m->cameraController.get());
    EXPECT_EQ(m->cameraController->get_gameObject(), rig);
    // The controller reads the mouse through `mo`, which must be the very component on the rig and
    // not a separate one.
    EXPECT_EQ(m->cameraController->mo.get(), rig->get<Saroq::MouseInput>());
    EXPECT_NE(rig->get<Saroq::KeyboardInput>(), nullptr);
    EXPECT_TRUE(BattleCGameInterfaceManager::_isruning);
    SceneObject* listener = m->soundListenerObj.get();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->transform()->parent(), rig->transform());
    EXPECT_NE(listener->get<AudioListener3D>(), nullptr);  // the audio system's ears

    m->Start();  // the same rig, a new controller, another pair of inputs
    EXPECT_EQ(Rig(), rig);
    EXPECT_EQ(rig->getAll<Saroq::MouseInput>().size(), 2u);
    // Inputs pile up on the kept rig, one pair for each `Start`. The new controller must take the
    // second component, index 1, and not the first one found, which belonged to the controller
    // before it.
    EXPECT_EQ(m->cameraController->mo.get(), rig->getAll<Saroq::MouseInput>()[1]);
    EXPECT_EQ(m->soundListenerObj.get(), listener);
    m->End();
    EXPECT_FALSE(BattleCGameInterfaceManager::_isruning);
}

TEST_F(BattleCGameInterfaceManagerTest, FocusIsCachedForALaterControllerAndDroppedWithTheRig) {
    Unit(7, 1, 1, 1);
    // No controller exists yet, so the id can only wait in the manager (`cacheID`) until `Start`
    // makes a controller and gives it the focus.
    m->SetFocus(7, false);
    m->Start();
    EXPECT_EQ(m->cameraController->get_focusPlayerId(), 7u);
    EXPECT_EQ(m->cameraController->get_focusSide(), 1u);
    m->DestroyCamera();
    EXPECT_EQ(Rig(), nullptr);
    EXPECT_EQ(m->cacheID, 0u);
    // Lets a frame pass between the two rigs, so that destruction put off to the frame is done
    // before `Start` builds the second one.
    FrameLoop::step(0.02f);
    m->Start();
    // Had `cacheID` survived `DestroyCamera`, this controller would have come up focused on unit 7
    // again.
    EXPECT_EQ(m->cameraController->get_focusPlayerId(), 0u);
}

TEST_F(BattleCGameInterfaceManagerTest, InitCameraAdoptsTheSceneCameraIntoTheRig) {
    m->InitCamera();  // no camera in the scene
    EXPECT_EQ(BattleCGameInterfaceManager::_maincamera.get(), nullptr);
    Camera* cam = SceneCamera();
    m->InitCamera();  // neither a rig nor a controller
    EXPECT_EQ(BattleCGameInterfaceManager::_maincamera.get(), nullptr);

    m->Start();
    Transform* rt = Rig()->transform();
    m->InitCamera();
    EXPECT_EQ(BattleCGameInterfaceManager::_maincamera.get(), cam);
    EXPECT_EQ(cam->transform()->parent(), rt);
    // The pose is split between rig, camera and controller. The camera sits at the rig's origin,
    // so the rig carries x = 3, z = 5 and the pitch of 50. The rig keeps its own height of 14.5,
    // while the camera's height of 20 becomes the controller's height target and its default.
    EXPECT_TRUE(Near(cam->transform()->localPosition(), Vector3()));
    EXPECT_TRUE(Near(rt->position(), {3, 14.5f, 5}));
    EXPECT_NEAR(rt->eulerAngles().x, 50, 1e-3f);
    EXPECT_FLOAT_EQ(CameraController::__heighttarget, 20);
    EXPECT_FLOAT_EQ(CameraController::_defHeighttarget, 20);

    // Another scene camera replaces the adopted one, which is destroyed.
    WeakRef<Camera> old = cam;
    // After the renaming only the new camera's object is called "Main Camera", so the two cannot
    // be mixed up by name.
    cam->sceneObject()->setName("old");
    Camera* next = SceneCamera();
    m->InitCamera();
    EXPECT_EQ(BattleCGameInterfaceManager::_maincamera.get(), next);
    // The reference to the old camera is tested after a frame, because destruction need not take
    // effect within the call.
    FrameLoop::step(0.02f);
    EXPECT_FALSE(old);
}

TEST_F(BattleCGameInterfaceManagerTest, DelCameraLeavesTheGameOverModeAndDestroysTheCamera) {
    m->Start();
    SceneCamera();
    m->InitCamera();
    Unit(5, 0, 0, 1);
    m->cameraController->SetFocus(5, false);
    // Gives the controller a look target on top of its focus, so that `DelCamera` has a state to
    // undo; the result is read from `IsMoveTarget`.
    m->cameraController->SetTargetLookPos({1, 2, 3}, 1, 2);
    m->DelCamera();
    EXPECT_FALSE(m->cameraController->IsMoveTarget);
    EXPECT_EQ(BattleCGameInterfaceManager::_maincamera.get(), nullptr);
    // The manager's reference is empty at once, but the scene object is looked up only after a
    // frame has passed.
    FrameLoop::step(0.02f);
    EXPECT_EQ(SceneObject::find("Main Camera"), nullptr);
}

TEST_F(BattleCGameInterfaceManagerTest, DetailGroupsFollowTheQualityLevel) {
    SceneObject* root = SceneObject::create("OtherRoot");
    SceneObject* all = SceneObject::create("GGP_all", root->transform());
    SceneObject* hi = SceneObject::create("high", all->transform());
    SceneObject* md = SceneObject::create("mid", all->transform());
    // A child of the high group. Its layer shows that a switch reaches the objects below a group
    // and not just the group's own object.
    SceneObject* leaf = SceneObject::create("leaf", hi->transform());
    const int shown = Layers::nameToLayer("Default");
    const int hidden = ClientCharacterManager::GetIgnoreRenderLayer();
    // If both names gave the same layer, the comparisons below would hold whatever the manager
    // did.
    ASSERT_NE(shown, hidden);
    DevicePerformanceUtil::currentLv = QualityLevel::Mid;
    m->Start();
    SceneCamera();
    m->InitCamera();  // finds the groups and applies the current level
    EXPECT_EQ(all->layer(), shown);
    EXPECT_EQ(leaf->layer(), hidden);
    EXPECT_EQ(md->layer(), shown);
    // The expected layer of each group at one level. At Mid the root and the mid group are shown
    // and the high group is hidden; High shows all three, and Low hides all three.
    struct Case {
        QualityLevel level;
        int all, high, mid;
    };
    // The order matters: Mid comes last, after two levels that hide everything, so it also proves
    // that hidden groups come back. Level 7 is handled like Low.
    for (const Case& c :
         {Case{QualityLevel::High, shown, shown, shown}, Case{QualityLevel::Low, hidden, hidden, hidden},
          Case{static_cast<QualityLevel>(7), hidden, hidden, hidden},
          Case{QualityLevel::Mid, shown, hidden, shown}}) {
        m->SetGGPLevel(c.level);
        EXPECT_EQ(all->layer(), c.all) << int(c.level);
        EXPECT_EQ(hi->layer(), c.high) << int(c.level);
        EXPECT_EQ(leaf->layer(), c.high) << int(c.level);
        EXPECT_EQ(md->layer(), c.mid) << int(c.level);
    }
    DevicePerformanceUtil::SetQualitySettings(QualityLevel::Low);  // the device setting switches them too
    EXPECT_EQ(all->layer(), hidden);
    EXPECT_EQ(md->layer(), hidden);
    DevicePerformanceUtil::SetQualitySettings(QualityLevel::High);
    EXPECT_EQ(leaf->layer(), shown);
    // The level is a static and would reach later tests, so it is not left at High.
    DevicePerformanceUtil::currentLv = QualityLevel::Low;
}

TEST_F(BattleCGameInterfaceManagerTest, LateStepPlacesTheListenerAheadAndRunsTheController) {
    m->Start();
    Transform* rt = Rig()->transform();
    // The numbers for the listener: at height 10 and pitch 45 the distance is 10 x tan(45) = 10,
    // and the ground part of the forward vector is 0.7071. The listener therefore lands at z = 3 +
    // 7.071 = 10.071, at ground height, with x unchanged.
    rt->setPosition({2, 10, 3});
    rt->setEulerAngles({45, 0, 0});
    ClientCharacter* u = Unit(9, 20, 30, 2, 2);
    m->SetFocus(9, false);
    m->cameraController->bChangePlayer = false;
    m->cameraController->SetIsFollow(false);  // the rig stays, and the listener (its child) with it
    m->OnLateUpdate(0.02f);
    // Ahead by height x tan(45) along the forward vector's ground part (0.707 of it).
    EXPECT_TRUE(Near(m->soundListenerObj->transform()->position(), {2, 0, 3 + 10 * 0.70710678f}));
    // The audio system hears from there at once.
    Attributes3D heard;
    // Asks the audio system itself, since moving the listener's object alone would not prove that
    // the new place was passed on.
    ASSERT_EQ(AudioSystem::instance().getListenerAttributes(0, heard), AudioResult::Ok);
    EXPECT_TRUE(Near(heard.position, {2, 0, 3 + 10 * 0.70710678f}));
    // With following on again, the same late step now moves the rig. It goes to the look-at
    // position for the unit's place (20, 30), aimed at half its model height.
    m->cameraController->SetIsFollow(true);
    m->OnLateUpdate(0.02f);
    EXPECT_TRUE(
        Near(rt->position(), m->cameraController->GetLookAtPos(20, 30, u->GetModelHight() * 0.5f, 2)));
}

TEST_F(BattleCGameInterfaceManagerTest, AScriptReplacementRunsInsteadOfTheOperation) {
    LuaEnv env;
    BattleCGameInterfaceManagerBindings::Bind(env);
    env.DoString(R"(
        patch = require('patch')
        started = 0
        patch.replace('BattleCGameInterfaceManager', 'Start', function(self) started = started + 1 end))");
    // The call comes from C++ and still runs the script's function: the counter reads 1 and no rig
    // appears. After `restore` the same call builds the rig, so the replacement leaves nothing
    // behind.
    m->Start();
    EXPECT_EQ(env.DoStringResult<int>("return started"), 1);
    EXPECT_EQ(Rig(), nullptr);
    env.DoString("patch.restore('BattleCGameInterfaceManager', 'Start')");
    m->Start();
    EXPECT_NE(Rig(), nullptr);
}

}  // namespace

namespace {

TEST_F(BattleCGameInterfaceManagerTest, ScriptsDriveTheCameraThroughTheBinding) {
    LuaEnv env;
    BattleCGameInterfaceManagerBindings::Bind(env);
    Unit(7, 10, 20, 2, 2);
    // The script reaches the same manager and controller that the C++ checks read afterwards. `m`
    // and `c` are local to this chunk, but `pos`, `focus` and `follow` are globals, because the
    // later `DoStringResult` calls are separate chunks and could not see locals.
    env.DoString(R"(
        local m = Saroq.BattleCGameInterfaceManager.Instance()
        m:SetFocus(7, false)
        m:Start()
        local c = Saroq.CameraController.Instance
        c.hightValue = 0.25
        c:SetOffset({x = 1, y = 2}, 0)
        Saroq.CameraController.isFocusFollow = false
        c:C_SetNodePos(1, 2, 3)
        pos = c:C_GetNodePos()
        focus = c.focusPlayerId
        follow = Saroq.CameraController.isFocusFollow)");
    EXPECT_EQ(env.DoStringResult<int>("return focus"), 7);
    EXPECT_FALSE(env.DoStringResult<bool>("return follow"));
    EXPECT_FLOAT_EQ(env.DoStringResult<float>("return pos.z"), 3);
    ASSERT_NE(m->cameraController, nullptr);
    EXPECT_FLOAT_EQ(m->cameraController->hightValue, 0.25f);
    EXPECT_TRUE(m->cameraController->curOffset == Vector2(1, 2));
    // The script set `isFocusFollow` on the class, yet the controller's own getter must show it.
    EXPECT_FALSE(m->cameraController->GetIsFollow());
}

}  // namespace

namespace {

TEST_F(BattleCGameInterfaceManagerTest, PostProcessSwitchesReachTheAdoptedCameraAndTheSceneVolume) {
    SceneObject* root = SceneObject::create("OtherRoot");
    SceneObject* pps = SceneObject::create("PPS", root->transform());
    auto* vol = pps->add<PostProcessVolume>();
    vol->profile().add<Bloom>();
    // Present but off, unlike the chromatic setting, which the profile lacks. Both read as false,
    // but only this one can be switched on later.
    vol->profile().add<Vignette>()->setEnabled(false);
    Camera* cam = SceneCamera();
    auto* layer = cam->sceneObject()->add<PostProcessLayer>();
    m->Start();
    // Before a camera is adopted nothing is found: every switch reads off and changes nothing.
    m->SetBloomLayerEnable(false);
    EXPECT_FALSE(m->GetPostProcessEnable());
    EXPECT_FALSE(m->GetBloomLayerEnable());
    EXPECT_TRUE(vol->profile().get<Bloom>()->enabled());

    m->InitCamera();
    EXPECT_EQ(m->ppl.get(), layer);
    EXPECT_EQ(m->volume.get(), vol);
    EXPECT_TRUE(m->GetPostProcessEnable());
    EXPECT_TRUE(m->GetBloomLayerEnable());
    EXPECT_FALSE(m->GetVignetteLayerEnable());
    EXPECT_FALSE(m->GetChromaticLayerEnable());  // not in the profile
    // This switch acts on the layer component of the camera. The bloom and vignette switches act
    // on the profile of the scene's volume instead.
    m->SetPostProcessEnable(false);
    EXPECT_FALSE(layer->enabled());
    m->SetBloomLayerEnable(false);
    m->SetVignetteLayerEnable(true);
    m->SetChromaticLayerEnable(true);  // nothing to switch
    m->SetColorGradingayerEnable(true);
    EXPECT_FALSE(vol->profile().get<Bloom>()->enabled());
    EXPECT_TRUE(m->GetVignetteLayerEnable());
    // Switching a missing setting on must not add it to the profile; colour grading, also missing,
    // goes on reading as off.
    EXPECT_EQ(vol->profile().get<ChromaticAberration>(), nullptr);
    EXPECT_FALSE(m->GetColorGradingayerEnable());

    Object::destroyImmediate(pps);  // a gone volume leaves no setting behind
    EXPECT_EQ(m->bloomLayer(), nullptr);
    EXPECT_FALSE(m->GetVignetteLayerEnable());
    // Nothing is checked after this call: with the volume destroyed it simply has to return.
    m->SetBloomLayerEnable(true);
}

}  // namespace
