// The x2-dump and x2-write programs, run as a user would.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_format/XFileSettings.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the command did not exit normally, which no expected exit code here
// equals.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Runs a complete command line through the shell and collects its exit code and both output
// streams by way of two files in dir. Each run overwrites those files, so the result is read into
// strings before returning. Nothing is quoted, so the paths must not contain spaces or shell
// characters.
ToolRun Exec(const std::string& args, const fs::path& dir) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string cmd = args + " >" + out.string() + " 2>" + err.string();
    ToolRun r;
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only if
    // WIFEXITED is true.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Gives each test an empty scratch directory. The process id in its name keeps test processes that
// run at the same time apart, and within one process the tests run one after another, each
// removing the directory at its end.
class X2DumpTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("x2dump_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a tool is started on the returned path.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return p;
    }
    // GC_BIN_DIR must be defined by the build as a string literal naming the directory of the
    // built programs.
    std::string Bin(const char* tool) { return std::string(GC_BIN_DIR) + "/" + tool; }
    fs::path dir_;
};

// Sends the writer's sample through both programs and checks at least one value from most sections
// of the JSON, so the expected numbers have to follow any change to that sample.
TEST_F(X2DumpTool, DumpsAWrittenFileAsJson) {
    const fs::path file = dir_ / "sample.x2";
    ToolRun w = Exec(Bin("x2-write") + " --sample " + file.string(), dir_);
    ASSERT_EQ(w.code, 0) << w.err;
    ToolRun d = Exec(Bin("x2-dump") + " " + file.string(), dir_);
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_TRUE(d.err.empty());
    rapidjson::Document doc;
    // On a parse error the start of the output is shown, which is usually enough to see what was
    // printed instead of JSON.
    ASSERT_FALSE(doc.Parse(d.out.c_str()).HasParseError()) << d.out.substr(0, 200);
    EXPECT_EQ(doc["header"]["m_nNumBone"].GetUint(), 3u);
    EXPECT_EQ(doc["header"]["flags"][0].GetString(), std::string("X2_FLAG_HASBBOX"));
    EXPECT_EQ(doc["frameLists"]["m_lstSampleFrames"].Size(), 4u);
    EXPECT_EQ(doc["m_textures"][0]["szTexName"].GetString(), std::string("body.tga"));
    EXPECT_EQ(doc["m_mtls"][0]["pColorKeyOfs"].Size(), 2u);
    EXPECT_EQ(doc["m_skeleton"][1]["dwParentID"].GetInt(), 0);
    // A root's parent id is held as 0xFFFFFFFF in the model but printed as a signed -1.
    EXPECT_EQ(doc["m_skeleton"][0]["dwParentID"].GetInt(), -1);
    EXPECT_EQ(doc["m_skeleton"][1]["keys"].Size(), 4u);
    EXPECT_EQ(doc["m_particleEmitters"][0]["nSegmentColor"][1].GetInt(), 127);
    EXPECT_EQ(doc["m_ribbonEmitters"][0]["lstKeyFrames"].Size(), 2u);
    EXPECT_EQ(doc["m_Sequence"][1]["szName"].GetString(), std::string("attack"));
    EXPECT_EQ(doc["skinnedMesh"]["vertexCount"].GetUint(), 8u);
    EXPECT_EQ(doc["skinnedMesh"]["chunkCount"].GetUint(), 2u);
    // The vertex and triangle arrays are left out by default; the second run asks for them with
    // --vertices.
    EXPECT_FALSE(doc["skinnedMesh"]["m_geometry"][0].HasMember("vertices"));
    EXPECT_EQ(doc["m_BoundingBox"]["m_npBBoxLength"].GetDouble(), 4.0);

    ToolRun v = Exec(Bin("x2-dump") + " --vertices " + file.string(), dir_);
    ASSERT_EQ(v.code, 0);
    // Parsing into the same document replaces the values of the first run.
    ASSERT_FALSE(doc.Parse(v.out.c_str()).HasParseError());
    EXPECT_EQ(doc["skinnedMesh"]["m_geometry"][1]["vertices"].Size(), 4u);
    EXPECT_EQ(doc["skinnedMesh"]["m_geometry"][1]["triangles"][1][2].GetUint(), 3u);
}

TEST_F(X2DumpTool, NaNAndGb2312NamesStayReadable) {
    X2Writer::Model m;
    // Leaving out the 48-bit and 64-bit flags stores the key as plain floats, so NaN and infinity
    // reach the file unchanged.
    m.flags = X2Writer::kScaleXYZ;
    m.skinnedMesh = false;
    // One frame for the one key below; without sample frames the two numbers have to agree.
    m.frameCount = 1;
    X2Writer::Bone b;
    b.name = "\xD6\xD0";  // GB2312
    X2Writer::Key k;
    k.trans = {NAN, INFINITY, 1};
    b.keys = {k};
    m.bones = {b};
    const fs::path file = Write("nan.x2", X2Writer::Write(m));
    ToolRun d = Exec(Bin("x2-dump") + " " + file.string(), dir_);
    ASSERT_EQ(d.code, 0) << d.err;
    rapidjson::Document doc;
    // RapidJSON's default parser rejects bare NaN and Infinity, so the dump has to write them as
    // strings. Names likewise have to be converted to UTF-8, here from two GB2312 bytes to three.
    ASSERT_FALSE(doc.Parse(d.out.c_str()).HasParseError());
    EXPECT_EQ(doc["m_skeleton"][0]["szBoneName"].GetString(), std::string("\xE4\xB8\xAD"));
    EXPECT_EQ(doc["m_skeleton"][0]["keys"][0]["trans"][0].GetString(), std::string("NaN"));
    EXPECT_EQ(doc["m_skeleton"][0]["keys"][0]["trans"][1].GetString(), std::string("Infinity"));
}

TEST_F(X2DumpTool, RefusesBrokenFilesWithOneClearError) {
    auto good = X2Writer::Write(X2Writer::SampleModel());
    // Half of a valid file begins well and ends inside some section, unlike the empty and the
    // missing file.
    good.resize(good.size() / 2);
    const struct {
        std::string path;
    } cases[] = {
        {Write("cut.x2", good).string()}, {Write("empty.x2", {}).string()}, {(dir_ / "missing.x2").string()}};
    for (const auto& c : cases) {
        ToolRun d = Exec(Bin("x2-dump") + " " + c.path, dir_);
        // A file that cannot be read gives exit code 1, an empty stdout and exactly one line on
        // stderr. The empty stdout matters to scripts: no partial JSON is printed before the
        // error.
        EXPECT_EQ(d.code, 1) << c.path;
        EXPECT_TRUE(d.out.empty()) << c.path;
        EXPECT_EQ(std::count(d.err.begin(), d.err.end(), '\n'), 1) << d.err;
        // rfind with position 0 looks at the start of the text alone, so this tests for the
        // prefix.
        EXPECT_EQ(d.err.rfind("x2-dump: ", 0), 0u) << d.err;
    }
    ToolRun u = Exec(Bin("x2-dump"), dir_);
    // Wrong usage has its own exit code, 2, apart from the 1 for unreadable input.
    EXPECT_EQ(u.code, 2);
    EXPECT_NE(u.err.find("usage"), std::string::npos);
}

TEST_F(X2DumpTool, UnpacksPackedText) {
    const std::string text = "a,b\n1,2\n";
    const auto packed = X2Writer::PackText({text.begin(), text.end()},
                                           std::string(XFILE::XFileSettings::kDefaultPackedTextKey));
    ToolRun d = Exec(Bin("x2-dump") + " --unpack " + Write("t.csv", packed).string(), dir_);
    EXPECT_EQ(d.code, 0) << d.err;
    // The output is compared as a whole, so the tool may not add a newline or a header of its own.
    EXPECT_EQ(d.out, text);
    ToolRun plain = Exec(Bin("x2-dump") + " --unpack " + Write("p.csv", {'a', 'b'}).string(), dir_);
    EXPECT_EQ(plain.code, 1);
    EXPECT_NE(plain.err.find("not packed text"), std::string::npos);
    // The first 14 packed bytes are kept and one byte is appended. It is XORed with a key
    // character so that it turns back into 0x07 when the key is applied. The input is thus still
    // recognised as packed and fails during unpacking, which has a different message from plain
    // text.
    auto broken = packed;
    broken.resize(14);
    broken.push_back(0x07 ^ uint8_t(XFILE::XFileSettings::kDefaultPackedTextKey[2]));
    ToolRun bad = Exec(Bin("x2-dump") + " --unpack " + Write("b.csv", broken).string(), dir_);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("cannot unpack"), std::string::npos) << bad.err;
}

}  // namespace
