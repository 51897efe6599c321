// Colours a toggle's text (and, after the first change, its graphics) by its state. Needs the
// toggle on its own object. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"

class Graphic;
class Text;
class Toggle;

class UIToggleTextColor : public Behaviour {
    ENGINE_COMPONENT(UIToggleTextColor)
    ENGINE_CLONEABLE(UIToggleTextColor)
public:
    Color OnColor{1, 1, 1, 1};
    Color OffColor{1, 1, 1, 1};
    WeakRef<Text> toggleText;
    std::vector<WeakRef<Graphic>> colorGraphic;

    UIToggleTextColor() = default;
    UIToggleTextColor(const UIToggleTextColor& o);
    ~UIToggleTextColor() override;

    Toggle* myToggle() const;

    void onCreated() override;
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

private:
    void apply(bool isOn, bool withGraphics);
    WeakRef<Toggle> myToggle_;
    uint64_t listener_ = 0;
};
