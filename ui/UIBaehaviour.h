#pragma once
// Tells the scripts (callback 67, "OnRectTransformDimensionsChange") when its rect changes size.
#include "engine/Component.h"

class UIBaehaviour : public Behaviour {
    ENGINE_COMPONENT(UIBaehaviour)
    ENGINE_CLONEABLE(UIBaehaviour)
public:
    void onRectSizeChanged() override;
};
