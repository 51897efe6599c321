// A model whose template carries the GPU-skinning player and driver, packed into a bundle by the
// packer and copied from it as the asset manager copies templates: its actions come from the
// player's clips and its requests play, end and fall back to the default action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalUpdateManager.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "kits/KitComponentTypes.h"
#include "kits/gpuskin/GpuSkinningPlayer.h"
#include "model_runtime/CGPUAnimationCtrl.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/fixtures/PackedSource.h"

namespace {

const char* kGpuHero = R"({
  "name": "GpuHero",
  "components": [
    {"type": "GpuSkinningPlayer", "clips": "run 1 30 loop; idle 2 30 loop; attack 0.5 30 once; swing x 30; skill 0.41 30 spin; bad -1 30"},
    {"type": "CGPUAnimationCtrl"},
    {"type": "CVornManager"}]
})";

class GpuModelBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        KitComponentTypes::Register();
        ModelRuntimeComponentTypes::Register();
        src.OneBundle("models", "GameResources/models/");
        src.Write("GameResources/models/gpuhero.prefab", kGpuHero);
        tpl = src.Template("models", "GameResources/models/gpuhero.prefab");
        ASSERT_NE(tpl, nullptr);
    }
    void TearDown() override {
        AssetBundle::unloadAll();
        Engine::reset();
    }
    CVornManager* Spawn() {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        return c->get<CVornManager>();
    }
    static GpuSkinningPlayer& Player(CVornManager* m) { return *m->sceneObject()->get<GpuSkinningPlayer>(); }
    static void Frame(float dt = 0.1f) {
        Saroq::GlobalUpdateManager::bUpdate = true;
        FrameLoop::step(dt);
    }

    PackedSource src{"gpu_model_bundle"};
    SceneObject* tpl = nullptr;
    LogCapture log;
};

}  // namespace

TEST_F(GpuModelBundleTest, ACopyPlaysItsRequestsAndFallsBackToTheDefault) {
    CVornManager* m = Spawn();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->CvornMdx(), m->sceneObject()->get<CGPUAnimationCtrl>());
    ASSERT_TRUE(m->beReadyToUse());
    // The clips in the template's order; the malformed ones are left out with a warning.
    std::vector<std::string> names;
    for (const auto& a : m->_AniManeger) names.push_back(a._AniName);
    EXPECT_EQ(names, (std::vector<std::string>{"run", "idle", "attack"}));
    EXPECT_EQ(m->_AniManeger[2].EndFrame, 15);
    EXPECT_EQ(m->GetDefaultAnim(), "idle");
    EXPECT_TRUE(log.contains(LogType::Warning, "GpuSkinningPlayer clip \"swing x 30\""));
    EXPECT_TRUE(log.contains(LogType::Warning, "GpuSkinningPlayer clip \"skill 0.41 30 spin\""));
    EXPECT_TRUE(log.contains(LogType::Error, "bad"));

    std::vector<std::string> ended;
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, [&](const std::string& a) { ended.push_back(a); });
    EXPECT_EQ(Player(m).playingClipName(), "attack");
    EXPECT_TRUE(Player(m).isPlaying());
    for (int i = 0; i < 8 && ended.empty(); ++i) Frame();
    EXPECT_EQ(ended, std::vector<std::string>{"attack"});
    EXPECT_EQ(Player(m).playingClipName(), "idle");
    EXPECT_EQ(Player(m).wrapMode(), WrapMode::Loop);
}

TEST_F(GpuModelBundleTest, CopiesShareTheTemplatesTableAndEndTheirRequestsWhenDestroyed) {
    CVornManager* a = Spawn();
    CVornManager* b = Spawn();
    EXPECT_EQ(Player(a).animation(), Player(b).animation());
    EXPECT_EQ(Player(a).animation(), tpl->get<GpuSkinningPlayer>()->animation());

    std::vector<std::string> ended;
    auto rec = [&](const std::string& x) { ended.push_back(x); };
    a->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, rec);
    a->SetAnimation("run", 0, 0, eNormalPlay, 0, 1, 0, rec);
    b->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    Frame();
    // A destroyed copy ends what its driver still held; the other copy plays on from the table.
    Object::destroyImmediate(a->sceneObject());
    EXPECT_EQ(ended, (std::vector<std::string>{"attack", "run"}));
    Frame();
    EXPECT_EQ(Player(b).playingClipName(), "run");
    EXPECT_TRUE(Player(b).isPlaying());
    EXPECT_NEAR(Player(b).clipTime(), 0.2f, 1e-5);
}
