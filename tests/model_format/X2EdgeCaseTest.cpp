// The reader's rules at their edges, on small files.
#include <cmath>

#include "model_format/DataChunkLoader.h"
#include "tests/model_format/X2TestSupport.h"

using namespace XFILE;
using namespace XFILE::Reader;
using X2Test::Append;
using X2Test::Empty;
using X2Test::Read;
using X2Test::ReadBytes;
using X2Test::Tag;

namespace {

TEST(X2Header, LeadingStringDecidesWhereTheFirstTagIs) {
    // Length 0: the first tag is at offset 4; length 5: at offset 10.
    for (const std::string& leading : {std::string(), std::string("abcde")}) {
        X2Writer::Model w = Empty();
        w.leading = leading;
        w.textures = {"t"};
        auto bytes = X2Writer::Write(w);
        // A non-empty string takes 4 bytes of length, its characters and a terminating zero, here
        // 4 + 5 + 1 = 10. An empty one is the length alone, without a zero.
        const size_t tagAt = leading.empty() ? 4 : 10;
        EXPECT_EQ(CXfileTool::getUInt32At(bytes, uint32_t(tagAt)), Tag("vers"));
        auto p = ReadBytes(bytes);
        // The flags and the texture count come out right only if the reader started at the correct
        // tag.
        EXPECT_EQ(p->state.m_uX2Flags, uint32_t(X2Writer::kDefaultFlags));
        EXPECT_EQ(p->model->m_textures->TexNameArray.size(), 1u);
    }
}

TEST(X2Header, MissingTaggedValuesKeepZeroAndThePosition) {
    // "vers" without "flag": flags stay 0, the texture count is still read.
    X2Writer::Model w = Empty();
    w.writeFlagTag = false;
    w.textures = {"a", "b"};
    auto p = Read(w);
    EXPECT_EQ(p->state.m_uX2Flags, 0u);
    EXPECT_EQ(p->state.m_nNumTexture, 2u);

    // Hand-made header without "nmtl" and "ngeo": the next tag is looked for at the same place.
    std::vector<uint8_t> b;
    // The words in order: leading length 0, version 1, flags 0, no textures, no bones, 7 frames,
    // no particles, no actions and the mesh word. As flags are 0, no ribbon tag is expected.
    Append(b, {0, Tag("vers"), 1, Tag("flag"), 0, Tag("ntxt"), 0, Tag("nbon"), 0, /*frames*/ 7, Tag("npem"),
               0, Tag("nact"), 0, /*no mesh*/ 0});
    auto q = ReadBytes(b);
    // Had a missing tag moved the position, the frame count would have been read from another
    // word.
    EXPECT_EQ(q->state.m_nNumFrame, 7u);
    EXPECT_EQ(q->state.m_nNumMtl, 0u);
    EXPECT_FALSE(q->model->m_skeleton);
    // The box object is created even when the file has no box section, so its presence marks a
    // completed load.
    ASSERT_TRUE(q->model->m_BoundingBox);
}

TEST(X2Header, WithoutVersionBlockTheFourBytesAreSkippedWhateverTheyHold) {
    // After the leading length come the four skipped bytes and then the texture count 1, which has
    // no tag of its own in this layout; the tagged counts follow as usual.
    std::vector<uint8_t> c;
    Append(c, {0, 0xDEADBEEF, 1, Tag("nmtl"), 0, Tag("ngeo"), 0, Tag("nbon"), 0, 0, Tag("npem"), 0,
               Tag("nact"), 0});
    // The word 0x00636261 is stored low byte first, which gives the characters in reading order
    // and then the zero.
    Append(c, {3, 0x00636261});  // "abc" and its zero: 8 bytes
    Append(c, {0});
    auto p = ReadBytes(c);
    EXPECT_EQ(p->state.m_uX2Flags, 0u);
    EXPECT_EQ(p->model->m_textures->TexNameArray[0].szTexName, "abc");
}

TEST(X2Header, CountedStrings) {
    // The 9 after each string is a stray byte that must not be consumed.
    const std::vector<uint8_t> zero = {0, 0, 0, 0, 9};
    uint32_t pos = 0;
    EXPECT_EQ(CXfileTool::GetStringToByte(zero, pos), "");
    EXPECT_EQ(pos, 4u);
    const std::vector<uint8_t> three = {3, 0, 0, 0, 'x', 'y', 'z', 0, 9};
    pos = 0;
    EXPECT_EQ(CXfileTool::GetStringToByte(three, pos), "xyz");
    EXPECT_EQ(pos, 8u);
    // GetStringCount gives the whole space a counted string takes at an offset, including its
    // length word, and so agrees with how far GetStringToByte moves the position.
    EXPECT_EQ(CDataChunkLoader::GetStringCount(three, 0), 8u);
    EXPECT_EQ(CDataChunkLoader::GetStringCount(zero, 0), 4u);
    // The terminating zero is part of the string's room: cut before it fails.
    const std::vector<uint8_t> cut = {3, 0, 0, 0, 'x', 'y', 'z'};
    pos = 0;
    EXPECT_THROW(CXfileTool::GetStringToByte(cut, pos), XFileReadError);
}

TEST(X2Header, TagsAndTaggedValues) {
    // Both functions pack the same four letters in opposite byte orders. DC_TAGNormal puts the
    // first letter into the highest byte, so in a little-endian file the letters appear reversed;
    // that is the form these files use. A name that is not four letters long, like the one below,
    // gives 0.
    EXPECT_EQ(CDataChunkLoader::DC_TAG("vers"), 0x73726576u);
    EXPECT_EQ(CDataChunkLoader::DC_TAGNormal("vers"), 0x76657273u);
    EXPECT_EQ(CDataChunkLoader::DC_TAG("abc"), 0u);
    std::vector<uint8_t> b = {0x73, 0x72, 0x65, 0x76};  // "vers" as stored
    Append(b, {42});
    uint32_t pos = 0, value = 7;
    // A tag that does not match leaves position and value alone, which lets the caller try another
    // tag at the same place and keep its default.
    EXPECT_FALSE(CDataChunkLoader::DataChunkNormal(b, pos, "flag", value));
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(CDataChunkLoader::DataChunkNormal(b, pos, "vers", value));
    // A match consumes the tag and its value, 4 + 4 bytes.
    EXPECT_EQ(pos, 8u);
    EXPECT_EQ(value, 42u);

    CDataChunkLoader loader;
    pos = 0;
    // The loader object remembers the tag read at this position. The stored bytes match the normal
    // form and not the other one.
    loader.SetChunkName(b, pos);
    EXPECT_TRUE(loader.IsChunkNormal("vers"));
    EXPECT_FALSE(loader.IsChunk("vers"));
    // The helper also takes fewer than four bytes, lowest first: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(CXfileTool::byteArray2UInt32(std::array<uint8_t, 3>{1, 2, 3}.data(), 3),
              1u + 2u * 256 + 3u * 65536);
}

// The model has no mesh, so the word in place of the mesh tag is skipped and the box is read
// directly after it. A wrong skip would show in the height, which is 3 - 0.
TEST(X2Header, MissingMeshTagMeansNoGeometryAndTheBoxFollows) {
    X2Writer::Model w = Empty(X2Writer::kDefaultFlags | X2Writer::kHasBBox);
    w.bbox = {-1, -2, 0, 1, 2, 3};
    auto p = Read(w);
    EXPECT_FALSE(p->model->m_geometry);
    EXPECT_FALSE(p->model->m_boneGroups);
    EXPECT_TRUE(p->model->m_BoundingBox->m_bHasBBox2);
    EXPECT_EQ(p->model->m_BoundingBox->m_npBBoxHeight, 3.0f);
}

TEST(X2Header, SampleAnimationFrameLists) {
    X2Writer::Model w = Empty(X2Writer::kSampleAnim);
    // With the sample-animation flag the number of stored keys comes from the length of the sample
    // list, 3, and not from the 100 frames. This is why the bone below has three keys.
    w.frameCount = 100;
    w.sampleFrames = {2, 0, 1};
    w.actions = {{"a"}, {"b"}, {"c"}};
    // One list per action, in the order of the actions; an empty list in the middle must not shift
    // the one after it.
    w.actionFrameLists = {{1, 2}, {}, {3}};
    X2Writer::Bone b;
    b.keys.resize(3);
    w.bones = {b};
    auto p = Read(w);
    EXPECT_EQ(p->state.m_iReadFrame, 3u);
    ASSERT_EQ(p->state.m_lstActionFrameList.size(), 3u);
    EXPECT_TRUE(p->state.m_lstActionFrameList[1].empty());
    EXPECT_EQ(p->state.m_lstActionFrameList[2], std::vector<int32_t>{3});
    // Slots outside the stored keys (50 and 99 of three) fail the read.
    w.sampleFrames = {0, 50, 99};
    EXPECT_THROW(Read(w), XFileReadError);
    w.sampleFrames = {0, -1, 1};
    EXPECT_THROW(Read(w), XFileReadError);
}

}  // namespace

namespace {

X2Writer::Model OneBone(uint32_t flags, X2Writer::Key key) {
    X2Writer::Model w = Empty(flags);
    // The frame count must equal the number of keys written below, because callers do not set the
    // sample-animation flag.
    w.frameCount = 1;
    X2Writer::Bone b;
    b.keys = {key};
    w.bones = {b};
    return w;
}

// Bytes of a single-bone file whose one key is given as raw stored bytes.
std::vector<uint8_t> OneBoneRawKey(uint32_t flags, const std::vector<uint8_t>& key) {
    // The writer first produces a valid file with a default key, whose bytes are then overwritten
    // in place, so tests can supply quantised values directly.
    X2Writer::Model w = OneBone(flags, {});
    auto bytes = X2Writer::Write(w);
    // The written key is the last thing before the 4-byte mesh word; swap in our bytes.
    const size_t keySize = [&] {
        // Sizes of translation, rotation and scale for the given flags, plus one visibility byte.
        // kQuat64 takes precedence over kQuat48, and kScale48 counts only together with kScaleXYZ.
        // With no flags this is 12 + 16 + 4 + 1 = 33 bytes, with all 48-bit forms 6 + 6 + 6 + 1 =
        // 19.
        size_t t = (flags & X2Writer::kTrans48) ? 6 : 12;
        size_t r = (flags & X2Writer::kQuat64) ? 8 : (flags & X2Writer::kQuat48) ? 6 : 16;
        size_t s = !(flags & X2Writer::kScaleXYZ) ? 4 : (flags & X2Writer::kScale48) ? 6 : 12;
        return t + r + s + 1;
    }();
    // A raw key of another length would leave old key bytes behind or run into the mesh word, and
    // so test something else.
    EXPECT_EQ(key.size(), keySize);
    const size_t at = bytes.size() - 4 - keySize;
    std::copy(key.begin(), key.end(), bytes.begin() + long(at));
    return bytes;
}

// Appends the value low byte first, the byte order of the file.
void U16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

TEST(X2Bones, HeadsGiveParentsAndSkipExtras) {
    // Covers the forms a bone head can take: the default of a root, a parent id, and raw words
    // whose first stored byte is even or odd. Each bone has its own name because a head skipped by
    // the wrong length would spoil the name after it.
    X2Writer::Model w = Empty();
    w.frameCount = 0;
    X2Writer::Bone root, child, even, odd;
    root.name = "r";
    // The parent comes later in the list than this bone; the id is accepted and kept, so parents
    // need not precede their children.
    child.parent = 3;
    child.name = "c";
    even.rawHead = true;
    even.head = 0x12345678;  // first byte 0x78: even, nothing follows
    even.name = "e";
    odd.rawHead = true;
    odd.head = 0x00000001;  // first byte odd: a count and entries follow
    // The two entries differ in string lengths and data, so the reader has to work out the size of
    // each one to arrive at the name "o".
    odd.extras = {{"x", {}, "y"}, {"", {1, 2, 3, 4, 5, 6, 7, 8}, "zz"}};
    odd.name = "o";
    w.bones = {root, child, even, odd};
    auto p = Read(w);
    const auto* s = p->model->m_skeleton.get();
    EXPECT_EQ(s->GetBone(0)->m_data.dwParentID, 0xFFFFFFFFu);
    EXPECT_EQ(s->GetBone(1)->m_data.dwParentID, 3u);
    EXPECT_EQ(s->GetBone(2)->m_data.dwParentID, 0xFFFFFFFFu);
    EXPECT_EQ(s->GetBone(2)->m_data.szBoneName, "e");
    EXPECT_EQ(s->GetBone(3)->m_data.szBoneName, "o");
    EXPECT_EQ(s->GetBone(3)->m_data.dwParentID, 0xFFFFFFFFu);
    EXPECT_EQ(s->GetBone(4), nullptr);  // index equal to the count
    EXPECT_EQ(s->GetBone(-1), nullptr);
    EXPECT_EQ(p->model->GetBone(-1), nullptr);
}

TEST(X2Bones, NegativeParentIdIsKeptAsStored) {
    X2Writer::Model w = Empty();
    X2Writer::Bone b;
    b.rawHead = true;
    b.head = X2Test::Tag("bonX");
    w.bones = {b};
    auto bytes = X2Writer::Write(w);
    // After the head comes the parent id; our raw head wrote none, so insert -7.
    const size_t headAt = bytes.size() - 4 - 64 - 4 - 4;
    ASSERT_EQ(CXfileTool::getUInt32At(bytes, uint32_t(headAt)), X2Test::Tag("bonX"));
    // The bytes of -7 as a little-endian 32-bit integer.
    const uint8_t neg7[] = {0xF9, 0xFF, 0xFF, 0xFF};
    bytes.insert(bytes.begin() + long(headAt) + 4, neg7, neg7 + 4);
    auto p = ReadBytes(bytes);
    EXPECT_EQ(p->model->GetBone(0)->m_data.dwParentID, 0xFFFFFFF9u);
}

TEST(X2Bones, QuantisedKeyValues) {
    const uint32_t f48 = X2Writer::kTrans48 | X2Writer::kQuat48 | X2Writer::kScaleXYZ | X2Writer::kScale48;
    struct ScaleCase {
        uint16_t p, q, r;
        float x, y, z;
    };
    // Raw scale words and the values expected from them. The results fit a fixed-point form with
    // ten fraction bits divided by 1023: 1024 gives 1 + 0, 0x07FF gives 1 + 1023/1023 = 2, and 3
    // gives 3/1023. The first row is the exception, where the formula would give 2/1023 instead of
    // 1.
    const ScaleCase scales[] = {
        {2, 2, 2, 1, 1, 1},           // equal and at most 3: one
        {1024, 1024, 1024, 1, 1, 1},  // by the formula
        {0x07FF, 0x0400, 0x0400, 2, 1, 1},
        {3, 3, 4, 3 / 1023.0f, 3 / 1023.0f, 4 / 1023.0f},
    };
    for (const auto& c : scales) {
        std::vector<uint8_t> key;
        // The top bit is the sign; the remaining 0x0181 is 3 * 128 + 1, where the 3 is the whole
        // part and the 1 counts 255ths.
        U16(key, 0x8181);  // translation x: -(1/255 + 3)
        U16(key, 0);
        U16(key, 0);
        U16(key, 0x3FFF);  // rotation: all sign bits clear, h goes into x
        U16(key, 0x3FFF);
        U16(key, 0x3FFF);
        U16(key, c.p);
        U16(key, c.q);
        U16(key, c.r);
        key.push_back(7);  // any non-zero byte is visible
        auto p = ReadBytes(OneBoneRawKey(f48, key));
        const XBONEDATA& d = p->model->GetBone(0)->m_data;
        EXPECT_FLOAT_EQ(d.pScalesOfs[0].x, c.x);
        EXPECT_FLOAT_EQ(d.pScalesOfs[0].y, c.y);
        EXPECT_FLOAT_EQ(d.pScalesOfs[0].z, c.z);
        EXPECT_FLOAT_EQ(d.pTransOfs[0].x, -(1.0f / 255.0f + 3.0f));
        // The 15-bit value is mapped from 0..32767 to -1..1. 0x3FFF is 16383, which gives
        // -1/32767, very close to zero.
        const float e = float(0x3FFF) / 32767.0f * 2 - 1;
        EXPECT_FLOAT_EQ(d.pQuatsOfs[0].y, e);
        EXPECT_FLOAT_EQ(d.pQuatsOfs[0].w, e);
        // The fourth component is not stored; it follows from the unit length of the quaternion
        // and is here almost 1.
        EXPECT_NEAR(d.pQuatsOfs[0].x, std::sqrt(1 - 3 * e * e), 1e-6);
        // The stored 7 becomes 1, so visibility is normalised to 0 or 1.
        EXPECT_EQ(d.pVisiblesFlagOfs[0], 1);
    }
}

TEST(X2Bones, Quat48MissingComponentAndNaN) {
    struct Case {
        uint16_t a, b, c;
        int hAt;
        bool negative;
    };
    // The top bits of the three words are not part of the values. Those of a and b select the
    // component that was left out, as bit(a) + 2 * bit(b) in the order x, y, z, w, and that of c
    // makes it negative. In the last row all are set: position 3, which is w, with a minus sign.
    const Case cases[] = {
        {0x4000, 0x4000, 0x4000, 0, false},
        {0xC000, 0x4000, 0x4000, 1, false},
        {0x4000, 0xC000, 0x4000, 2, false},
        {0xC000, 0xC000, 0xC000, 3, true},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> key(12, 0);  // f32 translation zeros
        U16(key, c.a);
        U16(key, c.b);
        U16(key, c.c);
        for (int i = 0; i < 4; ++i) key.push_back(0);  // one f32 scale: 0
        key.push_back(0);
        auto p = ReadBytes(OneBoneRawKey(X2Writer::kQuat48, key));
        const KX3D_Quaternion& q = p->model->GetBone(0)->m_data.pQuatsOfs[0];
        const float v[4] = {q.x, q.y, q.z, q.w};
        const float h = v[c.hAt];
        // With 0x4000 the stored components are about 0.00003, so the reconstructed one is close
        // to 1 and shows clearly where it was placed.
        EXPECT_GT(std::fabs(h), 0.9f) << c.hAt;
        EXPECT_EQ(h < 0, c.negative) << c.hAt;
        EXPECT_EQ(p->model->GetBone(0)->m_data.pVisiblesFlagOfs[0], 0);
    }
    // e² + f² + g² above 1: NaN, not corrected.
    std::vector<uint8_t> key(12, 0);
    // 0x7FFF maps to exactly 1, so the sum of squares is 3 and the root is taken of 1 - 3 = -2.
    U16(key, 0x7FFF);
    U16(key, 0x7FFF);
    U16(key, 0x7FFF);
    // The five zero bytes are the single float scale and the visibility byte.
    for (int i = 0; i < 5; ++i) key.push_back(0);
    auto p = ReadBytes(OneBoneRawKey(X2Writer::kQuat48, key));
    EXPECT_TRUE(std::isnan(p->model->GetBone(0)->m_data.pQuatsOfs[0].x));
}

TEST(X2Bones, Quat64FormAndNaNKeys) {
    std::vector<uint8_t> key(12, 0);
    const float s = 1.0f;
    const uint8_t* sb = reinterpret_cast<const uint8_t*>(&s);
    // The 64-bit form is a float scale followed by one byte for each component.
    key.insert(key.end(), sb, sb + 4);
    // Each byte b becomes (b * 2/255 - 1) times the scale: 0 gives -1, 255 gives 1 and 128 gives
    // about 0.0039. Both rotation flags are set in the call below, so this also shows that the
    // 64-bit form takes precedence.
    key.insert(key.end(), {0, 255, 128, 51});
    for (int i = 0; i < 5; ++i) key.push_back(0);
    auto p = ReadBytes(OneBoneRawKey(X2Writer::kQuat64 | X2Writer::kQuat48, key));
    const KX3D_Quaternion& q = p->model->GetBone(0)->m_data.pQuatsOfs[0];
    EXPECT_FLOAT_EQ(q.x, -1.0f);
    EXPECT_FLOAT_EQ(q.y, 1.0f);
    EXPECT_FLOAT_EQ(q.z, 128 * (2.0f / 255.0f) - 1);

    // NaN floats in keys are values like any other: read and kept, nothing crashes.
    X2Writer::Key k;
    k.trans = {NAN, 0, INFINITY};
    k.quat = {NAN, NAN, NAN, NAN};
    k.scale = {NAN, 1, 1};
    auto n = Read(OneBone(X2Writer::kScaleXYZ, k));
    const XBONEDATA& d = n->model->GetBone(0)->m_data;
    EXPECT_TRUE(std::isnan(d.pTransOfs[0].x));
    EXPECT_TRUE(std::isinf(d.pTransOfs[0].z));
    EXPECT_TRUE(std::isnan(d.pQuatsOfs[0].w));
    // The 64-bit form with a NaN scale gives NaN components.
    X2Writer::Key k64;
    // The scale is a factor of each component, so a NaN there spreads to all four.
    k64.quat64Scale = NAN;
    auto n64 = Read(OneBone(X2Writer::kQuat64, k64));
    EXPECT_TRUE(std::isnan(n64->model->GetBone(0)->m_data.pQuatsOfs[0].x));
}

TEST(X2Materials, FlagsRatesAndAnimationFlags) {
    X2Writer::Model w = Empty();
    X2Writer::Material m;
    // With all bits but the highest set, the result shows which ones the reader keeps: dwFlag
    // retains five of them, while the blend mode of the key holds the whole word.
    m.flags = 0x7FFFFFFF;
    m.storedPlaybackRate = 30;
    m.keys = {{}};
    X2Writer::Material close = m, apart = m;
    // Two keys that differ by 0.0000005 in the last value count as equal, while 0.00001 below
    // counts as a change. The comparison thus has a tolerance somewhere between them, and exact
    // equality would break the first case.
    close.keys = {{255, 1, 2, 3, 0, 0}, {255, 1, 2, 3, 0, 0.0000005f}};
    apart.keys = {{255, 1, 2, 3, 0, 0}, {255, 1, 2, 3, 0, 0.00001f}};
    X2Writer::Material colour = m;
    // A colour difference of a single step is enough to mark the material as animated, without
    // affecting the texture coordinate flag.
    colour.keys = {{255, 1, 2, 3, 0, 0}, {254, 1, 2, 3, 0, 0}};
    X2Writer::Material negative;
    // Writes a count that does not come from the key list. Unlike a huge positive count, a
    // negative one is not an error.
    negative.colorKeyCount = -3;
    w.materials = {m, close, apart, colour, negative};
    auto p = Read(w);
    const auto& v = p->model->m_mtls->vMtlData;
    EXPECT_EQ(v[0].dwFlag, 0x4000u | 0x8000u | 0x10000u | 0x40000u | 0x4000000u);
    EXPECT_EQ(v[0].pColorKeyOfs[0].dwBlendMode, 0x7FFFFFFFu);
    // The stored rate of 30 is converted while reading and is not kept as it is.
    EXPECT_EQ(v[0].fPlaybackRate, 15.0f);
    EXPECT_FALSE(v[0]._uvanimate);
    EXPECT_FALSE(v[0]._coloranimate);
    EXPECT_FALSE(v[1]._uvanimate);
    EXPECT_TRUE(v[2]._uvanimate);
    EXPECT_TRUE(v[3]._coloranimate);
    EXPECT_FALSE(v[3]._uvanimate);
    // A negative key count is kept as stored and carries no keys.
    EXPECT_EQ(v[4].ColorKeyCot, uint32_t(-3));
    EXPECT_TRUE(v[4].pColorKeyOfs.empty());
}

TEST(X2Particles, SequenceFramesColoursAndFlags) {
    X2Writer::Particle a;
    // Components are multiplied by 255 and rounded down: 0.5 gives 127.5 and so 127, 0.999 gives
    // 254.745 and so 254, and -0.001 gives -0.255 and so -1. The last few inputs cover conversions
    // to int that C++ leaves undefined unless they are checked first.
    a.colors = {1.0f, 0.5f, 0.999f, 0, -0.001f, 2.0f, NAN, 1e30f, 0};
    a.flags = 0x1000000;
    X2Writer::Model with = Empty(X2Writer::kHasSequenceFrame);
    with.particles = {a};
    X2Writer::Model without = Empty(0);
    without.particles = {a};
    const auto bytesWith = X2Writer::Write(with), bytesWithout = X2Writer::Write(without);
    // The same emitter is written with and without the sequence-frame flag, so the difference is
    // exactly the optional fields. When they are absent, loop, row and column counts default to 1.
    EXPECT_EQ(bytesWith.size() - bytesWithout.size(), 12u);  // 12 bytes per emitter
    auto p = ReadBytes(bytesWithout);
    const auto& e = p->model->m_particleEmitters->vectorParticleEmitter[0];
    EXPECT_EQ(e.m_data.nNumLoop, 1);
    EXPECT_EQ(e.m_data.setting.nRow, 1);
    EXPECT_EQ(e.m_data.setting.nCol, 1);
    EXPECT_EQ(e.m_MotionType, EMOTIONTYPE_NORMAL);  // 0x1000000 alone
    const auto& c = e.m_data.setting.nSegmentColor;
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 127);
    EXPECT_EQ(c[2], 254);
    EXPECT_EQ(c[4], -1);         // floor
    EXPECT_EQ(c[5], 510);        // not clamped to 255
    EXPECT_EQ(c[6], 0);          // NaN gives 0
    EXPECT_EQ(c[7], INT32_MAX);  // out of range saturates
    EXPECT_EQ(e.m_data.setting.szName, "");
    EXPECT_EQ(e.m_data.setting.bRandomRotateVe, 0u);
}

TEST(X2Ribbons, KeyFramesFollowTheRecordOnlyWhenCounted) {
    X2Writer::Ribbon none, two;
    // The stored byte is 2 and not 1, so the conversion to bool has to accept values other than 1.
    none.bytes[5] = 2;  // bIsEdgeClose
    two.keyFrames = {{}, {}};
    two.keyFrames[0].rgb255 = {255, 128, 0};
    two.keyFrames[0].alpha = 0.5f;
    X2Writer::Model w = Empty(X2Writer::kHasRibbon);
    // The ribbon with key frames stands between two without, so reading too many or too few of
    // them would shift the last record.
    w.ribbons = {none, two, none};
    auto p = Read(w);
    const auto& r = p->model->m_ribbonEmitters->vectorRibbonEmitter;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].m_ver7data.lstKeyFrames.empty());
    EXPECT_TRUE(r[0].extradata.bIsEdgeClose);
    EXPECT_EQ(r[1].m_ver7data.lstKeyFrames.size(), 2u);
    // Colours are stored in the range 0 to 255 and divided on reading: 128/255 is about 0.502.
    // Alpha is taken over as stored.
    EXPECT_NEAR(r[1].m_ver7data.lstKeyFrames[0].m_v3RGB[1], 0.502f, 0.001f);
    EXPECT_EQ(r[1].m_ver7data.lstKeyFrames[0].m_v3RGB[3], 0.5f);
    EXPECT_TRUE(r[2].m_ver7data.lstKeyFrames.empty());
    // Without the ribbon bit the count is not read: no emitters.
    X2Writer::Model off = Empty(0);
    auto q = Read(off);
    EXPECT_FALSE(q->model->m_ribbonEmitters);
}

TEST(X2BoundingBox, CornersAndLimits) {
    struct Case {
        std::array<float, 6> in;
        float width, length, height, lift;
        KX3D_Vector3 min, max;
    };
    // In these rows width and length are twice the second corner's x and y, height is the second z
    // minus the first, and lift is the first z. A coordinate that is too large is replaced by -0.5
    // in the first corner and 0.5 in the second. In the second row, min x is therefore -0.5 and
    // the width still 2 * 1 = 2. With swapped corners min and max are put in order, but width,
    // length and height stay negative.
    const Case cases[] = {
        {{-1, -2, 0, 1, 2, 3}, 2, 4, 3, 0, {-1, -2, 0}, {1, 2, 3}},
        {{20000, 0, 0, 1, 1, 1}, 2, 2, 1, 0, {-0.5f, 0, 0}, {1, 1, 1}},
        {{1, 2, 3, -1, -2, 0}, -2, -4, -3, 3, {-1, -2, 0}, {1, 2, 3}},
        {{0, 0, 0, -20000, 0, 10001}, 1, 0, 0.5f, 0, {0, 0, 0}, {0.5f, 0, 0.5f}},
    };
    for (const auto& c : cases) {
        X2Writer::Model w = Empty(X2Writer::kHasBBox);
        w.bbox = c.in;
        auto p = Read(w);
        const auto& b = *p->model->m_BoundingBox;
        EXPECT_TRUE(b.m_bHasBBox2);
        EXPECT_EQ(b.m_npBBoxWidth, c.width);
        EXPECT_EQ(b.m_npBBoxLength, c.length);
        EXPECT_EQ(b.m_npBBoxHeight, c.height);
        EXPECT_EQ(b.m_npBBoxLift, c.lift);
        EXPECT_EQ(b.m_BodyRadius, 0.0f);
        EXPECT_EQ(b.m_vBBoxMin, c.min);
        EXPECT_EQ(b.m_vBBoxMax, c.max);
    }
}

// A mesh of `n` vertices with bone indices (0, 1, 0, 0) and triangles starting at index `first`.
X2Writer::Model Mesh(int n, uint16_t first) {
    X2Writer::Model w = Empty(X2Writer::kDefaultFlags);
    w.skinnedMesh = true;
    for (int i = 0; i < n; ++i) {
        X2Writer::Vertex v;
        // The x coordinate holds the index, so the vertices can be told apart.
        v.pos = {float(i), 0, 0};
        v.bones = {0, 1, 0, 0};
        w.vertices.push_back(v);
    }
    for (int t = 0; t < 4; ++t)
        w.triangles.push_back({uint16_t(first + t), uint16_t(first + t + 1), uint16_t(first + t + 2)});
    // Groups of equal size with different ids, so the result of a remapping shows which group was
    // used. Positions (0, 1, 0, 0) become 7, 9, 7, 7 with the last group and 1, 5, 1, 1 with the
    // middle one.
    w.boneGroups = {{0, 2}, {1, 5}, {7, 9}};
    return w;
}

TEST(X2Chunks, BoneIdsTrianglesAndKinds) {
    X2Writer::Model w = Mesh(6, 100);
    X2Writer::Chunk two;
    // Two parts that split the six vertices and four triangles between them, both using group 2.
    two.parts = {{0, 3, 0, 2, 2}, {3, 3, 2, 2, 2}};
    X2Writer::Chunk quad;
    quad.kind = 8;
    quad.parts = {{0, 6, 0, 1, 2}};
    X2Writer::Chunk bit2;
    bit2.kind = 4;
    X2Writer::Chunk none;
    none.script = "";
    w.chunks = {two, quad, bit2, none};
    auto p = Read(w);
    const auto& c = p->model->m_geometry->vChunk[0];
    EXPECT_EQ(c[0].m_data.pBoneInfl[0].byBoneID, (std::array<uint8_t, 4>{7, 9, 7, 7}));
    EXPECT_EQ(c[0].m_data.pBoneInfl[5].byBoneID, (std::array<uint8_t, 4>{7, 9, 7, 7}));
    ASSERT_EQ(c[0].m_data.pIndicesOfs.size(), 4u);
    // Both parts are reduced by the same value, the chunk's first index of 100: the third triangle
    // starts at 102 and becomes 2, although it opens the second part.
    for (size_t t = 0; t < 4; ++t) EXPECT_EQ(c[0].m_data.pIndicesOfs[t].nId[0], t);  // reduced by 100
    // One entry per part, so a group used twice is listed twice.
    EXPECT_EQ(c[0].m_data.pBoneGroupIndicesOfs, (std::vector<uint8_t>{2, 2}));
    EXPECT_EQ(c[0].m_data.BoneGroupIndicesCot, 2u);
    EXPECT_EQ(c[1].m_data.VerticesCot, 4u);  // a single quad, whatever the arrays hold
    EXPECT_EQ(c[1].m_data.IndicesCot, 2u);
    EXPECT_EQ(c[1].m_data.pVerticesOfs.size(), 6u);
    // Kind 4 leaves neither a flag nor a type behind.
    EXPECT_EQ(c[2].m_data.dwFlag, 0u);
    EXPECT_EQ(c[2].m_data.dwType, 0u);
    // An empty script is replaced by "0".
    EXPECT_EQ(c[3].m_data.strScript, "0");
    EXPECT_EQ(c[3].m_data.VerticesCot, 0u);
    EXPECT_EQ(c[3].m_data.BoneGroupIndicesCot, 0u);
    // The pool itself is not changed by the remapping.
    EXPECT_EQ(p->state.saveDatas[0].byBoneID, (std::array<uint8_t, 4>{0, 1, 0, 0}));
    EXPECT_EQ(p->state.m_vIndices[0].nId[0], 100);
}

TEST(X2Chunks, OverlappingRangesAreRemappedOnceEach) {
    // Two parts of different groups copy the same vertices: each copy gets its own group's ids,
    // and a triangle copied twice is reduced once per copy.
    X2Writer::Model w = Mesh(4, 10);
    X2Writer::Chunk c;
    // Both parts take vertices 0 and 1 and triangle 0, so the chunk holds four vertices; entries 0
    // and 1 belong to the first part, 2 and 3 to the second.
    c.parts = {{0, 2, 0, 1, 2}, {0, 2, 0, 1, 1}};
    X2Writer::Chunk again;
    again.parts = {{0, 2, 0, 1, 2}};
    w.chunks = {c, again};
    auto p = Read(w);
    const auto& ch = p->model->m_geometry->vChunk[0];
    EXPECT_EQ(ch[0].m_data.pBoneInfl[0].byBoneID, (std::array<uint8_t, 4>{7, 9, 7, 7}));
    EXPECT_EQ(ch[0].m_data.pBoneInfl[2].byBoneID, (std::array<uint8_t, 4>{1, 5, 1, 1}));
    EXPECT_EQ(ch[0].m_data.pIndicesOfs[0].nId, (std::array<uint16_t, 3>{0, 1, 2}));
    EXPECT_EQ(ch[0].m_data.pIndicesOfs[1].nId, (std::array<uint16_t, 3>{0, 1, 2}));
    // The second chunk starts again from the pool's own positions. If the first had written ids
    // back there, 7 and 9 would now be looked up as positions in a group of two.
    EXPECT_EQ(ch[1].m_data.pBoneInfl[0].byBoneID, (std::array<uint8_t, 4>{7, 9, 7, 7}));
}

TEST(X2Chunks, RenderMaterialAndGeometryFlagsFollowTheFeatureBits) {
    X2Writer::Model w = Mesh(3, 0);
    // The render-flag bit is left out while the material and geometry bits are set, so each
    // optional field has to be handled by its own bit.
    w.flags = X2Writer::kHasMtlFlag | X2Writer::kHasGeoFlag;
    X2Writer::Chunk c;
    c.materialType = 4;
    c.geometryType = 2;
    c.renderFlag = 0x400;  // not written without the render-flag bit
    w.chunks = {c};
    auto p = Read(w);
    const auto& ch = p->model->m_geometry->vChunk[0][0];
    // These are the values a chunk gets when the file carries no render flag; the 0x400 set above
    // must not show up.
    EXPECT_EQ(ch.m_uRenderFlag, (std::array<uint32_t, 2>{1023, 8}));
    EXPECT_EQ(ch.m_MaterialType, EMATERIALTYPE_REFRACTION);
    EXPECT_EQ(ch.m_GeometryType, EGEOMETRYTYPE_CLOTH);
    EXPECT_EQ(ch.m_RenderOrder, ERENDERORDER_3);
}

}  // namespace
