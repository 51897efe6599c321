// The thread that owns the engine objects, and a queue other threads use to hand it work.
#pragma once

#include <functional>

class MainThread {
public:
    // The main thread is the one that ran static initialisation, unless rebound.
    static void bindToCurrentThread();
    static bool isCurrent();
    // Queues work to run on the main thread during the next frame (thread-safe).
    static void post(std::function<void()> work);
    // Runs what was queued before this call; work queued meanwhile waits for the next call.
    static void runPosted();
    static void clearPosted();
};
