// Swaps a toggle's decoration sprites, colours and tweens with its on/off state. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"

class Graphic;
class Image;
class Sprite;
class Toggle;
class Tweener;

// SetAllState applies the sprites, colours and tweens together; the three setters can also be
// called singly.
class UIToggleSwap : public Behaviour {
    ENGINE_COMPONENT(UIToggleSwap)
    ENGINE_CLONEABLE(UIToggleSwap)
public:
    // One image with its sprite for each state. A state without a sprite hides the image's object.
    struct ToggleImage {
        WeakRef<Image> toggleImage;
        WeakRef<Sprite> onSprite;
        WeakRef<Sprite> offSprite;
    };

    WeakRef<Toggle> toggle;
    std::vector<WeakRef<Graphic>> graphList;
    // Both colours start as opaque white, so unless they are set the listed graphics turn white in
    // either state.
    Color onColor{1, 1, 1, 1};
    Color offColor{1, 1, 1, 1};
    std::vector<ToggleImage> toggleImageList;
    std::vector<WeakRef<Tweener>> toggleTweener;

    UIToggleSwap() = default;
    UIToggleSwap(const UIToggleSwap& o);
    ~UIToggleSwap() override;

    void SetAllState(bool isOn);
    void SetToggleImage(bool isOn);
    void SetColor(bool isOn);
    void SetTweener(bool isOn);

    void onCreated() override;
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

private:
    // The toggle that holds the handler; empty while not listening.
    WeakRef<Toggle> listenedTo_;
    // Listener id, 0 while not listening.
    uint64_t listener_ = 0;
};
