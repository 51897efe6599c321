/*
 * Hands out buffer ids from one process-wide bitmap under a lock, searching upward from the last
 * id given, so a freed id comes back only once the search reaches it again.
 */
#include "net/BufferIds.h"

#include <bitset>
#include <mutex>

namespace BufferIds {
namespace {
constexpr uint32_t kLimit = 65535;
struct State {
    std::mutex lock;
    uint32_t last = 0;
    std::bitset<kLimit> used;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

uint32_t Take() {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    for (uint32_t tries = 0; tries < kLimit; ++tries) {
        uint32_t id = s.last + 1;
        // After 65,533 comes 65,534; the next step reaches 65,535 and wraps to 1, because 0 means
        // failure.
        if (id >= kLimit) id = 1;
        s.last = id;
        if (!s.used[id]) {
            s.used[id] = true;
            return id;
        }
    }
    return 0;
}

void Release(uint32_t id) {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (id > 0 && id < kLimit) s.used[id] = false;
}

void Reset() {
    State& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.last = 0;
    s.used.reset();
}
}  // namespace BufferIds
