// The older table container ("ZIVUR") and its section readers.
#include <gtest/gtest.h>

#include <cmath>

#include "model_format/VornMdx.h"
#include "model_format/Xfile.h"
#include "tools/lib-x2writer/TableWriter.h"

using namespace XFILE;
using namespace XFILE::Reader;
using X2Writer::TableWriter;

namespace {

// Loads containers from bytes into a CXDATA and then reads the textures from that state. Wrong
// magic and too many textures are quiet refusals, while an address that cannot be read makes the
// section reader throw.
TEST(TableContainer, MagicTagTableAndBlocks) {
    // Three names after an address table that starts at offset 16 of the data block.
    TableWriter t;
    t.data.zeros(16);
    const uint32_t table = t.data.Here();
    // Here() gives addresses, not offsets: the data block starts at kDataBase, so 16 bytes in is
    // kDataBase + 16.
    ASSERT_EQ(table, TableWriter::kDataBase + 16);
    // Three pairs of 32-bit values take 24 bytes, so the names start right behind them. Each name
    // is 5 letters and a terminating zero, which gives the steps of 6 and 12.
    const uint32_t nameBase = table + 24;
    t.data.u32(0).u32(nameBase).u32(0).u32(nameBase + 6).u32(0).u32(nameBase + 12);
    t.data.text("a.tga").text("b.tga").text("c.tga");
    t.Tag("ntex", 3);
    // The same address as table, written out as a number; it has to change if the padding of 16
    // does.
    t.Tag("atex", 1000000016);
    t.head.zeros(4);
    const auto bytes = t.Write();

    CXDATA state;
    CXfile::getSingleton().Load(bytes, state);
    EXPECT_EQ(state.m_dwVersion, 8u);
    EXPECT_EQ(state.m_dwTableSize, 24u);
    EXPECT_EQ(state.m_nNumTexture, 3u);
    EXPECT_EQ(state.m_dwTextureSetAddr, 1000000016u);
    EXPECT_EQ(state.Databuffer.size(), t.data.bytes.size());
    CZivuRTextures tex;
    EXPECT_TRUE(tex.ReadFromXFile(state));
    ASSERT_EQ(tex.TexNameArray.size(), 3u);
    EXPECT_EQ(tex.TexNameArray[2].szTexName, "c.tga");
    EXPECT_EQ(tex.TextureAddrArray[1].dwBitmapNameAddr, nameBase + 6);

    // A fifth byte that differs from the magic reads nothing.
    auto wrong = bytes;
    wrong[4] = 'X';
    CXDATA none;
    CXfile::getSingleton().Load(wrong, none);
    EXPECT_EQ(none.m_nNumTexture, 0u);
    EXPECT_TRUE(none.Databuffer.empty());

    // Without a head block every head address fails.
    TableWriter nohead;
    // Address 0 lies below kDataBase, so it belongs to the head block, which this container does
    // not fill.
    nohead.Tag("ntex", 1);
    nohead.Tag("atex", 0);
    nohead.data.zeros(8);
    CXDATA s2;
    CXfile::getSingleton().Load(nohead.Write(), s2);
    EXPECT_TRUE(s2.Headbuffer.empty());
    uint32_t v = 0;
    // The accessor reports a bad address by returning false; the texture reader turns that into an
    // exception.
    EXPECT_FALSE(s2.getUInt32(0, v));
    CZivuRTextures t2;
    EXPECT_THROW(t2.ReadFromXFile(s2), XFileReadError);

    // More than 256 textures: nothing is read.
    CXDATA many;
    // One more than the limit. The state has no buffers at all, so false instead of an exception
    // shows that the count is checked before any address is read.
    many.m_nNumTexture = 257;
    CZivuRTextures t3;
    EXPECT_FALSE(t3.ReadFromXFile(many));
    EXPECT_TRUE(t3.TexNameArray.empty());
}

// Damage in a block does not stop the load, but a stated size that is too large does.
TEST(TableContainer, DamagedBlockKeepsZeroesAndUnknownTagsMoveByFour) {
    TableWriter w;
    w.head.zeros(32);
    // After the four tag letters the value 5 is itself tried as a tag and passed by in turn, which
    // brings the reader back in step for nbon.
    w.Tag("zzzz", 5);  // unknown: only its tag bytes are passed; the rest reads as further tags
    w.Tag("nbon", 2);
    auto bytes = w.Write();
    // Break the head block's deflate data.
    const size_t blockAt = 88 + 24 + 16;
    bytes[blockAt + 2] = 0x07;
    CXDATA state;
    CXfile::getSingleton().Load(bytes, state);
    EXPECT_EQ(state.m_nNumBone, 2u);
    // The buffer keeps its stated size, so addresses into the block still resolve and read as
    // zero.
    ASSERT_EQ(state.Headbuffer.size(), 32u);
    for (uint8_t b : state.Headbuffer) EXPECT_EQ(b, 0);
    // A stated block size above the inflate limit is refused rather than allocated.
    auto huge = w.Write();
    // The block sizes follow the tag table. Setting the first to 0xFFFFFFFF states nearly 4 GiB.
    const size_t sizes = 88 + 24;
    huge[sizes] = huge[sizes + 1] = huge[sizes + 2] = huge[sizes + 3] = 0xFF;
    CXDATA s2;
    EXPECT_THROW(CXfile::getSingleton().Load(huge, s2), XFileReadError);
}

// A container with one of everything, read through the model object.
TEST(TableContainer, ModelWithEverySection) {
    TableWriter w;
    w.version = 8;
    // The data is laid out from the leaves up: names, keys and arrays first, then the records that
    // point to them. Here() must be taken just before an item is written, as it is the address the
    // later record stores.
    auto& d = w.data;
    d.zeros(4);
    const uint32_t boneName = d.Here();
    d.text("ML:").u8(0);  // "ML:" alone: not a level name
    const uint32_t boneName2 = d.Here();
    d.text(std::string("ML:") + char(2));
    const uint32_t texName = d.Here();
    d.text("t.tga");
    const uint32_t keys = d.Here();
    // The two keys differ in the fourth byte (255 and 254) and in the second float (0 and 0.5), so
    // that both the colour and the uv animation are noticed.
    d.u8(10).u8(20).u8(30).u8(255).f32(0).f32(0).u32(7);
    d.u8(10).u8(20).u8(30).u8(254).f32(0).f32(0.5f).u32(7);
    const uint32_t si = d.Here();
    // Self-illumination is kept apart from the colour keys, one float for each key, and reached
    // through a table of addresses named by the mtsi tag. The second key must therefore end with
    // 0.75.
    d.f32(0.25f).f32(0.75f);
    const uint32_t siTable = d.Here();
    d.u32(si);
    const uint32_t thresholds = d.Here();
    d.f32(0.1f).f32(0.9f);
    const uint32_t dissolve = d.Here();
    d.u32(0).i32(3).u32(0xFF00FF00).u32(0xFFFFFFFF).u32(thresholds);
    const uint32_t ext = d.Here();
    // The flags 1 | 16 cover the bump map and the dissolve record. The ids 6 and 7 are stored as
    // well, but without their flags the specular and light map ids must read as 0xFFFFFFFF.
    d.u32(0).u32(1 | 16).i32(5).i32(6).f32(0.5f).i32(7).u32(dissolve).zeros(16);
    const uint32_t mtl = d.Here();
    d.u32(ext).u32(0).u32(0xFFFFFFFF).i32(0).i32(2).i32(2).i32(0).f32(30).f32(1).f32(2).i32(2).u32(keys);
    // Bones: one with plain translations and packed rotations.
    const uint32_t trans = d.Here();
    d.f32(1).f32(2).f32(3);
    const uint32_t quats = d.Here();
    // Packed rotation: the first value is an angle in degrees, and the axis is scaled by 2048, so
    // 1024 stands for 0.5.
    d.u16(90).u16(2048).u16(0).u16(1024);  // ca, x, y, z
    const uint32_t vis = d.Here();
    d.i32(1);
    const uint32_t bones = d.Here();
    for (int b = 0; b < 2; ++b) {
        // The parent is b - 1: bone 0 gets -1, which reads back as 0xFFFFFFFF for no parent, and
        // bone 1 hangs on bone 0.
        d.u32(0).u32(0).u32(b == 0 ? boneName : boneName2).i32(b - 1).u32(1).u32(1);
        // Indices 0, 5, 10 and 15 are the diagonal, so this writes an identity matrix.
        for (int i = 0; i < 16; ++i) d.f32(i % 5 == 0 ? 1.0f : 0.0f);
        d.f32(1).f32(1).f32(1).f32(0).f32(0).f32(0).u32(1023);  // TransBBox
        d.i32(0).u32(0).i32(0).u32(0).i32(1).u32(vis).i32(1).u32(trans).u32(0).i32(1).u32(0).u32(quats);
        d.i32(0).u32(0);
    }
    // Bone groups.
    const uint32_t groupIds = d.Here();
    d.i32(1).i32(0);
    const uint32_t groups = d.Here();
    d.u32(0).i32(2).u32(groupIds);
    // Geometry: one triangle, with palettes and a script block.
    const uint32_t geoName = d.Here();
    d.text("arm_close");
    const uint32_t script = d.Here();
    {
        // The scrp part is three 4-byte fields and the text, so the stated size is 12 + 13 = 25.
        // The 8 bytes of the unknown chunk are not counted in it, yet the whole text must be read.
        std::string s = "MA:REFRACTION";
        d.u32(uint32_t(12 + s.size())).fixed("xxxx", 4).u32(0);  // an unknown chunk first: skipped by 4
        d.fixed("scrp", 4).u32(0).u32(uint32_t(s.size())).fixed(s, s.size());
    }
    const uint32_t verts = d.Here();
    // Three corners: (0, 0, 0), (4, 0, 0) and (0, 2, 0). The checks below use the second one,
    // whose x is 4.
    d.f32(0).f32(0).f32(0).f32(4).f32(0).f32(0).f32(0).f32(2).f32(0);
    const uint32_t normals = d.Here();
    // The reader stores the tip of each normal, vertex plus normal, so the second point is (4, 0,
    // 0) + (0, 1, 0) = (4, 1, 0).
    for (int i = 0; i < 3; ++i) d.f32(0).f32(1).f32(0);
    const uint32_t uvs = d.Here();
    d.zeros(24);
    const uint32_t cols = d.Here();
    d.u32(0xFFFF0000).u32(0xFF00FF00).u32(0xFF0000FF);
    const uint32_t idx = d.Here();
    d.u16(0).u16(1).u16(2);
    const uint32_t pal = d.Here();
    // One record for each vertex: the number of influences, four bone numbers and four weights.
    // With a count of 2 the last two slots are ignored, and three vertices give six joint weights.
    // Bone 255 is there to show that it falls back to offset 0.
    for (int i = 0; i < 3; ++i) d.u8(2).u8(0).u8(255).u8(0).u8(0).f32(0.5f).f32(0.5f).f32(0).f32(0);
    const uint32_t geo = d.Here();
    d.u32(script).u32(0x40).u32(geoName).u32(9).u32(0).u32(1).u32(0).u32(3).u32(1);
    d.u32(verts).u32(0).u32(normals).u32(0).u32(uvs).u32(0).u32(cols).u32(0).u32(0).u32(0).u32(idx).u32(0);
    d.u32(0).u32(0).u32(pal);
    d.f32(1).f32(1).f32(1).f32(0).f32(0).f32(0).u32(1023);
    // Ribbons (version 6 or more: the colour records are read).
    const uint32_t ribParent = d.Here();
    d.text("bone1");
    const uint32_t ribBind = d.Here();
    d.u8(0).u8(0).text("weapon");  // empty: the first non-empty text after it
    const uint32_t rib = d.Here();
    // The 3 is the edges per second, which the reader raises to 4, and the 5 after it is the
    // lifetime used in the edge count.
    d.u32(0).f32(0).f32(0).f32(0).f32(0).f32(1).f32(0).u32(ribParent).i32(1).i32(0).u32(3).u32(5).u32(2);
    d.u32(ribBind).i32(99);
    const uint32_t rib6 = d.Here();
    d.u32(0x123456).u32(0x80);
    // Particles (version above 7: 1068-byte records), with an extension record and a script.
    const uint32_t pScript = d.Here();
    {
        std::string s = "MO:NOISE";
        d.u32(uint32_t(12 + s.size())).fixed("scrp", 4).u32(0).u32(uint32_t(s.size())).fixed(s, s.size());
    }
    const uint32_t pExt = d.Here();
    d.u32(1).i32(2).u32(pScript).f32(0.5f).u16(30).zeros(22);
    const uint32_t prt = d.Here();
    {
        // The writes from here to the end of the block must add up to exactly 1068 bytes, counting
        // the address of the extension record. A field added or resized shifts all that follow it.
        d.u32(pExt);
        // The emitter's name carries a parameter too: RO:5 at its start sets the render order,
        // while the motion type comes from the script in the extension record.
        d.u32(0x1000).fixed("RO:5spark", 80).i32(1).f32(0).f32(0).f32(0).i32(10);
        d.f32(1)
            .f32(0)
            .f32(0)
            .f32(9.8f)
            .f32(2.5f)
            .f32(4)
            .f32(1)
            .f32(1)
            .u32(0)
            .i32(2)
            .i32(3)
            .u32(0)
            .f32(0)
            .f32(0.5f);
        for (int i = 0; i < 12; ++i) d.i32(255);
        d.f32(1).f32(1).f32(1).u32(12);
        d.zeros(48).i32(0).i32(0);
        d.zeros(60 + 48).u32(0).f32(0).f32(0).i32(0).u32(0).f32(0).f32(0);
        d.fixed("bind", 80).zeros(24).fixed("", 260).fixed("", 260).i32(0);
        // Random lifetime: switched on, from 0.5 to 1.5.
        d.u32(1).f32(0.5f).f32(1.5f).f32(0).f32(0);
    }
    // Actions, bounding objects, attachments.
    const uint32_t act = d.Here();
    d.fixed("run", 80).u16(0).u16(30).u16(15).u16(1).u16(29);
    const uint32_t bobj = d.Here();
    d.f32(2).f32(3).f32(4).f32(0.5f).f32(1).zeros(16);
    const uint32_t att = d.Here();
    d.u32(0).u32(1).fixed("hand", 80).zeros(64);

    // Most sections need two tags, a count and the address of the first record. Tables may still
    // be added to the data here, as the blocks are put together by Write.
    w.Tag("ntex", 1);
    const uint32_t texTable = d.Here();
    d.u32(0).u32(texName);
    w.Tag("atex", texTable);
    w.Tag("nmtl", 1);
    w.Tag("amtl", mtl);
    w.Tag("mtsi", siTable);
    w.Tag("nbon", 2);
    w.Tag("abon", bones);
    w.Tag("nbgp", 1);
    w.Tag("abgp", groups);
    w.Tag("ngeo", 1);
    w.Tag("ageo", geo);
    w.Tag("nrib", 1);
    w.Tag("arib", rib);
    w.Tag("rib6", rib6);
    w.Tag("nprt", 1);
    w.Tag("aprt", prt);
    w.Tag("nact", 1);
    w.Tag("aact", act);
    w.Tag("bobj", bobj);
    w.Tag("natt", 1);
    w.Tag("aatt", att);
    // Gives the container a head block, although the sections above all lie in the data block.
    w.head.zeros(4);
    const auto bytes = w.Write();

    CVornMdx m;
    ASSERT_TRUE(m.LoadFromXFile("old.mdl", 0, bytes));
    EXPECT_EQ(m.m_strFilename, "old.mdl");
    EXPECT_EQ(m.m_textures->TexNameArray[0].szTexName, "t.tga");

    const XMTLDATA& mt = m.m_mtls->vMtlData[0];
    EXPECT_EQ(mt.dwFlag, 0xFFFFFFFFu);   // taken whole
    EXPECT_EQ(mt.fPlaybackRate, 30.0f);  // not halved
    EXPECT_EQ(mt.dwBumpMapTextureID, 5u);
    EXPECT_EQ(mt.fBumpMapAmount, 0.5f);
    EXPECT_EQ(mt.dwSpecularTextureID, 0xFFFFFFFFu);
    EXPECT_EQ(mt.dwLightMapTextureID, 0xFFFFFFFFu);
    ASSERT_EQ(mt.pColorKeyOfs.size(), 2u);
    EXPECT_NEAR(mt.pColorKeyOfs[0].dr, 10 / 255.0f, 1e-6);
    EXPECT_EQ(mt.pColorKeyOfs[1].selfillum, 0.75f);
    EXPECT_TRUE(mt._coloranimate);
    EXPECT_TRUE(mt._uvanimate);
    EXPECT_TRUE(mt.bDissolve);
    EXPECT_EQ(mt.nDissolveTextureID, 3);
    EXPECT_EQ(mt.pDissolveThresholdKeyofs, (std::vector<float>{0.1f, 0.9f}));

    const XBONEDATA& b0 = m.GetBone(0)->m_data;
    EXPECT_EQ(b0.dwParentID, 0xFFFFFFFFu);
    EXPECT_EQ(b0.dwFrameCount, 1u);
    EXPECT_TRUE(b0.bHasKeyframe);
    EXPECT_EQ(b0.pTransOfs[0], KX3D_Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(b0.pQuatsOfs[0].x, 1.0f);               // 2048 / 2048
    EXPECT_FLOAT_EQ(b0.pQuatsOfs[0].z, 0.5f);               // 1024 / 2048
    EXPECT_FLOAT_EQ(b0.pQuatsOfs[0].w, 90 * 0.017453292f);  // an angle in radians
    EXPECT_TRUE(b0.pScalesOfs.empty());
    EXPECT_EQ(m.m_boneGroups->vBoneGroupData[0].pBonesIDOfs, (std::vector<int32_t>{1, 0}));

    ASSERT_EQ(m.m_geometry->vChunk.size(), 2u);
    const CZivuRGeoChunk& c = m.m_geometry->vChunk[0][0];
    EXPECT_EQ(c.m_data.dwType, uint32_t(XGEO_NORMAL_MESH | XGEO_CLOSEOBJ));
    EXPECT_EQ(c.m_data.bEnableBonePalette, 1);
    EXPECT_EQ(c.m_data.dwGeoChunkID, 9u);
    EXPECT_EQ(c.m_data.strScript, "MA:REFRACTION");
    EXPECT_EQ(c.m_MaterialType, EMATERIALTYPE_REFRACTION);
    // A refraction chunk is listed twice: with the others in list 0 and again in list 1.
    EXPECT_EQ(m.m_geometry->vChunk[1].size(), 1u);  // refraction chunks again
    EXPECT_EQ(c.m_data.VerticesCot, 3u);
    EXPECT_EQ(c.m_data.pNormalPointsOfs[1], KX3D_Vector3(4, 1, 0));
    EXPECT_EQ(c.m_data.IndicesCot, 1u);
    ASSERT_EQ(c.m_data.m_pJointWeight.size(), 6u);            // two influences per vertex
    EXPECT_EQ(c.m_data.m_pJointWeight[1].jointMatOffset, 0);  // bone 255
    // The second influence is the vertex's last, and its offset leads on to the next vertex's
    // entry.
    EXPECT_EQ(c.m_data.m_pJointWeight[1].nextVertexOffset, int32_t(sizeof(JointWeight)));
    // Entries run by vertex and then by influence, so index 2 is the first influence of the second
    // vertex.
    EXPECT_EQ(c.m_data.m_pWeightVertex[0][2].x, 2.0f);  // 0.5 × 4
    EXPECT_EQ(c.m_uModelLodLevel, 0);                   // bone 0 is "ML:" alone
    EXPECT_EQ(c.m_pSrcMdx, &m);

    const CZivuRRibbonEmitter& r = m.m_ribbonEmitters->vectorRibbonEmitter[0];
    EXPECT_EQ(r.m_data.setting.dwEdgePerSec, 4u);  // 3 becomes 4
    EXPECT_EQ(r.m_data.nMaxEdgeCount, 20);         // min(5 × 4, 32)
    EXPECT_EQ(r.m_data.szBindPartName, "weapon");
    EXPECT_EQ(r.m_data.setting.szParentBonename, "bone1");
    EXPECT_EQ(r.m_ver6data.dwVertexColor, 0x123456u);
    EXPECT_EQ(r.m_data.setting.vLines[1], KX3D_Vector3(0, 1, 0));
    EXPECT_EQ(r.pParentMdx, &m);
    EXPECT_TRUE(r.m_ver7data.lstKeyFrames.empty());

    const CZivuRParticleEmitter& p = m.m_particleEmitters->vectorParticleEmitter[0];
    EXPECT_EQ(p.dwVersion, 2u);
    EXPECT_EQ(p.m_data.setting.fGravity, 9.8f);
    EXPECT_EQ(p.m_data.nNumPart, 10);  // 4 × 2.5
    EXPECT_EQ(p.m_data.bParticalLifeRandom, 1u);
    EXPECT_EQ(p.m_data.fParticalLifeRandomEnd, 1.5f);
    EXPECT_EQ(p.m_dataex.wConeAngleMin, 30);
    EXPECT_EQ(p.m_RenderOrder, ERENDERORDER_5);
    EXPECT_EQ(p.m_MotionType, EMOTIONTYPE_NOISE);
    EXPECT_EQ(p.pSrcMdx, &m);

    EXPECT_EQ(m.m_Sequence->_ActList[0].szName, "run");
    EXPECT_EQ(m.m_Sequence->_ActList[0].shRibbonEndFrame, 29);
    ASSERT_TRUE(m.m_BoundingBox);
    EXPECT_FALSE(m.m_BoundingBox->m_bHasBBox2);
    EXPECT_EQ(m.m_BoundingBox->m_npBBoxWidth, 2.0f);
    EXPECT_EQ(m.m_BoundingBox->m_vBBoxMax, KX3D_Vector3(1, 2, 3.5f));
    ASSERT_TRUE(m.m_attachments);
    EXPECT_EQ(m.m_attachments->vAttackmentData[0].dwAttachBoneID, 1u);

    // A record table that runs past its block fails the read and leaves the model as it was.
    auto cut = w;
    // The copy gets a second nbon tag after the first, and the later value counts: 1000 bones
    // cannot fit in the block.
    cut.Tag("nbon", 1000);
    CVornMdx kept;
    EXPECT_THROW(kept.LoadFromXFile("x", 0, cut.Write()), XFileReadError);
    // The textures in this container are intact, so a null pointer shows that nothing is handed to
    // the model before the whole read has succeeded.
    EXPECT_FALSE(kept.m_textures);
}

}  // namespace
