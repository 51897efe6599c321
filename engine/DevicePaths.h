// The device's folders, given by the program's command line or by a test. Each is returned as set
// (no trailing separator is added or removed).
#pragma once

#include <string>

class DevicePaths {
public:
    // Read-only data shipped with the program.
    static const std::string& streaming();
    // Kept across runs (download cache, preferences, saves).
    static const std::string& persistent();
    // May be wiped by the device.
    static const std::string& temporaryCache();
    static const std::string& log();

    static void setStreaming(std::string path);
    static void setPersistent(std::string path);
    static void setTemporaryCache(std::string path);
    static void setLog(std::string path);
    static void reset();
};
