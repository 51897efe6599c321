// A model object carrying a GPU-skinning player over a small baked table: "run" (1 s, looping),
// "idle" (2 s, looping) and "attack" (0.5 s, once), all at 30 frames per second.
#pragma once

#include <memory>

#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "kits/gpuskin/GpuSkinningAnimation.h"
#include "kits/gpuskin/GpuSkinningPlayer.h"
#include "tests/engine/EngineFixture.h"

class GpuSkinningTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        table = std::make_unique<GpuSkinningAnimation>("hero");
        table->addClip({"run", 1.0f, 30.0f, WrapMode::Loop});
        table->addClip({"idle", 2.0f, 30.0f, WrapMode::Loop});
        table->addClip({"attack", 0.5f, 30.0f, WrapMode::Once});
        model = SceneObject::create("model");
        player = model->add<GpuSkinningPlayer>();
        player->setAnimation(table.get());
    }

    // One frame of delta scaled seconds (at time scale 1).
    static void frame(float delta) { FrameLoop::step(delta); }
    static void frames(int n, float delta) {
        for (int i = 0; i < n; ++i) FrameLoop::step(delta);
    }

    std::unique_ptr<GpuSkinningAnimation> table;
    SceneObject* model = nullptr;
    GpuSkinningPlayer* player = nullptr;
};
