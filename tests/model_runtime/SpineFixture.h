#pragma once
// Real bundles holding 2D skeleton templates (a world "_mesh" and an interface "_ui" variant of
// one hero, sharing one skeleton data file) and the skeleton manager loading them through the
// asset manager, frame by frame.
#include <string>

#include "engine/Layers.h"
#include "engine/Material.h"
#include "kits/KitComponentTypes.h"
#include "kits/skeleton/SkeletonAnimationState.h"
#include "kits/skeleton/SkeletonComponents.h"
#include "model_runtime/SpineManager.h"
#include "tests/resources/BundleTestKit.h"

class SpineFixture : public BundleFixture {
protected:
    // Animations: idle and lobbyidle (1 s), attack (0.5 s, a "hit" event at 0.25 s), enter (0.3 s,
    // the templates' starting animation).
    static constexpr const char* kSkeleton = R"({"format":"skeleton","version":1,"name":"hero",
        "bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root","attachment":"a"}],
        "skins":[{"name":"default","attachments":{"body":["a"]}}],
        "events":[{"name":"hit"}],
        "animations":[{"name":"idle","duration":1},{"name":"lobbyidle","duration":1},
          {"name":"attack","duration":0.5,"events":[{"time":0.25,"name":"hit"}]},
          {"name":"enter","duration":0.3}]})";

    void SetUp() override {
        BundleFixture::SetUp();
        KitComponentTypes::Register();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"shader/shader","files":["GameResources/shader/"]},
            {"name":"data","files":["GameResources/data/"]},
            {"name":"spines","files":["GameResources/spines/"]}]})");
        Src("GameResources/shader/unlit.shader",
            R"({"name":"Game/Unlit","properties":[{"name":"_StraightAlphaInput","type":"Int"}]})");
        Src("GameResources/shader/shader.shadervariants", R"({"variants":[]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        Src("GameResources/spines/hero.json", kSkeleton);
        Src("GameResources/spines/skel.mat", R"({"shader":"Game/Unlit"})");
        Src("GameResources/spines/hero_mesh.prefab", R"({"children":[{"name":"skel","components":[
            {"type":"WorldSkeleton","skeletonData":{"asset":"GameResources/spines/hero.json"},
             "animationName":"enter","loop":false}]}]})");
        Src("GameResources/spines/hero_ui.prefab", R"({"components":[{"type":"RectTransform"}],
            "children":[{"name":"skel","components":[
            {"type":"RectTransform","sizeDelta":[100,100]},
            {"type":"UISkeleton","skeletonData":{"asset":"GameResources/spines/hero.json"},
             "startingAnimation":"enter","startingLoop":false,
             "material":{"asset":"GameResources/spines/skel.mat"}}]}]})");
        ExtraSources();
        Pack();
        StartUp();
    }
    void TearDown() override {
        if (SpineManager::HasInstance()) {
            SpineManager::Instance()->ClearSpineObj();
            SpineManager::Instance()->Destroy();
        }
        BundleFixture::TearDown();
    }
    // More source files before packing.
    virtual void ExtraSources() {}

    static SpineManager& sm() { return *SpineManager::Instance(); }
    // The animation playing on a track of a loaded object ("" for none).
    static std::string Playing(uint32_t id, int track = 0) {
        auto data = sm().GetSpineObjByID(id);
        SkeletonAnimationState* st = data && data->spineinfo ? data->spineinfo->m_animationState() : nullptr;
        auto e = st ? st->getCurrent(track) : nullptr;
        return e ? e->animationName() : "";
    }
};
