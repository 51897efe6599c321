#pragma once
// An image that takes touches only where its sprite is opaque enough (alpha 0.1 or more).
#include "engine/Image.h"

class CustomCollideerImage : public Image {
    ENGINE_COMPONENT(CustomCollideerImage)
    ENGINE_CLONEABLE(CustomCollideerImage)
public:
    void onStarted() override {
        setAlphaHitTestMinimumThreshold(0.1f);
        setOverrideSprite(sprite());
    }
};
