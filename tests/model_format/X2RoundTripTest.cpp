// Files made by the writer read back as the model they describe.
#include <cmath>

#include "tests/model_format/X2TestSupport.h"

using namespace XFILE;
using namespace XFILE::Reader;
using X2Test::Read;

namespace {

// Stored forms as the file layout defines them (decoded here independently of the reader).
float Trans48(uint16_t v) {
    // Bit 15 is the sign, bits 7 to 14 the whole part and bits 0 to 6 the fraction in 255ths. For
    // example 0x8140 has the sign set, a whole part of 2 and a fraction of 64, so it decodes to
    // -(2 + 64/255), about -2.251.
    float f = float(v & 0x7F) / 255.0f + float((v >> 7) & 0xFF);
    return (v & 0x8000) ? -f : f;
}
// There is no sign here: the upper six bits are the whole part and the lower ten the fraction in
// 1023rds. 0x0600 gives 1 + 512/1023, about 1.5005, so a scale of 1.5 does not survive storage
// exactly.
float Scale48(uint16_t v) {
    return float(v & 0x3FF) / 1023.0f + float(v >> 10);
}

// Writes the sample model to bytes, loads them into a fresh model and checks the sections one
// after another. Many expected values are literals that mirror SampleModel, so a change there has
// to be repeated here. ASSERT is used where later lines would follow a pointer or index a list
// that may be missing; EXPECT lets the remaining checks run.
TEST(X2RoundTrip, SampleModelReadsEverySection) {
    const X2Writer::Model w = X2Writer::SampleModel();
    auto p = Read(w);
    const CVornMdx& m = *p->model;

    EXPECT_EQ(p->state.m_uX2Flags, w.flags);
    // The declared frame count and the number of frames read are different things: the file
    // declares ten frames but holds keys for four, one for each entry of the sample frame list.
    EXPECT_EQ(p->state.m_nNumFrame, 10u);
    EXPECT_EQ(p->state.m_iReadFrame, 4u);
    EXPECT_EQ(p->state.m_nSampleRate, 30u);
    EXPECT_EQ(p->state.m_lstSampleFrames, (std::vector<int32_t>{2, 0, 1, 3}));
    ASSERT_EQ(p->state.m_lstActionFrameList.size(), 2u);
    EXPECT_TRUE(p->state.m_lstActionFrameList[1].empty());

    ASSERT_TRUE(m.m_textures);
    ASSERT_EQ(m.m_textures->TexNameArray.size(), 3u);
    EXPECT_EQ(m.m_textures->TexNameArray[0].szTexName, "body.tga");
    EXPECT_EQ(m.m_textures->TexNameArray[1].szTexName, "");

    ASSERT_TRUE(m.m_mtls);
    const XMTLDATA& a = m.m_mtls->vMtlData[0];
    EXPECT_EQ(a.dwFlag, 0x4000u | 0x8000u | 0x10000u | 0x40000u | 0x4000000u);  // only the kept bits
    EXPECT_EQ(a.pColorKeyOfs[0].dwBlendMode, 0x7FFFFFFFu);                      // the whole word
    EXPECT_FLOAT_EQ(a.fPlaybackRate, 15.0f);
    EXPECT_EQ(a.nUTile, 2);
    EXPECT_EQ(a.nVTile, 3);
    EXPECT_EQ(a.dwSpecularTextureID, 0xFFFFFFFFu);
    // 0.502 is 128/255 rounded, hence the tolerance. The full and zero channels below come out as
    // exactly 1 and 0 and can be compared directly.
    EXPECT_NEAR(a.pColorKeyOfs[0].alpha, 0.502f, 0.001f);
    EXPECT_EQ(a.pColorKeyOfs[0].dr, 1.0f);
    EXPECT_EQ(a.pColorKeyOfs[0].dg, 0.0f);
    EXPECT_FALSE(a._coloranimate);
    // The two animation marks are decided separately. Even this tiny difference between keys has
    // to count, so comparing the offsets with a tolerance in the reader would break this check.
    EXPECT_TRUE(a._uvanimate);  // voffset differs by 0.00001
    // A material without keys must give an empty list, not one default key, because users of the
    // model can tell the two apart only by the size.
    EXPECT_EQ(m.m_mtls->vMtlData[1].ColorKeyCot, 0u);
    EXPECT_TRUE(m.m_mtls->vMtlData[1].pColorKeyOfs.empty());

    ASSERT_TRUE(m.m_skeleton);
    ASSERT_EQ(m.m_skeleton->GetBoneCount(), 3);
    const XBONEDATA& b1 = m.GetBone(1)->m_data;
    EXPECT_EQ(b1.szBoneName, "bone1");
    EXPECT_EQ(b1.dwParentID, 0u);
    // A root bone has no parent, which the unsigned field holds as all bits set. Code that walks
    // up the chain has to test for this value before using it as an index.
    EXPECT_EQ(m.GetBone(0)->m_data.dwParentID, 0xFFFFFFFFu);
    EXPECT_EQ(b1.TransCot, 4u);
    // Key k of the file sits in slot sampleFrames[k].
    const auto& keys = w.bones[1].keys;
    // Must stay equal to the sample frame list checked above. Key 0 of the file lands in slot 2
    // and key 1 in slot 0, so a reader that stored keys in file order would fail.
    const int slots[] = {2, 0, 1, 3};
    for (int k = 0; k < 4; ++k) {
        const int s = slots[k];
        // The expected value goes through the writer's encoder and then the local decoder, so the
        // rounding of the 16-bit form is already in it and the comparison can be tight. Comparing
        // with the raw key would report that rounding as an error.
        EXPECT_FLOAT_EQ(b1.pTransOfs[s].x, Trans48(X2Writer::EncodeTrans48(keys[k].trans[0]))) << k;
        EXPECT_FLOAT_EQ(b1.pScalesOfs[s].y, Scale48(X2Writer::EncodeScale48(keys[k].scale[1]))) << k;
        // There is no local decoder for rotations, so they are compared with the original key and
        // the tolerance takes up the storage loss.
        EXPECT_NEAR(b1.pQuatsOfs[s].y, keys[k].quat[1], 1e-4) << k;
        EXPECT_NEAR(b1.pQuatsOfs[s].w, keys[k].quat[3], 1e-4) << k;
        EXPECT_EQ(b1.pVisiblesFlagOfs[s], keys[k].visible ? 1 : 0) << k;
    }

    ASSERT_TRUE(m.m_particleEmitters);
    const auto& pe = m.m_particleEmitters->vectorParticleEmitter[0];
    const auto& ps = pe.m_data.setting;
    EXPECT_EQ(ps.szName, "RO:3spark");
    EXPECT_EQ(ps.nParentBoneId, 1);
    EXPECT_EQ(ps.nCount, 20);
    EXPECT_EQ(ps.nRow, 4);
    EXPECT_EQ(pe.m_data.nNumLoop, 2);
    EXPECT_EQ(ps.nSegmentColor[0], 255);
    EXPECT_EQ(ps.nSegmentColor[1], 127);
    EXPECT_EQ(ps.nSegmentColor[2], 254);
    EXPECT_EQ(ps.nAlpha[1], 127);
    EXPECT_EQ(ps.fParticleScaling[2], 3.0f);
    EXPECT_EQ(ps.bRandomScale, 1u);
    EXPECT_EQ(ps.fRandomScaleEnd, 1.5f);
    EXPECT_EQ(ps.bRandomRotateVe, 2u);  // both random rotation bytes set
    // RotateVecMinMax and RotateVelMinMax differ by one letter. Checking a max in one and a min in
    // the other, at different axes, shows up a mix-up of the two arrays or of their bounds.
    EXPECT_EQ(ps.RotateVecMinMax[2].max, 3.0f);
    EXPECT_EQ(ps.RotateVelMinMax[0].min, -4.0f);
    EXPECT_EQ(pe.m_MotionType, EMOTIONTYPE_RANDOMFRAME);

    ASSERT_TRUE(m.m_ribbonEmitters);
    const auto& r = m.m_ribbonEmitters->vectorRibbonEmitter[0];
    // The name keeps its full 80-character field, including what follows the terminator. It has to
    // be cut at the first NUL before comparing, since string equality counts those trailing
    // characters too.
    EXPECT_EQ(r.m_data.setting.szParentBonename.size(), 80u);
    EXPECT_EQ(CXfileTool::CutAtNul(r.m_data.setting.szParentBonename), "bone2");
    EXPECT_EQ(CXfileTool::CutAtNul(r.m_data.szBindPartName), "weapon");
    EXPECT_EQ(r.m_data.setting.dwEdgePerSec, 30u);
    EXPECT_EQ(r.m_ver6data.dwVertexColor, 0xFF8040u);
    EXPECT_EQ(r.m_data.nMaxEdgeCount, 16);
    EXPECT_EQ(r.m_ver7data.dwNodeNum, 2u);
    EXPECT_EQ(r.m_data.setting.vLines[1], KX3D_Vector3(0, 1, 0));
    EXPECT_EQ(r.extradata.fMaxEdgeLength, 5.0f);
    EXPECT_EQ(r.extradata.uUVMode, 3);
    // The stored value is not 1, so a reader that compared with 1 instead of testing for non-zero
    // would fail here.
    EXPECT_TRUE(r.extradata.bIsEdgeClose);  // stored 2
    EXPECT_EQ(r.extradata.uRandomType, 0x1F);
    EXPECT_EQ(r.extradata.uExtraEdgeCount, 5);
    ASSERT_EQ(r.m_ver7data.lstKeyFrames.size(), 2u);
    EXPECT_FLOAT_EQ(r.m_ver7data.lstKeyFrames[0].m_v3RGB[0], 1.0f);
    EXPECT_NEAR(r.m_ver7data.lstKeyFrames[0].m_v3RGB[1], 0.502f, 0.001f);
    // Despite its name the array has a fourth entry at index 3, which is compared exactly, unlike
    // the rounded colour value before it.
    EXPECT_EQ(r.m_ver7data.lstKeyFrames[0].m_v3RGB[3], 0.5f);
    EXPECT_EQ(r.m_ver7data.lstKeyFrames[1].m_fTimePoint, 1.0f);

    ASSERT_TRUE(m.m_Sequence);
    EXPECT_EQ(m.m_Sequence->_ActList[0].szName, "stand");
    EXPECT_EQ(m.m_Sequence->_ActList[0].shHitpoint, 2);
    EXPECT_EQ(m.m_Sequence->_ActList[1].shStartFrame, 4);  // 65536 + 4 keeps its low 16 bits
    EXPECT_EQ(m.m_Sequence->_ActList[1].shRibbonEndFrame, 8);
    EXPECT_EQ(m.m_Sequence->_bError, (std::vector<bool>{false, false}));

    ASSERT_TRUE(m.m_boneGroups);
    ASSERT_TRUE(m.m_geometry);
    // The outer list has one entry and the chunks are inside it, so both sizes are asserted before
    // anything is indexed.
    ASSERT_EQ(m.m_geometry->vChunk.size(), 1u);
    const auto& chunks = m.m_geometry->vChunk[0];
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].m_data.strScript, "0");
    EXPECT_EQ(chunks[0].m_uRenderFlag[1], 0x12u);
    EXPECT_EQ(chunks[1].m_data.strScript, "MA:EMISSIVE");
    EXPECT_EQ(chunks[1].m_data.dwType, uint32_t(XGEO_ALPHA_MESH | XGEO_BILLBOARD));
    EXPECT_EQ(chunks[1].m_data.dwFlag, uint32_t(XGEO_FLAG_VERTICALGROUND));
    EXPECT_EQ(chunks[1].m_MaterialType, EMATERIALTYPE_EMISSIVE);
    EXPECT_EQ(chunks[1].m_data.dwVisibleCtrlBoneId, 2u);
    // Second chunk: triangles reduced by its first index (4); bone indices through group 1 (2, 1).
    EXPECT_EQ(chunks[1].m_data.pIndicesOfs[0].nId, (std::array<uint16_t, 3>{0, 1, 2}));
    // In the file this triangle is 4, 6, 7; taking away the first index, 4, leaves 0, 2, 3. Chunk
    // indices count from the chunk's own first vertex.
    EXPECT_EQ(chunks[1].m_data.pIndicesOfs[1].nId, (std::array<uint16_t, 3>{0, 2, 3}));
    // Local index 0 stands for bone 2 and local index 1 for bone 1. Only the first two entries
    // count, as the next line shows; the last two hold what local index 0 maps to.
    EXPECT_EQ(chunks[1].m_data.pBoneInfl[0].byBoneID, (std::array<uint8_t, 4>{2, 1, 2, 2}));
    EXPECT_EQ(chunks[1].m_data.pBoneInfl[0].byNumBone, 2);
    // Chunk vertex n is model vertex n + 4, in positions, texture coordinates and colours alike.
    // In pUVOfs the first index picks the coordinate set and the second the vertex.
    EXPECT_EQ(chunks[1].m_data.pVerticesOfs[0].x, w.vertices[4].pos[0]);
    EXPECT_EQ(chunks[1].m_data.pUVOfs[0][3].v, w.vertices[7].uv[1]);
    EXPECT_EQ(chunks[1].m_data.pVerticesColorOfs[2], w.vertices[6].color);
    EXPECT_EQ(chunks[1].m_data.VerticesCot, 4u);
    EXPECT_EQ(chunks[1].m_data.BoneGroupIndicesCot, 1u);
    EXPECT_EQ(chunks[1].name, "RF:NLIGHT glow");

    ASSERT_TRUE(m.m_BoundingBox);
    EXPECT_TRUE(m.m_BoundingBox->m_bHasBBox2);
    // The three sizes all differ, so swapped axes cannot pass unnoticed.
    EXPECT_EQ(m.m_BoundingBox->m_npBBoxWidth, 2.0f);
    EXPECT_EQ(m.m_BoundingBox->m_npBBoxLength, 4.0f);
    EXPECT_EQ(m.m_BoundingBox->m_npBBoxHeight, 3.0f);
    EXPECT_EQ(m.m_BoundingBox->m_vBBoxMin, KX3D_Vector3(-1, -2, 0));
}

// Repeats the round trip at a larger size, checking counts and a few values near the end of the
// lists, where a wrong stride or a short read would show.
TEST(X2RoundTrip, HeroModelKeepsAllBonesFramesAndVertices) {
    const X2Writer::Model w = X2Writer::HeroModel();
    auto p = Read(w);
    const CVornMdx& m = *p->model;
    ASSERT_EQ(m.m_skeleton->GetBoneCount(), 60);
    EXPECT_EQ(m.GetBone(59)->m_data.pTransOfs.size(), 1200u);
    EXPECT_EQ(m.GetBone(59)->m_data.dwParentID, 29u);
    EXPECT_EQ(p->state.posDatas.size(), 6000u);
    const auto& chunks = m.m_geometry->vChunk[0];
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].m_data.VerticesCot + chunks[1].m_data.VerticesCot, 6000u);
    // The first chunk takes 6666 of the 10000 entries, which leaves 3334 for this one.
    EXPECT_EQ(chunks[1].m_data.IndicesCot, 10000u - 6666u);
    // Group 1 maps index i to bone 30 + i.
    EXPECT_EQ(chunks[1].m_data.pBoneInfl[0].byBoneID[0], 30 + w.vertices[4000].bones[0]);
    // The second chunk starts at vertex 4000 of 6000, so its rebased indices must stay below 2000.
    // ASSERT stops at the first bad index instead of reporting thousands.
    for (const auto& t : chunks[1].m_data.pIndicesOfs)
        for (uint16_t i : t.nId) ASSERT_LT(i, 2000);
}

// Every key form the feature bits select reads back to the stored value.
TEST(X2RoundTrip, KeyFormsFollowTheFeatureBits) {
    struct Case {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {
        {"plain floats, one scale", 0},
        {"plain floats, xyz scale", X2Writer::kScaleXYZ},
        {"48-bit everything",
         X2Writer::kTrans48 | X2Writer::kQuat48 | X2Writer::kScaleXYZ | X2Writer::kScale48},
        {"64-bit rotation", X2Writer::kQuat64 | X2Writer::kScaleXYZ},
        {"64-bit wins over 48-bit", X2Writer::kQuat64 | X2Writer::kQuat48},
    };
    // Builds a one-bone file with exactly the flags of the case, so no default feature bit affects
    // the key form under test.
    for (const Case& c : cases) {
        X2Writer::Model w = X2Test::Empty(c.flags);
        w.frameCount = 3;
        X2Writer::Bone b;
        b.name = "b";
        for (int f = 0; f < 3; ++f) {
            X2Writer::Key k;
            k.trans = {1.25f + f, -2.0f, 0.5f};
            // The rotation has unit length, since four squares of 0.5 add up to 1, and its one
            // negative component makes a lost sign visible.
            k.quat = {0.5f, -0.5f, 0.5f, 0.5f};
            k.scale = {2.0f, 1.5f, 1.0f};
            k.visible = f != 1;
            b.keys.push_back(k);
        }
        w.bones = {b};
        auto p = Read(w);
        const XBONEDATA& d = p->model->GetBone(0)->m_data;
        ASSERT_EQ(d.pTransOfs.size(), 3u) << c.name;
        for (int f = 0; f < 3; ++f) {
            // The tolerance has to cover the coarsest form in the table: 48-bit storage holds the
            // 0.25 here only to the nearest 255th or so.
            EXPECT_NEAR(d.pTransOfs[f].x, 1.25f + f, 0.01f) << c.name;
            EXPECT_NEAR(d.pTransOfs[f].y, -2.0f, 0.01f) << c.name;
            EXPECT_NEAR(d.pQuatsOfs[f].x, 0.5f, 0.01f) << c.name;
            EXPECT_NEAR(d.pQuatsOfs[f].y, -0.5f, 0.01f) << c.name;
            EXPECT_NEAR(d.pQuatsOfs[f].w, 0.5f, 0.01f) << c.name;
            // Without the xyz bit a key stores a single scale, the x value, and the reader uses it
            // for y as well. So y reads back as 2.0 instead of the 1.5 that was set.
            const float sy = (c.flags & X2Writer::kScaleXYZ) ? 1.5f : 2.0f;
            EXPECT_NEAR(d.pScalesOfs[f].y, sy, 0.01f) << c.name;
            EXPECT_EQ(d.pVisiblesFlagOfs[f], f != 1 ? 1 : 0) << c.name;
        }
    }
}

// The sample and action frame lists are cleared too, and frameCount drops from ten to four. With
// no sample list there is one key for each frame, and the sample bones carry four keys.
TEST(X2RoundTrip, FileWithoutVersionBlockHasNoFlagsAndNoRibbonCount) {
    X2Writer::Model w = X2Writer::SampleModel();
    w.versionBlock = false;
    w.ribbons.clear();  // no ribbon count is read without flags, so none can be written
    w.particles.clear();
    w.sampleFrames.clear();
    w.actionFrameLists.clear();
    w.frameCount = 4;
    auto p = Read(w);
    EXPECT_EQ(p->state.m_uX2Flags, 0u);
    EXPECT_EQ(p->state.m_nNumTexture, 3u);
    EXPECT_FALSE(p->model->m_ribbonEmitters);
    EXPECT_FALSE(p->state.m_hasSampleFrames);
    EXPECT_EQ(p->model->GetBone(2)->m_data.pTransOfs.size(), 4u);
    // Without the bit the file carries no box, but the object is there.
    ASSERT_TRUE(p->model->m_BoundingBox);
    EXPECT_FALSE(p->model->m_BoundingBox->m_bHasBBox2);
    EXPECT_EQ(p->model->m_BoundingBox->m_npBBoxWidth, 0.0f);
}

}  // namespace
