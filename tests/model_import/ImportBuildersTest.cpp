// The builders on parsed models: bones and clips, the texture step, mesh chunks, special config.
#include "engine/AnimationClip.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/DisplayPart.h"
#include "tests/model_format/X2TestSupport.h"
#include "tests/model_import/ImportFixture.h"

using XFILE::BuildingSetting;
using XFILE::CVornPrefabManagerEngine;
using Importer = XFILE::CVornPrefabManagerEngine;

namespace {

// A parsed model with a working record and a root, as the second stage sees them.
struct Build {
    // Owns the model that model() hands out as a plain pointer, so that pointer is good only as
    // long as this Build lives.
    std::unique_ptr<X2Test::Parsed> parsed;
    BuildingSetting setting;
    SceneObject* root = SceneObject::create("root");

    // The special name also forms the pack path: "heroes/h1" becomes "xmodel/heroes/h1.x2". The
    // special config is looked up by the same name.
    explicit Build(const X2Writer::Model& m, std::string special = "heroes/h1") : parsed(X2Test::Read(m)) {
        setting.specialName = std::move(special);
        setting.pakName = "xmodel/" + setting.specialName + ".x2";
    }
    XFILE::Reader::CVornMdx* model() { return parsed->model.get(); }
    // The order matters: the first call fills the bone array with names, parents and levels, and
    // the second solves the keys into that array and makes the clips.
    void Bones() {
        Importer::XVornCreateBonesPrefab(model(), &setting, root);
        Importer::XVornCreateAnimationPrefab(model(), &setting);
    }
    // Searches the assets from the back, so it gives the mesh of the latest build, or null when
    // there is none. Tests need it because a renderer without a material keeps no mesh to ask for.
    Mesh* LastMesh() {
        for (auto it = setting._assets.rbegin(); it != setting._assets.rend(); ++it)
            if (auto* m = dynamic_cast<Mesh*>(it->get())) return m;
        return nullptr;
    }
};

// The small hero with its actions replaced. With `scales`, each key of each bone gets a world
// scale of 2, which makes the expected local scales easy to work out.
X2Writer::Model Frames40(std::vector<X2Writer::Action> actions, bool scales = false) {
    X2Writer::Model m = ImportFixture::SmallHero();
    m.actions = std::move(actions);
    if (scales) {
        m.flags |= X2Writer::kScaleXYZ;
        for (auto& b : m.bones)
            for (auto& k : b.keys) k.scale = {2, 2, 2};
    }
    return m;
}

class ImportBuilders : public ImportFixture {};

}  // namespace

TEST_F(ImportBuilders, ClipsCoverTheirActionsClampedAndWrittenBack) {
    // The model has frames 0 to 39. The first two actions fit, the third runs past the end, and
    // the fourth lies wholly beyond it.
    X2Writer::Model m = Frames40({{"a", 0, 10}, {"b", 20, 30}, {"ChuanSong", 35, 50}, {"d", 45, 50}});
    Build b(m);
    for (auto& bone : b.model()->m_skeleton->lisBone) {  // a model without scale keys
        bone.m_data.ScalesCot = 0;
        bone.m_data.pScalesOfs.clear();
    }
    b.Bones();
    ASSERT_EQ(b.setting._ClipList.size(), 4u);
    auto keys = [&](size_t i) {
        return b.setting._ClipList[i]._clip->curve("Bip01", TransformProperty::PositionY)->keyCount();
    };
    // Both ends of a range count, so 0-10 gives 11 keys. 35-50 is cut at frame 39 and leaves 39 -
    // 35 + 1 = 5, and 45-50 shrinks to 39-39, a single key.
    EXPECT_EQ(keys(0), 11u);
    EXPECT_EQ(keys(1), 11u);
    EXPECT_EQ(keys(2), 5u);
    EXPECT_EQ(keys(3), 1u);
    // The length counts the steps between keys, one fewer than the keys: 11 keys make 10 steps of
    // 0.03333.
    EXPECT_NEAR(b.setting._ClipList[0]._clip->length(), 10 * 0.03333f, 1e-5);
    EXPECT_EQ(b.setting._ClipList[2].AnimName, "single_chuansong");
    // This is the same parsed model the builder worked on. The clamped ranges are stored back into
    // it, so later readers of the sequence see frames that exist, and a cut action is marked in
    // _bError.
    const auto& seq = *b.model()->m_Sequence;
    EXPECT_EQ(seq._ActList[2].shEndFrame, 39);
    EXPECT_TRUE(seq._bError[2]);
    EXPECT_EQ(seq._ActList[3].shStartFrame, 39);
    EXPECT_EQ(seq._ActList[3].shEndFrame, 39);
    EXPECT_FALSE(seq._bError[0]);
    // Frames outside every action are not solved.
    const auto& node = b.setting._NodeBoneArray[0];
    // Frame 15 falls between "a", which ends at 10, and "b", which starts at 20. Its slot exists
    // but stays zero, while frame 25 lies inside "b" and holds 25 * 5 * 0.02 = 2.5.
    EXPECT_EQ(node.TrsD[15], Vector3::zero());
    EXPECT_NEAR(node.TrsD[25].y, 25 * 5 * 0.02f, 1e-4);
    // Curves are bound by bone path; no scale curves without scale keys.
    EXPECT_NE(b.setting._ClipList[0]._clip->curve("Bip01/Bip01_bone_dye", TransformProperty::RotationW),
              nullptr);
    EXPECT_EQ(b.setting._ClipList[0]._clip->curve("Bip01", TransformProperty::ScaleX), nullptr);
}

TEST_F(ImportBuilders, BonesSolveLocalKeysAndScalesAndFlipRotations) {
    X2Writer::Model m = Frames40({{"all", 0, 39}}, true);
    // Bone 0 turns by more than half a turn between frames 1 and 2: q and -q are the same turn.
    m.bones[0].keys[2].quat = {0, -0.2f, 0, -0.98f};
    Build b(m);
    b.Bones();
    const auto& root = b.setting._NodeBoneArray[0];
    const auto& child = b.setting._NodeBoneArray[1];
    EXPECT_EQ(root.AimCurveName, "Bip01");
    // The curve name is the path of bone names from the top, joined with slashes. Clip curves are
    // looked up by this same string, so the two must agree.
    EXPECT_EQ(child.AimCurveName, "Bip01/Bip01_bone_dye");
    EXPECT_EQ(child.NodeLevel, 1);
    // The solver negates a key whose dot product with the key before it is below zero, so
    // neighbouring keys never have a negative one.
    EXPECT_GE(Quaternion::dot(root.QuaD[1], root.QuaD[2]), 0);
    // The child's world scale is 2, its parent's too: its local scale is 1.
    EXPECT_NEAR(child.SclD[5].x, 1, 1e-4);
    EXPECT_NEAR(root.SclD[5].x, 2, 1e-4);
    // The child's local position is the world difference in the parent's frame.
    EXPECT_NEAR(child.TrsD[0].x, -10 * 0.02f / 2, 1e-4);
    ASSERT_NE(b.setting._ClipList[0]._clip->curve("Bip01", TransformProperty::ScaleZ), nullptr);
    // Bind pose: the inverse of the bone's frame-0 placement.
    const Vector3 p = b.setting.bindPoses[1].multiplyPoint3x4(b.setting.boneTrans[1]->position());
    EXPECT_NEAR(p.magnitude(), 0, 1e-4);
}

TEST_F(ImportBuilders, ModelWithoutActionsGetsPlayonceOverAllFrames) {
    X2Writer::Model m = Frames40({});
    Build b(m);
    // Removes the whole sequence section, not just its entries, so the builder meets a null
    // pointer and has to supply an action itself.
    b.model()->m_Sequence.reset();
    b.Bones();
    ASSERT_EQ(b.setting._ClipList.size(), 1u);
    EXPECT_EQ(b.setting._ClipList[0].AnimName, "playonce");
    EXPECT_EQ(b.setting._ClipList[0]._clip->curve("Bip01", TransformProperty::PositionX)->keyCount(), 40u);
}

TEST_F(ImportBuilders, ImportWithoutSkeletonOrTexturesStillFinishes) {
    X2Writer::Model m = X2Test::Empty(X2Writer::kDefaultFlags);
    // The empty name keeps the texture section present while giving the import nothing to wait
    // for, so it must still finish within one Update.
    m.textures = {""};  // a texture section that requests nothing
    const std::vector<uint8_t> bytes = X2Writer::Write(m);
    SceneObject* built = nullptr;
    CVornPrefabManagerEngine::StartImPort("fx", "xmodel/effect/fx.x2", bytes, true,
                                          [&](const std::string&, SceneObject* r) { built = r; });
    CVornPrefabManagerEngine::Update();
    ASSERT_NE(built, nullptr);
    auto* vorn = built->get<CVornManager>();
    ASSERT_EQ(vorn->_AniManeger.size(), 1u);
    EXPECT_EQ(vorn->_AniManeger[0]._AniName, "playonce");
    EXPECT_EQ(vorn->_AniManeger[0].EndFrame, 0);
    // With no bones there is nothing to animate: the "playonce" entry exists, but its clip is null
    // and its end frame is 0. Code that walks this list has to allow for a null clip.
    EXPECT_EQ(vorn->_AniManeger[0]._Clip.get(), nullptr);
}

TEST_F(ImportBuilders, TextureNodesTakeFolderLowerCaseAndKind) {
    struct Case {
        const char* stored;
        const char* path;
        XFILE::EngineTexType type;
    };
    // File names and folders come out in lower case, but the extension keeps its case, as in
    // "yanwu_3.PNG". The tab in "Hero\tBody" is dropped, an extension with no kind of its own such
    // as "bmp" counts as DDS, and a name without an extension gets an empty path.
    const std::vector<Case> cases = {
        {"Yanwu_3.PNG", "GameDependences/Art/effect/texture/yanwu/yanwu_3.PNG", XFILE::EngineTexType::PNG},
        {"shandian_01.tga", "GameDependences/Art/effect/texture/shandian/shandian_01.tga",
         XFILE::EngineTexType::TGA},
        {"dian.jpg", "GameDependences/Art/effect/texture/dian/dian.jpg", XFILE::EngineTexType::JPG},
        {"BiaoQing.dds", "GameDependences/Art/effect/texture/ui/biaoqing.dds", XFILE::EngineTexType::DDS},
        {"Hero\tBody.bmp", "GameDependences/Art/XModel/comtexture/herobody.bmp", XFILE::EngineTexType::DDS},
        {"noextension", "", XFILE::EngineTexType::DDS},
    };
    X2Writer::Model m = X2Test::Empty();
    for (const Case& c : cases) m.textures.push_back(c.stored);
    Build b(m);
    Importer::XVornCreateTexturePrefab(b.model(), &b.setting);
    // The failed name keeps its slot too. Textures are looked up by index, so leaving one out
    // would shift the ids of those after it.
    ASSERT_EQ(b.setting._textureNodeLis.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        ASSERT_TRUE(b.setting._textureNodeLis[i].has_value());
        EXPECT_EQ(b.setting._textureNodeLis[i]->AbsPath, cases[i].path);
        EXPECT_EQ(b.setting._textureNodeLis[i]->_type, cases[i].type);
    }
    EXPECT_TRUE(Logged("Texture Not Find:noextension"));
}

TEST_F(ImportBuilders, MeshChunkVerticesWindingWeightsAndColours) {
    Build b(ImportFixture::SmallHero());
    // The bones must exist first: the mesh step checks influence ids against the bind poses and
    // reads the name of the controlling bone.
    b.Bones();
    XFILE::Reader::CZivuRGeoChunk chunk;
    auto& d = chunk.m_data;
    // One vertex on each axis, so scaling and mirroring can be read off axis by axis.
    d.pVerticesOfs = {{100, 0, 0}, {0, 50, 0}, {0, 0, 25}};
    d.VerticesCot = 3;
    d.pIndicesOfs = {{{0, 1, 2}}};
    d.pNormalsOfs = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    d.pUVOfs[0] = {{0, 0}, {1, 0}, {0, 1}};
    // Colours are packed as alpha, red, green, blue from the high byte down: 0x80FF0000 is full
    // red with alpha 128 / 255.
    d.pVerticesColorOfs = {0x80FF0000u, 0xFF00FF00u, 0x000000FFu};
    XFILE::Reader::XFBONEPALETTESAVE six;
    // The count claims six influences while four are given, and id 7 names a bone this two-bone
    // skeleton does not have. The builder must cope with both.
    six.byNumBone = 6;
    six.byBoneID = {1, 0, 7, 1};
    six.fWeight = {0.5f, 0.25f, 0.125f, 0.125f};
    d.pBoneInfl = {six, {}, {}};
    d.dwMtlID = 0xFFFFFFFFu;
    d.dwVisibleCtrlBoneId = 1;

    // `d` refers to the data inside `chunk`, so both arguments describe the same chunk. The
    // geometry type set here stays on the chunk for later calls.
    auto build = [&](const std::string& name, XFILE::Reader::eGeometryType type) {
        chunk.m_GeometryType = type;
        SceneObject* obj = SceneObject::create(name);
        Importer::XVornCreateMesh(b.model(), &b.setting, b.root, chunk, d,
                                  Importer::ChunkRenderQueueOffset(name), obj, name, 0);
        return obj;
    };
    SceneObject* obj = build("body", XFILE::Reader::EGEOMETRYTYPE_NORMAL);
    Mesh* mesh = b.LastMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(obj->transform()->parent(), b.root->transform());
    // 100 * 0.02 = 2, negated because x is mirrored. Normals are mirrored in the same way but not
    // scaled, so the x normal becomes -1.
    EXPECT_NEAR(mesh->vertices()[0].x, -2, 1e-5);
    EXPECT_NEAR(mesh->vertices()[1].y, 1, 1e-5);
    EXPECT_NEAR(mesh->normals()[0].x, -1, 1e-5);
    // Mirroring one axis turns triangles inside out, so the index order is reversed to keep them
    // facing outwards.
    EXPECT_EQ(mesh->triangles(0), (std::vector<int32_t>{2, 1, 0}));
    const Color c = mesh->colors()[0];
    EXPECT_NEAR(c.r, 1, 1e-6);
    EXPECT_NEAR(c.g, 0, 1e-6);
    EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6);
    const BoneWeight w = mesh->boneWeights()[0];
    EXPECT_EQ(w.boneIndex[0], 1);
    EXPECT_EQ(w.boneIndex[1], 0);
    EXPECT_EQ(w.boneIndex[2], 0);  // bone 7 is past the two bind poses: bone 0, weight 0
    EXPECT_EQ(w.weight[2], 0);
    // The weight lost with bone 7 is not shared out: the last slot keeps exactly the 0.125 it was
    // given.
    EXPECT_EQ(w.weight[3], 0.125f);
    EXPECT_EQ(mesh->boneWeights()[1].weight[0], 1);  // no influences: bone 0 with weight 1
    EXPECT_EQ(mesh->bindPoses().size(), 2u);
    EXPECT_NE(obj->get<CVornEffectBoneDye>(), nullptr);  // bone 1's name holds "bone_dye"
    // No material: the renderer keeps no mesh.
    EXPECT_EQ(obj->get<SkinnedMeshRenderer>()->sharedMesh(), nullptr);

    build("proj", XFILE::Reader::EGEOMETRYTYPE_PROJECT);
    // A projected chunk is scaled twice: 100 * 0.02 * 0.02 = 0.04, again negated on x.
    EXPECT_NEAR(b.LastMesh()->vertices()[0].x, -2 * 0.02f, 1e-7);

    SceneObject* hidden = build("body#10_hide", XFILE::Reader::EGEOMETRYTYPE_NORMAL);
    EXPECT_FALSE(hidden->get<SkinnedMeshRenderer>()->enabled());

    // The hide marker clears the display flag of the part marker the material tracks add.
    SceneObject* marked = SceneObject::create("arm_hide");
    // The part marker has to be on the object before the mesh is built, since the mesh step is
    // what clears its flag.
    marked->add<DisplayPart>();
    Importer::XVornCreateMesh(b.model(), &b.setting, b.root, chunk, d, 0, marked, "arm_hide", 0);
    EXPECT_FALSE(marked->get<DisplayPart>()->_display);
}

TEST_F(ImportBuilders, ChunkNamesAndKinds) {
    struct Case {
        const char* name;
        int32_t offset;
    };
    // The offset is the number after the last '#', sign included, so "a#b#-3" gives -3. Text,
    // nothing at all, or a number too large for 32 bits gives 0 and does not fail.
    for (const Case& c : std::vector<Case>{{"body#10_hide", 10},
                                           {"body", 0},
                                           {"a#b#-3", -3},
                                           {"body#x1", 0},
                                           {"body#", 0},
                                           {"body#99999999999", 0}}) {
        EXPECT_EQ(Importer::ChunkRenderQueueOffset(c.name), c.offset) << c.name;
    }
    EXPECT_TRUE(Importer::IsBillboardChunk(2, 0));
    EXPECT_FALSE(Importer::IsBillboardChunk(2, 2));
    // 0x42 still has the bit of value 2 set, so testing that bit alone would wrongly accept this
    // kind.
    EXPECT_FALSE(Importer::IsBillboardChunk(0x42, 0));
    EXPECT_EQ(Importer::GetAnimateNameR("ChuanSong"), "single_chuansong");
    EXPECT_EQ(Importer::GetAnimateNameR("Attack01"), "attack01");
}

TEST_F(ImportBuilders, SpecialConfigLookUpsAndRendererSettings) {
    // Before any config: the defaults.
    EXPECT_TRUE(Importer::GetUpdateWhenOffScreen("heroes/h1", "body#5"));
    EXPECT_FALSE(Importer::GetNeedChangeQuality("heroes/h1", "body#5"));

    XFILE::XFileSpecialConfig cfg;
    std::string error;
    ASSERT_TRUE(XFILE::XFileSpecialConfig::Parse(
        R"({"datas": [{"filename": "heroes/h1", "updateWhenOffscreen": ["old"]},
                      {"filename": "heroes/h1", "updateWhenOffscreen": ["body#5"],
                       "useChangeQuality": ["both"], "useChangeQuality2": ["both", "two"]},
                      {"filename": "heroes/empty"}]})",
        cfg, error))
        << error;
    // Going through the dictionary and back leaves one entry per file name.
    auto dic = cfg.ToDictionary();
    cfg.ToList(&dic);
    EXPECT_EQ(cfg.datas.size(), 1u);  // the later entry won, the empty one was dropped
    // The importer gets its own copy, so `cfg` stays usable for writing the JSON asset further
    // down.
    Importer::SetSpecialConfig(std::make_unique<XFILE::XFileSpecialConfig>(cfg));
    // The list names chunks for which off-screen updating is turned off. Names are compared whole,
    // so "body#5" is off while "body" is not, and "old" stays on because its entry was replaced.
    EXPECT_FALSE(Importer::GetUpdateWhenOffScreen("heroes/h1", "body#5"));
    EXPECT_TRUE(Importer::GetUpdateWhenOffScreen("heroes/h1", "old"));
    EXPECT_TRUE(Importer::GetUpdateWhenOffScreen("heroes/h1", "body"));

    Build b(ImportFixture::SmallHero());
    b.Bones();
    XFILE::Reader::CZivuRGeoChunk chunk;
    chunk.m_data.pVerticesOfs = {{0, 0, 0}};
    chunk.m_data.dwMtlID = 0xFFFFFFFFu;
    // The Build's special name is "heroes/h1", the file name in the config, so these renderers
    // pick up its lists. One vertex is enough, as only renderer settings are read.
    auto quality = [&](const std::string& name) {
        SceneObject* o = SceneObject::create(name);
        Importer::XVornCreateMesh(b.model(), &b.setting, b.root, chunk, chunk.m_data, 0, o, name, 0);
        return o->get<SkinnedMeshRenderer>();
    };
    // "both" stands in both quality lists, and the first list wins with one bone. "two" is only in
    // the second and gets two bones, while a name in neither stays on Auto.
    EXPECT_EQ(quality("both")->quality(), SkinQuality::Bone1);
    EXPECT_EQ(quality("two")->quality(), SkinQuality::Bone2);
    EXPECT_EQ(quality("body")->quality(), SkinQuality::Auto);
    EXPECT_FALSE(quality("body#5")->updateWhenOffscreen());

    // The asset road: a data asset of another type gives the empty config.
    Hold(Importer::strspecialConfigPath, new DataAsset("cfg", "SomethingElse", "{}"));
    Importer::LoadXFileSpecialConfig(true);
    ASSERT_NE(Importer::GetSpecialConfig(), nullptr);
    EXPECT_TRUE(Importer::GetSpecialConfig()->datas.empty());
    // Back to the default of true, which shows that the load replaced the earlier config and did
    // not leave it in force.
    EXPECT_TRUE(Importer::GetUpdateWhenOffScreen("heroes/h1", "body#5"));

    Hold(Importer::strspecialConfigPath, new DataAsset("cfg", "XFileSpecialConfig", cfg.ToJson()));
    // The flag is set before StartUp, and the loader is not called directly. The config in force
    // was empty until now, so a false answer below proves that StartUp read the held asset.
    xf().IsOpenReadXFile = true;
    xf().StartUp();
    EXPECT_FALSE(Importer::GetUpdateWhenOffScreen("heroes/h1", "body#5"));
}
