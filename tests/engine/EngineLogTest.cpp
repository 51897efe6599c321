/*
 * Checks how a logged message travels: to the capture held by the fixture, and to listeners when
 * it was logged on the main thread. Further tests bound the recursion of a listener that itself
 * logs, and check that messages logged while logging is disabled are lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"

namespace {

struct Seen {
    std::string text, stack;
    LogType type;
};

class EngineLogTest : public EngineTest {
protected:
    // The listeners capture locals of the test body, which are gone by now, so they are removed
    // before the base class resets the engine.
    void TearDown() override {
        EngineLog::clearListeners();
        EngineLog::resetOutput();
        EngineTest::TearDown();
    }
};

TEST_F(EngineLogTest, EventCarriesTextStackAndTypeForMainThreadOnly) {
    std::vector<Seen> seen;
    EngineLog::setOutput({});  // the capture still records
    int id = EngineLog::addListener([&](const std::string& t, const std::string& s, LogType ty) {
        seen.push_back({t, s, ty});
    });
    EngineLog::log("plain");
    EngineLog::warning("warn");
    EngineLog::error("bad");
    EngineLog::assertion("assert");
    EngineLog::exception("thrown", "Type.hook");
    std::thread worker([] {
        for (int i = 0; i < 200; ++i) EngineLog::error("from worker " + std::to_string(i));
    });
    // Both threads log at once, yet seen needs no lock, since listeners run for main thread
    // messages alone. It ends with 5 + 200 = 205 entries, while the capture counts "bad" plus the
    // worker's 200 errors, 201 in all.
    for (int i = 0; i < 200; ++i) EngineLog::log("main " + std::to_string(i));
    worker.join();
    ASSERT_EQ(seen.size(), 205u);  // none of the worker's messages
    EXPECT_EQ(seen[0].type, LogType::Log);
    EXPECT_EQ(seen[1].type, LogType::Warning);
    EXPECT_EQ(seen[2].type, LogType::Error);
    EXPECT_EQ(seen[3].type, LogType::Assert);
    EXPECT_EQ(seen[4].type, LogType::Exception);
    EXPECT_EQ(seen[4].stack, "Type.hook");
    // The worker's messages were still written, each intact.
    EXPECT_EQ(log.count(LogType::Error), 201u);
    EXPECT_TRUE(log.contains(LogType::Error, "from worker 199"));
    EngineLog::removeListener(id);
    EngineLog::error("after removal");
    EXPECT_EQ(seen.size(), 205u);
}

TEST_F(EngineLogTest, ListenerThatLogsDoesNotRecurseForever) {
    int calls = 0;
    EngineLog::addListener([&](const std::string&, const std::string&, LogType) {
        ++calls;
        EngineLog::error("logged from the listener");
    });
    EngineLog::error("first");
    // The nested message does reach the listener again, but the depth is capped.
    EXPECT_GT(calls, 1);
    EXPECT_LE(calls, 8);
}

TEST_F(EngineLogTest, DisabledLogDropsMessages) {
    EngineLog::setEnabled(false);
    EngineLog::error("dropped");
    EngineLog::setEnabled(true);
    // Still zero after logging is switched on again, so the message was dropped and not held back.
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

}  // namespace
