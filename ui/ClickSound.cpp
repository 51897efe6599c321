/*
 * Keeps one process-wide player and volume in a function-local static; the setters write it, and
 * PlayClick reads it and scales the volume to 0..1 for the player.
 */
#include "ui/ClickSound.h"

#include "engine/Engine.h"

namespace ClickSound {

namespace {

constexpr float kDefaultVolume = 25.0f;

struct State {
    Player player;
    float volume = kDefaultVolume;
};

// The first call also registers a reset hook, which puts both fields back to their defaults.
State& state() {
    static State s;
    static const bool hooked = [] {
        Engine::addResetHook([] {
            state().player = nullptr;
            state().volume = kDefaultVolume;
        });
        return true;
    }();
    (void)hooked;
    return s;
}

}  // namespace

void SetPlayer(Player player) {
    state().player = std::move(player);
}
float GetClickVolume() {
    return state().volume;
}
void SetClickVolume(float volume) {
    state().volume = volume;
}

void PlayClick(const std::string& eventPath) {
    State& s = state();
    if (s.player) s.player(eventPath, s.volume / 100.0f);
}

}  // namespace ClickSound
