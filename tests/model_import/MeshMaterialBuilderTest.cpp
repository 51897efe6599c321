// Materials of skinned mesh chunks: the kind (main toon, effect, refraction), render queues from
// the render order and the name offset, blend and depth settings, textures and their wrap modes,
// names, and the missing-texture line.
#include "tests/model_import/BuilderFixture.h"

namespace {

using namespace ImportTest;
using XFILE::Reader::CZivuRGeoChunk;
using XFILE::Reader::XMTLDATA;

// The texture id that stands for no bump map. Any row below with a real bump id gets a refraction
// shader instead of the plain effect one.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A test imports one small model, edits the parsed record and chunk in place, and then calls the
// material builder directly. Editing after the import allows flag combinations to be tried without
// writing a separate model file for each.
class MeshMaterialBuilderTest : public BuilderTest {
protected:
    // Textures: 0 body.tga, 1 glow.dds, 2 bump.png; one material on texture 0 with one colour key;
    // one mesh chunk.
    void ImportOne(const std::vector<int>& missing = {}) {
        X2Writer::Model m;
        m.textures = {"body.tga", "glow.dds", "bump.png"};
        X2Writer::Material mt;
        mt.keys = {{}};
        m.materials = {mt};
        AddChain(m, 1, 2);
        AddQuad(m, "body", 0, {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
                {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
        Import(m, missing);
    }
    // Refers into the imported model, so it is fetched again after each ImportOne instead of being
    // kept across one.
    XMTLDATA& Record() { return mdx->m_mtls->vMtlData[0]; }
    CZivuRGeoChunk& Chunk() { return mdx->m_geometry->vChunk[0][0]; }
    // The builder returns an index into the set's material list, or a negative number when it
    // makes none. The latter becomes a null pointer here.
    Material* Make(uint32_t dwType, int32_t offset, int32_t index = 0, bool withChunk = true) {
        const int32_t i = Engine_::XVornCreateMeshMaterialPrefab(mdx, set.get(), dwType, 0, index, offset, 0,
                                                                 0, 0, withChunk ? &Chunk() : nullptr);
        return i < 0 ? nullptr : set->_MtlStr[size_t(i)]._Mat.get();
    }
};

// Every row starts from the same defaults and names only what it changes, so its expected shader,
// queue and blend values follow from those few fields.
TEST_F(MeshMaterialBuilderTest, KindQueueAndBlendFollowTheRecordAndTheChunk) {
    struct Case {
        const char* what;
        // The value 0x40 picks the effect kinds by itself. With 0, the effect shader is still
        // chosen for a material with bit 0x4000, or for a depth-writing chunk on a DDS texture.
        uint32_t dwType = 0;
        uint32_t mtlFlag = 0;
        // Blend bits of the first colour key. The additive bit 0x40000 gives destination blend 1
        // only when it stands alone: with 0x20000, with 0x100000, or with 0x8000 on the material,
        // the result is 10.
        uint32_t keyBlend = 0;
        // This enumerator is not the number 3. Rows that write 3 land in the last group, at queue
        // 4100, while this default gives 2501 for a body mesh and 3500 for an effect.
        uint32_t renderOrder = XFILE::Reader::ERENDERORDER_3;
        uint32_t geometryType = 0;
        // The value 0x10 marks a depth-writing chunk. It matters together with the texture: on
        // glow.dds the material becomes an effect with depth writes on, while on body.tga it stays
        // the main toon material.
        uint32_t renderFlag1 = 8;
        uint32_t texture = 0;
        uint32_t bump = kNone;
        // Eight by default, so that a refraction material counts as a mesh. Exactly 4 vertices
        // selects the quad version of the refraction shader.
        int32_t vertexCount = 4 * 2;
        bool keys = true;
        // Added to the queue for plain effects and for anything on the floor: 4100 + 7 gives 4107
        // and 2100 + 3 gives 2103. Body meshes ignore it, and so does refraction off the floor,
        // which stays at 4500 even with an offset of 9.
        int32_t offset = 0;
        // Expected.
        std::string shader;
        int queue = 0;
        int dstBlend = -1;  // -1: not written
        int zWrite = -1;
        // Unlike the two fields above, -1 does not skip the check here: the depth test must then
        // read 0. Floor rows expect 8.
        int zTest = -1;
    } cases[] = {
        {.what = "body mesh, last render order, offset not added",
         .renderOrder = 3,
         .offset = 7,
         .shader = Engine_::MainMeshShaderName,
         .queue = 4100},
        {.what = "body mesh", .offset = 7, .shader = Engine_::MainMeshShaderName, .queue = 2501},
        {.what = "alpha mesh, last render order, offset added",
         .dwType = 0x40,
         .renderOrder = 3,
         .offset = 7,
         .shader = "Kor/avmesh",
         .queue = 4107,
         .dstBlend = 10,
         .zWrite = 0},
        {.what = "alpha-blended material",
         .mtlFlag = 0x4000,
         .offset = 2,
         .shader = "Kor/avmesh",
         .queue = 3502,
         .dstBlend = 10,
         .zWrite = 0},
        {.what = "additive key",
         .dwType = 0x40,
         .keyBlend = 0x40000,
         .shader = "Kor/avmesh",
         .queue = 3500,
         .dstBlend = 1,
         .zWrite = 0},
        {.what = "additive key on an alpha-tested material",
         .dwType = 0x40,
         .mtlFlag = 0x8000,
         .keyBlend = 0x40000,
         .shader = "Kor/avmesh",
         .queue = 3500,
         .dstBlend = 10,
         .zWrite = 0},
        {.what = "additive and blend keys",
         .dwType = 0x40,
         .keyBlend = 0x40000 | 0x20000,
         .shader = "Kor/avmesh",
         .queue = 3500,
         .dstBlend = 10,
         .zWrite = 0},
        {.what = "additive and modulate 2x keys",
         .dwType = 0x40,
         .keyBlend = 0x40000 | 0x100000,
         .shader = "Kor/avmesh",
         .queue = 3500,
         .dstBlend = 10,
         .zWrite = 0},
        {.what = "on the floor",
         .dwType = 0x40,
         .geometryType = 4,
         .offset = 3,
         .shader = "Kor/avmesh",
         .queue = 2103,
         .dstBlend = 10,
         .zWrite = 0,
         .zTest = 8},
        {.what = "depth-writing chunk on a DDS texture",
         .renderFlag1 = 0x10,
         .texture = 1,
         .shader = "Kor/avmesh",
         .queue = 3500,
         .dstBlend = 10,
         .zWrite = 1},
        {.what = "depth-writing chunk on a TGA texture",
         .renderFlag1 = 0x10,
         .shader = Engine_::MainMeshShaderName,
         .queue = 2501},
        {.what = "effect without colour keys",
         .dwType = 0x40,
         .keys = false,
         .offset = 1,
         .shader = "Kor/avmesh",
         .queue = 3501,
         .dstBlend = 1,
         .zWrite = 0},
        {.what = "refraction mesh",
         .dwType = 0x40,
         .bump = 2,
         .offset = 9,
         .shader = "Kor/avmesh/refraction",
         .queue = 4500},
        {.what = "refraction quad",
         .dwType = 0x40,
         .bump = 2,
         .vertexCount = 4,
         .shader = "Kor/bbrd/refraction",
         .queue = 4500},
        {.what = "refraction on the floor",
         .dwType = 0x40,
         .geometryType = 4,
         .bump = 2,
         .offset = 4,
         .shader = "Kor/avmesh/refraction",
         .queue = 2104,
         .zTest = 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new import for every row, so that flags written for one row cannot leak into the next.
        ImportOne();
        XMTLDATA& r = Record();
        r.dwFlag = c.mtlFlag;
        r.dwTextureID = c.texture;
        r.dwBumpMapTextureID = c.bump;
        r.fBumpMapAmount = 0.5f;
        if (c.keys)
            r.pColorKeyOfs[0].dwBlendMode = c.keyBlend;
        else
            r.pColorKeyOfs.clear();
        Chunk().m_RenderOrder = static_cast<XFILE::Reader::eRenderOrder>(c.renderOrder);
        Chunk().m_GeometryType = static_cast<XFILE::Reader::eGeometryType>(c.geometryType);
        Chunk().m_uRenderFlag[1] = c.renderFlag1;
        // The builder takes the vertex count from this shared variable and not from the chunk,
        // whose quad has 4 vertices. It has to be set before every build that depends on it.
        Engine_::_geovertexcount = c.vertexCount;
        Material* mat = Make(c.dwType, c.offset);
        ASSERT_NE(mat, nullptr);
        ASSERT_NE(mat->shader(), nullptr);
        EXPECT_EQ(mat->shader()->name(), c.shader);
        EXPECT_EQ(mat->renderQueue(), c.queue);
        // The source blend is 5 in every row that writes blend settings, so the table leaves it
        // out and it is checked here.
        if (c.dstBlend >= 0) {
            EXPECT_EQ(mat->getInt("_SrcBlend"), 5);
            EXPECT_EQ(mat->getInt("_DstBlend"), c.dstBlend);
            EXPECT_EQ(mat->getInt("_ZWrite"), c.zWrite);
        }
        EXPECT_EQ(mat->getInt("_ZTest"), c.zTest < 0 ? 0 : c.zTest);
    }
}

// The record asks for a two-sided material with a specular and a dissolve texture, so the optional
// settings are checked along with the fixed toon values. The second half builds from an unedited
// record to show that the optional ones depend on it.
TEST_F(MeshMaterialBuilderTest, MainMaterialCarriesTheToonSettings) {
    ImportOne();
    Record().dwFlag = 0x10000;  // two-sided
    Record().dwSpecularTextureID = 1;
    Record().bDissolve = true;
    Record().nDissolveTextureID = 2;
    Material* mat = Make(0, 0);
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->mainTexture(), Tex(0));
    EXPECT_EQ(mat->textureSlot("_MainTex")->scale, Vector2(1, 1));
    const std::pair<const char*, float> floats[] = {{"_Use_BaseAs1st", 1},
                                                    {"_Use_1stAs2nd", 1},
                                                    {"_BaseColor_Step", 0.422f},
                                                    {"_BaseShade_Feather", 0.0001f},
                                                    {"_ShadeColor_Step", 0.064f},
                                                    {"_1st2nd_Shades_Feather", 0.103f},
                                                    {"_flipV", 1},
                                                    {"_Outline_Width", 15},
                                                    {"_IsBaseMapAlphaAsClippingMask", 1},
                                                    {"_HighColor_Power", 0.77f},
                                                    {"_Is_SpecularToHighColor", 1}};
    for (const auto& [name, v] : floats) {
        EXPECT_FLOAT_EQ(mat->getFloat(name), v) << name;
        EXPECT_TRUE(mat->hasProperty(name)) << name;
    }
    EXPECT_EQ(mat->getColor("_1st_ShadeColor"), Color(0.883f, 0.883f, 0.883f, 1));
    EXPECT_EQ(mat->getColor("_2nd_ShadeColor"), Color(0.745f, 0.745f, 0.745f, 1));
    EXPECT_EQ(mat->getColor("_Outline_Color"), Color(0.125f, 0.125f, 0.125f, 1));
    EXPECT_EQ(mat->getColor("_HighColor"), Color(1, 1, 1, 1));
    // The specular texture becomes the high colour mask, and the dissolve texture becomes the
    // clipping mask.
    EXPECT_EQ(mat->getTexture("_Set_HighColorMask"), Tex(1));
    EXPECT_EQ(mat->getTexture("_ClippingMask"), Tex(2));
    EXPECT_EQ(mat->getInt("_CullMode"), 0);
    for (const char* p : {"_MainTex", "_1st_ShadeColor", "_2nd_ShadeColor", "_Outline_Color", "_HighColor",
                          "_Set_HighColorMask", "_ClippingMask", "_CullMode", "_BaseColor"})
        EXPECT_TRUE(mat->hasProperty(p)) << p;

    // Without those bits: no cull mode, no high colour.
    ImportOne();
    mat = Make(0, 0);
    EXPECT_EQ(mat->getTexture("_Set_HighColorMask"), nullptr);
    // The 0.77 power belongs to the high colour settings, so without a specular texture it is not
    // written and reads back as 0.
    EXPECT_FLOAT_EQ(mat->getFloat("_HighColor_Power"), 0);
    EXPECT_EQ(mat->getTexture("_ClippingMask"), nullptr);
}

TEST_F(MeshMaterialBuilderTest, EffectTexturesColoursAndDissolve) {
    ImportOne();
    // The key is reset first, so that only the colour and blend bits set below are in play.
    Record().pColorKeyOfs[0] = {};
    Record().pColorKeyOfs[0].dr = 0.25f;
    Record().pColorKeyOfs[0].dg = 0.5f;
    Record().pColorKeyOfs[0].db = 0.75f;
    Record().pColorKeyOfs[0].alpha = 0.6f;
    Record().pColorKeyOfs[0].dwBlendMode = 0x4000000;  // clamp
    Record().bDissolve = true;
    Record().nDissolveTextureID = 2;
    // The texture starts with the opposite mode, so Clamp can only come from the build. The mode
    // is set on the texture object itself, so another material that uses the texture is affected
    // as well.
    Tex(0)->setWrapMode(TextureWrapMode::Repeat);
    Material* mat = Make(0x40, 0);
    EXPECT_EQ(mat->mainTexture(), Tex(0));
    EXPECT_EQ(Tex(0)->wrapMode(), TextureWrapMode::Clamp);
    // Key colours are already in the 0..1 range in the parsed record and pass through unchanged,
    // with the key's alpha as the fourth component.
    EXPECT_EQ(mat->getColor("_diffusecolor"), Color(0.25f, 0.5f, 0.75f, 0.6f));
    EXPECT_EQ(mat->getTexture("_dissolve_tex"), Tex(2));
    for (const char* p :
         {"_MainTex", "_diffusecolor", "_dissolve_tex", "_SrcBlend", "_DstBlend", "_ZWrite", "_ZTest"})
        EXPECT_TRUE(mat->hasProperty(p)) << p;

    // Without the clamp bit the texture repeats; without colour keys the tint is white.
    ImportOne();
    // Again the opposite of the expected result. With the key list empty there is no clamp bit to
    // read either, and the builder falls back to repeating.
    Tex(0)->setWrapMode(TextureWrapMode::Clamp);
    Record().pColorKeyOfs.clear();
    mat = Make(0x40, 0);
    EXPECT_EQ(Tex(0)->wrapMode(), TextureWrapMode::Repeat);
    EXPECT_EQ(mat->getColor("_diffusecolor"), Color(1, 1, 1, 1));
    EXPECT_EQ(mat->getTexture("_dissolve_tex"), nullptr);
}

TEST_F(MeshMaterialBuilderTest, RefractionTakesTheBumpTextureAndNoMainTextureOnQuads) {
    // The two counts choose between the quad and the mesh refraction shader for an otherwise
    // identical record.
    for (int vertices : {4, 8}) {
        ImportOne();
        Record().dwBumpMapTextureID = 2;
        Record().fBumpMapAmount = 0.3f;
        Record().pColorKeyOfs[0].dr = 0.5f;
        Record().dwFlag = 0x4000000;  // the refraction kind takes the clamp bit from the material
        Engine_::_geovertexcount = vertices;
        Material* mat = Make(0x40, 0);
        EXPECT_EQ(mat->getTexture("_refraction_tex"), Tex(2));
        // The bump amount is multiplied by 100, so 0.3 in the record becomes 30 in the material.
        EXPECT_FLOAT_EQ(mat->getFloat("_refraction"), 30.0f);
        EXPECT_EQ(mat->getColor("_diffusecolor").r, 0.5f);
        // A quad gets no main texture, but the check after this one shows that texture 0 is still
        // switched to clamping in both cases.
        EXPECT_EQ(mat->mainTexture(), vertices == 4 ? nullptr : Tex(0)) << vertices;
        EXPECT_EQ(Tex(0)->wrapMode(), TextureWrapMode::Clamp);
        for (const char* p : {"_refraction_tex", "_refraction", "_diffusecolor", "_MainTex"})
            EXPECT_TRUE(mat->hasProperty(p)) << p;
    }
}

// The name is the texture's file name without its extension, followed by a running number. That
// number keeps two materials on one texture apart even when their kinds differ.
TEST_F(MeshMaterialBuilderTest, MaterialsAreNamedAfterTheirTextureAndCounted) {
    ImportOne();
    Make(0, 0);
    Make(0x40, 0);
    ASSERT_EQ(set->_MtlStr.size(), 2u);
    EXPECT_EQ(set->_MtlStr[0].name, "body_1.mat");
    EXPECT_EQ(set->_MtlStr[1].name, "body_2.mat");
    EXPECT_EQ(set->_MtlStr[1]._Mat->name(), "body_2.mat");
    // Each material made raises the use count of its texture by one.
    EXPECT_EQ(set->TextureNode(0)->iUsed, 2);
    EXPECT_EQ(set->_MtlStr[1].DataBase.pColorKeyOfs.size(), 1u);  // a copy of the record
}

TEST_F(MeshMaterialBuilderTest, NoMaterialForAnIndexOutsideTheRecords) {
    ImportOne();
    // There is one record, so 0 is the only valid index. The values tried lie just below it, just
    // past it and well past it.
    for (int32_t i : {-1, 1, 7})
        EXPECT_EQ(Engine_::XVornCreateMeshMaterialPrefab(mdx, set.get(), 0, 0, i, 0, 0, 0, 0, &Chunk()), -1)
            << i;
    // With the whole record table gone, even index 0 must be refused.
    mdx->m_mtls.reset();
    EXPECT_EQ(Engine_::XVornCreateMeshMaterialPrefab(mdx, set.get(), 0, 0, 0, 0, 0, 0, 0, &Chunk()), -1);
    EXPECT_TRUE(set->_MtlStr.empty());
    // A refused call leaves no trace: no material is added to the set and the texture's use count
    // is not raised.
    EXPECT_EQ(set->TextureNode(0)->iUsed, 0);
}

TEST_F(MeshMaterialBuilderTest, MissingTexturesAreLoggedByEffectKindsOnly) {
    const std::string line = "贴图不存在:GameDependences/Art/XModel/comtexture/body.tga";
    ImportOne({0});
    // The material is still made when its texture is missing; it just has no main texture.
    Material* mat = Make(0x40, 0);
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->mainTexture(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, line));

    // The log is cleared before each case, so a line written by an earlier build cannot satisfy a
    // later check.
    log.clear();
    ImportOne({0});
    // A bump texture turns this into the refraction kind, which has to report the missing main
    // texture as well.
    Record().dwBumpMapTextureID = 2;
    Make(0x40, 0);
    EXPECT_TRUE(log.contains(LogType::Error, line));

    log.clear();
    ImportOne({0});
    mat = Make(0, 0);
    EXPECT_EQ(mat->mainTexture(), nullptr);
    // The main kind leaves the texture empty without an error. This applies to a texture that the
    // model lists but that could not be found; an id outside the list, tried next, is reported by
    // the main kind too.
    EXPECT_EQ(log.count(LogType::Error), 0u);

    // A texture id the model lacks: the material is still made, without a main texture, and said.
    log.clear();
    ImportOne();
    // The model lists three textures, so 9 is out of range and there is no file name to build
    // from. The material's name falls back to the id and carries no running number.
    Record().dwTextureID = 9;
    mat = Make(0, 0);
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->mainTexture(), nullptr);
    EXPECT_EQ(set->_MtlStr.back().name, "texture9.mat");
    EXPECT_TRUE(log.contains(LogType::Error, "贴图不存在:texture 9"));
}

}  // namespace
