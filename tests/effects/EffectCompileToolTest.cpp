// The effect-compile program, run as a user would.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The code stays -1 when the program did not exit normally, for example when a signal ended it, so
// a crash can't be taken for a real exit status, which is never negative.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Each test hands Run an argument string, and Run sends both output streams to files in a scratch
// directory and reads them back once the program has ended. TearDown deletes the directory with
// all it holds.
class EffectCompileTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("effectcompile_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    ToolRun Run(const std::string& args) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        // The shell splits args at spaces, so one string can carry several arguments, and a path
        // in it must hold no spaces or shell characters. Each ">" empties its file first, so a
        // second Run in a test sees only its own output.
        const std::string cmd =
            std::string(GC_BIN_DIR) + "/effect-compile " + args + " >" + out.string() + " 2>" + err.string();
        ToolRun r;
        const int status = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code, so the code has to be unpacked before
        // it can be compared with 1 or 2.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string Fixture(const char* name) { return std::string(GC_FIXTURES_DIR) + "/effects/" + name; }
    fs::path dir_;
};

TEST_F(EffectCompileTool, PrintsTheRecordAndItsInstancesAsJson) {
    ToolRun r = Run(Fixture("full.txt"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(r.out.c_str()).HasParseError()) << r.out;
    EXPECT_EQ(d["nTerminateMode"].GetInt(), 1);
    EXPECT_STREQ(d["strModelPath"].GetString(), "effect/skill/hero_01_fire.x2");
    EXPECT_EQ(d["fCameraDirOffset"].GetDouble(), 1.5);
    EXPECT_EQ(d["shakeAxis"]["cY"].GetInt(), 1);
    EXPECT_EQ(d["rotateShake"]["fMaxRotateAngle"].GetDouble(), 12);
    EXPECT_EQ(d["nRenderAddonsParameter"][1].GetInt(), -4);
    // 0.8f widened to double is about 0.800000012, which would fail here; the check passes because
    // the tool prints 0.8.
    EXPECT_DOUBLE_EQ(d["fVol"].GetDouble(), 0.8);  // floats print in their shortest form
    ASSERT_EQ(d["instance"].Size(), 4u);
    EXPECT_TRUE(d["instance"][0]["bLoopForever"].GetBool());
    EXPECT_FALSE(d["instance"][1]["bActiveInstance"].GetBool());
    EXPECT_STREQ(d["instance"][2]["szBindBone"].GetString(), "Bip01 R Hand");
    EXPECT_NEAR(d["instance"][2]["fRotCorrect"].GetDouble(), M_PI / 2, 1e-6);
}

TEST_F(EffectCompileTool, AbsentSoundIsNull) {
    ToolRun r = Run(Fixture("minimal.txt"));
    ASSERT_EQ(r.code, 0);
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(r.out.c_str()).HasParseError());
    EXPECT_TRUE(d["szSound"].IsNull());
    EXPECT_TRUE(d["szRenderAddonsKey"].IsNull());
    EXPECT_EQ(d["delegate_sound_in_dead"].GetInt(), 1);
}

TEST_F(EffectCompileTool, FailuresExitOneWithTheReason) {
    struct Case {
        std::string file;
        const char* reason;
    };
    const fs::path empty = dir_ / "empty.txt";
    // Opening the stream creates a file of zero bytes, while absent.txt below is never created, so
    // the two cases give different reasons.
    std::ofstream(empty).close();
    const Case cases[] = {
        {Fixture("no_mode.txt"), "no \"Mode\" key in its main section"},
        {Fixture("no_model.txt"), "no \"Model\" key in its main section"},
        {Fixture("truncated_before_model.txt"), "no \"Model\" key in its main section"},
        {empty.string(), "the file is empty"},
        {(dir_ / "absent.txt").string(), "cannot read the file"},
    };
    for (const Case& c : cases) {
        ToolRun r = Run(c.file);
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_EQ(r.err, "effect-compile: " + c.file + ": not compiled: " + c.reason + "\n");
    }
}

TEST_F(EffectCompileTool, HelpAndUsage) {
    ToolRun help = Run("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: effect-compile FILE"), std::string::npos);
    EXPECT_NE(help.out.find("Exit 0"), std::string::npos);
    ToolRun none = Run("");
    // Wrong usage exits 2, which sets it apart from the 1 of a file that did not compile.
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("usage:"), std::string::npos);
}

}  // namespace
