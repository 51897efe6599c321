// Engine-wide set-up and reset.
#pragma once

#include <functional>

class Engine {
public:
    // Destroys every object and scene and returns every engine service to its start state.
    // Tests call it between cases; the program at shutdown. Binds the main thread to the caller.
    static void reset();
    // Other layers register their own reset (run after the engine's, in order added).
    static void addResetHook(std::function<void()> hook);
};
