// The demo's effect on the main role, in a battle against the loopback servers: with the model-file
// road on, the model its config names is imported from the pack and put under the effect's
// instance; without the file the effect runs without a model and the road counts the failure.
#include <gtest/gtest.h>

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
    bool removeShield;    // take the shield effect's model file out of the pack
    std::string models;   // the "model files" line
    std::string effects;  // the "effects" line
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
    if (c.removeShield) fs::remove(pack / "android/xmodel/effect/buff/shield.x2");
    ClientRun r = RunClient(dir, "--frames 150 --streaming " + pack.string() +
                                     " --gate 127.0.0.1:" + std::to_string(servers.GatePort()));
    EXPECT_EQ(r.status, 0) << r.out << r.log;
    ASSERT_NE(r.out.find("[demo] effect on the main role: id 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.Line("model files"), c.models) << r.out;
    EXPECT_EQ(r.Line("effects"), c.effects) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Packs, ClientEffectModels,
                         ::testing::Values(EffectModelCase{"Demo", false,
                                                           "6 imported, 6 instantiated, 0 failed (road on)",
                                                           "2 created, 1 ended, 1 instance models"},
                                           EffectModelCase{"ShieldModelMissing", true,
                                                           "5 imported, 5 instantiated, 1 failed (road on)",
                                                           "2 created, 1 ended, 0 instance models"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
