// game-client --frame-report: the summary adds the native cost per frame of every manager the
// frame hub updates, in its order, as median and 99th percentile.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/core/ClientRun.h"

namespace {

TEST(ClientFrameReport, EveryManagerOfTheHubHasAMedianAndA99thPercentile) {
    TempDir dir;
    ClientRun run = RunClient(dir, "--frames 60 --frame-report");
    ASSERT_EQ(run.status, 0) << run.out << run.log;
    const std::string head = run.Line("frame report");
    ASSERT_EQ(head.rfind("native cost per frame over ", 0), 0u) << run.out;
    const char* managers[] = {"all managers",
                              "TimeManager",
                              "TimeEventControl",
                              "XFileAssetManager",
                              "GameVideoManager",
                              "MessageCenter",
                              "CommonManager",
                              "ClientCharacterManager",
                              "BattleCGameInterfaceManager",
                              "LuaManager",
                              "CEffectManager",
                              "GameSceneManager",
                              "SoundManager",
                              "DynamicCullingSystem"};
    size_t at = run.out.find("  frame report");
    double allMedian = 0, sumOfMedians = 0;
    for (const char* m : managers) {
        SCOPED_TRACE(m);
        const size_t line = run.out.find(std::string("\n    ") + m + " ", at);
        ASSERT_NE(line, std::string::npos) << run.out;
        at = line + 1;  // in the hub's order
        std::istringstream in(run.out.substr(line + 5 + std::string(m).size()));
        double median = -1, p99 = -1;
        char slash = 0;
        in >> median >> slash >> p99;
        ASSERT_EQ(slash, '/');
        EXPECT_GE(median, 0.0);
        EXPECT_LE(median, p99);
        if (std::string(m) == "all managers")
            allMedian = median;
        else
            sumOfMedians += median;
    }
    EXPECT_GT(allMedian, 0.0);
    // Medians do not add up exactly, but the whole cannot be far below its parts.
    EXPECT_GE(allMedian * 2 + 0.01, sumOfMedians);

    // Without the option there is no report.
    EXPECT_EQ(RunClient(dir, "--frames 5").Line("frame report"), "");
}

}  // namespace
