/*
 * Formats a slider value into the text on the same object, looked up on each call: 0.256 shows as
 * 0.26 in SliderText and 26 in ShowSliderValue.
 */
#include "ui/SliderText.h"

#include <cstdio>
#include <string>

#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"

void SliderText::SetText(float value) {
    Text* t = sceneObject()->get<Text>();
    if (!t) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    t->setText(buf);
}

void ShowSliderValue::UpdateLabel(float value) {
    Text* t = sceneObject()->get<Text>();
    if (!t) return;
    t->setText(std::to_string(MathUtil::roundToInt(value * 100.0f)));
}
