// The renderer family and meshes through real bundles: packed from JSON sources by the packer,
// read back by the bundle reader, copied as the asset manager copies templates.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/AssetBundle.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshCodec.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundlePacker.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace fs = std::filesystem;

namespace {

// Two triangles share the edge from vertex 0 to vertex 2, one per submesh. Vertex 1 hangs wholly
// on bone 1 and vertex 2 is split evenly between both bones. The second bind pose ends in a
// translation of (-1, 0, 0), which undoes bone1's rest position of (1, 0, 0) in kHero, so the rest
// pose leaves the vertices where they are. Change the two together.
const char* kArmMesh = R"({
  "vertices": [[0, 0, 0], [1, 0, 0], [0.5, 1, 0], [0, 0, 1]],
  "normals": [[0, 1, 0], [0, 1, 0], [0, 1, 0], [0, 1, 0]],
  "uv": [[0, 0], [1, 0], [0.5, 1], [0, 1]],
  "uv2": [[0.1, 0.1], [0.2, 0.2], [0.3, 0.3], [0.4, 0.4]],
  "colors": [[1, 0, 0, 0.5], [0, 1, 0, 1], [0, 0, 1, 1], [1, 1, 1, 1]],
  "subMeshes": [[0, 1, 2], [0, 2, 3]],
  "boneWeights": [{"bones": [0], "weights": [1]}, {"bones": [1], "weights": [1]},
                  {"bones": [0, 1], "weights": [0.5, 0.5]}, {"bones": [0], "weights": [1]}],
  "bindPoses": [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
                [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1]]
})";

// Bones are named by path from the prefab's root, hence "bone0/bone1". The body lists the same
// material twice, one slot for each submesh of the arm, and the tint test relies on that second
// slot.
const char* kHero = R"({
  "name": "hero",
  "children": [
    {"name": "bone0", "children": [{"name": "bone1", "position": [1, 0, 0]}]},
    {"name": "body", "components": [{"type": "SkinnedMeshRenderer",
        "mesh": {"asset": "GameResources/hero/arm.mesh"},
        "materials": {"assets": ["GameResources/hero/body.mat", "GameResources/hero/body.mat"]},
        "bones": {"refs": ["bone0", "bone0/bone1"]}, "rootBone": {"ref": "bone0"},
        "quality": 2, "updateWhenOffscreen": true,
        "localBoundsCenter": [0, 1, 0], "localBoundsSize": [4, 4, 4],
        "sortingOrder": 3, "sortingLayerName": "Effects", "shadowCastingMode": "Off", "receiveShadows": false,
        "lightmapIndex": 1, "lightmapScaleOffset": [0.5, 0.5, 0.25, 0]}]},
    {"name": "weapon", "components": [
        {"type": "MeshHolder", "mesh": {"asset": "GameResources/hero/arm.mesh"}},
        {"type": "MeshRenderer", "material": {"asset": "GameResources/hero/body.mat"}, "enabled": false}]}
  ]
})";

// Writes a small source tree to a temporary folder, which tests pack and open as real bundles. A
// test can overwrite a source with write() before it calls pack() or hero().
class RenderTemplateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = fs::temp_directory_path() / ("render_template_" + std::to_string(::getpid()));
        // The folder is named by process id alone, so tests in one process reuse it and must clear
        // what the last one left.
        fs::remove_all(root);
        // The shader sits in a bundle of its own and body.mat refers to it by the name
        // "Test/Toon", so hero() has to load one bundle before the other.
        write("bundles.json", R"({"bundles": [
            {"name": "shader/shader", "files": ["GameResources/shader/"]},
            {"name": "hero", "files": ["GameResources/hero/"]}]})");
        write(
            "GameResources/shader/toon.shader",
            R"({"name": "Test/Toon", "renderQueue": 2000, "properties": [{"name": "_Color", "type": "Color"}]})");
        write("GameResources/hero/body.mat",
              R"({"shader": "Test/Toon", "colors": {"_Color": [1, 1, 1, 1]}})");
        write("GameResources/hero/arm.mesh", kArmMesh);
        write("GameResources/hero/hero.prefab", kHero);
    }
    void TearDown() override {
        // Bundles are unloaded first, while the engine is still up, and the files they were opened
        // from are deleted last.
        AssetBundle::unloadAll();
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / "src" / rel).parent_path());
        // Opening the stream truncates an existing file, so a second write replaces the source.
        // The temporary closes at the end of the statement, so pack() sees the full text.
        std::ofstream(root / "src" / rel, std::ios::binary) << text;
    }
    BundlePacker::Result pack() {
        return BundlePacker::Pack((root / "src").string(), (root / "out").string());
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The caller
    // gets null on failure and has to check it. A slash in the name becomes a subfolder:
    // "shader/shader" opens out/assetbundle/shader/shader.assetbundle.
    std::shared_ptr<AssetBundle> open(const std::string& name) {
        std::string error;
        auto b =
            AssetBundle::openFile((root / "out" / "assetbundle" / (name + ".assetbundle")).string(), &error);
        EXPECT_TRUE(b) << error;
        return b;
    }
    // Packs, opens both bundles and answers the hero template.
    SceneObject* hero() {
        auto r = pack();
        EXPECT_TRUE(r.ok) << r.error;
        shaders = open("shader/shader");
        bundle = open("hero");
        if (!shaders || !bundle) return nullptr;
        // Must come before the prefab is loaded, since the hero's material needs its shader to be
        // known by name.
        shaders->loadAllAssets();
        // Assets are looked up by lower-case path with "assets/" in front, not by the spelling
        // used in the sources.
        return bundle->loadAsset<SceneObject>("assets/gameresources/hero/hero.prefab");
    }
    fs::path root;
    // Null until hero() has run, so a test calls it before touching either one.
    std::shared_ptr<AssetBundle> shaders, bundle;
};

TEST_F(RenderTemplateTest, MeshRoundTripsThroughABundle) {
    // Called for its side effect here: it fills the bundle member that the rest of the test reads.
    ASSERT_TRUE(hero());
    auto* mesh = bundle->loadAsset<Mesh>("assets/gameresources/hero/arm.mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), "arm");
    ASSERT_EQ(mesh->vertexCount(), 4);
    EXPECT_EQ(mesh->vertices()[2], Vector3(0.5f, 1, 0));
    EXPECT_EQ(mesh->normals()[3], Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(mesh->uv(0)[2].x, 0.5f);
    EXPECT_FLOAT_EQ(mesh->uv(1)[3].y, 0.4f);
    // The source's "uv" lands in set 0 and "uv2" in set 1. A set that was not given is empty
    // rather than padded to the vertex count.
    EXPECT_TRUE(mesh->uv(2).empty());
    EXPECT_FLOAT_EQ(mesh->colors()[0].a, 0.5f);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->triangles(1), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(mesh->boneWeights()[2].boneIndex[1], 1);
    EXPECT_FLOAT_EQ(mesh->boneWeights()[2].weight[1], 0.5f);
    ASSERT_EQ(mesh->bindPoses().size(), 2u);
    EXPECT_EQ(mesh->bindPoses()[1], Matrix4x4::translate(Vector3(-1, 0, 0)));
    // The source states no bounds, so these follow from the vertices, which run from 0 to 1 on
    // each axis.
    EXPECT_EQ(mesh->bounds().size(), Vector3(1, 1, 1));

    // Encoding the loaded mesh gives the bytes the packer wrote.
    const BundleEntry* e = bundle->find("assets/gameresources/hero/arm.mesh");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, AssetKind::Mesh);
    std::string payload;
    ASSERT_TRUE(bundle->readPayload(*e, payload));
    // Byte equality covers the fields not checked above: anything the decoder dropped or altered
    // on the way in would change the re-encoded payload.
    EXPECT_EQ(MeshCodec::encode(*mesh), payload);
}

TEST_F(RenderTemplateTest, RenderersRoundTripAndCopiesRemapBones) {
    SceneObject* tmpl = hero();
    ASSERT_TRUE(tmpl);
    auto* mesh = bundle->loadAsset<Mesh>("assets/gameresources/hero/arm.mesh");
    auto* mat = bundle->loadAsset<Material>("assets/gameresources/hero/body.mat");
    ASSERT_TRUE(mesh && mat);
    // Loading has to be silent, so a template that arrives but logged a warning on the way fails
    // here.
    EXPECT_EQ(log.count(LogType::Warning), 0u);

    SceneObject* copy = SceneObject::copy(tmpl);
    auto* skinned = copy->getInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    // Mesh and materials stay the bundle's own objects in a copy, compared by pointer. Bones are
    // the opposite and must point into the copy's hierarchy.
    EXPECT_EQ(skinned->sharedMesh(), mesh);
    EXPECT_EQ(skinned->sharedMaterials(), (std::vector<Material*>{mat, mat}));
    ASSERT_EQ(skinned->boneCount(), 2u);
    EXPECT_EQ(skinned->bones()[1]->sceneObject()->name(), "bone1");
    EXPECT_EQ(skinned->bones()[1]->parent(), skinned->bones()[0]);
    EXPECT_EQ(skinned->rootBone(), skinned->bones()[0]);
    // If the copy kept the template's bones, moving them would pose the template and every other
    // copy too.
    EXPECT_NE(skinned->bones()[0], tmpl->transform()->find("bone0"));
    EXPECT_EQ(skinned->quality(), SkinQuality::Bone2);
    EXPECT_TRUE(skinned->updateWhenOffscreen());
    EXPECT_EQ(skinned->localBounds().center, Vector3(0, 1, 0));
    EXPECT_EQ(skinned->localBounds().size(), Vector3(4, 4, 4));
    EXPECT_EQ(skinned->sortingOrder(), 3);
    EXPECT_EQ(skinned->sortingLayerName(), "Effects");
    EXPECT_EQ(skinned->shadowCastingMode(), ShadowCastingMode::Off);
    EXPECT_FALSE(skinned->receiveShadows());
    EXPECT_EQ(skinned->lightmapIndex(), 1);
    EXPECT_FLOAT_EQ(skinned->lightmapScaleOffset().z, 0.25f);

    // The copy's bones pose the copy's bake.
    skinned->bones()[1]->setLocalPosition(Vector3(1, 2, 0));
    Mesh baked;
    ASSERT_TRUE(skinned->bakeMesh(baked));
    // Vertex 1 starts at (1, 0, 0) and follows bone1 alone. Its bind pose takes it to the origin,
    // and the moved bone, under an unmoved bone0, then carries it to (1, 2, 0).
    EXPECT_EQ(baked.vertices()[1], Vector3(1, 2, 0));

    auto* holder = copy->getInChildren<MeshHolder>();
    auto* plain = copy->getInChildren<MeshRenderer>();
    ASSERT_TRUE(holder && plain);
    EXPECT_EQ(holder->sharedMesh(), mesh);
    EXPECT_EQ(plain->sharedMaterial(), mat);
    EXPECT_FALSE(plain->enabled());
    // The prefab gives this renderer no bounds, so they have to come from the mesh in the holder
    // on the same object.
    EXPECT_EQ(plain->localBounds(), mesh->bounds());
}

TEST_F(RenderTemplateTest, TintOnOneCopyReachesNeitherTheTemplateNorTheOtherCopy) {
    SceneObject* tmpl = hero();
    ASSERT_TRUE(tmpl);
    auto* shared = bundle->loadAsset<Material>("assets/gameresources/hero/body.mat");
    SceneObject* a = SceneObject::copy(tmpl);
    SceneObject* b = SceneObject::copy(tmpl);
    auto* ra = a->getInChildren<SkinnedMeshRenderer>();
    auto* rb = b->getInChildren<SkinnedMeshRenderer>();
    // Asking for material() gives this renderer its own instance of slot 0. Later calls must
    // return that same instance, or the tint read back on the next line would be lost.
    ra->material()->setColor("_Color", Color::red());
    EXPECT_EQ(ra->material()->getColor("_Color"), Color::red());
    EXPECT_EQ(rb->material()->getColor("_Color"), Color::white());
    EXPECT_EQ(shared->getColor("_Color"), Color::white());
    auto* rt = tmpl->getInChildren<SkinnedMeshRenderer>(true);
    ASSERT_NE(rt, nullptr);
    // The template must keep the shared material, otherwise copies made later would start out with
    // a tinted one.
    EXPECT_EQ(rt->sharedMaterial(), shared);
    EXPECT_NE(ra->material(), rb->material());
    // The second slot is still the shared material on both copies until asked for.
    EXPECT_EQ(ra->sharedMaterials()[1], shared);
}

TEST_F(RenderTemplateTest, BadMeshesAreRefusedWhenPackedAndWhenRead) {
    // Each source breaks one rule, and the packer's message must contain the given text. In the
    // first, index 3 is one too many, as three vertices allow 0 to 2.
    struct Case {
        const char* what;
        const char* source;
        const char* error;
    } cases[] = {
        {"index past the vertices", R"({"vertices": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [0, 1, 3]})",
         "outside the 3 vertices"},
        {"normals short", R"({"vertices": [[0,0,0],[1,0,0]], "normals": [[0,1,0]]})",
         "normals has 1 entries"},
        {"negative bone", R"({"vertices": [[0,0,0]], "boneWeights": [{"bones": [-2], "weights": [1]}]})",
         "negative bone index"},
        {"five influences",
         R"({"vertices": [[0,0,0]], "boneWeights": [{"bones": [0,1,2,3,4], "weights": [1,1,1,1,1]}]})",
         "up to 4"},
    };
    for (const Case& c : cases) {
        // Replaces the arm the fixture wrote, leaving the rest of the tree valid, so the mesh is
        // the only reason for packing to fail.
        write("GameResources/hero/arm.mesh", c.source);
        auto r = pack();
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }

    // Damaged payloads in a bundle: cut short, trailing bytes, an index past the vertices.
    Mesh good("good");
    ASSERT_TRUE(good.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    ASSERT_TRUE(good.setTriangles({0, 1, 2}));
    const std::string bytes = MeshCodec::encode(good);
    std::string pastEnd = bytes;
    // The last index sits just before the bounds (6 floats).
    const int32_t nine = 9;
    // The bounds take the last 24 bytes and the index the 4 before them, so the write starts 28
    // bytes from the end. Index 9 is outside the 3 vertices. A field added at the end of the
    // encoding would shift this offset and make the patch hit something else.
    std::memcpy(pastEnd.data() + pastEnd.size() - 24 - 4, &nine, 4);
    BundleWriter w;
    // Three bytes less leaves the final float incomplete, so a reader has to notice the shortage
    // at the very end.
    w.add("cut", AssetKind::Mesh, bytes.substr(0, bytes.size() - 3));
    w.add("trailing", AssetKind::Mesh, bytes + "x");
    w.add("pastend", AssetKind::Mesh, pastEnd);
    w.add("huge", AssetKind::Mesh, std::string("\xff\xff\xff\x7f", 4));
    w.add("good", AssetKind::Mesh, bytes);
    std::string error;
    // Opening must succeed despite the bad payloads. Each is refused only when it is loaded, so
    // one damaged mesh does not take the others down.
    auto b = AssetBundle::openMemory(w.build(), &error);
    ASSERT_TRUE(b) << error;
    for (const char* name : {"cut", "trailing", "pastend", "huge"})
        EXPECT_EQ(b->loadAsset(name), nullptr) << name;
    EXPECT_TRUE(log.contains(LogType::Error, "outside the 3 vertices"));
    // The untouched bytes went through the same writer, so their loading shows that the refusals
    // above come from the damage and not from how this bundle was built.
    auto* ok = b->loadAsset<Mesh>("good");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->triangles(0), (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace
