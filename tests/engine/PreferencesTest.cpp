/*
 * Checks that preferences survive a trip through a file, that a damaged file still gives up its
 * readable entries, that saving fails without a folder, and that seeded random numbers repeat and
 * stay in range. The preference tests work on static state: they set values, save, unload and read
 * again, so the later reads have to come from disk. The random test uses no fixture and needs
 * neither folder nor log.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "engine/DevicePaths.h"
#include "engine/Preferences.h"
#include "engine/Random.h"

namespace {

class PreferencesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folder. Clearing it first removes leftovers from an earlier process with the
        // same id.
        dir = std::filesystem::temp_directory_path() /
              ("prefs_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        DevicePaths::setPersistent(dir.string());
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(PreferencesTest, RoundTripThroughTheFile) {
    Preferences::setInt("count", -42);
    Preferences::setFloat("volume", 0.1f);
    // Line breaks, tabs and non-ASCII bytes in the value, and spaces, digits and a line break in a
    // key below, would break a format that simply splits on blanks or lines.
    Preferences::setString("name", "line one\nline two\twith tab and \xE4\xB8\xAD");
    Preferences::setString("empty", "");
    Preferences::setString("key with spaces 12 34\n", "v");
    ASSERT_TRUE(Preferences::save());
    EXPECT_TRUE(std::filesystem::exists(dir / "preferences.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "preferences.dat.tmp"));

    Preferences::unload();
    EXPECT_EQ(Preferences::getInt("count"), -42);
    // Compared exactly on purpose: the float must come back as the same value, not a nearby one.
    EXPECT_EQ(Preferences::getFloat("volume"), 0.1f);
    EXPECT_EQ(Preferences::getString("name"), "line one\nline two\twith tab and \xE4\xB8\xAD");
    EXPECT_TRUE(Preferences::hasKey("empty"));
    EXPECT_EQ(Preferences::getString("key with spaces 12 34\n"), "v");
    // Typed: another type's key answers the default.
    EXPECT_EQ(Preferences::getInt("volume", 7), 7);
    EXPECT_EQ(Preferences::getString("count", "d"), "d");
    EXPECT_EQ(Preferences::getInt("missing", 3), 3);

    Preferences::deleteKey("count");
    EXPECT_FALSE(Preferences::hasKey("count"));
    ASSERT_TRUE(Preferences::save());
    // Saving and unloading again shows that the deletion reached the file, not just memory.
    Preferences::unload();
    EXPECT_FALSE(Preferences::hasKey("count"));
    EXPECT_TRUE(Preferences::hasKey("volume"));
}

TEST_F(PreferencesTest, DamagedFileKeepsWhatCanBeReadAndTheOriginal) {
    Preferences::setInt("a", 1);
    Preferences::setInt("b", 2);
    ASSERT_TRUE(Preferences::save());
    std::string path = (dir / "preferences.dat").string();
    {
        // The enclosing block closes the stream, which flushes the appended bytes before the file
        // is read again.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << "s 5 999999\nabc";  // a truncated record
    }
    Preferences::unload();
    EXPECT_EQ(Preferences::getInt("a"), 1);
    EXPECT_EQ(Preferences::getInt("b"), 2);
    EXPECT_TRUE(log.contains(LogType::Error, "damaged"));
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
}

TEST_F(PreferencesTest, SaveWithoutPersistentFolderFails) {
    // Replaces the folder chosen in SetUp. The dir member is untouched, so TearDown still cleans
    // up.
    DevicePaths::setPersistent("");
    Preferences::setInt("a", 1);
    EXPECT_FALSE(Preferences::save());
    EXPECT_TRUE(log.contains(LogType::Error, "persistent folder"));
}

TEST(RandomTest, SeededSequencesAndRanges) {
    Random::seed(1234);
    int first[8];
    for (int& v : first) v = Random::range(0, 1000);
    Random::seed(1234);
    for (int v : first) EXPECT_EQ(Random::range(0, 1000), v);
    bool sawMin = false, sawMaxMinus1 = false;
    for (int i = 0; i < 2000; ++i) {
        // The integer form excludes its upper bound, so this yields -3 to 2, while the float form
        // may reach its own. With six values and 2000 draws, missing either end is practically
        // impossible.
        int v = Random::range(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 3);
        sawMin |= v == -3;
        sawMaxMinus1 |= v == 2;
        float f = Random::range(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LE(f, 2.5f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinus1);
    // An empty or reversed range answers its first argument.
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 2), 5);
    // This span is 4294967295 wide, more than an int32 can hold, so a width computed in 32-bit
    // signed arithmetic would overflow.
    EXPECT_EQ(Random::range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
}

}  // namespace
