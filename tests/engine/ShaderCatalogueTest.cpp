// The named shaders are catalogue data: the fixture set (tests/fixtures/shaders, the same files
// the demo pack carries) packed into a real bundle gives every name with its properties and queue.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/AssetBundle.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundlePacker.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be opened reads as an empty string, so a missing copy differs from a fixture that has
// content.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ShaderCatalogueTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        root = fs::temp_directory_path() / ("shader_catalogue_" + std::to_string(::getpid()));
        // Clears what a run that ended early may have left under the same id; copy_file below
        // fails if its target exists.
        fs::remove_all(root);
        fs::create_directories(root / "src" / "GameResources" / "shader");
        for (const auto& e : fs::directory_iterator(fs::path(GC_FIXTURES_DIR) / "shaders"))
            fs::copy_file(e.path(), root / "src" / "GameResources" / "shader" / e.path().filename());
        // The stream is a temporary, so the manifest is flushed and closed at the end of this
        // statement, before the packer reads it.
        std::ofstream(root / "src" / "bundles.json")
            << R"({"bundles": [{"name": "shader/shader", "files": ["GameResources/shader/"]}]})";
        auto r = BundlePacker::Pack((root / "src").string(), (root / "out").string());
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs and must cope with a null bundle.
        ASSERT_TRUE(r.ok) << r.error;
        std::string error;
        bundle = AssetBundle::openFile((root / "out" / "assetbundle" / "shader/shader.assetbundle").string(),
                                       &error);
        ASSERT_TRUE(bundle) << error;
        // The tests look shaders up by name and never touch the bundle, so its assets have to be
        // loaded beforehand.
        bundle->loadAllAssets();
    }
    void TearDown() override {
        // The test's own reference goes first, then the loaded bundles, and the files on disk
        // last, after their users.
        bundle.reset();
        AssetBundle::unloadAll();
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    fs::path root;
    std::shared_ptr<AssetBundle> bundle;
};

TEST_F(ShaderCatalogueTest, NamedShadersComeWithTheirPropertiesAndQueues) {
    // Both lists are samples, not full property sets. The lacks entries separate close variants:
    // Hero must not have _Outline_Width, while Hero_outline must.
    struct Case {
        const char* name;
        int queue;
        std::vector<const char*> has;
        std::vector<const char*> lacks;
    } cases[] = {
        {"Mobile/Toon/Hero",
         2000,
         {"_MainTex", "_1st_ShadeColor", "_ClippingMask", "_ShadowPlane"},
         {"_Outline_Width"}},
        {"Mobile/Toon/Hero_outline", 2000, {"_Outline_Width", "_Outline_Color"}, {}},
        {"Mobile/Toon/Hero_TransClipping", 2450, {"_IsBaseMapAlphaAsClippingMask"}, {"_Outline_Color"}},
        {"Mobile/Toon/Hero_TransClipping_outline", 2450, {"_Outline_Width"}, {}},
        {"Mobile/Toon/Hero_noshadow", 2000, {"_BaseColor"}, {}},
        {"Mobile/Toon/Hero_TransClipping_outline_noshadow", 2450, {"_Outline_Width"}, {}},
        {"Kor/avmesh",
         3000,
         {"_diffusecolor", "_SrcBlend", "_DstBlend", "_ZWrite", "_dissolve_tex"},
         {"_MinX"}},
        {"Kor/avmesh_ui", 3000, {"_MinX", "_MinY", "_MaxX", "_MaxY"}, {}},
        {"Kor/avmesh/refraction", 4500, {"_refraction_tex", "_refraction"}, {}},
        {"Kor/bbrd", 3000, {"_bbrdScale"}, {}},
        {"Kor/bbrd/refraction", 4500, {"_refraction_tex"}, {}},
        {"Kor/particles", 3000, {"_MainTex"}, {}},
        {"Kor/ribbon", 3000, {"_flipV"}, {}},
        {"Kor/ghost/blend_z", 3000, {"_diffusecolor", "_MainTex"}, {}},
        {"Custom/UI-Gray", 3000, {"_MainTex"}, {}},
        {"Custom/UI-Gray-Animation", 3000, {"_SetGray"}, {}},
    };
    for (const Case& c : cases) {
        Shader* s = Shader::find(c.name);
        // Fatal, because the pointer is used right below; the later checks let the loop go on and
        // report further mismatches.
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->renderQueue(), c.queue) << c.name;
        for (const char* p : c.has) EXPECT_TRUE(s->hasProperty(p)) << c.name << " " << p;
        for (const char* p : c.lacks) EXPECT_FALSE(s->hasProperty(p)) << c.name << " " << p;
    }
    // A material answers "has property" from its shader, and changing the shader resets the queue.
    Material m("hero", Shader::find("Mobile/Toon/Hero"));
    // 2100 differs from the queues of both shaders, 2000 and 3000, so reading 3000 at the end
    // proves that the override was dropped.
    m.setRenderQueue(2100);
    EXPECT_TRUE(m.hasProperty("_BaseColor"));
    m.setShader(Shader::find("Kor/avmesh"));
    EXPECT_FALSE(m.hasProperty("_BaseColor"));
    EXPECT_EQ(m.renderQueue(), 3000);
}

// The comparison runs one way: each fixture needs an identical demo file of the same name, while
// extra demo files go unnoticed.
TEST_F(ShaderCatalogueTest, TheDemoPackCarriesTheSameCatalogue) {
    const fs::path demo = fs::path(GC_FIXTURES_DIR) / ".." / ".." / "demo" / "GameResources" / "shader";
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(GC_FIXTURES_DIR) / "shaders")) {
        ++n;
        EXPECT_EQ(readAll(e.path()), readAll(demo / e.path().filename())) << e.path().filename();
    }
    // Without this an empty fixture directory would pass with nothing compared.
    EXPECT_GT(n, 0u);
}

}  // namespace
