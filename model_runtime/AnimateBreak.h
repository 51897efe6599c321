#pragma once
// Stops a named animation of a model after a delay: the scripts arm it with a time in
// milliseconds and call Update with the model every frame; once the time has run out and the
// model still plays that animation, the model's animation is cleared.
#include <cstdint>
#include <string>

class CVornManager;

class AnimateBreak {
public:
    // The scripts own the ones they make.
    using LuaHeldStrongly = void;

    std::string _animatename;
    int32_t _times = -1;  // milliseconds left; -1 while idle

    void Enable(int32_t times, const std::string& animatename);
    void Reset();
    // Counts the frame's delta down; a null model only counts.
    void Update(CVornManager* manager);
    // Empty while idle.
    std::string GetAnimate() const;
};
