#pragma once
// Labels a slider's value-changed event writes into the text beside them: the value with two
// decimals (SliderText), or as a whole percentage without the sign (ShowSliderValue).
#include "engine/Component.h"

class SliderText : public Behaviour {
    ENGINE_COMPONENT(SliderText)
    ENGINE_CLONEABLE(SliderText)
public:
    // The object's text shows the value with two decimals ("0.50"); without a text nothing happens.
    void SetText(float value);
};

class ShowSliderValue : public Behaviour {
    ENGINE_COMPONENT(ShowSliderValue)
    ENGINE_CLONEABLE(ShowSliderValue)
public:
    // The object's text shows value × 100 rounded to the nearest integer, halves to even.
    void UpdateLabel(float value);
};
