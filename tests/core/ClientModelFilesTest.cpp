// The demo's model files through the client: the scripts turn the model-file road on and ask for
// a hero and an effect, the pack carries them as written by x2-write, and the summary counts what
// was imported, instantiated and failed; a spoiled or missing model file is answered with none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/core/ClientRun.h"

namespace fs = std::filesystem;

namespace {

const char* kHero = "android/xmodel/heroes/demo_hero.x2";

struct ModelCase {
    const char* name;
    std::function<void(const fs::path& pack)> spoil;
    std::string summary;    // the "model files" line
    std::string heroLine;   // what the demo prints for the hero's answer
    std::string logNeedle;  // empty: the log has no error
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientModelFiles : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ClientModelFiles, SummaryCountsImportsAndCopies) {
    const ModelCase& c = GetParam();
    TempDir dir;
    const fs::path pack = dir.path() / "pack";
    fs::copy(DemoPackDir(), pack, fs::copy_options::recursive);
    if (c.spoil) c.spoil(pack);
    ClientRun r = RunClient(dir, "--frames 60 --streaming " + pack.string());
    EXPECT_EQ(r.status, 0) << r.out << r.log;
    EXPECT_EQ(r.Line("model files"), c.summary) << r.out;
    EXPECT_NE(r.out.find("[demo] model GameResources/prefabs/heroes/demo_hero.prefab: " + c.heroLine),
              std::string::npos)
        << r.out;
    // The effect is built either way.
    EXPECT_NE(
        r.out.find("[demo] model GameResources/prefabs/effect/demo_effect.prefab: effect/demo_effect(Clone)"),
        std::string::npos)
        << r.out;
    if (c.logNeedle.empty())
        EXPECT_NE(r.Line("log").find("0 errors"), std::string::npos) << r.out << r.log;
    else
        EXPECT_NE(r.log.find(c.logNeedle), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Packs, ClientModelFiles,
    ::testing::Values(ModelCase{"Demo", nullptr, "2 imported, 2 instantiated, 0 failed (road on)",
                                "heroes/demo_hero(Clone)", ""},
                      ModelCase{"HeroCutShort", [](const fs::path& p) { fs::resize_file(p / kHero, 300); },
                                "1 imported, 1 instantiated, 1 failed (road on)", "none",
                                ",xmodel/heroes/demo_hero.x2"},
                      ModelCase{"HeroMissing", [](const fs::path& p) { fs::remove(p / kHero); },
                                "1 imported, 1 instantiated, 1 failed (road on)", "none",
                                "xmodel/heroes/demo_hero.x2"}),
    [](const ::testing::TestParamInfo<ModelCase>& i) { return std::string(i.param.name); });

}  // namespace
