// Application-level events (pause, focus, quit, low memory) and the options a launcher sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class SleepTimeout : int { NeverSleep = -1, SystemSetting = -2 };

struct AllowedOrientations {
    bool portrait = true;
    bool portraitUpsideDown = true;
    bool landscapeLeft = true;
    bool landscapeRight = true;
    bool autoRotate = true;
};

class Application {
public:
    // Sends onPause(paused) / onFocus(focused) to every live component, in creation order.
    static void setPaused(bool paused);
    static bool isPaused();
    static void setFocused(bool focused);
    static bool isFocused();

    // The loop ends after the current frame (or the next one, when none is running); every quit
    // hook runs then, once.
    static void requestQuit();
    static bool quitRequested();
    static bool hasQuit();

    static int addLowMemoryListener(std::function<void()> fn);
    static void removeLowMemoryListener(int id);
    // Tells every listener, in the order added.
    static void raiseLowMemory();

    // Recorded launcher options.
    static void setRunInBackground(bool on);
    static bool runInBackground();
    // Seconds, or one of SleepTimeout's values.
    static void setSleepTimeout(int value);
    static int sleepTimeout();
    // Frames per second; -1 means the platform default.
    static void setTargetFrameRate(int fps);
    static int targetFrameRate();
    static void setAllowedOrientations(const AllowedOrientations& o);
    static const AllowedOrientations& allowedOrientations();

    // Hands an address to the system browser. Headless: recorded (the last 256), nothing opens.
    static void openURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();

private:
    friend class FrameLoop;
    friend class Engine;
    static void runQuitHooks();
    static void reset();
};
