// Facts about the device the program runs on. A headless run has no graphics device, so the
// graphics facts read 0 until the program's command line or a test sets what a device reports.
#pragma once

class SystemInfo {
public:
    // PCI vendor id of the graphics device; 0 when unknown.
    static int graphicsDeviceVendorID();
    // Graphics and system memory in megabytes; 0 when unknown.
    static int graphicsMemorySize();
    static int systemMemorySize();
    // Logical processors; at least 1.
    static int processorCount();

    static void setGraphicsDeviceVendorID(int id);
    // Refused (with an error, value unchanged) when negative.
    static void setGraphicsMemorySize(int megabytes);
    static void setSystemMemorySize(int megabytes);
    // Refused (with an error, value unchanged) below 1.
    static void setProcessorCount(int count);

    // Battery charge from 0 to 1 as the device reports it; -1 when it cannot tell (no battery).
    static float batteryLevel();
    // Refused (with an error, value unchanged) when not finite or above 1; any negative value
    // stands for "cannot tell", as devices report it.
    static void setBatteryLevel(float level);

    // Back to the defaults: no graphics facts, no battery, no memory size, the processors of this machine
    // (Engine::reset calls it).
    static void reset();
};
