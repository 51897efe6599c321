// Malformed and hostile files are refused with one error type, and no partial model escapes.
#include <cstring>

#include "tests/model_format/X2TestSupport.h"

using namespace XFILE;
using namespace XFILE::Reader;
using X2Test::Append;
using X2Test::Empty;
using X2Test::ReadBytes;
using X2Test::Tag;

namespace {

// The model is taken by value, so setting the flag here leaves the caller's sample unchanged.
std::vector<uint8_t> WithBBox(X2Writer::Model m) {
    m.flags |= X2Writer::kHasBBox;  // so that the last byte of the file belongs to a section
    return X2Writer::Write(m);
}

// Loads each proper prefix of three differently laid out files and expects the same refusal from
// all of them. The layouts differ in flags, so the cuts fall into different optional sections and
// key formats.
TEST(X2BadInput, EveryTruncationIsRefusedAndLeavesTheModelUntouched) {
    X2Writer::Model noVersion = X2Writer::SampleModel();
    // A file without the version block reads back with flags 0, so the sections that depend on a
    // flag have to be emptied here, or the reader would meet bytes it does not expect. No box is
    // requested for this file either, since it has nowhere to store the flag.
    noVersion.versionBlock = false;
    noVersion.ribbons.clear();
    noVersion.sampleFrames.clear();
    noVersion.actionFrameLists.clear();
    // Without sample frames the frame count itself gives the number of keys per bone, and the
    // sample's bones carry four.
    noVersion.frameCount = 4;
    X2Writer::Model plain = X2Writer::SampleModel();
    // Replaces the whole flag set: the sample-animation bit is gone, which is why the two frame
    // lists are cleared below, and rotations use the 64-bit form.
    plain.flags =
        X2Writer::kHasRibbon | X2Writer::kQuat64 | X2Writer::kHasRenderFlag | X2Writer::kHasSequenceFrame;
    plain.sampleFrames.clear();
    plain.actionFrameLists.clear();
    plain.frameCount = 4;
    for (const auto& full :
         {WithBBox(X2Writer::SampleModel()), X2Writer::Write(noVersion), WithBBox(plain)}) {
        // The uncut file has to load first; otherwise the refusals below could come from something
        // other than the cut.
        ASSERT_NO_THROW(ReadBytes(full));
        // Stops one byte short of the full size, because the complete file is valid.
        for (size_t n = 0; n < full.size(); ++n) {
            std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
            // State and model are new for each length, so nothing left by one failed load can
            // affect the checks of the next.
            CXDATA state;
            CVornMdx model;
            // A marker value: a failed load must leave this field alone, just as it must leave the
            // section pointers unset.
            model.m_strFilename = "kept";
            bool refused = false;
            try {
                CXfile::getSingleton().Load(cut, state, model);
            } catch (const XFileReadError& e) {
                refused = true;
                EXPECT_NE(std::strstr(e.what(), "offset"), nullptr) << n << ": " << e.what();
            }
            ASSERT_TRUE(refused) << "a file cut to " << n << " of " << full.size() << " bytes was accepted";
            EXPECT_FALSE(model.m_textures) << n;
            EXPECT_FALSE(model.m_BoundingBox) << n;
            EXPECT_EQ(model.m_strFilename, "kept");
        }
    }
}

TEST(X2BadInput, ErrorsNameTheSectionAndOffset) {
    auto bytes = WithBBox(X2Writer::SampleModel());
    // The box is the last section, so losing three bytes leaves it incomplete while everything
    // before it still reads well.
    bytes.resize(bytes.size() - 3);
    try {
        ReadBytes(bytes);
        // Reached only when the read did not throw; FAIL then ends the test.
        FAIL();
    } catch (const XFileReadError& e) {
        EXPECT_NE(std::string(e.what()).find("bounding box:"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
    }
}

// Each count of the file set to 0xFFFFFFFF is refused before anything is allocated for it.
TEST(X2BadInput, HugeCountsAreRefusedBeforeAllocation) {
    const X2Writer::Model base = X2Writer::SampleModel();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* tag : {"ntxt", "nmtl", "nbon", "npem", "nrem", "nact"}) {
        auto b = X2Writer::Write(base);
        // Searches at every byte offset, since strings of odd length leave the tags unaligned. The
        // bound i + 8 keeps both the tag and the count after it inside the buffer. If a tag were
        // not found, the file would stay valid and the check at the end of the test would report
        // it by name.
        for (size_t i = 0; i + 8 <= b.size(); ++i)
            if (CXfileTool::getUInt32At(b, uint32_t(i)) == Tag(tag)) {
                std::memset(&b[i + 4], 0xFF, 4);
                break;
            }
        files.emplace_back(tag, b);
    }
    {
        X2Writer::Model m = base;
        // Only the stored count changes; the vertices written after it stay as they were.
        m.vertexCountOverride = 0xFFFFFFFF;
        files.emplace_back("vertices", X2Writer::Write(m));
    }
    {
        X2Writer::Model m = base;
        m.flags &= ~uint32_t(X2Writer::kSampleAnim);
        m.sampleFrames.clear();
        m.actionFrameLists.clear();
        m.frameCount = 0xFFFFFFFF;  // bones then need 2^32 keys each
        files.emplace_back("frames", X2Writer::Write(m));
    }
    {
        X2Writer::Model m = base;
        // The largest positive signed value is used because a negative key count is accepted and
        // simply means no keys.
        m.materials[0].colorKeyCount = 0x7FFFFFFF;
        files.emplace_back("colour keys", X2Writer::Write(m));
    }
    {
        X2Writer::Model m = base;
        m.ribbons[0].keyFrameCount = 0x7FFFFFFF;
        files.emplace_back("ribbon key frames", X2Writer::Write(m));
    }
    {
        X2Writer::Model m = base;
        m.bones[0].rawHead = true;
        m.bones[0].head = 1;  // odd first byte: a count of skipped entries follows
        m.bones[0].extraCount = 0x7FFFFFFF;
        files.emplace_back("bone extras", X2Writer::Write(m));
    }
    // Mesh counts: triangles, bone groups, a group's size, chunks, parts.
    const auto meshAt = [](const std::vector<uint8_t>& b) {
        // Gives the offset of the first mesh tag, or 0 if there is none.
        for (size_t i = 0; i + 4 <= b.size(); ++i)
            if (CXfileTool::getUInt32At(b, uint32_t(i)) == Tag("skmh")) return i;
        return size_t(0);
    };
    {
        auto b = X2Writer::Write(base);
        // Skips the tag and the vertex count, 8 bytes together, and then 56 bytes per vertex,
        // which leads to the triangle count. With 8 vertices that is 8 + 448 = 456 bytes after the
        // start of the tag.
        const size_t at = meshAt(b) + 8 + base.vertices.size() * 56;
        std::memset(&b[at], 0xFF, 4);
        files.emplace_back("triangles", b);
        auto g = X2Writer::Write(base);
        // Past the 4-byte triangle count and three 16-bit indices per triangle lies the number of
        // bone groups; the size of the first group follows 4 bytes later.
        const size_t groups = at + 4 + base.triangles.size() * 6;
        std::memset(&g[groups], 0xFF, 4);
        files.emplace_back("bone groups", g);
        auto s = X2Writer::Write(base);
        std::memset(&s[groups + 4], 0xFF, 4);
        files.emplace_back("bone group size", s);
        auto n = X2Writer::Write(base);
        // Three bytes of 0xFF and a top byte of 0x7F make 0x7FFFFFFF in little-endian order, a
        // size that stays positive when read as signed.
        std::memset(&n[groups + 4], 0xFF, 3);
        n[groups + 7] = 0x7F;
        files.emplace_back("bone group size 2^31-1", n);
    }
    // EXPECT_THROW accepts just this error type, so a std::bad_alloc or std::length_error escaping
    // from a container would fail the test.
    for (const auto& [name, b] : files) EXPECT_THROW(ReadBytes(b), XFileReadError) << name;
}

TEST(X2BadInput, NegativeAndOutOfRangeIdsInChunks) {
    X2Writer::Model base = X2Writer::SampleModel();
    struct Case {
        const char* name;
        X2Writer::Part part;
    };
    // The part fields are first vertex, vertex count, first triangle, triangle count and bone
    // group. With 8 vertices in the pool, 6 + 3 = 9 runs past its end. A start of 4 is refused
    // even with a count of 0, so the start itself must lie inside the pool. In the last case 1 +
    // 0x7FFFFFFF does not fit a signed 32-bit sum.
    const Case cases[] = {
        {"negative vertex start", {-1, 2, 0, 1, 0}},
        {"negative vertex count", {0, -2, 0, 1, 0}},
        {"vertex range past the pool", {6, 3, 0, 1, 0}},
        {"negative triangle start", {0, 2, -1, 1, 0}},
        {"triangle range past the pool", {0, 2, 3, 2, 0}},
        {"first triangle outside the pool", {0, 2, 4, 0, 0}},
        {"negative bone group", {0, 2, 0, 1, -1}},
        {"bone group without group", {0, 2, 0, 1, 2}},
        {"count overflowing int", {1, 0x7FFFFFFF, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        X2Writer::Model m = base;
        m.chunks[0].parts = {c.part};
        EXPECT_THROW(ReadBytes(X2Writer::Write(m)), XFileReadError) << c.name;
    }
    // A bone index beyond its group fails; so does a chunk without any bone groups.
    X2Writer::Model m = base;
    // A vertex stores positions within its bone group, not skeleton ids, so 5 must be smaller than
    // the size of the group that the part names.
    m.vertices[0].bones = {0, 5, 0, 0};
    EXPECT_THROW(ReadBytes(X2Writer::Write(m)), XFileReadError);
    m = base;
    m.boneGroups.clear();
    EXPECT_THROW(ReadBytes(X2Writer::Write(m)), XFileReadError);
    // Negative ids that are only stored (material, visible bone) are kept as read.
    m = base;
    m.chunks[0].material = -1;
    m.chunks[0].visibleBone = -2;
    auto p = ReadBytes(X2Writer::Write(m));
    // The stored fields are unsigned, so -1 and -2 appear as 0xFFFFFFFF and 0xFFFFFFFE.
    EXPECT_EQ(p->model->m_geometry->vChunk[0][0].m_data.dwMtlID, 0xFFFFFFFFu);
    EXPECT_EQ(p->model->m_geometry->vChunk[0][0].m_data.dwVisibleCtrlBoneId, 0xFFFFFFFEu);
}

TEST(X2BadInput, ManyOverlappingPartsCannotBlowUpMemory) {
    // A few kilobytes asking every part to copy the whole pool again.
    X2Writer::Model m = Empty();
    m.skinnedMesh = true;
    m.vertices.resize(2000);
    m.triangles.resize(1);
    m.boneGroups = {{0}};
    X2Writer::Chunk c;
    // Each part is valid by itself; together they ask for 400 * 2000 = 800,000 vertices from a
    // pool of 2000. The limit is therefore on the sum over the parts, measured in multiples of the
    // pool.
    c.parts.assign(400, X2Writer::Part{0, 2000, 0, 1, 0});
    m.chunks = {c};
    try {
        ReadBytes(X2Writer::Write(m));
        FAIL() << "accepted";
    } catch (const XFileReadError& e) {
        EXPECT_NE(std::string(e.what()).find("times the vertex pool"), std::string::npos) << e.what();
    }
    // Sixteen copies are allowed.
    c.parts.resize(16);
    // The model holds its own copy of the chunk, so the shortened part list has to be assigned
    // again.
    m.chunks = {c};
    EXPECT_NO_THROW(ReadBytes(X2Writer::Write(m)));
}

TEST(X2BadInput, EmptyAndTinyInputs) {
    EXPECT_THROW(ReadBytes({}), XFileReadError);
    // Three bytes are too few even for the 4-byte length of the leading string.
    EXPECT_THROW(ReadBytes({1, 2, 3}), XFileReadError);
    std::vector<uint8_t> hugeLeading;
    // The leading length is the largest 32-bit value; adding one for the terminating zero in 32
    // bits would wrap to 0, so the bounds check has to withstand that.
    Append(hugeLeading, {0xFFFFFFFF, 0, 0});
    EXPECT_THROW(ReadBytes(hugeLeading), XFileReadError);
}

TEST(X2BadInput, MissingFileIsAnError) {
    CVornMdx model;
    // A file that cannot be opened gives the same exception type as bad contents, so callers need
    // one handler.
    EXPECT_THROW(CVornMdx::LoadFromXFile(std::string("/nonexistent/file.x2"), 0, model), XFileReadError);
}

}  // namespace
