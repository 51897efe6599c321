/*
 * Checks the asset bundle format from writer to reader. A small bundle holding a text, a shader, a
 * material and a prefab is built in memory, then opened from memory or from a file, and its assets
 * are loaded, copied and unloaded. The prefab carries a component defined here, whose factory must
 * be registered before the prefab is loaded. Damaged copies of the same bytes show which faults
 * stop the bundle from opening and which only stop one asset.
 */
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/AssetBundle.h"
#include "engine/CloneMap.h"
#include "engine/ComponentTypes.h"
#include "engine/Material.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

// A component holding references into its own tree and to a shared asset.
class BoneList : public Component {
    ENGINE_COMPONENT(BoneList)
    ENGINE_CLONEABLE(BoneList)
public:
    // These point at objects inside the component's own tree, so each copy needs its own set.
    std::vector<SceneObject*> bones;
    Material* material = nullptr;
    // Moves the references from the source tree to the copied one. The material is left out
    // because all copies share it.
    void remapReferences(const CloneMap& map) override { map.remapAll(bones); }
};

class BundleFormatTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The name must equal the one Sample writes into the prefab. The factory resolves the
        // stored references through the context; the cast leaves the material null if the asset is
        // of another kind.
        ComponentTypes::add("BoneList", [](const PropertyBag& bag, const TemplateContext& ctx) {
            auto c = std::make_unique<BoneList>();
            c->bones = ctx.objectRefs(bag, "bones");
            c->material = dynamic_cast<Material*>(ctx.asset(bag, "material"));
            return c;
        });
    }
    void TearDown() override {
        // The registration would otherwise outlast this test, so it is undone before the base
        // class tears down.
        ComponentTypes::remove("BoneList");
        EngineTest::TearDown();
    }
    // Adds the prefab last, and the damaged-payload test relies on that: the final bytes of the
    // bundle then belong to the prefab. The flag applies to the text and the prefab only.
    static std::string Sample(bool compress) {
        BundleWriter w;
        w.add("assets/a/Hello.txt", AssetKind::Text, std::string(300, 'h') + "end", compress);
        w.add("assets/a/unlit.shader", AssetKind::Shader,
              AssetEncode::Shader("Game/Unlit", 2450, {{"_Color", 3}}));
        AssetEncode::MaterialProperty p;
        p.name = "_Color";
        p.type = 3;
        p.values[0] = 1;
        p.values[3] = 1;
        // The -1 stands for no queue of its own: the loaded material reports the shader's 2450.
        w.add("assets/a/red.mat", AssetKind::Material, AssetEncode::Material("Game/Unlit", -1, {p}, {"FOG"}));
        TemplateNode root;
        // The loaded object takes its name from the entry, hero, and not from here.
        root.name = "ignored";
        TemplateNode bone;
        bone.name = "bone";
        bone.position[1] = 2;
        // The child is copied into the list, so it has to be filled in before this.
        root.children.push_back(bone);
        TemplateProperty bones;
        bones.name = "bones";
        bones.type = TemplatePropertyType::ObjectRefList;
        // An index into the template's nodes: the root is 0 and its child bone is 1.
        bones.refs = {1};
        TemplateProperty mat;
        mat.name = "material";
        mat.type = TemplatePropertyType::AssetRef;
        mat.s = "assets/a/red.mat";
        root.components.push_back({"BoneList", {bones, mat}});
        w.add("assets/a/hero.prefab", AssetKind::Template, AssetEncode::Template({root}), compress);
        return w.build();
    }
};

TEST_F(BundleFormatTest, ReadsEveryKindIgnoringCaseWithAndWithoutLz4) {
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        std::string error;
        auto b = AssetBundle::openMemory(Sample(compress), &error);
        ASSERT_TRUE(b) << error;
        EXPECT_TRUE(b->contains("ASSETS/A/HELLO.TXT"));
        // Asked for in a different case from the one it was added with; the lookup ignores case,
        // and the asset's name comes out in lower case without folder or extension.
        auto* t = b->loadAsset<TextAsset>("Assets/A/hello.txt");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), std::string(300, 'h') + "end");
        EXPECT_EQ(t->name(), "hello");
        EXPECT_EQ(b->loadAsset("assets/a/hello.txt"), t);  // one object per entry
        auto* s = b->loadAsset<Shader>("assets/a/unlit.shader");
        ASSERT_NE(s, nullptr);
        // Loading a shader also makes it findable by its own name, which differs from its path in
        // the bundle.
        EXPECT_EQ(Shader::find("Game/Unlit"), s);
        // The material is never loaded by this test. Loading the prefab brings it in through the
        // component's asset reference.
        auto* tpl = b->loadAsset<SceneObject>("assets/a/hero.prefab");
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl->name(), "hero");
        EXPECT_FALSE(tpl->activeInHierarchy());  // templates rest inactive
        EXPECT_EQ(SceneObject::find("hero"), nullptr);
        auto* list = tpl->get<BoneList>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->material, nullptr);
        EXPECT_EQ(list->material->shader(), s);
        EXPECT_EQ(list->material->renderQueue(), 2450);
        EXPECT_TRUE(list->material->isKeywordEnabled("FOG"));

        // The template rests inactive, but its copy is active at once.
        SceneObject* copy = SceneObject::copy(tpl);
        EXPECT_TRUE(copy->activeInHierarchy());
        auto* cl = copy->get<BoneList>();
        ASSERT_EQ(cl->bones.size(), 1u);
        // The copy's reference must lead to the copy's own child. Without the remapping it would
        // still name the template's bone.
        EXPECT_EQ(cl->bones[0], copy->transform()->child(0)->sceneObject());
        EXPECT_EQ(cl->bones[0]->transform()->localPosition().y, 2.0f);

        // A weak reference reads as empty once its object is destroyed, so the test can ask
        // without touching a dead pointer.
        WeakRef<Object> textRef(t);
        b->unload(true);
        EXPECT_FALSE(textRef);
        EXPECT_EQ(b->loadAsset("assets/a/hello.txt"), nullptr);
        // The copy is not an asset of the bundle, so it is destroyed here before the next pass
        // builds its own.
        Object::destroyImmediate(copy);
    }
}

TEST_F(BundleFormatTest, UnloadWithoutObjectsKeepsThemUntilUnusedAssetsGo) {
    auto b = AssetBundle::openMemory(Sample(false));
    ASSERT_TRUE(b);
    // A weak reference does not count as a use, so the sweep below is free to remove the text. It
    // is the only asset loaded, hence the count of 1.
    WeakRef<Object> t(b->loadAsset("assets/a/hello.txt"));
    b->unload(false);
    EXPECT_TRUE(t);
    EXPECT_EQ(AssetBundle::unloadUnusedAssets(), 1u);
    EXPECT_FALSE(t);
}

TEST_F(BundleFormatTest, DamagedFilesFailToOpenWithAReason) {
    const std::string good = Sample(true);
    // Works on a copy, so the good bytes stay intact for the next case.
    auto patched = [&](size_t at, char v) {
        std::string s = good;
        s[at] = v;
        return s;
    };
    uint32_t tocSize;
    std::memcpy(&tocSize, good.data() + 12, 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each case must fail with its own reason. At 40 bytes the header is whole and the table is
    // cut; with 10 bytes missing at the end the table is whole, but an entry reaches past the
    // data.
    const Case cases[] = {
        {"bad magic", patched(0, 'X'), "bad magic"},
        {"empty", "", "shorter than the header"},
        {"truncated table", good.substr(0, 40), "cut short"},
        {"table damaged", patched(AssetBundle::kHeaderSize + 6, 'Z'), "checksum"},
        {"payload cut off", good.substr(0, good.size() - 10), "points past the end"},
        {"future version", patched(4, 9), "version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(AssetBundle::openMemory(c.bytes, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A damaged payload opens but its asset fails to load (logged), the others load.
    std::string s = good;
    // Flipping bits with xor changes the byte whatever it held, which writing a fixed value would
    // not guarantee. The byte lies in the prefab's payload, whose checksum is tested on loading
    // and not on opening.
    s[s.size() - 3] ^= 0x55;
    auto b = AssetBundle::openMemory(s);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->loadAsset("assets/a/hero.prefab"), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "checksum"));
    EXPECT_NE(b->loadAsset("assets/a/hello.txt"), nullptr);
}

TEST_F(BundleFormatTest, OpensFromFileReadingOnlyWhatIsAsked) {
    // The process id keeps test runs going on at the same time from using one another's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("bundle_format_test_" + std::to_string(::getpid()) + ".assetbundle");
    {
        // The stream lives in its own block so that it is flushed and closed before the bundle is
        // opened.
        std::ofstream f(path, std::ios::binary);
        const std::string s = Sample(true);
        f.write(s.data(), static_cast<std::streamsize>(s.size()));
    }
    auto req = AssetBundle::openFileAsync(path.string(), 3);
    // The request is already complete when the call returns, so no frame has to be stepped before
    // its bundle is read.
    EXPECT_TRUE(req->isDone());
    ASSERT_TRUE(req->bundle());
    EXPECT_EQ(req->bundle()->allAssetNames().size(), 4u);
    EXPECT_NE(req->bundle()->loadAsset<TextAsset>("assets/a/hello.txt"), nullptr);
    // A file that does not exist still yields a request; the failure shows as a null bundle.
    auto missing = AssetBundle::openFileAsync((path.string() + ".none"), 0);
    EXPECT_EQ(missing->bundle(), nullptr);
    std::filesystem::remove(path);
}

}  // namespace
