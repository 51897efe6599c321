/*
 * Holds the machine figures that the rest of the program reads, as plain process-wide values that
 * setters replace. Only the processor count starts from the real host; the others start at fixed
 * defaults until set. A setter that refuses its input logs an error and keeps the previous value,
 * and reset puts the starting values back.
 */
#include "engine/SystemInfo.h"

#include <cmath>
#include <string>
#include <thread>

#include "engine/EngineLog.h"

namespace {
int HostProcessors() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the count is unknown; 1 keeps the rule that the count
    // is at least 1.
    return n == 0 ? 1 : static_cast<int>(n);
}

int g_vendor = 0;
int g_graphicsMemory = 0;
int g_systemMemory = 0;
int g_processors = HostProcessors();
float g_battery = -1.0f;
}  // namespace

int SystemInfo::graphicsDeviceVendorID() {
    return g_vendor;
}
int SystemInfo::graphicsMemorySize() {
    return g_graphicsMemory;
}
int SystemInfo::systemMemorySize() {
    return g_systemMemory;
}
int SystemInfo::processorCount() {
    return g_processors;
}

void SystemInfo::setGraphicsDeviceVendorID(int id) {
    g_vendor = id;
}

void SystemInfo::setGraphicsMemorySize(int megabytes) {
    if (megabytes < 0) {
        EngineLog::error("Graphics memory size must not be negative, got " + std::to_string(megabytes));
        return;
    }
    g_graphicsMemory = megabytes;
}

void SystemInfo::setSystemMemorySize(int megabytes) {
    if (megabytes < 0) {
        EngineLog::error("System memory size must not be negative, got " + std::to_string(megabytes));
        return;
    }
    g_systemMemory = megabytes;
}

void SystemInfo::setProcessorCount(int count) {
    if (count < 1) {
        EngineLog::error("Processor count must be at least 1, got " + std::to_string(count));
        return;
    }
    g_processors = count;
}

void SystemInfo::reset() {
    g_vendor = 0;
    g_graphicsMemory = 0;
    g_systemMemory = 0;
    // Asks the host again, dropping a count given to setProcessorCount.
    g_processors = HostProcessors();
    g_battery = -1.0f;
}

float SystemInfo::batteryLevel() {
    return g_battery;
}

void SystemInfo::setBatteryLevel(float level) {
    // NaN needs the finite test because it would pass the comparison with 1. There is no lower
    // limit, so the starting -1 can be set again.
    if (!std::isfinite(level) || level > 1.0f) {
        EngineLog::error("Battery level must be at most 1, got " + std::to_string(level));
        return;
    }
    g_battery = level;
}
