#pragma once
// Turns its object by a fixed rule each frame: forward along the direction from the world origin to
// the object, then tipped back a quarter turn and swung an eighth of a turn.
#include "engine/Component.h"
#include "engine/Vector3.h"

class SimpleBillboard : public Behaviour {
    ENGINE_COMPONENT(SimpleBillboard)
    ENGINE_CLONEABLE(SimpleBillboard)

public:
    Vector3 vect;

    // Without a main camera nothing turns.
    void onFrame() override;
};
