// Packed text and raw inflate.
#include <gtest/gtest.h>

#include <numeric>

#include "model_format/XFileSettings.h"
#include "model_format/Xfile.h"
#include "tools/lib-x2writer/X2Writer.h"

using namespace XFILE;
using S = CXfileTool::PackedTextStatus;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}
const std::string kKey(XFileSettings::kDefaultPackedTextKey);

// The key and the inflate limit are static settings that some tests change. Resetting them after
// each test keeps the others independent of the run order.
class PackedText : public ::testing::Test {
protected:
    void TearDown() override { XFileSettings::Reset(); }
};

// The text holds bytes above 0x7F to show that content is treated as raw bytes.
TEST_F(PackedText, UnpacksAndNeverChangesTheCallersBytes) {
    const auto text = Bytes("id,name\n1,\xD6\xD0\n");
    const auto packed = X2Writer::PackText(text, kKey);
    const auto before = packed;
    EXPECT_EQ(CXfileTool::CheckFileCompressRelay(packed), text);
    EXPECT_EQ(packed, before);
    // The second call on the same bytes gives the same answer.
    EXPECT_EQ(CXfileTool::CheckFileCompressRelay(packed), text);
}

// Goes through both entry points: UnpackPackedText tells why nothing was unpacked, while
// CheckFileCompressRelay just hands the input back.
TEST_F(PackedText, ThingsThatAreNotPackedTextPassThrough) {
    struct Case {
        const char* name;
        std::vector<uint8_t> in;
        S status;
    };
    // The third argument sets the size stated in the header, here 0 and -5, in front of an
    // otherwise valid stream.
    auto zeroSize = X2Writer::PackText(Bytes("abc"), kKey, 0);
    auto negSize = X2Writer::PackText(Bytes("abc"), kKey, -5);
    const Case cases[] = {
        {"empty", {}, S::NotPackedText},
        {"MP without colon", Bytes("MPxdata"), S::NotPackedText},
        {"plain text", Bytes("a,b,c"), S::NotPackedText},
        {"marker only", Bytes("MP:"), S::BadHeaderSize},
        {"size 0", zeroSize, S::BadHeaderSize},
        {"negative size", negSize, S::BadHeaderSize},
    };
    for (const Case& c : cases) {
        auto r = CXfileTool::UnpackPackedText(c.in);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.bytes, c.in) << c.name << ": returned unchanged (still scrambled)";
        EXPECT_EQ(CXfileTool::CheckFileCompressRelay(c.in), c.in) << c.name;
    }
}

TEST_F(PackedText, ExactlyTwelveBytesYieldsEmpty) {
    // The marker "MP:", a zero byte, then size 5 in little-endian order and four zero bytes. The
    // size passes the check, but no stream follows, and that counts as unpacked and empty, not as
    // a failure.
    std::vector<uint8_t> header = {0x4D, 0x50, 0x3A, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    auto r = CXfileTool::UnpackPackedText(header);
    EXPECT_EQ(r.status, S::Unpacked);
    EXPECT_TRUE(r.bytes.empty());
}

TEST_F(PackedText, CorruptStreamAnswersItsInputUnchanged) {
    std::vector<uint8_t> noise(200);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    auto packed = X2Writer::PackText(noise, kKey);
    // The write below needs offset 14, which is 12 header bytes plus 2 zlib bytes. That is byte 2
    // of the scrambled stream, hence key byte 2. Unscrambled, 0x07 has both block type bits set,
    // the reserved type 3.
    ASSERT_GT(packed.size(), 45u);
    // The first deflate byte (after the 12-byte header and the 2-byte zlib header) names an
    // invalid block type.
    packed[14] = 0x07 ^ uint8_t(kKey[2]);
    const auto before = packed;
    auto r = CXfileTool::UnpackPackedText(packed);
    ASSERT_EQ(r.status, S::InflateFailed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(packed, before);
    EXPECT_EQ(r.bytes, packed);
    EXPECT_EQ(CXfileTool::CheckFileCompressRelay(packed), packed);
    // A stream cut short fails too.
    auto cut = X2Writer::PackText(Bytes(std::string(5000, 'y') + "z"), kKey);
    // Leaves the 12-byte header and 8 bytes of the stream.
    cut.resize(20);
    EXPECT_EQ(CXfileTool::UnpackPackedText(cut).status, S::InflateFailed);
}

// A wrong key is not detected as such; the stream just fails to inflate. A key that is refused
// leaves the one in use unchanged.
TEST_F(PackedText, KeyIsASetting) {
    const std::string other = "0123456789abcdef0123456789abcdef";
    const auto text = Bytes("hello");
    const auto packed = X2Writer::PackText(text, other);
    EXPECT_EQ(CXfileTool::UnpackPackedText(packed).status, S::InflateFailed);
    EXPECT_FALSE(XFileSettings::SetPackedTextKey("short"));
    EXPECT_EQ(XFileSettings::PackedTextKey(), kKey);
    ASSERT_TRUE(XFileSettings::SetPackedTextKey(other));
    EXPECT_EQ(CXfileTool::CheckFileCompressRelay(packed), text);
}

TEST_F(PackedText, RawInflate) {
    std::vector<uint8_t> data(100000);
    std::iota(data.begin(), data.end(), 0);
    auto deflated = X2Writer::RawDeflate(data);
    // Three bytes of other data in front, so that the start offset of 3 is really used.
    std::vector<uint8_t> prefixed = {9, 9, 9};
    prefixed.insert(prefixed.end(), deflated.begin(), deflated.end());
    EXPECT_EQ(CXfile::UnZipData(prefixed, 3, 4096), data);
    EXPECT_EQ(CXfile::UnZipData(prefixed, 3, 1), data);  // the step size is no limit
    // A step of 0 or a start past the end answers empty, while a negative step below throws.
    EXPECT_TRUE(CXfile::UnZipData(prefixed, 3, 0).empty());
    EXPECT_TRUE(CXfile::UnZipData(prefixed, 1000000, 10).empty());
    // Damaged: an error for the caller.
    std::vector<uint8_t> bad = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_THROW(CXfile::UnZipData(bad, 0, 64), XFileReadError);
    EXPECT_THROW(CXfile::UnZipData(prefixed, 3, -1), XFileReadError);
    // More output than the limit is refused instead of growing without bound.
    XFileSettings::SetMaxInflatedBytes(50000);
    // The data is 100000 bytes, twice the limit just set, so the same call that succeeded above
    // must now throw.
    EXPECT_THROW(CXfile::UnZipData(prefixed, 3, 4096), XFileReadError);
}

}  // namespace
