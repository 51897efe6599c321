#pragma once
// Shows a slider's value as a number between its bounds and as a percentage, rounded half to even.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"

class SlideText : public Behaviour {
    ENGINE_COMPONENT(SlideText)
    ENGINE_CLONEABLE(SlideText)
public:
    WeakRef<Slider> slider;
    WeakRef<Scrollbar> scrollbar;  // not used
    WeakRef<Text> numText, valueText;

    void onCreated() override;
    void onDestroyed() override;
    void OnValueChange(float value);
    void remapReferences(const CloneMap& map) override;

    SlideText() = default;
    SlideText(const SlideText& o)
        : Behaviour(o), scrollbar(o.scrollbar), numText(o.numText), valueText(o.valueText) {}

private:
    int m_listener = 0;
};

// A slider that also tells when a drag ends, so the scripts can commit a value once.
class ExtendSlider : public Slider {
    ENGINE_COMPONENT(ExtendSlider)
    ENGINE_CLONEABLE(ExtendSlider)
public:
    Signal<float>& endDrag() { return m_endDrag; }
    void onEndDrag(PointerEventData& data) override { m_endDrag.invoke(value()); }

    ExtendSlider() = default;
    ExtendSlider(const ExtendSlider& o) : Slider(o) {}

private:
    Signal<float> m_endDrag;
};
