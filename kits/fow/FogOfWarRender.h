#pragma once
// The fog-of-war kit's render component: draws the kit's fog texture over the map while
// activated, with explored but unseen cells in its explored colour. Headless: it keeps its state
// (activated, explored colour) and names the texture it would draw.
#include "engine/Color.h"
#include "engine/Component.h"

class Texture2D;

class FogOfWarRender : public Behaviour {
    ENGINE_COMPONENT(FogOfWarRender)
public:
    void activate(bool on) { activated_ = on; }
    bool isActivated() const { return activated_; }
    Color exploredColor = Color(0, 0, 0, 0.5f);
    // The kit's current fog texture while activated and enabled; null otherwise.
    Texture2D* drawnTexture() const;

private:
    bool activated_ = true;
};
