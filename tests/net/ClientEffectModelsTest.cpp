// The demo's effects on the main role, in a battle against the loopback servers: with the model-file
// road on, the model the shield's config names is imported from the pack and put under the
// effect's instance; without the model files the effects run without models and the road counts
// the failures. (The demo's spark effect may be deleted before the road has built its model, so
// whether it shows one depends on timing; the shield lives on and always gets its model.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "net/NetSettings.h"
#include "tests/core/ClientRun.h"
#include "tools/lib-netserver/GateBattleServers.h"

namespace fs = std::filesystem;

namespace {

struct EffectModelCase {
    const char* name;
    bool removeModels;    // take the shield's and the spark's model files out of the pack
    std::string models;   // the "model files" line
    std::string effects;  // the "effects" line up to its instance model count
    int minModels, maxModels;
};

void PrintTo(const EffectModelCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientEffectModels : public ::testing::TestWithParam<EffectModelCase> {};

TEST_P(ClientEffectModels, TheShieldEffectShowsItsModelFile) {
    const EffectModelCase& c = GetParam();
    netserver::GateBattleOptions o;
    o.startByte = NetSettings::ScramblerStartByte();
    netserver::GateBattleServers servers(o);
    TempDir dir;
    const fs::path pack = dir.path() / "pack";
    fs::copy(DemoPackDir(), pack, fs::copy_options::recursive);
    if (c.removeModels) {
        fs::remove(pack / "android/xmodel/effect/buff/shield.x2");
        fs::remove(pack / "android/xmodel/effect/hit/spark.x2");
    }
    ClientRun r = RunClient(dir, "--frames 150 --streaming " + pack.string() +
                                     " --gate 127.0.0.1:" + std::to_string(servers.GatePort()));
    EXPECT_EQ(r.status, 0) << r.out << r.log;
    ASSERT_NE(r.out.find("[demo] effect on the main role: id 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.Line("model files"), c.models) << r.out;
    const std::string effects = r.Line("effects");
    ASSERT_EQ(effects.rfind(c.effects, 0), 0u) << r.out;
    const int models = std::atoi(effects.c_str() + c.effects.size());
    EXPECT_GE(models, c.minModels) << effects;
    EXPECT_LE(models, c.maxModels) << effects;
}

INSTANTIATE_TEST_SUITE_P(Packs, ClientEffectModels,
                         ::testing::Values(EffectModelCase{"Demo", false,
                                                           "6 imported, 6 instantiated, 0 failed (road on)",
                                                           "2 created, 1 ended, ", 1, 2},
                                           EffectModelCase{"EffectModelsMissing", true,
                                                           "4 imported, 4 instantiated, 2 failed (road on)",
                                                           "2 created, 1 ended, ", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
