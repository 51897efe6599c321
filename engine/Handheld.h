// The hand-held device's own actions that the game asks for. Nothing moves here: each request is
// counted, so a test can see it was made.
#pragma once

class Handheld {
public:
    // One short vibration.
    static void vibrate();
    static int vibrationCount();
    // No vibration made yet (Engine::reset calls it).
    static void reset();
};
