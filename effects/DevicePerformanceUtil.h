#pragma once
// Device performance class and the three quality levels applied to the engine's quality settings.
// Main thread only.

enum class DevicePerformanceLevel : int { Low = 0, Mid = 1, High = 2 };
// Values outside Low..High may be stored (they change no setting).
enum class QualityLevel : int { Low = 0, Mid = 1, High = 2 };

class DevicePerformanceUtil {
public:
    // From the graphics vendor, the processor count and the memory sizes.
    static DevicePerformanceLevel GetDevicePerformanceLevel();
    // Sets the engine's quality level index to the argument matching the device class.
    static void ModifySettingsBasedOnPerformance(int lowQuality, int midQuality, int highQuality);
    // Applies the quality level equal to the device class.
    static void ModifySettingsBasedOnPerformance();
    // Stores the level and, for Low, Mid or High, sets the engine's quality settings.
    static void SetQualitySettings(QualityLevel qualityLevel);

    static void SetAntiAliasing(int level);
    static int GetAntiAliasing();
    static void SetVSyncCount(int level);
    static int GetVSyncCount();

    // The level last applied.
    static inline QualityLevel currentLv = QualityLevel::Low;
};
