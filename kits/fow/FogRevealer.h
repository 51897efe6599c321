#pragma once
// What the fog-of-war kit needs of a revealer: whether it reveals now, where (world units, x and
// z), and how far. The kit's worker thread calls IsValid, GetPosition and GetRadius while the main
// thread updates the revealer, so implementations keep those three values in atomics (a reader
// may see a position and a radius from two neighbouring frames, never a torn float). Update and
// Release are the owner's, on the main thread.
#include <cstdint>

#include "engine/Vector3.h"

class FogRevealer {
public:
    virtual ~FogRevealer() = default;
    virtual bool IsValid() = 0;
    virtual Vector3 GetPosition() = 0;
    virtual float GetRadius() = 0;
    virtual void Update(int32_t deltaMS) = 0;
    virtual void Release() = 0;
};
