/*
 * Keeps one process-wide xorshift128 state that every draw advances, so the order of calls decides
 * which number each caller gets. The two ranges and value() all draw through next(), and seed() or
 * setState() restarts or resumes a sequence for all of them.
 */
#include "engine/Random.h"

#include <chrono>

namespace {
// xorshift128 state; seeded through splitmix so nearby seeds give unrelated sequences.
Random::State g_state = [] {
    Random::State s{};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (auto& w : s.s) {
        x += 0x9E3779B97F4A7C15ull;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The low bit is forced on so no word is zero: xorshift can never leave an all-zero state.
        w = static_cast<uint32_t>(z ^ (z >> 31)) | 1u;
    }
    return s;
}();
}  // namespace

void Random::seed(uint32_t seed) {
    uint64_t x = seed;
    for (auto& w : g_state.s) {
        x += 0x9E3779B97F4A7C15ull;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        w = static_cast<uint32_t>(z ^ (z >> 31));
    }
    if ((g_state.s[0] | g_state.s[1] | g_state.s[2] | g_state.s[3]) == 0) g_state.s[0] = 1;
}

uint32_t Random::next() {
    uint32_t* s = g_state.s;
    uint32_t t = s[3];
    uint32_t u = s[0];
    s[3] = s[2];
    s[2] = s[1];
    s[1] = u;
    t ^= t << 11;
    t ^= t >> 8;
    s[0] = t ^ u ^ (u >> 19);
    return s[0];
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales the 32-bit draw by span and keeps the high half, so r stays below span: a draw of
    // 0x80000000 with span 10 gives 5.
    uint64_t r = (static_cast<uint64_t>(next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

float Random::value() {
    // The top 24 bits fit a float exactly, and 0xFFFFFF divides to exactly 1.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
    if (max < min) {
        float t = min;
        min = max;
        max = t;
    }
    float v = min + (max - min) * value();
    // Float rounding may carry the sum just past max.
    return v > max ? max : v;
}

Random::State Random::state() {
    return g_state;
}
void Random::setState(const State& s) {
    g_state = s;
}
