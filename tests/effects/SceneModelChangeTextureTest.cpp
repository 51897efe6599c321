// Texture swaps asked by the scripts, loaded from real bundles through the asset manager.
#include <any>

#include "effects/SceneModelChangeTexture.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "net/MessageCenter.h"
#include "tests/resources/BundleTestKit.h"

namespace {

// An uncompressed 2 x 2 true-colour image.
std::string TinyTga(uint8_t shade) {
    std::string t(18, '\0');
    t[2] = 2;   // uncompressed true colour
    t[12] = 2;  // width
    t[14] = 2;  // height
    t[16] = 32;
    t[17] = 8;
    for (int i = 0; i < 4; ++i) t += std::string{char(shade), char(shade), char(shade), char(0xFF)};
    return t;
}

class SceneModelChangeTextureTest : public BundleFixture {
protected:
    const std::string skinA = "GameResources/textures/scene/skin_a.tga";
    const std::string skinB = "GameResources/textures/scene/skin_b.tga";

    void SetUp() override {
        BundleFixture::SetUp();
        Src("bundles.json", R"({"bundles":[{"name":"scenetex","files":["GameResources/textures/scene/"]}]})");
        Src(skinA, TinyTga(10));
        Src(skinB, TinyTga(200));
        Pack();
        StartUp();
        Frames(12);
        shader = new Shader("Test/SceneSkin", 2000, {{"_SkinTex", ShaderPropertyType::Texture}});
        obj = SceneObject::create("statue");
        renderer = obj->add<MeshRenderer>();
        renderer->setSharedMaterials({new Material("with", shader), new Material("without")});
        swap = obj->add<SceneModelChangeTexture>();
        swap->propertiesName = "_SkinTex";
        swap->typeID = 3;
    }
    void TearDown() override {
        if (MessageCenter::HasInstance()) MessageCenter::Instance()->Destory();
        BundleFixture::TearDown();
    }
    // The script call, then the hub's pass that delivers it.
    void Ask(int type, const std::string& url) {
        SceneModelChangeTexture::ChangeModelTexture(type, url);
        MessageCenter::Instance()->OnUpdate(0);
    }
    int Holds(const std::string& path) {
        for (const auto& [key, info] : am().m_dicResInfos)
            if (info && info->resPath == path) return info->nReferenceCount;
        return 0;
    }
    static std::string SkinName(const std::string& path) {
        return path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1);
    }
    Texture2D* SkinOf(int slot) { return renderer->materials()[slot]->getTexture("_SkinTex"); }

    Shader* shader = nullptr;
    SceneObject* obj = nullptr;
    MeshRenderer* renderer = nullptr;
    SceneModelChangeTexture* swap = nullptr;
};

TEST_F(SceneModelChangeTextureTest, LoadsOnceAndSetsTheTextureOnMaterialsThatHaveTheProperty) {
    Ask(3, skinA);
    EXPECT_EQ(swap->url, skinA);
    EXPECT_NE(swap->loadID, 0u);
    ASSERT_TRUE(FramesUntil([&] { return swap->loadID == 0; }));
    Frames(12);  // the asset manager's own short hold of a fresh load ends
    ASSERT_NE(SkinOf(0), nullptr);
    EXPECT_EQ(SkinOf(0)->name(), SkinName(skinA));
    EXPECT_EQ(SkinOf(1), nullptr);  // no such property on the second material
    EXPECT_EQ(Holds(skinA), 1);

    // The same path again, another type, an empty path: nothing loads or changes.
    Ask(3, skinA);
    Ask(4, skinB);
    Ask(3, "");
    EXPECT_EQ(swap->loadID, 0u);
    EXPECT_EQ(swap->url, skinA);
    EXPECT_EQ(Holds(skinA), 1);
    // Data of another kind is ignored too.
    MessageCenter::Instance()->PostEvent(eGameLogicEventType::ChangeModeTexture, std::any(42));
    EXPECT_EQ(swap->url, skinA);

    // A new path releases the old texture and loads the new one.
    Ask(3, skinB);
    EXPECT_EQ(Holds(skinA), 0);
    ASSERT_TRUE(FramesUntil([&] { return swap->loadID == 0; }));
    Frames(12);
    ASSERT_NE(SkinOf(0), nullptr);
    EXPECT_EQ(SkinOf(0)->name(), SkinName(skinB));
    EXPECT_EQ(Holds(skinB), 1);

    // Destroyed: the texture is released and the component stops listening.
    Object::destroyImmediate(obj);
    EXPECT_EQ(Holds(skinB), 0);
    Ask(3, skinA);  // reaches nobody
    Frames(5);
    EXPECT_EQ(Holds(skinA), 0);
}

TEST_F(SceneModelChangeTextureTest, ANewRequestCancelsThePendingLoad) {
    Ask(3, skinA);
    const uint32_t first = swap->loadID;
    ASSERT_NE(first, 0u);
    Ask(3, skinB);  // before the first answer
    EXPECT_NE(swap->loadID, first);
    ASSERT_TRUE(FramesUntil([&] { return swap->loadID == 0; }));
    Frames(12);
    // Only the second texture arrived and is held.
    ASSERT_NE(SkinOf(0), nullptr);
    EXPECT_EQ(SkinOf(0)->name(), SkinName(skinB));
    EXPECT_EQ(Holds(skinB), 1);
    EXPECT_EQ(Holds(skinA), 0);
}

TEST_F(SceneModelChangeTextureTest, WithoutRendererOrMaterialsNothingLoads) {
    SceneObject* bare = SceneObject::create("bare");
    auto* s = bare->add<SceneModelChangeTexture>();
    s->typeID = 3;
    SceneObject* empty = SceneObject::create("empty");
    empty->add<MeshRenderer>();
    auto* e = empty->add<SceneModelChangeTexture>();
    e->typeID = 3;
    Object::destroyImmediate(obj);
    Ask(3, skinA);
    EXPECT_EQ(s->url, "");
    EXPECT_EQ(e->url, "");
    EXPECT_EQ(s->loadID + e->loadID, 0u);
}

}  // namespace
