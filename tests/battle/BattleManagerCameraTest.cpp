// What the battle manager asks of the battle camera: the plane's height, the game-over fly and
// the focus dropped at the battle exit, each only while a battle camera exists.
#include <gtest/gtest.h>

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/CameraController.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/battle/BattleManagerTestKit.h"

namespace {

class SightCameraHost : public Behaviour {
public:
    ENGINE_COMPONENT(SightCameraHost)
};

class SightCamera : public BattleFixture {
protected:
    // The rig pitched down 45 degrees at height 14.5, as the interface manager makes it.
    void MakeCamera() {
        rig = SceneObject::create("cameraParentObj");
        rig->transform()->setPosition({0, 14.5f, 0});
        rig->transform()->setEulerAngles({45, 0, 0});
        auto* host = rig->add<SightCameraHost>();
        Saroq::BattleCGameInterfaceManager::cameraParentObj = rig;
        Saroq::BattleCGameInterfaceManager::Instance()->cameraController =
            std::make_unique<Saroq::CameraController>(rig, host);
        camera = Saroq::CameraController::Instance;
    }
    void TearDown() override {
        if (Saroq::BattleCGameInterfaceManager::HasInstance())
            Saroq::BattleCGameInterfaceManager::Instance()->cameraController.reset();
        Saroq::BattleCGameInterfaceManager::cameraParentObj = nullptr;
        Saroq::CameraController::set_isFocusFollow(true);
        BattleFixture::TearDown();
    }
    void GameOver(uint32_t monsterId, uint32_t side) {
        Message msg;
        MsgAthGameOver rec;
        rec.uSide = side;
        rec.uMonsterID = monsterId;
        bm->CallBack_GameOver(msg.Rec(rec).To(0).get());
    }

    SceneObject* rig = nullptr;
    Saroq::CameraController* camera = nullptr;
};

TEST_F(SightCamera, GameOverFliesLongerTheFartherTheUnitIs) {
    GameOver(3001, 1);  // no camera, no unit: the game still ends
    EXPECT_TRUE(Saroq::BattleManager::IsGameOver.load());

    MakeCamera();
    MonsterEnters(70, 3001);
    ClientCharacter* tower = m->GetClientCharacter(70);
    // Looked at from the rig's height along its 45-degree ray, the point lies 480 units away.
    tower->SetPosition(Vector3(480, 0, 14.5f));
    GameOver(3001, 1);
    EXPECT_FALSE(Saroq::CameraController::get_isFocusFollow());
    ASSERT_TRUE(camera->IsMoveTarget);
    EXPECT_NEAR(camera->moveTragetTime, 4.6f, 1e-3);
    EXPECT_NEAR(camera->targetPos.x, 480, 1e-2);
    EXPECT_NEAR(camera->targetPos.z, 0, 1e-2);
    EXPECT_EQ(camera->failSide, tower->GetSide());
}

TEST_F(SightCamera, GameOverWithoutTheUnitLeavesTheCameraAlone) {
    MakeCamera();
    GameOver(4444, 1);
    EXPECT_FALSE(camera->IsMoveTarget);
    EXPECT_TRUE(Saroq::CameraController::get_isFocusFollow());
    EXPECT_TRUE(Saroq::BattleManager::IsGameOver.load());
}

TEST_F(SightCamera, ThePlaneRaisesTheCameraAndTheExitDropsTheFocus) {
    Tables().AddConfigs("dicBulletStatuData", "[]");
    BulletEnters(71, 3900, 4802, kRole);  // no camera: only the scripts hear of it
    EXPECT_EQ(Names(), "plane enter follow");

    MakeCamera();
    BulletEnters(72, 3900, 4802, kRole);
    EXPECT_FLOAT_EQ(camera->toHeight, 29.0f);
    EXPECT_FLOAT_EQ(camera->heightMoveTime, 0.1f);  // 100 ms
    BulletEnters(73, 3900, 4802, 600);              // another's plane: the height stays where it was going
    EXPECT_FLOAT_EQ(camera->toHeight, 29.0f);

    camera->SetFocus(kRole, true);
    bm->ExitBattle();
    EXPECT_EQ(camera->get_focusPlayerId(), 0u);
}

}  // namespace
