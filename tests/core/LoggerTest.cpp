/*
 * Pins down what Logger writes and how it builds text. LogCapture collects the entries made while
 * it is in scope, and each logging test reads them back through entries(). Only LogError leaves an
 * entry here; the other levels tried leave none. Format and ToText are checked directly, without a
 * capture.
 */
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/EngineLog.h"

namespace {

TEST(Logger, FormatsOnlyWithArguments) {
    LogCapture cap;
    Logger::LogError("value {0}", 5);
    // With no arguments the text skips formatting, so the braces survive. Were it formatted, {0}
    // would count as an index without an argument.
    Logger::LogError("value {0}");
    auto e = cap.entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, LogType::Error);
    EXPECT_EQ(e[0].text, "value 5");
    EXPECT_EQ(e[1].text, "value {0}");
}

TEST(Logger, CompositeFormatting) {
    const std::string args[] = {"a", "bb"};
    struct Case {
        const char* fmt;
        const char* out;
    };
    // Width 4 pads "bb" on the left and -4 pads it on the right. F2 has no effect on a text
    // argument. A malformed format does not throw: it comes back followed by the arguments.
    const Case cases[] = {
        {"{0}-{1}-{0}", "a-bb-a"},
        {"{{{0}}}", "{a}"},
        {"[{1,4}]", "[  bb]"},
        {"[{1,-4}]", "[bb  ]"},
        {"{0:F2}", "a"},
        {"{2}", "{2} a bb"},  // index without an argument: the format and the
                              // texts
        {"{0", "{0 a bb"},    // unclosed
        {"x}y", "x}y a bb"},  // stray closing brace
    };
    for (const Case& c : cases) EXPECT_EQ(Logger::Format(c.fmt, args, 2), c.out) << c.fmt;
    EXPECT_EQ(Logger::ToText(true), "True");
    EXPECT_EQ(Logger::ToText(1.5f), "1.5");
    EXPECT_EQ(Logger::ToText(100000.0f), "100000");
    EXPECT_EQ(Logger::ToText(1e20), "1E+20");
    EXPECT_EQ(Logger::ToText(std::string("s")), "s");
}

TEST(Logger, OtherLevelsWriteNothing) {
    LogCapture cap;
    Logger::Log("x {0}", 1);
    Logger::Warning("w");
    Logger::Assert(false, "a");
    Logger::LogEditorError("e");
    EXPECT_TRUE(cap.entries().empty());
}

TEST(Logger, ConcurrentCallsKeepMessagesWhole) {
    LogCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Logger::LogError("thread {0} message {1} end", t, i);
        });
    // Joining first means all 4 x 200 messages are logged before the count is taken.
    for (auto& th : threads) th.join();
    auto e = cap.entries();
    ASSERT_EQ(e.size(), 800u);
    for (const auto& m : e) {
        EXPECT_EQ(m.text.rfind("thread ", 0), 0u);
        EXPECT_EQ(m.text.substr(m.text.size() - 4), " end");
    }
}

}  // namespace
