// Shows one list of objects and hides another by a toggle's state. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class Graphic;
class Toggle;

class UIToggleVisible : public Behaviour {
    ENGINE_COMPONENT(UIToggleVisible)
    ENGINE_CLONEABLE(UIToggleVisible)
public:
    WeakRef<Toggle> toggle;
    std::vector<WeakRef<Graphic>> graphListShow;
    std::vector<WeakRef<Graphic>> graphListHide;

    UIToggleVisible() = default;
    UIToggleVisible(const UIToggleVisible& o);
    ~UIToggleVisible() override;

    void SetVisible(bool isOn);

    void onCreated() override;
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

private:
    WeakRef<Toggle> listenedTo_;
    uint64_t listener_ = 0;
};
