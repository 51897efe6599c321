// Placing interface objects by local position. A rect transform's anchored values are the truth
// (its local x and y follow from them at the next layout refresh), so a local position is written
// through them there; other transforms take it directly.
#pragma once

#include "engine/Vector3.h"

class Transform;

namespace LocalPlacement {

void SetLocalPosition(Transform* t, const Vector3& p);
// The same, keeping the current local z.
void SetLocalXY(Transform* t, float x, float y);
// The local position as the layout places it (for a rect transform: from its anchored values and
// its parent's rect as they are now).
Vector3 GetLocalPosition(Transform* t);

}  // namespace LocalPlacement
