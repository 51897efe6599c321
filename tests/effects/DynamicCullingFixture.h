// A fresh culling grid per test, a real camera rig object in a real engine scene, and a small
// object implementing the grid's contract that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/BattleCGameInterfaceManager.h"
#include "core/PooledClassObject.h"
#include "effects/DynamicCuller.h"
#include "effects/DynamicCullingSystem.h"
#include "effects/IDynamicCulling.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

using Saroq::BattleCGameInterfaceManager;
using Saroq::DynamicCullingSystem;

struct CulledObject : IDynamicCulling {
    explicit CulledObject(Vector3 p = {}) : pos(p) {}
    void OnVisibleInCamera(bool visible) override {
        calls.push_back(visible);
        if (onVisible) onVisible(visible);
    }
    Vector3 GetWorldPos() override { return pos; }

    Vector3 pos;
    std::vector<bool> calls;  // every report, in order
    std::function<void(bool)> onVisible;
};

// The centre of a grid cell (cells are 10 units square from the origin).
inline Vector3 CellCentre(int x, int z) {
    return {x * 10.0f + 5.0f, 0.0f, z * 10.0f + 5.0f};
}

class DynamicCullingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        if (DynamicCullingSystem::HasInstance()) DynamicCullingSystem::Instance()->Destroy();
        DynamicCullingSystem::SetDCSState(false);
    }
    void TearDown() override {
        if (DynamicCullingSystem::HasInstance()) {
            DynamicCullingSystem::Instance()->ExitBattle();
            DynamicCullingSystem::Instance()->Destroy();
        }
        DynamicCullingSystem::SetDCSState(false);
        BattleCGameInterfaceManager::cameraParentObj = nullptr;
        Engine::reset();
    }

    DynamicCullingSystem& grid() { return *DynamicCullingSystem::Instance(); }

    // Creates the battle camera rig as the battle camera would.
    SceneObject* MakeRig() {
        SceneObject* rig = SceneObject::create("CameraParent");
        BattleCGameInterfaceManager::cameraParentObj = rig;
        return rig;
    }
    // Rig straight above the centre of a cell, looking down.
    void LookDownAtCell(int x, int z, float height = 10.0f) {
        SceneObject* rig = BattleCGameInterfaceManager::cameraParentObj.get();
        if (rig == nullptr) rig = MakeRig();
        Vector3 c = CellCentre(x, z);
        rig->transform()->setPosition({c.x, height, c.z});
        rig->transform()->setEulerAngles({90.0f, 0.0f, 0.0f});
    }

    DynamicCuller* Record(uint32_t id) {
        auto it = grid().cullers.find(id);
        return it == grid().cullers.end() ? nullptr : it->second;
    }
    size_t GroupSize(int x, int z) {
        DynamicCullerGroup* g = grid().GetCullerGroup(x, z);
        return g == nullptr ? 0 : g->group.size();
    }

    LogCapture log;
};
