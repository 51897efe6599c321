// The client program's entry line and exit status: booted on the demo pack, on packs whose
// script bundle is missing, empty, cut short or garbage, on a folder without the platform
// layout, and with too few frames, the summary says whether GameMain.Start() ran, failed (with
// the first line of its error) or did not run, the status follows, and the log says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "tests/core/ClientRun.h"

namespace fs = std::filesystem;

namespace {

struct PackCase {
    const char* name;
    std::function<void(const fs::path& pack)> spoil;  // changes the copied demo pack
    const char* args;
    int status;
    std::string entry;                                           // the start of the GameMain.Start() line
    std::function<std::string(const fs::path& pack)> logNeedle;  // null: the log has no error
    std::string outNeedle = {};                                  // more the summary must say
};

fs::path LuaBundle(const fs::path& pack) {
    return pack / "android" / "assetbundle" / "lua.assetbundle";
}

const std::string kNilGameMain =
    "failed: [string \"chunk\"]:1: attempt to index a nil value (global 'GameMain')";

std::function<std::string(const fs::path&)> BundleError(const std::string& why) {
    return [why](const fs::path& pack) {
        return "Unable to open asset bundle " + LuaBundle(pack).string() + ": " + why;
    };
}

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.name;
}

class ClientEntrySummary : public ::testing::TestWithParam<PackCase> {};

TEST_P(ClientEntrySummary, LineStatusAndLogSayWhatHappened) {
    const PackCase& c = GetParam();
    TempDir dir;
    const fs::path pack = dir.path() / "pack";
    fs::copy(DemoPackDir(), pack, fs::copy_options::recursive);
    if (c.spoil) c.spoil(pack);
    ClientRun r = RunClient(dir, std::string(c.args) + " --streaming " + pack.string());
    EXPECT_EQ(r.status, c.status) << r.out << r.log;
    EXPECT_EQ(r.Line("GameMain.Start()").rfind(c.entry, 0), 0u) << r.out;
    if (c.logNeedle) {
        EXPECT_NE(r.log.find(c.logNeedle(pack)), std::string::npos) << r.log;
    } else {
        EXPECT_NE(r.Line("log").find("0 errors"), std::string::npos) << r.out << r.log;
    }
    EXPECT_NE(r.out.find(c.outNeedle), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Packs, ClientEntrySummary,
    ::testing::Values(
        PackCase{"Demo", nullptr, "--frames 60", 0, "ran", nullptr},
        PackCase{"BundleMissing", [](const fs::path& p) { fs::remove(LuaBundle(p)); }, "--frames 60", 1,
                 kNilGameMain, BundleError("cannot open the file"),
                 "(require('GameMain') had failed: [string \"chunk\"]:1: module 'GameMain' not found"},
        PackCase{"BundleEmpty", [](const fs::path& p) { fs::resize_file(LuaBundle(p), 0); }, "--frames 60", 1,
                 kNilGameMain, BundleError("shorter than the header")},
        PackCase{"BundleCutShort", [](const fs::path& p) { fs::resize_file(LuaBundle(p), 100); },
                 "--frames 60", 1, kNilGameMain, BundleError("table of contents is cut short")},
        PackCase{"BundleGarbage",
                 [](const fs::path& p) {
                     std::mt19937 noise(7);
                     std::string bytes(5000, '\0');
                     for (char& b : bytes) b = static_cast<char>(noise());
                     WriteAll(LuaBundle(p).string(), bytes);
                 },
                 "--frames 60", 1, kNilGameMain, BundleError("bad magic")},
        // A pack built straight into the folder: no android/ below it.
        PackCase{"NoPlatformFolder",
                 [](const fs::path& p) {
                     for (auto& e : fs::directory_iterator(p / "android"))
                         fs::rename(e.path(), p / e.path().filename());
                     fs::remove(p / "android");
                 },
                 "--frames 30", 1, "did not run (the file system was not ready",
                 [](const fs::path& p) {
                     return "the packaged version file cannot be read: " +
                            (p / "android" / "version.json").string();
                 }},
        // Unthrottled frames on the real clock: three of them end long before the start-up does.
        PackCase{"TooFewFastFrames", nullptr, "--fast --frames 3", 1, "did not run", nullptr},
        // Given time, unthrottled frames keep game time with the real clock and reach the entry.
        PackCase{"FastForTwoSeconds", nullptr, "--fast --seconds 2", 0, "ran", nullptr}),
    [](const ::testing::TestParamInfo<PackCase>& i) { return std::string(i.param.name); });

}  // namespace
