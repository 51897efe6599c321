#pragma once
// The part of the screen free of the display's cut-outs, in screen pixels.
#include "engine/Rect.h"

class PlatformUtil {
public:
    // Android form: the activity's shrink size s and display size dw x dh (natural orientation).
    // Landscape: x = W / dh * s, width = W / dh * (dh - 2s), the whole height; otherwise the
    // whole screen. An activity that cannot answer, or answers a size the formula cannot use (a
    // display side of 0 or less, or an inset below 0 or of half the long side or more), gives the
    // whole screen, with an error.
    static Rect SafeArea();
};
