#pragma once
// The battle camera on real parts: a packed bundle with the road configuration loaded through the
// asset manager, the real unit registry, and a rig object like the interface manager's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/CameraController.h"
#include "battle/CameraRoadBezierData.h"
#include "core/ClassObjPool.h"
#include "core/TimeEventControl.h"
#include "core/TimeManager.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/resources/BundleTestKit.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

// Hosts the controller's routines in tests that run without the interface manager.
class CameraTestHost : public Behaviour {
public:
    ENGINE_COMPONENT(CameraTestHost)
};

inline bool Near(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    return (a - b).magnitude() < eps;
}

class CameraFixture : public BundleFixture {
protected:
    SceneObject* rig = nullptr;
    CameraTestHost* host = nullptr;
    std::unique_ptr<Saroq::CameraController> cc;
    ClientCharacterManager* registry = nullptr;

    void SetUp() override {
        BundleFixture::SetUp();
        ResetUnits();
        Saroq::BattleCGameInterfaceManager::_isruning = true;
        Saroq::CameraController::_locky = false;
        Saroq::CameraController::_speed = 10;
        registry = ClientCharacterManager::Instance();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]}]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
    }
    void TearDown() override {
        cc.reset();
        Saroq::BattleCGameInterfaceManager::_isruning = false;
        Saroq::BattleCGameInterfaceManager::_maincamera = nullptr;
        ResetUnits();
        BundleFixture::TearDown();
    }
    static void ResetUnits() {
        if (ClientCharacterManager::HasInstance()) {
            ClientCharacterManager::Instance()->ClearMainRole();
            ClientCharacterManager::Instance()->Destory();
        }
        ClassObjPoolBase::Dispose();
        if (TimeManager::HasInstance()) TimeManager::Instance()->Destroy();
    }

    // Writes the road configuration source (a data asset) for the next Pack.
    void Roads(const Saroq::BezierDataConfig& cfg) {
        Src("GameResources/data/roadconfig/bezierconfig.asset",
            R"({"type":"BezierDataConfig","data":)" + cfg.ToJson() + "}");
    }
    // Packs, starts the asset manager and makes the rig (pitched down 45 degrees at height 14.5)
    // and the controller on it.
    void Start(float pitch = 45) {
        Pack();
        StartUp();
        rig = SceneObject::create("cameraParentObj");
        rig->transform()->setPosition({0, 14.5f, 0});
        rig->transform()->setEulerAngles({pitch, 0, 0});
        host = rig->add<CameraTestHost>();
        cc = std::make_unique<Saroq::CameraController>(rig, host);
    }
    Transform* Rig() { return rig->transform(); }

    // A unit the registry knows, at (x, z) with the given side and model height.
    ClientCharacter* Unit(uint32_t id, float x, float z, uint16_t side, float height = 2) {
        ClientCharacter* u = registry->GetOrCreateClientCharacter(id, 0);
        u->SetPosition(Vector3(x, 0, z));
        u->SetPlayerSide(side);
        u->SetModelHight(height);
        return u;
    }
    void Step(float dt) {
        FrameLoop::step(dt);
        cc->Update(dt);
    }
};
