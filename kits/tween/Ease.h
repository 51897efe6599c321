// The standard ease set, by the integer codes scripts pass through (0 is "not set": the
// package default applies). Every ease maps 0 to 0 and 1 to 1; the back and elastic eases
// overshoot in between.
#pragma once

#include <cstdint>

enum class Ease : int32_t {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
};

struct Eases {
    // The ease a tween gets when none is set (and for Unset).
    static constexpr Ease kDefault = Ease::OutQuad;
    // A code from a script: an unknown code gives the default (and is logged once per call).
    static Ease fromCode(int32_t code);
    // The eased value of t in [0, 1]; t outside is clamped first.
    static float evaluate(Ease ease, float t);
};
