// Device class from the device facts, and the quality levels applied to the engine's settings.
#include <gtest/gtest.h>

#include "effects/DevicePerformanceUtil.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/QualitySettings.h"
#include "engine/SystemInfo.h"

namespace {

// The current level and the engine's settings are static state that outlives a test object, so
// both are put back before and after each test; otherwise one test's level would leak into the
// next.
class DevicePerformanceUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        DevicePerformanceUtil::currentLv = QualityLevel::Low;
    }
    void TearDown() override {
        DevicePerformanceUtil::currentLv = QualityLevel::Low;
        Engine::reset();
    }
    // Sets all four facts together, so no value from an earlier row can decide the class of a
    // later one.
    static void Device(int vendor, int processors, int graphicsMb, int systemMb) {
        SystemInfo::setGraphicsDeviceVendorID(vendor);
        SystemInfo::setProcessorCount(processors);
        SystemInfo::setGraphicsMemorySize(graphicsMb);
        SystemInfo::setSystemMemorySize(systemMb);
    }
    LogCapture log;
};

TEST_F(DevicePerformanceUtilTest, DeviceClassFollowsVendorProcessorsAndMemory) {
    using L = DevicePerformanceLevel;
    struct Case {
        int vendor, processors, graphics, system;
        L level;
    };
    // Rows sit on both sides of each limit, and both memory sizes must reach it. With 8
    // processors, 6000 and 8000 give High; 6000 and 7999 miss that by one but still clear 2000 and
    // 4000, so the class is Mid. 4000 and 3999 fail the lower system limit and give Low, however
    // much graphics memory there is.
    const Case cases[] = {
        {0x8086, 16, 16000, 32000, L::Low},  // this vendor is always low
        {0x10DE, 4, 16000, 32000, L::Low},   // 4 processors, whatever the memory
        {0x10DE, 5, 6000, 8000, L::High},   {0x10DE, 8, 6000, 7999, L::Mid},  {0x10DE, 8, 6000, 4000, L::Mid},
        {0x10DE, 8, 6000, 3999, L::Low},    {0x10DE, 8, 5999, 16000, L::Mid},  // below 6000 never high
        {0x10DE, 8, 2000, 4000, L::Mid},    {0x10DE, 8, 1999, 16000, L::Low}, {0x10DE, 8, 4000, 3999, L::Low},
    };
    for (const Case& c : cases) {
        Device(c.vendor, c.processors, c.graphics, c.system);
        EXPECT_EQ(DevicePerformanceUtil::GetDevicePerformanceLevel(), c.level)
            << c.vendor << " " << c.processors << " " << c.graphics << " " << c.system;
    }
}

TEST_F(DevicePerformanceUtilTest, EachLevelSetsItsRowOfSettings) {
    struct Case {
        QualityLevel level;
        int pixelLights, textureLimit;
        bool softParticles, billboardsFacePosition;
    };
    const Case cases[] = {
        {QualityLevel::High, 4, 0, true, true},
        {QualityLevel::Mid, 2, 0, false, true},
        {QualityLevel::Low, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        // Without this reset a value left by the previous row could satisfy a check: High and Mid,
        // for example, both expect a texture limit of 0.
        Engine::reset();
        DevicePerformanceUtil::SetQualitySettings(c.level);
        EXPECT_EQ(DevicePerformanceUtil::currentLv, c.level);
        EXPECT_EQ(QualitySettings::pixelLightCount(), c.pixelLights);
        EXPECT_EQ(QualitySettings::masterTextureLimit(), c.textureLimit);
        EXPECT_EQ(QualitySettings::softParticles(), c.softParticles);
        EXPECT_EQ(QualitySettings::billboardsFaceCameraPosition(), c.billboardsFacePosition);
        // These three have no column in the table because they are the same at each level.
        EXPECT_FALSE(QualitySettings::realtimeReflectionProbes());
        EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
        EXPECT_EQ(QualitySettings::vSyncCount(), 0);
    }
}

TEST_F(DevicePerformanceUtilTest, ALevelOutsideTheThreeIsStoredAndChangesNoSetting) {
    // High comes first because its 4 pixel lights and soft particles differ from both other rows,
    // so a fallback to Mid or Low would show.
    DevicePerformanceUtil::SetQualitySettings(QualityLevel::High);
    for (int level : {5, 3, -1}) {
        DevicePerformanceUtil::SetQualitySettings(static_cast<QualityLevel>(level));
        EXPECT_EQ(static_cast<int>(DevicePerformanceUtil::currentLv), level);
        EXPECT_EQ(QualitySettings::pixelLightCount(), 4);
        EXPECT_TRUE(QualitySettings::softParticles());
    }
}

TEST_F(DevicePerformanceUtilTest, TheAutomaticChoiceAppliesTheDeviceClass) {
    // One short of the High limit for system memory, hence Mid, which also differs from the Low
    // stored by SetUp: the call must really change the level.
    Device(0x10DE, 8, 6000, 7999);
    DevicePerformanceUtil::ModifySettingsBasedOnPerformance();
    EXPECT_EQ(DevicePerformanceUtil::currentLv, QualityLevel::Mid);
    EXPECT_EQ(QualitySettings::pixelLightCount(), 2);

    // The form with level indices picks the engine's quality level for the class.
    struct Case {
        int processors, graphics, system, index;
    };
    // The indices passed below are in the order low, mid, high. 3000 graphics memory is under 6000
    // but over 2000, so the second row is Mid and gets 4; two processors make the third row Low
    // and give 3 despite its large memory.
    const Case cases[] = {{8, 8000, 16000, 5}, {8, 3000, 8000, 4}, {2, 8000, 16000, 3}};
    for (const Case& c : cases) {
        Device(0x10DE, c.processors, c.graphics, c.system);
        // Starts at an index that no row expects and with the expensive flag off, so both checks
        // below depend on the call under test.
        QualitySettings::setQualityLevel(0, false);
        DevicePerformanceUtil::ModifySettingsBasedOnPerformance(3, 4, 5);
        EXPECT_EQ(QualitySettings::qualityLevel(), c.index);
        EXPECT_TRUE(QualitySettings::lastChangeAppliedExpensive());
    }
}

TEST_F(DevicePerformanceUtilTest, AntiAliasingAndVerticalSyncPassThrough) {
    DevicePerformanceUtil::SetAntiAliasing(4);
    DevicePerformanceUtil::SetVSyncCount(2);
    EXPECT_EQ(DevicePerformanceUtil::GetAntiAliasing(), 4);
    EXPECT_EQ(DevicePerformanceUtil::GetVSyncCount(), 2);
    // Negative counts are refused and logged; the values stay.
    DevicePerformanceUtil::SetAntiAliasing(-2);
    DevicePerformanceUtil::SetVSyncCount(-1);
    EXPECT_EQ(DevicePerformanceUtil::GetAntiAliasing(), 4);
    EXPECT_EQ(DevicePerformanceUtil::GetVSyncCount(), 2);
    // One error for each refused call; the valid calls above add none.
    EXPECT_EQ(log.count(LogType::Error), 2u);
}

}  // namespace
