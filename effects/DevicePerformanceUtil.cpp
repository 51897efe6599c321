/*
 * Rates the device by graphics vendor, processor count and memory, and turns the rating into
 * engine quality settings. The rating either picks one of three quality indices given by the
 * caller, or is cast to a QualityLevel whose table row is applied setting by setting. The level
 * set last stays in a static field and is also passed to the battle interface manager.
 */
#include "effects/DevicePerformanceUtil.h"

#include "battle/BattleCGameInterfaceManager.h"
#include "engine/QualitySettings.h"
#include "engine/SystemInfo.h"

namespace {
constexpr int kIntelVendorId = 0x8086;

struct LevelSettings {
    int pixelLights;
    int textureLimit;
    bool softParticles;
    bool billboardsFacePosition;
};
// Indexed by QualityLevel: Low, Mid, High.
constexpr LevelSettings kLevels[] = {
    {1, 1, false, false},
    {2, 0, false, true},
    {4, 0, true, true},
};
}  // namespace

DevicePerformanceLevel DevicePerformanceUtil::GetDevicePerformanceLevel() {
    // Tested before memory, so an Intel adapter or four processors give Low however much memory
    // there is.
    if (SystemInfo::graphicsDeviceVendorID() == kIntelVendorId || SystemInfo::processorCount() <= 4)
        return DevicePerformanceLevel::Low;
    const int graphics = SystemInfo::graphicsMemorySize();
    const int system = SystemInfo::systemMemorySize();
    if (graphics >= 6000) {
        if (system >= 8000) return DevicePerformanceLevel::High;
        if (system >= 4000) return DevicePerformanceLevel::Mid;
        return DevicePerformanceLevel::Low;
    }
    if (graphics < 2000 || system < 4000) return DevicePerformanceLevel::Low;
    // Left here is graphics memory of 2000 to 5999 with at least 4000 of system memory: 4000 and
    // 16000 still give Mid.
    return DevicePerformanceLevel::Mid;
}

void DevicePerformanceUtil::ModifySettingsBasedOnPerformance(int lowQuality, int midQuality,
                                                             int highQuality) {
    int index = lowQuality;
    switch (GetDevicePerformanceLevel()) {
        case DevicePerformanceLevel::High:
            index = highQuality;
            break;
        case DevicePerformanceLevel::Mid:
            index = midQuality;
            break;
        case DevicePerformanceLevel::Low:
            index = lowQuality;
            break;
    }
    QualitySettings::setQualityLevel(index, true);
}

void DevicePerformanceUtil::ModifySettingsBasedOnPerformance() {
    // The cast needs both enums to keep the same numbers for Low, Mid and High.
    SetQualitySettings(static_cast<QualityLevel>(GetDevicePerformanceLevel()));
}

void DevicePerformanceUtil::SetQualitySettings(QualityLevel qualityLevel) {
    currentLv = qualityLevel;
    Saroq::BattleCGameInterfaceManager::Instance()->SetGGPLevel(qualityLevel);
    const int level = static_cast<int>(qualityLevel);
    // Keeps the table index in range. A value such as 3 has by now been stored and passed on.
    if (level < 0 || level > 2) return;
    const LevelSettings& s = kLevels[level];
    QualitySettings::setPixelLightCount(s.pixelLights);
    QualitySettings::setMasterTextureLimit(s.textureLimit);
    QualitySettings::setSoftParticles(s.softParticles);
    QualitySettings::setBillboardsFaceCameraPosition(s.billboardsFacePosition);
    // The same for each of the three levels. The VSync count set here replaces one set earlier
    // through SetVSyncCount, so a caller's own count has to follow the level.
    QualitySettings::setRealtimeReflectionProbes(false);
    QualitySettings::setShadows(ShadowQuality::Disable);
    QualitySettings::setVSyncCount(0);
}

void DevicePerformanceUtil::SetAntiAliasing(int level) {
    QualitySettings::setAntiAliasing(level);
}
int DevicePerformanceUtil::GetAntiAliasing() {
    return QualitySettings::antiAliasing();
}
void DevicePerformanceUtil::SetVSyncCount(int level) {
    QualitySettings::setVSyncCount(level);
}
int DevicePerformanceUtil::GetVSyncCount() {
    return QualitySettings::vSyncCount();
}
