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
    // Stops the process with a message naming `what` when called off the main thread. Reached
    // through ASSERT_MAIN_THREAD, which debug builds keep and release builds drop.
    static void assertCurrent(const char* what);
};

// Guards code that must run on the main thread (singletons, pools, script calls): a cheap
// thread-id compare in debug builds, nothing in release builds.
#ifdef NDEBUG
#define ASSERT_MAIN_THREAD(what) ((void)0)
#else
#define ASSERT_MAIN_THREAD(what) (MainThread::isCurrent() ? (void)0 : MainThread::assertCurrent(what))
#endif
