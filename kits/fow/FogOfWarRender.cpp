/*
 * Looks up the fog texture on demand, through Peek so that asking never creates the system.
 */
#include "kits/fow/FogOfWarRender.h"

#include "kits/fow/FogOfWarSystem.h"

Texture2D* FogOfWarRender::drawnTexture() const {
    if (!activated_ || !isActiveAndEnabled()) return nullptr;
    FogOfWarSystem* s = FogOfWarSystem::Peek();
    return s ? s->FogTexture() : nullptr;
}
