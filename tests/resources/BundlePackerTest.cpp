/*
 * Packs small source folders with BundlePacker and checks both outcomes. The good recipe is
 * followed from the source files to the written lists, and then to the bundles, which are opened
 * again to see that references across them resolve. The bad recipes must each fail with a reason
 * that names the problem. Everything is written below a temporary folder, with sources in src and
 * results in out.
 */
#include <filesystem>

#include "core/Tool.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "engine/Material.h"
#include "engine/SpriteAtlas.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"
#include "resources/FileDataInfo.h"
#include "tests/engine/EngineFixture.h"
#include "tests/resources/TempDir.h"
#include "tools/lib-bundlepack/BundlePacker.h"

namespace {

class BundlePackerTest : public EngineTest {
protected:
    TempDir dir;
    std::string src() { return dir / "src"; }
    std::string out() { return dir / "out"; }
    void Src(const std::string& rel, const std::string& text) { WriteAll(src() + "/" + rel, text); }
};

TEST_F(BundlePackerTest, ListsAgreeWithTheBundlesWritten) {
    // The capital in "Tex" and in the paths is deliberate: bundle and asset names are expected in
    // lower case later. No dependencies are declared here, so the link from mats to tex has to
    // come from the texture references inside the material and the atlas.
    Src("bundles.json", R"({"version":{"Res":7,"App":2,"Url":"http://h"},"compress":true,"bundles":[
        {"name":"Tex","files":["A/*.tga"]},
        {"name":"mats","files":["A/red.mat","A/Atlas.spriteatlas"]}]})");
    // A 1x1 uncompressed TGA, one red pixel.
    Src("A/Red.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0\0\0\xff", 21));
    Src("A/red.mat", R"({"textures":{"_MainTex":{"asset":"A/Red.tga","scale":[2,2]}}})");
    Src("A/Atlas.spriteatlas",
        R"({"tag":"Atlas","texture":"A/Red.tga","sprites":[{"name":"dot","rect":[0,0,1,1]}]})");
    auto r = BundlePacker::Pack(src(), out());
    ASSERT_TRUE(r.ok) << r.error;
    // The three assets are Red.tga, matched by the wildcard, red.mat and Atlas.spriteatlas.
    EXPECT_EQ(r.assetCount, 3u);

    std::vector<Saroq::FileDataInfoPtr> list;
    ASSERT_TRUE(Saroq::FileListJson::ParseList(ReadAll(out() + "/assetslist.json"), list, nullptr));
    ASSERT_EQ(list.size(), 4u);  // two bundles, the file list and the manifest
    for (const auto& e : list) {
        // Hash and size are taken again from the bytes on disk, so an entry describes the file as
        // written, not the source it was packed from.
        const std::string bytes = ReadAll(out() + "/" + e->path);
        EXPECT_EQ(e->md5, Tool::MD5Hex(bytes)) << e->path;
        EXPECT_EQ(e->size, static_cast<int64_t>(bytes.size()));
    }
    Saroq::GameVersion v;
    ASSERT_TRUE(Saroq::FileListJson::ParseVersion(ReadAll(out() + "/version.json"), v, nullptr));
    EXPECT_EQ(v.Res, 7);
    // The whole text is compared, so the order counts too: bundles and their files come out in
    // recipe order.
    EXPECT_EQ(ReadAll(out() + "/fileList.txt"),
              R"([{"abName":"tex.assetbundle","fileNames":["a/red.tga"]},)"
              R"({"abName":"mats.assetbundle","fileNames":["a/red.mat","a/atlas.spriteatlas"]}])");

    // The material's texture lives in the dependency bundle, found once that bundle is open.
    auto manifest = AssetBundle::openFile(out() + "/assetbundle/assetbundle.assetbundle");
    ASSERT_TRUE(manifest);
    auto* m = manifest->loadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getAllDependencies("mats.assetbundle"), std::vector<std::string>{"tex.assetbundle"});
    // tex is opened before anything is loaded from mats, and both handles stay in scope to the end
    // because t and the atlas sprite use objects from these bundles.
    auto tex = AssetBundle::openFile(out() + "/assetbundle/tex.assetbundle");
    auto mats = AssetBundle::openFile(out() + "/assetbundle/mats.assetbundle");
    ASSERT_TRUE(tex && mats);
    // Inside a bundle an asset is found by "assets/" plus its lower-case source path, so A/red.mat
    // becomes assets/a/red.mat.
    auto* mat = mats->loadAsset<Material>("assets/a/red.mat");
    ASSERT_NE(mat, nullptr);
    Texture2D* t = mat->getTexture("_MainTex");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 1);
    // TGA stores a pixel as blue, green, red, so the bytes 00 00 ff read back with r at 255.
    EXPECT_EQ(t->getPixel(0, 0).r, 255);
    EXPECT_EQ(mat->textureSlot("_MainTex")->scale.x, 2.0f);
    auto* atlas = mats->loadAsset<SpriteAtlas>("assets/a/atlas.spriteatlas");
    ASSERT_NE(atlas, nullptr);
    // Comparing pointers shows that the material and the atlas share one loaded texture instead of
    // each getting a copy.
    EXPECT_EQ(atlas->getSprite("dot")->texture(), t);
}

TEST_F(BundlePackerTest, BadRecipesAreRefusedWithTheReason) {
    struct Case {
        const char* recipe;
        const char* reason;
    };
    // Reasons are fragments to be found in the error text. In the cycle case a needs b and b needs
    // a, so the chain is reported from a back to a. In the last case the doubled component sits on
    // a child, and the message must name that child.
    const Case cases[] = {
        {R"({"bundles":[{"name":"a","files":["A/x.txt"],"dependencies":["b"]},
                        {"name":"b","files":["A/y.txt"],"dependencies":["a"]}]})",
         "dependency cycle: a -> b -> a"},
        {R"({"bundles":[{"name":"a","files":["A/none.txt"]}]})", "not found"},
        {R"({"bundles":[{"name":"a","files":["../etc/passwd"]}]})", "leaves the source folder"},
        {R"({"bundles":[{"name":"a","files":["A/x.txt"],"dependencies":["zz"]}]})", "unknown bundle"},
        {R"({"bundles":[{"name":"a","files":["A/x.txt"]},{"name":"b","files":["A/x.txt"]}]})",
         "is in bundle"},
        {R"({"bundles":[{"name":"a","files":["A/p.prefab"]}]})", "which no bundle holds"},
        {R"({"bundles":[{"name":"filelist","files":["A/x.txt"]}]})", "reserved"},
        {R"({"bundles":)", "not valid JSON"},
        {R"({"bundles":[{"name":"a","files":["A/ui.prefab"]}]})",
         "\"Panel\" has two RectTransform components"},
    };
    // The sources are written once and stay for all cases, while bundles.json is replaced each
    // time. Both faulty prefabs are therefore on disk throughout, yet they may only matter to the
    // recipe that lists them.
    Src("A/x.txt", "x");
    Src("A/y.txt", "y");
    Src("A/p.prefab", R"({"components":[{"type":"T","m":{"asset":"A/none.mat"}}]})");
    Src("A/ui.prefab", R"({"children":[{"name":"Panel","components":[{"type":"RectTransform"},
        {"type":"RectTransform","pivot":[0,0]}]}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        Src("bundles.json", c.recipe);
        auto r = BundlePacker::Pack(src(), out());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

}  // namespace
