/*
 * Runs a millisecond countdown that clears a model's animation when it expires, provided the named
 * one is still playing.
 */
#include "model_runtime/AnimateBreak.h"

#include "engine/MathUtil.h"
#include "engine/Time.h"
#include "model_runtime/CVornManager.h"

void AnimateBreak::Enable(int32_t times, const std::string& animatename) {
    _times = times;
    _animatename = animatename;
}

void AnimateBreak::Reset() {
    _times = -1;
    _animatename.clear();
}

void AnimateBreak::Update(CVornManager* manager) {
    if (_times < 0) return;
    const int32_t ms = MathUtil::toInt32(Time::deltaTime() * 1000.0f);
    _times -= ms;  // frame deltas are never negative, so this cannot wrap
    // A remainder below zero also makes the timer idle: 5 ms left minus a 16 ms frame gives -11.
    if (_times <= 0 && manager && manager->GetCurAnim() == _animatename) manager->ClearAnim();
}

std::string AnimateBreak::GetAnimate() const {
    return _times < 0 ? std::string() : _animatename;
}
