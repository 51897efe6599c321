// The engine's random numbers: one seedable generator, identical sequences on every platform.
#pragma once

#include <cstdint>

class Random {
public:
    static void seed(uint32_t seed);
    // Uniform in [min, max); min when max <= min.
    static int range(int min, int max);
    // Uniform in [min, max] (both ends reachable); the two are put in order when max < min.
    static float range(float min, float max);
    // Uniform in [0, 1].
    static float value();

    struct State {
        uint32_t s[4];
    };
    static State state();
    static void setState(const State& s);

private:
    static uint32_t next();
};
