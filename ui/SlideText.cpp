/*
 * Keeps two labels in step with the slider on the same object. It subscribes on creation, fills
 * the labels once from the current value, and unsubscribes on destruction.
 */
#include "ui/SlideText.h"

#include <string>

#include "engine/CloneMap.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"

void SlideText::onCreated() {
    Slider* s = sceneObject()->get<Slider>();
    slider = s;
    if (!s) return;
    // Captured weakly, so a slider move after this component is gone does nothing.
    WeakRef<SlideText> me(this);
    m_listener = s->onValueChanged().addListener([me](float v) {
        if (SlideText* t = me.get()) t->OnValueChange(v);
    });
    OnValueChange(s->value());
}

void SlideText::onDestroyed() {
    if (Slider* s = slider.get(); s && m_listener) s->onValueChanged().removeListener(m_listener);
    m_listener = 0;
}

void SlideText::OnValueChange(float value) {
    float min = 0.0f, max = 0.0f;
    if (Slider* s = slider.get()) {
        // From here value is the position from 0 to 1, not the argument: with bounds 10 and 30 at
        // 0.25, numText shows 15 and valueText 25%.
        value = s->normalizedValue();
        min = s->minValue();
        max = s->maxValue();
    }
    if (Text* t = numText.get())
        t->setText(max != 0.0f ? std::to_string(MathUtil::roundToInt(min + value * (max - min)))
                               : std::string());
    if (Text* t = valueText.get()) t->setText(std::to_string(MathUtil::roundToInt(value * 100.0f)) + "%");
}

void SlideText::remapReferences(const CloneMap& map) {
    numText = map.remap(numText);
    valueText = map.remap(valueText);
}
