/*
 * Follows logged errors through the helper to their two destinations: crash reports sent to the
 * simulated device, and a text buffer that SaveLogFile writes to disk. Reports go out whether or
 * not file logging is on, while the buffer fills only after OpenWriteLog(true). The fixture gives
 * each test a fresh folder tree and a new helper, and the device, role and engine state they share
 * is reset first.
 */
#include "core/LoggerHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/Engine.h"
#include "net/CharacterManager.h"
#include "platform/PlatformManager.h"
#include "resources/Config.h"
#include "sdk/SimulatedDevice.h"

namespace fs = std::filesystem;

namespace {

struct Report {
    std::string eventName;
    std::string json;
};

// The crash reports the device received, oldest first.
std::vector<Report> Crashes() {
    // Wait for the device to finish its pending calls, or a report still on its way would be
    // missed.
    SimulatedDevice::instance().waitIdle();
    std::vector<Report> out;
    for (const auto& c : SimulatedDevice::instance().callsOf("ReportCustomEvent")) {
        Report r{std::get<std::string>(c.args.at(0)), std::get<std::string>(c.args.at(1))};
        if (r.eventName == "app_crash") out.push_back(r);
    }
    return out;
}

// Order matters here. The roots must be set before the helper is created, because it makes its log
// folder under the persistent root. The role is static state, so it is cleared lest a name set by
// an earlier test show up in the next report.
class LoggerHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        root = fs::temp_directory_path() / ("loggerhelper_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "streaming");
        fs::create_directories(root / "persistent");
        Saroq::Config::SetDeviceRoots((root / "streaming").string(), (root / "persistent").string());
        EngineLog::setOutput({});
        SimulatedDevice::instance().clearCalls();
        CharacterManager::SetRoleID(0);
        CharacterManager::SetRoleName("");
        helper = LoggerHelper::GetInstance();
    }
    void TearDown() override {
        // A test may already have dropped the instance through OnApplicationQuit; asking for it
        // unguarded could create a new one.
        if (LoggerHelper::HasInstance()) LoggerHelper::GetInstance()->Destory();
        EngineLog::resetOutput();
        fs::remove_all(root);
    }
    std::vector<fs::path> LogFiles() const {
        std::vector<fs::path> out;
        if (fs::exists(root / "persistent" / "log"))
            for (auto& e : fs::directory_iterator(root / "persistent" / "log")) out.push_back(e.path());
        return out;
    }
    fs::path root;
    LoggerHelper* helper = nullptr;
};

TEST_F(LoggerHelperTest, MainThreadErrorsBecomeCrashReports) {
    EXPECT_TRUE(fs::is_directory(root / "persistent" / "log"));
    const int64_t before = Tool::GetMillisTime() / 1000;
    Logger::LogError("boom {0}", 5);
    const int64_t after = Tool::GetMillisTime() / 1000;
    EngineLog::warning("only a warning");
    EngineLog::log("plain");
    EngineLog::assertion("assert failed");
    EngineLog::exception("thrown", "at Foo()");
    // Joined at once, so the worker's error is logged before the reports are counted. The three
    // expected are the error, the assertion and the exception; the warning, the plain log and the
    // worker's error are left out.
    std::thread([] { Logger::LogError("from a worker"); }).join();

    const auto sent = Crashes();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& e : sent) EXPECT_EQ(e.eventName, "app_crash");
    const std::string& json = sent[0].json;
    // 13 is the length of the searched key with its colon and opening quote, so t lands on the
    // first digit. The value is in seconds, hence the division by 1000 above.
    const size_t t = json.find("\"eventtime\":\"") + 13;
    const int64_t eventtime = std::stoll(json.substr(t, json.find('"', t) - t));
    EXPECT_GE(eventtime, before);
    EXPECT_LE(eventtime, after);
    // Compares everything from the quote that closes eventtime to the end, which fixes the order
    // of the remaining keys too. In the raw string \n is the JSON escape, and the second one
    // follows the empty stack trace.
    EXPECT_EQ(json.substr(json.find("\",\"carshreason")),
              R"(","carshreason":"boom 5\n\n","role_id":"0","role_name":""})");
    EXPECT_NE(sent[2].json.find(R"("carshreason":"thrown\nat Foo()\n")"), std::string::npos);
    EXPECT_EQ(helper->cachebuilder, "thrown\nat Foo()\n");

    CharacterManager::SetRoleID(4242);
    CharacterManager::SetRoleName("勇者");
    Logger::LogError("after login");
    EXPECT_NE(Crashes().back().json.find(R"("role_id":"4242","role_name":"勇者")"), std::string::npos);
}

TEST_F(LoggerHelperTest, FileLogOffWritesNothing) {
    Logger::LogError("x");
    helper->SaveLogFile();
    EXPECT_TRUE(LogFiles().empty());
    EXPECT_EQ(helper->builder, "");
    EXPECT_EQ(helper->lastFilePath, "");
}

TEST_F(LoggerHelperTest, FileLogOnWritesCapturedLines) {
    helper->OpenWriteLog(true);
    helper->SaveLogFile();  // nothing captured: an empty file
    auto files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::file_size(files[0]), 0u);
    EXPECT_EQ(helper->lastFilePath, files[0].filename().string());
    EXPECT_EQ(helper->lastFilePath.rfind("log_", 0), 0u);
    // The time in the name varies, so only its prefix and length are checked.
    EXPECT_EQ(helper->lastFilePath.size(), std::string("log_2026_01_02_03_04_05.txt").size());

    // Names resolve to one second, so the next save might reuse this one or not. Removing the file
    // leaves exactly one to find either way.
    fs::remove(files[0]);
    EngineLog::error("first");
    EngineLog::exception("second", "stack line");
    helper->SaveLogFile();
    files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0]);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "first\n\nsecond\nstack line\n");
    EXPECT_EQ(helper->builder, "");
}

TEST_F(LoggerHelperTest, WriteFailureIsLoggedAndKeepsTheCapture) {
    helper->OpenWriteLog(true);
    EngineLog::error("kept");
    fs::remove_all(root / "persistent" / "log");
    // A plain file now holds the folder's path, so no log file can be created beneath it and the
    // save must fail.
    std::ofstream(root / "persistent" / "log") << "a file where the folder should be";
    LogCapture cap;
    helper->SaveLogFile();
    EXPECT_TRUE(cap.contains(LogType::Error, "SafeWriteAllText failed! path = save log with err = "));
    // Only the start is compared, since the failure is itself logged as an error and may be
    // captured after the kept text.
    EXPECT_EQ(helper->builder.rfind("kept\n\n", 0), 0u);
    EXPECT_EQ(helper->lastFilePath, "");
}

TEST_F(LoggerHelperTest, HookedOnceAndAliveAfterQuit) {
    helper->Init();  // a second Init must not hook twice
    Logger::LogError("once");
    EXPECT_EQ(Crashes().size(), 1u);
    helper->OnApplicationQuit();
    EXPECT_FALSE(LoggerHelper::HasInstance());
    // The instance is gone, yet this error must still raise the total from 1 to 2.
    Logger::LogError("last words");
    EXPECT_EQ(Crashes().size(), 2u);
}

TEST(LoggerHelperName, LocalTimeFormat) {
    // tm_year counts from 1900 and tm_mon from 0, so month 0 has to come out as 01.
    struct tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(LoggerHelper::LogFileName(t), "log_2026_01_02_03_04_05.txt");
}

}  // namespace
