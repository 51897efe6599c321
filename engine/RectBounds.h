// The box that a rect and every rect below it cover, measured in another transform's space: what
// a layout asks to learn how large a laid-out subtree came out. Main thread only.
#pragma once

#include "engine/Bounds.h"

class Transform;

namespace RectBounds {

// The axis-aligned box around the world corners of trans's rect and of every active rect below
// it, taken into root's local space. Zero bounds (centre and extents 0) when there is no rect.
Bounds relativeTo(const Transform& root, const Transform& trans);

}  // namespace RectBounds
