// Debug lines: drawn by code for a while, kept as records (nothing renders them here), so tools and
// tests can see what was drawn and for how long.
#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Vector3.h"

struct DebugLine {
    Vector3 start;
    Vector3 end;
    Color color;
    float duration = 0.0f;  // seconds of scaled time; 0: the frame it was drawn in only
    float drawnAt = 0.0f;   // scaled time when drawn
    int drawnInFrame = 0;
};

class DebugLines {
public:
    // A negative or non-finite duration counts as 0.
    static void draw(const Vector3& start, const Vector3& end, const Color& color, float duration = 0.0f);
    // The lines still shown now: drawn in this frame, or whose duration has not run out.
    static std::vector<DebugLine> live();
    static void clear();
};
